#include "translator/fetch.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "shared/deferred_text.hpp"
#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "translator/dependencies.hpp"
#include "translator/layering.hpp"
#include "translator/query/query_assembly.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/sql/credential_references.hpp"
#include "translator/sql/sql_layout.hpp"

namespace velmora {

// ------------------------------------------------------------------ the record

const std::vector<std::string>& FetchSqlQueryOutput::field_names() {
    static const std::vector<std::string> names{"query", "inputs", "outputs"};
    return names;
}

namespace {

using Record = FetchSqlQueryOutput;

void set_record_field(Record& r, std::string_view name, const Value& v) {
    if (name == "query") {
        if (!v.is_str()) throw TypeError("FetchSqlQueryOutput.query must be a str, not " + v.type_name());
        r.query = v.as_str();
        return;
    }
    if (!v.is_list()) throw TypeError("FetchSqlQueryOutput." + std::string(name) + " must be a list, not " + v.type_name());
    (name == "inputs" ? r.inputs : r.outputs) = v;
}

Value get_record_field(const Record& r, std::string_view name) {
    if (name == "query") return Value(r.query);
    return name == "inputs" ? r.inputs : r.outputs;
}

}  // namespace

std::shared_ptr<Record> Record::from_fields(const Dict& fields) {
    auto r = std::make_shared<Record>();
    for (const auto& [key, value] : fields.items()) {
        const auto& names = field_names();
        if (!key.is_str() || std::find(names.begin(), names.end(), key.as_str()) == names.end())
            throw TypeError("FetchSqlQueryOutput has no field " + py_repr(key));
        set_record_field(*r, key.as_str(), value);
    }
    return r;
}

Value Record::model_dump() const {
    Value out = Value::dict();
    for (const auto& name : field_names()) out.as_dict().set(Value(name), get_record_field(*this, name));
    return out;
}

std::string Record::repr() const {
    return "FetchSqlQueryOutput(query=" + py_repr_string(query) + ", inputs=" + py_repr(inputs) +
           ", outputs=" + py_repr(outputs) + ")";
}

const MemberTable& Record::member_table() {
    static const MemberTable table([] {
        MemberTableBuilder<Record> b("FetchSqlQueryOutput");
        for (const auto& name : field_names()) {
            b.attribute(
                 name, [name](const Record& r) { return get_record_field(r, name); },
                 [name](Record& r, const Value& v) { set_record_field(r, name, v); })
                .shares_state();
        }
        b.method("model_dump", &Record::model_dump);
        return b;
    }());
    return table;
}

// ------------------------------------------------------------------ rewrites

RewriteSeams::RewriteSeams(std::string kind, std::vector<Seam> seams) : kind_(std::move(kind)), seams_(std::move(seams)) {
    place_.fill(-1);
    for (size_t i = 0; i < seams_.size(); ++i) {
        const Seam& seam = seams_[i];
        place_[static_cast<size_t>(seam.pass)] = static_cast<int>(i);
        names_.emplace_back(rewrite_pass_name(seam.pass));
        needing_.insert(needing_.end(), seam.needed_by.begin(), seam.needed_by.end());
    }
    std::sort(needing_.begin(), needing_.end());
    needing_.erase(std::unique(needing_.begin(), needing_.end()), needing_.end());
}

const RewriteSeams::Seam& RewriteSeams::seam_of(RewritePass pass) const {
    const int place = place_[static_cast<size_t>(pass)];
    if (place < 0)
        throw std::invalid_argument("no " + kind_ + " rewrite named " + std::string(rewrite_pass_name(pass)));
    return seams_[static_cast<size_t>(place)];
}

bool RewriteSeams::needed_by(std::string_view function) const {
    const auto at = std::lower_bound(needing_.begin(), needing_.end(), function,
                                     [](const std::string& listed, std::string_view f) { return listed < f; });
    return at != needing_.end() && *at == function;
}

FetchRewriteStep RewriteSeams::install(RewritePass pass, FetchRewriteStep step) {
    seam_of(pass);
    std::lock_guard lock(mutex_);
    FetchRewriteStep& slot = installed_[static_cast<size_t>(pass)];
    FetchRewriteStep previous = std::move(slot);
    slot = std::move(step);
    return previous;
}

Value RewriteSeams::run(RewritePass pass, LocalFeatures& lf, const FetchRewriteContext& context) const {
    const Seam& seam = seam_of(pass);
    FetchRewriteStep step;
    {
        std::lock_guard lock(mutex_);
        step = installed_[static_cast<size_t>(pass)];
    }
    if (step) return step(lf, context);
    auto refuse = [&](const std::string& detail) {
        throw ApplicationException("REWRITE-NOT-AVAILABLE", "The rewrite " + std::string(rewrite_pass_name(pass)) +
                                                                " is not available yet: " + detail);
    };
    if (seam.needed_by.empty()) refuse("the query asks for it");
    // Read in place: every rewrite that has no step looks at every feature.
    for (const auto& [feature_name, value] : lf.features()->items()) {
        const Feature* feature = feature_in_value(value);
        if (std::find(seam.needed_by.begin(), seam.needed_by.end(), feature->function) != seam.needed_by.end())
            refuse("feature " + feature_name.as_str() + " calls " + feature->function);
    }
    return Value();
}

namespace {

RewriteSeams& fetch_seams() {
    using P = RewritePass;
    static RewriteSeams seams("fetch-time", {
        {P::REWRITE_EVAL_CONST, {"EVAL_CONST"}},
        {P::REWRITE_ELEMENT_AT_KEY_OR_KEYS, {"ELEMENT_AT_KEY", "ELEMENTS_AT_KEY"}},
        {P::REWRITE_EXTERNAL_TABLE,
         {"EXTERNAL_SQL", "EXTERNAL_SQL_QUERY", "EXTERNAL_SQL_EXTRACT", "EXTERNAL_VIEW", "EXTERNAL_VIEW_QUERY",
          "EXTERNAL_VIEW_EXTRACT", "EXTERNAL_COLUMNS", "EXTERNAL_WITH_BINDINGS"}},
        {P::REWRITE_BIND_COLUMNS, {"BIND_COLUMNS"}},
        {P::EXTERNAL_CALL_REWRITE, {"EXTERNAL_HTTP", "EXTERNAL_REDIS"}},
        {P::REWRITE_RELATED, {"RELATED"}},
        {P::REWRITE_PREPARED_STATEMENTS, {"PREPARED_STATEMENT"}},
        {P::REWRITE_MACROS, {"MACRO", "POTENTIAL_MACRO_OR_UDF"}},
        {P::REWRITE_UDFS, {"POTENTIAL_MACRO_OR_UDF"}},
        {P::REWRITE_VARIANTS, {"VARIANT"}},
        {P::FULL_TABLE_REWRITE, {"TABLE", "TABLES", "BATCH_TABLE_LITERAL", "EXTRACT_FROM_TABLE"}},
        // Runs only on request ("transform_a"), and is then always needed.
        {P::AGG_TRANSFORM_REWRITE, {}},
        {P::REWRITE_FEATURES_EXTEND, {"EXTEND"}},
        {P::TRANSFORM_U_REWRITE, {"TRANSFORM", "TRANSFORM_U"}},
        {P::MERGE_JOIN_REWRITE, {"ARRAY_MERGE_JOIN_FN"}},
        {P::REWRITE_FEATURES_TABLES, {"TABLE", "TABLES", "BATCH_TABLE_LITERAL"}},
    });
    return seams;
}

}  // namespace

Value run_fetch_rewrite(RewritePass pass, LocalFeatures& lf, const FetchRewriteContext& context) {
    return fetch_seams().run(pass, lf, context);
}

const std::vector<std::string>& fetch_rewrite_names() { return fetch_seams().names(); }

FetchRewriteStep install_fetch_rewrite(RewritePass pass, FetchRewriteStep step) {
    return fetch_seams().install(pass, std::move(step));
}

// ------------------------------------------------------------------ inputs and outputs

namespace {

Value typed_name(const std::string& name, const LocalFeatures& lf) {
    TypePtr type = get_feature_type(name, lf);
    // A binding that no selected feature reaches is never typed.
    if (!type) throw ApplicationException("FEATURE-NOT-TYPED", "Feature " + name + " has no type.");
    return Value::tuple({Value(name), Value(type->serialize(LanguageEnum::OLVEX))});
}

bool is_composite_binding(std::string_view function) {
    return function == "BIND_VALUES" || function == "BIND_SQL" || function == "BIND_SQL_OR" ||
           function == "BIND_COLUMNS";
}

// The inner values of an expression that name features, as texts.
std::vector<std::string> inner_names(const ExprPtr& expr, const LocalFeatures& lf) {
    std::vector<std::string> out;
    if (!expr) return out;
    Value values = expr->get_inner_values(&lf);
    if (!values.is_sequence()) return out;
    for (const auto& v : values.items())
        if (v.is_str()) out.push_back(v.as_str());
    return out;
}

ExprPtr param_expr(const Feature& feature, std::string_view param) {
    const Value* v = feature.params->get(Value(std::string(param)));
    return v && v->is_object() ? std::dynamic_pointer_cast<Expr>(v->as_object()) : nullptr;
}

// The bindings of the container, in its order.
Value query_inputs(const LocalFeatures& lf) {
    Value inputs = Value::list();
    for (const auto& [key, value] : lf.features()->items()) {
        const std::string& name = key.as_str();
        const Feature* feature = feature_in_value(value);
        if (feature->function == "BIND_VALUE") {
            inputs.items().push_back(typed_name(name, lf));
        } else if (is_composite_binding(feature->function)) {
            Value group = Value::list();
            for (const auto& bound : inner_names(param_expr(*feature, "features"), lf))
                group.items().push_back(typed_name(bound, lf));
            inputs.items().push_back(group);
        }
    }
    return inputs;
}

Value query_outputs(const QueryAttributes& query_attributes, const LocalFeatures& lf) {
    Value outputs = Value::list();
    for (const auto& name : inner_names(query_attributes.clause("select"), lf))
        if (lf.contains(name)) outputs.items().push_back(typed_name(name, lf));
    return outputs;
}

}  // namespace

FetchSqlQueryOutputPtr compute_sql_query_inputs_and_outputs(const QueryAttributes& query_attributes,
                                                            const LocalFeatures& lf) {
    auto result = std::make_shared<FetchSqlQueryOutput>();
    result->inputs = query_inputs(lf);
    result->outputs = query_outputs(query_attributes, lf);
    return result;
}

// ------------------------------------------------------------------ the driver

namespace {

std::vector<std::string> split_on_dots(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

std::vector<std::string> final_nodes_of(const QueryAttributes& qa) {
    std::vector<std::string> names;
    for (const char* clause : {"select", "select_hidden"}) {
        if (ExprPtr expr = qa.clause(clause))
            for (auto& name : expr_to_feature_names(*expr)) names.push_back(std::move(name));
    }
    return names_of(deduplicate_preserve_order(names_value(names)), "final nodes");
}

// A TYPE literal names a type for the function that takes it as an
// argument; selected as a column (by itself or through aliases of it) it
// would reach SQL as a bare type name, which no engine reads as a value.
// FEATURE and FIELD literals are left alone: they are written as quoted
// column names, which a table the query reads may have.
void refuse_selected_type_literals(const std::vector<std::string>& final_nodes, const LocalFeatures& lf) {
    AliasEnds alias_ends(lf);
    for (const std::string& name : final_nodes) {
        FeaturePtr feature = lf.get(name);
        // Only an alias has a chain to follow: any other name ends at itself.
        if (feature && feature->function == "ALIAS") feature = lf.get(alias_ends.of(name));
        if (!feature || feature->function != "VALUE") continue;
        const ExprPtr literal = feature->param("value");
        if (!literal || !literal->is_literal()) continue;
        const TypePtr type = literal->get_type();
        if (!type || !type->is_type()) continue;
        throw UserException("TYPE-LITERAL-SELECTED",
                            "TYPE '" + literal->get_value_type()->serialize(LanguageEnum::OLVEX) +
                                "' names a type and has no value to select: it stands only as the argument of a "
                                "function that takes a type.",
                            feature_name_to_location(feature->name, &lf));
    }
}

void snapshot(const std::string& after, const LocalFeaturesPtr& lf) {
    add_output_data("local_features_specific after " + after, Value(lf));
}

// Functions some fetch-time rewrite acts on beyond those its seam lists
// (the seams name what makes a rewrite necessary, not all it touches).
bool rewritten_beyond_seams(std::string_view function) {
    static constexpr std::array<std::string_view, 9> kTouched = {
        "BIND_VALUE",    "BIND_VALUES",  "BIND_SQL",     "BIND_SQL_OR", "BIND_COLUMNS",
        "EXTERNAL_SQL", "EXTERNAL_VIEW", "AGGREGATE",   "TRANSFORM_U"};
    return std::find(kTouched.begin(), kTouched.end(), function) != kTouched.end() || is_aggregate_function(function);
}

// The functions of a container judged so far: a container repeats a few
// functions over many features, so each is judged once. Looked up in place
// while they are few, as they nearly always are; by a hash set past that.
class JudgedFunctions {
public:
    // Whether `function` is new here (and now counts as judged).
    bool first_time(std::string_view function) {
        if (many_.empty()) {
            for (const std::string_view seen : few_)
                if (seen == function) return false;
            if (few_.size() < kFew) {
                few_.push_back(function);
                return true;
            }
            many_.insert(few_.begin(), few_.end());
        }
        return many_.insert(function).second;
    }

private:
    static constexpr size_t kFew = 24;
    std::vector<std::string_view> few_;
    std::unordered_set<std::string_view> many_;
};

// Whether the fetch leaves the features of the container as they are: no
// option asks for a rewrite or a nested computation, and every feature calls
// VALUE or a scalar function of the library that no rewrite acts on and that
// is written in a standard layer (each rewrite looks for its functions and
// does nothing without them, as the layering memo below relies on too). The
// one other writer, the typing, copies shared features itself before it
// writes to them.
bool leaves_features_alone(const LocalFeatures& lf, const std::vector<std::string>& options) {
    if (!options.empty() || !lf.options.items().empty()) return false;
    JudgedFunctions judged;
    for (const auto& [name, value] : lf.features()->items()) {
        const Feature* feature = feature_in_value(value);
        if (!feature) return false;
        const std::string& function = feature->function;
        if (!judged.first_time(function)) continue;
        if (!depends_by_parameters_alone(function) || fetch_seams().needed_by(function) ||
            rewritten_beyond_seams(function) || function == "UNNEST")
            return false;
    }
    return true;
}

// What the layering of a container depends on, held by reference: the
// features (each with its function, parameters and type), and the node
// lists and options it reads. Holding the references keeps every address
// from being reused, so equal identities mean unchanged objects. A
// container holds hundreds of features: their names and functions are
// kept in one text and their parameter values in one list, rather than in
// allocations of their own per feature.
struct LayeringInputs {
    struct FeatureMark {
        FeaturePtr feature;
        std::shared_ptr<Dict> params;
        uint64_t params_stamp = 0;
        TypePtr type;
        Value unnamed;
        std::shared_ptr<Dict> dependencies;
        // Where its name and function lie in `texts`, and its parameter
        // values in `param_values`.
        uint32_t name_at = 0, name_size = 0, function_size = 0;
        uint32_t values_at = 0, values_count = 0;
    };
    std::vector<FeatureMark> features;
    std::string texts;
    std::vector<Value> param_values;
    Value final_nodes, intermediary_nodes, isolated_features, options;
    std::optional<LanguageEnum> language;
    // Whether take_features could mark every feature (each held under a
    // text): only then can a later container be told to match.
    bool marked = false;

    // The node lists as the layering reads them on entry (its own loading
    // refreshes them); take_features adds the features as it leaves them
    // (loaded and typed).
    static LayeringInputs nodes_of(const LocalFeatures& lf) {
        LayeringInputs in;
        in.final_nodes = Value::list(lf.final_nodes.items());
        in.intermediary_nodes = Value::list(lf.intermediary_nodes.items());
        in.isolated_features = Value::list(lf.isolated_features.items());
        in.options = Value::list(lf.options.items());
        in.language = lf.language();
        return in;
    }

    void take_features(const LocalFeatures& lf) {
        features.clear();
        texts.clear();
        param_values.clear();
        marked = false;
        const Dict& held = *lf.features();
        features.reserve(held.size());
        size_t values = 0, letters = 0;
        for (const auto& [name, value] : held.items()) {
            if (!name.is_text()) return;
            letters += name.as_str().size();
            if (const Feature* f = feature_in_value(value)) {
                values += f->params->size();
                letters += f->function.size();
            }
        }
        if (letters > UINT32_MAX || values > UINT32_MAX) return;
        texts.reserve(letters);
        param_values.reserve(values);
        for (const auto& [name, value] : held.items()) {
            FeatureMark& mark = features.emplace_back();
            const std::string& name_text = name.as_str();
            mark.name_at = static_cast<uint32_t>(texts.size());
            mark.name_size = static_cast<uint32_t>(name_text.size());
            texts += name_text;
            mark.feature = feature_of_value(value);
            if (mark.feature) {
                const Feature& f = *mark.feature;
                mark.function_size = static_cast<uint32_t>(f.function.size());
                texts += f.function;
                mark.params = f.params;
                mark.params_stamp = f.params->key_stamp();
                mark.values_at = static_cast<uint32_t>(param_values.size());
                mark.values_count = static_cast<uint32_t>(f.params->size());
                for (const auto& item : f.params->items()) param_values.push_back(item.second);
                mark.type = f.feature_type;
                mark.unnamed = f.unnamed_dependencies;
                mark.dependencies = f.dependencies.peek();
            }
        }
        marked = true;
    }

    // Objects by identity, plain data by value.
    static bool same(const Value& a, const Value& b) {
        if (a.is_object() || b.is_object())
            return a.is_object() && b.is_object() && a.as_object().get() == b.as_object().get();
        if (a.is_dict() || b.is_dict()) return a.is_dict() && b.is_dict() && &a.as_dict() == &b.as_dict();
        return a == b;
    }

    // Whether the container now holds what was taken from it: the same node
    // lists and options, and the same features, each with the same function,
    // parameter objects, type and dependencies.
    bool matches(const LocalFeatures& lf) const {
        if (!marked) return false;
        // Node lists hold names: compared as texts where both are.
        auto same_items = [](const Value& held, const Value& taken) {
            const ValueList& a = held.items();
            const ValueList& b = taken.items();
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i) {
                if (a[i].is_str() && b[i].is_str() ? a[i].as_str() != b[i].as_str() : !(a[i] == b[i])) return false;
            }
            return true;
        };
        const Dict& held = *lf.features();
        if (held.size() != features.size() || language != lf.language() || !same_items(lf.final_nodes, final_nodes) ||
            !same_items(lf.intermediary_nodes, intermediary_nodes) ||
            !same_items(lf.isolated_features, isolated_features) || !same_items(lf.options, options))
            return false;
        const std::string_view all(texts);
        size_t i = 0;
        for (const auto& [name, value] : held.items()) {
            const FeatureMark& mark = features[i++];
            if (!name.is_text() || name.as_str() != all.substr(mark.name_at, mark.name_size)) return false;
            const Feature* feature = feature_in_value(value);
            if (feature != mark.feature.get()) return false;
            if (!feature) continue;
            const Feature& f = *feature;
            if (f.function != all.substr(mark.name_at + mark.name_size, mark.function_size) || f.params != mark.params ||
                f.params->key_stamp() != mark.params_stamp || f.feature_type != mark.type ||
                !same(f.unnamed_dependencies, mark.unnamed) || f.dependencies.peek() != mark.dependencies ||
                f.params->size() != mark.values_count)
                return false;
            size_t k = mark.values_at;
            for (const auto& item : f.params->items())
                if (!same(item.second, param_values[k++])) return false;
        }
        return true;
    }
};

// The driver asks for the layering of its container up to three times
// (before the rewrites, after them, and for the query text). When no
// rewrite applies the container does not change in between, and the
// layering (with its loading and typing) would be done again for the same
// answer: it is given once more from the first, its audit stored again as
// a fresh layering would store it.
class LayeringMemo {
public:
    // `served_held`, when given, tells whether the answer was the one held,
    // the container left as it was.
    Value layering(LocalFeatures& lf, bool* served_held = nullptr) {
        if (served_held) *served_held = false;
        if (held_ && !may_be_rewritten(lf) && inputs_.matches(lf)) {
            add_output_data("ast_layering_audit", audit_);
            if (served_held) *served_held = true;
            return result_;
        }
        held_ = false;
        LayeringInputs inputs = LayeringInputs::nodes_of(lf);
        result_ = lf.prepare_query();
        auto record = result_.is_object() ? std::dynamic_pointer_cast<ComputeFeaturesPerLayerOutput>(result_.as_object())
                                          : nullptr;
        if (!record || record->audit.is_none()) return result_;
        audit_ = record->audit;
        inputs.take_features(lf);
        inputs_ = std::move(inputs);
        held_ = true;
        return result_;
    }

private:
    static bool may_be_rewritten(const LocalFeatures& lf) {
        for (const Value& option : lf.options.items())
            if (option.is_text() && option.as_str() == "transform_a") return true;
        // Each function is judged once (the aggregate check looks it up in the registry).
        JudgedFunctions judged;
        for (const auto& [name, value] : lf.features()->items()) {
            const Feature* feature = feature_in_value(value);
            if (!feature) return true;
            if (!judged.first_time(feature->function)) continue;
            if (fetch_seams().needed_by(feature->function) || rewritten_beyond_seams(feature->function)) return true;
        }
        return false;
    }

    bool held_ = false;
    Value result_, audit_;
    LayeringInputs inputs_;
};

}  // namespace

FetchSqlQueryOutputPtr fetch_sql_query(const FetchSqlQueryArgs& args) {
    std::vector<std::string> features_non_affected = args.features_non_affected.value_or(std::vector<std::string>{});
    if (!args.language) throw ApplicationException("LANGUAGE-REQUIRED", "Language must be provided");
    if (!args.reference) throw ApplicationException("REFERENCE-REQUIRED", "Reference is required");
    if (!args.query_attributes) throw TypeError("fetch_sql_query: query_attributes is required");
    if (!args.local_features_specific) throw TypeError("fetch_sql_query: local_features_specific is required");
    const QueryAttributes& qa = *args.query_attributes;
    const LocalFeaturesPtr& lf = args.local_features_specific;
    TranslationScope translation;

    set_output_data_stack(Value(*args.reference));
    if (split_on_dots(get_current_reference()).size() > MAX_REFERENCE_RECURSION)
        throw ApplicationException("EXCEEDED-MAX-REFERENCE-RECURSION",
                                   "Reference cannot exceed " + std::to_string(MAX_REFERENCE_RECURSION) +
                                       " levels of recursion");

    const LanguageEnum language_final = *args.language;
    const LanguageEnum language = language_final == LanguageEnum::SNOWFLAKE ? LanguageEnum::TRINO : language_final;
    lf->set_language(language);
    const std::vector<std::string> options = args.options.value_or(std::vector<std::string>{});
    std::vector<std::string> final_nodes = final_nodes_of(qa);

    Value params = Value::dict();
    params.as_dict().set(Value("query_attributes"), Value(args.query_attributes));
    params.as_dict().set(Value("local_features_specific"), Value(lf));
    params.as_dict().set(Value("features_non_affected"), names_value(features_non_affected));
    add_output_data("fetch_sql_query: params", params);

    lf->set_final_nodes(names_value(final_nodes));
    refuse_selected_type_literals(final_nodes, *lf);
    LayeringMemo layering;
    layering.layering(*lf);

    const bool inference_only = std::find(options.begin(), options.end(), "inference_only") != options.end();
    if (inference_only) {
        pop_output_data_stack();
        return compute_sql_query_inputs_and_outputs(qa, *lf);
    }

    // The inputs are read before the rewrites: the table rewrite joins two
    // or more bindings into one table feature, after which the container no
    // longer shows what the query binds.
    Value inputs = query_inputs(*lf);

    // A container holding the features of the request's base keeps them
    // only while nothing may change them: the layering changes none but by
    // typing, which copies them first, and the rewrites start here.
    if (lf->shares_features() && !leaves_features_alone(*lf, options)) lf->own_features();
    add_output_data("local_features_specific before rewrites", Value(lf));
    const FetchRewriteContext context{&qa, language};
    auto rewrite = [&](RewritePass pass) {
        Value result = run_fetch_rewrite(pass, *lf, context);
        snapshot(std::string(rewrite_pass_name(pass)), lf);
        return result;
    };
    using P = RewritePass;
    for (const P pass : {P::REWRITE_EVAL_CONST, P::REWRITE_ELEMENT_AT_KEY_OR_KEYS, P::REWRITE_EXTERNAL_TABLE,
                         P::REWRITE_BIND_COLUMNS, P::EXTERNAL_CALL_REWRITE, P::REWRITE_RELATED,
                         P::REWRITE_PREPARED_STATEMENTS, P::REWRITE_MACROS, P::REWRITE_UDFS, P::REWRITE_VARIANTS,
                         P::FULL_TABLE_REWRITE})
        rewrite(pass);
    if (std::find(options.begin(), options.end(), "transform_a") != options.end())
        final_nodes = names_of(rewrite(P::AGG_TRANSFORM_REWRITE), "agg_transform_rewrite result");
    lf->set_final_nodes(names_value(final_nodes));
    lf->set_options(names_value(options));
    lf->refresh();
    layering.layering(*lf);
    // The container's own audit checks nothing yet.
    for (const P pass : {P::REWRITE_FEATURES_EXTEND, P::TRANSFORM_U_REWRITE, P::MERGE_JOIN_REWRITE,
                         P::REWRITE_FEATURES_TABLES})
        rewrite(pass);

    CreateQueryArgs create;
    create.query_attributes = args.query_attributes;
    create.local_features_specific = lf;
    create.features_non_affected = features_non_affected;
    create.language = language;
    create.options = options;
    create.debug_mode = args.debug_mode;
    create.reference = Value(*args.reference);
    create.caller_lays_out = true;
    check_graph_for_query(create);
    const ComputeFeaturesPerLayerOutputPtr query_layering =
        layering_for_query(*lf, [&layering, &lf](bool& left_alone) { return layering.layering(*lf, &left_alone); });
    std::vector<CredentialReference> references;
    const std::string written = beautify(create_query(create, *query_layering));
    const std::string sql =
        args.credentials_inline ? written : write_credential_references(written, *lf, language, references);

    if (language_final != language)
        throw ApplicationException("SQLGLOT-LATE-TRANSLATION-NOT-IMPLEMENTED",
                                   "SQLGlot late translation not implemented yet: language_final=" +
                                       enum_debug_form(enum_value(language_final).as_enum()) +
                                       " != language=" + enum_debug_form(enum_value(language).as_enum()));

    add_output_data("local_features fetch_sql_query final", Value(lf));
    add_output_data("query_sql", Value(sql));
    pop_output_data_stack();

    auto result = std::make_shared<FetchSqlQueryOutput>();
    result->query = sql;
    result->inputs = std::move(inputs);
    result->outputs = query_outputs(qa, *lf);
    for (const CredentialReference& reference : references)
        result->credential_references.items().push_back(reference.to_dict());
    translation.finish();
    return result;
}

}  // namespace velmora
