// One parsed statement back as Olvex text: the clauses in their order
// (USE, CONST, WITH, SELECT, FROM, FOR, WHERE, ORDER BY, LIMIT, OFFSET),
// each definition written as a name, " := " and its expression, the query's
// comments beside the features they belong to, laid out within a width and
// closed by ";".
//
// What it takes from the parse: the clause lists of feature names and the
// SELECT's clauses (`QueryAttributes`) that the FORMAT action rebuilds from
// the statement records and the features the feature builder made, the
// query's comment tokens (`AntlrActions.comment_tokens`), and the container
// of the statement's features, whose `meta["position_info"]` places the
// comments. SHOW CREATE FEATURES gives one flat list instead and each
// feature's own `query_clause` and `declaration_order` place it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datamodel/misc/query_attributes.hpp"
#include "translator/format/expression_renderer.hpp"

namespace velmora::format {

// ------------------------------------------------------------------ comments

struct FeatureComments {
    std::vector<std::string> leading;   // on lines of their own above the feature
    std::vector<std::string> trailing;  // after the feature on its line
    bool operator==(const FeatureComments&) const = default;
};

// Feature name -> its comments, in the order the entries were made.
class CommentMap {
public:
    FeatureComments& at_or_add(const std::string& name);
    const FeatureComments* find(const std::string& name) const;
    const std::vector<std::pair<std::string, FeatureComments>>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    void add(std::string name, FeatureComments comments);

private:
    std::vector<std::pair<std::string, FeatureComments>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

struct CommentAssociation {
    std::vector<std::string> pre_query;
    CommentMap feature_comments;
};

// Places every comment token ({"text", "line", "column"}) of a query: two
// or more lines above the first feature it belongs to the statement; on the
// line where a feature's definition ends, at or after its last token, it
// trails that feature; otherwise it leads the next feature that starts on a
// later line, or trails the last feature. Without positioned features every
// comment is dropped.
CommentAssociation associate_comments(const ValueList& comment_tokens, const std::vector<std::string>& ordered_features,
                                      const FeatureLookup& lookup);
// The comment tokens of a query of several statements, each given to the one
// statement that writes what it is placed at (as associate_comments places
// it over the features of them all): a comment of the query itself goes to
// the first. `statements` holds the features each statement writes.
std::vector<ValueList> split_comments(const ValueList& comment_tokens, const std::vector<std::vector<std::string>>& statements,
                                      const FeatureLookup& lookup);

// ------------------------------------------------------------------ clauses

// The clause builders render each definition through `render` (the
// expression renderer bound to the statement's features).
bool is_unnamed_feature(const std::string& name);
Doc build_feature_def(const std::string& feature_name, const FeatureLookup& lookup, const RenderFn& render);
std::vector<Doc> build_leading_comments(const std::string& name, const CommentMap* comments);
Doc build_trailing_comment(const std::string& name, const CommentMap* comments);  // null: none
Doc build_clause_items(const std::vector<std::string>& names, const std::vector<Doc>& defs, const CommentMap& comments);
Doc build_const_clause(const std::vector<std::string>& names, const RenderFn& render);
Doc build_with_clause(const std::vector<std::string>& names, const FeatureLookup& lookup, const RenderFn& render,
                      const CommentMap* comments = nullptr);
Doc build_select_clause(const std::vector<std::string>& names, const FeatureLookup& lookup, const RenderFn& render,
                        const std::string& keyword = "SELECT", const std::set<std::string>* ref_only = nullptr,
                        const CommentMap* comments = nullptr,
                        const std::vector<std::string>* from_tables = nullptr);
// The text of a select item that stands for a star (`*` itself; "*(IN T)" is
// `*` over the FROM table T and `T.*` elsewhere); nothing for any other item.
std::optional<std::string> star_item_text(const std::string& name, const std::vector<std::string>* from_tables);
Doc build_for_clause(const std::vector<std::string>& names, const FeatureLookup& lookup, const RenderFn& render,
                     bool is_cross = false, const CommentMap* comments = nullptr);

using Aliases = std::vector<std::optional<std::string>>;
// "USE a, b AS c;" from entries {"namespace": ..., "alias": ...}.
Doc build_use_clause(const ValueList& use_namespaces);
std::string from_clause_table_text(size_t i, const std::vector<std::string>& tables, const Aliases& aliases);
Doc build_from_clause(const std::vector<std::string>& tables, const Aliases& aliases);
Doc build_where_clause(const Value& where_expr, const RenderFn& render);
Doc build_order_by_clause(const QueryAttributes& query_attributes, const FeatureLookup& lookup, const RenderFn& render);
// A literal's value or an identifier's name as bare text; "" for others.
std::string expr_to_str(const Value& expr);
// Appends WHERE, ORDER BY, LIMIT and OFFSET, each on a new line, when given.
void append_tail_clauses(std::vector<Doc>& parts, const QueryAttributes& query_attributes, const FeatureLookup& lookup,
                         const RenderFn& render);

// ------------------------------------------------------------------ the statement

using Names = std::vector<std::string>;

struct FormatRequest {
    std::optional<Names> const_features, with_features, select_features, for_features;
    std::optional<Names> features_to_format;
    bool is_create = false;
    int64_t width = 80;
    bool has_trace = false;
    bool has_for_cross = false;
    ValueList comment_tokens;
    Names from_tables;
    Aliases from_aliases;
    ValueList use_namespaces;
    // What an earlier statement of the same query defines under WITH or FOR:
    // the SELECT clause writes these names bare, as it does its own.
    Names defined_earlier;
    // None: by layout. The clause lists are the user's own statement (FORMAT)
    // and print credentials as written; the flat list prints stored
    // definitions (SHOW CREATE) with credentials masked.
    std::optional<bool> mask_credentials;
};

// The clause-list layout when any of the WITH, SELECT and FOR lists is
// given, else the flat-list layout.
std::string format_olvex(const QueryAttributes& query_attributes, const LocalFeaturesPtr& local_features,
                         const FormatRequest& request);

// The names the SELECT clause writes bare because WITH or FOR defines them.
std::set<std::string> compute_ref_only(const Names& with_features, const Names& for_features);
// The rank of a clause in the flat-list layout (none counts as SELECT).
int query_clause_order(std::optional<QueryClauseEnum> clause);
struct LegacySortKey {
    int clause_rank;
    int64_t declaration_order;
    std::string name;
    auto operator<=>(const LegacySortKey&) const = default;
};
LegacySortKey legacy_format_sort_key(const FeatureLookup& lookup, const std::string& name);

}  // namespace velmora::format
