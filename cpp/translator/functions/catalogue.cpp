/*
 * Builds the table of catalogue modules on first use and answers lookups in it by module and
 * builder name. Each module is filled by its declarer, which calls add once per entry, and
 * build_declaration then finds the entry and runs its build function. Entries hold functions, not
 * finished declarations.
 */
#include "translator/functions/catalogue.hpp"

#include "shared/exceptions.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

void CatalogueModule::add(std::string builder, std::function<Declaration()> build) {
    entries_.push_back(CatalogueEntry{std::move(builder), std::move(build)});
}

// The first match wins, so a second entry under the same builder name would not be reached here.
const CatalogueEntry* CatalogueModule::find(std::string_view builder) const {
    for (const auto& entry : entries_)
        if (entry.builder == builder) return &entry;
    return nullptr;
}

const std::vector<CatalogueModule>& catalogue_modules() {
    static const std::vector<CatalogueModule> modules = [] {
        std::vector<CatalogueModule> out;
        for (const ModuleDeclarer& declarer : module_declarers()) {
            CatalogueModule module{std::string(declarer.name)};
            // The declarer must fill the module before it is moved into the list.
            declarer.declare(module);
            out.push_back(std::move(module));
        }
        return out;
    }();
    return modules;
}

const CatalogueModule* catalogue_module(std::string_view name) {
    for (const auto& module : catalogue_modules())
        if (module.name() == name) return &module;
    return nullptr;
}

Declaration build_declaration(std::string_view module, std::string_view builder) {
    const CatalogueModule* held = catalogue_module(module);
    // An unknown module and an unknown builder both end as a null entry and raise the same
    // exception.
    const CatalogueEntry* entry = held ? held->find(builder) : nullptr;
    if (!entry)
        throw ApplicationException("CATALOGUE-ENTRY-NOT-FOUND", "The catalogue module " + std::string(module) +
                                                                    " declares no builder " + std::string(builder));
    return entry->build();
}

}  // namespace velmora::catalogue
