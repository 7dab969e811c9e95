/*
 * Answers questions about parse nodes from flat arrays and fills those arrays. A ParseNode is a
 * tree, an index and a view; its children, members and member targets are runs in arrays the whole
 * tree shares, given by a begin and a count. ParseTreeBuilder works in two ways: it gathers links
 * and members in any order and sorts them by node in build, or, between open and close, it appends
 * straight to a growing tree that can be read meanwhile. Ids, the id map and node objects are made
 * when first needed.
 */
#include "parser/tree/parse_tree.hpp"

#include <algorithm>
#include <stdexcept>

namespace velmora {

namespace {

// Lets "expr()" and "expr" ask for the same member; a bare "()" becomes the empty name.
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
    // The two views may name different parents: set_parent records one, the links that list the
    // node the other.
    const uint32_t p = tree_->data(index_).parent_in(view_);
    return p == kNoNode ? ParseNode() : tree_->node(p);
}

size_t ParseNode::child_count() const { return tree_->data(index_).children_in(view_); }

ParseNode ParseNode::child(size_t i) const {
    // An index past the end gives an absent node. Children come back in the Child view, whichever
    // view this node has.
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
    // Targets are handed out in the Record view, unlike the nodes from child and children.
    for (uint32_t i = 0; i < found.targets_count; ++i) out.nodes.push_back(tree.node(targets[i]));
    if (found.bare_target != kNoNode) out.bare = tree.node(found.bare_target);
    return out;
}

}  // namespace

namespace {

// The stored member of that name and source, or null.
const ParseTree::Member* stored_member(const ParseTree& tree, uint32_t index, std::string_view name,
                                       MemberSource source) {
    // Compares the name as given, so a caller has to strip "()" first. With several members of one
    // name and source, the first one stored answers.
    const auto& d = tree.data(index);
    const ParseTree::Member* members = tree.members_begin(index);
    for (uint32_t i = 0; i < d.members_count; ++i) {
        if (members[i].source == source && tree.name(members[i].name) == name) return &members[i];
    }
    return nullptr;
}

// Accessors answer before labels of the same name. The handlers ask a node
// for several names, most of them absent: one pass over its members finds
// either, and a name's length and first character settle most comparisons
// without comparing the rest.
const ParseTree::Member* stored_member(const ParseTree& tree, uint32_t index, std::string_view name) {
    name = without_call_suffix(name);
    const auto& d = tree.data(index);
    const ParseTree::Member* members = tree.members_begin(index);
    const ParseTree::Member* label = nullptr;
    for (uint32_t i = 0; i < d.members_count; ++i) {
        const std::string_view held = tree.name(members[i].name);
        // The empty test keeps front() from being called on an empty name; by then both lengths
        // are known to be equal.
        if (held.size() != name.size() || (!name.empty() && held.front() != name.front()) || held != name) continue;
        // An accessor ends the search at once, while a label must wait for the rest of the
        // members. With a label "x" stored before an accessor "x", the accessor is returned.
        if (members[i].source == MemberSource::Accessor) return &members[i];
        if (members[i].source == MemberSource::Label && label == nullptr) label = &members[i];
    }
    return label;
}

// Members of these three shapes exist for has and member, but has_nodes, first_with_nodes, get and
// get_list treat them as holding no nodes.
bool usable(const ParseTree::Member& m) {
    return m.shape != MemberShape::TruthyScalar && m.shape != MemberShape::NotJson && m.shape != MemberShape::Unhashable;
}

}  // namespace

MemberValue ParseNode::member(std::string_view name, MemberSource source) const {
    const ParseTree::Member* found = stored_member(*tree_, index_, without_call_suffix(name), source);
    return found != nullptr ? member_value(*tree_, *found) : MemberValue{};
}

MemberValue ParseNode::member(std::string_view name) const {
    const ParseTree::Member* found = stored_member(*tree_, index_, name);
    return found != nullptr ? member_value(*tree_, *found) : MemberValue{};
}

// Names come in stored order, repeats included. The views point into the tree's names, so they
// must not outlive the tree.
std::vector<std::string_view> ParseNode::member_names(MemberSource source) const {
    std::vector<std::string_view> out;
    const auto& d = tree_->data(index_);
    const ParseTree::Member* members = tree_->members_begin(index_);
    for (uint32_t i = 0; i < d.members_count; ++i)
        if (members[i].source == source) out.push_back(tree_->name(members[i].name));
    return out;
}

bool ParseNode::has(std::string_view name) const { return stored_member(*tree_, index_, name) != nullptr; }

bool ParseNode::has_nodes(std::string_view name) const {
    const ParseTree::Member* m = stored_member(*tree_, index_, name);
    return m != nullptr && usable(*m) && m->targets_count > 0;
}

// Gives the position of the first name for which has_nodes would be true, or names.size() when
// there is none, an absent node included. It passes over the members once and narrows `first` as
// it goes. For names a, b, c and members c, b with nodes, c sets `first` to 2, then b is sought
// among the first two names and sets it to 1.
size_t ParseNode::first_with_nodes(std::span<const std::string_view> names) const {
    size_t first = names.size();
    if (tree_ == nullptr) return first;
    const auto& d = tree_->data(index_);
    const ParseTree::Member* members = tree_->members_begin(index_);
    for (uint32_t i = 0; i < d.members_count; ++i) {
        const ParseTree::Member& m = members[i];
        if (!usable(m) || m.targets_count == 0) continue;
        const std::string_view held = tree_->name(m.name);
        // Most names differ from the member's in length or first character.
        const auto same = [&held](std::string_view name) {
            // For a held "expr" only lengths 4 and 6 go on, the second for "expr()". This also
            // means that a name has a first character whenever the held name has one, so front()
            // below is defined.
            if (name.size() != held.size() && name.size() != held.size() + 2) return false;
            return !held.empty() && name.front() == held.front() ? without_call_suffix(name) == held
                                                                 : held.empty() && without_call_suffix(name).empty();
        };
        size_t at = 0;
        while (at < first && !same(names[at])) ++at;
        // The member has_nodes reads for the name: an accessor before a
        // label, the first label of several.
        if (at < first && stored_member(*tree_, index_, held) == &m) first = at;
    }
    return first;
}

ParseNode ParseNode::get(std::string_view name) const {
    const ParseTree::Member* m = stored_member(*tree_, index_, name);
    // An unknown name, an unusable shape and an empty target list all give an absent node;
    // otherwise the first target answers, in the Record view.
    if (m == nullptr || !usable(*m) || m->targets_count == 0) return ParseNode();
    return tree_->node(tree_->targets(*m)[0]);
}

NodeList ParseNode::get_list(std::string_view name) const {
    MemberValue m = member(name);
    if (!m.found || !m.usable()) return {};
    return std::move(m.nodes);
}

// ---------------------------------------------------------------- texts

std::vector<std::string> TreeTextSource::path(const ParseTree& tree, uint32_t index) const {
    // Climbs the parent links of the Record view and turns the result round: a node c under b
    // under a gives a, b, c. The chain must end in kNoNode for the walk to stop.
    std::vector<std::string> out;
    for (uint32_t at = index; at != kNoNode; at = tree.data(at).parent) out.push_back(tree.id(at));
    std::reverse(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------- ParseTree

void ParseTree::make_ids() const {
    // A growing tree must stay clear of the once flag: used now, it would count the ids as made,
    // and nodes added later would get none.
    if (growing_) {
        extend_ids();
        return;
    }
    std::call_once(ids_made_, [this] {
        if (!ids_.empty()) return;
        ids_.reserve(nodes_.size());
        for (uint32_t i = 0; i < nodes_.size(); ++i) ids_.push_back(id_of_index_(i));
    });
}

void ParseTree::extend_ids() const {
    // Goes on where the last call stopped: with 3 ids and 5 nodes it makes those of nodes 3 and 4.
    for (auto i = static_cast<uint32_t>(ids_.size()); i < nodes_.size(); ++i) ids_.push_back(id_of_index_(i));
}

ParseNode ParseTree::find(std::string_view id) const {
    if (id_of_index_ != nullptr) make_ids();
    if (growing_) {
        // Seldom asked while the tree grows: no node map yet.
        for (size_t i = ids_.size(); i-- > 0;)
            if (ids_[i] == id) return node(static_cast<uint32_t>(i));
        return ParseNode();
    }
    // The map is built once, so it must wait until the tree has stopped growing. Of several nodes
    // with the same id the last one stays in the map, which agrees with the backward search above.
    std::call_once(by_id_made_, [this] {
        by_id_.reserve(ids_.size());
        for (uint32_t i = 0; i < ids_.size(); ++i) by_id_[ids_[i]] = i;
    });
    auto it = by_id_.find(id);
    return it == by_id_.end() ? ParseNode() : node(it->second);
}

std::shared_ptr<Object> ParseTree::cached_object(uint32_t index, NodeView view) const {
    auto& cache = objects_[static_cast<int>(view)];
    if (index >= cache.size()) return nullptr;
    // Null when nobody holds the object any more; the caller then makes a new one and stores it in
    // the same slot.
    return cache[index].lock();
}

void ParseTree::cache_object(uint32_t index, NodeView view, const std::shared_ptr<Object>& object) const {
    auto& cache = objects_[static_cast<int>(view)];
    // The first object sizes the cache for the nodes there are. Doubling serves a growing tree:
    // with 10 slots and an 11th node it goes to 20, not to 11, so that new nodes do not each cause
    // a resize.
    if (index >= cache.size()) cache.resize(std::max(nodes_.size(), 2 * cache.size()));
    cache[index] = object;
}

// ---------------------------------------------------------------- builder

namespace {

// Sorts `items` by their node, keeping the order of each node's own, and
// returns per node where its run begins (one past the last node: the end).
template <class Item, class NodeOf>
std::vector<uint32_t> group_by_node(std::vector<Item>& items, size_t node_count, NodeOf node_of) {
    // A counting sort: count the items per node one place to the right, then add up. Items of
    // nodes 2, 0, 2 among three nodes give 0, 1, 1, 3: node 0 has the run from 0 to 1, node 1 an
    // empty one, node 2 the run from 1 to 3. An item's node must be below node_count, as it is
    // used as an index unchecked.
    std::vector<uint32_t> begin(node_count + 1, 0);
    for (const Item& item : items) ++begin[node_of(item) + 1];
    for (size_t i = 0; i < node_count; ++i) begin[i + 1] += begin[i];
    // Items added node by node are in order already and need no second array.
    const bool in_order = std::is_sorted(items.begin(), items.end(),
                                         [&](const Item& a, const Item& b) { return node_of(a) < node_of(b); });
    if (!in_order) {
        std::vector<Item> sorted(items.size());
        // The next free place of each node's run. Taking the items in their old order keeps the
        // order within a node, on which the order of children and the choice of the first label
        // rest.
        std::vector<uint32_t> at(begin.begin(), begin.end() - 1);
        for (Item& item : items) sorted[at[node_of(item)]++] = std::move(item);
        items = std::move(sorted);
    }
    return begin;
}

}  // namespace

void ParseTreeBuilder::reserve(size_t nodes, size_t links, size_t members, size_t targets) {
    // For a growing tree the room is made in the tree's own arrays; ids are left out, since they
    // are made later from the index.
    if (open_ != nullptr) {
        open_->nodes_.reserve(nodes);
        open_->child_links_.reserve(links);
        open_->members_.reserve(members);
        open_->targets_.reserve(targets);
        return;
    }
    nodes_.reserve(nodes);
    ids_.reserve(nodes);
    links_.reserve(links);
    members_.reserve(members);
    targets_.reserve(targets);
}

namespace {
constexpr size_t kGrammarNamesPerTree = 64;
}  // namespace

// Equal names interned here share one index; the text is copied, so the caller's may go away.
uint32_t ParseTreeBuilder::intern(std::string_view name) {
    auto it = name_index_.find(name);
    if (it != name_index_.end()) return it->second;
    std::vector<std::string_view>& names = open_ != nullptr ? open_->names_ : names_;
    std::deque<std::string>& owned = open_ != nullptr ? open_->owned_names_ : owned_names_;
    auto index = static_cast<uint32_t>(names.size());
    // A deque's texts stay where they are as it grows and when it is moved.
    names.emplace_back(owned.emplace_back(name));
    name_index_.emplace(std::string(name), index);
    return index;
}

uint32_t ParseTreeBuilder::add_name(std::string_view name) {
    std::vector<std::string_view>& names = open_ != nullptr ? open_->names_ : names_;
    // A tree of the grammar's names uses a few dozen of them.
    if (names.capacity() == 0) names.reserve(kGrammarNamesPerTree);
    // Keeps the view without copying the text, which must therefore outlive the tree. The name is
    // not entered in name_index_ either: adding it twice, or interning it later, gives another
    // index.
    names.push_back(name);
    return static_cast<uint32_t>(names.size() - 1);
}

uint32_t ParseTreeBuilder::add(NodeKind kind, std::string id, std::string_view class_name) {
    return add(kind, std::move(id), intern(class_name));
}

uint32_t ParseTreeBuilder::add(NodeKind kind, std::string id, uint32_t class_name) {
    if (open_ != nullptr) throw std::logic_error("the nodes of a growing tree have their ids made from their index");
    // Ids are matched to nodes by position, so a builder must give an id to all of its nodes or to
    // none; build checks the counts.
    ids_.push_back(std::move(id));
    return add(kind, class_name);
}

uint32_t ParseTreeBuilder::add(NodeKind kind, uint32_t class_name) {
    std::vector<ParseTree::Node>& nodes = open_ != nullptr ? open_->nodes_ : nodes_;
    ParseTree::Node& node = nodes.emplace_back();
    node.kind = kind;
    node.class_name = class_name;
    return static_cast<uint32_t>(nodes.size() - 1);
}

void ParseTreeBuilder::set_positions(uint32_t index, std::optional<TokenPosition> start,
                                     std::optional<TokenPosition> stop) {
    auto& n = node_at(index);
    // The flags tell an absent position from a real one at the default line and column;
    // ParseNode::start and stop look at them first.
    n.has_start = start.has_value();
    n.has_stop = stop.has_value();
    n.start = start.value_or(TokenPosition{});
    n.stop = stop.value_or(TokenPosition{});
}

void ParseTreeBuilder::set_rule_index(uint32_t index, int32_t rule_index) { node_at(index).rule_index = rule_index; }

// Sets the Record view's parent alone. It adds no child link, and adding a link does not set it.
void ParseTreeBuilder::set_parent(uint32_t index, uint32_t parent) { node_at(index).parent = parent; }

namespace {

// Where the next `added` entries of a node's run go in a growing tree's
// `items`: its run begins there, or goes on there.
void extend_run(uint32_t& begin, uint32_t& count, size_t items, size_t added = 1) {
    // A run from 5 with 2 entries can go on when the array has 7 items. With 8, another node has
    // appended in between, and begin and count could no longer describe the run.
    if (count == 0) begin = static_cast<uint32_t>(items);
    else if (begin + count != items) throw std::logic_error("a node of a growing tree has its links and members in one run");
    count += static_cast<uint32_t>(added);
}

// The first node that lists a child: the lowest index among its listers.
void note_lister(uint32_t& listed_by, uint32_t parent) {
    if (listed_by == kNoNode || parent < listed_by) listed_by = parent;
}

}  // namespace

void ParseTreeBuilder::add_child(uint32_t parent, uint32_t child) {
    if (open_ == nullptr) {
        // A link may name a child that is added later, but the node must exist by the time build
        // runs, which uses the index directly.
        links_.push_back(Link{parent, child});
        return;
    }
    std::vector<ParseTree::Node>& nodes = open_->nodes_;
    if (child >= nodes.size()) throw std::logic_error("a growing tree links only the nodes it has");
    ParseTree::Node& node = nodes[parent];
    extend_run(node.children_begin, node.children_count, open_->child_links_.size());
    open_->child_links_.push_back(child);
    list_ahead(parent, child);
}

void ParseTreeBuilder::add_children(uint32_t parent, const uint32_t* children, size_t count) {
    if (open_ == nullptr || count == 0) {
        for (size_t k = 0; k < count; ++k) add_child(parent, children[k]);
        return;
    }
    // A growing tree takes a node's children as one run: appended at once.
    std::vector<ParseTree::Node>& nodes = open_->nodes_;
    // All children are checked before the run is extended, so a bad index leaves the node's links
    // as they were.
    for (size_t k = 0; k < count; ++k)
        if (children[k] >= nodes.size()) throw std::logic_error("a growing tree links only the nodes it has");
    std::vector<uint32_t>& links = open_->child_links_;
    ParseTree::Node& node = nodes[parent];
    extend_run(node.children_begin, node.children_count, links.size(), count);
    // A node has a child or two: appended one by one, without the range
    // insert's set-up.
    for (size_t k = 0; k < count; ++k) {
        links.push_back(children[k]);
        note_lister(nodes[children[k]].listed_by, parent);
    }
}

// Records who lists a child before the link itself is added. The children of a node in a growing
// tree must form one run, so the link may have to wait for its siblings while the child's lister
// is already known.
void ParseTreeBuilder::list_ahead(uint32_t parent, uint32_t child) {
    if (open_ == nullptr || child >= open_->nodes_.size()) throw std::logic_error("a growing tree lists only the nodes it has");
    note_lister(open_->nodes_[child].listed_by, parent);
}

void ParseTreeBuilder::add_member(uint32_t index, MemberSpec spec) {
    const uint32_t name = intern(spec.name);
    add_member(index, name, spec.source, spec.is_vector, spec.is_terminal, spec.targets.data(), spec.targets.size());
    // The member just appended is the last one, so its shape and bare target, which the other
    // overload leaves at their defaults, can be filled in here.
    ParseTree::Member& m = open_ != nullptr ? open_->members_.back() : members_.back().member;
    m.shape = spec.shape;
    m.bare_target = spec.bare_target;
}

void ParseTreeBuilder::add_member(uint32_t index, uint32_t name, MemberSource source, bool is_vector, bool is_terminal,
                                  const uint32_t* targets, size_t count) {
    ParseTree::Member m;
    m.name = name;
    m.source = source;
    m.is_vector = is_vector;
    m.is_terminal = is_terminal;
    m.targets_count = static_cast<uint32_t>(count);
    if (open_ != nullptr) {
        ParseTree::Node& node = open_->nodes_[index];
        // Comes before the targets are appended, so that a member refused here leaves no stray
        // targets behind.
        extend_run(node.members_begin, node.members_count, open_->members_.size());
        m.targets_begin = static_cast<uint32_t>(open_->targets_.size());
        // Most members name one node: appended without the range insert's set-up.
        if (count == 1) open_->targets_.push_back(*targets);
        else open_->targets_.insert(open_->targets_.end(), targets, targets + count);
        open_->members_.push_back(m);
        return;
    }
    m.targets_begin = static_cast<uint32_t>(targets_.size());
    if (count == 1) targets_.push_back(*targets);
    else targets_.insert(targets_.end(), targets, targets + count);
    // The member keeps its node index for the sort in build. Its targets need no sorting, because
    // targets_begin is a place in the whole array and stays right wherever the member moves.
    members_.push_back(PendingMember{index, m});
}

std::shared_ptr<ParseTree> ParseTreeBuilder::open(std::unique_ptr<const TreeTextSource> texts,
                                                  std::string (*id_of_index)(uint32_t)) {
    if (open_ != nullptr || !nodes_.empty() || id_of_index == nullptr)
        throw std::logic_error("a growing tree starts from an empty builder, its ids made from their index");
    open_ = std::make_shared<ParseTree>();
    open_->growing_ = true;
    open_->id_of_index_ = id_of_index;
    open_->texts_ = std::move(texts);
    // Names added before open move into the tree with their indexes unchanged. name_index_ is
    // kept, so interning one of them again still finds the right index.
    open_->names_ = std::move(names_);
    open_->owned_names_ = std::move(owned_names_);
    names_.clear();
    owned_names_.clear();
    return open_;
}

void ParseTreeBuilder::close(uint32_t root, std::unique_ptr<const TreeTextSource> texts) {
    if (open_ == nullptr) throw std::logic_error("no growing tree to close");
    open_->root_ = root;
    // Replaces the text source given to open; texts asked for from here on come from the new one.
    open_->texts_ = std::move(texts);
    // Ids asked for while it grew are completed here; the tree is read
    // from any thread from now on.
    if (!open_->ids_.empty()) open_->extend_ids();
    // From here make_ids takes its once-only path, which accepts any ids it finds as complete. A
    // half-filled list would stay half filled, hence the step before this one.
    open_->growing_ = false;
    open_.reset();
    // The indexes in it belong to the closed tree's names; a later tree would otherwise be given
    // indexes into names it does not have.
    name_index_.clear();
}

std::shared_ptr<ParseTree> ParseTreeBuilder::build(std::unique_ptr<const TreeTextSource> texts, uint32_t root,
                                                   std::string (*id_of_index)(uint32_t)) {
    auto tree = std::make_shared<ParseTree>();
    // Either each node was given an id or none was; a mixture could not be matched to the nodes.
    // Without given ids the tree keeps the function and makes them when asked.
    if (ids_.size() != nodes_.size()) {
        if (!ids_.empty() || id_of_index == nullptr)
            throw std::logic_error("every node of a tree needs an id, given or made from its index");
        tree->id_of_index_ = id_of_index;
    }
    const size_t n = nodes_.size();
    // Sorts links_ in place as well, so the loops below can copy the links and members straight
    // into the runs these offsets describe.
    const std::vector<uint32_t> link_begin =
        group_by_node(links_, n, [](const Link& link) { return link.parent; });
    const std::vector<uint32_t> member_begin =
        group_by_node(members_, n, [](const PendingMember& member) { return member.node; });
    tree->child_links_.reserve(links_.size());
    for (const Link& link : links_) tree->child_links_.push_back(link.child);
    tree->members_.reserve(members_.size());
    for (const PendingMember& member : members_) tree->members_.push_back(member.member);
    for (uint32_t i = 0; i < n; ++i) {
        ParseTree::Node& node = nodes_[i];
        node.children_begin = link_begin[i];
        node.children_count = link_begin[i + 1] - link_begin[i];
        node.members_begin = member_begin[i];
        node.members_count = member_begin[i + 1] - member_begin[i];
    }
    // The first node that lists a child: the lowest index among its listers.
    for (uint32_t i = 0; i < n; ++i) {
        const ParseTree::Node& node = nodes_[i];
        for (uint32_t k = 0; k < node.children_count; ++k) {
            const uint32_t child = tree->child_links_[node.children_begin + k];
            // Nodes are visited in rising order, so the first to claim a child has the lowest
            // index and later ones leave it alone.
            if (nodes_[child].listed_by == kNoNode) nodes_[child].listed_by = i;
        }
    }
    tree->nodes_ = std::move(nodes_);
    tree->ids_ = std::move(ids_);
    tree->targets_ = std::move(targets_);
    tree->names_ = std::move(names_);
    tree->owned_names_ = std::move(owned_names_);
    tree->texts_ = std::move(texts);
    tree->root_ = root;
    // Clearing gives the moved-from containers a known empty state and drops the pending links,
    // members and name indexes, so the builder can start another tree.
    nodes_.clear();
    ids_.clear();
    links_.clear();
    members_.clear();
    targets_.clear();
    names_.clear();
    owned_names_.clear();
    name_index_.clear();
    return tree;
}

}  // namespace velmora
