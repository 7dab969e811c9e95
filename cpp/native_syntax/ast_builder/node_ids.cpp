#include "native_syntax/ast_builder/node_ids.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace velmora::native_syntax {

std::string nodeIdText(const antlr4::tree::ParseTree* node) {
    // Written by hand rather than through a stream: ids are rendered several
    // times per node, and this is the same text.
    auto address = reinterpret_cast<std::uintptr_t>(node);
    if (address == 0) return "0";
    char digits[2 * sizeof(address)];
    size_t count = 0;
    for (; address != 0; address >>= 4) digits[count++] = "0123456789abcdef"[address & 0xf];
    std::string text = "0x";
    while (count > 0) text += digits[--count];
    return text;
}

std::string node_id_array(const NodeList& nodes) {
    nlohmann::json ids = nlohmann::json::array();
    for (const auto* node : nodes) ids.push_back(nodeIdText(node));
    return ids.dump();
}

}  // namespace velmora::native_syntax
