// A map output written only when read is masked as it is written: masking
// leaves it unwritten, the masked one shows no secret, and the engine's own
// stays as the writer made it.
#include <gtest/gtest.h>

#include <string>

#include "actions/action_support.hpp"
#include "shared/deferred_text.hpp"
#include "shared/value.hpp"

namespace velmora {
namespace {

TEST(DeferredOutputMasking, AMapWrittenLateIsMaskedAsItIsWritten) {
    int writes = 0;
    const auto own = std::make_shared<DeferredValue>([&writes] {
        ++writes;
        return make_dict({{"connection", Value("postgres://app:hunter2@db/main")}, {"count", Value(2)}});
    });
    const ShownSecrets secrets{{"hunter2", "***", true}};
    const std::optional<Value> masked = masked_output(Value(own), secrets);
    ASSERT_TRUE(masked.has_value());
    const DeferredValue* later = deferred_value_of(*masked);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(later->written());
    EXPECT_EQ(writes, 0);

    const Value shown = written_value(*masked);
    ASSERT_TRUE(shown.is_dict());
    const std::string& connection = shown.as_dict().get(Value("connection"))->as_str();
    EXPECT_EQ(connection.find("hunter2"), std::string::npos) << connection;
    EXPECT_EQ(*shown.as_dict().get(Value("count")), Value(2));
    EXPECT_EQ(writes, 1);
    // The engine's own output still holds what its writer made.
    EXPECT_EQ(own->value().as_dict().get(Value("connection"))->as_str(), "postgres://app:hunter2@db/main");
    EXPECT_EQ(writes, 1);

    // Once written, a map is masked at once, as any map.
    const std::optional<Value> again = masked_output(Value(own), secrets);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(deferred_value_of(*again), nullptr);
    EXPECT_EQ(again->as_dict().get(Value("connection"))->as_str(), connection);
}

}  // namespace
}  // namespace velmora
