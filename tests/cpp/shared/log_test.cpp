#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/log.hpp"

namespace velmora {
namespace {

// Restores the process's sink (and drops any probe) when a case ends.
class SinkGuard {
public:
    explicit SinkGuard(LogSink sink, LogLevelProbe probe = {})
        : previous_(set_log_sink(std::move(sink), std::move(probe))) {}
    ~SinkGuard() { set_log_sink(std::move(previous_)); }

private:
    LogSink previous_;
};

TEST(LogEnabled, FollowsTheSinkAndItsProbe) {
    {
        SinkGuard none{LogSink()};
        EXPECT_FALSE(log_enabled("any", LogLevel::ERROR));  // nothing would receive it
    }
    {
        SinkGuard plain([](const LogRecord&) {});
        EXPECT_TRUE(log_enabled("any", LogLevel::DEBUG));  // no probe: nothing is known to drop it
    }
    std::vector<std::string> asked;
    SinkGuard probed([](const LogRecord&) {}, [&](std::string_view logger, LogLevel level) {
        asked.push_back(std::string(logger));
        return level >= LogLevel::WARNING;
    });
    EXPECT_FALSE(log_enabled("a", LogLevel::DEBUG));
    EXPECT_TRUE(log_enabled("b", LogLevel::WARNING));
    EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
    // A sink installed without a probe does not inherit the one before it.
    SinkGuard replaced([](const LogRecord&) {});
    EXPECT_TRUE(log_enabled("c", LogLevel::DEBUG));
    EXPECT_EQ(asked.size(), 2u);
}

TEST(LogEnabled, HeldRecordsAreAlwaysMade) {
    // Held records are emitted once their work is known to count; the probe
    // is not the judge of them while they are kept.
    SinkGuard probed([](const LogRecord&) {}, [](std::string_view, LogLevel) { return false; });
    EXPECT_FALSE(log_enabled("x", LogLevel::INFO));
    std::vector<LogRecord> kept;
    {
        LogHold hold(kept);
        EXPECT_TRUE(log_enabled("x", LogLevel::INFO));
    }
    EXPECT_FALSE(log_enabled("x", LogLevel::INFO));
}

}  // namespace
}  // namespace velmora
