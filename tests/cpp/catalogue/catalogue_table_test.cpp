/*
 * Checks the text notation for signatures and the catalogue of declarations. The first tests read
 * notation into slots and expand alternatives into single signatures; the next walks every
 * catalogue module and builds each entry twice to compare the results. The last looks up unknown
 * names, which throw when a declaration is built but give null when a module is asked for.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "shared/exceptions.hpp"
#include "translator/functions/catalogue.hpp"

namespace velmora::catalogue {
namespace {

using DT = DataTypeEnum;

TEST(SignatureNotation, SlotsAlternativesSubsetsAndCallsWithoutArguments) {
    using Slots = std::vector<std::vector<DT>>;
    // The result type is the last slot, so a call without arguments has that slot alone.
    EXPECT_EQ(signature_slots("-> ENTITY"), (Slots{{DT::ENTITY}}));
    EXPECT_EQ(signature_slots("VARCHAR, [DECIMAL | VARCHAR | EMPTY], ARRAYVARCHAR -> JDBCSOURCE"),
              (Slots{{DT::VARCHAR}, {DT::DECIMAL, DT::VARCHAR, DT::EMPTY}, {DT::ARRAYVARCHAR}, {DT::JDBCSOURCE}}));
    // Commas inside brackets separate alternatives, not slots.
    EXPECT_EQ(signature_slots("[BIGINT, DOUBLE], VARCHAR -> [BOOLEAN]"),
              (Slots{{DT::BIGINT, DT::DOUBLE}, {DT::VARCHAR}, {DT::BOOLEAN}}));
    // {scalar} stands for eight alternatives in this order; changing the set or its order means
    // changing this list.
    EXPECT_EQ(signature_slots("BIGINT -> {scalar}"),
              (Slots{{DT::BIGINT},
                     {DT::BIGINT, DT::DOUBLE, DT::DECIMAL, DT::VARCHAR, DT::BOOLEAN, DT::DATE, DT::JSON, DT::ROW}}));
    // In turn: no arrow, two arrows, an unknown type, an unclosed bracket, an empty slot after a
    // comma, an unclosed brace.
    for (const char* bad : {"VARCHAR", "VARCHAR -> -> VARCHAR", "NOPE -> VARCHAR", "[VARCHAR -> VARCHAR",
                            "VARCHAR, -> VARCHAR", "{scalar -> VARCHAR"})
        EXPECT_THROW(signature_slots(bad), std::invalid_argument) << bad;
}

TEST(SignatureNotation, ExpandsAsGenerateSignaturesDoes) {
    // The first text expands to (VARCHAR, VARCHAR) and (VARCHAR, EMPTY); the second repeats the
    // former, so two signatures remain, not three, and EMPTY stays at index 1.
    Declaration d = Fn("X").signatures("VARCHAR, [VARCHAR, EMPTY] -> ROW").signatures("VARCHAR, VARCHAR -> ROW");
    ASSERT_EQ(d.function->signatures.size(), 2u);  // the repeated key keeps its first place
    EXPECT_EQ(d.function->signatures.entries()[1].params, (std::vector<DT>{DT::VARCHAR, DT::EMPTY}));
}

// Every entry of every module: the builder's suffix names the kind it builds,
// names are not declared twice, every text template compiles, every call is
// a new declaration equal to the last.
TEST(CatalogueTable, EveryEntryBuildsAFreshValidDeclaration) {
    // One set serves functions and operators of all modules, so an operator can't take a
    // function's name either.
    std::set<std::string> names;
    std::set<std::string> modules;
    for (const CatalogueModule& module : catalogue_modules()) {
        EXPECT_TRUE(modules.insert(module.name()).second) << module.name();
        EXPECT_FALSE(module.entries().empty()) << module.name();
        for (const CatalogueEntry& entry : module.entries()) {
            SCOPED_TRACE(module.name() + " " + entry.builder);
            // Two builds must be equal yet separate objects, so that changing one declaration
            // can't alter the next one built.
            Declaration first = entry.build(), second = entry.build();
            if (entry.builder.ends_with("_function")) {
                ASSERT_TRUE(first.function && !first.op);
                EXPECT_NE(first.function.get(), second.function.get());
                EXPECT_TRUE(first.function->equals(*second.function));
                EXPECT_EQ(first.formatter, second.formatter);
                // Each position needs its own evaluation mode; adding one without the other fails
                // here.
                EXPECT_EQ(first.function->evaluation_mode.size(), first.function->positions.size());
                if (first.function->has_operator_form) {
                    EXPECT_TRUE(first.formatter.has_value());
                }
                EXPECT_TRUE(names.insert(first.function->name).second) << first.function->name;
                // A language may hold no template or one marked as not supported; neither is
                // compiled.
                for (const auto& [language, held] : first.function->templates.declared())
                    if (held && !held->is_not_supported()) EXPECT_NO_THROW(held->compiled()) << held->source();
            } else {
                // A builder with neither suffix ends the whole walk here, leaving later entries
                // unchecked.
                ASSERT_TRUE(entry.builder.ends_with("_operator"));
                ASSERT_TRUE(first.op && !first.function);
                EXPECT_NE(first.op.get(), second.op.get());
                EXPECT_TRUE(first.op->equals(*second.op));
                EXPECT_TRUE(names.insert(first.op->name).second) << first.op->name;
            }
        }
    }
}

TEST(CatalogueTable, UnknownEntriesAreRefused) {
    EXPECT_THROW(build_declaration("sql.core", "nothing_function"), ApplicationException);
    // The entry name doesn't matter here: the unknown module alone is enough to throw.
    EXPECT_THROW(build_declaration("sql.nowhere", "entity_function"), ApplicationException);
    EXPECT_EQ(catalogue_module("sql._uuid"), nullptr);
}

}  // namespace
}  // namespace velmora::catalogue
