// The template engine seen from native callers: engine objects, callables
// and enumeration members as template values, lazily read parameters,
// errors, and concurrent renderings of one compiled template. The language
// itself is compared with Jinja2 by the interpreter-side tests.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/template/compiled_template.hpp"

namespace velmora {
namespace {

// An engine object as templates see one: attributes, methods with keyword
// arguments, iteration and subscripts.
class Column : public Object {
public:
    Column(std::string name, std::vector<std::string> tags) : name_(std::move(name)), tags_(std::move(tags)) {}
    std::string type_name() const override { return "Column"; }
    std::string repr() const override { return "Column(" + name_ + ")"; }
    std::string str() const override { return name_; }
    // A false return leaves out untouched and means the attribute is not there; the tests expect
    // {{ col.missing }} to print as empty text, not to throw.
    bool get_attr(std::string_view name, Value& out) const override {
        if (name != "name") return false;
        out = Value(name_);
        return true;
    }
    Value call_method(std::string_view name, const ValueList& args, const Dict& kwargs) override {
        // The first positional argument becomes a dotted prefix and the keyword quote replaces the
        // default double quote, so quoted('t', quote='`') on a column named amount gives
        // t.`amount`.
        if (name == "quoted") {
            std::string q = kwargs.get_or(Value("quote"), Value("\"")).as_str();
            std::string prefix = args.empty() ? "" : args[0].as_str() + ".";
            return Value(prefix + q + name_ + q);
        }
        // Names not handled here go to the base class, whose AttributeError the {{ col.nothing()
        // }} check relies on.
        return Object::call_method(name, args, kwargs);
    }
    // Column declares no length or membership method, yet the tests use join, length, in and for
    // on it; the tags appended here are what those have to work from, in stored order.
    bool iterate(ValueList& out) const override {
        for (const auto& t : tags_) out.emplace_back(t);
        return true;
    }
    bool get_item(const Value& key, Value& out) const override {
        // The key's type is tested before as_int() and its sign before the cast to size_t. With
        // two tags, col[1] is b and col[9] is refused and prints nothing; col['name'] is refused
        // as well, and the engine then answers it from get_attr.
        if (!key.is_int() || key.as_int() < 0 || static_cast<size_t>(key.as_int()) >= tags_.size()) return false;
        out = Value(tags_[static_cast<size_t>(key.as_int())]);
        return true;
    }

private:
    std::string name_;
    std::vector<std::string> tags_;
};

std::string render(std::string_view text, const Dict& params = Dict()) {
    // Built once on the first call and shared by later ones. It is never deleted, so no destructor
    // runs at process exit.
    static TemplateGlobals* globals = [] {
        auto* g = new TemplateGlobals();
        add_builtin_template_globals(*g);
        return g;
    }();
    return CompiledTemplate::compile(text)->render(params, *globals);
}

// Returns a Dict of its own, but list values inside still refer to the caller's list: the macro
// test reads back from its sink what a template appended.
Dict params(std::initializer_list<std::pair<std::string_view, Value>> items) {
    Value d = make_dict(items);
    return d.as_dict();
}

TEST(TemplateEngine, EngineObjectsAnswerAttributesMethodsIterationAndItems) {
    Dict p = params({{"col", Value(std::make_shared<Column>("amount", std::vector<std::string>{"a", "b"}))}});
    EXPECT_EQ(render("{{ col }}|{{ col.name }}|{{ col['name'] }}|{{ col.missing }}|{{ col[1] }}|{{ col[9] }}", p),
              "amount|amount|amount||b|");
    EXPECT_EQ(render("{{ col.quoted() }} {{ col.quoted('t', quote='`') }} {{ col|join('+') }} {{ col|length }}", p),
              "\"amount\" t.`amount` a+b 2");
    // Written directly, the object prints through str(); inside a list it prints through repr(),
    // hence Column(amount) between the brackets.
    EXPECT_EQ(render("{% for t in col %}{{ loop.index }}{{ t }}{% endfor %} {{ 'b' in col }} {{ [col] }}", p),
              "1a2b True [Column(amount)]");
    EXPECT_THROW(render("{{ col.nothing() }}", p), AttributeError);
}

TEST(TemplateEngine, CallablesReceivePositionalAndKeywordArguments) {
    auto fn = std::make_shared<Callable>("describe", [](const ValueList& args, const Dict& kwargs) {
        std::string out = std::to_string(args.size());
        // Keyword arguments are listed in the order the call wrote them, so b comes before a in
        // the expected text. Values go through py_repr, which turns the template's none into None
        // and puts quotes around 'v'.
        for (const auto& [k, v] : kwargs.items()) out += "," + k.as_str() + "=" + py_repr(v);
        return Value(out);
    });
    Dict p = params({{"describe", Value(fn)}, {"xs", Value::list({Value(1), Value(2)})}});
    EXPECT_EQ(render("{{ describe() }}|{{ describe(1, b=[2], a=none) }}|{{ describe(*xs, **{'k': 'v'}) }}", p),
              "0|1,b=[2],a=None|2,k='v'");
}

TEST(TemplateEngine, CallablesThatWriteThemselvesDoSoOnlyWhereTheirResultIsWritten) {
    // The writer marks its text so that the route taken shows; a real one
    // writes exactly what the function returns.
    auto fn = std::make_shared<Callable>(
        "show", [](const ValueList& args, const Dict&) { return Value("v" + py_repr(args.at(0))); },
        [](const ValueList& args, const Dict& kwargs, std::string& out) {
            out += "w";
            if (args.empty()) throw UserException("NO-ARGUMENT", "nothing to show");
            out += py_repr(args[0]) + std::to_string(kwargs.size());
        });
    Dict p = params({{"show", Value(fn)}, {"xs", Value::list({Value(1)})}});
    // show(1) writes w, the argument 1 and the keyword count 0, giving w10; with k=2 the count is
    // 1, giving w11. Concatenation with ~ still takes the writer's route. A filter, a set and a
    // list need a value, so length counts the two characters of v1.
    EXPECT_EQ(render("{{ show(1) }}|{{ show(*xs, k=2) }}|{{ show(1) ~ '' }}|{{ show(1)|length }}|"
                     "{% set x = show(1) %}{{ x }}|{{ [show(1)] }}",
                     p),
              "w10|w11|w10|2|v1|['v1']");
    try {
        // The writer has already appended its w when it throws. Its own error code must come
        // through, not the failure that args.at(0) would raise in the returning function.
        render("{{ show() }}", p);
        FAIL() << "expected the writer's error";
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "NO-ARGUMENT");
    }
}

TEST(TemplateEngine, EnumerationMembersPrintQualifiedAndCompareAsTheirText) {
    // The member equals its plain text 'BIGQUERY' but prints with the enumeration's name in front,
    // and inside a list it takes the longer form in angle brackets.
    Dict p = params({{"language", enum_value(LanguageEnum::BIGQUERY)}});
    EXPECT_EQ(render("{{ language }}|{{ language == 'BIGQUERY' }}|{{ language.name }}|{{ language ~ '' }}|{{ [language] }}",
                     p),
              "LanguageEnum.BIGQUERY|True|BIGQUERY|LanguageEnum.BIGQUERY|[<LanguageEnum.BIGQUERY: 'BIGQUERY'>]");
}

TEST(TemplateEngine, ParametersAreReadOnlyWhenUsedAndOncePerRendering) {
    // b stands in a branch that is not taken, and a is written twice. abs is offered to the lookup
    // first and comes from the globals only after the lookup declines it.
    auto compiled = CompiledTemplate::compile("{{ a }}{{ a }}{% if false %}{{ b }}{% endif %}{{ abs }}");
    std::vector<std::string> asked;
    ParamLookup lookup = [&](const std::string& name, Value& out) {
        asked.push_back(name);
        if (name != "a") return false;
        out = Value("x");
        return true;
    };
    // The built-in globals are not added here, so the abs entry set below is the only one.
    TemplateGlobals globals;
    globals.set("abs", Value("global"));
    EXPECT_EQ(compiled->render(lookup, globals), "xxglobal");
    // Comparing the whole list checks three things at once: a is asked for once although used
    // twice, b is not asked for, and the order is that of use.
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "abs"}));
}

TEST(TemplateEngine, ErrorsKeepTheirKinds) {
    EXPECT_THROW(render("{{ missing.attr }}"), UndefinedError);
    EXPECT_THROW(render("{{ missing() }}"), UndefinedError);
    EXPECT_THROW(render("{{ 'a' - 1 }}"), TypeError);
    EXPECT_THROW(render("{{ 1 // 0 }}"), ZeroDivisionError);
    EXPECT_THROW(render("{% include 'x' %}"), TemplateNotFound);
    EXPECT_THROW(render("{% macro m() %}{{ m() }}{% endmacro %}{{ m() }}"), RecursionError);
    // Here the parser meets the depth limit, so compile() itself throws and nothing is rendered;
    // the macro above compiles and exceeds its limit while running.
    EXPECT_THROW(CompiledTemplate::compile("{{ " + std::string(500, '(') + "1" + std::string(500, ')') + " }}"),
                 RecursionError);
    // The return type has to be spelled out: a body that only throws would be deduced as void,
    // which does not convert to a function returning Value.
    auto fail = std::make_shared<Callable>("fail", [](const ValueList&, const Dict&) -> Value {
        throw UserException("SOME-CODE", "failed inside");
    });
    try {
        render("{{ fail() }}", params({{"fail", Value(fail)}}));
        FAIL() << "expected the callable's error";
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "SOME-CODE");
    }
}

// Compilation alone must raise each error, unknown filters and tests included, since nothing here
// is rendered. Lines count from 1, and an unclosed block is reported at the line where it opened,
// even if the text ends later.
TEST(TemplateEngine, SyntaxErrorsNameTheLine) {
    struct Case {
        const char* text;
        // Only a part of the error's message. The position in "at 3" counts from 0: in {{ 'open }}
        // the quote follows two braces and a space.
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"a\nb\n{% for x in %}", "Expected an expression, got 'end of statement block'", 3},
        {"{% if x %}\n", "Unexpected end of template.", 1},
        {"\n{{ x | nosuch }}", "No filter named 'nosuch'.", 2},
        {"{{ x is nosuch }}", "No test named 'nosuch'.", 1},
        {"{% frobnicate %}", "Encountered unknown tag 'frobnicate'.", 1},
        {"{{ 'open }}", "unexpected char \"'\" at 3", 1},
        {"{# never closed", "Missing end of comment tag", 1},
        {"{% macro m(a=1, b) %}{% endmacro %}", "non-default argument follows default argument", 1},
        {"{% for x in xs recursive %}{% endfor %}", "recursive loops are not supported", 1},
    };
    for (const Case& c : cases) {
        try {
            CompiledTemplate::compile(c.text);
            // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would
            // leave the test.
            ADD_FAILURE() << "compiled: " << c.text;
        } catch (const TemplateSyntaxError& e) {
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
            EXPECT_EQ(e.lineno(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find("(line " + std::to_string(c.line) + ")"), std::string::npos);
        }
    }
}

TEST(TemplateEngine, OneCompiledTemplateRendersOnManyThreads) {
    // The sum is kept in a namespace because a plain set inside a for block does not outlive the
    // loop. Each rendering needs a namespace of its own, or totals of different threads would mix.
    auto compiled = CompiledTemplate::compile(
        "{% set ns = namespace(total=0) %}{% for x in xs %}{% set ns.total = ns.total + x %}{% endfor %}"
        "{{ who }}:{{ ns.total }}");
    TemplateGlobals globals;
    add_builtin_template_globals(globals);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, as the loop changes it while earlier threads are still running;
        // the rest is shared by reference and lives until the joins.
        threads.emplace_back([&, t] {
            ValueList xs;
            for (int i = 0; i <= t; ++i) xs.emplace_back(i);
            Dict p = params({{"who", Value(std::to_string(t))}, {"xs", Value::list(xs)}});
            // Thread t adds 0 to t, so thread 3 expects 3:6, from 0+1+2+3 and 3*4/2.
            const std::string expected = std::to_string(t) + ":" + std::to_string(t * (t + 1) / 2);
            for (int i = 0; i < 500; ++i)
                if (compiled->render(p, globals) != expected) ++wrong;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Renderings handed to a sink write into buffers that earlier ones on the
// thread left: a rendering inside another, one after a rendering that failed
// halfway and one longer than a kept buffer each get their own text and
// nothing else, as the renderings that return their text do.
TEST(TemplateEngine, NestedAndFailedRenderingsKeepTheirTextsApart) {
    TemplateGlobals globals;
    add_builtin_template_globals(globals);
    Dict p = params({{"xs", Value::list({Value(1), Value(2)})}});
    // p is captured by reference, so the nested callable added to it further down is found by
    // later renderings.
    ParamLookup lookup = [&](const std::string& name, Value& out) {
        const Value* found = p.get(Value(name));
        if (found) out = *found;
        return found != nullptr;
    };
    auto to_text = [&](const CompiledTemplate& t) {
        std::vector<std::string> taken;
        // The sink must be called once with the whole text. The view is copied into a string at
        // once, because the buffer behind it is used again.
        t.render_to(lookup, globals, [&](std::string_view text) { taken.emplace_back(text); });
        // ASSERT_EQ would not compile in a lambda that returns a value, so the next line handles
        // the empty case itself.
        EXPECT_EQ(taken.size(), 1u);
        return taken.empty() ? std::string() : taken.front();
    };
    auto inner = CompiledTemplate::compile("[{% for x in xs %}{{ x }}{% endfor %}]");
    auto nested = std::make_shared<Callable>("nested", [&](const ValueList& args, const Dict&) {
        Dict own = params({{"xs", args.at(0)}});
        std::string text;
        inner->render_to([&](const std::string& name, Value& out) {
            const Value* found = own.get(Value(name));
            if (found) out = *found;
            return found != nullptr;
        }, globals, [&](std::string_view t) { text = t; });
        return Value(text);
    });
    p.set(Value("nested"), Value(nested));
    auto outer = CompiledTemplate::compile("a{{ nested(xs) }}b{% for x in xs %}{{ nested([x, x]) }}{% endfor %}c");
    // nested(xs) gives [12], then the loop passes [1, 1] and [2, 2]. Each inner rendering runs
    // while the outer text is half written.
    EXPECT_EQ(to_text(*outer), "a[12]b[11][22]c");
    // The division fails after some text was written; the inner rendering that follows must not
    // begin with it.
    EXPECT_THROW(to_text(*CompiledTemplate::compile("partial text{{ nested(xs) }}{{ 1 // 0 }}")), ZeroDivisionError);
    EXPECT_EQ(to_text(*inner), "[12]");
    auto longer = CompiledTemplate::compile("{% for i in range(40000) %}0123456789{% endfor %}");
    // The second round starts with whatever the first left of its 400000 characters, so leftover
    // text would show in the size.
    for (int i = 0; i < 2; ++i) {
        const std::string text = to_text(*longer);
        EXPECT_EQ(text.size(), 400000u);
        EXPECT_EQ(text.substr(text.size() - 10), "0123456789");
    }
    EXPECT_EQ(to_text(*outer), outer->render(lookup, globals));
    EXPECT_EQ(to_text(*inner), inner->render(p, globals));
}

TEST(TemplateEngine, MacrosDoNotOutliveTheirRendering) {
    Value sink = Value::list();
    // append returns None, and the or '' keeps that out of the output. The macro itself, not its
    // result, is stored in the caller's list.
    render("{% macro m() %}x{% endmacro %}{{ sink.append(m) or '' }}", params({{"sink", sink}}));
    ASSERT_EQ(sink.items().size(), 1u);
    EXPECT_THROW(sink.items()[0].as_object()->call({}, Dict()), TemplateRuntimeError);
}

// Bounds and steps at the ends of the 64-bit range, where the span between
// them does not fit a signed integer (the Python range() results).
TEST(TemplateEngine, RangesReachingTheEndsOfTheIntegerWidth) {
    // quarter is 2^62. Counting up from -2^63 gives -2^63, -2^62, 0 and 2^62; one more step would
    // be 2^63, past the largest value, so the loop has to end without computing it.
    Dict p = params({{"lo", Value(INT64_MIN)}, {"hi", Value(INT64_MAX)}, {"quarter", Value(int64_t{1} << 62)}});
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{% for i in range(lo, hi, quarter) %}{{ i }},{% endfor %}",
         "-9223372036854775808,-4611686018427387904,0,4611686018427387904,"},
        {"{% for i in range(hi, lo, -quarter) %}{{ i }},{% endfor %}",
         "9223372036854775807,4611686018427387903,-1,-4611686018427387905,"},
        {"{{ range(1, 0, lo)|join(',') }} {{ range(lo, hi, quarter)|length }} {{ range(lo, hi, quarter)[3] }}",
         "1 4 4611686018427387904"},
    };
    for (const Case& c : cases) EXPECT_EQ(render(c.text, p), c.expected) << c.text;
    // This range has 2^64 - 1 elements, more than a signed 64-bit length can hold, so asking for
    // the length is an error.
    EXPECT_THROW(render("{{ range(lo, hi)|length }}", p), TemplateRuntimeError);
}

}  // namespace
}  // namespace velmora
