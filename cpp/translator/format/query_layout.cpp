/*
 * Lays a statement out as a list of Doc parts, joins them and pretty-prints them to the requested
 * width. format_olvex picks between two layouts: format_with_clause_lists takes one list of names
 * per clause and also writes comments, while format_legacy sorts a flat list and groups it by the
 * clause each feature carries. Both wrap an expression renderer in a render function for the
 * clause builders, then append the tail clauses and the ";". In the first layout comments are
 * placed, hoisted and filtered before any clause is built, because the builders work from the
 * finished comment maps.
 */
#include "translator/format/query_layout.hpp"

#include <algorithm>
#include <map>

namespace velmora::format {

std::set<std::string> compute_ref_only(const Names& with_features, const Names& for_features) {
    std::set<std::string> out(with_features.begin(), with_features.end());
    out.insert(for_features.begin(), for_features.end());
    return out;
}

// No clause gives 1, the rank of SELECT, in step with format_legacy, which groups such a feature
// under SELECT.
int query_clause_order(std::optional<QueryClauseEnum> clause) {
    if (!clause) return 1;
    switch (*clause) {
        case QueryClauseEnum::WITH: return 0;
        case QueryClauseEnum::SELECT: return 1;
        case QueryClauseEnum::FROM: return 2;
        case QueryClauseEnum::FOR: return 3;
        case QueryClauseEnum::WHERE: return 4;
        case QueryClauseEnum::ORDER_BY: return 5;
        case QueryClauseEnum::LIMIT: return 6;
        case QueryClauseEnum::OFFSET: return 7;
        default: return 99;
    }
}

// Keys compare member by member: clause rank, declaration order, then name. A WITH feature
// declared fifth has {0, 5, name} and sorts before a SELECT feature declared first, {1, 1, name}.
// The feature is dereferenced at once, so the name must be one the lookup can resolve.
LegacySortKey legacy_format_sort_key(const FeatureLookup& lookup, const std::string& name) {
    FeaturePtr feature = lookup.get_feature(name);
    return {query_clause_order(feature->query_clause), feature->declaration_order.value_or(999999), name};
}

namespace {

// The returned function holds the renderer by reference, so the renderer must outlive it; both
// layouts keep it as a local until the text is printed. A call without a context renders as
// CTX_ROOT.
RenderFn renderer_fn(const ExpressionRenderer& renderer) {
    return [&renderer](const Value& node, bool top_level, std::optional<ExprContext> ctx) {
        return renderer.render(node, top_level, ctx.value_or(CTX_ROOT));
    };
}

std::string select_keyword(bool has_trace) { return has_trace ? "SELECT TRACE" : "SELECT"; }

// The first definition the statement writes: read back, it is the first
// feature in position order, the one the statement's comments are placed by.
const std::string* first_definition(const Names& const_features, const Names& with_features,
                                    const Names& select_features, const Names& for_features,
                                    const std::set<std::string>& ref_only, const FeatureLookup& lookup,
                                    const std::vector<std::string>& from_tables) {
    // The result points into the caller's lists, not at a copy: format_with_clause_lists compares
    // this address with the front of its SELECT list.
    if (!const_features.empty()) return &const_features.front();
    if (!with_features.empty()) return &with_features.front();
    // Star items, names written bare and names without a local feature define nothing in the
    // SELECT clause, so the search goes past them.
    for (const std::string& name : select_features)
        if (!star_item_text(name, &from_tables) && !ref_only.count(name) && lookup.local_features()->contains(name))
            return &name;
    return for_features.empty() ? nullptr : &for_features.front();
}

// Read back, a comment two or more lines above the first definition is the
// statement's, and only the one on the line right above leads it. Of that
// definition's leading comments, those the layout would write further up
// (all but a last one of a single line) go before the statement instead,
// where they read back from.
void hoist_leading_comments(const std::string& name, CommentAssociation& association) {
    const FeatureComments* comments = association.feature_comments.find(name);
    if (!comments || comments->leading.empty()) return;
    // With leading comments A, B and C, a one-line C stays (kept is 1) while A and B are hoisted;
    // if C spans several lines, kept is 0 and all three go. A lone one-line comment gives hoisted
    // 0 and nothing moves.
    const size_t kept = comments->leading.back().find('\n') == std::string::npos ? 1 : 0;
    const size_t hoisted = comments->leading.size() - kept;
    if (hoisted == 0) return;
    association.pre_query.insert(association.pre_query.end(), comments->leading.begin(),
                                 comments->leading.begin() + static_cast<std::ptrdiff_t>(hoisted));
    // CommentMap has no way to remove comments by name, so the map is rebuilt in the same order
    // with the hoisted ones cut from this entry.
    CommentMap placed;
    for (const auto& [entry_name, entry] : association.feature_comments.entries()) {
        FeatureComments left = entry;
        if (entry_name == name) left.leading.erase(left.leading.begin(), left.leading.end() - static_cast<std::ptrdiff_t>(kept));
        // An entry left empty would still turn a one-line clause into a block.
        if (!left.leading.empty() || !left.trailing.empty()) placed.add(entry_name, std::move(left));
    }
    // `comments` points into the map replaced here and must not be read after this line.
    association.feature_comments = std::move(placed);
}

std::string format_with_clause_lists(const QueryAttributes& query_attributes, const LocalFeaturesPtr& local_features,
                                     const FormatRequest& r) {
    // Stands in for each list the request leaves out. The four names below are references to the
    // request's lists or to this one, which keeps element addresses comparable.
    const Names none;
    const Names& const_features = r.const_features ? *r.const_features : none;
    const Names& with_features = r.with_features ? *r.with_features : none;
    const Names& select_features = r.select_features ? *r.select_features : none;
    const Names& for_features = r.for_features ? *r.for_features : none;

    const ExpressionRenderer renderer(local_features, r.mask_credentials.value_or(false));
    const RenderFn render = renderer_fn(renderer);
    const FeatureLookup& lookup = renderer.lookup();
    std::set<std::string> ref_only = compute_ref_only(with_features, for_features);
    // Names defined by an earlier statement count as bare too: they cannot be the first definition
    // here, and their comments stay out of the SELECT clause.
    ref_only.insert(r.defined_earlier.begin(), r.defined_earlier.end());

    Names ordered = const_features;
    for (const Names* list : {&with_features, &select_features, &for_features})
        ordered.insert(ordered.end(), list->begin(), list->end());
    CommentAssociation association = associate_comments(r.comment_tokens, ordered, lookup);
    const std::string* first = first_definition(const_features, with_features, select_features, for_features,
                                                ref_only, lookup, r.from_tables);
    if (first && const_features.empty()) hoist_leading_comments(*first, association);
    // Filled after the hoist, or a comment moved above the statement would be printed again beside
    // its feature. Names under WITH or FOR are skipped because those clauses receive the full map
    // and write the comments at the definition.
    CommentMap select_comments;
    for (const auto& [name, comments] : association.feature_comments.entries())
        if (!ref_only.count(name)) select_comments.add(name, comments);
    // A first definition written on its keyword's line ("CONST K := 2",
    // "SELECT X := 1") would read the statement's comments right above it as
    // its own: an empty line keeps them the statement's.
    const bool first_on_keyword_line =
        first && (const_features.size() == 1 ||
                  (const_features.empty() && with_features.empty() && select_features.size() == 1 &&
                   select_comments.empty() && first == &select_features.front()));

    // Parts before SELECT bring the line break that follows them, and FROM and FOR bring the one
    // that precedes them, so SELECT adds none itself.
    std::vector<Doc> parts;
    if (!r.use_namespaces.empty()) parts.insert(parts.end(), {build_use_clause(r.use_namespaces), hardline()});
    for (const std::string& comment : association.pre_query) parts.insert(parts.end(), {text(comment), hardline()});
    // Each comment above already ends its own line, so this single break makes the empty line.
    // With is_create the "CREATE FEATURES AS" line separates the two instead.
    if (!association.pre_query.empty() && first_on_keyword_line && !r.is_create) parts.push_back(hardline());
    if (r.is_create) parts.insert(parts.end(), {text("CREATE FEATURES AS"), hardline()});
    if (!const_features.empty()) parts.insert(parts.end(), {build_const_clause(const_features, render), hardline()});
    if (!with_features.empty())
        parts.insert(parts.end(),
                     {build_with_clause(with_features, lookup, render, &association.feature_comments), hardline()});
    if (!select_features.empty())
        parts.push_back(build_select_clause(select_features, lookup, render, select_keyword(r.has_trace), &ref_only,
                                            &select_comments, &r.from_tables));
    if (!r.from_tables.empty()) parts.insert(parts.end(), {hardline(), build_from_clause(r.from_tables, r.from_aliases)});
    if (!for_features.empty())
        parts.insert(parts.end(), {hardline(), build_for_clause(for_features, lookup, render, r.has_for_cross,
                                                                &association.feature_comments)});
    // The statement ends right after its last clause's last item, and so
    // after that item's trailing comments: a line comment among them would
    // take the ";" in, and the next statement would read as part of this
    // one. The ";" then goes on a line of its own.
    const Names* last_items = !for_features.empty() ? &for_features
                              : r.from_tables.empty() ? &select_features : nullptr;
    // Has to be the same map the last clause was built from: the full one for FOR, the filtered
    // one for SELECT.
    const CommentMap& last_comments = !for_features.empty() ? association.feature_comments : select_comments;
    // If append_tail_clauses grows the list past this size, the last item no longer ends the
    // statement and its comments cannot take in the ";".
    const size_t before_tail = parts.size();
    append_tail_clauses(parts, query_attributes, lookup, render);
    bool ends_in_line_comment = false;
    if (last_items && !last_items->empty() && parts.size() == before_tail)
        if (const FeatureComments* entry = last_comments.find(last_items->back()))
            ends_in_line_comment = std::any_of(entry->trailing.begin(), entry->trailing.end(),
                                               [](const std::string& c) { return c.starts_with("--"); });
    if (ends_in_line_comment) parts.push_back(hardline());
    parts.push_back(text(";"));
    return pretty_print(concat(parts), r.width);
}

std::string format_legacy(const QueryAttributes& query_attributes, const LocalFeaturesPtr& local_features,
                          const FormatRequest& r) {
    const ExpressionRenderer renderer(local_features, r.mask_credentials.value_or(true));
    const RenderFn render = renderer_fn(renderer);
    const FeatureLookup& lookup = renderer.lookup();

    // Dereferenced without a test: format_olvex puts in an empty list when the request has none.
    const Names& names = *r.features_to_format;
    // Each key is made once and carries the index of its name, so sorting repeats no lookups.
    std::vector<std::pair<LegacySortKey, size_t>> keyed;
    keyed.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) keyed.emplace_back(legacy_format_sort_key(lookup, names[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Names arrive in sorted order, so each clause's list is sorted as well. Only the WITH, SELECT
    // and FOR lists are read below.
    std::map<QueryClauseEnum, Names> by_clause;
    for (const auto& [key, i] : keyed)
        by_clause[lookup.get_feature(names[i])->query_clause.value_or(QueryClauseEnum::SELECT)].push_back(names[i]);
    // Searches without adding an entry, and the empty list is static so that the returned
    // reference stays valid.
    auto clause = [&by_clause](QueryClauseEnum c) -> const Names& {
        static const Names none;
        auto it = by_clause.find(c);
        return it == by_clause.end() ? none : it->second;
    };

    std::vector<Doc> parts;
    if (r.is_create) parts.insert(parts.end(), {text("CREATE FEATURES AS"), hardline()});
    if (const Names& with = clause(QueryClauseEnum::WITH); !with.empty())
        parts.insert(parts.end(), {build_with_clause(with, lookup, render), hardline()});
    if (const Names& select = clause(QueryClauseEnum::SELECT); !select.empty())
        parts.push_back(build_select_clause(select, lookup, render, select_keyword(r.has_trace)));
    if (const Names& for_names = clause(QueryClauseEnum::FOR); !for_names.empty())
        parts.insert(parts.end(), {hardline(), build_for_clause(for_names, lookup, render, r.has_for_cross)});
    append_tail_clauses(parts, query_attributes, lookup, render);
    parts.push_back(text(";"));
    return pretty_print(concat(parts), r.width);
}

}  // namespace

// Whether a list is given decides, not what it holds: an empty but present select_features still
// takes the clause-list layout.
std::string format_olvex(const QueryAttributes& query_attributes, const LocalFeaturesPtr& local_features,
                         const FormatRequest& request) {
    if (request.with_features || request.select_features || request.for_features)
        return format_with_clause_lists(query_attributes, local_features, request);
    // The request is const, so the default list goes into a copy.
    FormatRequest legacy = request;
    if (!legacy.features_to_format) legacy.features_to_format = Names{};
    return format_legacy(query_attributes, local_features, legacy);
}

}  // namespace velmora::format
