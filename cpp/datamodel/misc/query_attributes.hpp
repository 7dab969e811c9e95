// The clauses of one SELECT, each an expression; a clause not given is the
// empty expression.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"

namespace velmora {

class QueryAttributes : public Object {
public:
    static const std::vector<std::string>& clause_names();

    QueryAttributes();
    // Keyword construction: the clauses given (an Expr, a list of Expr taken
    // as their array, or None for the empty expression); keywords that name
    // no clause are accepted and left aside.
    static std::shared_ptr<QueryAttributes> from_keywords(const Dict& keywords);

    ExprPtr clause(std::string_view name) const;
    void set_clause(std::string_view name, const Value& value);
    // Every clause, in the order of clause_names().
    const std::vector<ExprPtr>& clauses() const { return clauses_; }

    // clause -> the expression's to_dict.
    Value model_dump() const;

    // The clauses are the table's attributes.
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "QueryAttributes"; }
    std::string repr() const override;

private:
    std::vector<ExprPtr> clauses_;
};

}  // namespace velmora
