#include "native_syntax/ast_builder/node_ids.hpp"

namespace velmora::native_syntax {

void append_address_id(uintptr_t address, std::string& out) {
    // Written by hand rather than through a stream: ids are rendered for
    // every node and every reference to one, and this is the same text.
    if (address == 0) {
        out += '0';
        return;
    }
    char digits[2 * sizeof(address)];
    size_t count = 0;
    for (; address != 0; address >>= 4) digits[count++] = "0123456789abcdef"[address & 0xf];
    out += "0x";
    while (count > 0) out += digits[--count];
}

std::string address_id(uintptr_t address) {
    std::string text;
    append_address_id(address, text);
    return text;
}

std::string nodeIdText(const antlr4::tree::ParseTree* node) { return address_id(reinterpret_cast<uintptr_t>(node)); }

std::string node_id_array(const NodeList& nodes) {
    std::string json = "[";
    for (const auto* node : nodes) {
        if (json.size() > 1) json += ',';
        json += '"';
        append_address_id(reinterpret_cast<uintptr_t>(node), json);
        json += '"';
    }
    return json + "]";
}

}  // namespace velmora::native_syntax
