// The functions that SQL templates call to reach the feature graph: the
// expression renderer `jexpr` (a feature is written either as its quoted name
// or inline, through its function's template in the dialect), `ne`, and the
// helpers `gie`, `gt`/`gtf`/`gta`/`gto`, `ks` and `qvlh`. Each factory binds
// the container or the dialect once and returns a callable value.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "translator/query/query_plan.hpp"

namespace velmora {

// How many features one inline expansion may nest (a feature written inside
// the formula of another); deeper is the UserException
// "JEXPR-NESTED-TOO-DEEPLY".
constexpr int kMaxInlineExpansionDepth = 400;

// The names a renderer writes as references: a set of its own, and those of
// the renderer it was nested in. A nested renderer shares its parent's names
// rather than copying them, so writing a feature inline costs nothing per
// explicit node.
class ExplicitNames {
public:
    ExplicitNames(std::vector<std::string> names, std::shared_ptr<const ExplicitNames> parent = nullptr);
    bool contains(const std::string& name) const;

private:
    // Sorted, each once: one block for a query's thousands of names, where
    // a hash set took one per name.
    std::vector<std::string> own_;
    std::shared_ptr<const ExplicitNames> parent_;
};
using ExplicitNamesPtr = std::shared_ptr<const ExplicitNames>;

// The helpers an inline expansion hands its template (gt, gie, ks, wi, ...):
// they depend only on the renderer's container and dialect, so they are made
// on the first expansion and shared by every renderer nested in it.
struct JexprHelpers;

// What one renderer is bound to; shared by all its calls.
struct JexprSettings {
    LocalFeaturesPtr local_features;  // required
    std::optional<LanguageEnum> language;
    ExplicitNamesPtr explicit_nodes;
    std::shared_ptr<const Dict> layer_for_feature_min;
    std::optional<FunctionTemplateGetter> get_function_template_func;
    Value identifier_wrapper;  // a callable text -> text, or None
    // Filled by the renderer itself; left unset by its makers.
    std::shared_ptr<JexprHelpers> helpers;
};

// The arguments of one call of the renderer.
struct JexprCall {
    int64_t layer = 0;
    bool check_explicit_node = true;
    bool force_display_recursively = false;
    std::vector<std::string> forced_explicit_nodes;
    std::optional<Value> identifier_wrapper;  // unset: the renderer's own
};

// The SQL text of `node`.
std::string jexpr_render(const JexprSettings& settings, const Value& node, const JexprCall& call);
// The renderer as a template function:
// jexpr(node, layer=0, check_explicit_node=True, force_display_recursively=False,
//       forced_explicit_nodes=None, identifier_wrapper=None).
Value jexpr_factory(JexprSettings settings);

// Not empty: false for a node of the empty type or the empty expression.
bool ne(const Value& node);
Value ne_function();

Value get_inner_exprs_factory(LocalFeaturesPtr local_features);
// "object" gives gto (the Type); any other format gives the type's text in
// `language` (gt(node, include_parameters=True)).
Value get_type_factory(LanguageEnum language, const std::string& output_format, LocalFeaturesPtr local_features);
// ks(entity, quantity, quantity_type, selection_type, date_constraint, date):
// a comment recording the call and a query of the bind-keys table.
Value get_bind_keys_query_factory(LanguageEnum language, LocalFeaturesPtr local_features);
// bound_column(query, name): the identifier by which a query embedding the
// SELECT text `query` (a text or the query literal) reads its column `name`
// (bound_column_identifier).
Value bound_column_factory(LanguageEnum language);
// qvlh(query, reference): the SQL of a nested query, run now (a query text)
// or run earlier in the request under the reference (None): the SQL that the
// feature of that name in `local_features` holds from the nested query that
// typed it, else the "query_sql" output of the nested request's level.
Value query_vl_helper_factory(LanguageEnum language, bool debug_mode = false, LocalFeaturesPtr local_features = nullptr);

// The table that `ks` reads its keys from: SQL text of a table name, set by
// the deployment; the default is the tutorial orders table.
void set_bind_keys_table(std::string table);
std::string bind_keys_table();

// Runs a query-language text as a nested request under `reference` and
// returns its SQL; the orchestrator installs it. Without one, `qvlh` with a
// query text is the ApplicationException "NESTED-QUERY-RUNNER-NOT-INSTALLED".
using NestedQueryRunner =
    std::function<std::string(const std::string& query, LanguageEnum language, bool debug_mode, const std::string& reference)>;
NestedQueryRunner install_nested_query_runner(NestedQueryRunner runner);

// The enumeration as a template value: LanguageEnum.DUCKDB and the like.
Value language_enum_object();
// zip(a, b, ...): tuples of the items position by position, up to the shortest.
Value zip_function();

// Keyword or positional argument `index` named `name` of a template call.
const Value* call_arg(const ValueList& args, const Dict& kwargs, size_t index, std::string_view name);

}  // namespace velmora
