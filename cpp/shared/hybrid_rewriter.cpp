/*
 * Handles parenthesised fragments by a left-to-right scan that recurses into each one, then runs a
 * regular expression over the result for the comment form. is_hybrid and rewrite both go through
 * apply and differ only in the callback they pass. Each resets count first, and the callbacks
 * advance it, so the numbering belongs to one call at a time.
 */
#include "shared/hybrid_rewriter.hpp"

#include <vector>

#include "shared/sql_text.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/text.hpp"

namespace velmora {

bool HybridSQLRewriter::is_hybrid(std::string_view query) {
    count = 0;
    apply(query, [this](const std::string& q) { return counting_callback(q); });
    return count > 0;
}

std::string HybridSQLRewriter::rewrite(std::string_view query, Translator t) {
    count = 0;
    translator = std::move(t);
    return apply(query, [this](const std::string& q) { return translating_callback(q); });
}

std::string HybridSQLRewriter::counting_callback(const std::string&) { return std::to_string(++count); }

std::string HybridSQLRewriter::translating_callback(const std::string& olvex_query) {
    ++count;
    // Copied: a translator may start a nested rewrite on this rewriter.
    Translator current = translator;
    return current(count, olvex_query);
}

std::string HybridSQLRewriter::replace_parenthesised(std::string_view query, const Callback& callback) {
    static const Regex keyword("OLVEX\\s*\\(", Regex::IGNORECASE);
    // Code-point index of every byte offset that starts a code point (and of
    // the end), since matching parentheses are found by code-point position.
    std::vector<int64_t> index_of_byte(query.size() + 1, -1);
    std::vector<size_t> byte_of_index;
    for (size_t i = 0; i < query.size();) {
        index_of_byte[i] = static_cast<int64_t>(byte_of_index.size());
        byte_of_index.push_back(i);
        next_code_point(query, i);
    }
    index_of_byte[query.size()] = static_cast<int64_t>(byte_of_index.size());
    // A fragment may close at the last character, so the end of the query needs an entry too.
    byte_of_index.push_back(query.size());

    std::string out;
    size_t i = 0;
    while (i < query.size()) {
        if (auto m = keyword.match(query, i)) {
            const size_t open_byte = m->end() - 1;
            // The result is the position just past the closing parenthesis. For "OLVEX (a)"
            // open_byte is 6 and end is 9, so close_byte is 8, inner is "a" and the scan resumes
            // at 9.
            const int64_t end = find_matching_paren(query, index_of_byte[open_byte]);
            // Without a matching parenthesis the rest is copied unchanged.
            if (end < 0) {
                out.append(query.substr(i));
                break;
            }
            const size_t close_byte = byte_of_index[static_cast<size_t>(end) - 1];
            const std::string inner(strip_unicode_space(query.substr(open_byte + 1, close_byte - open_byte - 1)));
            // The recursion runs first: for "OLVEX(a OLVEX(b))" the callback gets "b", and if that
            // gives "1", it then gets "a (1)".
            out += "(" + callback(replace_parenthesised(inner, callback)) + ")";
            i = byte_of_index[static_cast<size_t>(end)];
            continue;
        }
        size_t next = i;
        next_code_point(query, next);
        out.append(query.substr(i, next - i));
        i = next;
    }
    return out;
}

std::string HybridSQLRewriter::apply(std::string_view query, const Callback& callback) {
    static const Regex comment("OLVEX\\s*/\\*\\s*(.*?)\\s*\\*/", Regex::IGNORECASE | Regex::DOTALL);
    const std::string replaced = replace_parenthesised(query, callback);
    return comment.replace_each(replaced, [&](const Regex::Match& m) { return "(" + callback(m.group(1)) + ")"; });
}

}  // namespace velmora
