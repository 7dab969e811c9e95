// The rewrite passes a feature container runs on itself: one method of the
// container per pass, named as the pass (method_rewrite, rewrite_eval_const,
// rewrite_macros, ...). The passes belong to the translator, which installs
// the one runner that reaches them at start-up.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

class QueryAttributes;

// What a pass takes besides the container: the SELECT clauses (the
// aggregation transform), the target language (the feature tables) and the
// strict mode (the bound feature definitions). The others take nothing.
struct ContainerRewriteCall {
    std::shared_ptr<QueryAttributes> query_attributes;
    std::optional<LanguageEnum> language;
    bool strict_mode = false;

    static ContainerRewriteCall with_clauses(std::shared_ptr<QueryAttributes> clauses) {
        ContainerRewriteCall call;
        call.query_attributes = std::move(clauses);
        return call;
    }
    static ContainerRewriteCall in_language(std::optional<LanguageEnum> target) {
        ContainerRewriteCall call;
        call.language = target;
        return call;
    }
    static ContainerRewriteCall strict(bool on) {
        ContainerRewriteCall call;
        call.strict_mode = on;
        return call;
    }
};

// The pass names, in the order the container's methods are listed.
const std::vector<std::string>& container_rewrite_names();

using ContainerRewriteRunner =
    std::function<Value(LocalFeatures&, const std::string& name, const ContainerRewriteCall&)>;
// Replaces the runner; returns the previous one.
ContainerRewriteRunner install_container_rewrite_runner(ContainerRewriteRunner runner);

// Runs the pass `name` on the container, in place; gives the pass's result
// (None for all but the aggregation transform, which gives the new final
// nodes). Without an installed runner, a std::logic_error.
Value run_container_rewrite(LocalFeatures& local_features, const std::string& name,
                            const ContainerRewriteCall& call = {});

}  // namespace velmora
