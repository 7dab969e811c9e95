// sql.logical: the boolean connectives AND, OR and NOT.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;

// This string is built during static initialization, unlike the constexpr levels below, so
// connective_doc must not run before that has happened. It is shared by the three connectives, so
// one edit changes the link in each of their documents.
const std::string kOperatorsLink = "[Operators](/docs/olvex/syntax_reference/all_operators)";

// Precedence levels of the formatter.
constexpr int64_t kPrecOr = 1, kPrecAnd = 2, kPrecNot = 3;

// Supplies what the connectives have in common: a single signature returning BOOLEAN and the link
// to the operators page. The result argument is the wording that describes the returned value, not
// its type.
FunctionDocPtr connective_doc(std::string description, std::vector<DocParamPtr> params, std::string result,
                              int64_t order, std::string notes) {
    FunctionDocSpec spec;
    spec.description = std::move(description);
    spec.display_order = order;
    spec.signatures = {doc_signature(std::move(params), returns("BOOLEAN", std::move(result)))};
    spec.notes = std::move(notes);
    spec.see_also = {kOperatorsLink};
    // The spec is moved out here, so any further field has to be set before this line.
    return FunctionDoc::create(std::move(spec));
}

// Builds a fresh list on each call, because connective_doc moves the list it gets. NOT has one
// operand and passes its own list instead.
std::vector<DocParamPtr> two_operands() {
    return {param("expr1", "BOOLEAN", "First boolean expression"),
            param("expr2", "BOOLEAN", "Second boolean expression")};
}

}  // namespace

// These entries have only a general template, so the databases share one spelling. Each template
// brackets its whole result, which keeps the grouping when calls are nested: AND applied to an OR
// gives ((a OR b) AND c), where the text without brackets would be read as a OR (b AND c).
void declare_sql_logical(CatalogueModule& m) {
    m.add("and_function", [] {
        // The operator form and the SQL template are set separately: the form carries the keyword
        // and its precedence level, the template the text for the database. Level 2 lies between
        // OR at 1 and NOT at 3, so a AND b inside an OR needs no brackets.
        return Fn("AND")
            .operator_form_factory("binary_keyword", {Value("AND")}, {{"prec", Value(kPrecAnd)}})
            .category(C::LOGICAL)
            .sql("({{ jexpr(p('expr1')) }} AND {{ jexpr(p('expr2')) }})")
            .positions({"expr1", "expr2"})
            .inference(I::STATIC)
            .signatures("BOOLEAN, BOOLEAN -> BOOLEAN")
            .doc(connective_doc("Returns TRUE if both arguments are true.", two_operands(),
                                "TRUE if both expressions are TRUE, FALSE otherwise", 100,
                                bullets({"Logical AND of two boolean expressions",
                                         "TRUE only when both operands are TRUE; FALSE as soon as one is FALSE",
                                         "Can be chained: a AND b AND c",
                                         "NULL handling: Returns NULL if either operand is NULL and the other is TRUE",
                                         "Short-circuit evaluation may apply: the second operand is not evaluated "
                                         "when the first is FALSE",
                                         "Commonly used to combine filter conditions"})));
    });
    m.add("or_function", [] {
        // OR has the lowest level, 1, so as an operand of AND or NOT it is the one that needs
        // brackets in operator form.
        return Fn("OR")
            .operator_form_factory("binary_keyword", {Value("OR")}, {{"prec", Value(kPrecOr)}})
            .category(C::LOGICAL)
            .sql("({{ jexpr(p('expr1')) }} OR {{ jexpr(p('expr2')) }})")
            .positions({"expr1", "expr2"})
            .inference(I::STATIC)
            .signatures("BOOLEAN, BOOLEAN -> BOOLEAN")
            .doc(connective_doc(
                "Returns TRUE if at least one argument is true.", two_operands(),
                "TRUE if at least one expression is TRUE, FALSE otherwise", 200,
                bullets({"Logical OR of two boolean expressions",
                         "TRUE as soon as one operand is TRUE; FALSE only when both are FALSE",
                         "Can be chained: a OR b OR c",
                         "NULL handling: Returns NULL if both operands are NULL, or one is NULL and the other is FALSE",
                         "Short-circuit evaluation may apply: the second operand is not evaluated when the first is "
                         "TRUE",
                         "Commonly used for alternative conditions"})));
    });
    m.add("not_function", [] {
        // A prefix form with a single operand, still named expr1 in both positions and template.
        // The inner text needs no brackets of its own when it is a connective: NOT over an AND
        // gives (NOT (a AND b)), the inner pair coming from the AND template.
        return Fn("NOT")
            .operator_form_factory("unary_prefix", {Value("NOT")}, {{"prec", Value(kPrecNot)}})
            .category(C::LOGICAL)
            .sql("(NOT {{ jexpr(p('expr1')) }})")
            .positions({"expr1"})
            .inference(I::STATIC)
            .signatures("BOOLEAN -> BOOLEAN")
            .doc(connective_doc("Returns TRUE if the argument is false.",
                                {param("expr1", "BOOLEAN", "Boolean expression to negate")},
                                "TRUE if the expression is FALSE, FALSE if the expression is TRUE", 300,
                                bullets({"Logical negation of a boolean expression", "TRUE becomes FALSE and FALSE TRUE",
                                         "Can be combined with AND and OR",
                                         "NULL handling: Returns NULL if the operand is NULL",
                                         "Syntax: NOT expr or !expr (in some contexts)",
                                         "Commonly used to invert a filter condition"})));
    });
}

}  // namespace velmora::catalogue
