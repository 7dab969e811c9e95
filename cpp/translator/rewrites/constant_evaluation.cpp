#include "translator/rewrites/constant_evaluation.hpp"

#include <cmath>
#include <mutex>
#include <vector>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "parser/bridge/native_parse.hpp"
#include "parser/model/feature_record.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/context_var.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/host_interrupt.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"
#include "translator/feature_builder/feature_details.hpp"
#include "translator/fetch.hpp"
#include "translator/missing_argument.hpp"
#include "translator/rewrites/passes.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

using rewrites::make_feature;

namespace {

constexpr const char* kLogger = "velmora._engine.components.translator.rewrites.rewrite_eval_const";
constexpr const char* kWrapperAlias = "EVAL_CONST_WRAPPER";
constexpr const char* kReference = "eval_const_rewrite";

void info(const std::string& message) { log(kLogger, LogLevel::INFO, message); }

std::mutex runner_mutex;
LocalDuckdbRunner& runner_slot() {
    static LocalDuckdbRunner runner;
    return runner;
}

Value run_local_duckdb(const std::string& sql) {
    LocalDuckdbRunner runner;
    {
        std::lock_guard lock(runner_mutex);
        runner = runner_slot();
    }
    if (!runner) throw ApplicationException("DUCKDB-NOT-AVAILABLE", "No local DuckDB is available to the engine");
    return runner(sql);
}

// ------------------------------------------------------------ literals of constants

bool is_one_of(const std::string& type_name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (type_name == n) return true;
    return false;
}

// Host values (exact decimals, timestamps, dates, durations) reach the
// engine as objects of the host's own types.
std::string host_value_literal(Object& object) {
    const std::string type = object.type_name();
    if (is_one_of(type, {"datetime", "Timestamp"})) return "TIMESTAMP '" + object.str() + "'";
    if (type == "date") return "DATE '" + object.str() + "'";
    if (is_one_of(type, {"timedelta", "Timedelta"})) {
        Value seconds = object.call_method("total_seconds", {}, Dict());
        return "INTERVAL '" + std::to_string(static_cast<int64_t>(std::trunc(seconds.as_double()))) + "' SECOND";
    }
    // Decimal prints as written (1.50 stays 1.50); anything else as printed.
    return object.str();
}

// ------------------------------------------------------------ error text

std::string error_text(const std::exception& error) {
    if (const auto* engine = dynamic_cast<const EngineException*>(&error))
        return py_repr(Value::tuple({Value(engine->code()), Value(engine->message())}));
    if (dynamic_cast<const KeyError*>(&error)) return py_repr_string(error.what());
    return error.what();
}

// ------------------------------------------------------------ the pass

struct Pending {
    std::string name;
    std::string formula;
    std::string expected_type;
};

std::string printed_name_set(const std::vector<Pending>& records) {
    if (records.empty()) return "set()";
    std::string out = "{";
    for (size_t i = 0; i < records.size(); ++i) out += (i ? ", " : "") + py_repr_string(records[i].name);
    return out + "}";
}

std::string evaluation_query(const Dict& constants, const std::vector<Pending>& records) {
    std::string definitions;
    for (const auto& [name, value] : constants.items()) {
        if (!definitions.empty()) definitions += ", ";
        definitions += py_str(name) + " := " + format_const_value_for_olvex(value);
    }
    std::string select;
    for (const auto& r : records) {
        if (!select.empty()) select += ", ";
        select += "(" + r.formula + ") AS " + r.name + ", TYPEOF((" + r.formula + ")) AS " + r.name + "_TYPE";
    }
    return (definitions.empty() ? "" : "WITH " + definitions + " ") + "SELECT " + select;
}

Value column(const Value& row, const std::string& name) {
    if (row.is_dict())
        if (const Value* v = row.as_dict().get(Value(name))) return *v;
    throw KeyError(name);
}

Dict evaluate(const std::vector<Pending>& records, const std::string& query) {
    const Value rows = run_local_duckdb(translate_constant_query(query));
    const size_t count = rows.is_sequence() ? rows.items().size() : 0;
    if (count != 1)
        throw UserException("EVAL-CONST-EVALUATION-UNEXPECTED-RESULT", "Expected 1 row, got " + std::to_string(count));
    const Value& row = rows.items().front();
    Dict replacements;
    for (const auto& r : records) {
        const std::string column_name = to_upper(r.name);
        Value value = column(row, column_name);
        Value actual_value = column(row, column_name + "_TYPE");
        const std::string actual = actual_value.is_text() ? actual_value.as_str() : py_str(actual_value);
        // The type is written in full (DECIMAL(18,3)); the expected one is a
        // family (DECIMAL), so the two are compared by family.
        const TypePtr actual_type = deserialize_type(actual);
        if (actual_type->family_name() != r.expected_type)
            throw UserException("EVAL-CONST-TYPE-MISMATCH", "eval_const formula in " + r.name + " evaluated to " +
                                                                actual + ", expected " + r.expected_type +
                                                                ". Evaluation query: " + query);
        if (!enum_from_name<DataTypeEnum>(actual_type->family_name()))
            throw ValueError(py_repr_string(actual) + " is not a valid DataTypeEnum");
        replacements.set(Value(r.name),
                         Value(make_feature(r.name, "VALUE",
                                            {{"value", Expression::Literal(value, type_value(actual_type))}})));
        info("Replaced EVAL_CONST " + r.name + " with literal value " + py_str(value) + " (" + actual + ")");
    }
    return replacements;
}

}  // namespace

LocalDuckdbRunner set_local_duckdb_runner(LocalDuckdbRunner runner) {
    std::lock_guard lock(runner_mutex);
    LocalDuckdbRunner previous = std::move(runner_slot());
    runner_slot() = std::move(runner);
    return previous;
}

std::string format_const_value_for_olvex(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::None: return "NULL";
        case Value::Kind::Bool: return value.as_bool() ? "TRUE" : "FALSE";
        case Value::Kind::Int: return std::to_string(value.as_int());
        case Value::Kind::Float: return py_repr_float(value.as_double());
        case Value::Kind::Str: return "'" + replace_all(value.as_str(), "'", "''") + "'";
        case Value::Kind::List:
        case Value::Kind::Tuple: {
            std::string out = "ARRAY[";
            bool first = true;
            for (const Value& item : value.items()) {
                out += (first ? "" : ", ") + format_const_value_for_olvex(item);
                first = false;
            }
            return out + "]";
        }
        case Value::Kind::Object: return host_value_literal(*value.as_object());
        default: return py_str(value);
    }
}

std::optional<std::set<std::string>> extract_identifiers_from_formula(const std::string& formula) {
    AntlrActions actions;
    try {
        actions = parse_actions("SELECT (" + formula + ") AS " + kWrapperAlias + ";", ParserOpts{});
    } catch (const UserException& error) {
        log(kLogger, LogLevel::WARNING,
            "ANTLR parse failed for formula " + py_repr_string(formula) + ", errors: " + error_text(error));
        return std::nullopt;
    }
    std::set<std::string> names;
    for (const auto& action : actions.actions) {
        Value features = action->get(Value("features"));
        if (!features.is_sequence()) continue;
        for (const Value& entry : features.items()) {
            const FeatureRecordPtr record = FeatureRecord::of_value(entry);
            if (!record || !record->is_text(RecordKey::function, "FEATURE_IDENTIFIER")) continue;
            const Value* used = record->get(RecordKey::feature_used);
            if (used != nullptr && used->is_text()) names.insert(used->as_str());
        }
    }
    names.erase(kWrapperAlias);
    return names;
}

bool formula_is_resolvable(const std::string& formula, const std::set<std::string>& available_names) {
    auto names = extract_identifiers_from_formula(formula);
    if (!names) return false;
    for (const auto& n : *names)
        if (!available_names.count(n)) return false;
    return true;
}

void refuse_unevaluated_constants(const std::vector<std::string>& needed, const LocalFeatures& local_features) {
    for (const auto& name : needed) {
        const FeaturePtr feature = local_features.get(name);
        if (!feature || feature->function != "EVAL_CONST") continue;
        const std::string formula = replace_all(get_feature_param(name, "formula", local_features)->get_value_str(),
                                                "''", "'");
        std::string why = "it does not parse as an expression";
        if (const auto names = extract_identifiers_from_formula(formula)) {
            std::set<std::string> constants;
            if (local_features.const_values.is_dict())
                for (const auto& [constant, value] : local_features.const_values.as_dict().items())
                    constants.insert(py_str(constant));
            std::string others;
            for (const auto& used : *names)
                if (!constants.count(used)) others += (others.empty() ? "" : ", ") + used;
            const bool one = others.find(',') == std::string::npos;
            why = "it reads " + others + ", which " + (one ? "is not a constant" : "are not constants") +
                  " of the query (a formula reads only CONST values)";
        }
        throw UserException("EVAL-CONST-UNRESOLVABLE",
                            "EVAL_CONST formula " + py_repr_string(formula) + " of " + name + " cannot be evaluated: " +
                                why + ".",
                            feature_name_to_location(name, &local_features), make_dict({{"feature_name", Value(name)}}));
    }
}

std::string translate_constant_query(const std::string& olvex_query) {
    // Whatever the nested translation leaves open, the caller's levels return.
    ContextBinding keep_levels(cv_output_data_stack, get_output_data_stack());
    set_output_data_stack(Value(kReference));
    AntlrActions actions = parse_actions(olvex_query, ParserOpts{});
    if (actions.actions.empty()) throw ApplicationException("EVAL-CONST-NO-SELECT", "The evaluation query selects nothing");
    std::vector<std::string> selected;
    Value qs = actions.actions.back()->get_property(Value("query_properties_qs"));
    Value select = qs.is_dict() ? qs.as_dict().get_or(Value("select")) : Value();
    if (select.is_sequence())
        for (const Value& item : select.items())
            if (item.is_sequence() && item.items().size() > 1 && item.items()[1].is_text())
                selected.push_back(item.items()[1].as_str());

    LocalFeaturesPtr base = get_feature_details_from_antlr_actions(actions, Dict())->local_features;
    base->set_language(LanguageEnum::DUCKDB);
    run_base_container_rewrites(base);
    base->infer_attributes(base->keys(), false);
    pop_output_data_stack();

    FetchSqlQueryArgs args;
    Value select_exprs = Value::list();
    for (const auto& name : selected) select_exprs.items().push_back(Value(Expression::Identifier(name)));
    args.query_attributes = QueryAttributes::from_keywords(make_dict({{"select", select_exprs}}).as_dict());
    args.local_features_specific = base->clone();
    args.language = LanguageEnum::DUCKDB;
    args.reference = kReference;
    return fetch_sql_query(args)->query;
}

void rewrite_eval_const(LocalFeatures& local_features) {
    if (!rewrites::any_feature_calls(local_features, {"EVAL_CONST"})) return;
    const Value constants = local_features.const_values;
    std::vector<Pending> pending;
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != "EVAL_CONST") continue;
        require_argument(name, "formula", local_features);
        require_argument(name, "type", local_features);
        ExprPtr formula = get_feature_param(name, "formula", local_features);
        ExprPtr type = get_feature_param(name, "type", local_features);
        TypePtr expected = type_from_value(type->get_value());
        if (!expected) {
            const Value given = type->get_value();
            throw UserException("EXPR-VALUE-IS-NOT-TYPE",
                                "EVAL_CONST() takes the type of its result, not " +
                                    (given.is_text() ? "'" + given.as_str() + "'" : py_str(given)) + ".",
                                param_name_to_location(name, "type", &local_features));
        }
        Pending record{name, replace_all(formula->get_value_str(), "''", "'"), enum_name(expected->get_family())};
        info("Found EVAL_CONST " + name + " with formula " + record.formula + " and type " + record.expected_type);
        pending.push_back(std::move(record));
    }
    if (pending.empty()) return;

    std::set<std::string> available;
    const Dict empty;
    const Dict& constant_map = constants.is_dict() ? constants.as_dict() : empty;
    for (const auto& [name, value] : constant_map.items()) available.insert(py_str(name));
    std::vector<Pending> resolvable;
    std::vector<Pending> skipped;
    for (auto& record : pending)
        (formula_is_resolvable(record.formula, available) ? resolvable : skipped).push_back(std::move(record));
    if (!skipped.empty())
        info("Skipping EVAL_CONST features with unresolvable dependencies: " + printed_name_set(skipped));
    if (resolvable.empty()) return;

    const std::string query = evaluation_query(constant_map, resolvable);
    Dict replacements;
    try {
        replacements = evaluate(resolvable, query);
    } catch (const std::exception& error) {
        if (is_host_interrupt(std::current_exception())) throw;
        throw UserException("EVAL-CONST-EVALUATION-FAILED", "eval_const evaluation failed with error: " + error_text(error));
    }
    local_features.update(replacements);
}

}  // namespace velmora
