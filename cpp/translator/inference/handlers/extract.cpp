// EXTRACT reads fields out of a row or out of every row of an array of
// rows, by 1-based position or by name (ignoring case), one value or
// several (optionally renamed); over a plain array it reads elements.
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

namespace {

// A missing name prints as a bare None, while a field that is really called None prints in quotes,
// so the two stay distinct in a message.
std::string names_text(const std::vector<std::optional<std::string>>& names) {
    std::vector<std::string> shown;
    for (const auto& n : names) shown.push_back(n ? py_repr_string(*n) : std::string("None"));
    return "[" + join(shown, ", ") + "]";
}

}  // namespace

// The work goes in two stages. The first settles the form of the call, a single value or parallel
// lists, and refuses mixed forms. The second resolves positions or names against the type of the
// base and builds the result type.
MaybeAnswer infer_extract(const InferenceContext& ctx) {
    if (ctx.function != "EXTRACT") return std::nullopt;
    const std::string base_name = ctx.param("base")->get_value_identifier();
    ExprPtr positions = ctx.param("positions");
    ExprPtr field_names = ctx.param("fields");
    ExprPtr as_fields = ctx.param("as_fields");

    // When one is true, either position is set or field_name holds the name. In the list form both
    // stay unset and the lists are read again further down.
    bool one = false;
    std::optional<int64_t> position;
    std::string field_name;
    // In the list form, entry i of one list belongs with entry i of the other, and the side that
    // is not used holds none there. That is why the lengths must agree.
    if (positions->is_array() && field_names->is_array()) {
        if (ctx.inner_exprs(positions).size() != ctx.inner_exprs(field_names).size())
            ctx.raise_user_exception("EXTRACT-DIFFERENT-LENGTHS", "Length of positions_to_extract=" + positions->repr() +
                                                                      " and fields_to_extract=" + field_names->repr() +
                                                                      " should be equal.");
    } else if (ctx.own_type(*positions)->is_xxxint() && field_names->is_empty()) {
        one = true;
        position = positions->get_value_int();
    } else if (ctx.is_empty_arg(*positions) && ctx.own_type(*field_names)->is_field()) {
        one = true;
        field_name = field_names->get_value_str();
    } else {
        ctx.raise_user_exception("INVALID-POSITIONS-AND-FIELDS", "Invalid position to extract '" + positions->str() +
                                                                     "' or field name to extract '" + field_names->str() + "'");
    }
    // A single extraction answers with a bare type that has no field, so there is nothing a new
    // name could be attached to.
    if (one && as_fields->is_not_empty())
        ctx.raise_user_exception("EXTRACT-ONE-FIELD-NOT-NAMED",
                                 "You cannot name a field when extracting a single value as an array.");
    // Reading an index by key is ELEMENT_AT_KEY's work; element access on an
    // index has no SQL of its own yet.
    if (TypePtr b = ctx.param_type("base"); b && b->is_index())
        ctx.raise_user_exception("EXTRACT-FROM-INDEX-NOT-SUPPORTED",
                                 "Element access on an index (" + olvex(b) + ") is not supported: read a key of " +
                                     base_name + " with ELEMENT_AT_KEY (INDEX_UNIQUE) or ELEMENTS_AT_KEY (INDEX_MULTI).");
    // The list form skips this test. A base of the wrong type is then refused by the last error of
    // the function.
    if (one) {
        TypePtr b = ctx.param_type("base");
        if (!b->is_row() && !b->is_array() && !b->is_array_of_rows())
            ctx.raise_user_exception("EXTRACT-BASE-TYPE-EXPECTED2",
                                     "Base type must be an ARRAY or ARRAY OF ROWS when extracting a position, not " + olvex(b));
    }
    TypePtr t = get_feature_type(base_name, ctx.local_features);
    // Tested ahead of the shape tests, so that an unknown type is reported under its own code.
    if (t->is_unknown())
        ctx.raise_user_exception("UNKNOWN-TYPE", "Unknown type for base_name=" + py_repr_string(base_name));

    // A row and an array of rows share this branch, as their fields are resolved alike. The rows
    // flag then decides whether the result is wrapped in an array again.
    if (t->is_row() || t->is_array_of_rows()) {
        const RowFields& row = row_fields_of(*t);
        std::vector<std::optional<std::string>> names;
        for (const auto& field : row) names.push_back(field->name());
        const std::string among = ". Please choose among: " + names_text(names);
        const bool rows = t->is_array_of_rows();
        if (one) {
            std::optional<int64_t> index;
            if (position) {
                // Position 1 becomes index 0, and position 0 becomes -1, which the range test
                // below refuses.
                index = *position - 1;
            } else if (auto found = get_field_index_with_name(field_name, names)) {
                index = static_cast<int64_t>(*found);
            }
            // A position has set the index by now, so an empty one means that the name lookup
            // found nothing.
            if (!index)
                ctx.raise_user_exception("FIELD-NOT-FOUND-FOR-EXTRACT-ONE",
                                         "Field " + field_name + " not found in feature " + base_name + among);
            // Positions count from 1: one below that reads no field either.
            if (*index < 0 || *index >= static_cast<int64_t>(row.size()))
                ctx.raise_user_exception("FIELD-INDEX-NOT-FOUND-FOR-EXTRACT-ONE", "Field index " + std::to_string(*index) +
                                                                                      " not found in feature " + base_name + among);
            // The range test must come first, since a negative index cast to size_t would turn
            // into a huge one. From rows (a BIGINT, b VARCHAR), position 2 gives an array of
            // VARCHAR; from a single such row it gives VARCHAR.
            TypePtr g = row[static_cast<size_t>(*index)]->field_type();
            return ctx.r(rows ? array_type(g) : g);
        }
        const std::vector<ExprPtr> ps = ctx.inner_exprs(positions);
        const std::vector<ExprPtr> fs = ctx.inner_exprs(field_names);
        const std::vector<ExprPtr> as = ctx.inner_exprs(as_fields);
        RowFields chosen;
        for (size_t i = 0; i < ps.size() && i < fs.size() && i < as.size(); ++i) {
            const Value p = ps[i]->get_value();
            const Value f = fs[i]->get_value();
            if (!p.is_none() && !f.is_none())
                ctx.raise_user_exception("ONE-AND-ONLY-ONE-OF-POSITIONS-OR-FIELDS-SHOULD-BE-NONE",
                                         "One and only one of positions_to_extract=" + positions->repr() +
                                             " or fields_to_extract=" + field_names->repr() + " should be None.");
            // The index starts empty for each entry. If position and name are both none it stays
            // empty, and the test below refuses the entry.
            std::optional<int64_t> index;
            if (!p.is_none()) index = ps[i]->get_value_int() - 1;
            if (!f.is_none()) {
                index.reset();
                if (auto found = get_field_index_with_name(py_str(f), names)) index = static_cast<int64_t>(*found);
            }
            // One test covers three cases: no position or name given, a name not found, and a
            // position out of range. With three fields, position 4 gives index 3 and is refused,
            // as is position 0 with index -1.
            if (!index || *index < 0 || *index >= static_cast<int64_t>(row.size()))
                ctx.raise_user_exception("FIELD-NOT-FOUND-FOR-EXTRACT-MULTIPLE",
                                         "Field " + fs[i]->str() + " not found in feature " + base_name + among);
            const RowFieldPtr& g = row[static_cast<size_t>(*index)];
            const Value a = as[i]->get_value();
            // Without a new name the field object of the base is shared as it is; with one, a new
            // field is made with the same type.
            chosen.push_back(a.is_none() ? g : RowField::make(py_str(a), g->field_type()));
        }
        // The fields follow the order of the call, not that of the base: positions 3 and 1 give a
        // row with the third field first.
        TypePtr result = RowType::make(std::move(chosen));
        return ctx.r(rows ? array_type(result) : result);
    }
    // Only arrays whose elements are not rows get here. One read of an array of BIGINT yields
    // BIGINT, while a list of reads yields several elements and so keeps the array type.
    if (t->is_array()) return ctx.r(one ? t->get_array_inner_type() : t);
    ctx.raise_user_exception("FIELD-NAMES-SOURCE-NOT-RIGHT-TYPE", "field_names_source is not of the right type: base_name=" +
                                                                      py_repr_string(base_name) + " base_type=" + t->repr());
}

}  // namespace velmora::inference
