// The clauses of a formatted statement: the feature lists (CONST, WITH,
// SELECT, FOR) with their comments, and USE, FROM, WHERE, ORDER BY, LIMIT
// and OFFSET.
#include <algorithm>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/types.hpp"
#include "parser/query_text.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/format/query_layout.hpp"
#include "translator/format/strict_patch.hpp"

namespace velmora::format {

namespace {

std::string join(const std::vector<std::string>& pieces, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += sep;
        out += pieces[i];
    }
    return out;
}

// K alone on its line, each item on its own line one step in, a comma after
// each but the last. Never flat.
Doc block_form(const std::string& keyword, const std::vector<Doc>& items) {
    std::vector<Doc> seq;
    for (size_t i = 0; i < items.size(); ++i) {
        seq.push_back(hardline());
        seq.push_back(items[i]);
        if (i + 1 < items.size()) seq.push_back(COMMA());
    }
    return group(cat(text(keyword), indent(concat(seq))));
}

// K, a blank and the one item on the same line.
Doc one_line_form(const std::string& keyword, const Doc& item) { return group(cat(text(keyword + " "), item)); }

Doc definition(const std::string& name, const RenderFn& render) {
    return render(Value(Expression::Identifier(name)), true, std::nullopt);
}

bool has_comments(const CommentMap* comments) { return comments && !comments->empty(); }

// The keyword and the items, with their comments when there are any.
Doc listed(const std::string& keyword, const std::vector<std::string>& names, const std::vector<Doc>& defs,
           const CommentMap* comments) {
    if (has_comments(comments)) return group(cat(text(keyword), build_clause_items(names, defs, *comments)));
    return block_form(keyword, defs);
}

}  // namespace

bool is_unnamed_feature(const std::string& name) { return is_generated_feature_name(name); }

Doc build_feature_def(const std::string& feature_name, const FeatureLookup& lookup, const RenderFn& render) {
    FeaturePtr feature = lookup.get_feature(feature_name);
    if (is_bind_function(feature->function)) {
        std::vector<std::string> bound;
        for (const Value& item : lookup.get_inner_exprs_universal(Value(feature_param(*feature, "features")))) {
            Value name = require_expr(item, "a bound feature")->get_value();
            if (!name.is_text()) throw TypeError("a bound feature name must be a str, not " + name.type_name());
            bound.push_back(name.as_str());
        }
        Doc rendered = definition(feature_name, render);
        for (std::string& name : bound) name = written_name(name);
        std::string left = bound.size() == 1 ? bound.front() : "(" + join(bound, ", ") + ")";
        return group(cat(text(left), text(" := "), rendered));
    }
    Doc rendered = definition(feature_name, render);
    if (is_unnamed_feature(feature_name)) return rendered;
    return group(cat(text(written_name(feature_name)), text(" := "), rendered));
}

std::vector<Doc> build_leading_comments(const std::string& name, const CommentMap* comments) {
    std::vector<Doc> out;
    const FeatureComments* entry = comments ? comments->find(name) : nullptr;
    if (!entry) return out;
    for (const std::string& comment : entry->leading) {
        out.push_back(hardline());
        out.push_back(text(comment));
    }
    return out;
}

Doc build_trailing_comment(const std::string& name, const CommentMap* comments) {
    const FeatureComments* entry = comments ? comments->find(name) : nullptr;
    if (!entry || entry->trailing.empty()) return nullptr;
    // A line comment runs to the end of its line: a comment written after it
    // there would read back as a part of it. The comment after a line comment
    // then starts a line of its own, at the item's indentation; the others
    // stay on the item's line, in the order they were written.
    std::vector<Doc> parts;
    std::string line;
    for (const std::string& comment : entry->trailing) {
        line += (line.empty() && !parts.empty() ? "" : " ") + comment;
        if (!comment.starts_with("--")) continue;
        parts.push_back(text(line));
        parts.push_back(hardline());
        line.clear();
    }
    if (!line.empty()) parts.push_back(text(line));
    else parts.pop_back();  // the last line comment ends the item's line itself
    return parts.size() == 1 ? parts.front() : concat(parts);
}

Doc build_clause_items(const std::vector<std::string>& names, const std::vector<Doc>& defs, const CommentMap& comments) {
    std::vector<Doc> seq;
    const size_t n = std::min(names.size(), defs.size());
    for (size_t i = 0; i < n; ++i) {
        for (Doc& d : build_leading_comments(names[i], &comments)) seq.push_back(std::move(d));
        seq.push_back(hardline());
        seq.push_back(defs[i]);
        if (i + 1 != defs.size()) seq.push_back(COMMA());
        if (Doc trailing = build_trailing_comment(names[i], &comments)) seq.push_back(trailing);
    }
    return indent(concat(seq));
}

Doc build_const_clause(const std::vector<std::string>& names, const RenderFn& render) {
    std::vector<Doc> defs;
    for (const std::string& name : names) defs.push_back(definition(name, render));
    if (defs.size() == 1) return one_line_form("CONST", defs.front());
    return block_form("CONST", defs);
}

Doc build_with_clause(const std::vector<std::string>& names, const FeatureLookup& lookup, const RenderFn& render,
                      const CommentMap* comments) {
    std::vector<Doc> defs;
    for (const std::string& name : names) defs.push_back(build_feature_def(name, lookup, render));
    return listed("WITH", names, defs, comments);
}

std::optional<std::string> star_item_text(const std::string& name, const std::vector<std::string>* from_tables) {
    static constexpr std::string_view kOpen = "*(IN ";
    if (name == "*") return name;  // a star in a query without FROM tables
    if (!name.starts_with("*(") || !name.ends_with(")")) return std::nullopt;
    // A star with feature filters is the filters' text as written: quoted,
    // it would read as the name of one feature.
    if (!name.starts_with(kOpen)) return name;
    const std::string inside = name.substr(kOpen.size(), name.size() - kOpen.size() - 1);
    // A star over the FROM tables is named after all of them, one qualified
    // by a namespace after that namespace alone: each reads back as written.
    if (from_tables && !from_tables->empty() && inside == join(*from_tables, ", ")) return "*";
    if (inside.empty() || inside.find(", ") != std::string::npos) return "*";
    return inside + ".*";
}

Doc build_select_clause(const std::vector<std::string>& names, const FeatureLookup& lookup, const RenderFn& render,
                        const std::string& keyword, const std::set<std::string>* ref_only,
                        const CommentMap* comments, const std::vector<std::string>* from_tables) {
    std::vector<Doc> items;
    for (const std::string& name : names) {
        if (std::optional<std::string> star = star_item_text(name, from_tables)) items.push_back(text(*star));
        else if (ref_only && ref_only->count(name)) items.push_back(text(written_name(name)));
        else if (lookup.local_features()->contains(name)) items.push_back(build_feature_def(name, lookup, render));
        else items.push_back(text(written_name(name)));
    }
    if (items.size() == 1 && !has_comments(comments)) return one_line_form(keyword, items.front());
    return listed(keyword, names, items, comments);
}

Doc build_for_clause(const std::vector<std::string>& names, const FeatureLookup& lookup, const RenderFn& render,
                     bool is_cross, const CommentMap* comments) {
    std::vector<Doc> defs;
    for (const std::string& name : names) defs.push_back(build_feature_def(name, lookup, render));
    return listed(is_cross ? "FOR CROSS" : "FOR", names, defs, comments);
}

// ------------------------------------------------------------------ the other clauses

namespace {

// Whether `name` reads as dotted parts, each plain or wholly in double
// quotes (a doubled quote inside standing for one).
bool is_dotted_name(std::string_view name) {
    for (size_t at = 0;; ++at) {
        if (at < name.size() && name[at] == '"') {
            // A quoted part ends at the first quote that is not doubled.
            for (at = name.find('"', at + 1);; at = name.find('"', at + 2)) {
                if (at == std::string_view::npos) return false;
                if (at + 1 == name.size() || name[at + 1] != '"') break;
            }
            ++at;
        } else {
            at = name.find_first_of(".\"", at);
            if (at == std::string_view::npos) return true;
            if (name[at] == '"') return false;
        }
        if (at == name.size()) return true;
        if (name[at] != '.') return false;
    }
}

// A relation's or a namespace's text comes without the one pair of quotes
// that enclosed it, so "VL"."NS"."T" arrives as VL"."NS"."T: the pair is put
// back where the text no longer reads as a name without it.
std::string requoted_name(const std::string& name) {
    if (name.find('"') == std::string::npos || is_dotted_name(name)) return name;
    std::string enclosed = "\"" + name + "\"";
    return is_dotted_name(enclosed) ? enclosed : name;
}

}  // namespace

Doc build_use_clause(const ValueList& use_namespaces) {
    std::vector<std::string> pieces;
    for (const Value& entry : use_namespaces) {
        if (!entry.is_dict()) throw TypeError("a USE namespace entry must be a dict, not " + entry.type_name());
        const Value* ns = entry.as_dict().get(Value("namespace"));
        if (!ns) throw KeyError("'namespace'");
        if (!ns->is_text()) throw TypeError("a USE namespace must be a str, not " + ns->type_name());
        const Value* alias = entry.as_dict().get(Value("alias"));
        if (alias && !alias->is_none() && !alias->is_text())
            throw TypeError("a USE alias must be a str or None, not " + alias->type_name());
        const bool aliased = alias && alias->is_text() && !alias->as_str().empty();
        const std::string name = requoted_name(ns->as_str());
        pieces.push_back(aliased ? name + " AS " + alias->as_str() : name);
    }
    return text("USE " + join(pieces, ", ") + ";");
}

std::string from_clause_table_text(size_t i, const std::vector<std::string>& tables, const Aliases& aliases) {
    const std::optional<std::string> alias = i < aliases.size() ? aliases[i] : std::nullopt;
    const std::string table = requoted_name(tables.at(i));
    if (alias && !alias->empty()) return table + " AS " + *alias;
    return table;
}

Doc build_from_clause(const std::vector<std::string>& tables, const Aliases& aliases) {
    if (tables.size() == 1) return text("FROM " + from_clause_table_text(0, tables, aliases));
    std::vector<Doc> items;
    for (size_t i = 0; i < tables.size(); ++i) items.push_back(text(from_clause_table_text(i, tables, aliases)));
    return block_form("FROM", items);
}

Doc build_where_clause(const Value& where_expr, const RenderFn& render) {
    return group(cat(text("WHERE "), render(where_expr, false, std::nullopt)));
}

std::string expr_to_str(const Value& expr_value) {
    ExprPtr expr = require_expr(expr_value, "a clause expression");
    if (expr->is_empty()) return {};
    if (expr->is_literal()) return py_str(expr->get_value());
    if (expr->is_identifier()) return expr->get_value_identifier();
    return {};
}

Doc build_order_by_clause(const QueryAttributes& query_attributes, const FeatureLookup& lookup,
                          const RenderFn& render) {
    auto listed_items = [&lookup](const ExprPtr& e) {
        return e->is_empty() ? ValueList{} : lookup.get_inner_exprs_universal(Value(e));
    };
    const ValueList items = lookup.get_inner_exprs_universal(Value(query_attributes.clause("order_by")));
    const ValueList directions = listed_items(query_attributes.clause("order_by_asc_desc"));
    const ValueList nulls = listed_items(query_attributes.clause("order_by_nulls"));
    std::vector<Doc> docs;
    for (size_t i = 0; i < items.size(); ++i) {
        Doc d = render(items[i], false, std::nullopt);
        if (i < directions.size() && is_nonempty(directions[i])) {
            const std::string direction = to_upper(expr_to_str(directions[i]));
            if (!direction.empty() && direction != "ASC") d = cat(d, text(" " + direction));
        }
        if (i < nulls.size() && is_nonempty(nulls[i])) {
            const std::string null_order = to_upper(expr_to_str(nulls[i]));
            if (!null_order.empty()) d = cat(d, text(" NULLS " + null_order));
        }
        docs.push_back(d);
    }
    if (docs.size() == 1) return one_line_form("ORDER BY", docs.front());
    return block_form("ORDER BY", docs);
}

void append_tail_clauses(std::vector<Doc>& parts, const QueryAttributes& query_attributes, const FeatureLookup& lookup,
                         const RenderFn& render) {
    if (ExprPtr where = query_attributes.clause("where"); !where->is_empty()) {
        parts.push_back(hardline());
        parts.push_back(build_where_clause(Value(where), render));
    }
    if (!query_attributes.clause("order_by")->is_empty()) {
        parts.push_back(hardline());
        parts.push_back(build_order_by_clause(query_attributes, lookup, render));
    }
    for (const char* clause : {"limit", "offset"}) {
        ExprPtr e = query_attributes.clause(clause);
        if (e->is_empty()) continue;
        parts.push_back(hardline());
        parts.push_back(text(to_upper(clause) + " " + expr_to_str(Value(e))));
    }
}

}  // namespace velmora::format
