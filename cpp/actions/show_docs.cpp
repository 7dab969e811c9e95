/*
 * Builds one row per documentation entry and, separately, the query text that filters, orders and
 * limits such rows. The two public functions never call each other: a caller takes the rows from
 * one and the query from the other, then runs the second over the first. Finished rows are kept in
 * one process-wide memo, guarded by a mutex and checked against the corpus generation and a
 * monotonic clock, so that repeated listings skip the build.
 */
#include "actions/show_docs.hpp"

#include <chrono>
#include <mutex>

#include "actions/host_calls.hpp"
#include "registry/docs_corpus.hpp"
#include "shared/errors.hpp"

namespace velmora {
namespace {

constexpr const char* kDocsModule = "velmora._engine.components.registry.docs";
// In seconds. The comparison is strict, so rows aged exactly 300 are built again.
constexpr double kRowsTimeToLive = 300;

// A monotonic clock, so that setting the system time neither expires the kept rows nor prolongs
// them. A reading means something only when subtracted from another of the same process.
double steady_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Value build_doc_rows(const docs::Corpus& corpus) {
    // Keyed by display id: a later namesake replaces the earlier in its place.
    Value by_id = Value::dict();
    for (const docs::DocEntry& entry : corpus.entries()) {
        std::vector<int64_t> order = entry.display_order;
        // An entry that carries no order asks the resolver for one, by its name.
        if (order.empty()) order = docs::resolve_display_order_for_all_functions(entry.name, {});
        Value listed = Value::list();
        for (int64_t n : order) listed.items().push_back(Value(n));
        Value row = Value::dict();
        Dict& r = row.as_dict();
        const std::string id = docs::extract_id_from_name(entry.name, entry.category);
        r.set(Value("ID"), Value(id));
        r.set(Value("NAME"), Value(entry.name));
        r.set(Value("CATEGORY"), Value(entry.category));
        r.set(Value("CONTENT"), Value(entry.content));
        r.set(Value("DISPLAY_ORDER"), std::move(listed));
        by_id.as_dict().set(Value(id), std::move(row));
    }
    Value rows = Value::list();
    for (const auto& [id, row] : by_id.as_dict().items()) rows.items().push_back(row);
    return rows;
}

// The kept rows and the corpus they were built from.
struct DocRowsMemo {
    // Guards every field below. While kept is false the zero generation and stamp mean nothing.
    std::mutex mutex;
    bool kept = false;
    uint64_t generation = 0;
    double stamp = 0;
    Value rows;
};

// Built once and alive until the process ends, which the listing spec relies on when it keeps the
// address. The parentheses around the where placeholder matter: with "A OR B" and no parentheses,
// the name exclusions would bind to B alone and rows matching A would escape them.
const std::string& docs_template() {
    static const std::string text = template_lines({
        {0, ""},
        {8, "WITH"},
        {12, "NAME := INPUT(VARCHAR),"},
        {12, "SOURCE_DOCS := EXTERNAL_COLUMNS("},
        {16, "name VARCHAR BIND TO NAME,"},
        {16, "category VARCHAR,"},
        {16, "display_order BIGINT[],"},
        {16, "content VARCHAR"},
        {16, "FROM TABLE(data_table)"},
        {12, "),"},
        {12, "CATEGORY := IF(NAME LIKE '%syntax_reference%page.md', 'SYNTAX_REFERENCE', SOURCE_DOCS[category]),"},
        {12, "DISPLAY_ORDER := SOURCE_DOCS[display_order],"},
        // The title is the value of a "title:" or "title_page:" key of the
        // front matter, a key of its own line with its value on that line.
        {12, "FRONT_MATTER := REGEX_EXTRACT_FIRST(CONTENT, '\\A---\\n((?s:.*?))\\n---', 1),"},
        {12, "TITLE := REGEX_EXTRACT_FIRST(FRONT_MATTER, '(?m)^title(?:_page)?:[ \\t]*(\\S.*)', 1),"},
        {12, "CONTENT := SOURCE_DOCS[content],"},
        {12, "{% for col, alias in final_columns_computed_not_displayed -%}"},
        {12, "{{ col }}{% if alias is not none %} AS {{ alias }}{% endif %},"},
        {12, "{% endfor %}"},
        {8, "SELECT"},
        {12, "{% for col, alias in final_columns_displayed -%}"},
        {12, "{{ col }}{% if alias is not none %} AS {{ alias }}{% endif %},"},
        {12, "{% endfor %}"},
        {8, "FOR"},
        {12, "NAME := BIND_SQL(SELECT name FROM data_table)"},
        {8, "WHERE ({{ where }}) AND NAME NOT LIKE '%metadata.md' AND NAME NOT LIKE '%-unref%' -- \"CRITERIA\""},
        {8, "{% if order_by is not none %}ORDER BY {% for item in order_by %}{{item.column}}{{ ' DESC' if "
            "item.order=='DESC' }}{{ ', ' if not loop.last }}{% endfor %}{% endif %}"},
        {8, "LIMIT {{limit}}"},
        {4, ""},
    });
    return text;
}

// NAME is the second sort key, so that pages of equal DISPLAY_ORDER still come out in a settled
// sequence.
const ListingSpec& docs_listing() {
    static const ListingSpec spec{.reference = "show_docs",
                                  .query_template = &docs_template(),
                                  .columns = {"NAME", "CATEGORY", "DISPLAY_ORDER", "TITLE", "CONTENT"},
                                  .base_columns = {"NAME", "CATEGORY", "DISPLAY_ORDER", "TITLE"},
                                  .dependency_columns = {},
                                  .selects_displayed = true,
                                  .default_order = {{"DISPLAY_ORDER", "ASC"}, {"NAME", "ASC"}},
                                  .default_limit = 10000};
    return spec;
}

}  // namespace

Value generate_dict_for_show_docs() {
    // An engine embedded without a start-up of its own serves the packaged
    // manual: the first listing loads it.
    if (!docs::corpus_initialized()) call_host_function(kDocsModule, "initialize_docs_dict", {});
    static DocRowsMemo memo;
    // The generation first: a corpus published in between only makes the
    // kept rows look older than they are.
    const uint64_t generation = docs::corpus_generation();
    const docs::CorpusPtr corpus = docs::current_corpus();
    const double now = steady_seconds();
    {
        // Held for the check and again for the store, not during the build. Two threads that both
        // find stale rows both build; each returns its own and the last to store is kept.
        std::lock_guard lock(memo.mutex);
        if (memo.kept && memo.generation == generation && now - memo.stamp < kRowsTimeToLive) return memo.rows;
    }
    Value rows = build_doc_rows(*corpus);
    // Declared before the lock and so destroyed after it: the old rows, swapped in here, are
    // released once the mutex is free.
    Value replaced = rows;
    std::lock_guard lock(memo.mutex);
    std::swap(memo.rows, replaced);
    memo.generation = generation;
    // The time read before the build, so the build counts towards the age: one of 2 seconds leaves
    // 298.
    memo.stamp = now;
    memo.kept = true;
    return rows;
}

ListingQuery generate_sql_for_show_docs(const Value& action) {
    Dict extra;
    // The template loops over this name; an empty list adds no line to the query.
    extra.set(Value("final_columns_computed_not_displayed"), Value::list());
    return translate_listing(docs_listing(), action, extra);
}

}  // namespace velmora
