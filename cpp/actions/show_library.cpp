/*
 * Turns the function and operator catalogue into rows for three listings (functions, signatures,
 * tests) and supplies the queries that read such rows. A listing collects the entries in force,
 * builds one dict per row, then sorts the rows and renumbers them within their category. The
 * finished rows are kept per listing for a limited time and reused while the catalogue holds the
 * same entries; a request with functions of its own bypasses what is kept. The query side is
 * separate: it hands a fixed template and its column lists to the translation, so row keys,
 * template and column lists must agree by name.
 */
#include "actions/show_library.hpp"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "datamodel/display_order.hpp"
#include "datamodel/doc_array_type.hpp"
#include "datamodel/function_examples.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/errors.hpp"
#include "shared/function_category.hpp"
#include "shared/json_writer.hpp"
#include "shared/log.hpp"
#include "shared/ttl_memo.hpp"

namespace velmora {
namespace {

constexpr const char* kLogger = "velmora._engine.components.actions.show_entities";
// In seconds, compared with differences of wall_clock_seconds().
constexpr int64_t kRowsTimeToLive = 300;

Value text_or_none(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

Value texts(const std::vector<std::string>& items) {
    Value out = Value::list();
    for (const std::string& item : items) out.items().push_back(Value(item));
    return out;
}

// Columns filled through this show none instead of an empty list, whereas texts() and
// enum_values() keep the empty list.
Value texts_or_none(const std::vector<std::string>& items) { return items.empty() ? Value() : texts(items); }

// A tuple or list of texts as a list, none when it holds nothing.
Value sequence_or_none(const Value& sequence) {
    if (!sequence.is_sequence() || sequence.items().empty()) return Value();
    return Value::list(sequence.items());
}

template <class E>
Value enum_values(const std::vector<E>& members) {
    Value out = Value::list();
    for (E member : members) out.items().push_back(Value(enum_name(member)));
    return out;
}

// Items of another type are passed over, not rejected. The counts and the test rows both go by
// this type, so they agree on what an example is.
bool is_example(const Value& item) { return object_as<Example>(item) != nullptr; }

int64_t examples_in(const Value& items) {
    if (!items.is_sequence()) return 0;
    return std::count_if(items.items().begin(), items.items().end(), is_example);
}

// The signatures a documentation record holds (a tuple), whatever its kind.
const Value* doc_signatures(const Value& doc) {
    // The pointer returned leads into the record itself, so it may be used only while `doc` is
    // held. Null means that the value is neither kind of record.
    if (auto f = object_as<FunctionDoc>(doc)) return &f->signatures();
    if (auto o = object_as<OperatorDoc>(doc)) return &o->signatures();
    return nullptr;
}

std::vector<DocSignaturePtr> signatures_of(const Value* signatures) {
    std::vector<DocSignaturePtr> out;
    // A null pointer or a value that is no sequence counts as no signatures, while a foreign item
    // inside a sequence throws and ends the build of the whole listing.
    if (!signatures || !signatures->is_sequence()) return out;
    for (const Value& item : signatures->items()) {
        auto signature = object_as<DocSignature>(item);
        if (!signature) throw TypeError("a documented signature must be a DocSignature, not " + item.type_name());
        out.push_back(signature);
    }
    return out;
}

FunctionDocPtr function_doc(const FunctionConfig& config) {
    // No documentation is a normal case and gives null, which callers must test for; documentation
    // of the wrong type throws.
    if (config.doc.is_none()) return nullptr;
    auto doc = object_as<FunctionDoc>(config.doc);
    if (!doc) throw TypeError("the doc of " + config.name + " must be a FunctionDoc, not " + config.doc.type_name());
    return doc;
}

OperatorDocPtr operator_doc(const OperatorConfig& config) {
    if (config.doc.is_none()) return nullptr;
    auto doc = object_as<OperatorDoc>(config.doc);
    if (!doc) throw TypeError("the doc of " + config.name + " must be an OperatorDoc, not " + config.doc.type_name());
    return doc;
}

std::string operator_name(const OperatorConfig& config) {
    // An empty display name counts as none, so a row always takes the configured name in that
    // case.
    return config.display_name && !config.display_name->empty() ? *config.display_name : config.name;
}

template <class Config>
FunctionCategoryEnum category_of(const Config& config) {
    // Listed operators cannot fail here, since for_each_listed_operator passes over those without
    // a category. Functions are not filtered that way: a public one without a category makes the
    // function listing throw.
    if (!config.category) throw TypeError("the entry " + config.name + " has no category");
    return *config.category;
}

// A pair of category position and rank within the category. The rank is provisional:
// sequentialize_display_order sorts by it and then replaces it with a running number.
Value display_order(FunctionCategoryEnum category, int64_t rank) {
    return Value::list({Value(get_member_display_order(category)), Value(rank)});
}

// A letter is upper case when the character before it is no letter, and lower case otherwise.
// DATE_TIME becomes "Date Time", and sha256sum becomes "Sha256Sum" because a digit also starts a
// new word. Only ASCII letters change; other bytes are copied.
std::string title_case(const std::string& words) {
    std::string out;
    bool after_letter = false;
    for (char c : words) {
        const char plain = c == '_' ? ' ' : c;
        const bool letter = (plain >= 'a' && plain <= 'z') || (plain >= 'A' && plain <= 'Z');
        if (letter) out += after_letter ? static_cast<char>(std::tolower(plain)) : static_cast<char>(std::toupper(plain));
        else out += plain;
        after_letter = letter;
    }
    return out;
}

// ---------------------------------------------------------------- the entries and their memo

struct LibraryEntries {
    std::vector<ConstFunctionConfigPtr> functions;  // of the registry in force
    std::vector<ConstOperatorConfigPtr> operators;  // built-in
    bool request_functions = false;                 // the request declared functions of its own

    // Compares the pointers in their order, not the configurations behind them, so a replaced
    // entry counts as a change even if its contents are equal. The flag request_functions needs no
    // comparison because entries that have it set are never kept.
    bool same_as(const LibraryEntries& other) const {
        return functions == other.functions && operators == other.operators;
    }
};

LibraryEntries library_entries() {
    LibraryEntries entries;
    entries.functions = function_registry()->all_functions();
    // Operators come from the global registry even when the request has a local one; only the
    // functions follow the registry in force.
    entries.operators = global_function_registry()->operators();
    if (auto local = bound_local_function_registry()) entries.request_functions = !local->user_defined_functions().empty();
    return entries;
}

// The kept rows of one listing and the entries they were built from.
class RowsMemo {
public:
    using Build = Value (*)(const LibraryEntries&);

    // Returns the kept rows if they are young enough and come from the same entries, and builds
    // them otherwise. If the build throws, what was kept before stays as it was.
    Value rows(Build build) {
        LibraryEntries entries = library_entries();
        // Rows with the request's own functions are neither looked up nor stored; otherwise one
        // request's functions could show up in another's listing.
        if (entries.request_functions) return build(entries);
        // Taken before the build, so the time the build takes counts towards the age of the rows.
        const double now = wall_clock_seconds();
        if (std::optional<Value> kept = fresh(entries, now)) return *kept;
        // Built without the lock: a build may wait for the host (its log),
        // and a host thread may be waiting here. Calls that missed together
        // each build a whole list; the first one kept is the one they all get.
        Value built = build(entries);
        // What the kept list replaces is let go after the lock: an entry
        // may hold host objects, whose release waits for the host.
        Value replaced_rows = built;
        // Moving the entries is possible only now, as the build above still reads them. From here
        // on they are reached through this name.
        LibraryEntries replaced_entries = std::move(entries);
        // The lock is declared after the two locals that receive the old contents. Locals are
        // destroyed in reverse order, so the mutex is released before the old rows and entries go;
        // moving this line up would undo that.
        std::lock_guard lock(mutex_);
        // Checked again because another call may have stored its rows during the build. Its stamp
        // may be later than `now`, and the negative age then counts as fresh. The test is written
        // out instead of calling fresh(), which would lock the same non-recursive mutex a second
        // time.
        if (kept_ && now - stamp_ < kRowsTimeToLive && entries_.same_as(replaced_entries)) return rows_;
        std::swap(rows_, replaced_rows);
        std::swap(entries_, replaced_entries);
        stamp_ = now;
        kept_ = true;
        return built;
    }

private:
    // Takes the lock itself, so it must not be called with the mutex held. The result is made
    // while the lock still stands.
    std::optional<Value> fresh(const LibraryEntries& entries, double now) {
        std::lock_guard lock(mutex_);
        if (kept_ && now - stamp_ < kRowsTimeToLive && entries_.same_as(entries)) return rows_;
        return std::nullopt;
    }

    // Guards the four fields below, which change together: rows_ is meaningful only with the
    // entries and the stamp stored beside it, and only once kept_ is true.
    std::mutex mutex_;
    bool kept_ = false;
    LibraryEntries entries_;
    Value rows_;
    double stamp_ = 0;
};

// ---------------------------------------------------------------- SHOW FUNCTIONS

Value function_row(const FunctionConfig& config) {
    // May be null, which is why each documentation column below has a fallback: rank 0, a
    // signature count of 0, or none.
    const FunctionDocPtr doc = function_doc(config);
    Value row = Value::dict();
    Dict& r = row.as_dict();
    r.set(Value("NAME"), Value(config.name));
    r.set(Value("CATEGORY"), format_category(category_of(config)));
    // The catalogue declares no subcategory of its own: the default one.
    r.set(Value("SUBCATEGORY"), Value());
    r.set(Value("DISPLAY_ORDER"), display_order(category_of(config), doc ? doc->display_order() : 0));
    r.set(Value("DESCRIPTION"), doc ? text_or_none(doc->description()) : Value());
    r.set(Value("ALIASES"), texts_or_none(config.aliases));
    // Declarations carry no operator template of their own.
    r.set(Value("OPERATOR"), text_or_none(clean_operator(std::nullopt)));
    r.set(Value("HAS_OPERATOR_FORM"), Value(config.has_operator_form));
    r.set(Value("PARAMETERS"), texts(config.positions));
    // Without restrictions this is an empty list, while a function without evaluation modes gets
    // none two lines further down.
    r.set(Value("RESTRICTIONS"), enum_values(config.restrictions));
    r.set(Value("INFERENCE_MODE"), Value(enum_name(config.inference_mode)));
    r.set(Value("EVALUATION_MODE"), config.evaluation_mode.empty() ? Value() : enum_values(config.evaluation_mode));
    r.set(Value("TAGS"), doc ? texts_or_none(doc->tag_names()) : Value());
    // Counts all documented signatures. The signature listing can hold fewer rows, because it
    // leaves out those with neither parameters nor a return type.
    r.set(Value("SIGNATURES_COUNT"), Value(static_cast<int64_t>(signatures_of(doc ? &doc->signatures() : nullptr).size())));
    r.set(Value("EXAMPLES_COUNT"), Value(count_examples(config.examples, config.doc)));
    r.set(Value("LINKED_FUNCTIONS"), Value());
    r.set(Value("NOTES"), doc ? text_or_none(doc->notes()) : Value());
    r.set(Value("SEE_ALSO"), doc ? sequence_or_none(doc->see_also()) : Value());
    return row;
}

// Fills the same columns as function_row, so that both kinds of row fit one table. What an
// operator does not have is set to none explicitly instead of being left out, and LINKED_FUNCTIONS
// is filled only here.
Value operator_row(const OperatorConfig& config, const OperatorDoc& doc) {
    Value row = Value::dict();
    Dict& r = row.as_dict();
    r.set(Value("NAME"), Value(operator_name(config)));
    r.set(Value("CATEGORY"), format_category(category_of(config)));
    r.set(Value("SUBCATEGORY"), Value());
    r.set(Value("DISPLAY_ORDER"), display_order(category_of(config), doc.display_order()));
    r.set(Value("DESCRIPTION"), text_or_none(doc.description()));
    for (const char* column : {"ALIASES", "OPERATOR"}) r.set(Value(column), Value());
    r.set(Value("HAS_OPERATOR_FORM"), Value(false));
    for (const char* column : {"PARAMETERS", "RESTRICTIONS", "INFERENCE_MODE", "EVALUATION_MODE", "TAGS"})
        r.set(Value(column), Value());
    r.set(Value("SIGNATURES_COUNT"), Value(static_cast<int64_t>(signatures_of(&doc.signatures()).size())));
    r.set(Value("EXAMPLES_COUNT"), Value(count_examples(config.examples, config.doc)));
    r.set(Value("LINKED_FUNCTIONS"), texts_or_none(config.linked_functions));
    r.set(Value("NOTES"), text_or_none(doc.notes()));
    r.set(Value("SEE_ALSO"), sequence_or_none(doc.see_also()));
    return row;
}

// Operators belong to no request and are not filtered by publicity: a
// documented one with a category of the reference is listed.
template <class Visit>
void for_each_listed_operator(const LibraryEntries& entries, Visit&& visit) {
    for (const ConstOperatorConfigPtr& op : entries.operators)
        if (OperatorDocPtr doc = operator_doc(*op); doc && op->category) visit(*op, *doc);
}

Value build_function_rows(const LibraryEntries& entries) {
    Value rows = Value::list();
    // Functions go in before operators. This order survives only between rows that tie in category
    // position, rank and name, since the final sort is stable.
    for (const ConstFunctionConfigPtr& config : entries.functions)
        if (is_function_public(*config)) rows.items().push_back(function_row(*config));
    for_each_listed_operator(entries, [&](const OperatorConfig& op, const OperatorDoc& doc) {
        rows.items().push_back(operator_row(op, doc));
    });
    return sequentialize_display_order(rows);
}

// ---------------------------------------------------------------- SHOW FUNCTION SIGNATURES

std::string documented_type_text(const Value& type) {
    // A DataTypeEnum member is shown by its name, a text as written, and an array type by its own
    // rendering. Anything else throws, so a type that cannot be shown is never listed as blank.
    if (type.is_enum()) return type.as_enum().name();
    if (type.is_str()) return type.as_str();
    if (auto array = object_as<DocArrayType>(type)) return array->str();
    throw TypeError("a documented type must be a text, a DataTypeEnum member or an ArrayType, not " + type.type_name());
}

std::vector<DocParamPtr> parameters_of(const DocSignature& signature) {
    std::vector<DocParamPtr> out;
    if (!signature.parameters().is_sequence()) return out;
    for (const Value& item : signature.parameters().items()) {
        auto param = object_as<DocParam>(item);
        if (!param) throw TypeError("a documented parameter must be a DocParam, not " + item.type_name());
        out.push_back(param);
    }
    return out;
}

// Stands in for the types of a generic that lists none of its own. A family other than these two
// gives an empty list.
Value family_types(DocGenericTypeFamily family) {
    switch (family) {
        case DocGenericTypeFamily::NUMERIC:
            return texts({"TINYINT", "SMALLINT", "INTEGER", "BIGINT", "FLOAT", "DOUBLE", "DECIMAL"});
        case DocGenericTypeFamily::COMPARABLE:
            return texts({"BIGINT", "DOUBLE", "VARCHAR", "BOOLEAN", "DATE", "TIMESTAMP"});
        default:
            return Value::list();
    }
}

Value generics_map(const DocSignature& signature) {
    const Value& declared = signature.generics_types();
    // No declared generics give none, not an empty dict.
    if (!declared.is_sequence() || declared.items().empty()) return Value();
    Value out = Value::dict();
    for (const Value& item : declared.items()) {
        auto generic = object_as<DocGenericType>(item);
        if (!generic) throw TypeError("a generic type must be a DocGenericType, not " + item.type_name());
        Value types = Value::list();
        // Types listed by the generic itself take the place of the family's types; they are not
        // added to them. The family is still reported beside them.
        if (generic->custom_types().is_sequence() && !generic->custom_types().items().empty()) {
            for (const Value& type : generic->custom_types().items()) types.items().push_back(Value(documented_type_text(type)));
        } else {
            types = family_types(generic->family());
        }
        out.as_dict().set(Value(generic->name()),
                          make_dict({{"family", Value(family_value(generic->family()))},
                                     {"types", types},
                                     {"description", Value(generic->display())}}));
    }
    return out;
}

// The row key: equal contents, equal keys, within the process.
Value with_row_key(Value row) {
    // The text is taken before UNIQID is set, so the key does not depend on itself. Sorted output
    // makes it independent of the order in which columns were set. The rank in DISPLAY_ORDER is
    // still the declared one here, so renumbering the listing later leaves the key alone.
    const std::string text = sorted_pretty_json(row);
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        // Xor first, then multiply, as in 64-bit FNV-1a. The unsigned arithmetic wraps around on
        // overflow, which is well defined, and the cast below may yield a negative key.
        h ^= c;
        h *= 1099511628211ull;
    }
    row.as_dict().set(Value("UNIQID"), Value(static_cast<int64_t>(h)));
    return row;
}

// A function takes one of two ways: with documented signatures it is listed from them alone, and
// without any it is listed from its declared signatures. The two are never mixed for one function.
Value build_signature_listing(const LibraryEntries& entries) {
    Value rows = Value::list();
    auto add = [&](const Value& more) {
        for (const Value& row : more.items()) rows.items().push_back(row);
    };
    for (const ConstFunctionConfigPtr& config : entries.functions) {
        if (!is_function_public(*config)) continue;
        const FunctionDocPtr doc = function_doc(*config);
        if (!doc || signatures_of(&doc->signatures()).empty()) {
            // The category is read once per declared signature in there, so a function with no
            // signatures at all ends in the warning below and not in an error about a missing
            // category.
            const Value derived = fallback_signatures_from_config(config->name, *config);
            if (derived.items().empty())
                log(kLogger, LogLevel::WARNING, "No signatures found for function " + config->name);
            add(derived);
            continue;
        }
        // The nullopt at the end is the operator template, so OPERATOR is none in these rows.
        const Value documented = build_signature_rows(config->name, category_of(*config), doc->signatures(),
                                                      doc->description(), doc->display_order(), doc->notes(),
                                                      std::nullopt);
        if (documented.items().empty())
            log(kLogger, LogLevel::WARNING, "No renderable signatures found for function " + config->name);
        add(documented);
    }
    for_each_listed_operator(entries, [&](const OperatorConfig& op, const OperatorDoc& doc) {
        // Operators have no fallback here: without documented signatures they are left out, and no
        // warning is logged.
        if (signatures_of(&doc.signatures()).empty()) return;
        add(build_signature_rows(operator_name(op), category_of(op), doc.signatures(), doc.description(),
                                 doc.display_order(), doc.notes(), std::nullopt));
    });
    return sequentialize_display_order(rows);
}

// ---------------------------------------------------------------- SHOW FUNCTION TESTS

Value test_row(const std::string& name, FunctionCategoryEnum category, const Value& order, const Example& example) {
    // Stays none unless the example names at least one restriction.
    Value restrictions;
    if (example.restrictions().is_sequence() && !example.restrictions().items().empty()) {
        std::vector<std::string> values;
        for (const Value& restriction : example.restrictions().items()) {
            if (!restriction.is_text()) throw TypeError("a restriction must be a RestrictionEnum member");
            // An enum member contributes its value and a plain text itself, so both spellings end
            // up as text in one list.
            values.push_back(restriction.is_enum() ? restriction.as_enum().value() : restriction.as_str());
        }
        // Sorted so that the column does not depend on the order in which the example declares its
        // restrictions.
        std::sort(values.begin(), values.end());
        restrictions = texts(values);
    }
    Value row = Value::dict();
    Dict& r = row.as_dict();
    r.set(Value("NAME"), Value(name));
    r.set(Value("CATEGORY"), format_category(category));
    r.set(Value("DISPLAY_ORDER"), order);
    // The tests query reads this key as CALL and renames it to COMMAND_CALL, the name under which
    // the listing's column appears.
    r.set(Value("CALL"), Value(example.call()));
    r.set(Value("EXPECTED_OLVEX"), Value(example.olx()));
    r.set(Value("EXPECTED_OUTPUT"), Value(example.output_text()));
    r.set(Value("EXPECTED_TYPE"), example.output_type() ? Value(enum_name(*example.output_type())) : Value());
    r.set(Value("NOTE"), Value(example.note()));
    r.set(Value("RESTRICTIONS"), restrictions);
    return row;
}

// Gathers the examples of one entry from two places: those of its configuration first, then those
// inside each documented signature. count_examples walks the same two places, so a change here
// belongs there too.
void collect_examples(Value& rows, const std::string& name, FunctionCategoryEnum category, const ValueList& examples,
                      const Value& doc) {
    const Value* signatures = doc_signatures(doc);
    // No documentation is accepted, but a value of some other type is an error. Without this test
    // its signatures would silently count as absent.
    if (!doc.is_none() && !signatures) throw TypeError("the doc of " + name + " is no documentation record");
    int64_t doc_order = 0;
    if (auto f = object_as<FunctionDoc>(doc)) doc_order = f->display_order();
    if (auto o = object_as<OperatorDoc>(doc)) doc_order = o->display_order();
    auto add = [&](FunctionCategoryEnum row_category, int64_t rank, const ValueList& items) {
        for (const Value& item : items)
            if (auto example = object_as<Example>(item))
                rows.items().push_back(test_row(name, row_category, display_order(row_category, rank), *example));
    };
    // Examples of the configuration take the entry's own category and the rank of its
    // documentation, or 0 without one.
    add(category, doc_order, examples);
    for (const DocSignaturePtr& signature : signatures_of(signatures)) {
        if (!signature->examples().is_sequence() || signature->examples().items().empty()) continue;
        // A signature may belong to another category than its function, and its examples then move
        // with it. Category and rank fall back separately, so a signature can override just one of
        // them.
        const FunctionCategoryEnum own = signature->category().value_or(category);
        add(own, signature->display_order().value_or(doc_order), signature->examples().items());
    }
}

Value build_test_rows(const LibraryEntries& entries) {
    Value rows = Value::list();
    for (const ConstFunctionConfigPtr& config : entries.functions)
        if (is_function_public(*config)) collect_examples(rows, config->name, category_of(*config), config->examples, config->doc);
    // The visitor ignores the typed record because collect_examples takes the untyped one and
    // finds out its kind by itself.
    for_each_listed_operator(entries, [&](const OperatorConfig& op, const OperatorDoc&) {
        collect_examples(rows, operator_name(op), category_of(op), op.examples, op.doc);
    });
    return sequentialize_display_order(rows);
}

// ---------------------------------------------------------------- the listing queries

const std::string& functions_template() {
    // The inner query selects its columns from data_table by the keys that function_row and
    // operator_row set, so renaming a key means changing it here and in the column lists as well.
    // NAME is bound from a grouped list, giving each name once even if several rows share it.
    static const std::string text = with_listing_tail("final_columns_computed", template_lines({
        {0, ""},
        {8, "WITH"},
        {12, "NAME := INPUT(VARCHAR),"},
        {12, "SOURCE_FUNCTIONS := EXTERNAL_SQL_QUERY(`"},
        {16, "SELECT"},
        {20, "NAME,"},
        {20, "CATEGORY,"},
        {20, "SUBCATEGORY,"},
        {20, "DISPLAY_ORDER,"},
        {20, "DESCRIPTION,"},
        {20, "ALIASES,"},
        {20, "OPERATOR,"},
        {20, "HAS_OPERATOR_FORM,"},
        {20, "PARAMETERS::JSON as PARAMETERS,"},
        {20, "RESTRICTIONS::JSON as RESTRICTIONS,"},
        {20, "INFERENCE_MODE,"},
        {20, "EVALUATION_MODE,"},
        {20, "TAGS,"},
        {20, "SIGNATURES_COUNT,"},
        {20, "EXAMPLES_COUNT,"},
        {20, "LINKED_FUNCTIONS,"},
        {20, "NOTES,"},
        {20, "SEE_ALSO"},
        {16, "FROM data_table"},
        {16, "WHERE name=%NAME"},
        {12, "`),"},
        {12, "CATEGORY := EXTERNAL_SQL_EXTRACT(CATEGORY FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "SUBCATEGORY := EXTERNAL_SQL_EXTRACT(SUBCATEGORY FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "DISPLAY_ORDER := EXTERNAL_SQL_EXTRACT(DISPLAY_ORDER FROM SOURCE_FUNCTIONS AS ARRAY(BIGINT)),"},
        {12, "DESCRIPTION := EXTERNAL_SQL_EXTRACT(DESCRIPTION FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "ALIASES := EXTERNAL_SQL_EXTRACT(ALIASES FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "OPERATOR := EXTERNAL_SQL_EXTRACT(OPERATOR FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "HAS_OPERATOR_FORM := EXTERNAL_SQL_EXTRACT(HAS_OPERATOR_FORM FROM SOURCE_FUNCTIONS AS BOOLEAN),"},
        {12, "PARAMETERS := EXTERNAL_SQL_EXTRACT(PARAMETERS FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "RESTRICTIONS := EXTERNAL_SQL_EXTRACT(RESTRICTIONS FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "INFERENCE_MODE := EXTERNAL_SQL_EXTRACT(INFERENCE_MODE FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "EVALUATION_MODE := EXTERNAL_SQL_EXTRACT(EVALUATION_MODE FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "TAGS := EXTERNAL_SQL_EXTRACT(TAGS FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "SIGNATURES_COUNT := EXTERNAL_SQL_EXTRACT(SIGNATURES_COUNT FROM SOURCE_FUNCTIONS AS BIGINT),"},
        {12, "EXAMPLES_COUNT := EXTERNAL_SQL_EXTRACT(EXAMPLES_COUNT FROM SOURCE_FUNCTIONS AS BIGINT),"},
        {12, "LINKED_FUNCTIONS := EXTERNAL_SQL_EXTRACT(LINKED_FUNCTIONS FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "NOTES := EXTERNAL_SQL_EXTRACT(NOTES FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "SEE_ALSO := EXTERNAL_SQL_EXTRACT(SEE_ALSO FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "NAME := BIND_SQL(SELECT NAME FROM data_table GROUP BY NAME)"},
    }));
    return text;
}

const std::string& signatures_template() {
    // Bound by UNIQID and not by NAME, because a function has one row per signature and its name
    // alone would not tell them apart. Rows with equal contents share a key, and the grouping
    // binds that key once.
    static const std::string text = with_listing_tail("final_columns_computed", template_lines({
        {0, ""},
        {8, "WITH"},
        {12, "UNIQID := INPUT(VARCHAR),"},
        {12, "SOURCE_FUNCTIONS := EXTERNAL_SQL_QUERY(`"},
        {16, "SELECT"},
        {20, "UNIQID,"},
        {20, "NAME,"},
        {20, "CATEGORY,"},
        {20, "DISPLAY_ORDER,"},
        {20, "LABEL,"},
        {20, "DESCRIPTION,"},
        {20, "SIGNATURE,"},
        {20, "PARAMETER_NAMES,"},
        {20, "PARAMETER_TYPES,"},
        {20, "RETURN_TYPE,"},
        {20, "RETURN_DESCRIPTION,"},
        {20, "GENERICS,"},
        {20, "NOTES,"},
        {20, "OPERATOR"},
        {16, "FROM data_table"},
        {16, "WHERE UNIQID=%UNIQID"},
        {12, "`),"},
        {12, "NAME := EXTERNAL_SQL_EXTRACT(NAME FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "CATEGORY := EXTERNAL_SQL_EXTRACT(CATEGORY FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "DISPLAY_ORDER := EXTERNAL_SQL_EXTRACT(DISPLAY_ORDER FROM SOURCE_FUNCTIONS AS ARRAY(BIGINT)),"},
        {12, "LABEL := EXTERNAL_SQL_EXTRACT(LABEL FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "DESCRIPTION := EXTERNAL_SQL_EXTRACT(DESCRIPTION FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "SIGNATURE := EXTERNAL_SQL_EXTRACT(SIGNATURE FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "PARAMETER_NAMES := EXTERNAL_SQL_EXTRACT(PARAMETER_NAMES FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "PARAMETER_TYPES := EXTERNAL_SQL_EXTRACT(PARAMETER_TYPES FROM SOURCE_FUNCTIONS AS ARRAY(VARCHAR)),"},
        {12, "RETURN_TYPE := EXTERNAL_SQL_EXTRACT(RETURN_TYPE FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "RETURN_DESCRIPTION := EXTERNAL_SQL_EXTRACT(RETURN_DESCRIPTION FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "GENERICS := EXTERNAL_SQL_EXTRACT(GENERICS FROM SOURCE_FUNCTIONS AS JSON),"},
        {12, "NOTES := EXTERNAL_SQL_EXTRACT(NOTES FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "OPERATOR := EXTERNAL_SQL_EXTRACT(OPERATOR FROM SOURCE_FUNCTIONS AS VARCHAR),"},
        {12, "UNIQID := BIND_SQL(SELECT UNIQID FROM data_table GROUP BY UNIQID)"},
    }));
    return text;
}

const std::string& tests_template() {
    // One name can have many tests: the binding gives the name once, and the condition on NAME
    // then matches each of its rows. CALL gets its new name inside the inner query, so the
    // extraction below asks for COMMAND_CALL.
    static const std::string text = with_listing_tail("final_columns_computed", template_lines({
        {0, ""},
        {8, "WITH"},
        {12, "NAME := INPUT(VARCHAR),"},
        {12, "SOURCE_TESTS := EXTERNAL_SQL_QUERY(`"},
        {16, "SELECT"},
        {20, "NAME,"},
        {20, "CATEGORY,"},
        {20, "DISPLAY_ORDER,"},
        {20, "CALL AS COMMAND_CALL,"},
        {20, "EXPECTED_OLVEX,"},
        {20, "EXPECTED_OUTPUT,"},
        {20, "EXPECTED_TYPE,"},
        {20, "NOTE,"},
        {20, "RESTRICTIONS"},
        {16, "FROM data_table"},
        {16, "WHERE NAME=%NAME"},
        {12, "`),"},
        {12, "CATEGORY := EXTERNAL_SQL_EXTRACT(CATEGORY FROM SOURCE_TESTS AS ARRAY(VARCHAR)),"},
        {12, "DISPLAY_ORDER := EXTERNAL_SQL_EXTRACT(DISPLAY_ORDER FROM SOURCE_TESTS AS ARRAY(BIGINT)),"},
        {12, "COMMAND_CALL := EXTERNAL_SQL_EXTRACT(COMMAND_CALL FROM SOURCE_TESTS AS VARCHAR),"},
        {12, "EXPECTED_OLVEX := EXTERNAL_SQL_EXTRACT(EXPECTED_OLVEX FROM SOURCE_TESTS AS VARCHAR),"},
        {12, "EXPECTED_OUTPUT := EXTERNAL_SQL_EXTRACT(EXPECTED_OUTPUT FROM SOURCE_TESTS AS VARCHAR),"},
        {12, "EXPECTED_TYPE := EXTERNAL_SQL_EXTRACT(EXPECTED_TYPE FROM SOURCE_TESTS AS VARCHAR),"},
        {12, "NOTE := EXTERNAL_SQL_EXTRACT(NOTE FROM SOURCE_TESTS AS VARCHAR),"},
        {12, "RESTRICTIONS := EXTERNAL_SQL_EXTRACT(RESTRICTIONS FROM SOURCE_TESTS AS ARRAY(VARCHAR)),"},
        {12, "NAME := BIND_SQL(SELECT NAME FROM data_table GROUP BY NAME)"},
    }));
    return text;
}

// The library listings: every column the query defines, the ones shown by
// default, and the template; all ordered by category position and name.
ListingSpec library_listing(std::string reference, const std::string& query_template, std::vector<std::string> columns,
                            std::vector<std::string> base_columns) {
    // Only the address of the template is stored. It must therefore outlive the specification, as
    // the function-local statics passed by the callers do; a temporary string would leave the
    // pointer dangling.
    return ListingSpec{.reference = std::move(reference),
                       .query_template = &query_template,
                       .columns = std::move(columns),
                       .base_columns = std::move(base_columns),
                       .default_order = {{"DISPLAY_ORDER", "ASC"}, {"NAME", "ASC"}},
                       .default_limit = 10000};
}

const ListingSpec& functions_listing() {
    // The base columns leave out the subcategory, the operator form flag, both modes, the tags,
    // the two counts and the linked functions; these remain in the full column list.
    static const ListingSpec spec = library_listing(
        "show_functions", functions_template(),
        {"NAME", "CATEGORY", "SUBCATEGORY", "DISPLAY_ORDER", "DESCRIPTION", "ALIASES", "OPERATOR",
         "HAS_OPERATOR_FORM", "PARAMETERS", "RESTRICTIONS", "INFERENCE_MODE", "EVALUATION_MODE", "TAGS",
         "SIGNATURES_COUNT", "EXAMPLES_COUNT", "LINKED_FUNCTIONS", "NOTES", "SEE_ALSO"},
        {"NAME", "CATEGORY", "DISPLAY_ORDER", "DESCRIPTION", "ALIASES", "OPERATOR", "PARAMETERS", "RESTRICTIONS",
         "NOTES", "SEE_ALSO"});
    return spec;
}

const ListingSpec& signatures_listing() {
    // UNIQID is among the columns since the template is bound by it, but it is not a base column.
    // RETURN_DESCRIPTION, NOTES and OPERATOR are left out of the base columns as well.
    static const ListingSpec spec = library_listing(
        "show_function_signatures", signatures_template(),
        {"UNIQID", "NAME", "CATEGORY", "DISPLAY_ORDER", "LABEL", "DESCRIPTION", "SIGNATURE", "PARAMETER_NAMES",
         "PARAMETER_TYPES", "RETURN_TYPE", "RETURN_DESCRIPTION", "GENERICS", "NOTES", "OPERATOR"},
        {"NAME", "CATEGORY", "DISPLAY_ORDER", "LABEL", "DESCRIPTION", "SIGNATURE", "PARAMETER_NAMES",
         "PARAMETER_TYPES", "RETURN_TYPE", "GENERICS"});
    return spec;
}

const ListingSpec& tests_listing() {
    // One list serves as both the full and the base columns, so a column added here is also shown
    // by default.
    static const std::vector<std::string> columns{"NAME",           "CATEGORY",        "DISPLAY_ORDER",
                                                  "COMMAND_CALL",   "EXPECTED_OLVEX",  "EXPECTED_OUTPUT",
                                                  "EXPECTED_TYPE",  "NOTE",            "RESTRICTIONS"};
    static const ListingSpec spec = library_listing("show_function_tests", tests_template(), columns, columns);
    return spec;
}

}  // namespace

Value generate_dict_for_show_functions() {
    // Each listing needs a memo of its own. A memo checks only the entries and the age, not the
    // build function, so sharing one would hand the rows of one listing to another.
    static RowsMemo memo;
    return memo.rows(&build_function_rows);
}
Value generate_dict_for_show_function_signatures() {
    static RowsMemo memo;
    return memo.rows(&build_signature_listing);
}
Value generate_dict_for_show_function_tests() {
    static RowsMemo memo;
    return memo.rows(&build_test_rows);
}

ListingQuery generate_sql_for_show_functions(const Value& action) { return translate_listing(functions_listing(), action); }
ListingQuery generate_sql_for_show_function_signatures(const Value& action) {
    return translate_listing(signatures_listing(), action);
}
ListingQuery generate_sql_for_show_function_tests(const Value& action) { return translate_listing(tests_listing(), action); }

// Sorts by category position, rank and name, then replaces the rank with a number counting from 1
// in each category position. Rows B (2, 5), Z (1, 0) and A (2, 5) come out as Z [1, 1], A [2, 1]
// and B [2, 2]. The list and its row dicts are changed in place. Running it again on the result
// changes nothing, as the new numbers keep the same order.
Value sequentialize_display_order(const Value& rows) {
    if (!rows.is_list()) throw TypeError("rows must be a list, not " + rows.type_name());
    struct Key {
        int64_t position;
        int64_t rank;
        std::string name;
    };
    auto key_of = [](const Value& row) {
        if (!row.is_dict()) throw TypeError("every row must be a dict, not " + row.type_name());
        // A row without DISPLAY_ORDER sorts as (0, 0), and a NAME that is missing or no text sorts
        // as empty.
        Key key{0, 0, ""};
        if (const Value* order = row.as_dict().get_text("DISPLAY_ORDER")) {
            if (!order->is_sequence() || order->items().size() < 2)
                throw TypeError("a DISPLAY_ORDER must hold two integers");
            key.position = order->items()[0].as_int();
            key.rank = order->items()[1].as_int();
        }
        if (const Value* name = row.as_dict().get_text("NAME")) key.name = name->is_str() ? name->as_str() : "";
        return key;
    };
    ValueList& items = rows.items();
    std::vector<std::pair<Key, Value>> keyed;
    keyed.reserve(items.size());
    // All keys are read before anything is written, so a malformed row throws while the list is
    // still untouched.
    for (const Value& row : items) keyed.emplace_back(key_of(row), row);
    // Stable, so rows equal in all three parts, such as several tests of one function, stay in the
    // order in which they were collected.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.position != b.first.position) return a.first.position < b.first.position;
        if (a.first.rank != b.first.rank) return a.first.rank < b.first.rank;
        return a.first.name < b.first.name;
    });
    int64_t number = 0;
    for (size_t i = 0; i < keyed.size(); ++i) {
        // The count goes on while the position equals that of the row before and starts again at 1
        // otherwise. This works only because the sort has put equal positions next to each other.
        number = i > 0 && keyed[i - 1].first.position == keyed[i].first.position ? number + 1 : 1;
        keyed[i].second.as_dict().set(Value("DISPLAY_ORDER"),
                                      Value::list({Value(keyed[i].first.position), Value(number)}));
        items[i] = keyed[i].second;
    }
    return rows;
}

Value format_category(FunctionCategoryEnum category) {
    // One element for the category, and a second one only if it has a non-empty subcategory.
    Value out = Value::list({Value(title_case(category_name(category)))});
    if (const auto sub = subcategory_name(category); sub && !sub->empty()) out.items().push_back(Value(title_case(*sub)));
    return out;
}

// Removes the double braces of a template together with the white space just inside them, then
// trims the ends. "{{ a }} + {{ b }}" becomes "a + b": the blanks around the plus sign lie outside
// the braces and stay. A template with nothing else in it gives no value.
std::optional<std::string> clean_operator(const std::optional<std::string>& operator_template) {
    if (!operator_template || operator_template->empty()) return std::nullopt;
    const std::string& t = *operator_template;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    std::string out;
    for (size_t i = 0; i < t.size();) {
        if (t.compare(i, 2, "{{") == 0) {
            i += 2;
            while (i < t.size() && space(t[i])) ++i;
            continue;
        }
        // White space directly before a closing "}}" goes with it.
        size_t j = i;
        while (j < t.size() && space(t[j])) ++j;
        // The position j may have reached the end of the text. The comparison allows that and sees
        // an empty piece there, so trailing white space goes to the next branch and is trimmed
        // after the loop.
        if (t.compare(j, 2, "}}") == 0) {
            i = j + 2;
        } else if (j > i) {
            out.append(t, i, j - i);
            i = j;
        } else {
            out += t[i++];
        }
    }
    size_t begin = 0, end = out.size();
    while (begin < end && space(out[begin])) ++begin;
    while (end > begin && space(out[end - 1])) --end;
    if (begin == end) return std::nullopt;
    return out.substr(begin, end - begin);
}

int64_t count_examples(const ValueList& examples, const Value& doc) {
    int64_t count = std::count_if(examples.begin(), examples.end(), is_example);
    // Documentation that is none or of another type adds nothing here; collect_examples is the one
    // that rejects the wrong type.
    for (const DocSignaturePtr& signature : signatures_of(doc_signatures(doc))) count += examples_in(signature->examples());
    return count;
}

// Renders a call with its types, for example F(x: BIGINT, y: VARCHAR = a) -> DOUBLE. Without a
// return type the arrow is left out.
std::string render_signature_string(const std::string& name, const DocSignature& signature) {
    std::string out = name + "(";
    const std::vector<DocParamPtr> params = parameters_of(signature);
    for (size_t i = 0; i < params.size(); ++i) {
        const DocParam& p = *params[i];
        out += p.name() + ": " + documented_type_text(p.type());
        // A default is shown only for an optional parameter. An empty default counts as no
        // default, and the parameter is then marked [optional].
        if (p.optional() && p.default_value() && !p.default_value()->empty()) out += " = " + *p.default_value();
        else if (p.optional()) out += " [optional]";
        if (i + 1 < params.size()) out += ", ";
    }
    out += ")";
    if (signature.return_type()) out += " -> " + documented_type_text(signature.return_type()->type());
    return out;
}

Value build_signature_rows(const std::string& display_name, FunctionCategoryEnum default_category,
                           const Value& doc_signatures, const std::optional<std::string>& default_description,
                           int64_t default_display_order, const std::optional<std::string>& default_notes,
                           const std::optional<std::string>& operator_template) {
    Value rows = Value::list();
    // The parameter hides the helper function of the same name, so here it is the sequence itself
    // that is passed on.
    for (const DocSignaturePtr& signature : signatures_of(&doc_signatures)) {
        const std::vector<DocParamPtr> params = parameters_of(*signature);
        const DocReturnPtr& result = signature->return_type();
        // A signature with neither parameters nor a return type has nothing to show. If this drops
        // every signature, the list is empty and build_signature_listing logs a warning.
        if (params.empty() && !result) continue;
        const FunctionCategoryEnum category = signature->category().value_or(default_category);
        Value names = Value::list(), types = Value::list();
        for (const DocParamPtr& p : params) {
            names.items().push_back(Value(p->name()));
            types.items().push_back(Value(documented_type_text(p->type())));
        }
        Value row = Value::dict();
        Dict& r = row.as_dict();
        r.set(Value("NAME"), Value(display_name));
        r.set(Value("CATEGORY"), format_category(category));
        r.set(Value("DISPLAY_ORDER"), display_order(category, signature->display_order().value_or(default_display_order)));
        r.set(Value("LABEL"), text_or_none(signature->label()));
        // The signature's own text wins whenever it is present, even if it is empty; the entry's
        // text serves only when there is none. The notes follow the same rule.
        r.set(Value("DESCRIPTION"), text_or_none(signature->description() ? signature->description() : default_description));
        r.set(Value("SIGNATURE"), Value(render_signature_string(display_name, *signature)));
        // The lists become none without parameters, so such a row differs from one with an empty
        // list.
        r.set(Value("PARAMETER_NAMES"), params.empty() ? Value() : names);
        r.set(Value("PARAMETER_TYPES"), params.empty() ? Value() : types);
        r.set(Value("RETURN_TYPE"), result ? Value(documented_type_text(result->type())) : Value());
        r.set(Value("RETURN_DESCRIPTION"), result ? Value(result->description()) : Value());
        r.set(Value("GENERICS"), generics_map(*signature));
        r.set(Value("NOTES"), text_or_none(signature->sig_notes() ? signature->sig_notes() : default_notes));
        r.set(Value("OPERATOR"), text_or_none(clean_operator(operator_template)));
        // The key comes last because it covers every column set above; a column added after it
        // would not count towards the key.
        rows.items().push_back(with_row_key(row));
    }
    return rows;
}

// Makes one row per declared signature, for functions whose documentation has none. Declared
// signatures carry types but no parameter names, so the text reads F(BIGINT, BIGINT) -> DOUBLE.
Value fallback_signatures_from_config(const std::string& function_name, const FunctionConfig& config) {
    const FunctionDocPtr doc = function_doc(config);
    Value rows = Value::list();
    for (const Signature& declared : config.signatures.entries()) {
        Value types = Value::list();
        std::string listed;
        for (DataTypeEnum type : declared.params) {
            // The text collected so far tells whether this is the first type, which gets no comma
            // before it.
            listed += (listed.empty() ? "" : ", ") + enum_name(type);
            types.items().push_back(Value(enum_name(type)));
        }
        const std::string& result = enum_name(declared.result);
        Value row = Value::dict();
        Dict& r = row.as_dict();
        r.set(Value("NAME"), Value(function_name));
        r.set(Value("CATEGORY"), format_category(category_of(config)));
        r.set(Value("DISPLAY_ORDER"), display_order(category_of(config), doc ? doc->display_order() : 0));
        r.set(Value("LABEL"), Value());
        r.set(Value("DESCRIPTION"), doc ? text_or_none(doc->description()) : Value());
        r.set(Value("SIGNATURE"), Value(function_name + "(" + listed + ") -> " + result));
        // These names belong to the function as a whole and are the same in each of its rows,
        // while the types differ by signature.
        r.set(Value("PARAMETER_NAMES"), texts_or_none(config.positions));
        // A signature without parameters gives an empty list here, where build_signature_rows
        // gives none.
        r.set(Value("PARAMETER_TYPES"), types);
        r.set(Value("RETURN_TYPE"), Value(result));
        for (const char* column : {"RETURN_DESCRIPTION", "GENERICS", "NOTES"}) r.set(Value(column), Value());
        r.set(Value("OPERATOR"), text_or_none(clean_operator(std::nullopt)));
        rows.items().push_back(with_row_key(row));
    }
    return rows;
}

}  // namespace velmora
