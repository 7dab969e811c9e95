#include "parser/tree/parse_tree.hpp"

#include <algorithm>

namespace velmora {

namespace {

std::string_view without_call_suffix(std::string_view name) {
    if (name.size() >= 2 && name.ends_with("()")) name.remove_suffix(2);
    return name;
}

}  // namespace

// ---------------------------------------------------------------- ParseNode

NodeKind ParseNode::kind() const { return tree_->data(index_).kind; }

const std::string& ParseNode::id() const { return tree_->id(index_); }

std::string_view ParseNode::class_name() const { return tree_->name(tree_->data(index_).class_name); }

int32_t ParseNode::rule_index() const { return tree_->data(index_).rule_index; }

std::string ParseNode::text() const { return tree_->texts().text(index_); }

std::string ParseNode::input_stream() const { return tree_->texts().input_stream(index_); }

std::vector<std::string> ParseNode::path() const { return tree_->texts().path(*tree_, index_); }

std::optional<TokenPosition> ParseNode::start() const {
    const auto& d = tree_->data(index_);
    if (!d.has_start) return std::nullopt;
    return d.start;
}

std::optional<TokenPosition> ParseNode::stop() const {
    const auto& d = tree_->data(index_);
    if (!d.has_stop) return std::nullopt;
    return d.stop;
}

ParseNode ParseNode::parent() const {
    const auto& d = tree_->data(index_);
    uint32_t p = view_ == NodeView::Child && d.kind != NodeKind::Rule ? d.listed_by : d.parent;
    return p == kNoNode ? ParseNode() : tree_->node(p);
}

size_t ParseNode::child_count() const {
    // A terminal or error leaf as its parent lists it has no children,
    // whatever its record says.
    if (view_ == NodeView::Child && kind() != NodeKind::Rule) return 0;
    return tree_->data(index_).children_count;
}

ParseNode ParseNode::child(size_t i) const {
    if (i >= child_count()) return ParseNode();
    return tree_->node(tree_->children_begin(index_)[i], NodeView::Child);
}

NodeList ParseNode::children() const {
    NodeList out;
    const size_t count = child_count();
    out.reserve(count);
    const uint32_t* links = tree_->children_begin(index_);
    for (size_t i = 0; i < count; ++i) out.emplace_back(tree_, links[i], NodeView::Child);
    return out;
}

namespace {

MemberValue member_value(const ParseTree& tree, const ParseTree::Member& found) {
    MemberValue out;
    out.found = true;
    out.source = found.source;
    out.shape = found.shape;
    out.is_vector = found.is_vector;
    out.is_terminal = found.is_terminal;
    const uint32_t* targets = tree.targets(found);
    out.nodes.reserve(found.targets_count);
    for (uint32_t i = 0; i < found.targets_count; ++i) out.nodes.push_back(tree.node(targets[i]));
    if (found.bare_target != kNoNode) out.bare = tree.node(found.bare_target);
    return out;
}

}  // namespace

MemberValue ParseNode::member(std::string_view name, MemberSource source) const {
    name = without_call_suffix(name);
    const auto& d = tree_->data(index_);
    const ParseTree::Member* members = tree_->members_begin(index_);
    for (uint32_t i = 0; i < d.members_count; ++i) {
        if (members[i].source == source && tree_->name(members[i].name) == name) return member_value(*tree_, members[i]);
    }
    return MemberValue{};
}

MemberValue ParseNode::member(std::string_view name) const {
    // Accessors answer before labels of the same name.
    MemberValue found = member(name, MemberSource::Accessor);
    return found.found ? found : member(name, MemberSource::Label);
}

std::vector<std::string_view> ParseNode::member_names(MemberSource source) const {
    std::vector<std::string_view> out;
    const auto& d = tree_->data(index_);
    const ParseTree::Member* members = tree_->members_begin(index_);
    for (uint32_t i = 0; i < d.members_count; ++i)
        if (members[i].source == source) out.push_back(tree_->name(members[i].name));
    return out;
}

bool ParseNode::has(std::string_view name) const { return member(name).found; }

ParseNode ParseNode::get(std::string_view name) const {
    MemberValue m = member(name);
    if (!m.found || !m.usable() || m.nodes.empty()) return ParseNode();
    return m.nodes.front();
}

NodeList ParseNode::get_list(std::string_view name) const {
    MemberValue m = member(name);
    if (!m.found || !m.usable()) return {};
    return std::move(m.nodes);
}

// ---------------------------------------------------------------- texts

std::vector<std::string> TreeTextSource::path(const ParseTree& tree, uint32_t index) const {
    std::vector<std::string> out;
    for (uint32_t at = index; at != kNoNode; at = tree.data(at).parent) out.push_back(tree.id(at));
    std::reverse(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------- ParseTree

ParseNode ParseTree::find(std::string_view id) const {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? ParseNode() : node(it->second);
}

std::shared_ptr<Object> ParseTree::cached_object(uint32_t index, NodeView view) const {
    auto& cache = objects_[static_cast<int>(view)];
    if (cache.empty()) return nullptr;
    return cache[index].lock();
}

void ParseTree::cache_object(uint32_t index, NodeView view, const std::shared_ptr<Object>& object) const {
    auto& cache = objects_[static_cast<int>(view)];
    if (cache.empty()) cache.resize(nodes_.size());
    cache[index] = object;
}

// ---------------------------------------------------------------- builder

uint32_t ParseTreeBuilder::intern(std::string_view name) {
    auto it = name_index_.find(std::string(name));
    if (it != name_index_.end()) return it->second;
    auto index = static_cast<uint32_t>(names_.size());
    names_.emplace_back(name);
    name_index_.emplace(std::string(name), index);
    return index;
}

uint32_t ParseTreeBuilder::add(NodeKind kind, std::string id, std::string_view class_name) {
    Pending p;
    p.node.kind = kind;
    p.node.class_name = intern(class_name);
    p.id = std::move(id);
    nodes_.push_back(std::move(p));
    return static_cast<uint32_t>(nodes_.size() - 1);
}

void ParseTreeBuilder::set_positions(uint32_t index, std::optional<TokenPosition> start,
                                     std::optional<TokenPosition> stop) {
    auto& n = nodes_[index].node;
    n.has_start = start.has_value();
    n.has_stop = stop.has_value();
    n.start = start.value_or(TokenPosition{});
    n.stop = stop.value_or(TokenPosition{});
}

void ParseTreeBuilder::set_rule_index(uint32_t index, int32_t rule_index) { nodes_[index].node.rule_index = rule_index; }

void ParseTreeBuilder::set_parent(uint32_t index, uint32_t parent) { nodes_[index].node.parent = parent; }

void ParseTreeBuilder::add_child(uint32_t parent, uint32_t child) { nodes_[parent].children.push_back(child); }

void ParseTreeBuilder::add_member(uint32_t index, MemberSpec member) { nodes_[index].members.push_back(std::move(member)); }

std::shared_ptr<ParseTree> ParseTreeBuilder::build(std::unique_ptr<const TreeTextSource> texts, uint32_t root) {
    auto tree = std::make_shared<ParseTree>();
    const size_t n = nodes_.size();
    tree->nodes_.reserve(n);
    tree->ids_.reserve(n);
    for (Pending& p : nodes_) {
        ParseTree::Node node = p.node;
        node.children_begin = static_cast<uint32_t>(tree->child_links_.size());
        node.children_count = static_cast<uint32_t>(p.children.size());
        tree->child_links_.insert(tree->child_links_.end(), p.children.begin(), p.children.end());
        node.members_begin = static_cast<uint32_t>(tree->members_.size());
        node.members_count = static_cast<uint32_t>(p.members.size());
        for (MemberSpec& spec : p.members) {
            ParseTree::Member m;
            m.name = intern(spec.name);
            m.source = spec.source;
            m.shape = spec.shape;
            m.is_vector = spec.is_vector;
            m.is_terminal = spec.is_terminal;
            m.targets_begin = static_cast<uint32_t>(tree->targets_.size());
            m.targets_count = static_cast<uint32_t>(spec.targets.size());
            m.bare_target = spec.bare_target;
            tree->targets_.insert(tree->targets_.end(), spec.targets.begin(), spec.targets.end());
            tree->members_.push_back(m);
        }
        tree->nodes_.push_back(node);
        tree->ids_.push_back(std::move(p.id));
    }
    for (uint32_t i = 0; i < n; ++i) {
        const auto& node = tree->nodes_[i];
        for (uint32_t k = 0; k < node.children_count; ++k) {
            uint32_t child = tree->child_links_[node.children_begin + k];
            if (tree->nodes_[child].listed_by == kNoNode) tree->nodes_[child].listed_by = i;
        }
    }
    // Filled once ids_ no longer grows, so the keys stay valid.
    tree->by_id_.reserve(n);
    for (uint32_t i = 0; i < n; ++i) tree->by_id_[tree->ids_[i]] = i;
    tree->names_ = std::move(names_);
    tree->name_index_ = std::move(name_index_);
    tree->texts_ = std::move(texts);
    tree->root_ = root;
    nodes_.clear();
    names_.clear();
    name_index_.clear();
    return tree;
}

}  // namespace velmora
