// Member tables: argument binding and conversion with the host's error
// texts, attributes and their setters, inheritance, and the template
// engine's resolution of members once per expression node.
#include <gtest/gtest.h>

#include "shared/errors.hpp"
#include "shared/members.hpp"
#include "shared/printed.hpp"
#include "shared/template/compiled_template.hpp"

namespace velmora {
namespace {

// The class most cases bind against. Its table mixes writable fields of three types, a computed
// attribute, and methods with defaulted, keyword-only and variadic parameters. Cases also read the
// data members directly, to see what a call or a refused write left behind.
class Gauge : public Object {
public:
    explicit Gauge(std::string label) : label(std::move(label)) {}
    std::string label;
    int64_t count = 0;
    std::optional<std::string> unit;

    // The count accumulates, so the result of a call depends on the calls made before it on the
    // same object.
    int64_t add(int64_t by, int64_t times) { return count += by * times; }
    std::string describe(const std::string& prefix, bool loud) const {
        return prefix + label + (loud ? "!" : "");
    }

    static const MemberTable& member_table() {
        // A param can be given by position or by name, a keyword by name only, and rest gathers
        // the remaining positional arguments. The second argument of param or keyword is the
        // default; without one, as for "by", the argument is required.
        static const MemberTable table(
            MemberTableBuilder<Gauge>("Gauge")
                .writable("label", &Gauge::label)
                .writable("count", &Gauge::count)
                .writable("unit", &Gauge::unit)
                .attribute("doubled", [](const Gauge& g) { return g.count * 2; })
                .method("add", &Gauge::add, {param("by"), param("times", Value(1))})
                .method("describe", &Gauge::describe, {param("prefix"), keyword("loud", Value(false))})
                .method("total",
                        [](const Gauge&, const std::vector<int64_t>& values) {
                            int64_t sum = 0;
                            for (int64_t v : values) sum += v;
                            return sum;
                        },
                        {rest("values")}));
        return table;
    }
    // Attribute reads and method calls on the object find their names through this table, so a
    // derived class has to override it for its own entries to be seen.
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "Gauge"; }
};

// Overrides one inherited attribute and adds one.
class Dial : public Gauge {
public:
    using Gauge::Gauge;
    static const MemberTable& member_table() {
        // Naming Gauge's table as the base brings in the entries that are not redefined here.
        // Redefining label with attribute instead of writable also takes its setter away.
        static const MemberTable table(
            MemberTableBuilder<Dial>("Dial", &Gauge::member_table())
                .attribute("label", [](const Dial& d) { return "dial " + d.label; })
                .attribute("needle", [](const Dial&) { return std::string("up"); }));
        return table;
    }
    // Without this override a Dial would answer from Gauge's table, with the plain label and no
    // needle.
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "Dial"; }
};

Dict kwargs(std::initializer_list<std::pair<std::string_view, Value>> items) { return make_dict(items).as_dict(); }

// Returns the text of the TypeError raised by fn. If fn returns normally, the result is a phrase
// that equals none of the expected messages, so a missing error shows up as a mismatch. Exceptions
// of other types pass through and fail the test.
std::string type_error_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const TypeError& e) {
        return e.what();
    }
    return "no TypeError";
}

TEST(MemberTable, MethodsBindArgumentsByPositionKeywordAndDefault) {
    auto g = std::make_shared<Gauge>("g");
    // The calls share one gauge: 2 times the default 1 makes count 2, then 2 * 3 brings it to 8.
    // describe and total leave it alone.
    EXPECT_EQ(g->call_method("add", {Value(2)}, {}), Value(2));
    EXPECT_EQ(g->call_method("add", {}, kwargs({{"times", Value(3)}, {"by", Value(2)}})), Value(8));
    EXPECT_EQ(g->call_method("describe", {Value("> ")}, kwargs({{"loud", Value(true)}})), Value("> g!"));
    EXPECT_EQ(g->call_method("total", {Value(1), Value(2), Value(3)}, {}), Value(6));
    EXPECT_EQ(g->call_method("total", {}, {}), Value(0));

    struct Case {
        const char* method;
        ValueList args;
        Dict kwargs;
        std::string error;
    };
    // The rows cover missing and surplus arguments, a parameter given twice, unknown names and
    // wrong types. A bool is not taken as an int, nor an int as a bool. The positional limit
    // leaves out keyword-only parameters, so describe() takes 1, and a rest parameter cannot be
    // filled by its name.
    const Case cases[] = {
        {"add", {}, {}, "add() missing 1 required positional argument: 'by'"},
        {"add", {Value(1), Value(2), Value(3)}, {}, "add() takes 2 positional arguments but 3 were given"},
        {"add", {Value(1)}, kwargs({{"by", Value(2)}}), "add() got multiple values for argument 'by'"},
        {"add", {}, kwargs({{"step", Value(1)}}), "add() got an unexpected keyword argument 'step'"},
        {"add", {Value("x")}, {}, "add() by must be an int, not str: 'x'"},
        {"add", {Value(true)}, {}, "add() by must be an int, not bool"},
        {"describe", {Value("p"), Value(true)}, {}, "describe() takes 1 positional arguments but 2 were given"},
        {"describe", {Value("p")}, kwargs({{"loud", Value(1)}}), "describe() loud must be a bool, not int"},
        {"total", {Value(1), Value("2")}, {}, "total() values items must be an int, not str: '2'"},
        {"total", {}, kwargs({{"values", Value(1)}}), "total() got an unexpected keyword argument 'values'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(type_error_of([&] { g->call_method(c.method, c.args, c.kwargs); }), c.error) << c.method;
    // Nothing ran for a refused call.
    EXPECT_EQ(g->count, 8);
    // An unknown method name is an AttributeError, unlike the TypeError for bad arguments.
    EXPECT_THROW(g->call_method("nope", {}, {}), AttributeError);
}

// A call binding in the caller's own list gives what the general binding
// gives: results, defaults, and every refusal with its text.
TEST(MemberTable, CallsBindingInTheCallersListMatchTheGeneralBinding) {
    struct Case {
        const char* method;
        ValueList args;
        Dict kwargs;
    };
    const Case cases[] = {
        {"add", {Value(2)}, {}},
        {"add", {Value(2), Value(3)}, {}},
        {"add", {}, kwargs({{"by", Value(2)}})},
        {"describe", {Value("> ")}, {}},
        {"describe", {Value("> ")}, kwargs({{"loud", Value(true)}})},
        {"total", {Value(1), Value(2)}, {}},
        {"total", {}, {}},
        {"add", {}, {}},
        {"add", {Value(1), Value(2), Value(3)}, {}},
        {"add", {Value("x")}, {}},
        {"describe", {Value("p"), Value(true)}, {}},
        {"describe", {}, {}},
    };
    // One gauge for each way of calling, so neither sees the other's changes. The accepted add
    // calls take both counts through 2, 8 and 10.
    auto general = std::make_shared<Gauge>("g");
    auto in_place = std::make_shared<Gauge>("g");
    const MemberTable& table = Gauge::member_table();
    // Turns a result or a TypeError into one string, so that success and refusal compare alike;
    // the prefix keeps an error apart from a returned text.
    auto outcome = [](const std::function<Value()>& call) {
        try {
            return py_repr(call());
        } catch (const TypeError& e) {
            return std::string("TypeError: ") + e.what();
        }
    };
    for (const auto& c : cases) {
        const Member* m = table.find(c.method);
        // call_with binds in the list it is given, so it gets a fresh copy and c.args stays intact
        // for the general call.
        ValueList own = c.args;
        EXPECT_EQ(outcome([&] { return m->call_with(*in_place, own, c.kwargs); }),
                  outcome([&] { return m->call(*general, c.args, c.kwargs); }))
            << c.method << " with " << c.args.size() << " arguments";
    }
    // The refused add calls come after the last accepted one, so a change made by a refused call
    // would show up only here.
    EXPECT_EQ(in_place->count, general->count);
}

TEST(MemberTable, AttributesReadAndWriteThroughTheirCodecs) {
    auto g = std::make_shared<Gauge>("g");
    const MemberTable& table = Gauge::member_table();
    table.find("count")->set(*g, Value(4));
    table.find("unit")->set(*g, Value("ms"));
    Value out;
    ASSERT_TRUE(g->get_attr("doubled", out));
    // doubled is computed when read, so it already reflects the 4 just written.
    EXPECT_EQ(out, Value(8));
    ASSERT_TRUE(g->get_attr("unit", out));
    EXPECT_EQ(out, Value("ms"));
    // Writing None empties the optional.
    table.find("unit")->set(*g, Value());
    EXPECT_FALSE(g->unit.has_value());

    // Setter errors name the class and the attribute, where binding errors name the method and the
    // parameter. An optional field adds "or None" to the accepted type.
    EXPECT_EQ(type_error_of([&] { table.find("count")->set(*g, Value("4")); }),
              "Gauge.count must be an int, not str: '4'");
    EXPECT_EQ(type_error_of([&] { table.find("unit")->set(*g, Value(3)); }), "Gauge.unit must be a str or None, not int");
    // doubled has no setter, so even a value of the right type is refused, and with
    // AttributeError.
    EXPECT_THROW(table.find("doubled")->set(*g, Value(1)), AttributeError);
    EXPECT_EQ(g->count, 4);

    // A method read as an attribute is bound to its object.
    ASSERT_TRUE(g->get_attr("add", out));
    // The bound method still applies defaults: 4 + 1 * 1 = 5.
    EXPECT_EQ(out.as_object()->call({Value(1)}, {}), Value(5));
    // Calling an attribute calls its value.
    EXPECT_EQ(type_error_of([&] { g->call_method("label", {}, {}); }), "'str' object is not callable");
    // A missing name is reported by returning false, not by raising as call_method does.
    EXPECT_FALSE(g->get_attr("nope", out));

    // The fields are the attributes in declaration order.
    std::vector<std::string> fields;
    // Methods are not fields, so add, describe and total must be absent.
    for (const Member* m : table.fields()) fields.push_back(m->name());
    EXPECT_EQ(fields, (std::vector<std::string>{"label", "count", "unit", "doubled"}));
}

TEST(MemberTable, ADerivedTableInheritsAndOverridesByName) {
    const MemberTable& dial = Dial::member_table();
    EXPECT_TRUE(dial.find("add")->inherited());
    EXPECT_FALSE(dial.find("label")->inherited());
    EXPECT_FALSE(dial.find("label")->writable());
    // An inherited entry reports the derived table as its own, not the table it was declared in.
    EXPECT_EQ(&dial.find("add")->table(), &dial);
    // label replaces an inherited entry and needle is new, so the table grows by one.
    EXPECT_EQ(dial.entries().size(), Gauge::member_table().entries().size() + 1);

    auto d = std::make_shared<Dial>("d");
    EXPECT_EQ(d->call_method("add", {Value(5)}, {}), Value(5));
    Value out;
    ASSERT_TRUE(d->get_attr("label", out));
    EXPECT_EQ(out, Value("dial d"));
}

std::string render(std::string_view text, const Dict& params) {
    // Built on the first call and shared by later renders. The object is never deleted, so no
    // destructor runs for it at exit.
    static TemplateGlobals* globals = [] {
        auto* g = new TemplateGlobals();
        add_builtin_template_globals(*g);
        return g;
    }();
    return CompiledTemplate::compile(text)->render(params, *globals);
}

// One expression node meets objects of different classes in turn: the
// member it resolved for one class is never used for another.
TEST(MemberTable, TemplatesResolveMembersPerClass) {
    // The class changes at each step, so a member kept from the step before would show at once, as
    // "b" in place of "dial b". The last item is a dict, whose label is a key and not a member.
    Value items = Value::list({Value(std::make_shared<Gauge>("a")), Value(std::make_shared<Dial>("b")),
                               Value(std::make_shared<Gauge>("c")), make_dict({{"label", Value("d")}})});
    Dict p = kwargs({{"items", items}});
    EXPECT_EQ(render("{% for g in items %}{{ g.label }}|{% endfor %}", p), "a|dial b|c|d|");
    // The slice leaves out the dict, which has no add. loop.index starts at 1, so the three
    // separate counts become 2, 4 and 6. needle exists on the Dial alone and renders as nothing
    // for a Gauge.
    EXPECT_EQ(render("{% for g in items[:3] %}{{ g.add(2, times=loop.index) }}{{ g.needle }}|{% endfor %}", p),
              "2|4up|6|");
    // Built-in sequences of different types pass through one node too. ['a', 'b'] gives count 1
    // and index 1, ('b', 'b') gives 2 and 0, and ['b'] gives 1 and 0.
    EXPECT_EQ(render("{% for s in seqs %}{{ s.count('b') }}{{ s.index('b') }}|{% endfor %}",
                     kwargs({{"seqs", Value::list({Value::list({Value("a"), Value("b")}),
                                                   Value::tuple({Value("b"), Value("b")}),
                                                   Value::list({Value("b")})})}})),
              "11|20|10|");
    // A binding error leaves the template engine still a TypeError, with its text unchanged.
    EXPECT_EQ(type_error_of([&] { render("{{ g.add('x') }}", kwargs({{"g", items.items()[0]}})); }),
              "add() by must be an int, not str: 'x'");
}

}  // namespace
}  // namespace velmora
