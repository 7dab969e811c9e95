#include "native_syntax/ast_builder/guarded_parser.hpp"

#include <sys/mman.h>

#include <new>

#include <algorithm>

namespace velmora::native_syntax {

namespace {

// A statement's tree takes some tens of kilobytes; a long one, up to some
// hundreds of megabytes, takes blocks of twice the size in turn, up to 4 MB.
constexpr size_t kNodeBlockBytes = 32 << 10;
constexpr size_t kNodeBlockDoublings = 7;

// The children lists that a thread keeps once their trees are freed: enough
// for a text of some 30 KB, at about 2 MB. Longer lists are freed, since a
// node that takes one seldom needs that much room.
constexpr size_t kMaxSpareChildren = 1 << 15;
constexpr size_t kMaxSpareCapacity = 4;

std::vector<std::vector<antlr4::tree::ParseTree*>>& thread_spare_children() {
    thread_local std::vector<std::vector<antlr4::tree::ParseTree*>> spare;
    return spare;
}

std::string nesting_message(const antlr4::Token* token, size_t limit, const char* what) {
    return "input nests too deeply at '" + (token != nullptr ? token->getText() : std::string("<unknown>")) +
           "': more than " + std::to_string(limit) + " " + what;
}

}  // namespace

NestingTooDeep::NestingTooDeep(const antlr4::Token* token, size_t limit, const char* what)
    : std::runtime_error(nesting_message(token, limit, what)) {
    if (token == nullptr) return;
    token_text = token->getText();
    line = token->getLine();
    column = token->getCharPositionInLine();
    start_index = static_cast<ptrdiff_t>(token->getStartIndex());
    stop_index = static_cast<ptrdiff_t>(token->getStopIndex());
}

GuardedParser::GuardedParser(antlr4::TokenStream* input, size_t max_rule_depth)
    : OlvexParser(input), spare_children_(thread_spare_children()), max_rule_depth_(max_rule_depth) {
    addParseListener(&silent_);
}

GuardedParser::~GuardedParser() { free_trees(); }

void GuardedParser::free_trees() {
    getTreeTracker().reset();
    // The lists go back to the thread that made the parser; a parser freed
    // elsewhere frees them.
    // Two loops, so that the thread's list is looked up once and not for
    // every node.
    if (&spare_children_ == &thread_spare_children()) {
        for (antlr4::tree::ParseTree* node : nodes_) {
            std::vector<antlr4::tree::ParseTree*>& children = node->children;
            if (children.capacity() != 0 && children.capacity() <= kMaxSpareCapacity &&
                spare_children_.size() < kMaxSpareChildren) {
                children.clear();
                // Keeping a list is an economy: a process out of memory frees
                // it with its node instead (this runs in a destructor).
                try {
                    spare_children_.push_back(std::move(children));
                } catch (const std::bad_alloc&) {
                }
            }
            node->~ParseTree();
        }
    } else {
        for (antlr4::tree::ParseTree* node : nodes_) node->~ParseTree();
    }
    nodes_.clear();
    block_ = 0;
    used_ = 0;
    memory_ = nullptr;
    capacity_ = 0;
}

void* GuardedParser::tree_node_memory(size_t size, size_t alignment) {
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return nullptr;  // past what the blocks guarantee
    if (!lists_in_blocks_) return block_memory(size, alignment);
    // The node's child list goes just before it. A rule node's context is
    // its own first base all the way down, so the list is found from it.
    alignment = std::max(alignment, alignof(ChildList));
    const size_t before = (sizeof(ChildList) + alignment - 1) & ~(alignment - 1);
    auto* memory = static_cast<std::byte*>(block_memory(before + size, alignment));
    new (memory + before - sizeof(ChildList)) ChildList();
    return memory + before;
}

std::span<antlr4::tree::ParseTree* const> GuardedParser::children(antlr4::ParserRuleContext* node) const {
    if (!lists_in_blocks(node)) return {node->children.data(), node->children.size()};
    const ChildList& list = list_of(node);
    return {list.items, list.count};
}

void GuardedParser::add_child_past_room(antlr4::ParserRuleContext* parent, antlr4::tree::ParseTree* child) {
    if (!lists_in_blocks(parent)) {
        give_children(parent);
        parent->children.push_back(child);
        return;
    }
    ChildList& list = list_of(parent);
    if (list.count == list.capacity) {
        // A long list grows by doubling; the room it leaves goes with the blocks.
        const uint32_t capacity = 2 * list.capacity;
        auto** items = static_cast<antlr4::tree::ParseTree**>(
            block_memory(capacity * sizeof(antlr4::tree::ParseTree*), alignof(antlr4::tree::ParseTree*)));
        std::copy_n(list.items, list.count, items);
        list.items = items;
        list.capacity = capacity;
    }
    list.items[list.count++] = child;
}

void* GuardedParser::memory_past_block(size_t size, size_t alignment) {
    for (;;) {
        if (block_ < blocks_.size()) {
            Block& block = blocks_[block_];
            const size_t at = (used_ + alignment - 1) / alignment * alignment;
            if (at + size <= block.size()) {
                used_ = at + size;
                memory_ = block.memory();
                capacity_ = block.size();
                return block.memory() + at;
            }
            if (used_ == 0 && block_ + 1 == blocks_.size()) blocks_.pop_back();  // too small for this node
            else ++block_;
            used_ = 0;
            continue;
        }
        const size_t bytes = std::max(kNodeBlockBytes << std::min(blocks_.size(), kNodeBlockDoublings), size);
        blocks_.emplace_back(bytes, !blocks_.empty());
    }
}

GuardedParser::Block::Block(size_t size, bool mapped) : size_(size), mapped_(mapped) {
    if (!mapped) {
        memory_ = new std::byte[size];
        return;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    memory_ = static_cast<std::byte*>(memory);
}

GuardedParser::Block& GuardedParser::Block::operator=(Block&& other) noexcept {
    if (this != &other) {
        release();
        memory_ = std::exchange(other.memory_, nullptr);
        size_ = other.size_;
        mapped_ = other.mapped_;
    }
    return *this;
}

void GuardedParser::Block::release() noexcept {
    if (memory_ == nullptr) return;
    if (mapped_) munmap(memory_, size_);
    else delete[] memory_;
    memory_ = nullptr;
}

antlr4::Token* GuardedParser::consume() {
    antlr4::Token* token = getCurrentToken();
    if (token->getType() != antlr4::Token::EOF) _input->consume();
    if (_buildParseTrees || !_parseListeners.empty()) {
        // The runtime's addChild of a leaf, which also makes the rule its parent.
        auto list = [&](antlr4::tree::TerminalNode* node) {
            if (!lists_in_blocks(_ctx)) {
                give_children(_ctx);
                _ctx->addChild(node);
                return;
            }
            node->setParent(_ctx);
            add_child(_ctx, node);
        };
        if (_errHandler->inErrorRecoveryMode(this)) {
            antlr4::tree::ErrorNode* node = make_tree_node<antlr4::tree::ErrorNodeImpl>(token);
            list(node);
            for (antlr4::tree::ParseTreeListener* listener : _parseListeners) listener->visitErrorNode(node);
        } else {
            antlr4::tree::TerminalNode* node = make_tree_node<antlr4::tree::TerminalNodeImpl>(token);
            list(node);
            for (antlr4::tree::ParseTreeListener* listener : _parseListeners) listener->visitTerminal(node);
        }
    }
    return token;
}

FastPrediction& GuardedParser::use_fast_prediction(DecisionCache& cache, const ParenthesisMap& parentheses) {
    auto* fast = new FastPrediction(this, cache, parentheses);
    delete _interpreter;  // the generated destructor deletes whatever is set
    _interpreter = fast;
    return *fast;
}

FullPrediction& GuardedParser::use_full_prediction(DecisionCache& cache, size_t work_budget) {
    auto* full = new FullPrediction(this, cache, work_budget);
    delete _interpreter;
    _interpreter = full;
    return *full;
}

void GuardedParser::add_rule_listener(antlr4::tree::ParseTreeListener* listener) {
    addParseListener(listener);
    forward_events_ = true;
}

void GuardedParser::check_depth() {
    if (depth_ >= max_rule_depth_) throw NestingTooDeep(getCurrentToken(), max_rule_depth_);
}

// Counted after the base call: a rule whose entry fails is never exited.
void GuardedParser::enterRule(antlr4::ParserRuleContext* context, size_t state, size_t rule_index) {
    check_depth();
    OlvexParser::enterRule(context, state, rule_index);
    ++depth_;
}

void GuardedParser::enterRecursionRule(antlr4::ParserRuleContext* context, size_t state, size_t rule_index,
                                       int precedence) {
    check_depth();
    if (rule_index >= left_recursive_.size()) left_recursive_.resize(rule_index + 1);
    left_recursive_[rule_index] = true;
    OlvexParser::enterRecursionRule(context, state, rule_index, precedence);
    ++depth_;
}

void GuardedParser::pushNewRecursionContext(antlr4::ParserRuleContext* context, size_t state, size_t rule_index) {
    if (!_buildParseTrees || !lists_in_blocks(context)) {
        if (_buildParseTrees) give_children(context);
        OlvexParser::pushNewRecursionContext(context, state, rule_index);
        return;
    }
    // The runtime lists the context it replaces as the new one's child: in a
    // lent list, from which it moves to the parser's.
    lent_children_.clear();
    context->children.swap(lent_children_);
    OlvexParser::pushNewRecursionContext(context, state, rule_index);
    context->children.swap(lent_children_);
    for (antlr4::tree::ParseTree* child : lent_children_) add_child(context, child);
    lent_children_.clear();
}

// A left-recursive rule's function ends here, whatever exit events its
// contexts raised on the way.
void GuardedParser::unrollRecursionContexts(antlr4::ParserRuleContext* parent) {
    // The runtime's unrolling, step for step.
    _precedenceStack.pop_back();
    _ctx->stop = _input->LT(-1);
    antlr4::ParserRuleContext* const closed = _ctx;
    if (!_parseListeners.empty()) {
        while (_ctx != parent) {
            triggerExitRuleEvent();
            _ctx = static_cast<antlr4::ParserRuleContext*>(_ctx->parent);
        }
    } else {
        _ctx = parent;
    }
    closed->parent = parent;
    if (_buildParseTrees && parent != nullptr) add_child(parent, closed);
    --depth_;
}

// The runtime's entry of an outer alternative, step for step: a context that
// replaces the current one takes its place among the parent's children.
void GuardedParser::enterOuterAlt(antlr4::ParserRuleContext* context, size_t alternative) {
    context->setAltNumber(alternative);
    if (_buildParseTrees && _ctx != context && _ctx->parent != nullptr) {
        auto* parent = static_cast<antlr4::ParserRuleContext*>(_ctx->parent);
        if (lists_in_blocks(parent)) {
            ChildList& list = list_of(parent);
            if (list.count != 0) --list.count;
            add_child(parent, context);
        } else {
            parent->removeLastChild();
            parent->addChild(context);
        }
    }
    _ctx = context;
}

void GuardedParser::triggerEnterRuleEvent() {
    if (forward_events_) OlvexParser::triggerEnterRuleEvent();
}

// Raised when a rule function ends, and also for each context of a
// left-recursive rule that is closed while its function goes on.
void GuardedParser::triggerExitRuleEvent() {
    const size_t rule_index = _ctx->getRuleIndex();
    if (rule_index >= left_recursive_.size() || !left_recursive_[rule_index]) --depth_;
    // After matching the end of input the runtime takes the end-of-input
    // token as the rule's stop token, so the rule's span would take in the
    // blanks and comments after its last token. Its stop token is that last
    // token instead, as the interpreter-side runtime has it.
    if (_matchedEOF && _ctx->stop != nullptr && _ctx->stop->getType() == antlr4::Token::EOF) {
        _ctx->stop = _input->LT(-1);
    }
    if (forward_events_) OlvexParser::triggerExitRuleEvent();
}

}  // namespace velmora::native_syntax
