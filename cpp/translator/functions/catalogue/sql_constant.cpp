// sql.constant: RANDOM, passed on to the target engine's own random function.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

// Registers a single entry whose template forwards the call and leaves the generation of numbers
// to the engine.
void declare_sql_constant(CatalogueModule& m) {
    m.add("infinity_function", [] {
        // The dashes in the template's tags strip the line breaks and indents around them, so a
        // call without bounds comes out as RANDOM() and one with 1 and 10 as RANDOM(1, 10). The
        // comma belongs to the second bound and appears with it. RAND is an alias of this same
        // entry, so both spellings share the template and the doc.
        return Fn("RANDOM")
            .category(FunctionCategoryEnum::METAPROGRAMMING__NON_DETERMINISTIC)
            .positions({"bound1", "bound2"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("-> DOUBLE")
            .sql(R"(RANDOM(
    {%- if ne(p('bound1')) %}{{ jexpr(p('bound1')) }}{% endif -%}
    {%- if ne(p('bound2')) %}, {{ jexpr(p('bound2')) }}{% endif -%}
))")
            .aliases({"RAND"})
            .doc(FunctionDoc::create({
                .description = "Returns a random number in the range 0.0 <= x < 1.0",
                .display_order = 100,
                .signatures = {doc_signature({}, returns("DOUBLE", "Random number in range [0.0, 1.0)"))},
                .notes = bullets({
                    "Non-deterministic: each call returns a different value.",
                    "Values are uniformly distributed in [0.0, 1.0).",
                    "Can also be written RAND().",
                    "Useful for sampling.",
                    "Useful for simulation and randomisation.",
                    "Results vary between executions.",
                    "Use with care in cached or materialised queries.",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
