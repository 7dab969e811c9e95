#include "native_syntax/ast_builder/parse_threads.hpp"

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::native_syntax {

namespace {

// Rule functions, prediction and the runtime's recursive helpers go about as
// deep as the parse's rules nest; the parser's depth limit is sized against
// this. Only the part of a stack in use takes memory.
constexpr size_t kStackBytes = size_t{256} << 20;
constexpr size_t kMaxIdleThreads = 4;

struct Job {
    const std::function<std::function<void()>()>* work;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
};

struct Worker {
    std::mutex mutex;
    std::condition_variable assigned;
    Job* job = nullptr;
};

struct Pool {
    std::mutex mutex;
    std::vector<Worker*> idle;
    pid_t owner = 0;  // a forked child has none of its parent's threads
};

Pool& pool() {
    static Pool* instance = new Pool();  // outlives every thread, never destroyed
    return *instance;
}

void run_job(Job& job) {
    std::function<void()> cleanup;
    try {
        cleanup = (*job.work)();
    } catch (...) {
        job.failure = std::current_exception();
    }
    {
        // Notified under the lock, so that the caller cannot have gone on
        // yet; once it is released the job and the caller's objects may be gone.
        std::lock_guard lock(job.mutex);
        job.done = true;
        job.finished.notify_one();
    }
    if (cleanup) cleanup();
}

void* worker_main(void* argument) {
    auto* worker = static_cast<Worker*>(argument);
    while (true) {
        Job* job;
        {
            std::unique_lock lock(worker->mutex);
            worker->assigned.wait(lock, [&] { return worker->job != nullptr; });
            job = std::exchange(worker->job, nullptr);
        }
        run_job(*job);
        Pool& threads = pool();
        std::lock_guard lock(threads.mutex);
        if (threads.owner != getpid() || threads.idle.size() >= kMaxIdleThreads) break;
        threads.idle.push_back(worker);
    }
    delete worker;
    return nullptr;
}

Worker* start_worker() {
    auto* worker = new Worker();
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete worker;
        throw std::runtime_error("cannot start a parse thread");
    }
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int status = pthread_create(&thread, &attributes, worker_main, worker);
    pthread_attr_destroy(&attributes);
    if (status != 0) {
        delete worker;
        throw std::runtime_error(std::string("cannot start a parse thread: ") + std::strerror(status));
    }
    return worker;
}

}  // namespace

void run_on_parse_thread(const std::function<std::function<void()>()>& work) {
    Worker* worker = nullptr;
    {
        Pool& threads = pool();
        std::lock_guard lock(threads.mutex);
        if (threads.owner != getpid()) {
            threads.idle.clear();  // the parent's threads: not in this process
            threads.owner = getpid();
        }
        if (!threads.idle.empty()) {
            worker = threads.idle.back();
            threads.idle.pop_back();
        }
    }
    if (worker == nullptr) worker = start_worker();
    Job job;
    job.work = &work;
    {
        std::lock_guard lock(worker->mutex);
        worker->job = &job;
    }
    worker->assigned.notify_one();
    std::unique_lock lock(job.mutex);
    job.finished.wait(lock, [&] { return job.done; });
    if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace velmora::native_syntax
