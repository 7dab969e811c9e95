// sql.metaprogramming: the parsed forms of @literal(...) and of a CONST
// block's definitions. The metaprogramming step replaces both before a
// query is parsed, so they are only ever printed back, never translated.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

// Registers two entries that carry a printing form but no translation: each marks its SQL as
// not_supported and names a formatter through operator_form. That name is a plain string, so the
// compiler cannot catch a misspelling here. Both are tagged to be skipped by documentation
// generation.
void declare_sql_metaprogramming(CatalogueModule& m) {
    // Inference is dynamic and no signature text is given, because the result has whatever type T
    // the expression has: a VARCHAR expression documents a VARCHAR literal.
    m.add("at_literal_function", [] {
        return Fn("AT_LITERAL")
            .category(FunctionCategoryEnum::METAPROGRAMMING)
            .positions({"expr"})
            .inference(InferenceModeEnum::DYNAMIC)
            .operator_form("format_at_literal")
            .sql(not_supported)
            .doc(FunctionDoc::create({
                .description = "Evaluates an expression at compile time and injects the result as a literal.",
                .display_order = 100,
                .tags = {Tag::SKIP_DOC_GENERATION},
                .signatures = {doc_signature({param("expr", "T", "The expression to evaluate at compile time")},
                                             returns("T", "The compile-time evaluated literal value"))},
            }));
    });

    // Two positions, name first and then value; the documented result type follows the value
    // alone. Its display_order of 50 puts it ahead of AT_LITERAL's 100, although it is added
    // second.
    m.add("const_definition_function", [] {
        return Fn("CONST_DEFINITION")
            .category(FunctionCategoryEnum::METAPROGRAMMING)
            .positions({"name", "value"})
            .inference(InferenceModeEnum::DYNAMIC)
            .operator_form("format_const_definition")
            .sql(not_supported)
            .doc(FunctionDoc::create({
                .description = "Defines a compile-time constant in a CONST block.",
                .display_order = 50,
                .tags = {Tag::SKIP_DOC_GENERATION},
                .signatures = {doc_signature({param("name", "VARCHAR", "The constant name"),
                                              param("value", "T", "The constant value expression")},
                                             returns("T", "The constant value"))},
            }));
    });
}

}  // namespace velmora::catalogue
