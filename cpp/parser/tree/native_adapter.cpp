#include "parser/tree/native_adapter.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "native_syntax/ast_builder/ast_builder.hpp"
#include "native_syntax/ast_builder/context_classes.hpp"
#include "native_syntax/ast_builder/parse_threads.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace ns = native_syntax;

namespace {

// The texts of a tree built from records: each record's own, as given.
class NativeTexts : public TreeTextSource {
public:
    // The texts, which a walk reads of most nodes, are kept side by side
    // apart from the rest of their records.
    NativeTexts(std::vector<NativeRecord> views, std::vector<ns::ASTNode> records)
        : views(std::move(views)), records(std::move(records)) {
        values.reserve(this->records.size());
        for (ns::ASTNode& record : this->records) values.push_back(std::move(record.value));
    }
    std::string text(uint32_t index) const override { return values[index]; }
    std::string input_stream(uint32_t index) const override { return records[index].input_stream; }
    std::vector<std::string> path(const ParseTree&, uint32_t index) const override { return records[index].path; }

    std::vector<NativeRecord> views;
    std::vector<ns::ASTNode> records;  // without their texts
    std::vector<std::string> values;
};

// The texts of a tree built from a parse: computed from the parse when asked.
class ParsedTexts : public TreeTextSource {
public:
    explicit ParsedTexts(ns::NodeTable nodes) : nodes(std::move(nodes)), data(this->nodes.tree()) {}
    std::string text(uint32_t index) const override { return data->value(index); }
    std::string input_stream(uint32_t index) const override { return data->input_stream(index); }
    std::vector<std::string> path(const ParseTree&, uint32_t index) const override { return data->path(index); }

    ns::NodeTable nodes;
    std::shared_ptr<const ns::ParseTreeData> data;
};

// The texts of a tree assembled while its text is parsed, from the entries
// handed over so far: right for every node whose subtree is complete.
class FollowedTexts : public TreeTextSource {
public:
    explicit FollowedTexts(std::shared_ptr<const ns::ParseTreeData> data) : data(std::move(data)) {}
    std::string text(uint32_t index) const override { return data->value(index); }
    std::string input_stream(uint32_t index) const override { return data->input_stream(index); }
    std::vector<std::string> path(const ParseTree&, uint32_t index) const override { return data->path(index); }

    std::shared_ptr<const ns::ParseTreeData> data;
};

// ---------------------------------------------------------------- member values

using IdIndex = std::unordered_map<std::string_view, uint32_t>;

// The node index of an id, or kNoNode: over the ids of records being built,
// or over a built tree's node map.
struct IdLookup {
    const IdIndex* ids = nullptr;
    const ParseTree* tree = nullptr;
    uint32_t operator()(std::string_view id) const {
        if (ids != nullptr) {
            auto it = ids->find(id);
            return it == ids->end() ? kNoNode : it->second;
        }
        ParseNode found = tree->find(id);
        return found ? found.index() : kNoNode;
    }
};

void add_if_known(const IdLookup& ids, std::string_view id, std::vector<uint32_t>& out) {
    if (uint32_t i = ids(id); i != kNoNode) out.push_back(i);
}

// The common text: an array of ids without escapes, as the native parser
// writes it. False when the text needs the full decoder.
bool decode_plain_id_array(std::string_view text, const IdLookup& ids, std::vector<uint32_t>& out) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
    size_t i = 1;
    auto skip_blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skip_blanks();
    if (text[i] == ']') return i + 1 == text.size();
    while (true) {
        if (text[i] != '"') return false;
        size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        std::string_view id = text.substr(i + 1, close - i - 1);
        if (id.find('\\') != std::string_view::npos) return false;
        add_if_known(ids, id, out);
        i = close + 1;
        skip_blanks();
        if (i >= text.size()) return false;
        if (text[i] == ']') return i + 1 == text.size();
        if (text[i] != ',') return false;
        ++i;
        skip_blanks();
    }
}

bool json_truthy(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return false;
        case nlohmann::json::value_t::boolean: return v.get<bool>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return v.get<int64_t>() != 0;
        case nlohmann::json::value_t::number_float: return v.get<double>() != 0.0;
        case nlohmann::json::value_t::string: return !v.get_ref<const std::string&>().empty();
        default: return !v.empty();
    }
}

// Decodes a stored value as the host reads it: an array of ids, the keys of
// an object, the characters of a text; anything else is no node.
void decode_member(const std::string& text, const IdLookup& ids, ParseTreeBuilder::MemberSpec& spec) {
    if (decode_plain_id_array(text, ids, spec.targets)) return;
    spec.targets.clear();
    nlohmann::json decoded = nlohmann::json::parse(text, nullptr, false);
    auto bare = [&] { spec.bare_target = ids(text); };
    if (decoded.is_discarded()) {
        spec.shape = MemberShape::NotJson;
        bare();
        return;
    }
    if (decoded.is_array()) {
        for (const auto& element : decoded) {
            if (element.is_array() || element.is_object()) {
                spec.targets.clear();
                spec.shape = MemberShape::Unhashable;
                bare();
                return;
            }
            if (element.is_string()) add_if_known(ids, element.get_ref<const std::string&>(), spec.targets);
        }
        return;
    }
    if (!json_truthy(decoded)) {
        spec.shape = MemberShape::Falsy;
        return;
    }
    if (decoded.is_object()) {
        spec.shape = MemberShape::Elements;
        for (const auto& item : decoded.items()) add_if_known(ids, item.key(), spec.targets);
        return;
    }
    if (decoded.is_string()) {
        spec.shape = MemberShape::Elements;
        const std::string& chars = decoded.get_ref<const std::string&>();
        for (size_t i = 0; i < chars.size();) {
            size_t from = i;
            next_code_point(chars, i);
            add_if_known(ids, std::string_view(chars).substr(from, i - from), spec.targets);
        }
        return;
    }
    spec.shape = MemberShape::TruthyScalar;
}

void add_members(ParseTreeBuilder& builder, uint32_t index, const IdIndex& ids, MemberSource source,
                 const std::map<std::string, std::string>& values, const std::map<std::string, bool>& is_vector,
                 const std::map<std::string, bool>& is_terminal) {
    for (const auto& [name, text] : values) {
        ParseTreeBuilder::MemberSpec spec;
        spec.name = name;
        spec.source = source;
        if (auto it = is_vector.find(name); it != is_vector.end()) spec.is_vector = it->second;
        if (auto it = is_terminal.find(name); it != is_terminal.end()) spec.is_terminal = it->second;
        decode_member(text, IdLookup{&ids, nullptr}, spec);
        builder.add_member(index, std::move(spec));
    }
}

NodeKind node_kind(ns::NodeKind kind) {
    switch (kind) {
        case ns::NodeKind::Terminal: return NodeKind::Terminal;
        case ns::NodeKind::Error: return NodeKind::Error;
        case ns::NodeKind::Rule: return NodeKind::Rule;
    }
    return NodeKind::Rule;
}

NodeKind kind_of(const std::string& class_name) {
    if (class_name == "Terminal") return NodeKind::Terminal;
    if (class_name == "Error") return NodeKind::Error;
    return NodeKind::Rule;
}

// What an accessor compares a child by: leaf or rule, and its token type or rule index.
uint64_t selection_key(bool is_leaf, int32_t type_or_rule) {
    return (uint64_t{is_leaf} << 32) | static_cast<uint32_t>(type_or_rule);
}

// An accessor of a context class as every node of the class applies it.
struct AccessorSelection {
    uint64_t wanted = 0;  // the selection key of the children it gives
    uint32_t k = 0;       // its entry of ContextClass::accessors
    bool is_vector = false;
    bool is_terminal = false;
};

// The members of each context class as a tree lists them: its accessors,
// then its labels, each in the order of their names.
struct MemberOrder {
    std::vector<AccessorSelection> accessors;
    std::vector<uint32_t> labels;  // entries of ContextClass::labels
};

std::vector<uint32_t> by_name(std::span<const ns::ContextMember> members) {
    std::vector<uint32_t> order(members.size());
    for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return members[a].name < members[b].name; });
    return order;
}

std::vector<AccessorSelection> accessor_selections(std::span<const ns::ContextMember> accessors) {
    std::vector<AccessorSelection> out;
    for (uint32_t k : by_name(accessors)) {
        const ns::ContextMember& accessor = accessors[k];
        const bool is_terminal = accessor.kind == ns::MemberKind::Token;
        out.push_back({selection_key(is_terminal, static_cast<int32_t>(accessor.target)), k,
                       accessor.kind == ns::MemberKind::RuleList, is_terminal});
    }
    return out;
}

const std::vector<MemberOrder>& member_orders() {
    static const std::vector<MemberOrder> orders = [] {
        std::vector<MemberOrder> out;
        for (const ns::ContextClass& cls : ns::context_classes())
            out.push_back({accessor_selections(cls.accessors), by_name(cls.labels)});
        return out;
    }();
    return orders;
}

// The names a parse's tree can take from the grammar, numbered once per
// process: "Terminal", "Error", then each class's name slots (its key, its
// accessors', its labels'), a text met before keeping its first number.
struct GrammarNames {
    static constexpr uint32_t kTerminal = 0;
    static constexpr uint32_t kError = 1;
    std::vector<std::string_view> texts;  // by number; views of the class tables
    std::vector<uint32_t> first_slot;     // by class entry
    std::vector<uint32_t> number_of_slot;  // by slot
};

const GrammarNames& grammar_names() {
    static const GrammarNames names = [] {
        GrammarNames out;
        std::unordered_map<std::string_view, uint32_t> numbers;
        auto number = [&](std::string_view text) {
            auto [it, fresh] = numbers.emplace(text, static_cast<uint32_t>(out.texts.size()));
            if (fresh) out.texts.push_back(text);
            return it->second;
        };
        number("Terminal");
        number("Error");
        for (const ns::ContextClass& cls : ns::context_classes()) {
            out.first_slot.push_back(static_cast<uint32_t>(out.number_of_slot.size()));
            out.number_of_slot.push_back(number(cls.key));
            for (const ns::ContextMember& m : cls.accessors) out.number_of_slot.push_back(number(m.name));
            for (const ns::ContextMember& m : cls.labels) out.number_of_slot.push_back(number(m.name));
        }
        return out;
    }();
    return names;
}

// Per grammar name, its index in the tree being assembled (kNoNode while the
// tree has not used it). A tree uses a few dozen of the grammar's names:
// the table is borrowed from a pool and only the entries set are reset.
class TreeNameIndexes {
public:
    TreeNameIndexes() {
        {
            std::lock_guard lock(pool_mutex());
            if (!pool().empty()) {
                table_ = std::move(pool().back());
                pool().pop_back();
            }
        }
        if (table_.empty()) table_.assign(grammar_names().texts.size(), kNoNode);
    }
    ~TreeNameIndexes() {
        for (uint32_t number : set_) table_[number] = kNoNode;
        std::lock_guard lock(pool_mutex());
        pool().push_back(std::move(table_));
    }
    TreeNameIndexes(const TreeNameIndexes&) = delete;
    TreeNameIndexes& operator=(const TreeNameIndexes&) = delete;

    // The tree's index of grammar name `number`, added to the tree on first use.
    uint32_t index(ParseTreeBuilder& builder, uint32_t number) {
        uint32_t& index = table_[number];
        if (index == kNoNode) {
            index = builder.add_name(grammar_names().texts[number]);
            set_.push_back(number);
        }
        return index;
    }

private:
    static std::mutex& pool_mutex() {
        static std::mutex* mutex = new std::mutex();  // used by trees freed at exit
        return *mutex;
    }
    static std::vector<std::vector<uint32_t>>& pool() {
        static auto* tables = new std::vector<std::vector<uint32_t>>();
        return *tables;
    }

    std::vector<uint32_t> table_;
    std::vector<uint32_t> set_;
};

// The tree of a parse, read straight from its compact data: no record is
// written out, no id read back, and each class and member name is looked up
// once per tree. Nodes are added in entry order; a node's links and members
// need its subtree to be complete, so a reader that follows the parse adds
// the root's last.
class TreeAssembly {
public:
    using Data = ns::ParseTreeData;

    TreeAssembly() : classes_(ns::context_classes()), orders_(member_orders()), grammar_(grammar_names()) {
        terminal_name_ = names_.index(builder_, GrammarNames::kTerminal);
        error_name_ = names_.index(builder_, GrammarNames::kError);
    }

    void reserve(size_t nodes, size_t label_values) { builder_.reserve(nodes, nodes, nodes, nodes + label_values); }
    uint32_t size() const { return static_cast<uint32_t>(open_ != nullptr ? open_->size() : builder_.size()); }

    // Adds node `i` (the next entry) of `data`.
    void add(const Data& data, uint32_t i) {
        const Data::Node& node = data.nodes[i];
        const int32_t class_index = node.kind == ns::NodeKind::Rule ? node.class_index : -1;
        uint32_t class_name;
        if (node.kind == ns::NodeKind::Terminal) class_name = terminal_name_;
        else if (node.kind == ns::NodeKind::Error) class_name = error_name_;
        else if (class_index < 0) class_name = builder_.intern(data.class_name(i));
        else class_name = name_in(slots_of(static_cast<uint32_t>(class_index)));
        builder_.add(node_kind(node.kind), class_name);
        builder_.set_rule_index(i, node.rule_index);
    }

    // The parent link, children and members of node `i`, added before, whose
    // subtree `data` holds complete.
    void link(const Data& data, uint32_t i) {
        const Data::Node& node = data.nodes[i];
        if (node.kind != ns::NodeKind::Rule) return;
        if (node.parent == Data::kNone) {
            if (root_ == kNoNode || i < root_) root_ = i;
        } else {
            builder_.set_parent(i, node.parent);
        }
        // Each child with what accessors select it by: its rule index or
        // token type, and whether it is a leaf.
        children_.clear();
        child_keys_.clear();
        for (uint32_t child = data.first_child(i); child != Data::kNone; child = data.next_sibling(child)) {
            const Data::Node& entry = data.nodes[child];
            children_.push_back(child);
            child_keys_.push_back(selection_key(entry.kind != ns::NodeKind::Rule, entry.rule_index));
        }
        builder_.add_children(i, children_.data(), children_.size());
        const int32_t class_index = node.class_index;
        if (class_index < 0) return;
        const ns::ContextClass& cls = classes_[static_cast<size_t>(class_index)];
        const MemberOrder& order = orders_[static_cast<size_t>(class_index)];
        const uint32_t accessor_slots = slots_of(static_cast<uint32_t>(class_index)) + 1;
        const uint32_t label_slots = accessor_slots + static_cast<uint32_t>(cls.accessors.size());
        // A rule accessor gives the child contexts of its rule (the first, or
        // all of them for a list), a token accessor the first leaf of its
        // token type, error leaves included; one that gives nothing is left out.
        // Every accessor looks through every child: the keys are read from
        // locals, which the appends below cannot change.
        const uint64_t* const keys = child_keys_.data();
        const uint32_t* const children = children_.data();
        const size_t child_count = child_keys_.size();
        for (const AccessorSelection& accessor : order.accessors) {
            const uint64_t wanted = accessor.wanted;
            size_t c = 0;
            while (c < child_count && keys[c] != wanted) ++c;
            if (c == child_count) continue;
            const uint32_t* found = &children[c];
            size_t found_count = 1;
            if (accessor.is_vector) {
                found_.assign(1, children[c]);
                for (++c; c < child_count; ++c)
                    if (keys[c] == wanted) found_.push_back(children[c]);
                found = found_.data();
                found_count = found_.size();
            }
            builder_.add_member(i, name_in(accessor_slots + accessor.k), MemberSource::Accessor, accessor.is_vector,
                                accessor.is_terminal, found, found_count);
        }
        // Every label that is set, empty or not.
        if (node.labels == Data::kNone) return;
        for (uint32_t k : order.labels) {
            const uint32_t offset = data.label_slots[node.labels + k];
            const uint32_t count = data.label_values[offset];
            if (count == Data::kNone) continue;
            const ns::ContextMember& label = cls.labels[k];
            builder_.add_member(i, name_in(label_slots + k), MemberSource::Label, label.kind == ns::MemberKind::RuleList,
                                label.kind == ns::MemberKind::Token, &data.label_values[offset + 1], count);
        }
    }

    // The start and stop positions of node `i`, added before.
    void place(uint32_t i, const std::array<int32_t, 4>& at) {
        builder_.set_positions(i, TokenPosition{at[0], at[1]}, TokenPosition{at[2], at[3]});
    }
    static std::array<int32_t, 4> positions_of(const Data& data, uint32_t i) {
        return {data.start_line(i), data.start_column(i), data.stop_line(i), data.stop_column(i)};
    }

    // The tree, once every node of the final `data` has been added, linked and placed.
    std::shared_ptr<ParseTree> build(const ns::NodeTable& table) {
        if (open_ != nullptr) {
            builder_.close(root_, std::make_unique<ParsedTexts>(table));
            return std::move(open_);
        }
        return builder_.build(std::make_unique<ParsedTexts>(table), root_, &ns::ParseTreeData::id_of);
    }

    // The tree made now and read while it grows: a node's children are
    // added before it is linked.
    void open(std::unique_ptr<const TreeTextSource> texts) { open_ = builder_.open(std::move(texts), &ns::ParseTreeData::id_of); }
    const ParseTree& growing() const { return *open_; }
    // Node `child` of the growing tree as `parent`'s child before `parent` is linked.
    void list_ahead(uint32_t parent, uint32_t child) { builder_.list_ahead(parent, child); }

private:
    // The first of a class's name slots: its own name, then its accessors'
    // and its labels'.
    uint32_t slots_of(uint32_t class_index) const { return grammar_.first_slot[class_index]; }

    // The tree's index of the name in a slot, added the first time this tree uses it.
    uint32_t name_in(uint32_t slot) { return names_.index(builder_, grammar_.number_of_slot[slot]); }

    std::span<const ns::ContextClass> classes_;
    const std::vector<MemberOrder>& orders_;
    const GrammarNames& grammar_;
    ParseTreeBuilder builder_;
    TreeNameIndexes names_;
    uint32_t terminal_name_ = 0;
    uint32_t error_name_ = 0;
    std::vector<uint32_t> children_;
    std::vector<uint64_t> child_keys_;
    std::vector<uint32_t> found_;
    uint32_t root_ = kNoNode;
    std::shared_ptr<ParseTree> open_;
};

std::shared_ptr<ParseTree> tree_of_parse(const ns::NodeTable& table, const ns::ParseTreeData& data) {
    const auto n = static_cast<uint32_t>(data.size());
    TreeAssembly assembly;
    // Grown in place: each node's children and members go straight into the
    // tree's arrays, in the runs a finished tree keeps, instead of being
    // gathered and sorted into them at the end. Nothing reads the tree
    // before it is closed, so it grows without texts.
    assembly.open(nullptr);
    assembly.reserve(n, data.label_values.size());
    for (uint32_t i = 0; i < n; ++i) assembly.add(data, i);
    for (uint32_t i = 0; i < n; ++i) {
        assembly.place(i, TreeAssembly::positions_of(data, i));
        assembly.link(data, i);
    }
    return assembly.build(table);
}

// Assembles the tree of a long "multiStatement" parse on the calling thread
// while the parse thread goes on, statement by statement: the caller would
// otherwise only wait. The parse thread hands over copies of the entries it
// has flattened; the root, whose subtree ends last, is linked at the end.
class AssemblingObserver : public ns::ParseObserver {
public:
    // With a follower, the tree is read as it grows: each child of the root
    // is shown to it once assembled.
    explicit AssemblingObserver(StatementFollower* follower) : follower_(follower) {
        if (follower_ != nullptr) assembly_.open(std::make_unique<FollowedTexts>(copy_));
    }

    void flattened(const ns::ParseTreeData& partial) override {
        std::lock_guard lock(mutex_);
        if (partial.nodes.size() < handed_nodes_ || partial.label_slots.size() < handed_slots_ ||
            partial.label_values.size() < handed_values_ || !partial.foreign_class_names.empty()) {
            usable_ = false;
        }
        if (!usable_) return;
        hand_over(partial.nodes, handed_nodes_, pending_.nodes);
        hand_over(partial.label_slots, handed_slots_, pending_.label_slots);
        hand_over(partial.label_values, handed_values_, pending_.label_values);
        // Positions read the tokens: all of them are read before the first
        // statement is parsed, and the first pass adds none (a text that
        // needs tokens made up is parsed again, without being followed).
        if (!tokens_handed_) {
            pending_.text = partial.text;
            pending_.tokens = partial.tokens;
            pending_.token_texts = partial.token_texts;
            tokens_handed_ = true;
        }
        // Waking the caller costs the parse thread a system call: it is woken
        // for a batch of entries, not for every statement.
        if (waiting_ && pending_.nodes.size() >= kBatchNodes) ready_.notify_one();
    }

    void finished(bool complete) override {
        std::lock_guard lock(mutex_);
        done_ = true;
        if (!complete) usable_ = false;
        ready_.notify_one();
    }

    void meanwhile() override {
        while (true) {
            {
                std::unique_lock lock(mutex_);
                waiting_ = true;
                ready_.wait(lock, [&] { return done_ || pending_.nodes.size() >= kBatchNodes; });
                waiting_ = false;
                if (!usable_) return;
                if (pending_.nodes.empty()) return;  // done, and everything taken
                append_from(pending_.nodes, 0, copy_->nodes);
                append_from(pending_.label_slots, 0, copy_->label_slots);
                append_from(pending_.label_values, 0, copy_->label_values);
                if (!pending_.tokens.empty()) {
                    copy_->text = std::move(pending_.text);
                    copy_->tokens = std::move(pending_.tokens);
                    copy_->token_texts = std::move(pending_.token_texts);
                    pending_.tokens.clear();
                }
                pending_.nodes.clear();
                pending_.label_slots.clear();
                pending_.label_values.clear();
            }
            const ns::ParseTreeData& copy = *copy_;
            const auto n = static_cast<uint32_t>(copy.nodes.size());
            if (follower_ == nullptr) {
                for (uint32_t i = assembly_.size(); i < n; ++i) {
                    assembly_.add(copy, i);
                    if (i == 0) continue;
                    assembly_.place(i, TreeAssembly::positions_of(copy, i));
                    assembly_.link(copy, i);
                }
                continue;
            }
            const uint32_t first = assembly_.size();
            // Later batches grow the tree by doubling; the first sets its size.
            if (first == 0) assembly_.reserve(n, copy.label_values.size());
            for (uint32_t i = first; i < n; ++i) assembly_.add(copy, i);
            for (uint32_t i = std::max(first, 1u); i < n; ++i) {
                assembly_.place(i, TreeAssembly::positions_of(copy, i));
                assembly_.link(copy, i);
            }
            show_children(copy, n);
        }
    }

    // The tree of the finished parse, or null when the nodes followed are not its own.
    std::shared_ptr<ParseTree> tree(const ns::NodeTable& table, const ns::ParseTreeData& data) {
        std::lock_guard lock(mutex_);
        if (!usable_ || !done_ || assembly_.size() == 0 || data.size() < assembly_.size()) return nullptr;
        const auto n = static_cast<uint32_t>(data.size());
        const uint32_t first = assembly_.size();
        // A short text is all assembled here, at its final size.
        if (first < n) assembly_.reserve(n, data.label_values.size());
        if (follower_ != nullptr) {
            for (uint32_t i = first; i < n; ++i) assembly_.add(data, i);
            for (uint32_t i = first; i < n; ++i) {
                assembly_.place(i, TreeAssembly::positions_of(data, i));
                assembly_.link(data, i);
            }
        } else {
            for (uint32_t i = first; i < n; ++i) {
                assembly_.add(data, i);
                assembly_.place(i, TreeAssembly::positions_of(data, i));
                assembly_.link(data, i);
            }
        }
        assembly_.place(0, TreeAssembly::positions_of(data, 0));
        assembly_.link(data, 0);
        std::shared_ptr<ParseTree> tree = assembly_.build(table);
        copy_.reset();
        followed_ = follower_ != nullptr && !follow_broken_;
        return tree;
    }

    bool followed() const { return followed_; }

private:
    // Shows the follower the children of the root that the first `n`
    // entries hold complete and it has not seen.
    void show_children(const ns::ParseTreeData& copy, uint32_t n) {
        if (follow_broken_) return;
        const ParseTree& tree = assembly_.growing();
        const ParseNode root = tree.node(0);
        while (next_child_ < n) {
            const ns::ParseTreeData::Node& entry = copy.nodes[next_child_];
            if (entry.parent != 0) {
                follow_broken_ = true;  // not a tree the follower can read in order
                return;
            }
            if (entry.end > n) return;
            assembly_.list_ahead(0, next_child_);
            follower_->child_ready(root, tree.node(next_child_, NodeView::Child));
            next_child_ = entry.end;
        }
    }

    // Appends what `from` holds past `handed`, and moves `handed` to its end.
    template <class T>
    static void hand_over(const std::vector<T>& from, size_t& handed, std::vector<T>& to) {
        to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(handed), from.end());
        handed = from.size();
    }
    template <class T>
    static void append_from(const std::vector<T>& from, size_t begin, std::vector<T>& to) {
        to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(begin), from.end());
    }

    static constexpr size_t kBatchNodes = 2048;

    std::mutex mutex_;
    std::condition_variable ready_;
    bool waiting_ = false;  // the caller sleeps until a batch is ready
    bool done_ = false;
    bool usable_ = true;
    size_t handed_nodes_ = 0;
    size_t handed_slots_ = 0;
    size_t handed_values_ = 0;
    bool tokens_handed_ = false;
    ns::ParseTreeData pending_;  // handed over, not taken yet: nodes, labels and, once, the tokens
    // Taken: the entries of the parse so far, and the tokens; the texts of
    // a growing tree read them.
    std::shared_ptr<ns::ParseTreeData> copy_ = std::make_shared<ns::ParseTreeData>();
    TreeAssembly assembly_;
    StatementFollower* follower_ = nullptr;
    uint32_t next_child_ = 1;  // the entry of the root's next child to show
    bool follow_broken_ = false;
    bool followed_ = false;
};

// ---------------------------------------------------------------- grammar tables

using GrammarMemberTable = std::unordered_map<std::string_view, std::vector<GrammarMember>>;

GrammarMember grammar_member(const ns::ContextMember& m, MemberSource source) {
    return GrammarMember{m.name, source, m.kind == ns::MemberKind::RuleList, m.kind == ns::MemberKind::Token};
}

GrammarMemberTable build_grammar_member_table() {
    GrammarMemberTable table;
    for (const ns::ContextClass& cls : ns::context_classes()) {
        auto& members = table[cls.key];
        for (const auto& label : cls.labels) members.push_back(grammar_member(label, MemberSource::Label));
        for (const auto& accessor : cls.accessors) members.push_back(grammar_member(accessor, MemberSource::Accessor));
    }
    return table;
}

template <class K, class V>
Value map_value(const std::map<K, V>& m) {
    Value out = Value::dict();
    for (const auto& [k, v] : m) out.as_dict().set(Value(k), Value(v));
    return out;
}

Value strings_value(const std::vector<std::string>& items) {
    Value out = Value::list();
    for (const auto& s : items) out.items().emplace_back(s);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- NativeParse

struct NativeParse::Result {
    ns::ParseResult result;
    // The tree assembled while the parse ran, when it was followed.
    std::shared_ptr<AssemblingObserver> assembly;
};

NativeParse::NativeParse(std::shared_ptr<const Result> result) : result_(std::move(result)) {}

const std::vector<ParseProblem>& NativeParse::errors() const { return result_->result.errors.items(); }
const std::vector<ParseProblem>& NativeParse::warnings() const { return result_->result.warnings.items(); }
const std::vector<HiddenTokenInfo>& NativeParse::hidden_tokens() const { return result_->result.hidden_tokens.items(); }

const std::string& NativeParse::trace_output() const { return result_->result.trace_output; }

size_t NativeParse::node_count() const { return result_->result.nodes.size(); }

std::shared_ptr<ParseTree> NativeParse::tree() const {
    const ns::NodeTable& nodes = result_->result.nodes;
    const std::shared_ptr<const ns::ParseTreeData> data = nodes.tree();
    if (data == nullptr) {
        std::vector<NativeRecord> records;
        records.reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i) records.push_back(std::make_shared<ns::NodeTable::Ref>(nodes.share(i)));
        return build_native_tree(std::move(records));
    }
    if (result_->assembly != nullptr) {
        if (std::shared_ptr<ParseTree> assembled = result_->assembly->tree(nodes, *data)) return assembled;
    }
    return tree_of_parse(nodes, *data);
}

bool NativeParse::followed() const { return result_->assembly != nullptr && result_->assembly->followed(); }

Value NativeParse::node_dicts() const {
    Value out = Value::list();
    for (const auto& node : result_->result.nodes) out.items().push_back(native_record_dict(node));
    return out;
}

NativeParse run_native_parse(std::string_view text, std::string_view rule, bool trace, StatementFollower* follower) {
    auto result = std::make_shared<NativeParse::Result>();
    try {
        if (rule == "multiStatement" && !trace) {
            result->assembly = std::make_shared<AssemblingObserver>(follower);
            result->result = ns::ASTBuilder().parse(text, rule, trace, true, result->assembly.get());
        } else {
            result->result = ns::ASTBuilder().parse(text, rule, trace, true);
        }
    } catch (const ns::ParseThreadUnavailable& error) {
        // The process is out of threads or address space, not the text at fault.
        throw ApplicationException("PARSE-THREAD-UNAVAILABLE",
                                   std::string("The query could not be parsed: ") + error.what() +
                                       ". The process has reached its limit of threads or of address space.");
    }
    return NativeParse(std::move(result));
}

void run_on_parse_thread_detached(std::function<void()> task) { ns::run_detached(std::move(task)); }

// ---------------------------------------------------------------- trees

std::shared_ptr<ParseTree> build_native_tree(std::vector<NativeRecord> views) {
    std::vector<ns::ASTNode> records;
    records.reserve(views.size());
    for (const NativeRecord& view : views) records.push_back(view->record());
    ParseTreeBuilder builder;
    IdIndex ids;
    ids.reserve(records.size());
    uint32_t root = kNoNode;
    for (const ns::ASTNode& r : records) {
        uint32_t i = builder.add(kind_of(r.class_name), r.hash, r.class_name);
        builder.set_positions(i, TokenPosition{r.start_line, r.start_column}, TokenPosition{r.stop_line, r.stop_column});
        builder.set_rule_index(i, r.rule_index);
        ids[r.hash] = i;  // a repeated id: the later record wins
        if (root == kNoNode && r.parent.empty()) root = i;
    }
    for (uint32_t i = 0; i < records.size(); ++i) {
        const ns::ASTNode& r = records[i];
        if (!r.parent.empty()) {
            if (auto it = ids.find(r.parent); it != ids.end()) builder.set_parent(i, it->second);
        }
        for (const std::string& child : r.children_order) {
            if (auto it = ids.find(child); it != ids.end()) builder.add_child(i, it->second);
        }
        add_members(builder, i, ids, MemberSource::Accessor, r.method_values, r.method_is_vector, r.method_is_terminal);
        add_members(builder, i, ids, MemberSource::Label, r.attribute_values, r.attribute_is_vector,
                    r.attribute_is_terminal);
    }
    return builder.build(std::make_unique<NativeTexts>(std::move(views), std::move(records)), root);
}

NativeRecord native_record_of(const ParseNode& node) {
    if (!node) return nullptr;
    if (auto* texts = dynamic_cast<const NativeTexts*>(&node.tree().texts())) return texts->views[node.index()];
    if (auto* texts = dynamic_cast<const ParsedTexts*>(&node.tree().texts())) return texts->nodes.shared_ref(node.index());
    return nullptr;
}

Value native_record_dict(const ns::ASTNode& r) {
    return make_dict({
        {"attribute_is_terminal", map_value(r.attribute_is_terminal)},
        {"attribute_is_vector", map_value(r.attribute_is_vector)},
        {"attribute_values", map_value(r.attribute_values)},
        {"child_count", Value(r.child_count)},
        {"children_order", strings_value(r.children_order)},
        {"class_name", Value(r.class_name)},
        {"hash", Value(r.hash)},
        {"input_stream", Value(r.input_stream)},
        {"method_is_terminal", map_value(r.method_is_terminal)},
        {"method_is_vector", map_value(r.method_is_vector)},
        {"method_values", map_value(r.method_values)},
        {"parent", Value(r.parent)},
        {"path", strings_value(r.path)},
        {"rule_index", Value(r.rule_index)},
        {"start_column", Value(r.start_column)},
        {"start_line", Value(r.start_line)},
        {"stop_column", Value(r.stop_column)},
        {"stop_line", Value(r.stop_line)},
        {"value", Value(r.value)},
    });
}

std::span<const GrammarMember> grammar_members(std::string_view class_key) {
    static const GrammarMemberTable table = build_grammar_member_table();
    auto it = table.find(class_key);
    if (it == table.end()) return {};
    return it->second;
}

MemberValue decode_reference(const ParseTree& tree, const std::string& text) {
    ParseTreeBuilder::MemberSpec spec;
    decode_member(text, IdLookup{nullptr, &tree}, spec);
    MemberValue out;
    out.found = true;
    out.shape = spec.shape;
    for (uint32_t i : spec.targets) out.nodes.push_back(tree.node(i));
    if (spec.bare_target != kNoNode) out.bare = tree.node(spec.bare_target);
    return out;
}

int32_t terminal_stop_column(int32_t column, std::string_view text) {
    return column + static_cast<int32_t>(text.size());
}

}  // namespace velmora
