#include "translator/sql_feature_refs.hpp"

namespace velmora {

namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::vector<std::pair<std::string, std::string>> extract_feature_patterns_in_sql(std::string_view sql) {
    std::vector<std::pair<std::string, std::string>> out;
    bool in_literal = false;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'') {
            // A doubled quote inside a literal is a quote character: leaving
            // and entering again reads it alike.
            in_literal = !in_literal;
            continue;
        }
        if (in_literal || c != '%' || i + 1 >= sql.size() || !is_name_start(sql[i + 1])) continue;
        size_t end = i + 1;
        while (true) {
            while (end < sql.size() && is_name_char(sql[end])) ++end;
            // A dot continues the name only when a further part follows it.
            if (end + 1 < sql.size() && sql[end] == '.' && is_name_char(sql[end + 1])) {
                ++end;
                continue;
            }
            break;
        }
        out.emplace_back(std::string(sql.substr(i + 1, end - i - 1)), std::string(sql.substr(i, end - i)));
        i = end - 1;
    }
    return out;
}

}  // namespace velmora
