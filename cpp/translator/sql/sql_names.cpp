#include "translator/sql/sql_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "datamodel/expr_and_features/expr.hpp"
#include "native_syntax/ast_builder/identifier_text.hpp"
#include "shared/dialect.hpp"
#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "shared/value_codec.hpp"
#include "translator/sql/sql_layout.hpp"

namespace velmora {

namespace {

std::string text_form(const Value& v) { return v.is_text() ? v.as_str() : py_str(v); }

// The name a wi argument stands for.
std::string name_of(const Value& v) {
    if (v.is_text()) return v.as_str();
    if (ExprPtr e = expr_of_value(v)) {
        if (e->is_identifier()) return e->get_value_identifier();
        if (e->is_literal()) return e->get_value_feature_name();
    }
    throw TypeError("wi() name must be a str or an expression naming a feature, not " + v.type_name());
}

bool callable(const Value& v) {
    if (!v.is_object()) return false;
    return !expr_of_value(v);
}

Value call_wi(LanguageEnum language, const ValueList& args, const Dict& kwargs) {
    Value wrapper;
    bool hashed = false;
    bool when_needed = false;
    size_t names = args.size();
    if (names == 2 && callable(args[1])) {
        wrapper = args[1];
        names = 1;
    }
    if (names == 0) throw TypeError("wi() missing 1 required positional argument: 'name'");
    if (names > 2)
        throw TypeError("wi() takes from 1 to 2 positional arguments but " + std::to_string(args.size()) +
                        " were given");
    for (const auto& [key, value] : kwargs.items()) {
        const std::string k = key.is_text() ? key.as_str() : py_str(key);
        if (k == "wrapper_function") {
            wrapper = value;
        } else if (k == "hashed") {
            hashed = !value.is_none() && Codec<bool>::from(value, ArgSite{"wi() hashed"});
        } else if (k == "when_needed") {
            when_needed = !value.is_none() && Codec<bool>::from(value, ArgSite{"wi() when_needed"});
        } else {
            throw TypeError("wi() got an unexpected keyword argument '" + k + "'");
        }
    }
    std::string name = name_of(args[0]);
    if (names == 2) name += name_of(args[1]);
    std::string identifier =
        when_needed && !hashed ? identifier_when_needed(name, language) : sql_identifier(name, language, hashed);
    if (wrapper.is_none()) return Value(std::move(identifier));
    if (!wrapper.is_object())
        throw TypeError("wi() wrapper_function must be callable or None, not " + wrapper.type_name());
    Value wrapped = wrapper.as_object()->call({Value(std::move(identifier))}, Dict());
    if (!wrapped.is_text()) throw TypeError("wi() wrapper_function must return a str, not " + wrapped.type_name());
    return wrapped;
}

// Positional arguments of a template callable: exactly `count` of them.
const ValueList& positional(const char* name, size_t count, const ValueList& args, const Dict& kwargs) {
    if (!kwargs.empty())
        throw TypeError(std::string(name) + "() got an unexpected keyword argument '" +
                        text_form(kwargs.items().front().first) + "'");
    if (args.size() != count)
        throw TypeError(std::string(name) + "() takes " + std::to_string(count) + " positional arguments but " +
                        std::to_string(args.size()) + " were given");
    return args;
}

}  // namespace

Value indent_function() {
    static const Value fn(std::make_shared<Callable>("indent", [](const ValueList& args, const Dict& kwargs) {
        const ValueList& a = positional("indent", 2, args, kwargs);
        return Value(indent(Codec<std::string>::from(a[0], ArgSite{"indent() text"}),
                            Codec<int64_t>::from(a[1], ArgSite{"indent() depth"})));
    }));
    return fn;
}

Value sanitize_function() {
    static const Value fn(std::make_shared<Callable>("sanitize", [](const ValueList& args, const Dict& kwargs) {
        const ValueList& a = positional("sanitize", 2, args, kwargs);
        return Value(sanitize_static_data_in_query(a[0], Codec<LanguageEnum>::from(a[1], ArgSite{"sanitize() language"})));
    }));
    return fn;
}

std::string sql_identifier(std::string_view name, LanguageEnum language, bool hashed) {
    const DialectProfile& profile = dialect_profile(language);
    if (!hashed) return profile.quote_identifier(name);
    return profile.quote_identifier("HASHED_" + alphanum_hash(Value(name)));
}

bool is_bare_identifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool is_plain_identifier(std::string_view name, LanguageEnum language) {
    if (!is_bare_identifier(name)) return false;
    if (language == LanguageEnum::OLVEX) return native_syntax::reads_as_identifier(to_upper(name));
    return !is_sql_reserved_word(name);
}

std::string identifier_when_needed(std::string_view name, LanguageEnum language) {
    return is_plain_identifier(name, language) ? std::string(name) : sql_identifier(name, language);
}

Value wi_sql_factory(LanguageEnum language) {
    // One writer per dialect, made once: templates ask for it per query.
    static const std::array<Value, 9> writers = [] {
        std::array<Value, 9> out;
        for (size_t i = 0; i < out.size(); ++i) {
            const auto lang = static_cast<LanguageEnum>(i);
            out[i] = Value(std::make_shared<Callable>(
                "wi", [lang](const ValueList& args, const Dict& kwargs) { return call_wi(lang, args, kwargs); }));
        }
        return out;
    }();
    return writers.at(static_cast<size_t>(language));
}

std::string olvex_identifier_to_flexible_sql(std::string_view name, LanguageEnum language) {
    const DialectProfile& profile = dialect_profile(language);
    if (profile.literals.source_notation) return profile.escape_string(name);
    return profile.quote_identifier(name);
}

std::string sql_literal_string(const Value& text, LanguageEnum language) {
    return dialect_profile(language).escape_string(text_form(text));
}

std::string sanitize_static_data_in_query(const Value& value, LanguageEnum language) {
    std::string content;
    if (value.is_bool()) content = value.as_bool() ? "true" : "false";
    else if (value.is_sequence() || value.is_dict()) content = sorted_pretty_json(value);
    else content = text_form(value);
    return dialect_profile(language).escape_string(content);
}

}  // namespace velmora
