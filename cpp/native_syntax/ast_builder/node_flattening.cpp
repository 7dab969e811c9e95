#include "native_syntax/ast_builder/node_flattening.hpp"

#include <cxxabi.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "antlr4-runtime.h"
#include "native_syntax/ast_builder/context_classes.hpp"
#include "native_syntax/ast_builder/lexer_edges.hpp"

namespace velmora::native_syntax {

namespace {

constexpr std::string_view kContextSuffix = "Context";
constexpr uint32_t kNone = ParseTreeData::kNone;

int32_t narrow(size_t value) { return static_cast<int32_t>(value); }

// A class outside the generated parser's: named from its demangled type name.
std::string demangled_class_name(const antlr4::tree::ParseTree& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    if (status != 0 || demangled == nullptr) return mangled;
    std::string name = demangled.get();
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    if (name.size() > kContextSuffix.size() && name.ends_with(kContextSuffix)) {
        name.resize(name.size() - kContextSuffix.size());
    }
    return name;
}

// A token's entry, without its place in the text.
ParseTreeData::Token token_fields(const antlr4::Token& token) {
    ParseTreeData::Token entry;
    if (const LexedToken* lexed = LexedToken::of(&token)) {
        entry.type = narrow(lexed->type());
        entry.line = narrow(lexed->line());
        entry.column = narrow(lexed->column());
        entry.start_index = narrow(lexed->start());
        entry.stop_index = narrow(lexed->stop());
        entry.channel = narrow(lexed->channel());
        return entry;
    }
    entry.type = narrow(token.getType());
    entry.line = narrow(token.getLine());
    entry.column = narrow(token.getCharPositionInLine());
    entry.start_index = narrow(token.getStartIndex());
    entry.stop_index = narrow(token.getStopIndex());
    entry.channel = narrow(token.getChannel());
    return entry;
}

// Bytes of the UTF-8 sequence that begins with `lead`.
size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return lead >= 0xC0 ? 2 : 1;
}

}  // namespace

class TreeFlattener::State {
public:
    State(antlr4::BufferedTokenStream& tokens, std::string text) {
        data_->text = std::move(text);
        read_tokens(tokens);
        // Rule nodes and leaves together come to about three per token.
        data_->nodes.reserve(3 * data_->tokens.size());
    }

    uint32_t add_tree(antlr4::tree::ParseTree* node, uint32_t parent);
    uint32_t open_node(antlr4::ParserRuleContext* context, uint32_t parent);
    const std::vector<ParseTreeData::Token>& tokens() const { return data_->tokens; }
    const ParseTreeData& partial() const { return *data_; }
    void discard_nodes();
    void close_node(uint32_t entry, const antlr4::Token* start, const antlr4::Token* stop);
    std::shared_ptr<ParseTreeData> finish() { return std::move(data_); }
    void read_children_from(const ChildSource* source) { children_source_ = source; }

private:
    struct Frame {
        antlr4::ParserRuleContext* context;
        uint32_t entry;
        size_t next_child = 0;
        size_t first_visited = 0;  // where this node's children start in visited_
    };

    // What nodes of one dynamic type are. A leaf is reached through a
    // virtual base, which dynamic_cast finds slowly; within one complete type
    // its place is fixed, so it is found once per type.
    struct Kind {
        NodeKind kind = NodeKind::Terminal;
        int32_t class_index = -1;
        bool is_leaf = false;
        ptrdiff_t leaf_offset = 0;  // from the ParseTree to the TerminalNode
    };

    antlr4::tree::TerminalNode* leaf_of(antlr4::tree::ParseTree* node, const Kind& kind) const {
        if (!kind.is_leaf) return nullptr;
        return reinterpret_cast<antlr4::tree::TerminalNode*>(reinterpret_cast<char*>(node) + kind.leaf_offset);
    }

    std::span<antlr4::tree::ParseTree* const> children_of(antlr4::ParserRuleContext* context) const {
        if (children_source_ != nullptr) return children_source_->children(context);
        return {context->children.data(), context->children.size()};
    }

    const Kind& kind_of(const antlr4::tree::ParseTree& node);
    void read_tokens(antlr4::BufferedTokenStream& tokens);
    int32_t token_entry(const antlr4::Token* token);
    uint32_t add_node(antlr4::tree::ParseTree* node, uint32_t parent, bool open = true);
    void record_labels(const Frame& frame);
    uint32_t child_entry(const Frame& frame, const antlr4::tree::ParseTree* child, size_t& cursor) const;

    std::shared_ptr<ParseTreeData> data_ = std::make_shared<ParseTreeData>();
    const ChildSource* children_source_ = nullptr;
    std::vector<const antlr4::Token*> stream_tokens_;
    size_t stream_texts_ = 0;  // entries of token_texts that belong to stream tokens
    std::unordered_map<const antlr4::Token*, int32_t> made_up_tokens_;
    std::vector<Frame> stack_;
    std::vector<uint32_t> visited_;  // entries of the children of the open rule nodes, in order
    NodeList designated_;            // record_labels' elements of one label
    const std::type_info* last_type_ = nullptr;
    const Kind* last_kind_ = nullptr;
    // The kinds met in this parse, by the type's address: a text meets a few
    // dozen classes, each many times, and the thread's map costs a hash and
    // a thread-local look-up each time. A slot points into that map, whose
    // entries stay where they are.
    struct KindSlot {
        const std::type_info* type = nullptr;
        const Kind* kind = nullptr;
    };
    static constexpr size_t kKindSlots = 128;
    std::array<KindSlot, kKindSlots> kind_slots_{};
};

void TreeFlattener::State::read_tokens(antlr4::BufferedTokenStream& tokens) {
    const std::string& text = data_->text;
    const size_t count = tokens.size();
    data_->tokens.reserve(count);
    stream_tokens_.reserve(count);
    // Token positions count code points: walk the text once, alongside.
    // They count from after a leading byte order mark, which the runtime's
    // stream drops.
    size_t code_point = 0;
    size_t byte = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    auto byte_at = [&](size_t target) {
        while (code_point < target && byte < text.size()) {
            byte += sequence_length(static_cast<unsigned char>(text[byte]));
            ++code_point;
        }
        return static_cast<uint32_t>(std::min(byte, text.size()));
    };
    for (size_t i = 0; i < count; ++i) {
        antlr4::Token* token = tokens.get(i);
        stream_tokens_.push_back(token);
        const LexedToken* lexed = LexedToken::of(token);
        ParseTreeData::Token entry = token_fields(*token);
        if ((lexed != nullptr ? lexed->type() : token->getType()) == antlr4::Token::EOF) {
            entry.byte_begin = entry.byte_end = static_cast<uint32_t>(text.size());
            entry.own_text = static_cast<uint32_t>(data_->token_texts.size());
            data_->token_texts.push_back(token->getText());
        } else if (lexed != nullptr) {
            entry.byte_begin = byte_at(lexed->start());
            entry.byte_end = byte_at(lexed->stop() + 1);
        } else {
            entry.byte_begin = byte_at(token->getStartIndex());
            entry.byte_end = byte_at(token->getStopIndex() + 1);
        }
        data_->tokens.push_back(entry);
    }
    stream_texts_ = data_->token_texts.size();
}

int32_t TreeFlattener::State::token_entry(const antlr4::Token* token) {
    if (token == nullptr) return -1;
    const LexedToken* lexed = LexedToken::of(token);
    const size_t index = lexed != nullptr ? lexed->index() : token->getTokenIndex();
    if (index < stream_tokens_.size() && stream_tokens_[index] == token) return narrow(index);
    // A token that error recovery made up: it is in no stream and has a text of its own.
    auto [it, added] = made_up_tokens_.try_emplace(token, narrow(data_->tokens.size()));
    if (added) {
        ParseTreeData::Token entry = token_fields(*token);
        entry.own_text = static_cast<uint32_t>(data_->token_texts.size());
        data_->token_texts.push_back(token->getText());
        data_->tokens.push_back(entry);
    }
    return it->second;
}

const TreeFlattener::State::Kind& TreeFlattener::State::kind_of(const antlr4::tree::ParseTree& node) {
    const std::type_info* type = &typeid(node);
    if (type == last_type_) return *last_kind_;  // leaves come in runs of one type
    KindSlot& slot = kind_slots_[(reinterpret_cast<uintptr_t>(type) >> 4) % kKindSlots];
    if (slot.type == type) {
        last_type_ = type;
        last_kind_ = slot.kind;
        return *slot.kind;
    }
    // What a class is never changes, so each thread keeps what it has told
    // apart for all its parses: a short text meets each of its classes once.
    thread_local std::unordered_map<const std::type_info*, Kind> kinds;
    auto it = kinds.find(type);
    if (it != kinds.end()) {
        slot = KindSlot{type, &it->second};
        last_type_ = type;
        last_kind_ = &it->second;
        return it->second;
    }
    // The first node of its class: told apart the slow way, once.
    Kind kind;
    if (const auto* leaf = dynamic_cast<const antlr4::tree::TerminalNode*>(&node)) {
        kind.is_leaf = true;
        kind.leaf_offset = reinterpret_cast<const char*>(leaf) - reinterpret_cast<const char*>(&node);
    }
    if (dynamic_cast<const antlr4::tree::ErrorNode*>(&node) != nullptr) {
        kind.kind = NodeKind::Error;
    } else if (dynamic_cast<const antlr4::ParserRuleContext*>(&node) != nullptr) {
        kind.kind = NodeKind::Rule;
        if (const ContextClass* cls = find_context_class(node)) {
            kind.class_index = narrow(static_cast<size_t>(cls - context_classes().data()));
        }
    } else {
        kind.kind = NodeKind::Terminal;  // a token leaf, or no node of a parser's tree
    }
    it = kinds.emplace(type, kind).first;
    slot = KindSlot{type, &it->second};
    last_type_ = type;
    last_kind_ = &it->second;
    return it->second;
}

uint32_t TreeFlattener::State::add_node(antlr4::tree::ParseTree* node, uint32_t parent, bool open) {
    const auto entry = static_cast<uint32_t>(data_->nodes.size());
    const Kind& kind = kind_of(*node);
    ParseTreeData::Node record;
    record.parent = parent;
    record.end = entry + 1;
    record.kind = kind.kind;
    if (kind.kind != NodeKind::Rule) {
        antlr4::tree::TerminalNode* leaf = leaf_of(node, kind);
        if (const antlr4::Token* token = leaf != nullptr ? leaf->getSymbol() : nullptr) {
            record.start_token = record.stop_token = token_entry(token);
            record.rule_index = data_->tokens[static_cast<size_t>(record.start_token)].type;
        }
        data_->nodes.push_back(record);
        return entry;
    }
    // RuleContext derives from ParseTree without virtual inheritance.
    auto* context = static_cast<antlr4::ParserRuleContext*>(node);
    record.start_token = token_entry(context->start);
    record.stop_token = token_entry(context->stop);
    record.rule_index = narrow(context->getRuleIndex());
    record.class_index = kind.class_index;
    if (kind.class_index < 0) data_->foreign_class_names.emplace(entry, demangled_class_name(*node));
    data_->nodes.push_back(record);
    if (open) stack_.push_back(Frame{context, entry, 0, visited_.size()});
    return entry;
}

uint32_t TreeFlattener::State::add_tree(antlr4::tree::ParseTree* node, uint32_t parent) {
    const uint32_t entry = add_node(node, parent);
    while (!stack_.empty()) {
        Frame& frame = stack_.back();
        const std::span<antlr4::tree::ParseTree* const> children = children_of(frame.context);
        if (frame.next_child < children.size()) {
            antlr4::tree::ParseTree* child = children[frame.next_child++];
            if (child == nullptr) continue;
            const uint32_t parent = frame.entry;  // add_node may grow the stack
            // Listed before add_node opens the child's own frame.
            visited_.push_back(static_cast<uint32_t>(data_->nodes.size()));
            add_node(child, parent);
            continue;
        }
        data_->nodes[frame.entry].end = static_cast<uint32_t>(data_->nodes.size());
        record_labels(frame);
        // Only ever shrinks here: dropped without resize's out-of-line growth path.
        visited_.erase(visited_.begin() + static_cast<ptrdiff_t>(frame.first_visited), visited_.end());
        stack_.pop_back();
    }
    return entry;
}

uint32_t TreeFlattener::State::open_node(antlr4::ParserRuleContext* context, uint32_t parent) {
    return add_node(context, parent, false);
}

void TreeFlattener::State::discard_nodes() {
    ParseTreeData& data = *data_;
    data.nodes.clear();
    data.label_slots.clear();
    data.label_values.clear();
    data.foreign_class_names.clear();
    data.tokens.resize(stream_tokens_.size());  // without the tokens that error recovery made up
    data.token_texts.resize(stream_texts_);
    made_up_tokens_.clear();
    stack_.clear();
    visited_.clear();
}

void TreeFlattener::State::close_node(uint32_t entry, const antlr4::Token* start, const antlr4::Token* stop) {
    ParseTreeData::Node& node = data_->nodes[entry];
    node.start_token = token_entry(start);
    node.stop_token = token_entry(stop);
    node.end = static_cast<uint32_t>(data_->nodes.size());
}

// The entry of a child of the frame's node, searched from `cursor` on and
// then from the start: the members of a list label come in child order, so
// a list costs one pass over the children.
uint32_t TreeFlattener::State::child_entry(const Frame& frame, const antlr4::tree::ParseTree* child, size_t& cursor) const {
    const std::span<antlr4::tree::ParseTree* const> children = children_of(frame.context);
    const size_t count = children.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t at = (cursor + step) % count;
        if (children[at] != child) continue;
        cursor = at + 1;
        // Entries were given to the children that are set, in order.
        size_t visited = at;
        if (visited_.size() - frame.first_visited != count) {
            visited = 0;
            for (size_t k = 0; k < at; ++k) visited += children[k] != nullptr ? 1 : 0;
        }
        return visited_[frame.first_visited + visited];
    }
    return kNone;
}

void TreeFlattener::State::record_labels(const Frame& frame) {
    const ParseTreeData::Node& node = data_->nodes[frame.entry];
    if (node.class_index < 0) return;
    const ContextClass& cls = context_classes()[static_cast<size_t>(node.class_index)];
    if (cls.labels.empty()) return;
    ParseTreeData& data = *data_;
    data.nodes[frame.entry].labels = static_cast<uint32_t>(data.label_slots.size());
    const size_t first_slot = data.label_slots.size();
    data.label_slots.resize(first_slot + cls.labels.size());
    // The list of one label's elements, kept from node to node.
    NodeList& designated = designated_;
    for (size_t k = 0; k < cls.labels.size(); ++k) {
        const ContextMember& label = cls.labels[k];
        data.label_slots[first_slot + k] = static_cast<uint32_t>(data.label_values.size());
        designated.clear();
        if (label.kind == MemberKind::Token) {
            const antlr4::Token* token = label.token(frame.context);
            if (token == nullptr) {
                data.label_values.push_back(kNone);
                continue;
            }
            // The first leaf that holds this very token; none when no child does.
            for (auto* child : children_of(frame.context)) {
                antlr4::tree::TerminalNode* leaf = child != nullptr ? leaf_of(child, kind_of(*child)) : nullptr;
                if (leaf != nullptr && leaf->getSymbol() == token) {
                    designated.push_back(child);
                    break;
                }
            }
        } else {
            label.collect(frame.context, designated);
            if (designated.empty()) {
                data.label_values.push_back(kNone);
                continue;
            }
        }
        // Labelled elements are children of the node; an element that is not
        // (the generated parser never leaves one) has no entry to name.
        const size_t count_at = data.label_values.size();
        data.label_values.push_back(0);
        size_t cursor = 0;
        for (const auto* element : designated) {
            const uint32_t entry = child_entry(frame, element, cursor);
            if (entry == kNone) continue;
            data.label_values.push_back(entry);
            ++data.label_values[count_at];
        }
    }
}

std::string node_class_name(const antlr4::tree::ParseTree& node) {
    if (dynamic_cast<const antlr4::tree::ErrorNode*>(&node) != nullptr) return "Error";
    if (dynamic_cast<const antlr4::ParserRuleContext*>(&node) == nullptr) return "Terminal";
    if (const ContextClass* cls = find_context_class(node)) return std::string(cls->key);
    return demangled_class_name(node);
}

TreeFlattener::TreeFlattener(antlr4::BufferedTokenStream& tokens, std::string text)
    : state_(std::make_unique<State>(tokens, std::move(text))) {}

TreeFlattener::~TreeFlattener() = default;

uint32_t TreeFlattener::add_tree(antlr4::tree::ParseTree* node, uint32_t parent) {
    return state_->add_tree(node, parent);
}

uint32_t TreeFlattener::open_node(antlr4::ParserRuleContext* context, uint32_t parent) {
    return state_->open_node(context, parent);
}

void TreeFlattener::close_node(uint32_t entry, const antlr4::Token* start, const antlr4::Token* stop) {
    state_->close_node(entry, start, stop);
}

void TreeFlattener::read_children_from(const ChildSource* source) { state_->read_children_from(source); }

const std::vector<ParseTreeData::Token>& TreeFlattener::tokens() const { return state_->tokens(); }

void TreeFlattener::discard_nodes() { state_->discard_nodes(); }

const ParseTreeData& TreeFlattener::partial() const { return state_->partial(); }

std::shared_ptr<ParseTreeData> TreeFlattener::finish() { return state_->finish(); }

std::shared_ptr<ParseTreeData> flatten_parse(antlr4::tree::ParseTree* root, antlr4::BufferedTokenStream& tokens,
                                             std::string text) {
    TreeFlattener flattener(tokens, std::move(text));
    if (root != nullptr) flattener.add_tree(root, ParseTreeData::kNone);
    return flattener.finish();
}

}  // namespace velmora::native_syntax
