// Expressions of the request's features back into Olvex documents.
//
// A literal prints as the user wrote it, an identifier as its name (quoted
// as written), and a feature the user wrote inline (a generated name) as its
// definition: a call through the formatting function its catalogue entry
// names, parenthesised as the precedence rule asks, or in the functional or
// chained call form.
//
// Rendering is iterative: each sub-expression gets a slot document that is
// filled when the renderer reaches it, and the slots are replaced before a
// document is returned. However deep an expression nests, the renderer
// uses no more stack than for a flat one. A chain of inline features that
// leads back to itself is the ApplicationException "FORMAT-CYCLE-DETECTED".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translator/format/feature_lookups.hpp"
#include "translator/format/formatting_function.hpp"

namespace velmora::format {

// The renderer bound to one container (what jexpr_format_factory gives).
// As a host callable: jexpr_fn(node, *, top_level=False, ctx=CTX_ROOT).
class ExpressionRenderer : public Object {
public:
    // `mask_credentials` (see FormatCall) is on unless the renderer prints
    // the user's own text back.
    explicit ExpressionRenderer(LocalFeaturesPtr local_features, bool mask_credentials = true);

    // `top_level` asks for the definition of the feature an identifier
    // names instead of its name; `ctx` is the context of the position the
    // node fills.
    Doc render(const Value& node, bool top_level = false, const ExprContext& ctx = CTX_ROOT) const;

    const FeatureLookup& lookup() const { return lookup_; }
    bool mask_credentials() const { return mask_credentials_; }

    Value call(const ValueList& args, const Dict& kwargs) const override;
    static constexpr std::string_view arg_label = "a jexpr_fn";
    std::string type_name() const override { return "jexpr_fn"; }

private:
    FeatureLookup lookup_;
    bool mask_credentials_;
};
using ExpressionRendererPtr = std::shared_ptr<const ExpressionRenderer>;

// How a renderer is handed to the code that needs one: ours, or any host
// callable taking (node, *, top_level, ctx).
using RenderFn = std::function<Doc(const Value& node, bool top_level, std::optional<ExprContext> ctx)>;
RenderFn render_fn_of(const Value& jexpr_fn);

// --- the pieces, also offered to the host under their own names

// The name as written: between double quotes or backticks as "quote_style"
// of the details says, else bare.
Doc quote_identifier(const std::string& identifier, const Value& stylistic_details);
// A literal as written: "quote_style" BACKTICK, "literal_text", else its
// Olvex text; with `mask`, the credentials its text holds are masked.
Doc literal_doc(const ExprPtr& literal, bool mask = false);
// A namespaced name (holding ".") between double quotes.
std::string display_function_name(const std::string& name);
// The entry's parameter names in call order; none when the lookup fails.
std::vector<std::string> function_positions(const std::string& function_name);

// The arguments of a call: each position's parameter (a missing or empty
// one skipped, an array spread into its items), rendered in the root context.
std::vector<Doc> collect_args(const std::vector<std::string>& positions, const FormatCall& call);
// NAME(a, b) and receiver.NAME(a, b) (or -> / |>).
Doc build_functional(const std::string& function_name, const std::vector<std::string>& positions,
                     const FormatCall& call);
Doc build_chained(const std::string& function_name, std::optional<ChainingOperatorEnum> chaining_operator,
                  const std::vector<std::string>& positions, const FormatCall& call);

// The document of a feature's definition (the function-call case of the
// renderer); `recurse` renders its sub-expressions (`mask`: with the
// credentials inside them masked).
using RecurseFn = std::function<Doc(const Value& expr, std::optional<ExprContext> ctx, bool mask)>;
struct FunctionDocOptions {
    const FeatureLookup* lookup = nullptr;  // the run's lookups, else the container's
    bool mask_credentials = true;
    bool within_masked = false;  // see FormatCall
};
Doc build_function_doc(const std::string& identifier, const std::string& function_name,
                       std::optional<StylisticFormEnum> stylistic_form, const Feature& feature,
                       const Value& local_features, const RecurseFn& recurse, const ExprContext& parent_ctx,
                       const FunctionDocOptions& options = {});

}  // namespace velmora::format
