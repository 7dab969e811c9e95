/*
 * Turns template source text into a tree of statement and expression nodes that is ready to run. A
 * recursive-descent parser walks the token list once: statement methods read a tag and call back
 * for nested bodies, while expression methods call each other from the loosest operator down to
 * the tightest. Names become integer symbols as they are met, and a last pass over the recorded
 * names, run once the whole text is parsed, marks those that nothing binds. Both the recursion of
 * the parser and the height of the expression trees are limited, and a syntax error leaves by
 * exception, so no partial tree is returned.
 */
#include "shared/template/template_parser.hpp"

#include <algorithm>
#include <unordered_map>

#include "shared/errors.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "shared/template/compiled_template.hpp"
#include "shared/template/template_errors.hpp"
#include "shared/template/template_filters.hpp"
#include "shared/template/template_lexer.hpp"
#include "shared/template/template_runtime.hpp"

namespace velmora::tmpl {

namespace {

using EndTokens = std::vector<std::string_view>;

// Resolves the attribute name while parsing, so that the node carries an enum value beside its
// text. It looks at the name alone: `user.first` gets LoopAttr::First just as `loop.first` does,
// so the value says nothing about what the object is.
LoopAttr loop_attr_of(std::string_view name) {
    static const std::pair<std::string_view, LoopAttr> table[] = {
        {"index", LoopAttr::Index},       {"index0", LoopAttr::Index0}, {"revindex", LoopAttr::Revindex},
        {"revindex0", LoopAttr::Revindex0}, {"first", LoopAttr::First}, {"last", LoopAttr::Last},
        {"length", LoopAttr::Length},     {"depth", LoopAttr::Depth},   {"depth0", LoopAttr::Depth0},
        {"previtem", LoopAttr::Previtem}, {"nextitem", LoopAttr::Nextitem}};
    for (const auto& [n, a] : table)
        if (n == name) return a;
    return LoopAttr::None;
}

template <class T>
std::unique_ptr<T> make_node(int line) {
    auto node = std::make_unique<T>();
    node->line = line;
    return node;
}

// A null child counts as 0, which lets callers pass optional parts, such as a missing else branch
// or an absent slice bound, without testing them first.
int height_of(const ExprPtr& e) { return e ? e->height : 0; }

int height_of(const std::vector<ExprPtr>& items) {
    int h = 0;
    for (const ExprPtr& e : items) h = std::max(h, height_of(e));
    return h;
}

// Takes the maximum over positional, starred and keyword values. A new kind of argument has to be
// added here too, or deep trees below it would escape the limit in grown().
int height_of(const CallArgs& a) {
    int h = std::max({height_of(a.args), height_of(a.dyn_args), height_of(a.dyn_kwargs)});
    for (const auto& kw : a.kwargs) h = std::max(h, height_of(kw.second));
    return h;
}

// Sets the height of a node over its tallest child. A chain of 50,000
// operators parses in a loop but would evaluate in a recursion that deep:
// it fails here, as the host language's own compiler fails on it.
template <class T>
std::unique_ptr<T> grown(std::unique_ptr<T> node, int tallest_child) {
    // A node may reach a height of exactly kMaxNestingDepth: a tallest child one below the limit
    // passes and gives a node at the limit, and a parent over that node throws.
    if (tallest_child >= kMaxNestingDepth) throw_nesting_too_deep("in a template expression");
    node->height = tallest_child + 1;
    return node;
}

// Holds the state of one parse and serves once, since parse() moves the program out. The
// expression methods bind in this order, loosest first: inline if, or, and, not, comparisons, +
// and -, ~, then * / // %, then **, then unary signs, then postfix and filters. An operator gets
// its precedence from the method that reads it, so moving one to another method regroups existing
// templates.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : toks_(std::move(tokens)) {}

    std::unique_ptr<Program> parse() {
        program_ = std::make_unique<Program>();
        // A null end list makes this the top level, which ends only at Eof. A stray `endif` there
        // is not an end tag and reaches parse_statement, which rejects it as unknown.
        program_->body = subparse(nullptr);
        // Only a name that something binds (a target, a macro, its
        // parameters, `loop`) can ever be in a frame: any other is a
        // parameter or a global wherever it is read.
        for (NameExpr* name : names_)
            name->context_only = static_cast<size_t>(name->id) >= bindable_.size() || !bindable_[name->id];
        return std::move(program_);
    }

private:
    // A for body or macro body being parsed: which implicit names it reads.
    struct Scope {
        // Selects which names count for this scope: `loop` is noted for a for body, `varargs` and
        // `kwargs` for a macro body. The default describes a macro, so parse_for has to set it.
        bool is_for = false;
        bool uses_loop = false;
        bool uses_varargs = false;
        bool uses_kwargs = false;
    };

    // ------------------------------------------------------------ tokens

    const Token& cur() const { return toks_[pos_]; }
    // At the last token this returns that same token instead of reading past the end.
    const Token& look() const { return toks_[pos_ + 1 < toks_.size() ? pos_ + 1 : pos_]; }
    // The returned reference, like those from cur(), stays valid for the whole parse because toks_
    // is not changed after construction. Callers depend on this when they keep a token or its text
    // while moving on.
    const Token& advance() {
        const Token& t = toks_[pos_];
        // The position stays on the last token, so cur() remains in range however often this is
        // called. The loops in turn rely on that last token being Eof, which is what ends
        // subparse.
        if (pos_ + 1 < toks_.size()) ++pos_;
        return t;
    }
    bool at_op(std::string_view op) const { return cur().is_op(op); }
    bool at_name(std::string_view name) const { return cur().is_name(name); }
    bool skip_op(std::string_view op) {
        if (!at_op(op)) return false;
        advance();
        return true;
    }
    bool skip_name(std::string_view name) {
        if (!at_name(name)) return false;
        advance();
        return true;
    }

    [[noreturn]] void fail(const std::string& message, int line) const { throw TemplateSyntaxError(message, line); }

    // Eof gets a message of its own, since there is no useful token to quote when the text simply
    // stops.
    [[noreturn]] void fail_expected(const std::string& what) const {
        if (cur().type == TokenType::Eof) fail("unexpected end of template, expected '" + what + "'.", cur().line);
        fail("expected token '" + what + "', got '" + describe_token(cur()) + "'", cur().line);
    }

    void expect_op(std::string_view op) {
        if (!skip_op(op)) fail_expected(std::string(op));
    }
    void expect_name_value(std::string_view name) {
        if (!skip_name(name)) fail_expected(std::string(name));
    }
    const Token& expect_name() {
        if (cur().type != TokenType::Name) fail_expected("name");
        return advance();
    }
    void expect(TokenType type, const char* what) {
        if (cur().type != type) fail_expected(what);
        advance();
    }

    // Gives each distinct name one symbol, numbered from 0 in order of first appearance. The
    // symbol is the index into both names and name_keys, so the two must grow together. It writes
    // to program_, which parse() has to create first.
    int intern(const std::string& name) {
        auto it = ids_.find(name);
        if (it != ids_.end()) return it->second;
        int id = static_cast<int>(program_->names.size());
        program_->names.push_back(name);
        program_->name_keys.emplace_back(name);
        ids_.emplace(name, id);
        return id;
    }

    // The symbol of a name that a frame may hold: a variable something binds.
    int intern_bound(const std::string& name) {
        const int id = intern(name);
        // Symbols below the new size that were only read are filled with false. Binding symbol 4
        // when the size is 2 makes it 5, with 2 and 3 left unbound.
        if (bindable_.size() <= static_cast<size_t>(id)) bindable_.resize(static_cast<size_t>(id) + 1, false);
        bindable_[static_cast<size_t>(id)] = true;
        return id;
    }

    // ------------------------------------------------------------ statements

    // Counts nested blocks and expressions, so that a pathological text fails
    // cleanly instead of exhausting the stack.
    struct Nesting {
        Parser& parser;
        explicit Nesting(Parser& p) : parser(p) {
            // The 100th guard alive at once passes and the 101st throws. A throw from this
            // constructor skips the destructor, so depth_ stays raised, which does not matter as
            // the exception ends the parse.
            if (++parser.depth_ > kMaxNesting) throw RecursionError("maximum recursion depth exceeded");
        }
        ~Nesting() { --parser.depth_; }
    };
    // Limits the recursion of the parser itself and is separate from kMaxNestingDepth, which
    // limits the height of finished expression trees. A long `a + b + c` chain is read in a loop
    // and meets only the second, while nested parentheses use up the first.
    static constexpr int kMaxNesting = 100;

    // Reads text, print tags and block tags until Eof or one of the end tags. On an end tag it
    // returns with its BlockBegin consumed and the tag name as the current token, so that the
    // caller can see which tag it was. At Eof it returns normally, and parse_statements turns that
    // into an error.
    Body subparse(const EndTokens* end_tokens) {
        Nesting nesting(*this);
        Body body;
        std::unique_ptr<OutputStmt> output;
        // Neighbouring text and print tags share one OutputStmt: `a{{ x }}b` gives a single
        // statement with three parts, which carries the line of the first. A part holds either
        // text with a null expression or an expression with empty text.
        auto output_part = [&](int line) -> OutputStmt& {
            if (!output) output = make_node<OutputStmt>(line);
            return *output;
        };
        auto flush = [&] {
            if (output) body.push_back(std::move(output));
            output.reset();
        };
        while (cur().type != TokenType::Eof) {
            const Token& t = cur();
            if (t.type == TokenType::Data) {
                // Adds up the literal text of the whole template, including text in branches and
                // bodies that may not run or may run many times.
                program_->text_size += t.text.size();
                output_part(t.line).parts.push_back(OutputStmt::Part{t.text, nullptr});
                advance();
            } else if (t.type == TokenType::VariableBegin) {
                int line = t.line;
                advance();
                ExprPtr e = parse_tuple(false, true, {}, false);
                expect(TokenType::VariableEnd, "end of print statement");
                output_part(line).parts.push_back(OutputStmt::Part{{}, std::move(e)});
            } else if (t.type == TokenType::BlockBegin) {
                // The collected output has to enter the body before the tag is handled. Otherwise
                // text ahead of a statement would land after it, and text ahead of an end tag
                // would be lost at the return below.
                flush();
                advance();
                if (end_tokens) {
                    // End tags are tested before parse_statement, which does not know `endfor` or
                    // `else` and would reject them as unknown.
                    for (std::string_view end : *end_tokens)
                        if (at_name(end)) return body;
                }
                body.push_back(parse_statement());
                expect(TokenType::BlockEnd, "end of statement block");
            } else {
                fail("unexpected '" + describe_token(t) + "'", t.line);
            }
        }
        flush();
        return body;
    }

    // Parses from the end of an opening tag to a matching end tag. With drop_needle the name of
    // the end tag is consumed; without it the name stays current, so that the caller can tell
    // `else` from `endfor`. In both cases the closing BlockEnd is left for whoever reads on.
    Body parse_statements(const EndTokens& end_tokens, bool drop_needle, const std::string& block) {
        skip_op(":");
        expect(TokenType::BlockEnd, "end of statement block");
        Body body = subparse(&end_tokens);
        if (cur().type == TokenType::Eof) {
            std::string expected;
            // For the end tags endfor and else this builds 'endfor' or 'else', quotes included.
            for (size_t i = 0; i < end_tokens.size(); ++i)
                expected += (i ? " or '" : "'") + std::string(end_tokens[i]) + "'";
            fail("Unexpected end of template. The template engine was looking for the following tags: " + expected +
                     ". The innermost block that needs to be closed is '" + block + "'.",
                 cur().line);
        }
        if (drop_needle) advance();
        return body;
    }

    // Dispatches on the tag name without consuming it; each parse method advances past it and
    // takes the line from it. On return the current token should be the BlockEnd of the last tag,
    // which subparse then checks.
    StmtPtr parse_statement() {
        const Token& t = cur();
        if (t.type != TokenType::Name) fail("tag name expected", t.line);
        const std::string& tag = t.text;
        if (tag == "for") return parse_for();
        if (tag == "if") return parse_if();
        if (tag == "set") return parse_set();
        if (tag == "macro") return parse_macro();
        if (tag == "include" || tag == "import" || tag == "from" || tag == "extends") return parse_load(tag);
        static const std::string_view unsupported[] = {"block", "print", "call", "filter", "with", "autoescape"};
        for (std::string_view u : unsupported)
            if (tag == u) fail("The tag '" + tag + "' is not supported by this template engine.", t.line);
        fail("Encountered unknown tag '" + tag + "'.", t.line);
    }

    StmtPtr parse_for() {
        auto node = make_node<ForStmt>(advance().line);
        node->target = parse_assign_target(true, false, {"in"});
        expect_name_value("in");
        // Inline conditions are turned off here so that the `if` in `for x in xs if x.ok` is left
        // for the filter below. With them on, `xs if x.ok` would be read as one conditional
        // expression.
        node->iter = parse_tuple(false, false, {"recursive"}, false);
        if (skip_name("if")) node->filter = parse_expression(true);
        if (at_name("recursive")) fail("recursive loops are not supported by this template engine.", cur().line);
        Scope scope;
        scope.is_for = true;
        // The scope covers the loop body only. The iterable and the filter are parsed before it is
        // pushed and the else body after it is popped, so a `loop` read in those places belongs to
        // an enclosing for, if there is one.
        scopes_.push_back(&scope);
        node->body = parse_statements({"endfor", "else"}, false, "for");
        scopes_.pop_back();
        // Binding happens only when the body reads `loop`. It marks the symbol as bindable, so the
        // final pass in parse() does not turn those reads into context lookups.
        if (scope.uses_loop) node->loop_id = intern_bound("loop");
        // Recognizes the plain form `for k, v in d.items()`: no arguments, no filter, no use of
        // `loop` and exactly two targets. The loop_id test needs the assignment above to have run.
        // items_call borrows the node owned by iter, so iter must not be replaced afterwards.
        if (auto* call = dynamic_cast<const MethodCallExpr*>(node->iter.get()))
            if (call->name == "items" && call->args.args.empty() && call->args.kwargs.empty() &&
                !call->args.dyn_args && !call->args.dyn_kwargs && !node->filter && node->loop_id < 0 &&
                node->target.kind == Target::Kind::Tuple && node->target.items.size() == 2)
                node->items_call = call;
        // The current token is `endfor` or `else`, as parse_statements fails on any other outcome.
        // After `else` only `endfor` is accepted, so a second `else` is an unknown tag.
        if (advance().text == "else") node->else_body = parse_statements({"endfor"}, true, "for");
        return node;
    }

    StmtPtr parse_if() {
        auto node = make_node<IfStmt>(advance().line);
        // Each turn reads one test and its body, for `if` and then for every `elif`. With `if a`,
        // `elif b`, `else`, the branches hold two pairs and else_body holds the rest, in source
        // order.
        for (;;) {
            ExprPtr test = parse_tuple(false, false, {}, false);
            Body body = parse_statements({"elif", "else", "endif"}, false, "if");
            node->branches.emplace_back(std::move(test), std::move(body));
            const Token& t = advance();
            if (t.text == "elif") continue;
            if (t.text == "else") node->else_body = parse_statements({"endif"}, true, "if");
            break;
        }
        return node;
    }

    StmtPtr parse_set() {
        int line = advance().line;
        Target target = parse_assign_target(true, true, {});
        // An `=` makes this a plain assignment, whose value may be an unparenthesized tuple such
        // as `1, 2`. Without it the statement is a block that runs to `endset`, with optional
        // filters written after the target.
        if (skip_op("=")) {
            auto node = make_node<AssignStmt>(line);
            node->target = std::move(target);
            node->value = parse_tuple(false, true, {}, false);
            return node;
        }
        auto node = make_node<AssignBlockStmt>(line);
        node->target = std::move(target);
        while (skip_op("|")) {
            AppliedFilter f;
            f.fn = filter_named(expect_name().text, line);
            if (at_op("(")) f.args = parse_call_args();
            node->filters.push_back(std::move(f));
        }
        node->body = parse_statements({"endset"}, true, "set");
        return node;
    }

    StmtPtr parse_macro() {
        int line = advance().line;
        auto def = std::make_shared<MacroDef>();
        def->name = expect_name().text;
        auto node = make_node<MacroStmt>(line);
        program_->defines_macros = true;
        // The macro name and its parameters are bound like assignment targets, because reads of
        // them have to look in frames and not only in the context.
        node->id = intern_bound(def->name);
        def->id = node->id;
        expect_op("(");
        while (!at_op(")")) {
            if (!def->param_names.empty()) expect_op(",");
            const std::string& param = expect_name().text;
            def->param_names.push_back(param);
            def->param_ids.push_back(intern_bound(param));
            def->param_keys.emplace_back(param);
            // Defaults belong to the last parameters: for `(a, b=1, c=2)` there are three names
            // and two defaults, so defaults[0] goes with `b`. The error below keeps that alignment
            // by refusing a parameter without a default after one that has it.
            if (skip_op("="))
                def->defaults.push_back(parse_expression(true));
            else if (!def->defaults.empty())
                fail("non-default argument follows default argument", cur().line);
        }
        expect_op(")");
        Scope scope;
        // Pushed after the parameter list, so only reads inside the body can request the implicit
        // names.
        scopes_.push_back(&scope);
        def->body = parse_statements({"endmacro"}, true, "macro");
        scopes_.pop_back();
        // The two names are bound only if the body reads them, so the ids tell whether the macro
        // uses them at all.
        if (scope.uses_varargs) def->varargs_id = intern_bound("varargs");
        if (scope.uses_kwargs) def->kwargs_id = intern_bound("kwargs");
        node->def = std::move(def);
        return node;
    }

    // The statements that name another template. They parse as the template
    // language defines them and fail when they run: no loader supplies a
    // template by name.
    StmtPtr parse_load(const std::string& tag) {
        auto node = make_node<LoadTemplateStmt>(advance().line);
        node->name = parse_expression(true);
        if (tag == "include") {
            // Both words are required before either is consumed; a lone `ignore` stays in place
            // and fails as a missing end of block.
            if (at_name("ignore") && look().is_name("missing")) {
                advance();
                advance();
                node->ignore_missing = true;
            }
        } else if (tag == "import") {
            expect_name_value("as");
            intern(expect_name().text);
        } else if (tag == "from") {
            expect_name_value("import");
            for (;;) {
                intern(expect_name().text);
                if (skip_name("as")) intern(expect_name().text);
                if (!skip_op(",")) break;
                // Permits a trailing comma in the list: `import a,` ends here when no name
                // follows.
                if (cur().type != TokenType::Name) break;
            }
        }
        if ((at_name("with") || at_name("without")) && look().is_name("context")) {
            advance();
            advance();
        }
        return node;
    }

    // Reads the left side of an assignment or a for loop. `a` gives a name, `a, b` a tuple, and
    // `a,` in front of an extra end word such as `in` a tuple of one, since the comma and not the
    // count makes the tuple.
    Target parse_assign_target(bool with_tuple, bool with_namespace, const EndTokens& extra_end) {
        if (with_namespace && cur().type == TokenType::Name && look().is_op(".")) {
            Target t;
            t.kind = Target::Kind::NamespaceAttr;
            t.name = advance().text;
            // Setting an attribute does not bind the name before the dot, it only reads it, hence
            // intern and not intern_bound.
            t.id = intern(t.name);
            advance();
            t.attr = expect_name().text;
            return t;
        }
        if (!with_tuple) return name_target();
        std::vector<Target> items;
        bool is_tuple = false;
        for (;;) {
            if (!items.empty()) expect_op(",");
            if (is_tuple_end(extra_end)) break;
            items.push_back(primary_target());
            if (at_op(","))
                is_tuple = true;
            else
                break;
        }
        if (!is_tuple) {
            if (items.empty()) fail("Expected an expression, got '" + describe_token(cur()) + "'", cur().line);
            return std::move(items.front());
        }
        Target t;
        t.kind = Target::Kind::Tuple;
        t.items = std::move(items);
        return t;
    }

    Target name_target() {
        const Token& t = expect_name();
        // parse_primary turns these words into constants before any name lookup, so a variable
        // called `true` could be set but not read.
        static const std::string_view constants[] = {"true", "false", "True", "False", "none", "None"};
        for (std::string_view c : constants)
            if (t.text == c) fail("can't assign to 'const'", t.line);
        Target target;
        target.name = t.text;
        target.id = intern_bound(t.text);
        return target;
    }

    // Handles nested patterns such as `for (a, (b, c)) in rows`. Every level of parentheses
    // recurses, so every level counts towards the nesting limit.
    Target primary_target() {
        Nesting nesting(*this);
        if (skip_op("(")) {
            Target t;
            t.kind = Target::Kind::Tuple;
            while (!at_op(")")) {
                if (!t.items.empty()) expect_op(",");
                if (at_op(")")) break;
                t.items.push_back(primary_target());
            }
            expect_op(")");
            if (t.items.size() == 1) return std::move(t.items.front());
            return t;
        }
        if (cur().type != TokenType::Name) fail("can't assign to '" + describe_token(cur()) + "'", cur().line);
        return name_target();
    }

    // ------------------------------------------------------------ expressions

    bool is_tuple_end(const EndTokens& extra_end) const {
        const Token& t = cur();
        if (t.type == TokenType::VariableEnd || t.type == TokenType::BlockEnd || t.is_op(")")) return true;
        for (std::string_view e : extra_end)
            if (t.is_name(e)) return true;
        return false;
    }

    // Reads one expression or a comma list. `(1)` gives the plain 1, `(1,)` a tuple of one, and
    // `()` an empty tuple. An empty list is valid only with explicit_parentheses, so `{{ }}`
    // fails. A tuple node carries the line of its last comma.
    ExprPtr parse_tuple(bool simplified, bool with_condexpr, const EndTokens& extra_end, bool explicit_parentheses) {
        int line = cur().line;
        std::vector<ExprPtr> items;
        bool is_tuple = false;
        for (;;) {
            if (!items.empty()) expect_op(",");
            if (is_tuple_end(extra_end)) break;
            items.push_back(simplified ? parse_primary() : parse_expression(with_condexpr));
            if (at_op(","))
                is_tuple = true;
            else
                break;
            line = cur().line;
        }
        if (!is_tuple) {
            if (!items.empty()) return std::move(items.front());
            if (!explicit_parentheses)
                fail("Expected an expression, got '" + describe_token(cur()) + "'", cur().line);
        }
        auto node = make_node<ListExpr>(line);
        node->tuple = true;
        node->items = std::move(items);
        // The height is read into a local first because the evaluation order of arguments is
        // unspecified: written inside the call, it could read node after it was moved from. The
        // other builders follow the same pattern.
        const int h = height_of(node->items);
        return grown(std::move(node), h);
    }

    ExprPtr parse_expression(bool with_condexpr) { return with_condexpr ? parse_condexpr() : parse_or(); }

    // Groups to the right after else: `a if b else c if d else e` is `a if b else (c if d else
    // e)`. Without an else the node stores an undefined value that explains the missing branch,
    // and `otherwise` stays null.
    ExprPtr parse_condexpr() {
        int line = cur().line;
        ExprPtr expr1 = parse_or();
        while (skip_name("if")) {
            auto node = make_node<CondExpr>(line);
            node->test = parse_or();
            node->then = std::move(expr1);
            if (skip_name("else")) {
                // The else branch recurses where the surrounding loop does not, so a long chain of
                // else branches has to be counted.
                Nesting nesting(*this);
                node->otherwise = parse_condexpr();
            }
            else
                node->undefined = make_undefined("the inline if-expression on line " + std::to_string(line) +
                                                 " evaluated to false and no else section was defined.");
            const int h = std::max({height_of(node->test), height_of(node->then), height_of(node->otherwise)});
            expr1 = grown(std::move(node), h);
        }
        return expr1;
    }

    ExprPtr logical(bool is_and, ExprPtr left, ExprPtr right, int line) {
        auto node = make_node<LogicalExpr>(line);
        node->is_and = is_and;
        // Heights are taken before the moves below. Afterwards left and right are null and would
        // count as 0, which would defeat the limit.
        const int h = std::max(height_of(left), height_of(right));
        node->left = std::move(left);
        node->right = std::move(right);
        return grown(std::move(node), h);
    }

    ExprPtr parse_or() {
        int line = cur().line;
        ExprPtr left = parse_and();
        while (skip_name("or")) left = logical(false, std::move(left), parse_and(), line);
        return left;
    }

    ExprPtr parse_and() {
        int line = cur().line;
        ExprPtr left = parse_not();
        while (skip_name("and")) left = logical(true, std::move(left), parse_not(), line);
        return left;
    }

    ExprPtr unary(UnaryOp op, ExprPtr operand, int line) {
        auto node = make_node<UnaryExpr>(line);
        node->op = op;
        const int h = height_of(operand);
        node->operand = std::move(operand);
        return grown(std::move(node), h);
    }

    // Applies to a whole comparison: `not a == b` means `not (a == b)`, because the operand is
    // read by parse_not and falls through to parse_compare.
    ExprPtr parse_not() {
        if (at_name("not")) {
            Nesting nesting(*this);
            int line = advance().line;
            return unary(UnaryOp::Not, parse_not(), line);
        }
        return parse_compare();
    }

    ExprPtr parse_compare() {
        int line = cur().line;
        ExprPtr expr = parse_math1();
        // A chain stays in one node and is not nested: `1 < x <= 5` gives first = 1 and rest =
        // (Lt, x), (Le, 5). Nesting it to the left would compare 5 with the result of `1 < x`.
        std::vector<std::pair<CmpOp, ExprPtr>> ops;
        static const std::pair<std::string_view, CmpOp> table[] = {{"==", CmpOp::Eq}, {"!=", CmpOp::Ne},
                                                                   {"<", CmpOp::Lt},  {"<=", CmpOp::Le},
                                                                   {">", CmpOp::Gt},  {">=", CmpOp::Ge}};
        for (;;) {
            bool matched = false;
            for (const auto& [text, op] : table) {
                if (at_op(text)) {
                    advance();
                    ops.emplace_back(op, parse_math1());
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
            if (skip_name("in")) {
                ops.emplace_back(CmpOp::In, parse_math1());
            } else if (at_name("not") && look().is_name("in")) {
                // Two tokens are examined before either is consumed, since `not` in this position
                // is part of an operator only when `in` follows.
                advance();
                advance();
                ops.emplace_back(CmpOp::NotIn, parse_math1());
            } else {
                break;
            }
        }
        if (ops.empty()) return expr;
        auto node = make_node<CompareExpr>(line);
        int h = height_of(expr);
        for (const auto& op : ops) h = std::max(h, height_of(op.second));
        node->first = std::move(expr);
        node->rest = std::move(ops);
        return grown(std::move(node), h);
    }

    ExprPtr binary(BinOp op, ExprPtr left, ExprPtr right, int line) {
        auto node = make_node<BinaryExpr>(line);
        node->op = op;
        const int h = std::max(height_of(left), height_of(right));
        node->left = std::move(left);
        node->right = std::move(right);
        return grown(std::move(node), h);
    }

    // Operands come from parse_concat, so `~` binds tighter than `+`: `a + b ~ c` is `a + (b ~
    // c)`. Equal operators group to the left, so `9 - 3 - 2` is 4.
    ExprPtr parse_math1() {
        int line = cur().line;
        ExprPtr left = parse_concat();
        while (at_op("+") || at_op("-")) {
            BinOp op = advance().text == "+" ? BinOp::Add : BinOp::Sub;
            left = binary(op, std::move(left), parse_concat(), line);
        }
        return left;
    }

    // Collects all operands of a `~` chain in one flat node, so a long chain adds a single level
    // of height. A single operand is returned as it is, without a wrapper.
    ExprPtr parse_concat() {
        int line = cur().line;
        std::vector<ExprPtr> args;
        args.push_back(parse_math2());
        while (skip_op("~")) args.push_back(parse_math2());
        if (args.size() == 1) return std::move(args.front());
        auto node = make_node<ConcatExpr>(line);
        bool texts_and_names = true;
        for (const ExprPtr& item : args) {
            const auto* constant = dynamic_cast<const ConstExpr*>(item.get());
            const std::string* text = constant ? constant->constant.if_str() : nullptr;
            const auto* name = dynamic_cast<const NameExpr*>(item.get());
            // The texts and names entries line up with items by index, with null where an item is
            // of another kind. They point into nodes owned by args; moving that vector below moves
            // the owning pointers and not the nodes, so the entries stay valid.
            node->texts.push_back(text);
            node->names.push_back(name);
            // String constants count their real size and everything else counts 8: `"ab" ~ x ~
            // "c"` gives 2 + 8 + 1 = 11. It is an estimate, as the length of other values is
            // unknown here.
            node->size_hint += text ? text->size() : 8;
            texts_and_names = texts_and_names && (text || name);
        }
        // A filled names list therefore means that every item is a string constant or a plain
        // name; one other item, such as `x.y`, empties it.
        if (!texts_and_names) node->names.clear();
        node->items = std::move(args);
        const int h = height_of(node->items);
        return grown(std::move(node), h);
    }

    ExprPtr parse_math2() {
        int line = cur().line;
        ExprPtr left = parse_pow();
        for (;;) {
            BinOp op;
            if (at_op("*"))
                op = BinOp::Mul;
            else if (at_op("/"))
                op = BinOp::Div;
            else if (at_op("//"))
                op = BinOp::FloorDiv;
            else if (at_op("%"))
                op = BinOp::Mod;
            else
                break;
            advance();
            left = binary(op, std::move(left), parse_pow(), line);
        }
        return left;
    }

    // Groups to the left, so `2 ** 3 ** 2` is (2 ** 3) ** 2 = 64. The sign is read with the
    // operand, so `-2 ** 2` is (-2) ** 2 = 4.
    ExprPtr parse_pow() {
        int line = cur().line;
        ExprPtr left = parse_unary(true);
        while (skip_op("**")) left = binary(BinOp::Pow, std::move(left), parse_unary(true), line);
        return left;
    }

    // The operand of a sign is parsed without filters, which leaves them to the outer call:
    // `-1|abs` filters -1. Postfix parts do belong to the operand, so `-x.y` negates `x.y`.
    // Bracketed, called and signed expressions nest through here, which makes this the main place
    // where expression depth is counted.
    ExprPtr parse_unary(bool with_filter) {
        Nesting nesting(*this);
        int line = cur().line;
        ExprPtr node;
        if (skip_op("-"))
            node = unary(UnaryOp::Neg, parse_unary(false), line);
        else if (skip_op("+"))
            node = unary(UnaryOp::Pos, parse_unary(false), line);
        else
            node = parse_primary();
        node = parse_postfix(std::move(node));
        if (with_filter) node = parse_filter_expr(std::move(node));
        return node;
    }

    ExprPtr constant(Value v, int line) {
        auto node = make_node<ConstExpr>(line);
        node->constant = std::move(v);
        return node;
    }

    // Reads a single operand without postfix parts or filters. Parentheses leave no node of their
    // own, so `(a.b)` and `a.b` produce the same tree.
    ExprPtr parse_primary() {
        const Token& t = cur();
        int line = t.line;
        switch (t.type) {
            case TokenType::Name: {
                advance();
                if (t.text == "true" || t.text == "True") return constant(Value(true), line);
                if (t.text == "false" || t.text == "False") return constant(Value(false), line);
                if (t.text == "none" || t.text == "None") return constant(Value(), line);
                return name_expr(t.text, line);
            }
            case TokenType::String: {
                std::string text = advance().text;
                while (cur().type == TokenType::String) text += advance().text;
                return constant(Value(std::move(text)), line);
            }
            case TokenType::Integer:
            case TokenType::Float: return constant(advance().number, line);
            default: break;
        }
        if (skip_op("(")) {
            ExprPtr inner = parse_tuple(false, true, {}, true);
            expect_op(")");
            return inner;
        }
        if (at_op("[")) return parse_list();
        if (at_op("{")) return parse_dict();
        if (t.type == TokenType::Eof) fail("unexpected end of template", line);
        fail("unexpected '" + describe_token(t) + "'", line);
    }

    // Records the node in names_ for the final pass and tells the open scopes about implicit
    // names. The raw pointer stays good while the owning pointer moves through the tree, but code
    // that discards a parsed subtree would leave it dangling.
    ExprPtr name_expr(const std::string& name, int line) {
        auto node = make_node<NameExpr>(line);
        node->name = name;
        node->id = intern(name);
        node->undefined = make_undefined(py_repr_string(name) + " is undefined");
        names_.push_back(node.get());
        // Every open scope is told, not just the innermost. A `loop` read in an inner for
        // therefore marks the outer one as well, which then gets a loop_id and cannot use
        // items_call.
        for (Scope* s : scopes_) {
            if (s->is_for && name == "loop") s->uses_loop = true;
            if (!s->is_for && name == "varargs") s->uses_varargs = true;
            if (!s->is_for && name == "kwargs") s->uses_kwargs = true;
        }
        return node;
    }

    ExprPtr parse_list() {
        int line = advance().line;
        auto node = make_node<ListExpr>(line);
        while (!at_op("]")) {
            if (!node->items.empty()) expect_op(",");
            // Allows a trailing comma, as in `[1, 2,]`; a comma with no item before it still fails
            // in parse_expression.
            if (at_op("]")) break;
            node->items.push_back(parse_expression(true));
        }
        expect_op("]");
        const int h = height_of(node->items);
        return grown(std::move(node), h);
    }

    ExprPtr parse_dict() {
        int line = advance().line;
        auto node = make_node<DictExpr>(line);
        while (!at_op("}")) {
            if (!node->items.empty()) expect_op(",");
            if (at_op("}")) break;
            ExprPtr key = parse_expression(true);
            expect_op(":");
            ExprPtr value = parse_expression(true);
            node->items.emplace_back(std::move(key), std::move(value));
        }
        expect_op("}");
        int h = 0;
        // Keys count as well as values, since both are full expressions of any height.
        for (const auto& [key, value] : node->items) h = std::max({h, height_of(key), height_of(value)});
        return grown(std::move(node), h);
    }

    ExprPtr parse_postfix(ExprPtr node) {
        for (;;) {
            if (at_op(".") || at_op("["))
                node = parse_subscript(std::move(node));
            else if (at_op("("))
                node = parse_call(std::move(node));
            else
                return node;
        }
    }

    // Takes over where parse_postfix stops. Filters, tests and calls can follow each other here,
    // so `x|f is t` tests the filtered value. A dot after a filter name is read by dotted_name as
    // part of that name and not as an attribute.
    ExprPtr parse_filter_expr(ExprPtr node) {
        for (;;) {
            if (at_op("|"))
                node = parse_filter(std::move(node));
            else if (at_name("is"))
                node = parse_test(std::move(node));
            else if (at_op("("))
                node = parse_call(std::move(node));
            else
                return node;
        }
    }

    ExprPtr parse_subscript(ExprPtr node) {
        const Token& t = advance();
        int line = t.line;
        if (t.is_op(".")) {
            const Token& attr = advance();
            if (attr.type == TokenType::Name) {
                auto g = make_node<GetattrExpr>(line);
                const int h = height_of(node);
                g->object = std::move(node);
                g->name = attr.text;
                g->key = Value(attr.text);
                // The name is classified once here and stored next to the text and its key value,
                // whatever the type of the object turns out to be.
                g->dict_method = is_dict_attribute_name(attr.text);
                g->loop_attr = loop_attr_of(attr.text);
                return grown(std::move(g), h);
            }
            if (attr.type != TokenType::Integer) fail("expected name or number", attr.line);
            // An integer after a dot is an index: `row.0` becomes the same kind of node as
            // `row[0]`.
            auto g = make_node<GetitemExpr>(line);
            const int h = height_of(node);
            g->object = std::move(node);
            g->key = constant(attr.number, line);
            return grown(std::move(g), h);
        }
        std::vector<ExprPtr> args;
        while (!at_op("]")) {
            if (!args.empty()) expect_op(",");
            args.push_back(parse_subscribed());
        }
        expect_op("]");
        auto g = make_node<GetitemExpr>(line);
        g->object = std::move(node);
        if (args.size() == 1) {
            g->key = std::move(args.front());
            // Points into key when the subscript is a slice and is null otherwise. The key keeps
            // ownership, so replacing it would leave this pointer stale.
            g->slice = dynamic_cast<const SliceExpr*>(g->key.get());
        } else {
            // Several subscripts make one tuple key: `m[1, 2]` looks up the pair. Slices are
            // refused in it, as only a subscript that stands alone is recorded as a slice.
            auto tuple = make_node<ListExpr>(line);
            tuple->tuple = true;
            for (ExprPtr& a : args) {
                if (dynamic_cast<SliceExpr*>(a.get())) fail("a slice cannot be part of a tuple subscript", line);
                tuple->items.push_back(std::move(a));
            }
            const int h = height_of(tuple->items);
            g->key = grown(std::move(tuple), h);
        }
        // node has been moved by now, so the height is read through g->object.
        const int h = std::max(height_of(g->object), height_of(g->key));
        return grown(std::move(g), h);
    }

    // Returns a plain expression when no colon follows, otherwise a slice whose missing parts stay
    // null. `[1:]` sets start alone, and in `[::2]` the start and stop are skipped and step is 2.
    ExprPtr parse_subscribed() {
        int line = cur().line;
        auto slice = make_node<SliceExpr>(line);
        if (skip_op(":")) {
            // starts with ':'
        } else {
            ExprPtr node = parse_expression(true);
            if (!skip_op(":")) return node;
            slice->start = std::move(node);
        }
        if (at_op(":")) {
            // no stop
        } else if (!at_op("]") && !at_op(",")) {
            slice->stop = parse_expression(true);
        }
        if (skip_op(":")) {
            if (!at_op("]") && !at_op(",")) slice->step = parse_expression(true);
        }
        const int h = std::max({height_of(slice->start), height_of(slice->stop), height_of(slice->step)});
        return grown(std::move(slice), h);
    }

    // Enforces the order of arguments: positional ones come before any keyword or starred one, and
    // nothing may follow `**`. `f(a, *b, c=1, **d)` passes and `f(*b, a)` fails. A broken order is
    // reported at the line of the opening parenthesis.
    CallArgs parse_call_args() {
        int line = cur().line;
        expect_op("(");
        CallArgs out;
        bool require_comma = false;
        auto ensure = [&](bool ok) {
            if (!ok) fail("invalid syntax for function call expression", line);
        };
        while (!at_op(")")) {
            if (require_comma) {
                expect_op(",");
                // Leaves the loop after a trailing comma, so `f(a,)` has one argument.
                if (at_op(")")) break;
            }
            if (skip_op("*")) {
                ensure(!out.dyn_args && !out.dyn_kwargs);
                out.dyn_args = parse_expression(true);
            } else if (skip_op("**")) {
                ensure(!out.dyn_kwargs);
                out.dyn_kwargs = parse_expression(true);
            } else if (cur().type == TokenType::Name && look().is_op("=")) {
                ensure(!out.dyn_kwargs);
                std::string key = advance().text;
                advance();
                out.kwargs.emplace_back(Value(std::move(key)), parse_expression(true));
            } else {
                ensure(!out.dyn_args && !out.dyn_kwargs && out.kwargs.empty());
                out.args.push_back(parse_expression(true));
            }
            require_comma = true;
        }
        expect_op(")");
        out.seal();
        return out;
    }

    // A call on an attribute is folded into one method call node: `x.f(1)` takes over the object
    // and name of the attribute node and drops the rest. The object has to be moved out, since
    // names_ may point into it.
    ExprPtr parse_call(ExprPtr node) {
        int line = cur().line;
        CallArgs args = parse_call_args();
        if (auto* g = dynamic_cast<GetattrExpr*>(node.get())) {
            auto call = make_node<MethodCallExpr>(line);
            call->object = std::move(g->object);
            call->name = std::move(g->name);
            call->args = std::move(args);
            // Marks the form `xs.append(v)` while parsing. It goes by name and arguments alone, so
            // the object need not be a list.
            call->appends_one = call->name == "append" && call->args.args.size() == 1 && !call->args.keywords &&
                                !call->args.dyn_args;
            const int h = std::max(height_of(call->object), height_of(call->args));
            return grown(std::move(call), h);
        }
        auto call = make_node<CallExpr>(line);
        call->callee = std::move(node);
        call->args = std::move(args);
        const int h = std::max(height_of(call->callee), height_of(call->args));
        return grown(std::move(call), h);
    }

    std::string dotted_name() {
        std::string name = expect_name().text;
        while (skip_op(".")) name += "." + expect_name().text;
        return name;
    }

    // An unknown filter is a syntax error here, so a misspelled name fails even in a branch that
    // would not run.
    FilterFn filter_named(const std::string& name, int line) {
        FilterFn fn = find_filter(name);
        if (!fn) fail("No filter named " + py_repr_string(name) + ".", line);
        return fn;
    }

    ExprPtr parse_filter(ExprPtr node) {
        while (skip_op("|")) {
            int line = cur().line;
            std::string name = dotted_name();
            auto f = make_node<FilterExpr>(line);
            f->fn = filter_named(name, line);
            f->writer = find_filter_writer(name);
            // Each filter wraps the result so far, so `x|a|b` applies a first and then b to its
            // result.
            f->subject = std::move(node);
            if (at_op("(")) f->args = parse_call_args();
            const int h = std::max(height_of(f->subject), height_of(f->args));
            node = grown(std::move(f), h);
        }
        return node;
    }

    // Reads `is name`, `is not name` and an optional argument. The negated form wraps the finished
    // test in a Not node, so a filter that follows applies to the negated result.
    ExprPtr parse_test(ExprPtr node) {
        int line = advance().line;
        bool negated = skip_name("not");
        std::string name = dotted_name();
        auto t = make_node<TestExpr>(line);
        t->fn = find_test(name);
        if (!t->fn) fail("No test named " + py_repr_string(name) + ".", line);
        t->subject = std::move(node);
        const Token& c = cur();
        if (at_op("(")) {
            t->args = parse_call_args();
        } else if ((c.type == TokenType::Name || c.type == TokenType::String || c.type == TokenType::Integer ||
                    c.type == TokenType::Float || c.is_op("(") || c.is_op("[") || c.is_op("{")) &&
                   !c.is_name("else") && !c.is_name("or") && !c.is_name("and")) {
            if (c.is_name("is")) fail("You cannot chain multiple tests with is", c.line);
            // The argument takes postfix parts but no filters: in `x is sameas y.z|f` the argument
            // is `y.z`, and the filter applies to the outcome of the test.
            t->args.args.push_back(parse_postfix(parse_primary()));
        }
        const int h = std::max(height_of(t->subject), height_of(t->args));
        ExprPtr test = grown(std::move(t), h);
        if (negated) return unary(UnaryOp::Not, std::move(test), line);
        return test;
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    std::unique_ptr<Program> program_;
    // Maps each name to its symbol, the inverse of program_->names.
    std::unordered_map<std::string, int> ids_;
    std::vector<bool> bindable_;     // by symbol: whether a frame may hold it
    std::vector<NameExpr*> names_;   // every name read, owned by the tree
    // Open for and macro bodies, innermost last. The entries point to locals of parse_for and
    // parse_macro, so each push needs its pop before that method returns.
    std::vector<Scope*> scopes_;
    int depth_ = 0;
};

}  // namespace

// Each call uses a fresh Parser, so symbols are not shared between templates. Errors from the
// tokenizer or the parser pass straight to the caller.
std::unique_ptr<Program> parse_template(std::string_view source) { return Parser(tokenize(source)).parse(); }

}  // namespace velmora::tmpl

namespace velmora {

std::shared_ptr<const CompiledTemplate> CompiledTemplate::compile(std::string_view source) {
    // Parsing finishes before the template object is built, so a source that fails leaves none
    // behind. The result is const and shared, so its holders keep the tree alive together.
    return std::make_shared<const CompiledTemplate>(tmpl::parse_template(source));
}

}  // namespace velmora
