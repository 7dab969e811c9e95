// What the files of the sql.window module share: the shape of a window pair
// and the builders of its two entries. The module's declare function
// (sql_window.cpp) calls the statistical family (sql_window_statistics.cpp)
// after its own entries.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "translator/functions/catalogue/modules.hpp"
#include "translator/functions/catalogue/window_templates.hpp"

namespace velmora::catalogue::window {

using C = FunctionCategoryEnum;

// The shape every window pair shares; a member fills in its own values.
struct Member {
    std::string function;  // WF_X
    C category;
    int64_t display_order;
    std::string description;
    std::optional<std::string> return_type;
    std::optional<std::string> return_comment;
    std::optional<std::string> expressions_comment;
    std::vector<std::string> notes;
};

// WF_X_OP, the documented operator entry of a member.
Declaration operator_entry(const Member& m);
// A dialect's template in place of the generated one; none is NOT_SUPPORTED.
struct Own {
    LanguageEnum language;
    std::optional<std::string> text;
};

// WF_X with the generated templates, `own` in place of some.
Fn function_entry(const std::string& function, C category, const std::vector<Own>& own = {});
// Both entries of a member, operator first.
void add_pair(CatalogueModule& m, const Member& member, std::vector<Own> own = {});

// ARRAY_AGG to NTH_VALUE.
void declare_statistics(CatalogueModule& m);

}  // namespace velmora::catalogue::window
