/*
 * Runs the rewrite steps in a fixed order and keeps the edits of each, so that a position in the
 * final text can be traced back to the query as the user wrote it. The main function scans the
 * cleaned text once, passes the output of one step to the next, and builds the position map when
 * something changed. The rethrow functions use that map to move the locations of a caught engine
 * error. The remaining functions are quick tests that callers can make without running the step.
 */
#include "meta/meta.hpp"

#include <algorithm>

#include "meta/bind_keyset.hpp"
#include "meta/evaluation.hpp"
#include "meta/feature_lists.hpp"
#include "meta/meta_host.hpp"
#include "meta/meta_scan.hpp"
#include "datamodel/misc/location.hpp"
#include "parser/query_text.hpp"
#include "shared/exceptions.hpp"
#include "shared/output_data.hpp"
#include "shared/trace.hpp"

namespace velmora {

MetaprogrammingResult replace_metaprogramming_instructions(const std::string& original_query, std::string_view cleaned,
                                                           LanguageEnum language) {
    Span span(META_MODULE, "replace_metaprogramming_instructions");
    const MetaScan scan(cleaned);
    const TextOrigin origin(cleaned, original_query);
    // Keyset tokens are left out here: they count as a change further down, when replacing them
    // alters the text.
    bool changed = !scan.const_blocks().empty() ||
                   std::any_of(scan.tokens().begin(), scan.tokens().end(),
                               [](const MetaToken& t) { return t.kind != MetaToken::BIND_KEYSET; });
    ConstEvaluation constants = evaluate_const_blocks_and_tokens(scan, evaluate_query, origin, true);
    std::vector<TextEdits> edits = std::move(constants.edits);
    // Each step gets a fresh TextEdits at the end of the list, since its offsets refer to the text
    // the step before it wrote. The list must stay in step order, because original() walks it
    // backwards.
    const std::string after_asterisk =
        replace_asterisk_pattern(constants.text, get_features_str_from_show_specification, &edits.emplace_back());
    changed = changed || after_asterisk != constants.text;
    // The arguments of the bind-keyset tokens were scanned with the user's
    // text: the refusals of the last step are placed there too when the
    // steps before it left the text as it was.
    const bool same_text = after_asterisk == cleaned;
    // Growing the list here may move its elements, but the pointer given to the step before is no
    // longer in use.
    std::string after_bind_keyset =
        replace_bind_keyset_tokens(after_asterisk, constants.const_values, language, same_text ? &origin : nullptr,
                                   &edits.emplace_back());
    changed = changed || after_bind_keyset != after_asterisk;

    add_output_data("query_meta_transformation", make_dict({{"original_query", Value(original_query)},
                                                            {"cleaned_query", Value(std::string(cleaned))},
                                                            {"query_after_const", Value(constants.text)},
                                                            {"query_after_asterisk", Value(after_asterisk)},
                                                            {"query_after_bind_keyset", Value(after_bind_keyset)},
                                                            {"const_values", constants.const_values}}));
    // Stays null when nothing changed. The map copies the rewritten text, which is why it is built
    // before the text is moved into the result.
    std::shared_ptr<const RewrittenPositions> positions;
    if (changed)
        positions = std::make_shared<RewrittenPositions>(original_query, std::string(cleaned), after_bind_keyset,
                                                         std::move(edits));
    return {std::move(after_bind_keyset), constants.const_values, changed, std::move(positions)};
}

RewrittenPositions::RewrittenPositions(std::string original, std::string cleaned, std::string rewritten,
                                       std::vector<TextEdits> edits)
    : original_(std::move(original)),
      cleaned_(std::move(cleaned)),
      rewritten_(std::move(rewritten)),
      edits_(std::move(edits)) {}

// Goes from line and column to a byte offset, undoes the edits from the last step to the first,
// and then maps the cleaned text to the original.
TextPosition RewrittenPositions::original(TextPosition rewritten) const {
    size_t offset = CodePoints(rewritten_).byte_offset_at(rewritten.line, rewritten.column);
    // A place outside the rewritten text is taken as its end, so an error there still gets a
    // position.
    if (offset == kNoPosition) offset = rewritten_.size();
    for (auto edit = edits_.rbegin(); edit != edits_.rend(); ++edit) offset = edit->source_offset(offset);
    const auto [line, column] = TextOrigin(cleaned_, original_).position(std::min(offset, cleaned_.size()));
    return {line, column};
}

namespace {

template <class Error>
[[noreturn]] void rethrow_placed(const Error& error, const RewrittenPositions& positions) {
    const Value& locations = error.location();
    // With no locations to move, the bare `throw` raises the error being handled again, unaltered.
    // It works here because the function runs inside the catch block of its caller.
    if (!locations.is_sequence() || locations.items().empty()) throw;
    Value placed = Value::list();
    for (const Value& item : locations.items()) {
        const auto* at = item.is_object() ? dynamic_cast<const Location*>(item.as_object().get()) : nullptr;
        // Items that are not a Location are kept as they are, so the list keeps its length and
        // order.
        if (!at) {
            placed.items().push_back(item);
            continue;
        }
        const TextPosition written = positions.original({at->line(), at->column()});
        placed.items().push_back(Value(std::make_shared<Location>(written.line, written.column)));
    }
    // A new error of the same class with the same code, message and extensions; only the locations
    // differ.
    throw Error(error.code(), error.message(), std::move(placed), error.extensions());
}

}  // namespace

// Raising the current error again inside a `try` lets the catch clauses sort it by type. An error
// of another type matches none and leaves unchanged. With no error being handled, the bare `throw`
// would end the program.
void rethrow_at_written_positions(const RewrittenPositions& positions) {
    try {
        throw;
    } catch (const UserException& error) {
        rethrow_placed(error, positions);
    } catch (const ApplicationException& error) {
        rethrow_placed(error, positions);
    }
}

std::pair<std::string, Value> replace_metaprogramming_instructions(const std::string& original_query,
                                                                   LanguageEnum language) {
    MetaprogrammingResult result =
        replace_metaprogramming_instructions(original_query, clean_query(original_query), language);
    return {std::move(result.text), std::move(result.const_values)};
}

// Text with neither the word nor an "@" is answered without a scan. @echo alone does not make this
// true.
bool cleaned_has_metaprogramming(std::string_view cleaned) {
    if (cleaned.find("CONST") == std::string_view::npos && cleaned.find('@') == std::string_view::npos) return false;
    const MetaScan scan(cleaned);
    return scan.has_const_word() || scan.opens_token(MetaToken::LITERAL) || scan.opens_token(MetaToken::BIND_KEYSET);
}

bool query_has_metaprogramming(std::string_view query) { return cleaned_has_metaprogramming(clean_query(query)); }

bool cleaned_has_feature_list(std::string_view cleaned) {
    if (cleaned.find("*(") == std::string_view::npos) return false;
    return !MetaScan(cleaned).feature_lists().empty();
}

// Works on uncleaned text, so TokenCase::ANY also accepts mixed case such as "@Echo".
bool query_contains_echo(std::string_view query) {
    if (query.find('@') == std::string_view::npos) return false;
    return MetaScan(query, TokenCase::ANY).opens_token(MetaToken::ECHO);
}

}  // namespace velmora
