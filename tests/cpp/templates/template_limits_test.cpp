// What no template text or value may do: overflow the stack (tall expressions,
// deep nesting in the parser, macros recursing through tall expressions) or
// leak the containers it ties into cycles. Jinja2's outputs and error kinds for
// the same texts are checked by the interpreter-side tests.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "shared/errors.hpp"
#include "shared/nesting.hpp"
#include "shared/template/compiled_template.hpp"

namespace velmora {
namespace {

const TemplateGlobals& globals() {
    static TemplateGlobals* g = [] {
        auto* out = new TemplateGlobals();
        add_builtin_template_globals(*out);
        return out;
    }();
    return *g;
}

std::string render(std::string_view text, const Dict& params = Dict()) {
    return CompiledTemplate::compile(text)->render(params, globals());
}

std::string repeat(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST(TemplateLimits, ExpressionsUpToTheLimitRenderAndTallerOnesFailToCompile) {
    // A chain of n operators is n + 1 levels tall.
    EXPECT_EQ(render("{{ 1" + repeat(" + 1", kMaxNestingDepth - 1) + " }}"), std::to_string(kMaxNestingDepth));
    for (int operators : {kMaxNestingDepth, 50'000, 300'000})
        EXPECT_THROW(CompiledTemplate::compile("{{ 1" + repeat("+1", operators) + " }}"), RecursionError) << operators;
    // Every kind of chain the parser builds in a loop.
    const std::string chains[] = {
        "{{ x" + repeat(".a", 5000) + " }}",    "{{ x" + repeat("[0]", 5000) + " }}",
        "{{ f" + repeat("()", 5000) + " }}",     "{{ 'a'" + repeat("|lower", 5000) + " }}",
        "{{ 1" + repeat(" and 1", 5000) + " }}", "{{ 1" + repeat(" ** 1", 5000) + " }}",
        "{{ 1" + repeat(" * 1", 5000) + " }}",   "{{ x" + repeat(".f()", 5000) + " }}",
    };
    for (const std::string& text : chains) EXPECT_THROW(CompiledTemplate::compile(text), RecursionError) << text.substr(0, 20);
}

TEST(TemplateLimits, RecursionInTheParserIsBounded) {
    const std::string texts[] = {
        "{{ " + repeat("not ", 50'000) + "1 }}",
        "{{ " + repeat("1 if 0 else ", 50'000) + "1 }}",
        "{% for " + repeat("(", 50'000) + "a" + repeat(")", 50'000) + " in x %}{% endfor %}",
        "{{ " + repeat("[", 50'000) + repeat("]", 50'000) + " }}",
        "{{ " + repeat("-", 50'000) + "1 }}",
        repeat("{% if 1 %}", 50'000),
    };
    for (const std::string& text : texts)
        EXPECT_THROW(CompiledTemplate::compile(text), RecursionError) << text.substr(0, 20);
}

TEST(TemplateLimits, MacrosRecursingThroughTallExpressionsStopBeforeTheStackEnds) {
    const std::string text = "{% macro m(n) %}{% if n > 0 %}{{ m(n - 1)" + repeat(" + ''", kMaxNestingDepth - 10) +
                             " }}{% endif %}{% endmacro %}{{ m(190) }}";
    EXPECT_THROW(render(text), RecursionError);
}

// An engine object whose destruction is counted: whatever holds one is freed
// when the count goes up.
std::atomic<int> probes_alive{0};
class Probe : public Object {
public:
    Probe() { ++probes_alive; }
    ~Probe() override { --probes_alive; }
    std::string type_name() const override { return "Probe"; }
};

TEST(TemplateLimits, CyclesARenderingCreatesAreFreedWhenItEnds) {
    Dict p;
    p.set(Value("probe"), Value(std::make_shared<Callable>("probe", [](const ValueList&, const Dict&) {
              return Value(std::make_shared<Probe>());
          })));
    const char* texts[] = {
        "{% set a = [probe()] %}{{ a.append(a) }}{{ a }}",
        "{% set ns = namespace(p=probe()) %}{% set ns.me = ns %}{{ ns }}",
        "{% set ns = namespace(p=probe()) %}{% set l = [ns] %}{% set ns.a = l %}",
        "{% set a = [probe()] %}{% set b = [a] %}{% set _ = a.extend([b]) %}",
        "{% set a = [probe()] %}{% set _ = a.insert(0, {'k': (a,)}) %}",
        "{% set l = [probe()] %}{% for x in [1, 2] %}{% set _ = l.append(loop) %}{% endfor %}",
        "{% set l = [probe()] %}{% set _ = l.append(l.append) %}",
        "{% for x in [probe()] %}{% set ns = namespace() %}{% macro m() %}{{ ns }}{% endmacro %}"
        "{% set ns.m = m %}{% endfor %}",
        // Failing after the cycle was made.
        "{% set a = [probe()] %}{{ a.append(a) }}{{ a.missing() }}",
    };
    for (const char* text : texts) {
        try {
            for (int i = 0; i < 3; ++i) render(text, p);
        } catch (const std::exception&) {
        }
        EXPECT_EQ(probes_alive.load(), 0) << text;
    }
}

TEST(TemplateLimits, CyclesThroughTheCallersValuesAreLeftIntact) {
    Value mine = Value::list({Value(std::make_shared<Probe>())});
    Dict p;
    p.set(Value("mine"), mine);
    EXPECT_EQ(render("{% set local = [mine] %}{{ mine.append(local) }}{{ mine|length }}", p), "None2");
    // The caller's list still holds the probe and the rendering's list, which
    // holds the caller's list again.
    ASSERT_EQ(mine.items().size(), 2u);
    EXPECT_EQ(probes_alive.load(), 1);
    EXPECT_TRUE(mine.items()[1].items()[0] == mine);
    mine.items().clear();
    EXPECT_EQ(probes_alive.load(), 0);
}

}  // namespace
}  // namespace velmora
