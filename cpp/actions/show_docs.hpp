// SHOW DOCS: the pages and code samples of the documentation corpus, with
// their category, display order and title, and on request their content.
//
// The rows (one per entry of the corpus, keyed by display id) are kept for
// 300 seconds, and for no longer than the corpus they were built from: a
// reload shows at the next listing. The listing query is an Olvex text over
// them as the table "data_table"; it hides names ending "metadata.md" or
// holding "-unref", gives the pages of the syntax reference the category
// "SYNTAX_REFERENCE", and reads the title from the front matter's "title:"
// (or "title_page:") key.
#pragma once

#include "actions/show_listing.hpp"
#include "shared/value.hpp"

namespace velmora {

// Rows "ID", "NAME", "CATEGORY", "CONTENT", "DISPLAY_ORDER" in corpus order.
// A corpus never loaded in this process is loaded first, through the host.
Value generate_dict_for_show_docs();
ListingQuery generate_sql_for_show_docs(const Value& action);

}  // namespace velmora
