/*
 * Connects five table passes to the fetch driver, each through a lambda that fits the pass's own
 * parameters to the common form of container and context. The passes work on the container they
 * are given; agg_transform_rewrite alone also hands back names, while the others return an empty
 * Value.
 */
#include "translator/fetch.hpp"
#include "translator/rewrites/table_rewrites.hpp"
#include "translator/query/query_plan.hpp"

namespace velmora {

void install_table_rewrites() {
    install_fetch_rewrite(RewritePass::FULL_TABLE_REWRITE, [](LocalFeatures& lf, const FetchRewriteContext&) {
        full_table_rewrite(lf);
        return Value();
    });
    install_fetch_rewrite(RewritePass::AGG_TRANSFORM_REWRITE, [](LocalFeatures& lf, const FetchRewriteContext& context) {
        // Dereferences the context's pointer, so query_attributes must not be null when this pass
        // runs.
        return names_value(agg_transform_rewrite(lf, *context.query_attributes));
    });
    install_fetch_rewrite(RewritePass::TRANSFORM_U_REWRITE, [](LocalFeatures& lf, const FetchRewriteContext&) {
        transform_u_rewrite(lf);
        return Value();
    });
    install_fetch_rewrite(RewritePass::MERGE_JOIN_REWRITE, [](LocalFeatures& lf, const FetchRewriteContext&) {
        merge_join_rewrite(lf);
        return Value();
    });
    install_fetch_rewrite(RewritePass::REWRITE_FEATURES_TABLES, [](LocalFeatures& lf, const FetchRewriteContext& context) {
        rewrite_features_tables(lf, context.language);
        return Value();
    });
}

}  // namespace velmora
