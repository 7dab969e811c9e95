// The generated parser as the parse driver runs it on outside text: rules may
// nest only so deep, a rule that matched the end of input stops at the last
// token before it, and prediction is that of the driver's first or second
// pass.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "OlvexParser.h"
#include "native_syntax/ast_builder/node_flattening.hpp"
#include "native_syntax/ast_builder/prediction.hpp"

namespace velmora::native_syntax {

// Raised when a rule is entered deeper than the parser allows; it ends the
// parse. The position is that of the token where the rule would begin. Also
// made for a text that nests too many brackets, before it is parsed.
class NestingTooDeep : public std::runtime_error {
public:
    NestingTooDeep(const antlr4::Token* token, size_t limit, const char* what = "nested grammar rules");

    std::string token_text;
    size_t line = 0;
    size_t column = 0;
    ptrdiff_t start_index = -1;
    ptrdiff_t stop_index = -1;
};

class GuardedParser : public OlvexParser, public ChildSource {
public:
    // Nested rules allowed at once. Each level of parentheses, calls or
    // brackets nests about five rules (a CASE about seven), so this admits
    // some 2,000 levels; the parse runs on a stack sized for it.
    static constexpr size_t kMaxRuleDepth = 10000;
    // Parentheses and brackets open at once. Prediction reads ahead through
    // them without entering rules, at a cost that grows with their depth,
    // so a text is refused past this depth before it is parsed.
    static constexpr size_t kMaxBracketDepth = 2000;

    explicit GuardedParser(antlr4::TokenStream* input, size_t max_rule_depth = kMaxRuleDepth);
    ~GuardedParser() override;

    // Frees every node of the trees parsed so far.
    void free_trees();

    // The prediction of the parse driver's first or second pass (prediction.hpp).
    FastPrediction& use_fast_prediction(DecisionCache& cache, const ParenthesisMap& parentheses);
    // The second pass's prediction raises WorkBudgetSpent past `work_budget`.
    FullPrediction& use_full_prediction(DecisionCache& cache, size_t work_budget);

    // From now on the children of the rule nodes the parser makes are listed
    // in its own memory, beside each node, instead of in the node's own list,
    // which costs an allocation for nearly every rule node. Only the
    // flattener, through `children`, may read them then: not the runtime's
    // own readers of children (a node's text, its accessors, a trace).
    void list_children_in_blocks() { lists_in_blocks_ = true; }
    // A rule node of the caller's (not made by the parser) keeps its own list.
    void keep_own_children(const antlr4::ParserRuleContext* node) { own_list_node_ = node; }
    std::span<antlr4::tree::ParseTree* const> children(antlr4::ParserRuleContext* node) const override;

    // Listeners that follow the parse (the trace) are added here.
    void add_rule_listener(antlr4::tree::ParseTreeListener* listener);

    using OlvexParser::enterRecursionRule;
    void enterRule(antlr4::ParserRuleContext* context, size_t state, size_t rule_index) override;
    void enterRecursionRule(antlr4::ParserRuleContext* context, size_t state, size_t rule_index,
                            int precedence) override;
    void pushNewRecursionContext(antlr4::ParserRuleContext* context, size_t state, size_t rule_index) override;
    void unrollRecursionContexts(antlr4::ParserRuleContext* parent) override;
    void enterOuterAlt(antlr4::ParserRuleContext* context, size_t alternative) override;
    void triggerEnterRuleEvent() override;
    void triggerExitRuleEvent() override;
    // The runtime's consume, with the token's leaf in the parser's node memory.
    antlr4::Token* consume() override;

    // The nodes of the tree, contexts and token leaves, are made in blocks
    // of the parser's memory rather than one allocation each: the tree is
    // flattened and dropped whole, statement by statement, so the blocks are
    // used again for the next one. A node that the runtime makes itself (a
    // leaf for a token that error recovery made up) is the tracker's.
    void* tree_node_memory(size_t size, size_t alignment) override;
    void tree_node_made(antlr4::tree::ParseTree* node) override { nodes_.push_back(node); }

protected:
    // A rule's context joins its parent's children. The runtime finds the
    // parent by a dynamic_cast at every rule (here, at an alternative's entry
    // and in a left-recursive rule's unrolling too); a parser's contexts have
    // rule contexts as parents.
    void addContextToParseTree() override {
        if (_ctx->parent == nullptr) return;
        add_child(static_cast<antlr4::ParserRuleContext*>(_ctx->parent), _ctx);
    }

    // Most rule nodes have one to three children, and a list for them costs
    // an allocation, two or three as it grows: a node about to get its first
    // child takes a list of a freed tree instead, when the thread has one,
    // and otherwise room for three at once, which takes no more memory than
    // room for one (the allocator's smallest block holds three pointers).
    void give_children(antlr4::tree::ParseTree* node) {
        if (node->children.capacity() != 0) return;
        if (spare_children_.empty()) {
            node->children.reserve(kFirstChildrenRoom);
            return;
        }
        node->children.swap(spare_children_.back());
        spare_children_.pop_back();
    }
    static constexpr size_t kFirstChildrenRoom = 3;

private:
    // The children of a node made while they are listed in blocks, just
    // before the node; its items are in the blocks too.
    struct ChildList {
        ChildList() : items(&first) {}
        ChildList(const ChildList&) = delete;
        ChildList& operator=(const ChildList&) = delete;

        antlr4::tree::ParseTree** items;
        uint32_t count = 0;
        uint32_t capacity = 1;
        antlr4::tree::ParseTree* first = nullptr;  // room for the first child, which most nodes have alone
    };
    bool lists_in_blocks(const antlr4::tree::ParseTree* node) const {
        return lists_in_blocks_ && node != own_list_node_;
    }
    static ChildList& list_of(antlr4::tree::ParseTree* node) {
        return *reinterpret_cast<ChildList*>(reinterpret_cast<std::byte*>(node) - sizeof(ChildList));
    }
    void add_child(antlr4::ParserRuleContext* parent, antlr4::tree::ParseTree* child) {
        if (lists_in_blocks(parent)) {
            ChildList& list = list_of(parent);
            if (list.count != list.capacity) {
                list.items[list.count++] = child;
                return;
            }
        }
        add_child_past_room(parent, child);
    }
    // A child of a node in its own list, or of a node whose list is full.
    void add_child_past_room(antlr4::ParserRuleContext* parent, antlr4::tree::ParseTree* child);
    // Memory of the blocks for a node or a child list.
    void* block_memory(size_t size, size_t alignment) {
        // Nearly every node fits the block in use; alignments are powers of two.
        const size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        if (at + size <= capacity_) {
            used_ = at + size;
            return memory_ + at;
        }
        return memory_past_block(size, alignment);
    }

    // The runtime's rule exit is not virtual: it is followed through the exit
    // event, which it raises only for a parser with a listener, so the parser
    // always has this one.
    class Silent : public antlr4::tree::ParseTreeListener {
    public:
        void enterEveryRule(antlr4::ParserRuleContext*) override {}
        void exitEveryRule(antlr4::ParserRuleContext*) override {}
        void visitTerminal(antlr4::tree::TerminalNode*) override {}
        void visitErrorNode(antlr4::tree::ErrorNode*) override {}
    };

    void check_depth();
    // A node that does not fit the block in use: the next block, or a new one.
    void* memory_past_block(size_t size, size_t alignment);

    // A block of node memory. The first comes from the allocator; the
    // later ones, which only a long statement needs, are mapped from the
    // system and unmapped with the parser. Memory freed to the allocator on a
    // parse thread stays in that thread's pool, which the rest of the
    // request, on the calling thread, never draws on: a long text's tree
    // would stay in the process's memory beside all that the request makes
    // after its parse.
    class Block {
    public:
        Block(size_t size, bool mapped);
        Block(Block&& other) noexcept
            : memory_(std::exchange(other.memory_, nullptr)), size_(other.size_), mapped_(other.mapped_) {}
        Block& operator=(Block&& other) noexcept;
        ~Block() { release(); }

        std::byte* memory() const { return memory_; }
        size_t size() const { return size_; }

    private:
        void release() noexcept;

        std::byte* memory_ = nullptr;
        size_t size_ = 0;
        bool mapped_ = false;
    };
    std::vector<Block> blocks_;
    size_t block_ = 0;  // the block in use
    size_t used_ = 0;   // bytes of it in use
    std::byte* memory_ = nullptr;  // the block in use, once a node has been made in it
    size_t capacity_ = 0;
    std::vector<antlr4::tree::ParseTree*> nodes_;  // made in the blocks, to be destroyed
    // The children lists of the nodes destroyed so far, emptied; the
    // thread's own, kept for its later parses (see free_trees).
    std::vector<std::vector<antlr4::tree::ParseTree*>>& spare_children_;

    Silent silent_;
    bool lists_in_blocks_ = false;
    const antlr4::ParserRuleContext* own_list_node_ = nullptr;
    // Lent to a left-recursive rule's new context while the runtime lists the
    // context it replaces as its child, which then moves to the parser's list.
    std::vector<antlr4::tree::ParseTree*> lent_children_;
    size_t max_rule_depth_;
    size_t depth_ = 0;                   // rule functions running
    std::vector<bool> left_recursive_;  // by rule index: entered as a left-recursive rule
    bool forward_events_ = false;
};

}  // namespace velmora::native_syntax
