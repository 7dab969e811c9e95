#include "parser/listener/diagnostics.hpp"

#include <algorithm>
#include <memory>

#include "datamodel/misc/location.hpp"
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/names.hpp"
#include "parser/listener/statement_support.hpp"
#include "parser/syntax_policy.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

Value get_position_info(const ParseNode& ctx) { return FeatureRecord::param_position_map(param_position_of(ctx)); }

FeatureRecord::ParamPosition param_position_of(const ParseNode& ctx) {
    FeatureRecord::ParamPosition out;
    if (!ctx) return out;
    const ParseTree::Node& node = ctx.tree().data(ctx.index());
    out.has_start = node.has_start;
    out.has_stop = node.has_stop;
    if (node.has_start) {
        out.numbers[0] = node.start.line;
        out.numbers[1] = node.start.column;
    }
    if (node.has_stop) {
        out.numbers[2] = node.stop.line;
        out.numbers[3] = node.stop.column;
    }
    return out;
}

Value get_error_locations(const ParseNode& ctx) {
    Value out = Value::list();
    std::optional<TokenPosition> start = ctx ? ctx.start() : std::nullopt;
    std::optional<TokenPosition> stop = ctx ? ctx.stop() : std::nullopt;
    if (!start || !stop) return out;
    out.items().push_back(Value(std::make_shared<Location>(start->line, start->column)));
    if (start->line != stop->line || start->column != stop->column)
        out.items().push_back(Value(std::make_shared<Location>(stop->line, stop->column)));
    return out;
}

Value get_error_locations_2(const ParseNode& ctx) {
    std::optional<TokenPosition> start = ctx ? ctx.start() : std::nullopt;
    std::optional<TokenPosition> stop = ctx ? ctx.stop() : std::nullopt;
    auto part = [](const std::optional<TokenPosition>& p, bool line) -> std::optional<int64_t> {
        if (!p) return std::nullopt;
        return line ? p->line : p->column;
    };
    return position_info_to_locations(part(start, true), part(start, false), part(stop, true), part(stop, false));
}

std::optional<std::string> find_feature_name(const ParseNode& ctx) {
    for (ParseNode at = ctx ? ctx.parent() : ParseNode(); at; at = at.parent()) {
        if (at.class_name() != "SelectSingle") continue;
        ParseNode alias = at.get("asname");
        if (!alias) return std::nullopt;
        return alias.text();
    }
    return std::nullopt;
}

void raise_user_exception(const ParseNode& ctx, const std::string& code, const std::string& message) {
    std::optional<std::string> feature = find_feature_name(ctx);
    Value extensions;
    if (feature && !feature->empty()) extensions = make_dict({{"feature_name", Value(*feature)}});
    throw UserException(code, message, get_error_locations(ctx), extensions);
}

void raise_syntax_infringement(const ParseNode& ctx, const std::string& code, const std::string& message) {
    std::optional<std::string> feature = find_feature_name(ctx);
    std::string text = message;
    if (feature && !feature->empty()) text += " (defining feature " + *feature + ")";
    add_strict_infringement(code, std::move(text), get_error_locations(ctx));
}

int64_t written_integer(const ParseNode& ctx, std::string_view digits, const std::string& what) {
    const bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!all_digits) return int_of_text(digits);
    const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
    // 9223372036854775807 is the largest: 19 digits.
    constexpr std::string_view kLargest = "9223372036854775807";
    if (significant.size() > kLargest.size() || (significant.size() == kLargest.size() && significant > kLargest))
        raise_user_exception(ctx, "INTEGER-TOO-LARGE", "The " + what + " " + std::string(digits) + " is too large");
    return int_of_text(digits);
}

// A count of rows past 64 bits is no count any engine takes: the user's
// error at the number, not the engine's where the query runs.
std::string row_count_token(CustomOlvexListener& l, const ParseNode& number, const std::string& what) {
    written_integer(number, l.text_of(number), what);
    return l.log_token(number, "IntegerLiteral");
}

Value extract_position(const CustomOlvexListener& listener, const ParseNode& item) {
    for (const char* keyword : {"HIDE", "FIRST", "LAST"}) {
        if (has_nodes(item, std::string(keyword) + "()")) return Value::tuple({Value(keyword)});
    }
    for (const char* keyword : {"AFTER", "BEFORE"}) {
        if (has_nodes(item, std::string(keyword) + "()"))
            return Value::tuple({Value(keyword), Value(listener.text_of(item.get("featureIdentifier")))});
    }
    if (ParseNode position = item.get("position")) return Value::tuple({Value("ABSOLUTE"), Value(position.text())});
    return Value();
}

}  // namespace velmora
