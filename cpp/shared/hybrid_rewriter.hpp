// Olvex fragments embedded in SQL: the keyword OLVEX followed by a
// parenthesised text (nested parentheses counted) or by a block comment.
// The rewriter finds them, numbers them in the order it hands them on (the
// parenthesised ones first, inner before outer, then the comment ones) and
// replaces each by "(", its translation, ")".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

class HybridSQLRewriter {
public:
    // Fragment text -> replacement, without the enclosing parentheses.
    using Callback = std::function<std::string(const std::string& olvex_query)>;
    // (number of the fragment in this call, from 1; fragment text) -> translation.
    using Translator = std::function<std::string(int64_t number, const std::string& olvex_query)>;

    bool is_hybrid(std::string_view query);
    std::string rewrite(std::string_view query, Translator translator);

    std::string counting_callback(const std::string& olvex_query);
    std::string translating_callback(const std::string& olvex_query);
    std::string replace_parenthesised(std::string_view query, const Callback& callback);
    std::string apply(std::string_view query, const Callback& callback);

    // Fragments handled so far in the current call.
    int64_t count = 0;
    // The translator of the current or last rewrite; empty before the first.
    Translator translator;
};

}  // namespace velmora
