#include "meta/meta.hpp"

#include <algorithm>

#include "meta/bind_keyset.hpp"
#include "meta/evaluation.hpp"
#include "meta/feature_lists.hpp"
#include "meta/meta_host.hpp"
#include "meta/meta_scan.hpp"
#include "parser/query_text.hpp"
#include "shared/output_data.hpp"
#include "shared/trace.hpp"

namespace velmora {

MetaprogrammingResult replace_metaprogramming_instructions(const std::string& original_query, std::string_view cleaned,
                                                           LanguageEnum language) {
    Span span(META_MODULE, "replace_metaprogramming_instructions");
    const MetaScan scan(cleaned);
    const TextOrigin origin(cleaned, original_query);
    bool changed = !scan.const_blocks().empty() ||
                   std::any_of(scan.tokens().begin(), scan.tokens().end(),
                               [](const MetaToken& t) { return t.kind != MetaToken::BIND_KEYSET; });
    // The parts of a failed evaluation that find its culprit run under
    // references of their own: a level keeps the outputs written first.
    size_t checks = 0;
    const EvaluateFunction evaluate = [](const std::string& query) { return evaluate_query(query); };
    const EvaluateFunction diagnose = [&checks](const std::string& query) {
        return evaluate_query(query, "meta_evaluation_check_" + std::to_string(++checks));
    };
    ConstEvaluation constants = evaluate_const_blocks_and_tokens(scan, evaluate, origin, true, diagnose);
    const std::string after_asterisk = replace_asterisk_pattern(constants.text, get_features_str_from_show_specification);
    changed = changed || after_asterisk != constants.text;
    // The arguments of the bind-keyset tokens were scanned with the user's
    // text: the refusals of the last step are placed there too when the
    // steps before it left the text as it was.
    const bool same_text = after_asterisk == cleaned;
    std::string after_bind_keyset =
        replace_bind_keyset_tokens(after_asterisk, constants.const_values, language, same_text ? &origin : nullptr);
    changed = changed || after_bind_keyset != after_asterisk;

    add_output_data("query_meta_transformation", make_dict({{"original_query", Value(original_query)},
                                                            {"cleaned_query", Value(std::string(cleaned))},
                                                            {"query_after_const", Value(constants.text)},
                                                            {"query_after_asterisk", Value(after_asterisk)},
                                                            {"query_after_bind_keyset", Value(after_bind_keyset)},
                                                            {"const_values", constants.const_values}}));
    return {std::move(after_bind_keyset), constants.const_values, changed};
}

std::pair<std::string, Value> replace_metaprogramming_instructions(const std::string& original_query,
                                                                   LanguageEnum language) {
    MetaprogrammingResult result =
        replace_metaprogramming_instructions(original_query, clean_query(original_query), language);
    return {std::move(result.text), std::move(result.const_values)};
}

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

bool query_contains_echo(std::string_view query) {
    if (query.find('@') == std::string_view::npos) return false;
    return MetaScan(query, TokenCase::ANY).opens_token(MetaToken::ECHO);
}

}  // namespace velmora
