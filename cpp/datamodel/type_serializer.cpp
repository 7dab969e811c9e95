// A type's text in each dialect. The output is what the type templates
// (type_templates.hpp) render, written directly because types are serialised
// on every comparison key and every generated cast. Where those texts cannot
// be read back or would let a name break out of the SQL, the writer differs:
// - in the query language, a DECIMAL or TIMESTAMP keeps its entity
//   ("DECIMAL(12,2)#PRICE") and an index names its element type
//   ("INDEX(BIGINT, ARRAY<BIGINT>)"), so the text reads back as the same type;
// - a field name or entity that is not a plain identifier is quoted in the
//   dialect's way, with quotes inside it escaped; in the query language, so
//   is a field name that the type syntax reads as a word of its own (a type
//   name or alias, ROW, ARRAY, INDEX, WITH, ...): ROW<"int" INT> leaves no
//   reader to guess whether a word is a field's name or its type;
// - in an engine's SQL, a timestamp's precision and zone are written as that
//   engine can read them (see write_timestamp_details);
// - in an engine's SQL, UNSPECIFIED (the element type of an empty array, the
//   type of a bare NULL) is written as the dialect's text type, as a bare NULL
//   is cast: no engine has a type of that name. The query language, the
//   generic template language and the query plan keep the name, so stored
//   and shown types read back as they were;
// - in DataFusion's SQL, JSON is written as its text type: DataFusion has no
//   JSON type and holds a JSON value as its text.
#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <string>

#include "datamodel/types.hpp"
#include "shared/dialect.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

constexpr int kWhole = std::numeric_limits<int>::max();

bool is_lower_identifier(std::string_view s) {
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

bool is_entity_name(std::string_view s) {
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        if (!ok) return false;
    }
    return !s.empty();
}

// Words the type syntax (the reader's and the query language's) gives a
// meaning of its own, beyond the type families and their aliases.
constexpr std::array<std::string_view, 8> kTypeSyntaxWords{"STRUCT", "LIST", "HUGEINT", "INT128",
                                                           "WITH",   "WITHOUT", "TIME", "ZONE"};

// The parser's answer to whether an upper-case name reads as a name.
std::atomic<bool (*)(std::string_view)> query_language_name_reader{nullptr};

// Whether an identifier, written bare, would read as a word of the type
// syntax; `upper` is the identifier in upper case.
bool is_type_syntax_word(const std::string& upper) {
    if (enum_from_name<DataTypeEnum>(canonical_type_name(upper))) return true;
    return std::find(kTypeSyntaxWords.begin(), kTypeSyntaxWords.end(), upper) != kTypeSyntaxWords.end();
}

// A field name that the query language's type text must quote: a word of the
// type syntax, or a name the parser does not read as one (a reserved word).
bool needs_quotes_in_query_language(std::string_view lower) {
    const std::string upper = to_upper(lower);
    if (is_type_syntax_word(upper)) return true;
    const auto reads_as_name = query_language_name_reader.load(std::memory_order_acquire);
    return reads_as_name != nullptr && !reads_as_name(upper);
}

std::string quoted(std::string_view s, char quote) {
    std::string out(1, quote);
    for (char c : s) {
        if (c == quote) out += quote;
        out += c;
    }
    out += quote;
    return out;
}

class Writer {
public:
    Writer(LanguageEnum language, bool include_parameters, bool keep_field_case = false)
        : language_(language),
          include_parameters_(include_parameters),
          keep_field_case_(keep_field_case),
          profile_(dialect_profile(language)) {}

    // A row field's name, bare when it reads back as that name.
    void write_field_name(const std::string& name, std::string& out) const {
        std::string lower = to_lower(name);
        if (keep_field_case_ && lower != name) {
            out += quoted(name, '"');
            return;
        }
        if (profile_.field_name_quoting == FieldNameQuoting::WhenNeeded &&
            (lower.empty() ||
             (is_lower_identifier(lower) &&
              !(olvex() ? needs_quotes_in_query_language(lower) : is_sql_reserved_word(lower)))))
            out += lower;
        else
            out += profile_.quote_identifier(lower);
    }

    // `depth` counts the levels still written in full.
    void write(const Type& t, int depth, std::string& out) const {
        if (depth <= 0) {
            write_family(t, out);
            return;
        }
        int inner = depth == kWhole ? kWhole : depth - 1;
        switch (t.kind()) {
            case TypeKind::Scalar: write_scalar(static_cast<const ScalarType&>(t), out); break;
            case TypeKind::Array: write_array(static_cast<const ArrayType&>(t), inner, out); break;
            case TypeKind::Row: write_row(static_cast<const RowType&>(t), inner, out); break;
            case TypeKind::Index: write_index(static_cast<const IndexType&>(t), inner, out); break;
        }
    }

private:
    bool olvex() const { return language_ == LanguageEnum::OLVEX; }

    std::string_view dialect_name(std::string_view name) const { return profile_.type_name(name); }

    bool writes_engine_sql() const {
        return language_ != LanguageEnum::OLVEX && language_ != LanguageEnum::SQL &&
               language_ != LanguageEnum::QUERYPLAN;
    }

    // A scalar type's name in the dialect.
    std::string_view scalar_name(const ScalarType& t) const {
        if (writes_engine_sql() && t.name_family() == DataTypeEnum::UNSPECIFIED) return dialect_name("VARCHAR");
        if (language_ == LanguageEnum::DATAFUSION && t.name_family() == DataTypeEnum::JSON) return "VARCHAR";
        return dialect_name(t.name());
    }

    void write_family(const Type& t, std::string& out) const {
        switch (t.kind()) {
            case TypeKind::Scalar: out += scalar_name(static_cast<const ScalarType&>(t)); break;
            case TypeKind::Array: out += "ARRAY"; break;
            case TypeKind::Row: out += "ROW"; break;
            case TypeKind::Index: out += "INDEX"; break;
        }
    }

    void write_entity(const ScalarType& t, std::string& out) const {
        if (!t.entity()) return;
        out += '#';
        out += is_entity_name(*t.entity()) ? *t.entity() : quoted(*t.entity(), '"');
    }

    void write_scalar(const ScalarType& t, std::string& out) const {
        const auto& family = t.name_family();
        if (family == DataTypeEnum::DECIMAL) {
            // The name depends on the digits even where they are not written:
            // BigQuery's plain NUMERIC keeps 9 digits after the point.
            out += profile_.decimal_name(t.width().value_or(0), t.scale().value_or(0));
            if (include_parameters_) {
                out += '(';
                if (t.width()) out += std::to_string(*t.width());
                out += ',';
                if (t.scale()) out += std::to_string(*t.scale());
                out += ')';
            }
            if (olvex()) write_entity(t, out);
        } else if (family == DataTypeEnum::TIMESTAMP) {
            out += dialect_name("TIMESTAMP");
            write_timestamp_details(t, out);
            if (olvex()) write_entity(t, out);
        } else if (olvex()) {
            out += t.name();
            write_entity(t, out);
        } else {
            out += scalar_name(t);
        }
    }

    // A timestamp's precision and zone, in the form the engine reads with the
    // nearest meaning. The engines differ in what they accept:
    // - DuckDB has one zoned timestamp, in microseconds, that takes no
    //   modifier; its unzoned TIMESTAMP(p) takes the unit at or just above p
    //   digits and refuses more than a few digits past nanoseconds;
    // - DataFusion takes the precisions 0, 3, 6 and 9 only;
    // - BigQuery's TIMESTAMP is zoned and in microseconds, and takes neither;
    // - Trino takes any precision up to 12, with or without a zone; without
    //   one its TIMESTAMP is TIMESTAMP(3), which would round away the
    //   microseconds the other engines keep, so it gets 6.
    // A precision the engine has no unit for becomes its next finer unit, and
    // one past its finest unit that unit: no digit the type asks for is lost.
    // The value is not rounded to the digits asked for, since a type is also
    // written where there is no value to round (a NULL's cast, a row's field).
    void write_timestamp_details(const ScalarType& t, std::string& out) const {
        const auto& precision = t.precision();
        switch (language_) {
            case LanguageEnum::DUCKDB:
                if (t.with_time_zone()) {
                    out += " WITH TIME ZONE";
                    return;
                }
                if (precision) out += "(" + std::to_string(std::min<int64_t>(*precision, 9)) + ")";
                return;
            case LanguageEnum::DATAFUSION:
                if (precision) out += "(" + std::to_string((std::min<int64_t>(*precision, 9) + 2) / 3 * 3) + ")";
                if (t.with_time_zone()) out += " WITH TIME ZONE";
                return;
            case LanguageEnum::BIGQUERY:
                return;
            case LanguageEnum::TRINO:
                out += "(" + std::to_string(precision ? std::min<int64_t>(*precision, 12) : 6) + ")";
                if (t.with_time_zone()) out += " WITH TIME ZONE";
                return;
            default:
                if (precision) out += "(" + std::to_string(*precision) + ")";
                if (t.with_time_zone()) out += " WITH TIME ZONE";
                return;
        }
    }

    void write_array(const ArrayType& t, int depth, std::string& out) const {
        switch (profile_.array_syntax) {
            case ArraySyntax::Suffix:
                write(*t.element_type(), depth, out);
                out += "[]";
                return;
            case ArraySyntax::Parenthesis:
                out += "ARRAY(";
                write(*t.element_type(), depth, out);
                out += ')';
                return;
            case ArraySyntax::List:
                out += "List(";
                write(*t.element_type(), depth, out);
                out += ')';
                return;
            case ArraySyntax::Angle:
                out += "ARRAY<";
                write(*t.element_type(), depth, out);
                out += '>';
                return;
        }
    }

    void write_row(const RowType& t, int depth, std::string& out) const {
        out += profile_.row_open;
        bool first = true;
        for (const auto& field : t.fields()) {
            if (!first) out += ", ";
            first = false;
            write_field_name(field->name(), out);
            out += ' ';
            write(*field->field_type(), depth, out);
        }
        out += profile_.row_close;
    }

    void write_index(const IndexType& t, int depth, std::string& out) const {
        out += "INDEX(";
        write(*t.key_type(), depth, out);
        if (olvex()) {
            out += ", ";
            write(*t.element_type(), depth, out);
        }
        out += ')';
    }

    LanguageEnum language_;
    bool include_parameters_;
    bool keep_field_case_;
    const DialectProfile& profile_;
};

}  // namespace

std::string Type::serialize(LanguageEnum language, bool include_parameters, std::optional<int> depth) const {
    std::string out;
    serialize_to(out, language, include_parameters, depth);
    return out;
}

void Type::serialize_to(std::string& out, LanguageEnum language, bool include_parameters,
                        std::optional<int> depth) const {
    Writer(language, include_parameters).write(*this, depth ? *depth : kWhole, out);
}

std::string stored_type_text(const Type& type) {
    std::string out;
    Writer(LanguageEnum::OLVEX, true, true).write(type, kWhole, out);
    return out;
}

std::string query_language_field_name(std::string_view name) {
    std::string out;
    Writer(LanguageEnum::OLVEX, true).write_field_name(std::string(name), out);
    return out;
}

void set_query_language_name_reader(bool (*reads_as_name)(std::string_view upper)) {
    query_language_name_reader.store(reads_as_name, std::memory_order_release);
}

}  // namespace velmora
