#include "actions/base_container.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "actions/feature_names.hpp"
#include "actions/orchestrator.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "shared/output_data.hpp"
#include "shared/request_context.hpp"
#include "shared/trace.hpp"
#include "translator/dependencies.hpp"
#include "translator/query/query_plan.hpp"

namespace velmora {

namespace {

// A base-only rewrite and the functions whose features need it to have run.
struct BaseSeam {
    std::string name;
    std::vector<std::string> needed_by;
};

const std::vector<BaseSeam>& base_only_seams() {
    static const std::vector<BaseSeam> seams{
        {"method_rewrite", {"TRANSFORM"}},
        {"rewrite_bind_value", {"BIND_VALUE"}},
        {"rewrite_bound_feature_definitions", {"BIND_VALUES", "BIND_SQL", "BIND_SQL_OR", "BIND_COLUMNS"}},
    };
    return seams;
}

const BaseSeam* base_seam_named(std::string_view name) {
    for (const auto& seam : base_only_seams())
        if (seam.name == name) return &seam;
    return nullptr;
}

std::mutex& base_mutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, FetchRewriteStep, std::less<>>& base_steps() {
    static std::map<std::string, FetchRewriteStep, std::less<>> steps;
    return steps;
}

Value run_base_rewrite(const std::string& name, LocalFeatures& lf, const FetchRewriteContext& context) {
    const BaseSeam* seam = base_seam_named(name);
    if (!seam) return run_fetch_rewrite(name, lf, context);
    FetchRewriteStep step;
    {
        std::lock_guard lock(base_mutex());
        auto it = base_steps().find(name);
        if (it != base_steps().end()) step = it->second;
    }
    if (step) return step(lf, context);
    for (const auto& [feature_name, feature] : lf.all_items()) {
        if (std::find(seam->needed_by.begin(), seam->needed_by.end(), feature->function) != seam->needed_by.end())
            throw ApplicationException("REWRITE-NOT-AVAILABLE", "The rewrite " + name + " is not available yet: feature " +
                                                                    feature_name + " calls " + feature->function);
    }
    return Value();
}

// The base chain and the snapshot written after each rewrite ("" for none).
const std::vector<std::pair<std::string, std::string>>& base_chain() {
    static const std::vector<std::pair<std::string, std::string>> chain{
        {"method_rewrite", "local_features_base after method_rewrite"},
        {"rewrite_eval_const", "local_features_base after rewrite_eval_const"},
        {"rewrite_element_at_key_or_keys", ""},
        {"rewrite_bind_value", ""},
        {"rewrite_bound_feature_definitions", "local_features_base after misc rewrites"},
        {"rewrite_external_table", "local_features_base after rewrite_external_table"},
        {"rewrite_bind_columns", "local_features_base after rewrite_bind_columns"},
        {"external_call_rewrite", "local_features_base after external_call_rewrite"},
        {"rewrite_related", "local_features_base after rewrite_related"},
    };
    return chain;
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

const std::vector<std::string>& base_rewrite_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, _] : base_chain()) out.push_back(name);
        return out;
    }();
    return names;
}

FetchRewriteStep install_base_rewrite(std::string_view name, FetchRewriteStep step) {
    if (!base_seam_named(name)) throw std::invalid_argument("no base-only rewrite named " + std::string(name));
    std::lock_guard lock(base_mutex());
    auto& steps = base_steps();
    auto it = steps.find(name);
    FetchRewriteStep previous = it == steps.end() ? FetchRewriteStep{} : it->second;
    if (step)
        steps[std::string(name)] = std::move(step);
    else if (it != steps.end())
        steps.erase(it);
    return previous;
}

std::vector<std::string> names_to_select(const GetFeatureDetailsFromAntlrActionsOutput& fd,
                                         const std::vector<std::string>& options) {
    std::vector<std::string> selected;
    std::vector<std::string> stars;
    for (const Value& record : fd.antlr_features.items()) {
        if (!record.is_dict()) continue;
        const Dict& r = record.as_dict();
        if (r.get_or(Value("to_select"), Value(false)).truthy()) {
            const Value name = r.get_or(Value("feature_absolute_name"));
            if (name.is_str()) selected.push_back(name.as_str());
        }
    }
    for (const Value& record : fd.antlr_features.items()) {
        if (!record.is_dict()) continue;
        const Value value = record.as_dict().get_or(Value("value"));
        if (value.is_str() && starts_with(value.as_str(), "*")) stars.push_back(value.as_str());
    }
    selected.insert(selected.end(), stars.begin(), stars.end());

    if (std::find(options.begin(), options.end(), "transform_u") != options.end()) {
        const LocalFeatures& lf = *fd.local_features;
        std::vector<std::string> inputs;
        for (const auto& [name, _] : lf.all_items())
            if (get_feature_function(name, lf) == "INPUT") inputs.push_back(name);
        std::vector<std::string> replaced;
        for (const auto& name : selected) {
            if (name == "*")
                replaced.insert(replaced.end(), inputs.begin(), inputs.end());
            else
                replaced.push_back(name);
        }
        selected = std::move(replaced);
    }
    return feature_expressions_to_feature_names(selected);
}

void prepare_local_features_base(const GetFeatureDetailsFromAntlrActionsOutput& fd, LanguageEnum language,
                                 const std::vector<std::string>& options, const Value& const_values) {
    const std::vector<std::string> selected = names_to_select(fd, options);

    Span setup(ORCHESTRATOR_MODULE, "setup_local_features_base");
    LocalFeaturesPtr base = fd.local_features->clone();
    base->set_language(language);
    if (const_values.is_dict() && !const_values.as_dict().empty()) base->set_const_values(const_values);

    std::vector<std::string> final_nodes = base->keys();
    final_nodes.insert(final_nodes.end(), selected.begin(), selected.end());
    const Value final_value = deduplicate_preserve_order(names_value(final_nodes));
    const std::vector<std::string> unique = names_of(final_value, "final nodes");
    base->set_final_nodes(final_value);

    {
        Span load(ORCHESTRATOR_MODULE, "load_features");
        // The base is typed only at its end; recomputing its intermediary
        // nodes now would type features ahead of the context that types them
        // (a NULL under a CAST). Every fetch refreshes its clone itself.
        const bool suppressed = base->suppress_refresh;
        base->suppress_refresh = true;
        try {
            base->load_features(unique);
            // With the stored features they read, so that the whole base is typed.
            ValueList nodes;
            for (const auto& name : unique) nodes.push_back(Value(name));
            get_upstream_dependencies(nodes, *base, nullptr, false);
            base->load_unnamed_features();
        } catch (...) {
            base->suppress_refresh = suppressed;
            throw;
        }
        base->suppress_refresh = suppressed;
    }
    {
        Span rewrites(ORCHESTRATOR_MODULE, "rewrite_operations");
        const FetchRewriteContext context{nullptr, language};
        for (const auto& [name, snapshot] : base_chain()) {
            run_base_rewrite(name, *base, context);
            if (!snapshot.empty()) add_output_data(snapshot, Value(base));
        }
    }
    {
        Span compute(ORCHESTRATOR_MODULE, "compute_local_features_base");
        base->compute_local_features_base(language);
        add_output_data("local_features_base", Value(base));
        set_local_features_base(Value(base));
    }
}

}  // namespace velmora
