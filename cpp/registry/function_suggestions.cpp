/*
 * Finds function names that resemble an unknown one, for use in error messages. Candidates are the
 * registered functions, their aliases and the container's UDF and MACRO features. Each gets a
 * sequence match ratio, scaled by length difference, common prefixes and suffixes, and shared
 * characters. The sorted scores are then read in a main pass and, if that yields at most one name,
 * in a backup pass with a lower threshold. A separate test tells whether the unknown name was
 * called as a function at all.
 */
#include "registry/function_suggestions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "datamodel/functions/function_registry.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

using CodePoints = std::u32string;

// Decoding first makes a character of several bytes count once in the ratio. The loop has no step
// of its own because next_code_point advances i.
CodePoints code_points(std::string_view utf8) {
    CodePoints out;
    for (size_t i = 0; i < utf8.size();) out.push_back(next_code_point(utf8, i));
    return out;
}

// A common block: its start in the first text, its start in the second, and its length. Size 0
// means that no block was found.
struct Match {
    size_t a, b, size;
};

// The Ratcliff/Obershelp matcher without junk, as the host's difflib runs it
// (its automatic junk heuristic included): the same blocks, so the same
// ratio to the last bit.
class SequenceMatcher {
public:
    SequenceMatcher(CodePoints a, CodePoints b) : a_(std::move(a)), b_(std::move(b)) {
        // Positions are appended in rising order, which longest_match needs for its early stop at
        // bhi.
        for (size_t j = 0; j < b_.size(); ++j) b2j_[b_[j]].push_back(j);
        // Characters too frequent in a long second text are left out of the
        // search for the longest block.
        if (b_.size() >= 200) {
            // For a text of 250 characters this is 250 / 100 + 1 = 3, so a character that occurs
            // four times or more is dropped from the index.
            const size_t ntest = b_.size() / 100 + 1;
            for (auto it = b2j_.begin(); it != b2j_.end();) {
                // erase returns the next iterator, so the loop advances by itself only when
                // nothing was erased.
                if (it->second.size() > ntest) it = b2j_.erase(it);
                else ++it;
            }
        }
    }

    // Twice the matched characters over the total length. ABCD and BCDE share the block BCD, so
    // the ratio is 2 * 3 / 8 = 0.75. Two empty texts give 1.0 instead of dividing by zero.
    double ratio() const {
        size_t matches = 0;
        // Each entry is a pair of half-open ranges, one per text, still to be searched. The order
        // of processing does not matter, since only block sizes are summed.
        std::vector<std::array<size_t, 4>> queue = {{0, a_.size(), 0, b_.size()}};
        while (!queue.empty()) {
            auto [alo, ahi, blo, bhi] = queue.back();
            queue.pop_back();
            Match m = longest_match(alo, ahi, blo, bhi);
            if (m.size == 0) continue;
            matches += m.size;
            // Matching goes on separately to the left and right of the block, which keeps the
            // blocks in the same order in both texts. A side with an empty range in either text is
            // not queued.
            if (alo < m.a && blo < m.b) queue.push_back({alo, m.a, blo, m.b});
            if (m.a + m.size < ahi && m.b + m.size < bhi) queue.push_back({m.a + m.size, ahi, m.b + m.size, bhi});
        }
        const size_t length = a_.size() + b_.size();
        return length ? 2.0 * static_cast<double>(matches) / static_cast<double>(length) : 1.0;
    }

private:
    // Works row by row over the first text: j2len holds, for each position in the second text, the
    // length of the common run ending there in the previous row. A character equal at i and j
    // extends the run that ended at i - 1 and j - 1.
    Match longest_match(size_t alo, size_t ahi, size_t blo, size_t bhi) const {
        size_t besti = alo, bestj = blo, bestsize = 0;
        std::unordered_map<size_t, size_t> j2len, newj2len;
        for (size_t i = alo; i < ahi; ++i) {
            newj2len.clear();
            auto found = b2j_.find(a_[i]);
            if (found != b2j_.end()) {
                for (size_t j : found->second) {
                    if (j < blo) continue;
                    if (j >= bhi) break;
                    size_t previous = 0;
                    // j is unsigned, so j - 1 would wrap around at 0.
                    if (j > 0)
                        if (auto p = j2len.find(j - 1); p != j2len.end()) previous = p->second;
                    const size_t k = previous + 1;
                    newj2len[j] = k;
                    // The strict comparison keeps the earliest block when several have the same
                    // length.
                    if (k > bestsize) {
                        // i is the last position of the run, so a run of 3 ending at 5 starts at 5
                        // + 1 - 3 = 3.
                        besti = i + 1 - k;
                        bestj = j + 1 - k;
                        bestsize = k;
                    }
                }
            }
            std::swap(j2len, newj2len);
        }
        // Characters dropped from the index cannot be found by the search above, so the block is
        // extended over them by direct comparison, first to the left and then to the right. Even a
        // block of size 0 can grow to the right from the start of both ranges.
        while (besti > alo && bestj > blo && a_[besti - 1] == b_[bestj - 1]) {
            --besti;
            --bestj;
            ++bestsize;
        }
        while (besti + bestsize < ahi && bestj + bestsize < bhi && a_[besti + bestsize] == b_[bestj + bestsize])
            ++bestsize;
        return {besti, bestj, bestsize};
    }

    CodePoints a_, b_;
    std::unordered_map<char32_t, std::vector<size_t>> b2j_;
};

constexpr std::array<std::string_view, 6> kCommonPrefixes = {"ARRAY_", "LIST_", "STRING_", "JSON_", "EXTERNAL_", "SOURCE_"};
constexpr std::array<std::string_view, 5> kCommonSuffixes = {"_END", "_START", "_KEY", "_KEYS", "_POS"};

// A candidate of the backup pass that reads as a different operation.
bool semantic_mismatch(const std::string& attempted, const std::string& candidate) {
    // The comparisons are with upper-case words, so both arguments must already be upper-cased.
    const bool slice = attempted.find("SLICE") != std::string::npos;
    if (slice && (candidate == "REPLACE" || candidate == "LIKE" || candidate == "CONCAT")) return true;
    if (attempted.find("ARRAY") != std::string::npos && (candidate == "REPLACE" || candidate == "LIKE")) return true;
    const size_t a_len = count_code_points(attempted), c_len = count_code_points(candidate);
    // Short attempts reject much longer candidates: with 3 characters, a candidate of 7 or more is
    // a mismatch.
    return a_len <= 5 && c_len > 2 * a_len;
}

}  // namespace

std::vector<std::string> get_all_available_function_names(const LocalFeatures& local_features) {
    // The set removes duplicates, such as an alias equal to another name, and yields the names
    // sorted; the suggestions depend on that order for ties.
    std::set<std::string> names;
    for (const auto& config : function_registry()->all_functions()) {
        names.insert(config->name);
        for (const auto& alias : config->aliases) names.insert(alias);
    }
    for (const auto& [name, feature] : local_features.all_items())
        if (feature->function == "UDF" || feature->function == "MACRO") names.insert(name);
    return {names.begin(), names.end()};
}

// For LEN and LENGTH the ratio is 2 * 3 / 9, about 0.67. The length difference is 3 / 6 = 0.5,
// which is not above 0.5, so there is no penalty; all characters of LEN occur in LENGTH, so the
// factor 1.1 gives about 0.73.
double calculate_function_similarity_score(std::string_view attempted_name, std::string_view candidate_name) {
    const std::string a = to_upper(attempted_name), c = to_upper(candidate_name);
    const CodePoints a_cp = code_points(a), c_cp = code_points(c);
    double score = SequenceMatcher(a_cp, c_cp).ratio();

    const double a_len = static_cast<double>(count_code_points(attempted_name));
    const double c_len = static_cast<double>(count_code_points(candidate_name));
    const double max_length = std::max(a_len, c_len);
    if (max_length > 0 && std::fabs(a_len - c_len) / max_length > 0.5) score *= 0.7;

    // A name can start with at most one of these prefixes, but two names with different ones are
    // reduced twice: ARRAY_ against LIST_ gives 0.9 * 0.9 = 0.81.
    for (std::string_view prefix : kCommonPrefixes) {
        const bool on_a = a.starts_with(prefix), on_c = c.starts_with(prefix);
        if (on_a && on_c) score *= 1.2;
        else if (on_a || on_c) score *= 0.9;
    }
    for (std::string_view suffix : kCommonSuffixes)
        if (a.ends_with(suffix) && c.ends_with(suffix)) score *= 1.1;

    // The share is taken of the attempted name's distinct characters, so swapping the names can
    // change the score. The test also avoids a division by zero for an empty name.
    if (!a_cp.empty()) {
        std::unordered_set<char32_t> attempted_chars(a_cp.begin(), a_cp.end());
        std::unordered_set<char32_t> candidate_chars(c_cp.begin(), c_cp.end());
        size_t shared = 0;
        for (char32_t ch : attempted_chars) shared += candidate_chars.count(ch);
        const double overlap = static_cast<double>(shared) / static_cast<double>(attempted_chars.size());
        if (overlap > 0.8) score *= 1.1;
    }
    // The bonus factors can push the score above 1, hence the cap.
    return std::min(score, 1.0);
}

std::vector<std::string> suggest_similar_function_names(std::string_view attempted_name,
                                                        const LocalFeatures& local_features,
                                                        int64_t max_suggestions) {
    std::vector<std::pair<double, std::string>> scored;
    // std::move is only a cast here; name is emptied when the pair is built, after its score has
    // been computed.
    for (auto& name : get_all_available_function_names(local_features))
        scored.emplace_back(calculate_function_similarity_score(attempted_name, name), std::move(name));
    // A stable sort keeps candidates with equal scores in name order, so the suggestions come out
    // the same each time.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first > y.first; });

    std::vector<std::string> suggestions;
    auto room = [&] { return static_cast<int64_t>(suggestions.size()) < max_suggestions; };
    for (const auto& [score, name] : scored) {
        if (score >= MIN_SIMILARITY_THRESHOLD && room()) suggestions.push_back(name);
        else if (!room()) break;
    }
    if (suggestions.size() <= 1) {
        const std::string attempted = to_upper(attempted_name);
        for (const auto& [score, name] : scored) {
            // Takes scores from BACKUP_THRESHOLD up to, but not including,
            // MIN_SIMILARITY_THRESHOLD; higher ones belong to the main pass.
            if (score < BACKUP_THRESHOLD || score >= MIN_SIMILARITY_THRESHOLD || !room()) continue;
            if (std::find(suggestions.begin(), suggestions.end(), name) != suggestions.end()) continue;
            if (semantic_mismatch(attempted, to_upper(name))) continue;
            suggestions.push_back(name);
        }
    }
    return suggestions;
}

std::pair<bool, std::optional<std::string>> is_potential_function_call_error(std::string_view feature_name,
                                                                             const LocalFeatures& local_features) {
    for (const auto& [name, feature] : local_features.all_items()) {
        if (feature->function != "POTENTIAL_MACRO_OR_UDF") continue;
        ExprPtr called = feature->param("function");
        // The null test must come first, as the two calls after it dereference the pointer.
        if (!called || !called->truthy() || !called->is_identifier()) continue;
        std::string text = called->get_value_str();
        // The comparison is exact, letter case included, and the first matching call ends the
        // search.
        if (text == feature_name) return {true, std::move(text)};
    }
    return {false, std::nullopt};
}

std::vector<std::string> suggest_similar_types(const Value&) {
    return {"BIGINT", "DOUBLE", "VARCHAR", "BOOLEAN", "TIMESTAMP", "DATE", "ARRAY(BIGINT)"};
}

}  // namespace velmora
