#include "parser/bridge/source_positions.hpp"

#include <algorithm>

#include "datamodel/misc/location.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

std::u32string code_points(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out += next_code_point(s, i);
    return out;
}

// The upper case of one code point, as cleaning writes it.
std::u32string upper_of(char32_t cp) {
    if (cp < 128) return std::u32string(1, cp >= U'a' && cp <= U'z' ? cp - 32 : cp);
    std::string utf8;
    append_utf8(utf8, cp);
    return code_points(to_upper(utf8));
}

bool dropped_by_cleaning(char32_t cp) { return cp == U'(' || cp == U')' || is_unicode_space(cp); }

}  // namespace

std::vector<size_t> SourcePositions::line_starts(const std::u32string& text) {
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == U'\n') starts.push_back(i + 1);
    return starts;
}

SourcePositions::SourcePositions(std::string_view original, std::string_view cleaned)
    : original_(code_points(original)) {
    const std::u32string clean = code_points(cleaned);
    cleaned_lines_ = line_starts(clean);
    original_lines_ = line_starts(original_);
    to_original_.assign(clean.size() + 1, 0);
    // Walk both texts together: a character kept (perhaps upper-cased) moves
    // both, a quote added around a feature name moves the cleaned one, a
    // parenthesis or blank dropped moves the original one.
    size_t i = 0, j = 0;
    while (j < clean.size()) {
        if (i < original_.size()) {
            if (original_[i] == clean[j]) {
                to_original_[j++] = i++;
                continue;
            }
            std::u32string up = upper_of(original_[i]);
            if (clean.compare(j, up.size(), up) == 0) {
                for (size_t k = 0; k < up.size(); ++k) to_original_[j++] = i;
                ++i;
                continue;
            }
            if (clean[j] == U'"') {
                to_original_[j++] = i;
                continue;
            }
            if (dropped_by_cleaning(original_[i])) {
                ++i;
                continue;
            }
        }
        // Texts that do not align (never from cleaning): keep step.
        to_original_[j++] = std::min(i, original_.size());
        if (i < original_.size()) ++i;
    }
    to_original_[clean.size()] = std::min(i, original_.size());
}

TextPosition SourcePositions::original(TextPosition cleaned) const {
    if (cleaned.line < 1) return cleaned;
    const size_t line = static_cast<size_t>(cleaned.line - 1);
    if (line >= cleaned_lines_.size()) return cleaned;
    size_t index = cleaned_lines_[line] + static_cast<size_t>(std::max<int64_t>(cleaned.column, 0));
    index = std::min(index, to_original_.size() - 1);
    const size_t at = to_original_[index];
    auto next_line = std::upper_bound(original_lines_.begin(), original_lines_.end(), at);
    const size_t line_index = static_cast<size_t>(next_line - original_lines_.begin()) - 1;
    return TextPosition{static_cast<int64_t>(line_index + 1), static_cast<int64_t>(at - original_lines_[line_index])};
}

namespace {

// The error's locations in the original text, or None when it has none.
Value original_locations(const EngineException& error, std::string_view original, std::string_view cleaned) {
    const Value& locations = error.location();
    if (!locations.is_sequence() || locations.items().empty()) return Value();
    const SourcePositions positions(original, cleaned);
    Value out = Value::list();
    for (const Value& item : locations.items()) {
        const auto* at = item.is_object() ? dynamic_cast<const Location*>(item.as_object().get()) : nullptr;
        if (at == nullptr) {
            out.items().push_back(item);
            continue;
        }
        const TextPosition mapped = positions.original({at->line(), at->column()});
        out.items().push_back(Value(std::make_shared<Location>(mapped.line, mapped.column)));
    }
    return out;
}

// The error again, of its own kind, at the original positions; itself when
// it has none to map.
template <class Error>
[[noreturn]] void rethrow_mapped(const Error& error, std::string_view original, std::string_view cleaned) {
    Value mapped = original == cleaned ? Value() : original_locations(error, original, cleaned);
    if (mapped.is_none()) throw;
    throw Error(error.code(), error.message(), std::move(mapped), error.extensions());
}

}  // namespace

void rethrow_at_original_positions(std::string_view original, std::string_view cleaned) {
    try {
        throw;
    } catch (const UserException& error) {
        rethrow_mapped(error, original, cleaned);
    } catch (const ApplicationException& error) {
        rethrow_mapped(error, original, cleaned);
    }
}

}  // namespace velmora
