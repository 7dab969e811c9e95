#include "native_syntax/ast_builder/ast_builder.hpp"

#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "OlvexLexer.h"
#include "native_syntax/ast_builder/error_listener.hpp"
#include "native_syntax/ast_builder/guarded_parser.hpp"
#include "native_syntax/ast_builder/lexer_edges.hpp"
#include "native_syntax/ast_builder/node_flattening.hpp"
#include "native_syntax/ast_builder/parse_threads.hpp"
#include "native_syntax/ast_builder/trace_listener.hpp"

namespace velmora::native_syntax {

namespace {

using Clock = std::chrono::steady_clock;

// Configurations that the prediction caches may hold before they are dropped
// (see PredictionCaches), some 200 MB: the test texts of the whole grammar,
// errors included, need less than a fifth of it; deeply nested faulty text
// can fill it.
constexpr size_t kPredictionCacheLimit = 1'000'000;

// The work that the second pass may do in one parse, in configurations (see
// FullPrediction): a base, and an allowance for each byte of text, since a
// long text with an error late in it needs work all along. The texts of the
// C++ tests and of the case corpus need at most some 12,000, or 80 a byte
// (a 40 KB text that fails at its end); deeply nested faulty calls need
// billions. The base is some 0.2 to 0.5 s of work.
constexpr size_t kSecondPassWorkBase = 1'000'000;
constexpr size_t kSecondPassWorkPerByte = 256;

// The longest text parsed on the calling thread (on a side stack); longer
// ones go to a parse thread.
constexpr size_t kSideStackTextBytes = 16 << 10;

enum class StartRule { MultiStatement, SingleStatement, Expression };

std::optional<StartRule> start_rule(std::string_view rule) {
    if (rule == "multiStatement") return StartRule::MultiStatement;
    if (rule == "singleStatement") return StartRule::SingleStatement;
    if (rule == "expression") return StartRule::Expression;
    return std::nullopt;
}

antlr4::ParserRuleContext* run_start_rule(OlvexParser& parser, StartRule rule) {
    switch (rule) {
        case StartRule::MultiStatement: return parser.multiStatement();
        case StartRule::SingleStatement: return parser.singleStatement();
        case StartRule::Expression: return parser.expression();
    }
    return nullptr;
}

std::string timing_breakdown(const Clock::time_point (&t)[14]) {
    auto micros = [&](int from, int to) {
        return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(t[to] - t[from]).count());
    };
    return "Timing breakdown (microseconds):\n"
           "Initialization: " + micros(1, 2) + "\n"
           "Lexer setup and tokenization: " + micros(3, 4) + "\n"
           "Parser setup: " + micros(5, 6) + "\n"
           "Parsing: " + micros(7, 8) + "\n"
           "AST Processing: " + micros(9, 10) + "\n"
           "Hidden tokens extraction: " + micros(11, 12) + "\n"
           "Total time: " + micros(0, 13) + "\n";
}

ParseError nesting_error(const NestingTooDeep& refusal) {
    ParseError record;
    record.code = "SYNTAX_ERROR";
    record.message = refusal.what();
    record.line = static_cast<int32_t>(refusal.line);
    record.column = static_cast<int32_t>(refusal.column);
    record.start_index = static_cast<int32_t>(refusal.start_index);
    record.stop_index = static_cast<int32_t>(refusal.stop_index);
    record.offending_symbol = refusal.token_text;
    return record;
}

// The runtime's bail-out at the first syntax error, which also keeps the
// index of the token it failed on.
class FirstErrorBail : public antlr4::BailErrorStrategy {
public:
    void recover(antlr4::Parser* parser, std::exception_ptr error) override {
        try {
            std::rethrow_exception(error);
        } catch (const antlr4::RecognitionException& failure) {
            note(failure.getOffendingToken());
        } catch (...) {
        }
        antlr4::BailErrorStrategy::recover(parser, error);
    }
    antlr4::Token* recoverInline(antlr4::Parser* parser) override {
        note(parser->getCurrentToken());
        return antlr4::BailErrorStrategy::recoverInline(parser);
    }
    void note(const antlr4::Token* token) {
        if (failed_at < 0 && token != nullptr) failed_at = static_cast<ptrdiff_t>(token->getTokenIndex());
    }

    ptrdiff_t failed_at = -1;  // token index
};

// Leaves the one error of a parse whose second pass spent its budget in
// `listener`. The errors that the pass reported before are the runtime's
// own, and the first of them is the text's first error; without one, the
// error is put where the first pass failed, which a faulty text's first
// error comes at or before; failing that, where the second pass stopped.
// The prediction diagnostics, which only the whole pass would give, are
// left out.
void report_budget_error(CustomOlvexErrorListener& listener, antlr4::TokenStream& tokens, ptrdiff_t failed_at,
                         size_t stopped_at) {
    static const std::string note =
        " (checking this text in full would take too long: only its first syntax error is reported)";
    listener.warnings.clear();
    if (!listener.errors.empty()) {
        listener.errors.resize(1);
        listener.errors.front().message += note;
        return;
    }
    antlr4::Token* token = tokens.get(failed_at >= 0 ? static_cast<size_t>(failed_at) : stopped_at);
    listener.syntaxError(nullptr, token, token->getLine(), token->getCharPositionInLine(),
                         "syntax error at '" + token->getText() + "'" + note, nullptr);
}


// One pass of the parser over the tokens. The parser owns the tree, so the
// pass lives until the tree has been flattened.
struct Pass {
    Pass(antlr4::CommonTokenStream& tokens, bool trace) : parser(&tokens), tracer(parser, trace_text) {
        parser.removeErrorListeners();
        if (trace) parser.add_rule_listener(&tracer);
    }
    ~Pass() { parser.removeParseListeners(); }

    GuardedParser parser;
    std::ostringstream trace_text;
    TraceListener tracer;
    antlr4::ParserRuleContext* root = nullptr;
};

// The runtime's objects of one parse: the input stream, the lexer, the token
// stream with every token, and the last pass with its tree.
struct Machinery {
    explicit Machinery(std::string_view input) : chars(input), lexer(&chars), tokens(&lexer) {}

    CodePointStream chars;
    TabledOlvexLexer lexer;
    LexedTokenStream tokens;
    // Freeing a large block makes the allocator merge every small block freed
    // before it; done with the rest, after the hand-over. The first pass's
    // prediction reads it, so it outlives the pass.
    std::unique_ptr<const ParenthesisMap> parentheses;
    std::unique_ptr<Pass> pass;
};

// The first pass over "multiStatement", one statement at a time: a statement's
// tree is flattened and freed as soon as it is complete, so that a long text
// never has all its trees at once. The steps are those of the generated rule
// function, which the first pass's error strategy leaves without recovery.
void parse_statement_by_statement(GuardedParser& parser, antlr4::CommonTokenStream& tokens,
                                  TreeFlattener& flattener, ParseObserver* observer) {
    OlvexParser::MultiStatementContext root(nullptr, antlr4::atn::ATNState::INVALID_STATE_NUMBER);
    parser.keep_own_children(&root);
    parser.enterRule(&root, 0, OlvexParser::RuleMultiStatement);
    const uint32_t entry = flattener.open_node(&root, ParseTreeData::kNone);
    auto flush = [&] {
        for (antlr4::tree::ParseTree* child : root.children) flattener.add_tree(child, entry);
        root.children.clear();
        if (observer != nullptr) observer->flattened(flattener.partial());
    };
    // The nodes of a flattened statement are freed before the next statement
    // is parsed, so that it reuses their memory; those of the last one go
    // with the parser, after the result has been handed over. The root is
    // this function's, never the tracker's.
    auto free_flattened = [&] { parser.free_trees(); };
    auto* prediction = parser.getInterpreter<antlr4::atn::ParserATNSimulator>();
    parser.statement();
    flush();
    size_t alternative = prediction->adaptivePredict(&tokens, 0, &root);
    while (alternative == 1) {
        free_flattened();
        parser.match(OlvexParser::SEMICOLON);
        parser.statement();
        flush();
        alternative = prediction->adaptivePredict(&tokens, 0, &root);
    }
    if (tokens.LA(1) == OlvexParser::SEMICOLON) parser.match(OlvexParser::SEMICOLON);
    parser.match(antlr4::Token::EOF);
    flush();
    parser.exitRule();
    flattener.close_node(entry, root.start, root.stop);
}

// The index of the token that the first pass fails on, for a text whose
// parentheses do not match, which it was not run on. It runs within a work
// budget too; past it, or where the pass fails otherwise, the index is that
// of the first ")" that closes nothing, or of the end of input where a "("
// is left open: a text goes wrong there at the latest. A text that nests
// too deeply for the pass is refused, as it would be by a whole parse.
ptrdiff_t first_pass_failure(antlr4::CommonTokenStream& tokens, DecisionCache& cache,
                             const ParenthesisMap& parentheses, StartRule start, size_t work_budget,
                             std::optional<NestingTooDeep>& refusal) {
    tokens.seek(0);
    Pass pass(tokens, false);
    pass.parser.use_fast_prediction(cache, parentheses).limit_work(work_budget);
    auto bail = std::make_shared<FirstErrorBail>();
    pass.parser.setErrorHandler(bail);
    try {
        run_start_rule(pass.parser, start);
    } catch (const NestingTooDeep& deep) {
        refusal = deep;
    } catch (const antlr4::RecognitionException& failure) {
        bail->note(failure.getOffendingToken());
    } catch (const std::exception&) {
    }
    if (bail->failed_at >= 0) return bail->failed_at;
    const ptrdiff_t unopened = parentheses.first_unopened_close();
    return unopened >= 0 ? unopened : static_cast<ptrdiff_t>(tokens.size()) - 1;
}

// Parses into `result`; returns the runtime's objects, to be freed later.
std::unique_ptr<Machinery> parse_text(std::string_view input, std::string_view rule, bool trace, bool error_recovery,
                                      ASTBuilder::ParseResult& result, bool& flattened, ParseObserver* observer) {
    Clock::time_point t[14];
    for (int i = 0; i < 4; ++i) t[i] = Clock::now();

    auto machinery = std::make_unique<Machinery>(input);
    antlr4::CommonTokenStream& tokens = machinery->tokens;
    std::unique_ptr<Pass>& pass = machinery->pass;
    // All tokens first: lexing and then parsing is faster than switching
    // between the two, and the whole text is read in any case.
    tokens.fill();
    t[4] = Clock::now();
    t[5] = Clock::now();
    const std::optional<StartRule> start = start_rule(rule);
    t[6] = Clock::now();
    t[7] = Clock::now();

    // The exception that ends a parse is listed before the syntax errors.
    std::vector<ParseError> errors;
    CustomOlvexErrorListener listener;
    TreeFlattener flattener(tokens, std::string(input));
    flattened = false;  // the first pass flattened as it went
    if (!start) {
        ParseError record;
        record.code = "PARSE_EXCEPTION";
        record.message = "Exception during parsing: Unknown parsing rule: " + std::string(rule);
        errors.push_back(std::move(record));
    } else {
        // First pass: fast prediction, and the first syntax error ends it.
        // Only a text that it fails on is parsed again the full way, which
        // reports its syntax errors and prediction diagnostics.
        bool parsed = false;
        bool first_pass_ran = false;
        ptrdiff_t first_failure = -1;  // the token index the first pass failed on
        pass = std::make_unique<Pass>(tokens, trace);
        const antlr4::atn::ATN& atn = pass->parser.getATN();
        PredictionCaches::Lease caches = PredictionCaches::instance().lease(atn);
        machinery->parentheses = std::make_unique<const ParenthesisMap>(flattener.tokens(), atn);
        const ParenthesisMap& parentheses = *machinery->parentheses;
        if (const ptrdiff_t deep = parentheses.first_deeper_than(GuardedParser::kMaxBracketDepth); deep >= 0) {
            errors.push_back(nesting_error(NestingTooDeep(tokens.get(static_cast<size_t>(deep)),
                                                          GuardedParser::kMaxBracketDepth,
                                                          "nested parentheses and brackets")));
            parsed = true;
        } else if (parentheses.parentheses_match()) {
            // A text whose parentheses do not match goes to the second pass
            // at once: the first would fail on it, often only after reading
            // far ahead.
            pass->parser.use_fast_prediction(*caches.fast, parentheses);
            auto bail = std::make_shared<FirstErrorBail>();
            pass->parser.setErrorHandler(bail);
            first_pass_ran = true;
            // Without a trace, only the flattener reads the tree's children.
            if (!trace) {
                pass->parser.list_children_in_blocks();
                flattener.read_children_from(&pass->parser);
            }
            try {
                if (*start == StartRule::MultiStatement && !trace) {
                    parse_statement_by_statement(pass->parser, tokens, flattener, observer);
                    flattened = true;
                } else {
                    pass->root = run_start_rule(pass->parser, *start);
                }
                parsed = true;
            } catch (const NestingTooDeep& refusal) {
                flattener.discard_nodes();  // a refused text has no tree
                errors.push_back(nesting_error(refusal));
                parsed = true;
                flattened = false;
            } catch (const antlr4::RecognitionException& failure) {
                // A prediction outside the rules, statement by statement.
                bail->note(failure.getOffendingToken());
                flattened = false;
            } catch (const std::exception&) {
                flattened = false;
            }
            first_failure = bail->failed_at;
        }
        if (!parsed) {
            flattener.discard_nodes();
            flattener.read_children_from(nullptr);
            pass.reset();
            tokens.seek(0);
            pass = std::make_unique<Pass>(tokens, trace);
            const size_t work_budget = kSecondPassWorkBase + kSecondPassWorkPerByte * input.size();
            pass->parser.use_full_prediction(*caches.full, work_budget);
            pass->parser.addErrorListener(&listener);
            if (!error_recovery) pass->parser.setErrorHandler(std::make_shared<antlr4::BailErrorStrategy>());
            try {
                pass->root = run_start_rule(pass->parser, *start);
            } catch (const WorkBudgetSpent&) {
                const size_t stopped_at = pass->parser.getCurrentToken()->getTokenIndex();
                std::optional<NestingTooDeep> refusal;
                if (!first_pass_ran && listener.errors.empty()) {
                    first_failure =
                        first_pass_failure(tokens, *caches.fast, parentheses, *start, work_budget, refusal);
                }
                if (refusal) {
                    listener.errors.assign(1, nesting_error(*refusal));
                    listener.warnings.clear();
                } else {
                    report_budget_error(listener, tokens, first_failure, stopped_at);
                }
            } catch (const NestingTooDeep& refusal) {
                listener.errors.push_back(nesting_error(refusal));
            } catch (const std::exception& e) {
                ParseError record;
                record.code = "PARSE_EXCEPTION";
                record.message = std::string("Exception during parsing: ") + e.what();
                errors.push_back(std::move(record));
            }
        }
        if (trace) result.trace_output = pass->trace_text.str();
        caches.lock.unlock();
        PredictionCaches::instance().trim(atn, kPredictionCacheLimit);
    }
    t[8] = Clock::now();
    t[9] = Clock::now();

    if (!flattened && pass != nullptr && pass->root != nullptr) flattener.add_tree(pass->root, ParseTreeData::kNone);
    std::shared_ptr<ParseTreeData> parsed = flattener.finish();
    if (!parsed->nodes.empty()) result.nodes = NodeTable(parsed);
    if (pass != nullptr) pass->parser.removeErrorListeners();  // the listener goes before the parser
    t[10] = Clock::now();
    t[11] = Clock::now();

    result.hidden_tokens = RecordList<HiddenToken>(parsed->hidden_tokens());
    t[12] = Clock::now();
    t[13] = Clock::now();

    errors.insert(errors.end(), std::make_move_iterator(listener.errors.begin()),
                  std::make_move_iterator(listener.errors.end()));
    if (trace) result.trace_output += timing_breakdown(t);
    result.warnings = RecordList<ParseError>(std::move(listener.warnings));
    result.errors = RecordList<ParseError>(std::move(errors));
    return machinery;
}

}  // namespace

ASTBuilder::ParseResult ASTBuilder::parse(std::string_view input, std::string_view rule, bool trace,
                                          bool error_recovery) {
    return parse(input, rule, trace, error_recovery, nullptr);
}

ASTBuilder::ParseResult ASTBuilder::parse(std::string_view input, std::string_view rule, bool trace,
                                          bool error_recovery, ParseObserver* observer) {
    ParseResult result;
    // Waking a parse thread costs more than parsing a short text; a long
    // text's runtime objects are better freed on the parse thread while the
    // caller goes on.
    const bool side_stack = input.size() <= kSideStackTextBytes;
    if (side_stack) observer = nullptr;
    auto work = [&]() -> std::function<void()> {
        // The observer hears the end however the parse ends, and before the
        // runtime's objects are freed.
        struct Finish {
            ParseObserver* observer;
            bool complete = false;
            ~Finish() {
                if (observer != nullptr) observer->finished(complete);
            }
        } finish{observer};
        // Freed after the result is handed over.
        std::shared_ptr<Machinery> leftovers =
            parse_text(input, rule, trace, error_recovery, result, finish.complete, observer);
        return [leftovers = std::move(leftovers)]() mutable { leftovers.reset(); };
    };
    if (side_stack) {
        run_on_side_stack(work);
        return result;
    }
    try {
        if (observer != nullptr) {
            run_on_parse_thread(work, [observer] { observer->meanwhile(); });
        } else {
            run_on_parse_thread(work);
        }
    } catch (const ParseThreadUnavailable&) {
        // None of the work has run. Without a thread of its own the parse
        // runs on a side stack, and nobody follows it.
        observer = nullptr;
        run_on_side_stack(work);
    }
    return result;
}

}  // namespace velmora::native_syntax
