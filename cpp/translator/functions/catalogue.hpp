// The function catalogue: every catalogue module's entries, in source order,
// each with the build function that writes its declaration.
//
// The host's catalogue modules (velmora._engine.components.translator.
// functions.<module>) hold one builder per entry, which asks this table for
// the declaration of (module, builder name); importing such a module is what
// registers its entries. Nothing here touches the registry.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "translator/functions/declaration.hpp"

namespace velmora::catalogue {

struct CatalogueEntry {
    // The host builder's name: "<entry>_function" for a FunctionConfig,
    // "<entry>_operator" for an OperatorConfig.
    std::string builder;
    std::function<Declaration()> build;
};

class CatalogueModule {
public:
    explicit CatalogueModule(std::string name) : name_(std::move(name)) {}

    // Appends an entry; the order of the calls is the module's source order.
    void add(std::string builder, std::function<Declaration()> build);

    // The module's name under the catalogue package ("sql.core").
    const std::string& name() const { return name_; }
    const std::vector<CatalogueEntry>& entries() const { return entries_; }
    const CatalogueEntry* find(std::string_view builder) const;

private:
    std::string name_;
    std::vector<CatalogueEntry> entries_;
};

// Every catalogue module that declares entries, made once.
const std::vector<CatalogueModule>& catalogue_modules();
// The module of that name, or null.
const CatalogueModule* catalogue_module(std::string_view name);
// A fresh declaration of one entry. An unknown module or builder is the
// ApplicationException "CATALOGUE-ENTRY-NOT-FOUND".
Declaration build_declaration(std::string_view module, std::string_view builder);

}  // namespace velmora::catalogue
