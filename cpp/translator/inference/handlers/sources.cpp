// Sources, external queries, views and column lists, JDBC and HTTP calls,
// extracted inputs and evaluated constants: typed from their own parameters
// or given a fixed source type.
#include "registry/function_suggestions.hpp"
#include "shared/credentials.hpp"
#include "shared/string_utils.hpp"
#include "translator/inference/handlers/handler_support.hpp"
#include "translator/inference/inference_tables.hpp"

namespace velmora::inference {

namespace {

// One field of another type is enough to fail, and a value that is not a row fails at once. A row
// with no fields passes, since there is nothing to contradict it.
bool row_of_varchar(const Type& type) {
    if (!type.is_row()) return false;
    for (const auto& field : type.get_row_inner_type())
        if (!field->field_type()->is_varchar()) return false;
    return true;
}

}  // namespace

MaybeAnswer infer_source_functions(const InferenceContext& ctx) {
    // The table yields a null pointer for a function that is not a source, which becomes the empty
    // answer. For a source, the type is read from its table entry and no argument is looked at.
    const SourceFunction* source = find_source_function(ctx.function);
    if (!source) return std::nullopt;
    return ctx.r(source->output_type);
}

MaybeAnswer infer_external_sql_view(const InferenceContext& ctx) {
    if (!one_of(ctx.function, {"EXTERNAL_SQL", "EXTERNAL_VIEW"})) return std::nullopt;
    // The result type is the one the user declared, so the only check here is its shape.
    TypePtr declared = ctx.param("type")->get_value_type();
    if (!declared->is_row())
        ctx.raise_user_exception("EXTERNAL-TYPE-ROW",
                                 "EXTERNAL_XXX() type must be a ROW, got user_defined_type=" + declared->repr());
    return ctx.r(declared);
}

// Reads three parallel lists, where position i of each describes field i of the resulting row.
MaybeAnswer infer_external_columns(const InferenceContext& ctx) {
    if (ctx.function != "EXTERNAL_COLUMNS") return std::nullopt;
    const Value columns = ctx.param("source_columns")->get_inner_values(&ctx.local_features);
    const Value aliases = ctx.param("aliases")->get_inner_values(&ctx.local_features);
    const Value types = ctx.param("types")->get_inner_values(&ctx.local_features);
    // The shortest list sets the number of fields, which keeps the indexing below in range;
    // entries past it are ignored. Lists of 3, 3 and 2 items give two fields.
    const size_t n = std::min({columns.items().size(), aliases.items().size(), types.items().size()});
    RowFields fields;
    for (size_t i = 0; i < n; ++i) {
        const Value& alias = aliases.items()[i];
        // A missing or empty alias falls back to the column's own name: columns (id, ts) with
        // aliases ('', t) give fields id and t.
        const Value& name = alias.is_text() && !alias.as_str().empty() ? alias : columns.items()[i];
        TypePtr type = type_from_value(types.items()[i]);
        // This is a TypeError and does not go through raise_user_exception, so it is thrown
        // without the query location and the feature_name extension that method adds.
        if (!type) throw TypeError("EXTERNAL_COLUMNS() types must hold types, not " + types.items()[i].type_name());
        fields.push_back(RowField::make(name.is_text() ? name.as_str() : py_str(name), type));
    }
    return ctx.r(RowType::make(std::move(fields)));
}

MaybeAnswer infer_source_jdbc(const InferenceContext& ctx) {
    if (ctx.function != "SOURCE_JDBC") return std::nullopt;
    ExprPtr dsn = ctx.param("dsn");
    TypePtr dsn_type = ctx.own_type(*dsn);
    if (!dsn_type->is_varchar())
        ctx.raise_user_exception("CONNEXION-JDBC-DSN-WRONG-TYPE",
                                 "SOURCE_JDBC() dsn must be a VARCHAR, got " + olvex(dsn_type));
    // The type check above comes first, so the address is read as text only once it is known to be
    // a VARCHAR.
    const std::string value = dsn->get_value_str();
    const std::string protocol = value.substr(0, value.find(':'));
    static const std::vector<std::string> supported{"redis", "postgresql", "mysql"};
    // Without a colon the whole address is quoted, a password it holds masked.
    if (std::find(supported.begin(), supported.end(), protocol) == supported.end())
        ctx.raise_user_exception("CONNEXION-JDBC-DSN-WRONG-PROTOCOL",
                                 "dsn_protocol=" + py_repr_string(mask_credentials_in_text(protocol)) +
                                     " is not supported for SOURCE_JDBC, only " + names_repr(supported) +
                                     " are supported.");
    return ctx.r(scalar_type("JDBCSOURCE"));
}

// Each of the three arguments is optional and is checked only when given. None of them affects the
// result, which is JSON in every accepted call.
MaybeAnswer infer_external_http(const InferenceContext& ctx) {
    if (ctx.function != "EXTERNAL_HTTP") return std::nullopt;
    ExprPtr headers = ctx.param("headers");
    ExprPtr query_params = ctx.param("query_params");
    ExprPtr timeout = ctx.param("timeout");
    if (!headers->is_empty()) {
        TypePtr t = ctx.own_type(*headers);
        if (!row_of_varchar(*t))
            ctx.raise_user_exception("EXTERNAL-HTTP-WRONG-TYPE",
                                     "EXTERNAL_HTTP() headers must be a ROW of VARCHAR, got " + olvex(t));
    }
    if (!query_params->is_empty()) {
        TypePtr t = ctx.own_type(*query_params);
        if (!row_of_varchar(*t))
            ctx.raise_user_exception("EXTERNAL-HTTP-WRONG-TYPE",
                                     "EXTERNAL_HTTP() query_params must be a ROW of VARCHAR, got " + olvex(t));
    }
    if (!timeout->is_empty()) {
        TypePtr t = ctx.own_type(*timeout);
        // A literal VARCHAR must parse as a duration. A VARCHAR that is not a literal goes to the
        // second branch, which accepts only what is_decimal accepts.
        if (t->is_varchar() && timeout->is_literal()) {
            // is_str is tested before as_str, so the text is read only from a value that holds
            // one.
            const Value value = timeout->get_value();
            if (!value.is_str() || !parse_duration(value.as_str()))
                ctx.raise_user_exception(
                    "EXTERNAL-HTTP-WRONG-TYPE",
                    "EXTERNAL_HTTP() timeout must be a VARCHAR with a valid duration format, got " + py_str(value));
        } else if (!t->is_decimal()) {
            ctx.raise_user_exception(
                "EXTERNAL-HTTP-WRONG-TYPE",
                "EXTERNAL_HTTP() timeout must be a VARCHAR with the right format or a DECIMAL, got " + olvex(t));
        }
    }
    return ctx.r(scalar_type("JSON"));
}

MaybeAnswer infer_external_extract_input(const InferenceContext& ctx) {
    if (!one_of(ctx.function,
                {"EXTERNAL_VIEW_EXTRACT", "EXTERNAL_SQL_EXTRACT", "INPUT", "INPUT_TRANSFORM_L", "EXTRACT_FROM_TABLE"}))
        return std::nullopt;
    // The raw value is kept beside the converted type because the error needs it twice: to print
    // what was given and to look for similar type names.
    const Value value = ctx.param("type")->get_value();
    TypePtr type = type_from_value(value);
    if (!type)
        ctx.raise_user_exception("EXTERNAL-TYPE-NOT-TYPE", "output_type=" + py_repr(value) +
                                                               " is not a valid type! Try one among " +
                                                               names_repr(suggest_similar_types(value)));
    return ctx.r(type);
}

MaybeAnswer infer_eval_const(const InferenceContext& ctx) {
    if (ctx.function != "EVAL_CONST") return std::nullopt;
    // There is no check of its own here: a null or unknown type is refused inside `r`, as an
    // ApplicationException and not as a user error.
    return ctx.r(ctx.param("type")->get_value_type());
}

}  // namespace velmora::inference
