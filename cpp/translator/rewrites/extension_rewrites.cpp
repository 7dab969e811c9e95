/*
 * Registers callbacks for three passes of the fetch driver and swaps one entry in the table of
 * nested type generators used by type inference. The callbacks hand the container to the matching
 * rewrite, which edits it in place, and give back an empty Value.
 */
#include "translator/rewrites/extension_rewrites.hpp"

#include "translator/fetch.hpp"
#include "translator/inference/nested_generators.hpp"
#include "translator/query/extend_cte.hpp"
#include "translator/rewrites/external_call_rewrite.hpp"
#include "translator/rewrites/rewrite_features_extend.hpp"
#include "translator/rewrites/rewrite_related.hpp"

namespace velmora {

void install_extension_rewrites() {
    install_fetch_rewrite(RewritePass::EXTERNAL_CALL_REWRITE, [](LocalFeatures& lf, const FetchRewriteContext& context) {
        external_call_rewrite(lf);
        // Must follow the split above: it looks for the EXTERNAL_SQL_QUERY and EXTERNAL_VIEW_QUERY
        // features which that call creates.
        write_join_conditions(lf, context.language);
        return Value();
    });
    install_fetch_rewrite(RewritePass::REWRITE_RELATED, [](LocalFeatures& lf, const FetchRewriteContext&) {
        rewrite_related(lf);
        return Value();
    });
    install_fetch_rewrite(RewritePass::REWRITE_FEATURES_EXTEND, [](LocalFeatures& lf, const FetchRewriteContext&) {
        rewrite_features_extend(lf);
        return Value();
    });
    // Only the EXTEND entry: the other generators belong to the transforms.
    inference::NestedTypeGenerators generators = inference::nested_type_generators();
    generators.compute_extend_output_type = [](const std::string& name, LocalFeatures& lf) {
        return compute_extend_output_type(name, lf);
    };
    // The whole set is written back with one member replaced, so the generators installed earlier
    // stay in force.
    inference::install_nested_type_generators(generators);
}

}  // namespace velmora
