/*
 * Keeps the clauses of a query in one vector whose slots line up with a fixed list of clause
 * names. Named reads and writes look up a name's position in that list, while dumping, printing
 * and the member table walk both by index. A value given by keyword, by setter or through the
 * member table passes the same conversion, so a slot holds an expression even when the clause was
 * not given.
 */
#include "datamodel/misc/query_attributes.hpp"

#include <algorithm>

#include "shared/errors.hpp"

namespace velmora {

namespace {

// Returns the list's size when no name matches, so callers must compare the result with the size
// before indexing: "having" gives 4, an unknown name gives 10.
size_t clause_index(std::string_view name) {
    const auto& names = QueryAttributes::clause_names();
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// An expression is tried before a sequence, so a value that already is one is kept whole. An empty
// list becomes an array expression, not the empty expression that None gives. The name serves only
// the error text.
ExprPtr clause_expr(const Value& v, std::string_view name) {
    if (v.is_none()) return std::make_shared<EmptyExpr>();
    if (auto e = expr_of_value(v)) return e;
    if (v.is_sequence()) return std::make_shared<ArrayExpr>(Value::list(v.items()));
    throw TypeError("QueryAttributes." + std::string(name) + " must be an Expr or None, not " + v.type_name());
}

}  // namespace

// The order here fixes the slot numbers, the dump order and the printed order.
const std::vector<std::string>& QueryAttributes::clause_names() {
    static const std::vector<std::string> names = {"select",   "select_hidden",     "where",          "group_by",
                                                   "having",   "order_by",          "order_by_asc_desc",
                                                   "order_by_nulls", "limit",       "offset"};
    return names;
}

QueryAttributes::QueryAttributes() {
    // Filling each slot up front lets model_dump and repr dereference clauses without a null
    // check.
    for (size_t i = 0; i < clause_names().size(); ++i) clauses_.push_back(std::make_shared<EmptyExpr>());
}

std::shared_ptr<QueryAttributes> QueryAttributes::from_keywords(const Dict& keywords) {
    auto qa = std::make_shared<QueryAttributes>();
    for (const auto& [k, v] : keywords.items()) {
        if (!k.is_text()) throw TypeError("QueryAttributes keywords must be str, not " + k.type_name());
        // Tested first because set_clause throws AttributeError on a name outside the list.
        if (clause_index(k.as_str()) < clause_names().size()) qa->set_clause(k.as_str(), v);
    }
    return qa;
}

ExprPtr QueryAttributes::clause(std::string_view name) const {
    size_t i = clause_index(name);
    if (i >= clauses_.size()) throw AttributeError("'QueryAttributes' object has no clause '" + std::string(name) + "'");
    return clauses_[i];
}

void QueryAttributes::set_clause(std::string_view name, const Value& value) {
    size_t i = clause_index(name);
    if (i >= clauses_.size()) throw AttributeError("'QueryAttributes' object has no clause '" + std::string(name) + "'");
    clauses_[i] = clause_expr(value, name);
}

Value QueryAttributes::model_dump() const {
    Value out = Value::dict();
    for (size_t i = 0; i < clauses_.size(); ++i) out.as_dict().set(Value(clause_names()[i]), clauses_[i]->to_dict());
    return out;
}

std::string QueryAttributes::repr() const {
    std::string out = "QueryAttributes(";
    for (size_t i = 0; i < clauses_.size(); ++i) {
        if (i) out += ", ";
        out += clause_names()[i] + "=" + clauses_[i]->repr();
    }
    return out + ")";
}

const MemberTable& QueryAttributes::member_table() {
    static const MemberTable table([] {
        MemberTableBuilder<QueryAttributes> b("QueryAttributes");
        for (size_t i = 0; i < clause_names().size(); ++i) {
            const std::string& name = clause_names()[i];
            // The slot number and name are captured by value, since these accessors outlive the
            // loop that creates them.
            b.attribute(
                name, [i](const QueryAttributes& q) { return q.clauses_[i]; },
                [i, name](QueryAttributes& q, const Value& v) { q.clauses_[i] = clause_expr(v, name); });
        }
        b.method("model_dump", &QueryAttributes::model_dump).method("to_dict", &QueryAttributes::model_dump);
        return b;
    }());
    return table;
}

}  // namespace velmora
