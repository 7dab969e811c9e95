// Graphs handed to the releasing thread are freed there, in the order
// handed, and waiting for releases returns once all are freed.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shared/release.hpp"
#include "shared/value.hpp"

namespace velmora {
namespace {

struct Freed {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<bool> flagged;
};

// An object that records where and when it was freed.
struct Recorder {
    Recorder(Freed* freed, int number) : freed(freed), number(number) {}
    Recorder(const Recorder&) = delete;
    Freed* freed;
    int number;
    ~Recorder() {
        std::lock_guard lock(freed->mutex);
        freed->order.push_back(number);
        freed->threads.push_back(std::this_thread::get_id());
        freed->flagged.push_back(releasing_elsewhere());
    }
};

TEST(ReleaseElsewhere, FreesOnItsOwnThreadInTheOrderHanded) {
    Freed freed;
    for (int i = 0; i < 50; ++i) release_elsewhere(std::make_shared<Recorder>(&freed, i));
    wait_for_releases();
    std::lock_guard lock(freed.mutex);
    ASSERT_EQ(freed.order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(freed.order[static_cast<size_t>(i)], i);
        EXPECT_NE(freed.threads[static_cast<size_t>(i)], std::this_thread::get_id());
        EXPECT_TRUE(freed.flagged[static_cast<size_t>(i)]);
    }
    EXPECT_FALSE(releasing_elsewhere());
}

TEST(ReleaseElsewhere, AGraphStillHeldHereIsOnlyCountedDown) {
    Freed freed;
    auto kept = std::make_shared<Recorder>(&freed, 1);
    release_elsewhere(kept);
    wait_for_releases();
    {
        std::lock_guard lock(freed.mutex);
        EXPECT_TRUE(freed.order.empty());
    }
    EXPECT_EQ(kept.use_count(), 1);
}

// Freed only once let go: it holds the releasing thread meanwhile.
struct Blocker {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, let_go = false;
};

struct Blocking {
    explicit Blocking(Blocker* blocker) : blocker(blocker) {}
    Blocker* blocker;
    ~Blocking() {
        std::unique_lock lock(blocker->mutex);
        blocker->entered = true;
        blocker->changed.notify_all();
        blocker->changed.wait(lock, [this] { return blocker->let_go; });
    }
};

TEST(ReleaseElsewhere, AThreadThatCannotKeepUpLeavesTheRestToTheCaller) {
    Blocker blocker;
    release_elsewhere(std::make_shared<Blocking>(&blocker));
    {
        std::unique_lock lock(blocker.mutex);
        blocker.changed.wait(lock, [&] { return blocker.entered; });
    }
    Freed freed;
    constexpr int kHanded = 4096 + 10;
    for (int i = 0; i < kHanded; ++i) release_elsewhere(std::make_shared<Recorder>(&freed, i));
    {
        std::lock_guard lock(freed.mutex);
        ASSERT_EQ(freed.order.size(), 10u);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(freed.order[i], 4096 + static_cast<int>(i));
            EXPECT_EQ(freed.threads[i], std::this_thread::get_id());
        }
    }
    {
        std::lock_guard lock(blocker.mutex);
        blocker.let_go = true;
        blocker.changed.notify_all();
    }
    wait_for_releases();
    std::lock_guard lock(freed.mutex);
    EXPECT_EQ(freed.order.size(), static_cast<size_t>(kHanded));
}

TEST(ReleaseElsewhere, ValuesNestedDeepAreFreedThereWithoutADeepStack) {
    // The releasing thread's stack is a thread's default: a chain of a
    // million lists is freed there as on any thread (a crash fails the test).
    Value chain(1);
    for (int i = 0; i < 1000000; ++i) chain = Value::list({chain});
    release_elsewhere(chain.sequence());
    chain = Value();
    wait_for_releases();
}

}  // namespace
}  // namespace velmora
