/*
 * Computes the fields of a node record on demand from flat arrays of nodes, tokens and label
 * values. Nodes lie in pre-order, so a subtree is the index range from a node up to its `end`, and
 * parents are reached through indexes. Labels and accessors are first gathered as Member lists,
 * then written as flags and JSON arrays of ids. Nothing is cached: record() repeats the walks each
 * time it is called, and the arrays are only read.
 */
#include "native_syntax/ast_builder/parse_tree_data.hpp"

#include <algorithm>

#include "native_syntax/ast_builder/context_classes.hpp"
#include "native_syntax/ast_builder/node_ids.hpp"

namespace velmora::native_syntax {

namespace {

constexpr std::string_view kTerminal = "Terminal";
constexpr std::string_view kError = "Error";

// A JSON array of the ids of the entries.
void append_ids(const uint32_t* entries, size_t count, std::string& json) {
    // Uses the same index + 1 as id_of, so that the ids in these arrays match the ids of the nodes
    // they name. Entries 0 and 9 give ["0x1","0xa"]; a count of 0 gives [].
    json += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) json += ',';
        json += '"';
        append_address_id(uintptr_t{entries[i]} + 1, json);
        json += '"';
    }
    json += ']';
}

// Null for leaves and for rule nodes with a negative class index, so callers must check before
// they read labels or accessors.
const ContextClass* class_of(const ParseTreeData::Node& node) {
    if (node.kind != NodeKind::Rule || node.class_index < 0) return nullptr;
    return &context_classes()[static_cast<size_t>(node.class_index)];
}

}  // namespace

// The index is shifted by one because address_id writes zero as a bare "0" without the prefix:
// node 0 becomes "0x1" and node 15 becomes "0x10".
std::string ParseTreeData::id_of(uint32_t node) { return address_id(uintptr_t{node} + 1); }

std::string_view ParseTreeData::class_name(uint32_t node) const {
    const Node& entry = nodes[node];
    if (entry.kind == NodeKind::Terminal) return kTerminal;
    if (entry.kind == NodeKind::Error) return kError;
    if (const ContextClass* cls = class_of(entry)) return cls->key;
    // Rule nodes without a class in the table keep their name in a map by node index. The view
    // returned points into that map, so it is valid only while the entry stays; an unknown node
    // gives an empty name.
    auto it = foreign_class_names.find(node);
    return it == foreign_class_names.end() ? std::string_view() : std::string_view(it->second);
}

std::string_view ParseTreeData::token_text(int32_t token) const {
    if (token < 0) return {};
    const Token& entry = tokens[static_cast<size_t>(token)];
    // A token with text of its own is read from token_texts; the others are cut out of the input
    // by byte offsets, with byte_end exclusive. Bytes 4 to 7 give three bytes.
    if (entry.own_text != kNone) return token_texts[entry.own_text];
    return std::string_view(text).substr(entry.byte_begin, entry.byte_end - entry.byte_begin);
}

std::vector<HiddenToken> ParseTreeData::hidden_tokens() const {
    size_t count = 0;
    // Counted first so that the records, which own their strings, are not moved by a growing
    // vector.
    for (const Token& token : tokens) count += token.channel != 0 ? 1 : 0;
    std::vector<HiddenToken> hidden;
    hidden.reserve(count);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.channel == 0) continue;
        HiddenToken record;
        record.type = token.type;
        record.text = token_text(static_cast<int32_t>(i));
        record.line = token.line;
        record.column = token.column;
        record.start_index = token.start_index;
        record.stop_index = token.stop_index;
        record.channel = token.channel;
        hidden.push_back(std::move(record));
    }
    return hidden;
}

std::string ParseTreeData::value(uint32_t node) const {
    const Node& entry = nodes[node];
    // A leaf keeps its single token in start_token; a negative one gives an empty string.
    if (entry.kind != NodeKind::Rule) return std::string(token_text(entry.start_token));
    // The subtree is a range in pre-order, so its leaves come in text order.
    // Its span in the input bounds what they hold, tokens that error
    // recovery made up aside: room for that is made once.
    std::string out;
    if (entry.start_token >= 0 && entry.stop_token >= entry.start_token) {
        const Token& start = tokens[static_cast<size_t>(entry.start_token)];
        const Token& stop = tokens[static_cast<size_t>(entry.stop_token)];
        // Without this test a reversed span would turn into a huge size when passed to reserve.
        if (stop.byte_end > start.byte_begin) out.reserve(stop.byte_end - start.byte_begin);
    }
    // `end` is one past the last descendant: for node 4 with end 9, entries 5 to 8 are scanned.
    // Only leaves add text, so input that no leaf covers is left out, unlike in input_stream.
    for (uint32_t i = node + 1; i < entry.end; ++i) {
        if (nodes[i].kind != NodeKind::Rule) out += token_text(nodes[i].start_token);
    }
    return out;
}

std::vector<std::string> ParseTreeData::path(uint32_t node) const {
    std::vector<std::string> ids;
    // Climbs from the node to its root, then reverses, so the path starts at the root and ends
    // with the node itself. With parents 5 -> 2 -> 0, the result is 0x1, 0x3, 0x6.
    for (uint32_t i = node; i != kNone; i = nodes[i].parent) ids.push_back(id(i));
    std::reverse(ids.begin(), ids.end());
    return ids;
}

std::string ParseTreeData::parent_id(uint32_t node) const {
    const Node& entry = nodes[node];
    // A leaf reports no parent here although its entry has one, which path() does follow. A root
    // gives an empty string as well.
    if (entry.kind != NodeKind::Rule || entry.parent == kNone) return {};
    return id(entry.parent);
}



std::vector<std::string> ParseTreeData::children_order(uint32_t node) const {
    std::vector<std::string> ids;
    if (nodes[node].kind != NodeKind::Rule) return ids;
    for (uint32_t child = first_child(node); child != kNone; child = next_sibling(child)) ids.push_back(id(child));
    return ids;
}

// Walks the same sibling chain as children_order, so the count equals the length of that list;
// leaves give 0.
int32_t ParseTreeData::child_count(uint32_t node) const {
    if (nodes[node].kind != NodeKind::Rule) return 0;
    int32_t count = 0;
    for (uint32_t child = first_child(node); child != kNone; child = next_sibling(child)) ++count;
    return count;
}





std::string ParseTreeData::input_stream(uint32_t node) const {
    const Node& entry = nodes[node];
    if (entry.kind != NodeKind::Rule || entry.start_token < 0 || entry.stop_token < 0) return {};
    const Token& start = tokens[static_cast<size_t>(entry.start_token)];
    const Token& stop = tokens[static_cast<size_t>(entry.stop_token)];
    // A rule that consumed no input has its stop token before its start token.
    if (start.start_index < 0 || stop.stop_index < start.start_index) return {};
    // The test above compares the tokens' start and stop indexes, but the cut is made by byte
    // offsets. It takes everything between the two tokens, including text that is in no leaf.
    return text.substr(start.byte_begin, stop.byte_end - start.byte_begin);
}

std::vector<ParseTreeData::Member> ParseTreeData::labels(uint32_t node) const {
    std::vector<Member> found;
    const ContextClass* cls = class_of(nodes[node]);
    if (cls == nullptr || nodes[node].labels == kNone) return found;
    for (size_t k = 0; k < cls->labels.size(); ++k) {
        // Each label of the class has one slot, in class order, holding an offset into
        // label_values; there a count is followed by that many node entries. An offset of 7 with
        // the values 2, 12, 15 from there on means the nodes 12 and 15.
        const uint32_t offset = label_slots[nodes[node].labels + k];
        const uint32_t count = label_values[offset];
        // kNone is not the same as 0: it drops the label from the result altogether, while a count
        // of 0 keeps it with an empty node list.
        if (count == kNone) continue;
        const ContextMember& label = cls->labels[k];
        found.push_back(Member{label.name, label.kind == MemberKind::RuleList, label.kind == MemberKind::Token,
                               {&label_values[offset + 1], &label_values[offset + 1 + count]}});
    }
    return found;
}

std::vector<ParseTreeData::Member> ParseTreeData::accessors(uint32_t node) const {
    std::vector<Member> found;
    const ContextClass* cls = class_of(nodes[node]);
    if (cls == nullptr) return found;
    for (const ContextMember& accessor : cls->accessors) {
        Member member{accessor.name, accessor.kind == MemberKind::RuleList, accessor.kind == MemberKind::Token, {}};
        // A rule accessor returns the child contexts of its rule (the first,
        // or all of them for a list), a token accessor the first leaf of its
        // token type, error leaves included.
        for (uint32_t child = first_child(node); child != kNone; child = next_sibling(child)) {
            const Node& entry = nodes[child];
            const bool is_leaf = entry.kind != NodeKind::Rule;
            // For a leaf, rule_index is compared with a token type. The kind has to match as well,
            // since a rule and a token type may share a number.
            if (is_leaf != member.is_terminal || entry.rule_index != static_cast<int32_t>(accessor.target)) continue;
            member.nodes.push_back(child);
            if (!member.is_vector) break;
        }
        // Added even when no child matched, so that the record still gets the accessor's flags.
        found.push_back(std::move(member));
    }
    return found;
}

namespace {

// The three maps of labels, or of accessors, in a record. A member without
// nodes has its flags but no value, except a token label, whose value is
// then an empty array.
void write_members(const std::vector<ParseTreeData::Member>& members, bool values_when_empty,
                   std::map<std::string, std::string>& values, std::map<std::string, bool>& is_vector,
                   std::map<std::string, bool>& is_terminal) {
    for (const ParseTreeData::Member& member : members) {
        std::string key(member.name);
        is_vector[key] = member.is_vector;
        is_terminal[key] = member.is_terminal;
        if (member.nodes.empty() && !values_when_empty) continue;
        std::string json;
        append_ids(member.nodes.data(), member.nodes.size(), json);
        values[key] = std::move(json);
    }
}

}  // namespace

void ParseTreeData::label_values_of(uint32_t node, std::map<std::string, std::string>& values,
                                    std::map<std::string, bool>& is_vector,
                                    std::map<std::string, bool>& is_terminal) const {
    // With `true`, a label whose node list is empty still gets the value [].
    write_members(labels(node), true, values, is_vector, is_terminal);
}

void ParseTreeData::accessor_values_of(uint32_t node, std::map<std::string, std::string>& values,
                                       std::map<std::string, bool>& is_vector,
                                       std::map<std::string, bool>& is_terminal) const {
    // With `false`, an accessor that matched no child has flags but no entry in `values`.
    write_members(accessors(node), false, values, is_vector, is_terminal);
}

// Labels fill the attribute maps and accessors the method maps. The cost grows with the node:
// value() scans its whole subtree and path() climbs all its ancestors, so a caller that needs one
// field does better to ask for that field alone.
ASTNode ParseTreeData::record(uint32_t node) const {
    ASTNode record;
    record.hash = id(node);
    record.class_name = class_name(node);
    record.value = value(node);
    record.path = path(node);
    record.parent = parent_id(node);
    record.children_order = children_order(node);
    label_values_of(node, record.attribute_values, record.attribute_is_vector, record.attribute_is_terminal);
    accessor_values_of(node, record.method_values, record.method_is_vector, record.method_is_terminal);
    record.start_line = start_line(node);
    record.start_column = start_column(node);
    record.stop_line = stop_line(node);
    record.stop_column = stop_column(node);
    record.rule_index = rule_index(node);
    record.child_count = child_count(node);
    record.input_stream = input_stream(node);
    return record;
}

}  // namespace velmora::native_syntax
