// A finished parse kept compactly: the text once, one small entry per token
// and per tree node, and the values of the nodes' element labels. Every field
// of a node record (ids, class name, text, path, positions, label and accessor
// values) is computed from it when asked, so a parse costs memory in
// proportion to its text, however deep its tree.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "native_syntax/ast_builder/parse_records.hpp"

namespace velmora::native_syntax {

enum class NodeKind : uint8_t { Rule, Terminal, Error };

class ParseTreeData {
public:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    // One token of the stream, of any channel, or a token that error
    // recovery made up. Character positions count code points; the byte
    // range locates the text in the input.
    struct Token {
        int32_t type = 0;
        int32_t line = 0;
        int32_t column = 0;
        int32_t start_index = -1;
        int32_t stop_index = -1;
        int32_t channel = 0;
        uint32_t byte_begin = 0;
        uint32_t byte_end = 0;
        uint32_t own_text = kNone;  // entry of token_texts when the text is not a slice of the input
    };

    struct Node {
        uint32_t parent = kNone;   // the parent's entry; kNone for the root
        uint32_t end = 0;          // one past the last entry of the node's subtree
        int32_t start_token = -1;  // a rule node's start and stop tokens, a leaf's token; -1 for none
        int32_t stop_token = -1;
        int32_t rule_index = 0;    // the rule index, or a leaf's token type
        int32_t class_index = -1;  // a rule node's entry of context_classes(); -1 outside the table
        uint32_t labels = kNone;   // first label slot of a rule node whose class has labels
        NodeKind kind = NodeKind::Rule;
    };

    // Nodes in pre-order, the root first: a node's subtree is the range
    // [node, end), and its children are the nodes of that range whose parent
    // it is.
    std::string text;
    std::vector<Token> tokens;
    std::vector<std::string> token_texts;
    std::vector<Node> nodes;
    // Per label of a node's class, in declaration order, an offset into
    // label_values: there a count (kNone for a label that is unset) and that
    // many node entries.
    std::vector<uint32_t> label_slots;
    std::vector<uint32_t> label_values;
    // Class names of rule nodes whose class is not in the table.
    std::unordered_map<uint32_t, std::string> foreign_class_names;

    size_t size() const { return nodes.size(); }

    // The fields of node records. A node's id is "0x" and the hexadecimal
    // digits of its entry plus one: unique within the parse, in the form of
    // the address it might have had.
    std::string id(uint32_t node) const { return id_of(node); }
    static std::string id_of(uint32_t node);
    std::string_view class_name(uint32_t node) const;
    std::string value(uint32_t node) const;
    std::vector<std::string> path(uint32_t node) const;
    std::string parent_id(uint32_t node) const;
    std::vector<std::string> children_order(uint32_t node) const;
    int32_t start_line(uint32_t node) const {
        const int32_t token = nodes[node].start_token;
        return token < 0 ? 0 : tokens[static_cast<size_t>(token)].line;
    }
    int32_t start_column(uint32_t node) const {
        const int32_t token = nodes[node].start_token;
        return token < 0 ? 0 : tokens[static_cast<size_t>(token)].column;
    }
    int32_t stop_line(uint32_t node) const {
        const int32_t token = nodes[node].stop_token;
        return token < 0 ? 0 : tokens[static_cast<size_t>(token)].line;
    }
    // A leaf ends where its text ends, counted in bytes; a rule node at the
    // column where its last token begins.
    int32_t stop_column(uint32_t node) const {
        const Node& entry = nodes[node];
        if (entry.stop_token < 0) return 0;
        const int32_t column = tokens[static_cast<size_t>(entry.stop_token)].column;
        if (entry.kind == NodeKind::Rule) return column;
        return column + static_cast<int32_t>(token_text(entry.stop_token).size());
    }
    int32_t rule_index(uint32_t node) const { return nodes[node].rule_index; }
    int32_t child_count(uint32_t node) const;
    std::string input_stream(uint32_t node) const;
    void label_values_of(uint32_t node, std::map<std::string, std::string>& values,
                         std::map<std::string, bool>& is_vector, std::map<std::string, bool>& is_terminal) const;
    void accessor_values_of(uint32_t node, std::map<std::string, std::string>& values,
                            std::map<std::string, bool>& is_vector, std::map<std::string, bool>& is_terminal) const;
    // The whole record.
    ASTNode record(uint32_t node) const;

    // A label or accessor of a rule node's class with what it designates.
    struct Member {
        std::string_view name;
        bool is_vector = false;
        bool is_terminal = false;
        std::vector<uint32_t> nodes;  // entries
    };
    // The labels that hold something (a token label whose token no child
    // holds has no nodes), and the accessors with their result, empty when
    // they return nothing; in declaration order.
    std::vector<Member> labels(uint32_t node) const;
    std::vector<Member> accessors(uint32_t node) const;

    // The tokens off the default channel (whitespace and comments), in input order.
    std::vector<HiddenToken> hidden_tokens() const;

    // Structure, for readers that walk the tree by entry rather than by id.
    uint32_t first_child(uint32_t node) const { return node + 1 < nodes[node].end ? node + 1 : kNone; }
    uint32_t next_sibling(uint32_t node) const {
        const uint32_t parent = nodes[node].parent;
        if (parent == kNone) return kNone;
        const uint32_t next = nodes[node].end;
        return next < nodes[parent].end ? next : kNone;
    }
    std::string_view token_text(int32_t token) const;
};

}  // namespace velmora::native_syntax
