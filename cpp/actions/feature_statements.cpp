/*
 * Carries out the CREATE, DROP and ALTER FEATURE parts of a request against the registry store and
 * builds the status query that reports one row per feature. feature_statements collects the work
 * from the request's features and parsed actions, then hands it to apply_to_store, which alters,
 * drops and finally completes and persists the new definitions. Completion means typing,
 * dependency records, formulas and, for sources, variants, macros and prepared statements, a
 * further query generated from the definition. A failure while the store is being changed rolls
 * back the whole request. The commit happens at once unless a DeferredFeatureCommit is open on the
 * thread, in which case the store is parked there until finish() commits it or the destructor
 * rolls it back.
 */
#include "actions/feature_statements.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "actions/action_support.hpp"
#include "actions/host_calls.hpp"
#include "datamodel/expr_and_features/feature_references.hpp"
#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "datamodel/types.hpp"
#include "parser/query_text.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "registry/store.hpp"
#include "shared/enum_from_string.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/log.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "shared/sql_text.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"
#include "translator/dependencies.hpp"
#include "translator/fetch.hpp"
#include "translator/format/expression_renderer.hpp"
#include "translator/format/helpers.hpp"
#include "translator/format/query_layout.hpp"
#include "translator/query/query_assembly.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

constexpr const char* kLogger = "velmora._engine.components.actions.feature_statements";

// A template text as the module stores it: a line break, every line behind
// `indent` spaces, and a last line of `trailing` spaces.
std::string stored_template(std::initializer_list<const char*> lines, size_t indent, size_t trailing) {
    std::string out = "\n";
    for (const char* line : lines) out += std::string(indent, ' ') + line + "\n";
    return out + std::string(trailing, ' ');
}

const std::string& status_template() {
    // Neighbouring literals with no comma between them join into one template line, so a comma
    // added or lost inside the list changes where the rendered text breaks. The static is built on
    // the first call and shared by later ones.
    static const std::string text = stored_template(
        {
            "SELECT feature_name, status, message",
            "{% if language in [LanguageEnum.DUCKDB, LanguageEnum.TRINO, LanguageEnum.DATAFUSION] %}",
            "FROM (VALUES {% for feature_name, details in features_result.items() %}('{{ sanitize(feature_name, "
            "language) }}', '{{ sanitize(details[0], language) }}', '{{ sanitize(details[1], language) }}')"
            "{{ ', ' if not loop.last }}{% endfor %}) AS t(feature_name, status, message)",
            "{% elif language == LanguageEnum.BIGQUERY %}",
            "FROM UNNEST([",
            "    {% for feature_name, details in features_result.items() %}",
            "    STRUCT('{{ sanitize(feature_name, language) }}' as feature_name, '{{ sanitize(details[0], language) "
            "}}' as status, '{{ sanitize(details[1], language) }}' as message){{ ', ' if not loop.last }}",
            "    {% endfor %}",
            "]){% endif %}",
        },
        20, 16);
    return text;
}

// Rendered by variant_or_macro_check to try a VARIANT out before it is stored. Each replacement is
// declared as a typed null, so the query can be worked out without real values. With base VL.b,
// origin VL.x and replacement VL.y of type BIGINT, it declares VL.y as BIND_VALUE(NULL(BIGINT)),
// then the variant as VL.b REPLACING FEATURES VL.x WITH VL.y, and selects it. The comma after each
// declaration needs no loop.last test because the variant's own definition follows.
const std::string& variant_template() {
    static const std::string text = stored_template(
        {
            "WITH",
            "    {% for replacement_name, replacement_type in list_replacement.items() %}",
            "    {{ name(replacement_name) }} := BIND_VALUE(NULL({{ replacement_type }})),",
            "    {% endfor %}",
            "    {{ name(feature.name) }} := VARIANT(",
            "        {{ base }}",
            "        REPLACING FEATURES",
            "            {% for origin_name, origin_type in list_origin.items() %}",
            "            {{ name(origin_name) }}{{ ', ' if not loop.last }}",
            "            {% endfor %}",
            "        WITH",
            "            {% for replacement_name, replacement_type in list_replacement.items() %}",
            "            {{ name(replacement_name) }}{{ ', ' if not loop.last }}",
            "            {% endfor %}",
            "    )",
            "SELECT",
            "    {{ name(feature.name) }}",
        },
        8, 4);
    return text;
}

// Same scheme as the variant check, but a macro has to be called to be tried: the final SELECT
// applies it to its own inputs, in the order of list_inputs. Both loops run over the same mapping,
// so declared inputs and call arguments stay in step.
const std::string& macro_template() {
    static const std::string text = stored_template(
        {
            "WITH",
            "    {% for input_name, input_type in list_inputs.items() %}",
            "    {{ name(input_name) }} := BIND_VALUE(NULL({{ input_type }})),",
            "    {% endfor %}",
            "    {{ name(feature.name) }} := MACRO(",
            "        {{ base }}",
            "        USING INPUT",
            "            {% for input_name, input_type in list_inputs.items() %}",
            "            {{ name(input_name) }}{{ ', ' if not loop.last }}",
            "            {% endfor %}",
            "    )",
            "SELECT",
            "    \"{{ feature.name }}\"({% for input_name, input_type in list_inputs.items() %}{{ name(input_name) }}"
            "{{ ', ' if not loop.last }}{% endfor %})",
        },
        8, 4);
    return text;
}

// Input features are bound per input table: a position with several inputs gives a tuple on the
// left and one SELECT with as many columns, a position with one input gives a plain binding. The
// binding loop needs loop.last to place its commas, while the SELECT list ends each input with a
// comma because the base always follows as the last column.
const std::string& prepared_statement_template() {
    static const std::string text = stored_template(
        {
            "WITH",
            "    {% for position, feature_input_names_in_group in feature_input_names_grouped.items() %}",
            "        {% if feature_input_names_in_group|length > 1 %}",
            "        ({% for feature in feature_input_names_in_group %}{{ name(feature) }}{{ ', ' if not loop.last }}"
            "{% endfor %}) :=",
            "        BIND_SQL(SELECT {% for feature in feature_input_names_in_group %}\"{{ "
            "generate_new_feature_name(feature) }}\" AS {{ olvex_identifier_to_flexible_sql(feature, language) }}"
            "{{ ', ' if not loop.last }}{% endfor %} FROM INPUT_TABLE_{{ position }})",
            "        {% else %}",
            "        {{ name(feature_input_names_in_group[0]) }} :=",
            "        BIND_SQL(SELECT \"{{ generate_new_feature_name(feature_input_names_in_group[0]) }}\" AS {{ "
            "olvex_identifier_to_flexible_sql(feature_input_names_in_group[0], language) }} FROM INPUT_TABLE_{{ "
            "position }})",
            "        {% endif %}",
            "        {{ ', ' if not loop.last }}",
            "    {% endfor %}",
            "SELECT",
            "    {% for feature_input_name in feature_input_names %}",
            "    {{ name(feature_input_name) }},",
            "    {% endfor %}",
            "    {{ name(base) }} AS {{ name(feature_name) }}",
        },
        8, 4);
    return text;
}

// The generated queries name features the user named: each name is written
// the way the parser reads it back as that one name (a reserved word, a
// name with "/" or "#" quoted), never as text that could read as an
// operator or a comment.
Value name_writer() {
    // Handed to the templates as a callable, so that the quoting rule is applied at each place a
    // name is printed. An argument count other than one, or an argument that is not text, raises a
    // TypeError while the template renders.
    return Value(std::make_shared<Callable>("name", [](const ValueList& args, const Dict&) {
        if (args.size() != 1 || !args[0].is_text()) throw TypeError("name() takes one str");
        return Value(written_name(args[0].as_str()));
    }));
}

// The body of a VARIANT or MACRO as the check query writes it: a named
// feature by its name; an expression (an unnamed feature of this statement,
// which the nested request cannot look up) as its definition in parentheses.
std::string written_base(const std::string& feature_name, const LocalFeaturesPtr& local_features) {
    // The parentheses make the rendered expression a single operand, so its operators cannot
    // combine with the REPLACING FEATURES or USING INPUT text that the template writes behind it.
    ExprPtr base = get_feature_param(feature_name, "base", *local_features);
    const std::string name = base->get_value_identifier();
    if (!format::is_unnamed_feature(name)) return written_name(name);
    const format::ExpressionRenderer renderer(local_features, false);
    return "(" + format::pretty_print(renderer.render(Value(base), true)) + ")";
}

// The answer is used in two ways: feature_statements accepts at most one such definition per
// request, and fill_dependencies follows the references of such a definition when it records what
// is read.
bool is_persisted_alone(const std::string& function) {
    return function == "VARIANT" || function == "MACRO" || function == "PREPARED_STATEMENT";
}

// Missing properties, a missing mode and any other mode all mean that the feature lives for the
// request only. The test is applied twice: to pick the request's definitions, and again to pick
// what goes to the store after the dependency walk has added further features.
bool is_persistent(const Feature& feature) {
    if (!feature.properties) return false;
    const Value* mode = feature.properties->get(Value("mode_temporary"));
    return mode && *mode == Value("PERSISTENT");
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// A mapping's entry, whether the mapping is the engine's or a host object.
bool entry_of(const Value& mapping, const Value& key, Value& out) {
    // For an engine dict, out is written only when the key is found. A value that is neither a
    // dict nor an object gives false, so callers can pass a None or an unexpected result without
    // testing its type first.
    if (mapping.is_dict()) {
        const Value* found = mapping.as_dict().get(key);
        if (!found) return false;
        out = *found;
        return true;
    }
    return mapping.is_object() && mapping.as_object()->get_item(key, out);
}

// An absent key and a key holding None look the same to the caller; use entry_of where the
// difference matters.
Value entry_or_none(const Value& mapping, const char* key) {
    Value out;
    return entry_of(mapping, Value(key), out) ? out : Value();
}

// The names a feature expression of a DROP or ALTER statement denotes.
std::vector<std::string> expand_feature_expression(const std::string& expression) {
    // Expressions are expanded one at a time, so an empty result can be reported against the very
    // expression that produced it, as the drop step does.
    Value names = call_host_function(kActionUtilsModule, "feature_expressions_to_feature_names",
                                     {Value::list({Value(expression)})});
    return names_of(names, "the feature names of an expression");
}

// Runs an Olvex text as a nested request one output level deeper.
Value nested_request(const std::string& query, LanguageEnum language, const std::string& reference,
                     bool query_by_keyword) {
    // query_by_keyword decides only how the text is passed: as the first positional argument, as
    // the variant and macro checks do, or under the key "query", as the prepared statement does.
    // The other arguments go by keyword in both cases.
    Dict kwargs;
    ValueList args;
    if (query_by_keyword)
        kwargs.set(Value("query"), Value(query));
    else
        args.push_back(Value(query));
    kwargs.set(Value("language"), enum_value(language));
    kwargs.set(Value("debug_mode"), Value(false));
    kwargs.set(Value("reference"), Value(reference));
    return call_host_function(kOrchestratorModule, "safe_query_vl_helper", args, kwargs);
}

// name -> details, a repeated name keeping its first place and its last details.
using NamedDetails = Dict;

void outcomes_into(Dict& merged, const FeatureOutcomes& outcomes) {
    for (const auto& [name, outcome] : outcomes)
        merged.set(Value(name), Value::tuple({Value(outcome.status), Value(outcome.message)}));
}

// A copy of an engine error with the credentials its texts hold masked: what
// a failure around a source connection may show or log.
[[noreturn]] void rethrow_masked(const EngineException& error, const ShownSecrets& secrets) {
    // The error is rebuilt rather than changed, since it arrives as a const reference. Code and
    // location are carried over as they are; the message and the string values among the
    // extensions pass through the mask.
    std::string message = masked_text(error.message(), secrets);
    Value extensions = error.extensions();
    if (extensions.is_dict()) {
        Value masked = Value::dict();
        for (const auto& [key, value] : extensions.as_dict().items())
            masked.as_dict().set(key, value.is_str() ? Value(masked_text(value.as_str(), secrets)) : value);
        extensions = masked;
    }
    // The class is part of what callers see, so a UserException stays one and any other engine
    // error leaves as an ApplicationException. Throwing the base type here would lose that
    // distinction.
    if (dynamic_cast<const UserException*>(&error))
        throw UserException(error.code(), message, error.location(), extensions);
    throw ApplicationException(error.code(), message, error.location(), extensions);
}

bool is_empty_configuration(const Value& value) {
    if (value.is_float() && std::isnan(value.as_double())) return true;  // a null through a data frame
    return !value.truthy();
}

// The configuration value of the only row, or the inner refusal.
Value single_configuration(const Value& rows, const std::string& feature_name) {
    // The rows may be an engine sequence or a host object that can be iterated; anything else
    // leaves items empty and is refused like an empty result. The value is looked up under the
    // feature's name, because the query selects that one feature. For feature VL.s, one row
    // {"VL.s": "{...}"} gives the text, while zero rows, two rows or an empty value throw.
    ValueList items;
    if (rows.is_sequence())
        items = rows.items();
    else if (rows.is_object())
        rows.as_object()->iterate(items);
    Value value;
    if (items.size() != 1 || !entry_of(items[0], Value(feature_name), value) || is_empty_configuration(value))
        throw ApplicationException("DYNAMIC-QUERY-FAILED-SOURCES", "Number of lines is not 1");
    return value;
}

// The type text is printed into NULL(...) in the check queries, where a missing type would give
// broken text, so an unknown type is refused here with the feature's name.
std::string serialized_olvex_type(const std::string& name, const LocalFeatures& local_features) {
    TypePtr type = get_feature_type(name, local_features);
    if (!type)
        throw ApplicationException("FEATURE-TYPE-UNKNOWN", "The feature " + name + " has no type to write");
    return type->serialize(LanguageEnum::OLVEX);
}

// Shared by variants and macros, which differ in the template, the parameter lists and the
// reference label. The base is written once for both, then the query is rendered and run as a
// nested request. apply_to_store calls this for the check alone and keeps nothing of the returned
// response.
Value variant_or_macro_check(const std::string& feature_name, const LocalFeaturesPtr& local_features, bool variant) {
    FeaturePtr feature = get_feature(feature_name, *local_features);
    const std::string base = written_base(feature_name, local_features);
    auto details_of = [&](const char* param) {
        return list_details_from_list_exprs(
            get_feature_param(feature_name, param, *local_features)->get_inner_exprs(local_features.get()));
    };
    Dict params;
    params.set(Value("feature"), Value(feature));
    params.set(Value("base"), Value(base));
    params.set(Value("name"), name_writer());
    if (variant) {
        // A query may put a literal or an expression in place of a feature; a
        // stored variant is checked with each replacement declared as a
        // feature of its own stored type, so only features can stand there.
        const Value replacements =
            get_feature_param(feature_name, "replacement", *local_features)->get_inner_exprs(local_features.get());
        // Items that are not expressions, and identifiers of named features, pass through this
        // loop. A literal 3 is refused as "the literal 3", a literal text abc as "the literal
        // 'abc'", and an unnamed feature is shown as its rendered expression, because its
        // generated name would mean nothing to the user. The check comes before details_of, which
        // would otherwise look up a type for something that is not a stored feature.
        for (const Value& item : replacements.is_sequence() ? replacements.items() : ValueList{}) {
            auto expr = std::dynamic_pointer_cast<Expr>(item.is_object() ? item.as_object() : nullptr);
            if (!expr) continue;
            std::string shown;
            if (expr->is_literal()) {
                const Value value = expr->get_value();
                shown = "the literal " + (value.is_text() ? "'" + value.as_str() + "'" : py_str(value));
            } else if (expr->is_identifier() && format::is_unnamed_feature(expr->get_value_identifier())) {
                const format::ExpressionRenderer renderer(local_features);
                shown = "the expression " + format::pretty_print(renderer.render(item, true));
            } else {
                continue;
            }
            throw UserException("EXPR-IS-NOT-AN-IDENTIFIER",
                                "A stored VARIANT replaces features with features, not with " + shown + ".",
                                param_name_to_location(feature_name, "replacement", local_features.get()));
        }
        params.set(Value("list_origin"), details_of("origin"));
        params.set(Value("list_replacement"), details_of("replacement"));
    } else {
        params.set(Value("list_inputs"), details_of("inputs"));
    }
    const std::string query = TemplateCompiled(variant ? variant_template() : macro_template()).render(params);
    Value response =
        nested_request(query, LanguageEnum::DUCKDB, variant ? "persistence_variant" : "persistence_macro", false);
    return make_dict({{"response", response}});
}

// Brings a type to the form kept in the schemas: cut at the first '#', lower-cased, then stripped.
// "VARCHAR #x" becomes "VARCHAR ", then "varchar ", then "varchar"; stripping has to come after
// the cut to catch the blank that stood before the '#'. A None type is refused, which is where an
// input or output without a known type ends.
std::string normalize_schemas_types(const Value& data_type) {
    if (data_type.is_none())
        throw UserException("SCHEMA-TYPES-SHOULD-NOT-BE-NONE", "data_type is None for input_schema or output_schema");
    std::string text = data_type.as_str();
    size_t hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    const std::string lowered = to_lower(text);
    return std::string(strip_unicode_space(lowered));
}

}  // namespace

// ------------------------------------------------------------------ additional data

Value list_details_from_list_exprs(const Value& list_inputs) {
    // Types are looked up against an empty container, so a definition written in the same request
    // is not seen here. A name without a type fails in serialized_olvex_type.
    const LocalFeatures registry_only;
    Value out = Value::dict();
    ValueList items;
    if (list_inputs.is_sequence()) items = list_inputs.items();
    for (const Value& item : items) {
        auto expr = std::dynamic_pointer_cast<Expr>(item.is_object() ? item.as_object() : nullptr);
        if (!expr) throw TypeError("list_inputs must hold Expr, not " + item.type_name());
        const std::string name = expr->get_value_identifier();
        // A repeated name is declared once, at its first place: inputs VL.x, VL.y, VL.x give the
        // mapping VL.x, VL.y. The templates turn each entry into a declaration, and a second entry
        // would define the same name twice.
        if (out.as_dict().contains(Value(name))) continue;
        out.as_dict().set(Value(name), Value(serialized_olvex_type(name, registry_only)));
    }
    return out;
}

Value generate_additional_data_for_variant(const std::string& feature_name, const LocalFeaturesPtr& local_features) {
    return variant_or_macro_check(feature_name, local_features, true);
}

Value generate_additional_data_for_macro(const std::string& feature_name, const LocalFeaturesPtr& local_features) {
    return variant_or_macro_check(feature_name, local_features, false);
}

// Obtains a source's configuration by evaluating it: the feature is selected as if a user had
// queried it, the resulting DuckDB SQL is run, and the single value that comes back is the
// configuration. local_features must hold the source and whatever its definition reads from the
// request.
Value generate_additional_data_for_sources(const std::string& feature_name, const LocalFeaturesPtr& local_features) {
    auto query_attributes = std::make_shared<QueryAttributes>();
    query_attributes->set_clause("select", Value(feature_names_to_expr({feature_name})));
    FetchSqlQueryArgs args;
    args.query_attributes = query_attributes;
    args.local_features_specific = local_features;
    args.language = LanguageEnum::DUCKDB;
    args.reference = "data_for_sources";
    // The configuration is computed on the engine's own connection, from the
    // credentials themselves; it is stored encrypted.
    args.credentials_inline = true;
    const std::string dynamic_query = fetch_sql_query(args)->query;
    // The two try blocks are needed as a pair. An exception thrown from the inner handler is
    // caught by the enclosing try, so the outer handler logs and nests the masked copy. With both
    // handlers on one try, the masked error would leave without being logged or wrapped.
    try {
        try {
            Value rows = call_host_function(kActionUtilsModule, "query_duckdb", {Value(dynamic_query)});
            return make_dict({{"config_as_json", single_configuration(rows, feature_name)}});
        } catch (const EngineException& error) {
            // The SQL holds the connection's settings, its credentials among
            // them: what the failure carries on is masked.
            rethrow_masked(error, secrets_of(local_features->get(feature_name).get(), local_features.get()));
        }
    } catch (...) {
        log(kLogger, LogLevel::ERROR, "Dynamic query for source feature failed",
            make_dict({{"feature_name", Value(feature_name)}}), true);
        // throw_with_nested attaches the exception being handled, so it has to stay inside the
        // catch block. Callers see the general message with the feature's name and can unwrap the
        // cause.
        std::throw_with_nested(ApplicationException(
            "DYNAMIC-QUERY-FAILED-SOURCES", "Failed to retrieve configuration for source feature '" + feature_name + "'."));
    }
}

// Turns a prepared statement into what is stored for it: the Olvex query with its inputs bound to
// input tables, the SQL a nested request makes of that query, and the column names and types going
// in and out. The nested request has to succeed in giving those details before the output schema
// can be read.
Value generate_additional_data_for_prepared_statement(const std::string& feature_name,
                                                      const LocalFeaturesPtr& local_features) {
    const LocalFeatures& lf = *local_features;
    FeaturePtr feature = get_feature(feature_name, lf);
    // The suffix is derived from the statement's name, so the same statement gets the same column
    // names each time it is generated. If the suffix were 1A2B3C4D, input VL.price would become
    // price_1A2B3C4D: the text up to the last dot is dropped and the suffix added. A name without
    // a dot is kept whole. The lambda holds its own copy of the suffix because it is also stored
    // in the template callable.
    std::string rewrite_id = to_upper(sha256_hex(feature_name).substr(0, 8));
    auto new_feature_name = [rewrite_id](const std::string& name) {
        size_t dot = name.rfind('.');
        return (dot == std::string::npos ? name : name.substr(dot + 1)) + "_" + rewrite_id;
    };
    const std::string base = get_feature_param(feature_name, "base", lf)->get_value_identifier();
    const std::vector<std::string> input_names =
        names_of(get_feature_param(feature_name, "inputs", lf)->get_inner_values(&lf), "the inputs");
    ExprPtr logging = feature->param("logging_level");
    // Written as a name or, as the formatter prints it, as a quoted text.
    Value logging_level;
    // When the parameter is absent or empty, logging_level stays None and is stored as such in the
    // details.
    if (logging && logging->is_not_empty())
        logging_level = Value(logging->is_identifier() ? logging->get_value_identifier() : logging->get_value_str());

    // position -> the inputs at that position, positions in first-seen order
    Value grouped = Value::dict();
    Value positions = get_feature_param(feature_name, "positions", lf)->get_inner_values(&lf);
    const ValueList position_items = positions.is_sequence() ? positions.items() : ValueList();
    // Inputs and positions are paired by index. Inputs VL.x, VL.y, VL.z with positions 1, 2, 1
    // give {1: [VL.x, VL.z], 2: [VL.y]}, so INPUT_TABLE_1 supplies two columns and INPUT_TABLE_2
    // one. The grouping drives both the bindings in the query and input_schema, which keeps the
    // two in the same column order.
    for (size_t i = 0; i < input_names.size() && i < position_items.size(); ++i)
        grouped.as_dict().get_or_add(position_items[i], Value::list()).items().push_back(Value(input_names[i]));

    Dict input_types;
    // Every input gets an entry, None when its type is unknown. The schema loop below dereferences
    // the lookup without a test and relies on this; the None itself is refused by
    // normalize_schemas_types.
    for (const auto& name : input_names) {
        TypePtr type = get_feature_type(name, lf);
        input_types.set(Value(name), type ? Value(type->serialize(LanguageEnum::OLVEX)) : Value());
    }

    Dict params;
    params.set(Value("feature_name"), Value(feature_name));
    params.set(Value("base"), Value(base));
    params.set(Value("feature_input_names"), names_value(input_names));
    params.set(Value("name"), name_writer());
    params.set(Value("feature_input_names_grouped"), grouped);
    params.set(Value("generate_new_feature_name"),
               Value(std::make_shared<Callable>("generate_new_feature_name",
                                                [new_feature_name](const ValueList& args, const Dict&) {
                                                    if (args.size() != 1 || !args[0].is_text())
                                                        throw TypeError("generate_new_feature_name() takes one str");
                                                    return Value(new_feature_name(args[0].as_str()));
                                                })));
    params.set(Value("olvex_identifier_to_flexible_sql"),
               Value(std::make_shared<Callable>(
                   "olvex_identifier_to_flexible_sql", [](const ValueList& args, const Dict&) {
                       if (args.size() != 2 || !args[0].is_text() || !args[1].is_text())
                           throw TypeError("olvex_identifier_to_flexible_sql() takes a name and a language");
                       return Value(olvex_identifier_to_flexible_sql(args[0].as_str(),
                                                                     enum_from_string<LanguageEnum>(args[1].as_str())));
                   })));
    // The language here, the one of the nested request and the one given to postprocess_query_sql
    // have to agree: the column names are written for this dialect, and the SQL is then generated
    // and finished for it.
    params.set(Value("language"), enum_value(LanguageEnum::DATAFUSION));
    const std::string query = TemplateCompiled(prepared_statement_template()).render(params);

    Value response = nested_request(query, LanguageEnum::DATAFUSION, "persistence_prepared_statement", true);

    Value input_schema = Value::dict();
    for (const auto& [position, names] : grouped.as_dict().items()) {
        // Table and column names are the lower-case forms of those the template writes. Input VL.x
        // of type BIGINT at position 1, with suffix 1A2B3C4D, stands in the query as x_1A2B3C4D of
        // INPUT_TABLE_1 and here as ("x_1a2b3c4d", "bigint") under "input_table_1". A change to
        // new_feature_name reaches both sides, but a change to the table prefix has to be made in
        // both places.
        Value& table = input_schema.as_dict().get_or_add(Value("input_table_" + py_str(position)), Value::list());
        for (const Value& name : names.items())
            table.items().push_back(Value::tuple({Value(to_lower(new_feature_name(name.as_str()))),
                                                  Value(normalize_schemas_types(*input_types.get(name)))}));
    }

    Value details = call_host_function(kOrchestratorModule, "get_details_from_response", {response});
    // A missing entry reads as None. Without query_outputs the output schema is an empty list; an
    // entry that is not a pair raises a TypeError before its two items are read.
    Value query_sql = entry_or_none(details, "query_sql");
    Value query_outputs = entry_or_none(details, "query_outputs");
    Value output_schema = Value::list();
    ValueList outputs;
    if (query_outputs.is_sequence()) outputs = query_outputs.items();
    for (const Value& pair : outputs) {
        if (!pair.is_sequence() || pair.items().size() != 2)
            throw TypeError("query_outputs must hold (name, type) pairs, not " + pair.type_name());
        output_schema.items().push_back(Value::tuple({Value(to_lower(pair.items()[0].as_str())),
                                                      Value(normalize_schemas_types(pair.items()[1]))}));
    }
    Value processed = call_host_function(kActionUtilsModule, "postprocess_query_sql",
                                         {enum_value(LanguageEnum::DATAFUSION), query_sql});
    return make_dict({{"prepared_statement_details",
                       make_dict({{"query_olvex", Value(query)},
                                  {"query_sql", processed},
                                  {"input_schema", input_schema},
                                  {"output_schema", output_schema},
                                  {"logging_level", logging_level}})}});
}

// ------------------------------------------------------------------ the action

namespace {

// The features a definition reads, each with its distance (1 when read
// directly), for the store's dependency records: the drop refusals and the
// unnamed features stored with a definition rest on them. A definition whose
// dependencies were already worked out keeps them.
void fill_dependencies(Feature& feature, LocalFeatures& container) {
    // A breadth-first walk, one level per round of the outer loop. If the feature reads VL.b and
    // VL.c, and only VL.b is in the container and reads VL.d, the result is VL.b at 1, VL.c at 1
    // and VL.d at 2.
    if (feature.dependencies) return;
    auto depths = std::make_shared<Dict>();
    std::vector<std::string> frontier{feature.name};
    for (int64_t depth = 1; !frontier.empty(); ++depth) {
        std::vector<std::string> next;
        for (const auto& name : frontier) {
            if (name != feature.name && !container.contains(name)) continue;  // a stored feature: its own records hold the rest
            // A variant, macro or prepared statement reads the features it
            // names only when they are followed: recorded all the same, so
            // that none of them is dropped from under it.
            const bool follow = is_persisted_alone(get_feature_function(name, container));
            for (const auto& dependency : compute_direct_dependencies(name, container, nullptr, follow)) {
                // Since levels are visited in order, the first distance recorded for a name is its
                // shortest, and later encounters are ignored. The same test ends the walk when
                // definitions refer to each other, and keeps the feature out of its own
                // dependencies.
                if (dependency == feature.name || depths->contains(Value(dependency))) continue;
                depths->set(Value(dependency), Value(static_cast<long long>(depth)));
                next.push_back(dependency);
            }
        }
        frontier = std::move(next);
    }
    // Assigned only once the walk is complete, so an exception on the way leaves the feature
    // without a partial record. A feature that reads nothing gets an empty map, which still counts
    // as worked out on the next call.
    feature.dependencies = depths;
}

// The definitions that IF NOT EXISTS will skip because a complete one of the
// name is stored, with the unnamed parts that only they use. The stored
// definition stays in force, and it is the one the request's other
// definitions read once stored: they are typed, and stored, against it, not
// against the text the request wrote. A half-stored feature is left to the
// store, which refuses it.
std::vector<std::string> skipped_as_stored(RegistryStore& store,
                                           const std::vector<std::pair<std::string, FeaturePtr>>& to_persist,
                                           const Dict& persist_map) {
    // Suppose VL.a is IF NOT EXISTS, already stored, and uses UNNAMED_1 and UNNAMED_2, while a new
    // VL.b uses UNNAMED_2. The result is VL.a and UNNAMED_1; UNNAMED_2 stays because VL.b still
    // needs it.
    std::vector<std::string> skipped;
    for (const auto& [name, feature] : to_persist) {
        if (starts_with(name, "UNNAMED") || !feature->properties) continue;
        const Value* mode = feature->properties->get(Value("mode_overwrite"));
        if (mode && *mode == Value("IF_NOT_EXISTS") && store.get_feature(name)) skipped.push_back(name);
    }
    if (skipped.empty()) return skipped;
    // This container holds the skipped definitions too, since the walk has to read them to find
    // the unnamed parts they use.
    const LocalFeatures request(persist_map);
    // The unnamed parts that the given definitions reach, through unnamed parts only.
    auto unnamed_reached = [&request](std::vector<std::string> frontier) {
        // A part joins the frontier only when it is newly inserted, so a part shared by several
        // definitions is walked once and the loop ends even if parts refer to each other. The
        // starting names themselves are not in the result.
        std::unordered_set<std::string> reached;
        while (!frontier.empty()) {
            const std::string name = std::move(frontier.back());
            frontier.pop_back();
            for (const auto& dependency : compute_direct_dependencies(name, request, nullptr, false))
                if (starts_with(dependency, "UNNAMED") && request.contains(dependency) &&
                    reached.insert(dependency).second)
                    frontier.push_back(dependency);
        }
        return reached;
    };
    std::vector<std::string> kept;
    for (const auto& [name, feature] : to_persist)
        if (!starts_with(name, "UNNAMED") && std::find(skipped.begin(), skipped.end(), name) == skipped.end())
            kept.push_back(name);
    // Both sets are computed before the loop below appends to skipped. An unnamed part that
    // neither side reaches is left in the request.
    const std::unordered_set<std::string> used_by_kept = unnamed_reached(kept);
    const std::unordered_set<std::string> used_by_skipped = unnamed_reached(skipped);
    for (const auto& [name, feature] : to_persist)
        if (used_by_skipped.count(name) && !used_by_kept.count(name)) skipped.push_back(name);
    return skipped;
}

// The request read the stored features its new definitions use while it
// built them; another request may have dropped one and committed since, its
// check of dependants unable to see these definitions. Asked once they are
// written (the store holds the read features against a drop from then on),
// so that no definition is stored reading a feature that no longer exists.
void refuse_if_read_features_gone(RegistryStore& store, const LocalFeatures& written,
                                  const FeatureOutcomes& persisted) {
    std::vector<std::string> read;
    for (const auto& [name, outcome] : persisted) {
        // Outcomes other than CREATED and REPLACED wrote no definition, so what those features
        // read does not matter here.
        if (outcome.status != "CREATED" && outcome.status != "REPLACED") continue;
        FeaturePtr feature = written.get(name);
        if (!feature || !feature->dependencies) continue;
        for (const auto& [dependency, depth] : feature->dependencies->items()) {
            if (!dependency.is_text()) continue;
            const std::string& used = dependency.as_str();
            // Names that are part of the same write are left out, as are names without the "VL."
            // prefix. Each remaining name is kept once, so the store is asked about it a single
            // time however many new definitions read it.
            if (starts_with(used, "VL.") && !written.contains(used) &&
                std::find(read.begin(), read.end(), used) == read.end())
                read.push_back(used);
        }
    }
    // The definitions are already written at this point but not committed. The exception travels
    // up to feature_statements, whose handler rolls them back together with the request's
    // alterations and drops.
    for (const auto& name : read)
        if (!store.is_feature(name))
            throw UserException("FEATURE-NOT-FOUND", "Feature feature_name=" + py_repr(Value(name)) +
                                                         " was dropped while features that read it were being created.");
}

// Steps 8 to 10: alterations, drops, then the new definitions, completed
// before they are stored.
void apply_to_store(RegistryStore& store, const NamedDetails& to_alter, const NamedDetails& to_drop,
                    const std::vector<std::pair<std::string, FeaturePtr>>& to_persist,
                    const std::vector<std::string>& alone, const std::string& alone_mode, LanguageEnum language,
                    FeatureOutcomes& altered, FeatureOutcomes& dropped, FeatureOutcomes& persisted) {
    // The store is changed here without a commit; the caller decides between commit and rollback.
    // Drops run before the new definitions, so the names a request frees are gone from the store
    // when its creations arrive. The outcome lists are filled as each stage ends, and an empty
    // stage leaves its list empty and calls nothing.
    if (!to_alter.empty()) {
        altered = store.alter_features(to_alter);
        add_output_data("features_altered", outcomes_to_value(altered));
    }
    if (!to_drop.empty()) {
        dropped = store.drop_features(to_drop);
        add_output_data("features_dropped", outcomes_to_value(dropped));
    }

    // 10. new definitions, completed before they are stored
    if (!to_persist.empty()) {
        // Includes the definitions that may be skipped, unlike persist_map below. Leaving them out
        // of persist_map makes a reference to such a name resolve to the stored feature while the
        // others are prepared.
        Dict request_map;
        for (const auto& [name, feature] : to_persist) request_map.set(Value(name), Value(feature));
        const std::vector<std::string> skipped = skipped_as_stored(store, to_persist, request_map);
        auto is_skipped = [&skipped](const std::string& name) {
            return std::find(skipped.begin(), skipped.end(), name) != skipped.end();
        };
        Dict persist_map;
        std::vector<std::string> names, formula_names;
        for (const auto& [name, feature] : to_persist) {
            if (is_skipped(name)) continue;
            persist_map.set(Value(name), Value(feature));
            names.push_back(name);
            if (!starts_with(name, "UNNAMED")) formula_names.push_back(name);
        }
        // What the store reports for a definition it skips, for those that
        // never reach it.
        auto add_skipped = [&] {
            // Has to run after persist_features, whose result is assigned to persisted and would
            // overwrite rows added earlier. The search for an existing row prevents a second one
            // for a name the store has already reported.
            for (const auto& name : skipped) {
                if (starts_with(name, "UNNAMED")) continue;
                const bool reported = std::any_of(persisted.begin(), persisted.end(),
                                                  [&name](const auto& outcome) { return outcome.first == name; });
                if (!reported) persisted.emplace_back(name, FeatureOutcome{"SKIPPED", "Feature skipped as already exists"});
            }
        };
        // When the whole set is skipped there is nothing to prepare or write, but the features
        // still get their SKIPPED rows.
        if (names.empty()) {
            add_skipped();
            add_output_data("features_persisted", outcomes_to_value(persisted));
            return;
        }
        auto prepared = std::make_shared<LocalFeatures>(persist_map);
        prepared->set_language(language);
        prepared->set_final_nodes(names_value(names));
        // A variant, macro or prepared statement is typed after the features
        // it names, so those are walked to as well. The stored features the
        // walk brings in keep their unnamed parts apart from the new ones.
        prepared->keep_unnamed_apart = true;
        // The language and the final nodes must be set before this walk, which starts from them.
        // keep_unnamed_apart is switched on for this call alone and reset straight after.
        prepared->compute_features_per_layer(nullptr, holds_feature_references(*prepared));
        prepared->keep_unnamed_apart = false;

        Dict persistent;
        // The walk may have added features that the definitions merely read, so the persistent
        // ones are picked out again. Dependencies are worked out against prepared, which still
        // holds those other features, before the smaller container is built.
        for (auto& [name, feature] : prepared->all_items())
            if (feature && is_persistent(*feature)) {
                fill_dependencies(*feature, *prepared);
                persistent.set(Value(name), Value(feature));
            }
        auto to_store = std::make_shared<LocalFeatures>(persistent);

        // The formula language and final nodes are set on a clone, and the resulting texts are
        // written back to the features of to_store. Formulas are made for named features only;
        // unnamed parts are stored without one being set here.
        LocalFeaturesPtr show_formula = to_store->clone();
        show_formula->set_language(language);
        show_formula->set_final_nodes(names_value(formula_names));
        Value formulas = create_formula(formula_names, show_formula);
        for (const auto& [name, formula] : formulas.as_dict().items()) {
            FeaturePtr feature = to_store->get(name.as_str());
            if (feature) feature->formula = remove_enclosing_parentheses(remove_unnecessary_parentheses(formula.as_str()));
        }

        for (auto& [name, feature] : to_store->all_items())
            if (is_source_connection(feature->function)) {
                // The configuration is computed against prepared rather than to_store, because a
                // source may read features of the request that are not persistent themselves.
                Value data = generate_additional_data_for_sources(name, prepared);
                feature->computed_properties.own()->set(Value("config_as_json"), entry_or_none(data, "config_as_json"));
            }

        // feature_statements has refused two or more such definitions, so alone holds none or one
        // here. If it is skipped, the stored definition stays in force and the new text is not
        // checked. This stage comes before persist_features, so a definition whose check throws is
        // never written.
        if (alone.size() == 1 && !is_skipped(alone.front())) {
            const std::string& name = alone.front();
            FeaturePtr feature = to_store->get(name);
            if (alone_mode == "VARIANT" || alone_mode == "MACRO") {
                if (alone_mode == "VARIANT")
                    generate_additional_data_for_variant(name, prepared);
                else
                    generate_additional_data_for_macro(name, prepared);
                // A variant or macro has no generated data to keep, and its computed properties
                // are replaced by an empty map. A prepared statement, in contrast, stores the
                // details generated for it, or an empty map when the result has no such entry.
                if (feature) feature->computed_properties = std::make_shared<Dict>();
            } else if (alone_mode == "PREPARED_STATEMENT") {
                Value data = generate_additional_data_for_prepared_statement(name, prepared);
                Value details;
                if (!entry_of(data, Value("prepared_statement_details"), details)) details = Value::dict();
                if (feature) feature->computed_properties.own()->set(Value("prepared_statement_details"), details);
            }
        }

        persisted = store.persist_features(to_store);
        refuse_if_read_features_gone(store, *to_store, persisted);
        add_skipped();
        add_output_data("features_persisted", outcomes_to_value(persisted));
    }

}

}  // namespace


namespace {

// Head of a chain of open scopes, one chain per thread. Work done on another thread does not see a
// scope opened here and commits at once.
thread_local DeferredFeatureCommit* innermost_deferred_commit = nullptr;

// On failure the store is rolled back first, so no half-finished transaction stays open on it; the
// cause is then logged and nested in an ApplicationException.
void commit_feature_work(RegistryStore& store) {
    try {
        store.commit();
    } catch (...) {
        store.rollback();
        log(kLogger, LogLevel::ERROR, "Failed to commit DROP/ALTER/CREATE FEATURE transaction", Value::dict(), true);
        std::throw_with_nested(ApplicationException("FEATURE-TRANSACTION-FAILED",
                                                    "Failed to complete feature operation due to a database error."));
    }
}

}  // namespace

// Opening a scope remembers the one that was innermost and takes its place. Scopes therefore have
// to be closed in reverse order and on the thread that opened them, which holds for local
// variables.
DeferredFeatureCommit::DeferredFeatureCommit() : outer_(innermost_deferred_commit) {
    innermost_deferred_commit = this;
}

// A store still pending means that finish() was not reached, so the request failed and its work is
// undone. Errors of the rollback are logged and swallowed: a destructor is noexcept by default,
// and an exception leaving it would end the process.
DeferredFeatureCommit::~DeferredFeatureCommit() {
    innermost_deferred_commit = outer_;
    if (!pending_) return;
    try {
        pending_->rollback();
    } catch (...) {
        log(kLogger, LogLevel::ERROR, "Rollback of the feature statements of a failed request failed", Value::dict(),
            true);
    }
}

void DeferredFeatureCommit::finish() {
    if (!pending_) return;
    // The pending store is taken out before the commit. If the commit throws, commit_feature_work
    // has already rolled back, and the destructor then finds nothing left to undo.
    RegistryStorePtr store = std::move(pending_);
    pending_ = nullptr;
    commit_feature_work(*store);
}

// features_result maps each feature name to a pair whose items are the status and the message, as
// outcomes_into builds it. The template prints the values inside quotes, so each passes through
// sanitize for the target language; LanguageEnum is supplied because the template compares the
// language with its members.
std::string feature_statements_status_query(const Value& features_result, LanguageEnum language) {
    Dict params;
    params.set(Value("features_result"), features_result);
    params.set(Value("sanitize"), sanitize_function());
    params.set(Value("language"), enum_value(language));
    params.set(Value("LanguageEnum"), language_enum_object());
    return TemplateCompiled(status_template()).render(params);
}

// Steps 1 to 5 gather the work and raise the refusals that need no store, so a rejected request
// leaves the store unchanged. Store changes begin at step 8 inside one try block, and the status
// rows are written only after the commit has been made or handed to a scope.
void feature_statements(const AntlrActions& actions, const Value& /*used_global_properties*/, bool is_explain_only,
                        LanguageEnum language, const GetFeatureDetailsFromAntlrActionsOutput& feature_details) {
    // 1. the persistent definitions of the request, in container order
    std::vector<std::pair<std::string, FeaturePtr>> to_persist;
    const LocalFeaturesPtr& request_features = feature_details.local_features;
    if (request_features)
        for (auto& [name, feature] : request_features->all_items())
            if (feature && is_persistent(*feature)) to_persist.emplace_back(name, feature);

    // 2. permission, asked of a bound identity only
    if (!to_persist.empty()) {
        Value identity = get_user_context();
        if (identity.is_object() && !identity.as_object()->call_method("allow_persistence", {}, Dict()).truthy())
            throw UserException("PERSIST-NOT-ALLOWED", "Current identity is not allowed to persist features");
    }

    // 3. at most one definition stored on its own
    std::vector<std::string> alone;
    std::string alone_mode;
    for (const auto& [name, feature] : to_persist)
        if (is_persisted_alone(feature->function)) {
            alone.push_back(name);
            alone_mode = feature->function;
        }
    // Ordinary features may accompany a single VARIANT, MACRO or PREPARED_STATEMENT; only a second
    // one of these is refused. Past this point alone_mode, overwritten in the loop, is the
    // function of the one name in alone.
    if (alone.size() >= 2)
        throw UserException("CREATE-FEATURE-INDEPENDANTLY",
                            "Features of type VARIANT, MACRO or PREPARED_STATEMENT must be persisted independently: " +
                                py_repr(names_value(alone)));

    // 4. drops
    NamedDetails to_drop;
    for (const AntlrActionPtr& action : actions.where_type(OlvexActionType::DROP_FEATURES).actions) {
        const std::string expression = action->get(Value("features_expression")).as_str();
        // Refused before the expansion, which would turn this listing into the names of all
        // features and drop them.
        if (expression == "*(FEATURES)")
            throw UserException("DROP-FEATURES-WITHOUT-SPECIFICATIONS",
                                "You cannot DROP FEATURES without any specifications.");
        const Value if_exists = action->get(Value("if_exists"));
        const std::vector<std::string> names = expand_feature_expression(expression);
        // This covers an expression that expands to no names. With IF EXISTS it becomes a warning
        // and the next drop is read; without it the request fails. A name that was written out but
        // is not stored takes another path: it enters to_drop, and its if_exists flag goes to the
        // store.
        if (names.empty()) {
            const std::string message = "No features found in expression: " + expression;
            if (!if_exists.truthy()) throw UserException("DROP-FEATURES-EXPRESSION-EMPTY", message);
            add_output_warning(make_dict({{"code", Value("DROP-FEATURES-EXPRESSION-EMPTY")}, {"message", Value(message)}}));
            continue;
        }
        // If two drops name the same feature, the flags of the later one replace those of the
        // earlier, and the feature is dropped once.
        for (const auto& name : names)
            to_drop.set(Value(name), make_dict({{"if_exists", if_exists}, {"if_possible", action->get(Value("if_possible"))}}));
    }

    // 5. alterations
    NamedDetails to_alter;
    for (const AntlrActionPtr& action : actions.where_type(OlvexActionType::ALTER_FEATURES).actions) {
        // An expression that expands to no names adds nothing here, whereas the drop step above
        // warns or refuses.
        for (const auto& name : expand_feature_expression(action->get(Value("features_expression")).as_str()))
            to_alter.set(Value(name), make_dict({{"if_exists", action->get(Value("if_exists"))},
                                                 {"alterations", action->get(Value("alterations"))},
                                                 {"positions", action->get(Value("positions"))}}));
    }

    // 6. nothing asked of the catalogue
    if (to_persist.empty() && to_drop.empty() && to_alter.empty()) return;

    // 7. the store
    RegistryStorePtr store = current_registry_store();
    // Asked for only after the early return, so a request without feature statements works where
    // no store is active.
    if (!store)
        throw ApplicationException(
            "NO-REGISTRY-STORE",
            "DROP/ALTER/CREATE FEATURE requires an active registry store (set via registry_store_scope).");

    // 8-10. Once the store holds part of the request's work, a failure rolls
    // the whole of it back: a later commit by the host must not store a
    // drop whose request failed.
    FeatureOutcomes altered, dropped, persisted;
    try {
        apply_to_store(*store, to_alter, to_drop, to_persist, alone, alone_mode, language, altered, dropped, persisted);
    } catch (...) {
        // A failing rollback is logged and kept inside its own handler. Once that handler has
        // ended, the bare throw below refers to the first failure again, so the caller learns why
        // the statement failed and not why the rollback did.
        try {
            store->rollback();
        } catch (...) {
            log(kLogger, LogLevel::ERROR, "Rollback of a failed feature statement failed", Value::dict(), true);
        }
        throw;
    }

    // 11-12. one commit, after a rollback under EXPLAIN; the request's later
    // statements may take it over
    if (is_explain_only) store->rollback();
    // Under EXPLAIN the work is already undone, yet the outcomes gathered before still produce the
    // status rows. With an open scope the store is only noted, so several feature statements of
    // one request share the single commit made by finish().
    if (DeferredFeatureCommit* scope = innermost_deferred_commit) {
        scope->pending_ = store;
    } else {
        commit_feature_work(*store);
    }

    // 13-14. one row per feature: persisted, then altered, then dropped
    Dict merged;
    // The order of these calls sets the order of the rows. A feature altered and dropped in the
    // same request appears once, at the place of its alteration and with the outcome of the drop,
    // which is also the later of the two operations in apply_to_store.
    outcomes_into(merged, persisted);
    outcomes_into(merged, altered);
    outcomes_into(merged, dropped);
    if (merged.empty()) return;
    Value features_result(std::make_shared<Dict>(std::move(merged)));
    add_output_data("features_result", features_result);
    add_output_data("query_sql", Value(feature_statements_status_query(features_result, language)));
    // The names and their order have to match the SELECT list of status_template: feature_name,
    // status, message. The three are text because the template prints them as quoted literals.
    add_output_data("query_outputs",
                    Value::list({Value::tuple({Value("feature_name"), Value("VARCHAR")}),
                                 Value::tuple({Value("status"), Value("VARCHAR")}),
                                 Value::tuple({Value("message"), Value("VARCHAR")})}));
}

}  // namespace velmora
