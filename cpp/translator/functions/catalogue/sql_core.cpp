// sql.core: the entries the language rests on (entities, inputs, values,
// aliases, the registry's version) and those that refer to stored
// definitions (user-defined functions, variants, macros, prepared
// statements, constant formulas). Only VALUE, ALIAS and VERSION are ever
// rendered; the others are rewritten, stored or printed back.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;

// Each entry pairs a registry key with a captureless lambda that builds its Fn, so no entry
// depends on another or on local state. The key and the SQL name are separate texts and need not
// resemble each other: current_timestamp_function declares VERSION and external_sql_function
// declares EVAL_CONST, so search by both before renaming one. Entries with STATIC inference spell
// out their signatures here; those with DYNAMIC inference give none, because their result depends
// on the arguments. The INTERNAL entries carry no doc.
void declare_sql_core(CatalogueModule& m) {
    // The signature has nothing left of its arrow and no positions are declared, so the entry
    // takes no arguments and its result type is fixed. That is why STATIC inference is enough
    // here, where INPUT, whose result follows its argument, needs DYNAMIC.
    m.add("entity_function", [] {
        return Fn("ENTITY")
            .category(C::CORE__SEMANTICS)
            .inference(I::STATIC)
            .signatures("-> ENTITY")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Returns a reference to an entity.",
                .display_order = 100,
                .signatures = {doc_signature({}, returns("ENTITY", "An ENTITY type marker"))},
                .notes = bullets({
                    "An entity is what features are organised around: its key is their primary key.",
                    "Features name their entity relationships through it.",
                    "A feature defined as ENTITY() declares an entity of the feature graph.",
                    "Materialisation groups computed values by entity.",
                    "Keyset operations yield the keys of an entity.",
                }),
            }));
    });

    // The argument is itself a type, so the kind of the resulting input is known only once a call
    // is seen. The operator form is given by name, as a text: the compiler does not notice when
    // that name and its counterpart drift apart, here or in the other entries that set one.
    m.add("input_function", [] {
        return Fn("INPUT")
            .category(C::CORE__SEMANTICS)
            .positions({"type"})
            .inference(I::DYNAMIC)
            .operator_form("format_input")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Returns a reference to an input.",
                .display_order = 200,
                .signatures = {doc_signature({param("type", DataTypeEnum::TYPE, "The data type of the input parameter")},
                                             returns("INPUT", "An INPUT marker of the specified type"))},
                .notes = bullets({
                    "INPUT defines an input parameter of a feature.",
                    "The type says what kind of value the input expects.",
                    "Values reach inputs through the binding functions when a query is evaluated.",
                    "Features that read inputs are parameterised.",
                    "A parameterised feature is reusable with other input values.",
                    "INPUT itself is never translated to SQL.",
                }),
            }));
    });

    // Takes a type as INPUT does, and is inferred from it in the same way, but sets no operator
    // form.
    m.add("input_transform_l_function", [] {
        return Fn("INPUT_TRANSFORM_L")
            .category(C::INTERNAL)
            .positions({"type"})
            .inference(I::DYNAMIC)
            .sql(no_template);
    });

    // Identifies an input by a BIGINT position, not by a type as INPUT does. With no type among
    // the arguments to infer from, the signature states the result as [{scalar}]. The braces and
    // brackets belong to the signature text and must be kept as they are.
    m.add("input_parameter_function", [] {
        return Fn("INPUT_PARAMETER")
            .category(C::INTERNAL)
            .positions({"position"})
            .inference(I::STATIC)
            .signatures("BIGINT -> [{scalar}]")
            .sql(no_template);
    });

    // The name in positions and the name inside p('...') must be the same text, since the template
    // finds its argument by it; rename both together. The outermost parentheses delimit the raw
    // string and are not part of the SQL, so the template puts none of its own around the value.
    m.add("value_function", [] {
        return Fn("VALUE")
            .category(C::INTERNAL)
            .positions({"value"})
            .inference(I::DYNAMIC)
            .sql(R"({{ jexpr(p('value')) }})");
    });

    // Renders the aliased feature's expression alone. The alias name is neither a position nor
    // part of the template, so it cannot appear in the SQL this entry yields. As with VALUE, the
    // position name and the name read by p must match.
    m.add("alias_function", [] {
        return Fn("ALIAS")
            .category(C::INTERNAL)
            .positions({"feature"})
            .inference(I::DYNAMIC)
            .sql(R"({{ jexpr(p('feature')) }})");
    });

    // The single quotes inside the template are part of the SQL, so the call renders as a text
    // literal; dropping them would leave bare characters that are no SQL expression. The template
    // reads no parameter, so its output is the same for every call and dialect.
    m.add("current_timestamp_function", [] {
        return Fn("VERSION")
            .category(C::METADATA)
            .inference(I::STATIC)
            // One argument slot although the entry takes none: a call without
            // arguments matches on the slots it has.
            .signatures("VARCHAR -> VARCHAR")
            .sql("'?.?.?'")
            .doc(FunctionDoc::create({
                .description = "Returns the version of the velmora registry.",
                .display_order = 500,
                .signatures = {doc_signature({}, returns("VARCHAR", "The version string of the Velmora registry"))},
                .notes = bullets({
                    "Returns the current version of the registry.",
                    "The version is a semantic version text (major.minor.patch).",
                    "Useful when debugging a deployment.",
                    "Useful to check the compatibility of clients and registry.",
                }),
            }));
    });

    // The whole definition travels in one JSON argument, so the function's own parameters and
    // result are not visible in this declaration. Inference is therefore DYNAMIC, and no signature
    // could be written here that holds for every UDF.
    m.add("udf_function", [] {
        return Fn("UDF")
            .category(C::CORE__FUNCTIONS)
            .positions({"config"})
            .inference(I::DYNAMIC)
            .operator_form("format_udf")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Returns a reference to a UDF (user-defined function).",
                .display_order = 500,
                .signatures = {doc_signature({param("config", "JSON", "JSON configuration for the user-defined function")},
                                             returns("UDF", "A UDF function reference"))},
                .notes = bullets({
                    "A UDF brings custom logic into features.",
                    "Its configuration gives the function's implementation and signature.",
                }),
            }));
    });

    // The two arrays are matched by place, not by name: with origin [a, b] and replacement [c, d],
    // a gives way to c and b to d, and swapping the elements of just one array changes the result.
    // This declaration states the equal-length rule in its notes alone; no builder call here
    // checks it.
    m.add("variant_function", [] {
        return Fn("VARIANT")
            .category(C::CORE__FUNCTIONS)
            .positions({"base", "origin", "replacement"})
            .inference(I::DYNAMIC)
            .operator_form("format_variant")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Returns a reference to a variant of the given feature with the given replacements in "
                               "its dependencies.",
                .display_order = 300,
                .signatures = {doc_signature(
                    {param("base", "FEATURE", "The base feature to create a variant of"),
                     param("origin", "ARRAY<FEATURE>", "Array of features to be replaced"),
                     param("replacement", "ARRAY<FEATURE>", "Array of replacement features")},
                    returns("FEATURE", "A variant feature with substituted dependencies"))},
                .notes = bullets({
                    "Each feature of origin is replaced by the feature at the same place in replacement.",
                    "Both arrays must have the same length.",
                    "Variants serve experiments and alternate versions of a feature.",
                }),
            }));
    });

    // Unlike VARIANT, which pairs two arrays, this takes a single array naming the features that
    // become parameters. The values for them are no part of this entry; they come with a later
    // call of the macro.
    m.add("macro_function", [] {
        return Fn("MACRO")
            .category(C::CORE__FUNCTIONS)
            .positions({"base", "inputs"})
            .inference(I::DYNAMIC)
            .operator_form("format_macro")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Returns a reference to a macro of the given feature with the given inputs.",
                .display_order = 400,
                .signatures = {doc_signature(
                    {param("base", "FEATURE", "The base feature to create a macro from"),
                     param("inputs", "ARRAY<FEATURE>", "Array of input features to parameterize the macro")},
                    returns("FEATURE", "A macro feature with parameterized inputs"))},
                .notes = bullets({
                    "The inputs array lists the inputs that the macro accepts.",
                    "A macro is a template feature, instantiated with different inputs when it is called.",
                }),
            }));
    });

    // Covers a call whose name may stand for a macro or a UDF, so its one position is the function
    // itself and no argument of that function is declared. The result cannot be stated before the
    // name is settled, hence DYNAMIC inference.
    m.add("potential_macro_function", [] {
        return Fn("POTENTIAL_MACRO_OR_UDF")
            .category(C::INTERNAL)
            .positions({"function"})
            .inference(I::DYNAMIC)
            .operator_form("format_potential_macro")
            .sql(no_template);
    });

    // The order in positions is the order of the arguments in a call, and the doc signature
    // repeats it, so change the two together. The optional logging_level stands last, which lets a
    // call leave it out without shifting base, inputs or positions.
    m.add("prepared_statement_function", [] {
        return Fn("PREPARED_STATEMENT")
            .category(C::METADATA)
            .positions({"base", "inputs", "positions", "logging_level"})
            .inference(I::DYNAMIC)
            .operator_form("format_prepared_statement")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description =
                    "Returns a reference to a prepared statement of the given feature with the given inputs.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("base", "FEATURE", "The base feature to prepare"),
                     param("inputs", "ARRAY<FEATURE>", "Array of input values to bind"),
                     param("positions", "ARRAY<BIGINT>", "Array of parameter positions"),
                     optional_param("logging_level", "FEATURE", "Logging level configuration")},
                    returns("FEATURE", "A prepared statement feature ready for execution"))},
                .notes = bullets({
                    "The inputs are bound when the statement is prepared.",
                    "The positions say where each input is used.",
                    "The logging level sets how verbose execution is.",
                }),
            }));
    });

    // The formula arrives as a VARCHAR, whose own type says nothing of what it evaluates to, so
    // the expected type is a second argument. This is the one entry here with a restriction:
    // OFFLINE is what declares the limit that the last note describes, so keep the two in step.
    m.add("external_sql_function", [] {
        return Fn("EVAL_CONST")
            .category(C::METAPROGRAMMING)
            .positions({"formula", "type"})
            .inference(I::DYNAMIC)
            .operator_form("format_eval_const")
            .sql(no_template)
            .restrictions({RestrictionEnum::OFFLINE})
            .doc(FunctionDoc::create({
                .description = "Returns the result of evaluating a constant formula as a literal.",
                .signatures = {doc_signature(
                    {param("formula", "VARCHAR", "A constant formula string to evaluate"),
                     param("type", "TYPE", "The expected result type")},
                    returns("VARCHAR", "The evaluated constant value as a literal"))},
                .notes = bullets({
                    "The formula must be a constant expression, without run-time dependencies.",
                    "It is evaluated once and its result becomes a literal.",
                    "The type parameter gives the expected type of the result.",
                    "Usable offline only.",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
