// The parse tree that the statement listener walks, whichever parser made it.
//
// How to use it (for listener code):
//   - A parse gives a `std::shared_ptr<ParseTree>`; `tree->root()` is the
//     root rule node. Nodes are `ParseNode` handles: a tree pointer, a node
//     index and a view. They are cheap to copy and valid while the tree lives.
//     An absent node is a default `ParseNode` (false in a boolean test).
//   - Every node is a record of one rule context, token leaf ("Terminal") or
//     error leaf ("Error"), with the parser's own data: `class_name()` (the
//     grammar context class without "Context", e.g. "Select",
//     "ArithmeticBinary"), `rule_index()` (the token type for a token),
//     `text()` (what the host's getText gives), `start()`/`stop()` (line from
//     1, column from 0), `input_stream()` (the source slice), `parent()`,
//     `children()`.
//   - Grammar accessors and labels are read by name, as the host reads
//     `ctx.expression()` or `ctx.left`: `get("expression")` gives one node or
//     absent, `get_list("expression")` every node of a list accessor,
//     `has("expression")` (or "expression()") whether the node recorded a
//     value under that name. Names are the C++ grammar's (`in`, not `in_`).
//   - The view says how a node was reached. `children()` and the walk give
//     tokens and error leaves in the Child view (the host's TerminalNode and
//     ErrorNode); accessors, labels, `parent()` and `find()` give the Record
//     view (the host's TreeNode). The native strategy hashes a token reached
//     through an accessor as a rule over its span and one reached as a child
//     as a terminal, so keep the node you got: do not rebuild it by index.
//   - Node hashes, texts for feature records and class names go through the
//     walk's strategy (`ParseScopes`, parser/contexts/parse_scopes.hpp),
//     never through these accessors directly, so both parse roads agree.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shared/text_hash.hpp"

namespace velmora {

class Object;
class ParseTree;

inline constexpr uint32_t kNoNode = UINT32_MAX;

struct TokenPosition {
    int32_t line = 0;
    int32_t column = 0;
    bool operator==(const TokenPosition&) const = default;
};

enum class NodeKind : uint8_t { Rule, Terminal, Error };

// Record: the node as its record (accessor and label values, the node map,
// parents). Child: the node as its parent lists it, where tokens and error
// leaves are terminal and error nodes.
enum class NodeView : uint8_t { Record, Child };

enum class MemberSource : uint8_t { Accessor, Label };

// How a stored member value decoded. The native parser always stores node
// id arrays (Nodes); the other shapes come from hand-made records and keep
// the host's reading of them.
enum class MemberShape : uint8_t {
    Nodes,         // an array of ids: the targets are the ids found in the tree
    Elements,      // a JSON object or text: its keys or characters that are ids
    Falsy,         // null, false, 0, "" or {}: nothing
    TruthyScalar,  // a number or true: unusable
    NotJson,       // not JSON; `bare_target` is the node whose id is the text
    Unhashable,    // an array holding arrays or objects; `bare_target` as NotJson
};

class ParseNode;
struct MemberValue;
using NodeList = std::vector<ParseNode>;

class ParseNode {
public:
    ParseNode() = default;
    ParseNode(const ParseTree* tree, uint32_t index, NodeView view) : tree_(tree), index_(index), view_(view) {}

    explicit operator bool() const { return tree_ != nullptr; }
    bool operator==(const ParseNode&) const = default;
    // The same record, whatever the views.
    bool same_node(const ParseNode& other) const { return tree_ == other.tree_ && index_ == other.index_; }

    const ParseTree& tree() const { return *tree_; }
    uint32_t index() const { return index_; }
    NodeView view() const { return view_; }
    ParseNode as_record() const { return ParseNode(tree_, index_, NodeView::Record); }

    NodeKind kind() const;
    bool is_rule() const { return kind() == NodeKind::Rule; }
    bool is_terminal() const { return kind() == NodeKind::Terminal; }
    bool is_error() const { return kind() == NodeKind::Error; }
    // A token or error leaf as its parent lists it.
    bool is_terminal_child() const { return view_ == NodeView::Child && kind() == NodeKind::Terminal; }
    bool is_error_child() const { return view_ == NodeView::Child && kind() == NodeKind::Error; }

    const std::string& id() const;  // unique within the parse; not a node hash
    std::string_view class_name() const;
    int32_t rule_index() const;
    std::string text() const;
    std::string input_stream() const;
    std::vector<std::string> path() const;
    // Absent when the parser gave the rule no such token.
    std::optional<TokenPosition> start() const;
    std::optional<TokenPosition> stop() const;

    // Record view and rule nodes: the record's parent link. A token or error
    // leaf in the Child view: the node that listed it (its records have no
    // parent link).
    ParseNode parent() const;
    size_t child_count() const;
    ParseNode child(size_t i) const;  // absent outside [0, count)
    NodeList children() const;

    // The accessor (first) or label of that name; a trailing "()" is ignored.
    MemberValue member(std::string_view name) const;
    // Only among the accessors, or only among the labels.
    MemberValue member(std::string_view name, MemberSource source) const;
    // The names the node recorded values under, in stored order.
    std::vector<std::string_view> member_names(MemberSource source) const;
    bool has(std::string_view name) const;
    // Whether the member of that name gives at least one node.
    bool has_nodes(std::string_view name) const;
    // The place in `names` of the first name has_nodes is true of, or
    // names.size(): one pass over the node's members, for a handler that
    // asks a node for many names of which it holds one or none.
    size_t first_with_nodes(std::span<const std::string_view> names) const;
    ParseNode get(std::string_view name) const;
    NodeList get_list(std::string_view name) const;

private:
    const ParseTree* tree_ = nullptr;
    uint32_t index_ = kNoNode;
    NodeView view_ = NodeView::Record;
};

// What one accessor or label name answers on a node.
struct MemberValue {
    bool found = false;  // the node recorded a value under the name
    MemberSource source = MemberSource::Accessor;
    MemberShape shape = MemberShape::Nodes;
    bool is_vector = false;
    bool is_terminal = false;
    NodeList nodes;  // Record view, stored order, ids the tree lacks left out
    ParseNode bare;  // NotJson, Unhashable: the node whose id is the stored text

    // False when the stored value cannot be read as nodes.
    bool usable() const { return shape != MemberShape::TruthyScalar && shape != MemberShape::NotJson &&
                                 shape != MemberShape::Unhashable; }
    // The host's reading: a list for a vector member that is not a token, one node otherwise.
    bool reads_as_list() const { return is_vector && !is_terminal; }
};

// Where a tree's texts come from. The native tree reads them from the
// parser's records when asked; a built tree keeps its own.
class TreeTextSource {
public:
    virtual ~TreeTextSource() = default;
    virtual std::string text(uint32_t index) const = 0;
    virtual std::string input_stream(uint32_t index) const = 0;
    // The ids from the root down to the node, the node's own last.
    virtual std::vector<std::string> path(const ParseTree& tree, uint32_t index) const;
};

class ParseTree : public std::enable_shared_from_this<ParseTree> {
public:
    struct Member {
        uint32_t name = 0;  // index into the tree's name table
        MemberSource source = MemberSource::Accessor;
        MemberShape shape = MemberShape::Nodes;
        bool is_vector = false;
        bool is_terminal = false;
        uint32_t targets_begin = 0;
        uint32_t targets_count = 0;
        uint32_t bare_target = kNoNode;
    };

    struct Node {
        NodeKind kind = NodeKind::Rule;
        bool has_start = true;
        bool has_stop = true;
        uint32_t class_name = 0;  // index into the name table
        uint32_t parent = kNoNode;     // the record's own parent link
        uint32_t listed_by = kNoNode;  // the first node that lists it as a child
        uint32_t children_begin = 0;
        uint32_t children_count = 0;
        uint32_t members_begin = 0;
        uint32_t members_count = 0;
        TokenPosition start;
        TokenPosition stop;
        int32_t rule_index = 0;

        // A token or error leaf as its parent lists it (the Child view) has
        // no children, whatever its record says, and as its parent the node
        // that listed it (its record has no parent link).
        bool is_listed_leaf(NodeView view) const { return view == NodeView::Child && kind != NodeKind::Rule; }
        uint32_t parent_in(NodeView view) const { return is_listed_leaf(view) ? listed_by : parent; }
        uint32_t children_in(NodeView view) const { return is_listed_leaf(view) ? 0 : children_count; }
    };

    size_t size() const { return nodes_.size(); }
    // The root rule node (Record view), or absent when the parse gave none.
    ParseNode root() const { return root_ == kNoNode ? ParseNode() : node(root_); }
    ParseNode node(uint32_t index, NodeView view = NodeView::Record) const { return ParseNode(this, index, view); }
    // The node with that id (the node map), or absent.
    ParseNode find(std::string_view id) const;

    const Node& data(uint32_t index) const { return nodes_[index]; }
    const std::string& id(uint32_t index) const {
        if (id_of_index_ != nullptr) make_ids();
        return ids_[index];
    }
    // Whether nodes are still being added (ParseTreeBuilder::open): the
    // nodes so far may be read, from the thread that adds them only.
    bool growing() const { return growing_; }
    std::string_view name(uint32_t name_index) const { return names_[name_index]; }
    size_t name_count() const { return names_.size(); }
    const Member* members_begin(uint32_t index) const { return members_.data() + nodes_[index].members_begin; }
    const uint32_t* children_begin(uint32_t index) const { return child_links_.data() + nodes_[index].children_begin; }
    const uint32_t* targets(const Member& m) const { return targets_.data() + m.targets_begin; }
    const TreeTextSource& texts() const { return *texts_; }

    // The engine values that stand for nodes (parser/tree/node_objects.hpp)
    // are made once per node and view while someone holds them.
    std::shared_ptr<Object> cached_object(uint32_t index, NodeView view) const;
    void cache_object(uint32_t index, NodeView view, const std::shared_ptr<Object>& object) const;

private:
    friend class ParseTreeBuilder;

    // Ids given by a rule of the index are written out all at once, on the
    // first question about one: a walk seldom asks. A growing tree writes
    // those of the nodes added since.
    void make_ids() const;
    void extend_ids() const;

    std::vector<Node> nodes_;
    mutable std::vector<std::string> ids_;
    std::string (*id_of_index_)(uint32_t) = nullptr;
    mutable std::once_flag ids_made_;
    // The node map is made on the first find: a walk seldom asks for it.
    mutable std::once_flag by_id_made_;
    mutable std::unordered_map<std::string_view, uint32_t> by_id_;  // keys view ids_
    std::vector<uint32_t> child_links_;
    std::vector<Member> members_;
    std::vector<uint32_t> targets_;
    // Views of the grammar's own names, or of the texts below.
    std::vector<std::string_view> names_;
    std::deque<std::string> owned_names_;
    std::unique_ptr<const TreeTextSource> texts_;
    uint32_t root_ = kNoNode;
    bool growing_ = false;
    mutable std::vector<std::weak_ptr<Object>> objects_[2];
};

// Assembles a tree node by node: the native adapter and the interpreter-side
// converter use it, and tests build small trees with it. Links and members
// may be added in any order; each node keeps its own in the order given.
class ParseTreeBuilder {
public:
    struct MemberSpec {
        std::string name;
        MemberSource source = MemberSource::Accessor;
        bool is_vector = false;
        bool is_terminal = false;
        std::vector<uint32_t> targets;  // node indexes
        MemberShape shape = MemberShape::Nodes;
        uint32_t bare_target = kNoNode;
    };

    // Room for that many nodes, child links, members and member targets.
    void reserve(size_t nodes, size_t links = 0, size_t members = 0, size_t targets = 0);
    // The index of a class or member name in the tree's name table.
    uint32_t intern(std::string_view name);
    // Appends a name to the table without looking for it, for a caller that
    // remembers the names it added: a text also given to intern has two
    // indexes then, which readers never compare. The table keeps a view of
    // the text, which must outlive the tree (a grammar table's name).
    uint32_t add_name(std::string_view name);
    // Adds a node and returns its index. A later node with an id already
    // given replaces the earlier one in the node map.
    uint32_t add(NodeKind kind, std::string id, std::string_view class_name);
    // The same with the class name already interned.
    uint32_t add(NodeKind kind, std::string id, uint32_t class_name);
    // A node whose id the tree makes from its index when asked (see build);
    // a tree's nodes are all added one way or all the other.
    uint32_t add(NodeKind kind, uint32_t class_name);
    void set_positions(uint32_t index, std::optional<TokenPosition> start, std::optional<TokenPosition> stop);
    void set_rule_index(uint32_t index, int32_t rule_index);
    void set_parent(uint32_t index, uint32_t parent);
    void add_child(uint32_t parent, uint32_t child);
    // The same for each of `count` children in turn.
    void add_children(uint32_t parent, const uint32_t* children, size_t count);
    // A growing tree's node that `parent` lists, linked later: read as its
    // child before then.
    void list_ahead(uint32_t parent, uint32_t child);
    void add_member(uint32_t index, MemberSpec member);
    // A member of node ids read as nodes (MemberShape::Nodes), its name interned.
    void add_member(uint32_t index, uint32_t name, MemberSource source, bool is_vector, bool is_terminal,
                    const uint32_t* targets, size_t count);
    size_t size() const { return nodes_.size(); }

    // The tree; `root` may be kNoNode. The builder is left empty. Nodes added
    // without an id have the id that `id_of_index` gives for their index.
    std::shared_ptr<ParseTree> build(std::unique_ptr<const TreeTextSource> texts, uint32_t root,
                                     std::string (*id_of_index)(uint32_t) = nullptr);

    // The tree at once, empty, to be read while it grows: until `close`,
    // what is added goes straight into it, nodes without an id. A node's
    // children are added in one run, as are its members, and only children
    // added before; no root yet, and texts read from `texts`.
    std::shared_ptr<ParseTree> open(std::unique_ptr<const TreeTextSource> texts, std::string (*id_of_index)(uint32_t));
    // Ends the growth of the open tree: its root and its final texts. The
    // builder is left empty.
    void close(uint32_t root, std::unique_ptr<const TreeTextSource> texts);

private:
    struct Link {
        uint32_t parent;
        uint32_t child;
    };
    struct PendingMember {
        uint32_t node;
        ParseTree::Member member;  // targets index targets_
    };

    ParseTree::Node& node_at(uint32_t index) { return open_ != nullptr ? open_->nodes_[index] : nodes_[index]; }

    std::shared_ptr<ParseTree> open_;  // the tree being grown, if any
    std::vector<ParseTree::Node> nodes_;
    std::vector<std::string> ids_;
    std::vector<Link> links_;
    std::vector<PendingMember> members_;
    std::vector<uint32_t> targets_;
    std::vector<std::string_view> names_;
    std::deque<std::string> owned_names_;
    TextHashMap<uint32_t> name_index_;
};

// Texts kept by the tree itself, for trees that are not read from records.
class StoredTexts : public TreeTextSource {
public:
    std::vector<std::string> texts;
    std::vector<std::string> input_streams;
    std::string text(uint32_t index) const override { return texts[index]; }
    std::string input_stream(uint32_t index) const override { return input_streams[index]; }
};

}  // namespace velmora
