// The rewrite passes a feature container runs on itself: one method of the
// container per pass, named as the pass (method_rewrite, rewrite_eval_const,
// rewrite_macros, ...). The passes belong to the translator, which installs
// the one runner that reaches them at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The passes, in the order the container's methods are listed. The engine
// names a pass by its member; the text of the name is what the host calls
// the container's method by.
enum class RewritePass : std::uint8_t {
    METHOD_REWRITE,
    REWRITE_EVAL_CONST,
    REWRITE_ELEMENT_AT_KEY_OR_KEYS,
    REWRITE_BIND_VALUE,
    REWRITE_BOUND_FEATURE_DEFINITIONS,
    REWRITE_EXTERNAL_TABLE,
    REWRITE_BIND_COLUMNS,
    EXTERNAL_CALL_REWRITE,
    REWRITE_RELATED,
    REWRITE_PREPARED_STATEMENTS,
    REWRITE_MACROS,
    REWRITE_UDFS,
    REWRITE_VARIANTS,
    FULL_TABLE_REWRITE,
    AGG_TRANSFORM_REWRITE,
    REWRITE_FEATURES_EXTEND,
    TRANSFORM_U_REWRITE,
    MERGE_JOIN_REWRITE,
    REWRITE_FEATURES_TABLES,
};
inline constexpr std::size_t REWRITE_PASS_COUNT = static_cast<std::size_t>(RewritePass::REWRITE_FEATURES_TABLES) + 1;

// The method name of a pass ("rewrite_eval_const").
std::string_view rewrite_pass_name(RewritePass pass);

using ContainerRewriteRunner = std::function<Value(LocalFeatures&, RewritePass pass, const ContainerRewriteCall&)>;
// Replaces the runner; returns the previous one.
ContainerRewriteRunner install_container_rewrite_runner(ContainerRewriteRunner runner);

// Runs `pass` on the container, in place; gives the pass's result (None for
// all but the aggregation transform, which gives the new final nodes).
// Without an installed runner, a std::logic_error.
Value run_container_rewrite(LocalFeatures& local_features, RewritePass pass, const ContainerRewriteCall& call = {});

}  // namespace velmora
