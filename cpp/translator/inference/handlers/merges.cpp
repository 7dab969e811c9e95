// Merges put the fields of several rows side by side: MERGE of rows,
// ARRAY_MERGE of arrays of rows, and ARRAY_MERGE ... JOIN ON, where each
// join field appears once and must exist in every input.
#include <set>

#include "shared/text.hpp"
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

namespace {

// Names are compared exactly as stored, so `a` and `A` do not clash here, whereas merge_join
// compares upper-cased names. An empty name counts like any other: two unnamed fields are
// duplicates for this test.
bool has_duplicate_names(const RowFields& fields) {
    std::set<std::string> seen;
    for (const auto& field : fields)
        if (!seen.insert(field->name()).second) return true;
    return false;
}

// MERGE and ARRAY_MERGE differ only in their inputs' shape and their words.
MaybeAnswer plain_merge(const InferenceContext& ctx, bool arrays) {
    const std::string prefix = arrays ? "ARRAY-MERGE-" : "MERGE-";
    const std::string shown = arrays ? "ARRAY_MERGE()" : "MERGE()";
    const std::vector<ExprPtr> inputs = ctx.inner_exprs(ctx.param("expressions"));
    if (inputs.size() < 2)
        ctx.raise_user_exception(prefix + "TOO-FEW-ARRAYS", shown + " applies to at least 2 arrays of rows");
    RowFields fields;
    for (const ExprPtr& input : inputs) {
        // `type` stays in a variable because `own` is read from it below. The shape test has to
        // come first, as row_fields_of expects something that holds row fields.
        TypePtr type = ctx.own_type(*input);
        if (arrays ? !type->is_array_of_rows() : !type->is_row())
            ctx.raise_user_exception(prefix + "WRONG-TYPE", shown + " applies only to arrays of rows, not to " + olvex(type));
        const RowFields& own = row_fields_of(*type);
        fields.insert(fields.end(), own.begin(), own.end());
    }
    // This is reached only when no input brought a field; one input with fields is enough to pass.
    if (fields.empty())
        ctx.raise_user_exception(prefix + "EMPTY-ARRAY", shown + " applies only to arrays of rows, not to an empty array");
    if (has_duplicate_names(fields))
        ctx.raise_user_exception(prefix + "DUPLICATE-FIELDS",
                                 arrays ? "ARRAY_MERGE() cannot merge arrays of rows with fields named the same"
                                        : "MERGE() cannot merge rows with fields named the same");
    // `fields` is moved away here, so each check that reads it has to stand above this line.
    TypePtr row = RowType::make(std::move(fields));
    return ctx.r(arrays ? array_type(row) : row);
}

// Works in two passes: the first builds the output fields and refuses clashes, the second checks
// that each input holds each join field. Inputs (id, a) and (id, b) joined on id give (id, a, b).
MaybeAnswer merge_join(const InferenceContext& ctx) {
    const std::string shown = "ARRAY_MERGE(...JOIN ON)";
    const std::vector<ExprPtr> inputs = ctx.inner_exprs(ctx.param("expressions"));
    if (inputs.size() < 2)
        ctx.raise_user_exception("ARRAY-MERGE-JOIN-TOO-FEW-ARRAYS", shown + " applies to at least 2 arrays of rows");
    // Ordered, so that a missing join field is reported the same way every time.
    std::set<std::string> join_names;
    // Upper-casing here and at the lookups below makes the match ignore case, and the set folds a
    // join name given twice into one.
    for (const ExprPtr& entry : ctx.inner_exprs(ctx.param("joined"))) join_names.insert(to_upper(py_str(entry->get_value())));
    RowFields fields;
    std::set<std::string> seen;
    for (const ExprPtr& input : inputs) {
        TypePtr type = ctx.own_type(*input);
        if (!type->is_array_of_rows())
            ctx.raise_user_exception("ARRAY-MERGE-JOIN-WRONG-TYPE", shown + " applies only to arrays of rows, not to " + olvex(type));
        for (const auto& field : row_fields_of(*type)) {
            // Unnamed fields are kept and stay out of `seen`, so several of them can stand in the
            // result without counting as duplicates.
            if (field->name().empty()) {
                fields.push_back(field);
                continue;
            }
            const std::string key = to_upper(field->name());
            // The join test must come before the duplicate test: the second input's `id` is
            // expected and dropped, while a second `a` that is not a join field raises. The field
            // kept, with its type, is the first one met.
            if (join_names.contains(key)) {
                if (seen.insert(key).second) fields.push_back(field);
                continue;
            }
            if (seen.contains(key))
                ctx.raise_user_exception("ARRAY-MERGE-JOIN-DUPLICATE-NON-JOIN-FIELDS",
                                         shown + " cannot merge arrays with duplicate non-join field '" + field->name() + "'");
            fields.push_back(field);
            seen.insert(key);
        }
    }
    if (fields.empty())
        ctx.raise_user_exception("ARRAY-MERGE-JOIN-EMPTY-ARRAY", shown + " applies only to arrays of rows, not to an empty array");
    // The first pass cannot tell which input lacked a join field, hence this second walk.
    // Positions in the message count from 1: a field absent from the second input is reported at
    // position 2.
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::set<std::string> names;
        const TypePtr type = ctx.own_type(*inputs[i]);
        for (const auto& field : row_fields_of(*type))
            if (!field->name().empty()) names.insert(to_upper(field->name()));
        for (const std::string& join_name : join_names)
            if (!names.contains(join_name))
                ctx.raise_user_exception("ARRAY-MERGE-JOIN-FIELD-NOT-IN-ARRAY",
                                         "Join field '" + join_name + "' must exist in all arrays. Missing in array at position " +
                                             std::to_string(i + 1) + ".");
    }
    return ctx.r(array_type(RowType::make(std::move(fields))));
}

}  // namespace

// The names are matched exactly, and any other function gets an empty answer rather than an error.
MaybeAnswer infer_merge_functions(const InferenceContext& ctx) {
    if (ctx.function == "MERGE_FN") return plain_merge(ctx, false);
    if (ctx.function == "ARRAY_MERGE_FN") return plain_merge(ctx, true);
    if (ctx.function == "ARRAY_MERGE_JOIN_FN") return merge_join(ctx);
    return std::nullopt;
}

}  // namespace velmora::inference
