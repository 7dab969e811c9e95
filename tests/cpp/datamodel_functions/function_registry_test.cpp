/*
 * Exercises the function registry: finding, replacing and refusing declarations, choosing
 * templates by dialect, matching calls to signatures, and the registry bound to a request that is
 * asked before the global one. The fixture clears the request state around each test, but entries
 * in the global registry stay, so tests draw fresh names from unique(). User-defined functions
 * enter through add_function_as_json on the local registry and are then seen by the free accessor
 * functions. The signature index is also compared with a plain scan over random tables.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"
#include "shared/template/template_errors.hpp"
#include "support/test_support.hpp"

namespace velmora {
namespace {

using DT = DataTypeEnum;

// The global registry lives as long as the process: every test registers
// names of its own.
std::string unique(const std::string& stem) {
    // The counter is shared by all stems, so two calls with the same stem give different names. A
    // name needed twice must be kept in a variable, while a direct unique("MISSING") is certain to
    // be unregistered. The TEST at the front is relied on by the prefix test at the end.
    static std::atomic<int> counter{0};
    return "TEST_" + stem + "_" + std::to_string(counter++);
}

// Gives the least a declaration needs to be accepted; tests change single fields of the result
// before registering it.
FunctionConfig config(const std::string& name, std::vector<std::string> aliases = {}) {
    FunctionConfig c;
    c.name = name;
    c.aliases = std::move(aliases);
    c.positions = {"expr1", "expr2"};
    return c;
}

using testing_support::code_of;

class FunctionRegistryTest : public ::testing::Test {
protected:
    // Clearing both before and after keeps a local registry left on this thread from answering
    // lookups in a test that expects only built-in functions.
    void SetUp() override { reset_context_state(); }
    void TearDown() override { reset_context_state(); }
    GlobalFunctionRegistry& global() { return *global_function_registry(); }
};

TEST_F(FunctionRegistryTest, EntriesAreFoundByNameAndAliasAndKeepRegistrationOrder) {
    const std::string a = unique("A"), b = unique("B"), alias = unique("B_ALIAS");
    global().register_function(config(a));
    global().register_function(config(b, {alias}));

    EXPECT_EQ(global().find(alias)->name, b);
    EXPECT_EQ(global().get_canonical_function_name(alias), b);
    EXPECT_TRUE(global().is_function_registered_or_alias(alias));
    EXPECT_EQ(global().find(unique("MISSING")), nullptr);
    // An unknown name gives null from find, and also from get_function by default. With false as
    // its second argument get_function raises instead, as the canonical name lookup does.
    EXPECT_EQ(code_of([&] { global().get_function(unique("MISSING"), false); }), "FUNCTION-NOT-REGISTERED");
    EXPECT_EQ(code_of([&] { global().get_canonical_function_name(unique("MISSING")); }), "FUNCTION-NOT-REGISTERED");

    auto all = global().all_functions();
    // Gives the index in registration order, or the size of the list when no entry has the name.
    // The alias check below expects exactly that size.
    auto place = [&](const std::string& name) {
        return std::find_if(all.begin(), all.end(), [&](auto& c) { return c->name == name; }) - all.begin();
    };
    EXPECT_EQ(place(b), place(a) + 1);
    // Aliases are no entries of their own.
    EXPECT_EQ(place(alias), static_cast<long>(all.size()));
}

TEST_F(FunctionRegistryTest, RegisteringANameAgainReplacesTheEntryInPlaceWithItsAliases) {
    const std::string name = unique("TWICE"), after = unique("AFTER");
    const std::string old_alias = unique("OLD"), new_alias = unique("NEW");
    global().register_function(config(name, {old_alias}));
    // This entry goes in between the two declarations of the first name. If the second declaration
    // were appended and not put in place, it would come after this one and the order check below
    // would fail.
    global().register_function(config(after));
    FunctionConfig second = config(name, {new_alias});
    second.positions = {"only"};
    global().register_function(second);

    EXPECT_EQ(global().find(name)->positions, std::vector<std::string>{"only"});
    EXPECT_EQ(global().find(new_alias)->name, name);
    // Aliases belong to the declaration that brought them, so the replaced one takes its alias
    // with it.
    EXPECT_EQ(global().find(old_alias), nullptr);
    auto all = global().all_functions();
    auto at = [&](const std::string& n) {
        return std::find_if(all.begin(), all.end(), [&](auto& c) { return c->name == n; }) - all.begin();
    };
    EXPECT_LT(at(name), at(after));
    // The position check alone would also pass with a second copy at the end of the list; the
    // count rules that out.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](auto& c) { return c->name == name; }), 1);
}

TEST_F(FunctionRegistryTest, ANameOrAliasTakenByAnotherEntryIsRefusedAndChangesNothing) {
    const std::string owner = unique("OWNER"), alias = unique("TAKEN"), other = unique("OTHER");
    global().register_function(config(owner, {alias}));

    // Names and aliases share one space: what serves as an alias of one entry cannot become the
    // name of another.
    EXPECT_EQ(code_of([&] { global().register_function(config(alias)); }), "FUNCTION-NAME-CONFLICT");
    // The first alias is free, the second is not: neither may be installed.
    const std::string free_alias = unique("FREE");
    // All aliases must be checked before the first is installed, or the free one would be left
    // pointing at an entry that was refused.
    EXPECT_EQ(code_of([&] { global().register_function(config(other, {free_alias, alias})); }),
              "FUNCTION-ALIAS-CONFLICT");
    EXPECT_EQ(global().find(other), nullptr);
    EXPECT_EQ(global().find(free_alias), nullptr);
    EXPECT_EQ(global().find(alias)->name, owner);
    // Nor may an entry registered again take another entry's name as an
    // alias; the refused declaration leaves the earlier one in force.
    global().register_function(config(other));
    EXPECT_EQ(code_of([&] { global().register_function(config(owner, {other})); }), "FUNCTION-ALIAS-CONFLICT");
    // The old declaration may be removed only after the new one has passed its checks; otherwise
    // this alias would be gone after the failed attempt.
    EXPECT_EQ(global().find(alias)->name, owner);
    EXPECT_EQ(global().find(other)->name, other);
}

TEST_F(FunctionRegistryTest, DeclarationsAreCheckedBeforeRegistration) {
    FunctionConfig nameless;
    // An empty name is refused, since an entry could not be looked up by it.
    EXPECT_THROW(global().register_function(nameless), ValueError);
    FunctionConfig operator_form = config(unique("OPFORM"));
    operator_form.has_operator_form = true;
    EXPECT_THROW(global().register_function(operator_form), ValueError);
    // The refusal comes before anything is stored, so the name stays unknown.
    EXPECT_EQ(global().find(operator_form.name), nullptr);
    FunctionConfig wrong_doc = config(unique("DOC"));
    wrong_doc.doc = Value("a text");
    EXPECT_THROW(global().register_function(wrong_doc), TypeError);
}

// ------------------------------------------------------------------ templates

TEST_F(FunctionRegistryTest, TheSqlTemplateServesDialectsWithoutAKeyOfTheirOwn) {
    FunctionConfig c = config(unique("TPL"));
    // The table holds four different states: a general text, a dialect's own text, a key with
    // null, and a marker for a dialect that is not supported. A dialect without a key is a fifth
    // case and is the one that falls back to SQL.
    c.templates = TemplateTable({{LanguageEnum::SQL, FunctionTemplate::from_text("sql")},
                                 {LanguageEnum::DUCKDB, FunctionTemplate::from_text("duck")},
                                 {LanguageEnum::TRINO, nullptr},
                                 {LanguageEnum::BIGQUERY, FunctionTemplate::not_supported()}});
    global().register_function(c);
    auto source = [&](LanguageEnum l) -> std::string {
        auto t = get_function_template(c.name, l);
        // Null is turned into a visible text, so that a missing template cannot be mistaken for
        // one with empty text.
        return t ? t->source() : "<none>";
    };
    EXPECT_EQ(source(LanguageEnum::DUCKDB), "duck");
    EXPECT_EQ(source(LanguageEnum::DATAFUSION), "sql");
    EXPECT_EQ(source(LanguageEnum::QUERYPLAN), "sql");
    // A key present without text gives its dialect nothing, not the SQL text.
    EXPECT_EQ(source(LanguageEnum::TRINO), "<none>");
    // SQL text is no Olvex.
    EXPECT_EQ(source(LanguageEnum::OLVEX), "<none>");
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the marker.
    EXPECT_EQ(source(LanguageEnum::BIGQUERY).rfind("[***", 0), 0u);
    EXPECT_EQ(get_function_template(c.name, LanguageEnum::BIGQUERY), FunctionTemplate::not_supported());
    // The marker can be fetched and its source read, but rendering raises an error, so its text
    // cannot end up in a generated query.
    EXPECT_EQ(code_of([&] { get_function_template(c.name, LanguageEnum::BIGQUERY)->render(Dict()); }),
              "TEMPLATE-NOT-SUPPORTED");
    // An unknown function gives null here, whereas asking for its positions or signatures raises
    // an error.
    EXPECT_EQ(get_function_template(unique("NOBODY"), LanguageEnum::DUCKDB), nullptr);
}

TEST_F(FunctionRegistryTest, TemplatesCompileWhenFirstRenderedAndOnlyOnce) {
    FunctionConfig c = config(unique("RENDER"));
    c.templates = TemplateTable({{LanguageEnum::SQL, FunctionTemplate::from_text("{{ a }} + {{ b }}")},
                                 {LanguageEnum::TRINO, FunctionTemplate::from_text("{% if %}")}});
    // A text that does not compile is accepted until someone renders it.
    global().register_function(c);
    // DUCKDB has no key in this table, so the SQL text is the one rendered.
    auto sql = get_function_template(c.name, LanguageEnum::DUCKDB);
    Dict params;
    params.set(Value("a"), Value(1));
    params.set(Value("b"), Value("x"));
    // Values are put in as they print: the text x appears without quotes.
    EXPECT_EQ(sql->render(params), "1 + x");
    // Two calls must give the same compiled result, which shows that the text is not compiled
    // again for each use.
    EXPECT_EQ(sql->compiled(), sql->compiled());
    // The faulty text is reported only now, to whoever renders it; the SQL template of the same
    // function has worked all along.
    EXPECT_THROW(get_function_template(c.name, LanguageEnum::TRINO)->render(params), TemplateSyntaxError);
}

// ------------------------------------------------------------------ signatures

TEST_F(FunctionRegistryTest, GeneratedSignaturesAreEveryCombinationInOrderWithTheConstraint) {
    // The last list holds the results, the ones before it the alternatives for each position.
    // There are 1 x 2 x 2 = 4 combinations, with the last list changing fastest. The constraint
    // drops EMPTY with result BIGINT, which leaves three.
    auto table = generate_signatures({{DT::VARCHAR}, {DT::BIGINT, DT::EMPTY}, {DT::VARCHAR, DT::BIGINT}},
                                     [](const std::vector<DT>& inputs, DT output) {
                                         return inputs[1] != DT::EMPTY || output == DT::VARCHAR;
                                     });
    std::vector<std::vector<DT>> keys;
    for (const auto& s : table.entries()) {
        keys.push_back(s.params);
        keys.back().push_back(s.result);
    }
    EXPECT_EQ(keys, (std::vector<std::vector<DT>>{{DT::VARCHAR, DT::BIGINT, DT::VARCHAR},
                                                  {DT::VARCHAR, DT::BIGINT, DT::BIGINT},
                                                  {DT::VARCHAR, DT::EMPTY, DT::VARCHAR}}));
    // A repeated alternative gives one signature.
    EXPECT_EQ(generate_signatures({{DT::UDF, DT::MACRO, DT::UDF}, {DT::BIGINT}}).size(), 2u);
    // A position without alternatives leaves nothing to combine, so the table is empty. With no
    // lists at all there is not even a result, and that is an error.
    EXPECT_TRUE(generate_signatures({{DT::BIGINT}, {}, {DT::BIGINT}}).empty());
    EXPECT_THROW(generate_signatures({}), ValueError);
    // Four lists of 80 make 80 x 80 x 80 x 80 = 40,960,000 combinations. All of them are the same
    // signature, yet the call is refused, so the limit applies to the combinations and not to what
    // remains once repeats are dropped.
    std::vector<DT> many(80, DT::BIGINT);
    EXPECT_EQ(code_of([&] { generate_signatures({many, many, many, many}); }), "TOO-MANY-SIGNATURES");
}

TEST_F(FunctionRegistryTest, TheSignatureIndexFindsTheFirstFittingSignature) {
    std::vector<Signature> declared = {
        {{DT::BIGINT, DT::BIGINT}, DT::BIGINT},
        {{DT::SQLSOURCE, DT::GUESS}, DT::VARCHAR},
        {{DT::DOUBLE}, DT::DOUBLE},
        {{}, DT::BOOLEAN},
    };
    SignatureTable table(declared);
    using Call = std::vector<std::optional<DT>>;
    // The answer is the index of the signature in declaration order, so the order in which
    // signatures are declared decides between several that fit.
    EXPECT_EQ(table.first_match(Call{DT::BIGINT, DT::BIGINT}), 0u);
    // VARCHAR fits SQLSOURCE, GUESS takes anything.
    EXPECT_EQ(table.first_match(Call{DT::VARCHAR, DT::DATE}), 1u);
    // Not the reverse: a SQLSOURCE argument does not fit a VARCHAR position.
    EXPECT_EQ(SignatureTable({{{DT::VARCHAR}, DT::VARCHAR}}).first_match(Call{DT::SQLSOURCE}), std::nullopt);
    // Positions past a signature's end are not compared.
    EXPECT_EQ(table.first_match(Call{DT::DOUBLE, DT::DATE, DT::DATE}), 2u);
    // A call shorter than the signature is compared only as far as it goes: one BIGINT already
    // fits the signature that declares two.
    EXPECT_EQ(table.first_match(Call{DT::BIGINT}), 0u);
    // The signature with only a result fits every call.
    EXPECT_EQ(table.first_match(Call{DT::DATE}), 3u);
    // An argument whose family is not a member fits only GUESS.
    EXPECT_EQ(table.first_match(Call{std::nullopt}), 3u);
    // No fit is an empty optional, which stays distinct from index 0.
    EXPECT_EQ(SignatureTable().first_match(Call{DT::BIGINT}), std::nullopt);
}

// The index must answer exactly what a scan in declaration order answers.
TEST_F(FunctionRegistryTest, TheSignatureIndexAgreesWithAScan) {
    // Six families keep chance matches frequent, and SQLSOURCE and GUESS are among them because
    // they accept more than themselves.
    const std::vector<DT> families = {DT::BIGINT, DT::VARCHAR, DT::SQLSOURCE, DT::GUESS, DT::DOUBLE, DT::EMPTY};
    // The fixed seed makes every run draw the same tables and calls, so a failure can be repeated.
    std::mt19937 random(7);
    auto pick = [&] { return families[random() % families.size()]; };
    // Spells out the matching rule a second time, apart from the index. If the rule changes, this
    // must change with it.
    auto fits = [](DT arg, DT declared) {
        return arg == declared || declared == DT::GUESS || (arg == DT::VARCHAR && declared == DT::SQLSOURCE);
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<Signature> declared(1 + random() % 150);
        for (auto& s : declared) {
            // Signatures get 0 to 3 positions and calls 0 to 4 arguments, so either side can be
            // the longer one and empty ones occur as well.
            s.params.resize(random() % 4);
            for (auto& p : s.params) p = pick();
            s.result = pick();
        }
        SignatureTable table(declared);
        for (int call = 0; call < 50; ++call) {
            std::vector<std::optional<DT>> args(random() % 5);
            for (auto& a : args) a = pick();
            std::optional<size_t> scanned;
            // The loop ends at the first fit. It walks the table's own entries, so the index found
            // here and the one from first_match count the same list.
            for (size_t i = 0; i < table.entries().size() && !scanned; ++i) {
                const auto& s = table.entries()[i];
                bool ok = true;
                // Every argument was filled by pick(), so none of the optionals is empty when it
                // is read here.
                for (size_t p = 0; p < std::min(args.size(), s.params.size()); ++p) ok &= fits(*args[p], s.params[p]);
                if (ok) scanned = i;
            }
            // The first disagreement stops the test; with the fixed seed, round and call are
            // enough to find the case again.
            ASSERT_EQ(table.first_match(args), scanned) << "round " << round << " call " << call;
        }
    }
}

// ------------------------------------------------------------------ local registries

TEST_F(FunctionRegistryTest, TheLocalRegistryComesFirstAndLivesAsLongAsTheRequest) {
    const std::string builtin = unique("BUILTIN");
    global().register_function(config(builtin));
    // As long as no local registry is bound, the registry in use is the global one. The bound_
    // function only looks, so asking it does not create one.
    EXPECT_EQ(function_registry(), global_function_registry());
    EXPECT_EQ(bound_local_function_registry(), nullptr);

    // The first call creates the registry and binds it to the request; the next one must give the
    // same object, or functions added through one would be missing from the other.
    auto local = local_function_registry();
    EXPECT_EQ(local_function_registry(), local);
    EXPECT_EQ(function_registry(), local);
    // The raw string needs its json delimiter because the template text ends in a parenthesis
    // followed by a quote, which would close a plain one. In a signature the last type is the
    // result, so this one takes a BIGINT and gives a VARCHAR.
    local->add_function_as_json("VL.U.F", Value(R"json({"positions": ["x"], "signatures": [["BIGINT", "VARCHAR"]],
        "templates": {"SQL": "f({{ x }})", "TRINO": null}, "inference_mode": "STATIC"})json"));

    auto udf = get_function_config("VL.U.F");
    ASSERT_NE(udf, nullptr);
    // The definition names no category; adding it through the local registry is what makes it UDF.
    EXPECT_EQ(udf->category, FunctionCategoryEnum::UDF);
    EXPECT_EQ(get_function_positions("VL.U.F"), std::vector<std::string>{"x"});
    EXPECT_EQ(get_function_inference_mode("VL.U.F"), InferenceModeEnum::STATIC);
    EXPECT_EQ(get_function_signatures("VL.U.F")->entries().at(0).result, DT::VARCHAR);
    // User-defined functions follow the same template rules as built-in ones: DUCKDB falls back to
    // SQL, and the null under TRINO blocks that fallback.
    EXPECT_EQ(get_function_template("VL.U.F", LanguageEnum::DUCKDB)->source(), "f({{ x }})");
    EXPECT_EQ(get_function_template("VL.U.F", LanguageEnum::TRINO), nullptr);
    EXPECT_EQ(get_function_config(builtin)->name, builtin);
    // The built-in registry sees user-defined functions only when asked to.
    EXPECT_EQ(global().get_function("VL.U.F"), nullptr);
    // The third argument decides whether user-defined functions are considered. The global
    // registry leaves them out unless told otherwise, and passing false to the local registry
    // limits it to the built-ins.
    EXPECT_EQ(global().get_function("VL.U.F", true, true), udf);
    EXPECT_EQ(local->get_function(builtin, true, false)->name, builtin);
    EXPECT_EQ(local->get_function("VL.U.F", true, false), nullptr);
    auto all = local->all_functions();
    // Functions of the request are listed after the built-in ones.
    EXPECT_EQ(all.back()->name, "VL.U.F");

    reset_context_state();
    EXPECT_EQ(bound_local_function_registry(), nullptr);
    EXPECT_EQ(get_function_config("VL.U.F"), nullptr);
}

TEST_F(FunctionRegistryTest, ResolveGivesTheEntryInForceAndTheBuiltInsOwn) {
    const std::string builtin = unique("SHADOWED"), other = unique("PLAIN"), missing = unique("MISSING");
    const ConstFunctionConfigPtr shadowed = global().register_function(config(builtin));
    const ConstFunctionConfigPtr plain = global().register_function(config(other));

    // The global registry by itself has nothing that could shadow an entry, so both answers are
    // the same object.
    auto in_global = global().resolve(builtin);
    EXPECT_EQ(in_global.in_force, shadowed);
    EXPECT_EQ(in_global.built_in, shadowed);

    auto local = local_function_registry();
    // A local entry may take the name of a built-in one. It shadows that entry for this request
    // and does not replace it, which is why resolve reports the two separately.
    const ConstFunctionConfigPtr own = local->add_function_as_json(builtin, Value("{}"));
    // Each answer is what find() gives by default and what the built-ins hold.
    for (const std::string& name : {builtin, other, missing}) {
        const auto resolved = local->resolve(name);
        EXPECT_EQ(resolved.in_force, local->find(name)) << name;
        // With false as its second argument, find leaves out user-defined functions, even though a
        // local registry is bound at this point.
        EXPECT_EQ(resolved.built_in, global().find(name, false)) << name;
    }
    EXPECT_EQ(local->resolve(builtin).in_force, own);
    EXPECT_EQ(local->resolve(builtin).built_in, shadowed);
    EXPECT_EQ(local->resolve(other).in_force, plain);
    // An unknown name is answered with two nulls and no error.
    EXPECT_EQ(local->resolve(missing).in_force, nullptr);
    EXPECT_EQ(local->resolve(missing).built_in, nullptr);
}

TEST_F(FunctionRegistryTest, ConcurrentRequestsKeepTheirOwnUserDefinedFunctions) {
    std::atomic<int> ready{0};
    // Both start as true, so a thread that never reached its lookup would fail the checks at the
    // end.
    bool first_sees_second = true, second_sees_first = true;
    auto request = [&](const std::string& own, const std::string& other, bool& sees_other) {
        reset_context_state();
        local_function_registry()->add_function_as_json(own, Value("{}"));
        // Each thread waits until both have registered their function. Without this, one could
        // look before the other had added anything, and the test would pass without showing that
        // the two are kept apart.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        sees_other = get_function_config(other) != nullptr;
        EXPECT_NE(get_function_config(own), nullptr);
    };
    // std::thread copies its arguments, so the flag must be wrapped in std::ref for the result to
    // reach this function.
    std::thread a(request, "VL.U.ONE", "VL.U.TWO", std::ref(first_sees_second));
    std::thread b(request, "VL.U.TWO", "VL.U.ONE", std::ref(second_sees_first));
    // The flags are plain bools. Each is written by one thread and read only after the joins,
    // which is what keeps these reads free of a data race.
    a.join();
    b.join();
    EXPECT_FALSE(first_sees_second);
    EXPECT_FALSE(second_sees_first);
    // This thread added neither function, so it must not see them even now that both are done.
    EXPECT_EQ(get_function_config("VL.U.ONE"), nullptr);
}

TEST_F(FunctionRegistryTest, MalformedDefinitionsAreRefusedWithTheFunctionsName) {
    // The texts fail at different depths: not JSON, not a mapping, a field of the wrong kind, an
    // unknown dialect, type or mode, a signature without a result. The last one nests 5000 lists
    // and must end in an ordinary error, not exhaust the stack.
    const std::vector<std::string> bad = {
        "not json",
        "[1, 2]",
        R"({"positions": "x"})",
        R"({"templates": {"POSTGRES": "x"}})",
        R"({"signatures": [[]]})",
        R"({"signatures": [["NOT_A_TYPE"]]})",
        R"({"inference_mode": "SOMETIMES"})",
        R"({"aliases": ["ADD"]})",
        std::string(5000, '[') + std::string(5000, ']'),
    };
    auto local = local_function_registry();
    for (const std::string& text : bad) {
        try {
            local->add_function_as_json("VL.U.BAD", Value(text));
            // Reached only when no exception came. The failure is recorded and the loop goes on,
            // so one run shows every text that was wrongly accepted.
            ADD_FAILURE() << text.substr(0, 40) << " was accepted";
        } catch (const UserException& e) {
            EXPECT_EQ(e.code(), "INVALID-UDF-DEFINITION");
            EXPECT_NE(e.message().find("'VL.U.BAD'"), std::string::npos) << e.message();
        }
    }
    // All nine attempts used this name, and none may leave a partly built entry behind.
    EXPECT_EQ(local->find("VL.U.BAD"), nullptr);
    // The mapping a JSON literal holds is read the same way.
    Value mapping = Value::dict();
    // The definition may also arrive as a dictionary that is already parsed; both positions must
    // be taken from it.
    mapping.as_dict().set(Value("positions"), Value::list({Value("a"), Value("b")}));
    EXPECT_EQ(local->add_function_as_json("VL.U.MAP", mapping)->positions.size(), 2u);
}

TEST_F(FunctionRegistryTest, PerNameQuestionsOnUnknownNames) {
    const std::string missing = unique("UNKNOWN");
    EXPECT_EQ(get_function_config(missing), nullptr);
    // Yes-or-no questions about an unknown name are answered with false, while questions about its
    // positions or signatures raise an error, as they have no neutral answer.
    EXPECT_FALSE(is_aggregate_function(missing));
    EXPECT_FALSE(is_window_function(missing));
    EXPECT_EQ(code_of([&] { get_function_positions(missing); }), "FUNCTION-NOT-REGISTERED");
    EXPECT_EQ(code_of([&] { has_function_signatures(missing); }), "FUNCTION-NOT-REGISTERED");

    // Replacing the four letters of TEST gives names that begin with AGG and WF. Nothing else in
    // these declarations marks them as aggregate or window functions, so the prefix decides.
    const std::string agg = unique("X").replace(0, 4, "AGG"), window = unique("X").replace(0, 4, "WF");
    const std::string agg_alias = unique("SUMLIKE");
    global().register_function(config(agg, {agg_alias}));
    global().register_function(config(window));
    // The alias itself still begins with TEST, so the answer is true only if the alias is first
    // resolved to the entry's name.
    EXPECT_TRUE(is_aggregate_function(agg_alias));
    EXPECT_TRUE(is_window_function(window));
    EXPECT_FALSE(is_aggregate_function(window));
}

}  // namespace
}  // namespace velmora
