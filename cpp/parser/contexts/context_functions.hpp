// Node hash, node text, class name and the still-an-id check, in the two
// readings of a node: the native one (the bridge's wrappers: a token reached
// as a child is a terminal, reached through an accessor a rule over its span,
// an error leaf has no position) and the interpreter one (the runtime's
// contexts: every token and error leaf is a terminal node). The strategies of
// parse_scopes.hpp forward here; the listener calls the strategies.
//
// A node hash is "ID_" and the short hash of a position text: "rule-L-C-L-C"
// from the start and stop tokens, "terminal-L-C" from a token, "NONE" for an
// absent node, the text itself for a text, "True"/"False" for a boolean.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/tree/parse_tree.hpp"
#include "shared/value.hpp"

namespace velmora {

enum class NodeReading { Native, Interpreter };

// "ID_" followed by the short hash of a position text.
std::string node_hash_of_text(std::string_view position_text);

// Values of any kind (None, int, str, bool, node objects, host objects).
std::string context_hash(NodeReading reading, const Value& ctx);
std::optional<std::string> context_text(NodeReading reading, const Value& ctx, bool escaped);
std::optional<std::string> context_class_name(NodeReading reading, const Value& ctx);
std::string raise_if_feature_used_still_id(const Value& value);
// The refusal of a name that is still a node hash, as the check above makes it.
void refuse_feature_used_still_id(const std::string& text);

// The same over tree nodes without making values; an absent node is None.
std::string context_hash(NodeReading reading, const ParseNode& node);
std::optional<std::string> context_text(NodeReading reading, const ParseNode& node, bool escaped);
std::optional<std::string> context_class_name(NodeReading reading, const ParseNode& node);
// Whether context_class_name gives `name`, without making the text.
bool context_class_name_is(NodeReading reading, const ParseNode& node, std::string_view name);

// The node hashes of one walk, as context_hash gives them, except that no
// two positions share one. A hash has eight characters of a digest, so two
// positions of a long text can hash alike (one pair in tens of billions),
// and their nodes' records would then be taken for one node's. A position
// whose hash another position of the walk already has is hashed again with
// a round number after its numbers ("rule-L-C-L-C-1", a text no position
// has) until its hash is its own. Every other hash is unchanged.
class DistinctNodeHashes {
public:
    std::string of(NodeReading reading, const ParseNode& node);

    // The rule (1) or terminal (0) and the numbers of a position.
    using Position = std::array<int32_t, 5>;
    // Whether `bits` (a hash's eight characters) may stand for `position`:
    // true when the walk gave it to this position before or to none, which
    // then gives it to this one; false when another position has it.
    bool claim(uint64_t bits, const Position& position);

private:
    // Every hash given out, in the order first given. A walk asks about tens
    // of thousands of positions, mostly for the first time, each at a place
    // of the table that its digest sets: the table holds only a tag of the
    // hash and where its entry is, eight bytes a slot, so that it stays in
    // the cache, and a node per entry would make the allocator the larger
    // part of the cost.
    struct Entry {
        uint64_t bits = 0;
        Position position{};
    };
    std::vector<Entry> entries_;
    // Per slot: the top half of the hash's mixed bits, then 1 + its entry;
    // 0 is the empty slot.
    std::vector<uint64_t> slots_;
    void grow();
    // The positions answered lately and their hashes: nested rules over the
    // same tokens share their position, and a walk asks for them one after
    // another. An answer given once stands for the whole walk.
    struct Recent {
        Position position{};
        bool used = false;
        char name[11];
    };
    std::array<Recent, 256> recent_{};
};

}  // namespace velmora
