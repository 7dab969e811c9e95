/*
 * Checks how the stored outputs of a request are written to a folder tree, one folder per
 * namespace and one file per output. The fixture gives each test its own root, a fixed time stamp
 * and a simple serializer, so that paths and contents can be compared exactly. Tests put outputs
 * into the context, call dump, and then list or read what lies below the request folder. Positions
 * in the numbering list supply the prefixes of folders and files, and snapshots of local features
 * add a summary beside the outputs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "context_fixture.hpp"
#include "shared/output_data.hpp"
#include "shared/output_dump.hpp"
#include "shared/printed.hpp"
#include "shared/rewrite_summary.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Carries the plain map that the installed reader hands to the summary code in place of real
// features.
class SnapshotContainer : public testing_support::StubLocalFeatures {
public:
    explicit SnapshotContainer(Value readable) : readable(std::move(readable)) {}
    Value readable;
};

class OutputDump : public testing_support::ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // Process id and test name keep parallel runs apart, and the removal below clears what an
        // earlier run with the same id may have left.
        root_ = fs::temp_directory_path() / ("velmora_dump_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        ::setenv("ENV", "local", 1);
        // Objects are reduced to their type name, which is why a dumped snapshot reads
        // "LocalFeatures"; other values pass unchanged.
        set_logging_serializer([](const Value& v) { return v.is_object() ? Value(v.type_name()) : v; });
    }
    void TearDown() override {
        // The folder, the environment variable and the serializer outlive the fixture object, so
        // they have to be undone here or they would reach later tests.
        fs::remove_all(root_);
        ::unsetenv("ENV");
        set_logging_serializer(nullptr);
        ContextTest::TearDown();
    }

    // 2026-03-04 05:06:07 UTC
    static std::chrono::system_clock::time_point stamp() {
        return std::chrono::system_clock::time_point(std::chrono::seconds(1772600767));
    }
    void dump(bool debug = true) { write_output_to_files_if_local(debug, root_, stamp()); }
    // The name is the time from stamp() in UTC, whatever the local zone of the machine; both must
    // change together.
    fs::path request() const { return root_ / "request_20260304_050607"; }

    // Every file below the request folder, relative to it.
    std::set<std::string> files() const {
        std::set<std::string> out;
        // Iterating a missing folder would throw, so a dump that wrote nothing is reported as an
        // empty set.
        if (!fs::exists(request())) return out;
        for (const auto& e : fs::recursive_directory_iterator(request()))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), request()).string());
        return out;
    }
    std::string read(const std::string& relative) const {
        // Binary mode keeps line ends as written, so contents can be compared byte for byte.
        std::ifstream in(request() / relative, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path root_;
};

TEST_F(OutputDump, WritesOnlyInLocalDebugRuns) {
    set_output_data_stack(Value("default"));
    add_output_data("a", Value("x"));
    dump(false);
    EXPECT_FALSE(fs::exists(root_));
    // The match is exact: another case, a trailing blank and an unset variable all prevent the
    // dump. The element type is spelled out because string literals and nullptr do not deduce to
    // one type.
    for (const char* env : std::initializer_list<const char*>{"LOCAL", "local ", nullptr}) {
        if (env) ::setenv("ENV", env, 1);
        else ::unsetenv("ENV");
        dump();
        EXPECT_FALSE(fs::exists(root_)) << (env ? env : "unset");
    }
    ::setenv("ENV", "local", 1);
    // Outputs that the numbering does not hold make no folder.
    cv_output_data.set(make_dict({{"default", make_dict({{"a", Value("x")}})}}));
    dump();
    EXPECT_FALSE(fs::exists(root_));
}

TEST_F(OutputDump, FilesAreNumberedFromTheNumberingList) {
    // The numbering gives b position 2, default.sub.x 3, default.sub.y 4 and query_sql 5. The name
    // a stands at 1 and 6, and the later position wins.
    cv_output_data.set(make_dict({
        {"default", make_dict({{"a", Value("line\\nbreak")},
                               {"b", make_dict({{"k", Value("é")}, {"a", Value::list({Value(1), Value(2.0)})}})},
                               {"c", Value(true)},
                               {"query_sql", Value("SELECT 1")},
                               {"query_sql_2", Value(3.0)},
                               {"rows", Value::list()},
                               {"odd/name", Value()}})},
        {"default.sub", make_dict({{"x", Value(1)}, {"y", Value(-2)}})},
        {"metadata", make_dict({{"numbering", Value::list({Value("default.a"), Value("default.b"),
                                                           Value("default.sub.x"), Value("default.sub.y"),
                                                           Value("default.query_sql"), Value("default.a")})}})},
    }));
    dump();
    // A folder prefix spans the lowest and highest position of its own outputs: 2, 5 and 6 give
    // 002-006, and 3 and 4 give 003-004. Outputs without a position get 000 and do not widen the
    // span. The slash in odd/name becomes an underscore, since it would otherwise open a
    // subfolder.
    EXPECT_EQ(files(), (std::set<std::string>{
                           "002-006.default/006.a.txt",
                           "002-006.default/002.b.json",
                           "002-006.default/000.c.txt",
                           "002-006.default/005.query_sql.sql",
                           "002-006.default/000.query_sql_2.txt",
                           "002-006.default/000.rows.json",
                           "002-006.default/000.odd_name.txt",
                           "003-004.default.sub/003.x.txt",
                           "003-004.default.sub/004.y.txt",
                       }));
    // The stored text holds a backslash followed by n, which is written as a real line break.
    EXPECT_EQ(read("002-006.default/006.a.txt"), "line\nbreak");
    // JSON is indented by four blanks, escapes non-ASCII characters and keeps the key order of the
    // map, so k comes before a.
    EXPECT_EQ(read("002-006.default/002.b.json"),
              "{\n    \"k\": \"\\u00e9\",\n    \"a\": [\n        1,\n        2.0\n    ]\n}");
    EXPECT_EQ(read("002-006.default/000.c.txt"), "True");
    EXPECT_EQ(read("002-006.default/000.query_sql_2.txt"), "3.0");
    EXPECT_EQ(read("002-006.default/000.rows.json"), "[]");
    EXPECT_EQ(read("002-006.default/000.odd_name.txt"), "None");
    EXPECT_EQ(read("003-004.default.sub/004.y.txt"), "-2");
}

TEST_F(OutputDump, SummariesAreWrittenOrTheirFailureLogged) {
    // This comparison returns has_changes alone, so reading its "added" list fails, and the
    // missing key becomes the logged error text.
    install_local_features_services({[] { return Value(std::make_shared<testing_support::StubLocalFeatures>()); },
                                     [](const Value& c) { return dynamic_cast<SnapshotContainer&>(*c.as_object()).readable; },
                                     [](const Value&, const Value&) -> Value { return make_dict({{"has_changes", Value(false)}}); }});
    auto snapshot = [] { return Value(std::make_shared<SnapshotContainer>(make_dict({{"F", Value::dict()}}))); };
    set_output_data_stack(Value("default"));
    add_output_data("local_features_parsing", snapshot());
    add_output_data("local_features_base", snapshot());
    dump();
    // The comparison lacks its lists: the summary fails, the outputs are written.
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].level, LogLevel::WARNING);
    EXPECT_EQ(logs.records[0].event, "Failed to generate local_features summary");
    EXPECT_EQ(py_repr(logs.records[0].fields), "{'error': \"'added'\", 'namespace': 'default'}");
    EXPECT_EQ(files(), (std::set<std::string>{"001-002.default/001.local_features_parsing.json",
                                              "001-002.default/002.local_features_base.json"}));
    EXPECT_EQ(read("001-002.default/001.local_features_parsing.json"), "\"LocalFeatures\"");

    // No container factory is given, as dumping only reads and compares snapshots that exist
    // already.
    install_local_features_services({nullptr,
                                     [](const Value& c) { return dynamic_cast<SnapshotContainer&>(*c.as_object()).readable; },
                                     [](const Value&, const Value&) {
                                         return make_dict({{"has_changes", Value(false)},
                                                           {"added", Value::list()},
                                                           {"removed", Value::list()},
                                                           {"modified", Value::list()}});
                                     }});
    // The stamp is fixed, so the second dump goes into the same request folder as the first. The
    // summary takes the position of the last snapshot, 2, and stands beside that snapshot's own
    // file.
    dump();
    EXPECT_TRUE(files().count("001-002.default/002.local_features rewrites summary.txt"));
    // Searching backwards from index 0 can match only at the start, so a result of 0 means the
    // text begins with this piece.
    EXPECT_EQ(read("001-002.default/002.local_features rewrites summary.json")
                  .rfind("{\n    \"steps\": [\n        {\n            \"step_name\": \"local_features_parsing\",", 0),
              0u);
}

TEST(OutputDumpNames, PositionsHaveAtLeastThreeDigits) {
    EXPECT_EQ(position_text(1), "001");
    EXPECT_EQ(position_text(12), "012");
    // Three digits are a minimum width; longer numbers are not cut.
    EXPECT_EQ(position_text(1000), "1000");
}

}  // namespace
}  // namespace velmora
