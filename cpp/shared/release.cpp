#include "shared/release.hpp"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "shared/kept_arrays.hpp"

namespace velmora {

namespace {

struct Releaser {
    std::mutex mutex;
    std::condition_variable handed;  // the thread waits for graphs
    std::condition_variable idle;    // wait_for_releases waits for an empty queue
    std::vector<std::shared_ptr<const void>> queue;
    bool running = false;  // a thread serves the queue
    bool busy = false;     // the thread frees what it took off the queue
    std::function<void()> after;
};

// Never destroyed: graphs may be handed over while the process ends. A
// forked child gets a state of its own (the parent's thread is not in it).
std::atomic<Releaser*> releaser{new Releaser()};

thread_local bool on_releasing_thread = false;

// Graphs waiting to be freed, at most: a response hands over about ten.
constexpr size_t kMostQueued = 4096;

std::atomic<uint64_t> handed_count{0};

void serve(Releaser* r) {
    on_releasing_thread = true;
    // Freed blocks go back to the allocator, where the threads that make
    // values find them, rather than onto this thread's own lists.
    value_detail::keep_no_arrays();
    std::unique_lock lock(r->mutex);
    while (true) {
        r->handed.wait(lock, [r] { return !r->queue.empty(); });
        std::vector<std::shared_ptr<const void>> batch;
        batch.swap(r->queue);
        r->busy = true;
        const std::function<void()> after = r->after;
        lock.unlock();
        // In the order handed: each reset may free a whole response.
        for (auto& graph : batch) graph.reset();
        batch.clear();
        if (after) after();
        lock.lock();
        r->busy = false;
        if (r->queue.empty()) r->idle.notify_all();
    }
}

// The queue's lock is held across a fork, so that the child's copy of the
// queue is whole; the child starts afresh, without the parent's thread.
void before_fork() { releaser.load()->mutex.lock(); }
void after_fork_in_parent() { releaser.load()->mutex.unlock(); }
void after_fork_in_child() {
    Releaser* parent = releaser.load();
    auto* fresh = new Releaser();
    fresh->after = parent->after;
    // The parent's state stays as it was (its lock held, its graphs the
    // parent's to free): the child never touches it again.
    releaser.store(fresh);
}

void wait_at_exit() { wait_for_releases(); }

// Registers the fork handlers and the wait at exit, once.
void prepare_process() {
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child);
        std::atexit(wait_at_exit);
    });
}

}  // namespace

void release_elsewhere(std::shared_ptr<const void> graph) {
    if (!graph) return;
    prepare_process();
    Releaser* r = releaser.load();
    {
        std::unique_lock lock(r->mutex);
        if (!r->running) {
            try {
                std::thread(serve, r).detach();
                r->running = true;
            } catch (const std::system_error&) {
                lock.unlock();
                graph.reset();
                return;
            }
        }
        // The thread frees far faster than a request makes what it frees,
        // and requests hold the host's lock: a queue this long means the
        // thread cannot keep up (it is starved of time), and the caller
        // frees its own rather than let the backlog hold more memory.
        if (r->queue.size() >= kMostQueued) {
            lock.unlock();
            graph.reset();
            return;
        }
        const bool was_empty = r->queue.empty();
        r->queue.push_back(std::move(graph));
        handed_count.fetch_add(1, std::memory_order_relaxed);
        // A queue that held graphs has woken the thread already.
        if (!was_empty) return;
    }
    r->handed.notify_one();
}

bool releasing_elsewhere() { return on_releasing_thread; }

uint64_t releases_handed() { return handed_count.load(std::memory_order_relaxed); }

void set_after_releases(std::function<void()> after) {
    Releaser* r = releaser.load();
    std::lock_guard lock(r->mutex);
    r->after = std::move(after);
}

void wait_for_releases() {
    if (on_releasing_thread) return;
    Releaser* r = releaser.load();
    std::unique_lock lock(r->mutex);
    r->idle.wait(lock, [r] { return r->queue.empty() && !r->busy; });
}

}  // namespace velmora
