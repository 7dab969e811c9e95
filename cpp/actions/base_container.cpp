#include "actions/base_container.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "actions/feature_names.hpp"
#include "parser/model/feature_record.hpp"
#include "actions/orchestrator.hpp"
#include "actions/select_features.hpp"
#include "datamodel/expr_and_features/feature_references.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/output_data.hpp"
#include "shared/request_context.hpp"
#include "shared/trace.hpp"
#include "translator/dependencies.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/rewrites/passes.hpp"

namespace velmora {

namespace {

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<std::string> names_to_select(const GetFeatureDetailsFromAntlrActionsOutput& fd,
                                         const std::vector<std::string>& options) {
    std::vector<std::string> selected;
    std::vector<std::string> stars;
    for (const Value& entry : fd.antlr_features.items()) {
        const RecordRef record = RecordRef::of(entry);
        if (!record) continue;
        const Value* to_select = record.get(RecordKey::to_select);
        const Value* name = record.get(RecordKey::feature_absolute_name);
        const Value* value = record.get(RecordKey::value);
        const Value* kind = record.get(RecordKey::type);
        if (to_select && to_select->truthy() && name && name->is_str()) selected.push_back(name->as_str());
        // A star of the select list is recorded as a query text; a text
        // literal that happens to begin with a star ('*ab') is a value.
        if (value && value->is_str() && starts_with(value->as_str(), "*") &&
            !(kind && kind->is_str() && kind->as_str() != "QueryLiteral"))
            stars.push_back(value->as_str());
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

    // The held names (distinct already) and then the selected ones not
    // among them, each once. The container tells the held ones; the set
    // (of views into `selected`) gets the others only, mostly none.
    std::vector<std::string> unique = base->keys();
    {
        std::unordered_set<std::string_view> added;
        for (const std::string& name : selected)
            if (!base->contains(name) && added.insert(name).second) unique.push_back(name);
    }
    // A list of names made here: the walk below reads it as its start.
    const Value final_nodes = names_value(unique);
    base->final_nodes = final_nodes;

    {
        Span load(ORCHESTRATOR_MODULE, "load_features");
        // The base is typed only at its end; recomputing its intermediary
        // nodes now would type features ahead of the context that types them
        // (a NULL under a CAST). Every fetch refreshes its clone itself.
        const bool suppressed = base->suppress_refresh;
        base->suppress_refresh = true;
        base->keep_unnamed_apart = true;
        try {
            base->load_features(unique);
            // With the stored features they read, so that the whole base is
            // typed; a variant, macro or prepared statement (perhaps found only
            // now, stored) brings the features it names as well.
            const ValueList& nodes = final_nodes.items();
            bool follow = holds_feature_references(*base);
            // Only the loads of the walk are wanted here: a container that
            // holds all its features read is left as it is.
            if (follow || !upstream_walk_is_idle(nodes, *base)) {
                get_upstream_dependencies(nodes, *base, nullptr, follow);
                if (!follow && holds_feature_references(*base)) get_upstream_dependencies(nodes, *base, nullptr, true);
            }
            base->load_unnamed_features();
        } catch (...) {
            base->suppress_refresh = suppressed;
            base->keep_unnamed_apart = false;
            throw;
        }
        base->suppress_refresh = suppressed;
        base->keep_unnamed_apart = false;
    }
    {
        Span rewrites(ORCHESTRATOR_MODULE, "rewrite_operations");
        run_base_container_rewrites(base);
    }
    {
        Span compute(ORCHESTRATOR_MODULE, "compute_local_features_base");
        base->compute_local_features_base(language);
        add_output_data("local_features_base", Value(base));
        set_local_features_base(Value(base));
    }
}

}  // namespace velmora
