// Work handed to a parse thread without waiting: it runs there, and what it
// holds is released there too, not on the thread that handed it over.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "native_syntax/ast_builder/parse_threads.hpp"

namespace {

using velmora::native_syntax::run_detached;

// Reports the thread it is destroyed on.
struct Witness {
    std::promise<std::thread::id>* destroyed_on;
    ~Witness() { destroyed_on->set_value(std::this_thread::get_id()); }
};

TEST(ParseThreadsDetached, RunsAndReleasesItsCapturesOnAnotherThread) {
    std::promise<std::thread::id> ran_on;
    std::promise<std::thread::id> destroyed_on;
    std::shared_ptr<Witness> witness(new Witness{&destroyed_on});
    run_detached([&ran_on, witness = std::move(witness)] { ran_on.set_value(std::this_thread::get_id()); });
    const std::thread::id runner = ran_on.get_future().get();
    EXPECT_NE(runner, std::this_thread::get_id());
    EXPECT_EQ(destroyed_on.get_future().get(), runner);
}

TEST(ParseThreadsDetached, ATaskThatThrowsLeavesTheThreadsUsable) {
    run_detached([] { throw std::runtime_error("lost"); });
    std::promise<int> done;
    run_detached([&done] { done.set_value(7); });
    EXPECT_EQ(done.get_future().get(), 7);
}

}  // namespace
