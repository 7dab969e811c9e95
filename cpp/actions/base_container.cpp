#include "actions/base_container.hpp"

#include <algorithm>

#include "actions/feature_names.hpp"
#include "actions/orchestrator.hpp"
#include "actions/select_features.hpp"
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

RewriteSeams& base_only_seams() {
    static RewriteSeams seams("base-only", {
        {"method_rewrite", {"TRANSFORM"}},
        {"rewrite_bind_value", {"BIND_VALUE"}},
        {"rewrite_bound_feature_definitions", {"BIND_VALUES", "BIND_SQL", "BIND_SQL_OR", "BIND_COLUMNS"}},
    });
    return seams;
}

bool is_base_only(const std::string& name) {
    const auto& names = base_only_seams().names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

Value run_base_rewrite(const std::string& name, LocalFeatures& lf, const FetchRewriteContext& context) {
    return is_base_only(name) ? base_only_seams().run(name, lf, context) : run_fetch_rewrite(name, lf, context);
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
    return base_only_seams().install(name, std::move(step));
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

    if (std::find(options.begin(), options.end(), "transform_u") != options.end())
        selected = with_inputs_for_star(selected, *fd.local_features);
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
