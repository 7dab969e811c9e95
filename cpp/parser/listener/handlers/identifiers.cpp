// Names written in a query: one token record per identifier, under the
// identifier's node hash, with the namespace it was written in and, for a
// feature name, the FROM tables it may come from. The built-in constants
// (PI, NULL, CURRENT_TIMESTAMP ...) are calls, not names. Input parameters
// ($1) are calls of INPUT_PARAMETER.
#include <algorithm>
#include <optional>

#include "parser/contexts/context_functions.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/statement_support.hpp"
#include "parser/model/record_texts.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/sql_text.hpp"
#include "shared/string_utils.hpp"

namespace velmora {

namespace {

constexpr std::string_view kBuiltInConstants[] = {"CURRENT_TIMESTAMP", "E", "PI", "INFINITY",
                                                  "NAN", "NULL", "EMPTY", "VERSION"};

// The record of one identifier: its kind, its text (as the walk's strategy
// reads it; none leaves the identifier without a record), the namespace it
// was written in, then `from` (feature identifiers only: a map, or None for
// an empty one), its rule label, how it was quoted and its positions.
void register_token(CustomOlvexListener& l, const ParseNode& ctx, const Value& function, const Value* from,
                    std::optional<std::string> text, const std::string* node_text = nullptr) {
    if (!text) return;
    // A new record of distinct keys: appended without looking for them,
    // into room for all of them and the name its statement's listing adds.
    const std::string raw = node_text != nullptr ? std::string() : ctx.text();
    const std::string& written = node_text != nullptr ? *node_text : raw;
    const bool quoted = written.size() >= 2 && written.front() == '"' && written.back() == '"';
    auto record = FeatureRecord::make(5 + (from == nullptr ? 0 : 1) + (quoted ? 1 : 0) +
                                                  kPositionEntries + kListingRoom);
    record->append_new(RecordKey::function, function);
    // The engine's own strategies refuse a name that is still a node hash
    // by its text alone, which the record then takes over.
    if (l.reads_node_texts()) {
        refuse_feature_used_still_id(*text);
        record->append_new(RecordKey::feature_used, Value(std::move(*text)));
    } else {
        record->append_new(RecordKey::feature_used, Value(l.raise_if_feature_used_still_id(Value(std::move(*text)))));
    }
    record->append_new(RecordKey::context, record_text::REGISTER_TOKEN);
    record->append_new(RecordKey::namespace_, current_namespace_value(l));
    if (from != nullptr) {
        if (from->is_none()) record->put_empty_from();
        else record->append_new(RecordKey::from, *from);
    }
    record->append_new(RecordKey::origins, l.class_name_value(ctx));
    if (quoted) record->append_new(RecordKey::stylistic_details, new_record({{"quoted", Value(true)}}));
    add_positions(*record, ctx);
    l.global_state().set_value(AntlrSetValue::REGISTER_TOKEN, Value(std::move(record)), l.get_hash(ctx));
}

// Each FROM table with its alias (None without one); a table named twice
// keeps its later alias. None when there is none: most identifiers stand
// outside any FROM clause.
Value tables_to_aliases(const CustomOlvexListener& l) {
    // Read in place.
    const Value* subquery = l.global_state().peek_value(AntlrSetValue::QUERY_PROPERTIES_SUBQUERY);
    if (subquery == nullptr || !subquery->is_dict()) return Value();
    const Value* tables = subquery->as_dict().get_text("tables");
    const Value* aliases = subquery->as_dict().get_text("aliases");
    if (tables == nullptr || aliases == nullptr || !tables->is_sequence() || !aliases->is_sequence()) return Value();
    const ValueList& t = tables->items();
    const ValueList& a = aliases->items();
    const size_t n = std::min(t.size(), a.size());
    if (n == 0) return Value();
    Value out = Value::dict();
    for (size_t i = 0; i < n; ++i) out.as_dict().set(t[i], a[i]);
    return out;
}

void exit_feature_identifier(CustomOlvexListener& l, const ParseNode& ctx) {
    // A select item's AS name is registered by the item itself.
    if (l.is_class(ctx.parent(), "SelectSingle")) return;
    Value from = tables_to_aliases(l);
    // The engine's own strategies read the text from the node's own text,
    // which the record needs as well: made once.
    std::optional<std::string> written;
    if (l.reads_node_texts()) written = ctx.text();
    std::optional<std::string> text = written ? std::optional<std::string>(remove_quotes(*written)) : l.get_text(ctx);
    static const std::string kNoName;
    const std::string& name = text ? *text : kNoName;
    // Only the quoted form "" gives an empty name. Nothing can be defined
    // under it, and a read of it would reach the dependency walk as an
    // absent dependency.
    if (text && name.empty()) raise_user_exception(ctx, "FEATURE-NAME-EMPTY", "A feature name cannot be empty: \"\"");
    if (is_built_in_constant(name)) {
        Value params = make_dict({{"from", from.is_none() ? Value::dict() : from}});
        l.register_feature(ctx, {.function = name, .additional_params = std::move(params)});
        return;
    }
    register_token(l, ctx, record_text::FEATURE_IDENTIFIER, &from, std::move(text), written ? &*written : nullptr);
}

void exit_field_identifier(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<std::string> text = l.get_text(ctx);
    // No dialect can quote a NUL in a name: the SQL would end the name there.
    if (text && text->find('\0') != std::string::npos)
        raise_user_exception(ctx, "FIELD-NAME-NOT-VALID",
                             "Field name " + py_repr_string(*text) + " is not valid: a field name cannot hold a NUL character.");
    register_token(l, ctx, record_text::FIELD_IDENTIFIER, nullptr, std::move(text));
}

// A namespace is the first part of the names of its features, so it holds
// what a feature name can: a blank or a dash in a quoted part would make every
// name in it one no lookup reads, refused as the engine's own fault. The
// names CREATE makes take the namespace's text as it stands, so there a quote
// is refused too; elsewhere a quoted part of name characters is written back
// as it was written. A table's path is the database's, kept as written.
void refuse_unusable_namespace(const ParseNode& ctx, const std::string& text) {
    static constexpr std::string_view kNamespaceUses[] = {"UseNamespaceAsAlias", "QueryShowSpecification", "SelectAll"};
    static constexpr std::string_view kNamingUses[] = {"CreateMultiFeaturesStatement", "CreateSingleFeatureStatement"};
    const ParseNode parent = ctx.parent();
    if (!parent) return;
    const std::string_view use = parent.class_name();
    const bool naming = std::find(std::begin(kNamingUses), std::end(kNamingUses), use) != std::end(kNamingUses);
    if (!naming && std::find(std::begin(kNamespaceUses), std::end(kNamespaceUses), use) == std::end(kNamespaceUses))
        return;
    const bool usable =
        std::all_of(text.begin(), text.end(), [naming](char c) { return is_name_character(c) || (c == '"' && !naming); });
    if (!usable)
        raise_user_exception(ctx, "INVALID-NAMESPACE-NAME",
                             "Namespace " + text +
                                 " is not valid: a namespace holds only ASCII letters, digits and _ . / : @ #.");
}

void exit_namespace_identifier(CustomOlvexListener& l, const ParseNode& ctx) {
    static const Value kNamespaceIdentifier = Value::interned("NAMESPACE_IDENTIFIER");
    std::optional<std::string> text = l.get_text(ctx);
    if (text) refuse_unusable_namespace(ctx, *text);
    register_token(l, ctx, kNamespaceIdentifier, nullptr, std::move(text));
}

void exit_other_identifier(CustomOlvexListener& l, const ParseNode& ctx) {
    static const Value kOtherIdentifier = Value::interned("OTHER_IDENTIFIER");
    register_token(l, ctx, kOtherIdentifier, nullptr, l.get_text(ctx));
}

// The grammar reads a bare "?" as a parameter, but only "$" and a number say
// which value it stands for: the text is refused as a syntax error at the
// mark. A "$" parameter always has its number once the text parsed, so a
// missing one there is still the token log's engine fault.
void exit_parameter(CustomOlvexListener& l, const ParseNode& ctx) {
    const ParseNode written = ctx.get("position");
    if (!written && ctx.text() == "?") {
        Value extensions = Value::dict();
        extensions.as_dict().set(Value("offending_symbol"), Value(std::string("?")));
        if (std::optional<std::string> feature = find_feature_name(ctx); feature && !feature->empty())
            extensions.as_dict().set(Value("feature_name"), Value(*feature));
        throw UserException("SYNTAX-ERROR/SYNTAX_ERROR",
                            "A positional parameter is written as $ and its position ($1, $2, ...); "
                            "a bare ? stands for no value.",
                            get_error_locations(ctx), extensions);
    }
    Value position(l.log_token(written, "IntegerLiteral"));
    l.register_feature(ctx, {.function = "INPUT_PARAMETER",
                             .params = Value::list({position}),
                             .stylistic_form = StylisticFormEnum::OPERATOR});
}

}  // namespace

bool is_built_in_constant(std::string_view name) {
    return std::find(std::begin(kBuiltInConstants), std::end(kBuiltInConstants), name) != std::end(kBuiltInConstants);
}

void add_identifier_handlers(ListenerHandlerTable& table) {
    table.add_exit("FeatureIdentifierDefault", &exit_feature_identifier);
    table.add_exit("FieldIdentifierDefault", &exit_field_identifier);
    table.add_exit("NamespaceIdentifierDefault", &exit_namespace_identifier);
    table.add_exit("IdentifierDefault", &exit_other_identifier);
    table.add_exit("Parameter", &exit_parameter);
}

}  // namespace velmora
