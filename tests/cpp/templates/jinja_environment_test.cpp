// The shared template environment: its globals, the per-context cache of
// compiled templates, and TemplateCompiled's logging of rendering failures.
#include <gtest/gtest.h>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/log.hpp"
#include "shared/text.hpp"

namespace velmora {
namespace {

// Collects log records while alive.
class CapturedLogs {
public:
    // The sink's lambda holds this object's address, so the object must stay in place until its
    // destructor puts the previous sink back.
    CapturedLogs() {
        previous_ = set_log_sink([this](const LogRecord& r) { records.push_back(r); });
    }
    ~CapturedLogs() { set_log_sink(previous_); }
    std::vector<LogRecord> records;

private:
    LogSink previous_;
};

TEST(JinjaEnvironment, GlobalsAreRegisteredInOrder) {
    std::vector<std::string> names;
    for (const auto& item : jinja_globals().items()) names.push_back(item.first);
    // Must be fatal: the range below takes six names and would run past the end of a shorter list.
    // More than six is fine, since other tests add globals to the same map.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"range", "dict", "namespace", "abs", "get_data_type_string", "remove_quotes"}));
    // The template receives `it\'s` in backticks, which its own string literal reads as it's;
    // remove_quotes then drops the backticks and doubles the quote, giving it''s. abs keeps the
    // number's type: -2 gives 2 and -1.5 gives 1.5.
    EXPECT_EQ(TemplateCompiled("{{ abs(-2) }} {{ abs(-1.5) }} {{ get_data_type_string('DOUBLE', 'BIGQUERY') }} "
                               "{{ remove_quotes('`it\\'s`') }}")
                  .render(),
              "2 1.5 FLOAT64 it''s");
    EXPECT_THROW(TemplateCompiled("{{ remove_quotes(1) }}").render(), ApplicationException);
}

TEST(JinjaEnvironment, AGlobalAddedAtInitialisationReachesTemplates) {
    // The globals are shared by the whole program and nothing here removes the entry, so tests
    // that run later see it too.
    jinja_globals().set("TEST_ONLY_CONSTANT", Value(56));
    EXPECT_EQ(TemplateCompiled("{{ TEST_ONLY_CONSTANT - 1 }}").render(), "55");
    // A render parameter hides a global of the same name.
    Value p = make_dict({{"TEST_ONLY_CONSTANT", Value("param")}});
    EXPECT_EQ(TemplateCompiled("{{ TEST_ONLY_CONSTANT }}").render(p.as_dict()), "param");
}

TEST(JinjaEnvironment, SameTextSharesOneCompiledTemplatePerCache) {
    auto own = std::make_shared<TemplateCache>();
    // While bound, this cache is used in place of the default one, so its size counts just the
    // templates compiled below.
    ContextBinding binding(template_cache_var(), Value(own));
    TemplateCompiled a("SELECT {{ x }}");
    TemplateCompiled b("SELECT {{ x }}");
    TemplateCompiled c("SELECT  {{ x }}");
    EXPECT_EQ(a.compiled(), b.compiled());
    EXPECT_NE(a.compiled(), c.compiled());
    // Three templates but two entries: a and b have the same text, while the second space in c
    // makes it a different key.
    EXPECT_EQ(own->size(), 2u);
    // Entries are keyed by the SHA-256 hex digest of the source text.
    EXPECT_EQ(own->find(sha256_hex("SELECT {{ x }}")), a.compiled());
    EXPECT_EQ(default_template_cache().find(sha256_hex("SELECT {{ x }}")), nullptr);
}

TEST(JinjaEnvironment, AContextMayBindAPlainMapAsItsCache) {
    Value map = Value::dict();
    const std::string text = "{{ 'map cache only' }}";
    {
        ContextBinding binding(template_cache_var(), map);
        TemplateCompiled a(text);
        TemplateCompiled b(text);
        EXPECT_EQ(a.compiled(), b.compiled());
        EXPECT_EQ(a.render(), "map cache only");
    }
    // The map outlives the binding and keeps its entry; two templates of one text added just one.
    EXPECT_EQ(map.as_dict().size(), 1u);
    EXPECT_NE(map.as_dict().get(Value(sha256_hex(text))), nullptr);
    // Holds only while no other test in the program compiles this same text against the default
    // cache.
    EXPECT_EQ(default_template_cache().find(sha256_hex(text)), nullptr);
    // A value that is neither a template cache nor a map is rejected when a template is
    // constructed, before any rendering.
    ContextBinding wrong(template_cache_var(), Value(3));
    EXPECT_THROW(TemplateCompiled("x"), TypeError);
}

TEST(JinjaEnvironment, SyntaxErrorsLeaveTheCacheUnchanged) {
    auto own = std::make_shared<TemplateCache>();
    ContextBinding binding(template_cache_var(), Value(own));
    // Parsing happens in the constructor, so the error comes without a render call, and the failed
    // text gets no entry.
    EXPECT_THROW(TemplateCompiled("{% if %}"), TemplateSyntaxError);
    EXPECT_EQ(own->size(), 0u);
}

TEST(JinjaEnvironment, RenderingFailureIsLoggedOnceAndRethrownUnchanged) {
    // Static so that the captureless lambda below can write to it.
    static const UserException* thrown = nullptr;
    jinja_globals().set("TEST_ONLY_FAIL", Value(std::make_shared<Callable>("fail", [](const ValueList&, const Dict&) -> Value {
        try {
            throw UserException("BROKEN", "it broke");
        } catch (const UserException& e) {
            // The bare throw passes on this same object, so its address can be compared in the
            // outer handler. The pointer is good only until that handler finishes.
            thrown = &e;  // the exception object in flight
            throw;
        }
    })));
    const std::string text = "before {{ TEST_ONLY_FAIL() }} after";
    TemplateCompiled t(text);
    CapturedLogs logs;
    try {
        t.render();
        FAIL() << "expected the global's error";
    } catch (const UserException& e) {
        // Equal addresses show that render neither copied nor wrapped the exception; comparing
        // code and message alone would not.
        EXPECT_EQ(&e, thrown);
        EXPECT_EQ(e.code(), "BROKEN");
    }
    ASSERT_EQ(logs.records.size(), 1u);
    const LogRecord& r = logs.records[0];
    EXPECT_EQ(r.logger, "velmora._engine.shared.exceptions");
    EXPECT_EQ(r.level, LogLevel::ERROR);
    EXPECT_EQ(r.event, "Error rendering template");
    EXPECT_TRUE(r.exc_info);
    const auto& fields = r.fields.as_dict().items();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].first, Value("template"));
    EXPECT_EQ(fields[0].second, Value(text));
    EXPECT_EQ(fields[1].first, Value("error"));
    EXPECT_EQ(fields[1].second, Value("UserException(code='BROKEN', message='it broke')"));
    // The template stays usable.
    Value p = make_dict({{"TEST_ONLY_FAIL", Value(std::make_shared<Callable>("ok", [](const ValueList&, const Dict&) {
                              return Value("fine");
                          }))}});
    // The same compiled template renders again, this time with the parameter "ok" hiding the
    // failing global.
    EXPECT_EQ(t.render(p.as_dict()), "before fine after");
}

TEST(JinjaEnvironment, FinalNewline) {
    // One trailing newline is dropped, not all of them: "line\n\n" keeps its first. Each "\r\n"
    // becomes "\n", so "a\r\nb\r\n" ends as "a\nb". An undefined name renders as empty text.
    EXPECT_EQ(TemplateCompiled("line\n").render(), "line");
    EXPECT_EQ(TemplateCompiled("line\n\n").render(), "line\n");
    EXPECT_EQ(TemplateCompiled("a\r\nb\r\n").render(), "a\nb");
    EXPECT_EQ(TemplateCompiled("{{ undefined_name }}").render(), "");
}

TEST(DataTypeString, DialectNames) {
    struct Case {
        const char* type;
        LanguageEnum language;
        const char* expected;
    };
    const Case cases[] = {
        {"DOUBLE", LanguageEnum::BIGQUERY, "FLOAT64"}, {"INT", LanguageEnum::DUCKDB, "INTEGER"},
        {"DOUBLE", LanguageEnum::DUCKDB, "DOUBLE"},    {"BIGINT", LanguageEnum::DATAFUSION, "BIGINT"},
        {"BIGINT", LanguageEnum::DATAFUSION_ARROW, "Int64"}, {"int", LanguageEnum::BIGQUERY, "int"},
        {"VARCHAR", LanguageEnum::TRINO, "VARCHAR"},   {"DECIMAL", LanguageEnum::BIGQUERY, "NUMERIC"},
        {"FLOAT", LanguageEnum::TRINO, "REAL"},        {"FLOAT", LanguageEnum::DATAFUSION, "FLOAT"},
    };
    // A type the dialect does not rename comes back unchanged, and names match by case: INT
    // becomes INTEGER for DUCKDB, while lowercase int stays int for BIGQUERY.
    for (const Case& c : cases) EXPECT_EQ(get_data_type_string(c.type, c.language), c.expected) << c.type;
    // This form takes the language as text or as an enumeration member. Text must match a member
    // exactly, so "duckdb" raises ValueError, and a type that is not text raises TypeError.
    EXPECT_EQ(get_data_type_string(Value("INT"), Value("DUCKDB")), Value("INTEGER"));
    EXPECT_EQ(get_data_type_string(Value("VARCHAR"), enum_value(LanguageEnum::DATAFUSION_ARROW)), Value("Utf8"));
    EXPECT_THROW(get_data_type_string(Value("INT"), Value("duckdb")), ValueError);
    EXPECT_THROW(get_data_type_string(Value(1), Value("DUCKDB")), TypeError);
    // These counts pin the size of each dialect's rename table, so adding or removing a renamed
    // type means updating them here.
    EXPECT_EQ(dialect_profile(LanguageEnum::TRINO).type_names.size(), 1u);
    EXPECT_FALSE(dialect_profile(LanguageEnum::DATAFUSION).renames_types());
    EXPECT_EQ(dialect_profile(LanguageEnum::BIGQUERY).type_names.size(), 8u);
    EXPECT_EQ(dialect_profile(LanguageEnum::DATAFUSION_ARROW).type_names.size(), 7u);
    EXPECT_EQ(dialect_profile(LanguageEnum::DUCKDB).type_names.size(), 1u);
}

}  // namespace
}  // namespace velmora
