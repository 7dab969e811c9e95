#include "native_syntax/ast_builder/parse_threads.hpp"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora::native_syntax {

namespace {

// Rule functions, prediction and the runtime's recursive helpers go about as
// deep as the parse's rules nest, which the parser bounds (10,000 rules, 2,000
// brackets). The deepest texts it admits take under 2 MB of stack; this
// leaves room for builds whose frames are several times larger. Only the
// part in use takes memory, but each stack takes its whole size of address
// space, and a process under an address-space limit runs one per parse.
constexpr size_t kStackBytes = size_t{32} << 20;
constexpr size_t kMaxIdleThreads = 4;
constexpr size_t kMaxIdleSideStacks = 4;

struct Job {
    const std::function<std::function<void()>()>* work;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    // A job nobody waits for: its task, run and destroyed with the job on the thread.
    std::function<void()> detached;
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
    if (job.detached) {
        try {
            job.detached();
        } catch (...) {
        }
        delete &job;
        return;
    }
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
        throw ParseThreadUnavailable("cannot start a parse thread");
    }
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int status = pthread_create(&thread, &attributes, worker_main, worker);
    pthread_attr_destroy(&attributes);
    if (status != 0) {
        delete worker;
        throw ParseThreadUnavailable(std::string("cannot start a parse thread: ") + std::strerror(status));
    }
    return worker;
}

// A stack to run a parse on from the calling thread: mapped with no memory
// reserved up front and a guard page below it. Stacks are shared by the
// process's threads through a pool, each used by one parse at a time.
struct SideStack {
    SideStack() {
        void* mapped = mmap(nullptr, kStackBytes + kGuardBytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapped == MAP_FAILED) return;
        if (mprotect(mapped, kGuardBytes, PROT_NONE) != 0) {
            munmap(mapped, kStackBytes + kGuardBytes);
            return;
        }
        base = mapped;
    }
    ~SideStack() {
        if (base != nullptr) munmap(base, kStackBytes + kGuardBytes);
    }
    SideStack(const SideStack&) = delete;
    SideStack& operator=(const SideStack&) = delete;

    static constexpr size_t kGuardBytes = 64 << 10;
    void* base = nullptr;
    ucontext_t caller{};
    ucontext_t side{};
    const std::function<std::function<void()>()>* work = nullptr;
    std::exception_ptr failure;
};

struct SideStackPool {
    std::mutex mutex;
    std::vector<SideStack*> idle;
};

SideStackPool& side_stacks() {
    static SideStackPool* instance = new SideStackPool();  // outlives every thread, never destroyed
    return *instance;
}

// An idle stack (the one used last, whose memory is warm), or a new one;
// null when none can be mapped.
SideStack* take_side_stack() {
    {
        SideStackPool& pool = side_stacks();
        std::lock_guard lock(pool.mutex);
        if (!pool.idle.empty()) {
            SideStack* stack = pool.idle.back();
            pool.idle.pop_back();
            return stack;
        }
    }
    auto stack = std::make_unique<SideStack>();
    return stack->base != nullptr ? stack.release() : nullptr;
}

void give_back(SideStack* stack) {
    {
        SideStackPool& pool = side_stacks();
        std::lock_guard lock(pool.mutex);
        if (pool.idle.size() < kMaxIdleSideStacks) {
            pool.idle.push_back(stack);
            return;
        }
    }
    delete stack;
}

// The stack being entered, read by side_stack_main as it starts.
thread_local SideStack* entering_side_stack = nullptr;

// Entered on the side stack; returning switches back to the caller (uc_link).
// Nothing may be thrown past this function: there is no frame below it.
void side_stack_main() {
    SideStack& stack = *entering_side_stack;
    std::function<void()> cleanup;
    try {
        cleanup = (*stack.work)();
    } catch (...) {
        stack.failure = std::current_exception();
    }
    try {
        if (cleanup) cleanup();
    } catch (...) {
        if (!stack.failure) stack.failure = std::current_exception();
    }
}

}  // namespace

size_t parse_stack_bytes() { return kStackBytes; }

void run_on_side_stack(const std::function<std::function<void()>()>& work) {
    SideStack* taken = take_side_stack();
    if (taken == nullptr) {
        run_on_parse_thread(work);
        return;
    }
    struct Return {
        SideStack* stack;
        ~Return() { give_back(stack); }
    } held{taken};
    SideStack& stack = *taken;
    if (getcontext(&stack.side) != 0) {
        run_on_parse_thread(work);
        return;
    }
    stack.side.uc_stack.ss_sp = static_cast<char*>(stack.base) + SideStack::kGuardBytes;
    stack.side.uc_stack.ss_size = kStackBytes;
    stack.side.uc_link = &stack.caller;
    makecontext(&stack.side, side_stack_main, 0);
    stack.work = &work;
    stack.failure = nullptr;
    entering_side_stack = &stack;
    const int switched = swapcontext(&stack.caller, &stack.side);
    stack.work = nullptr;
    if (switched != 0) {
        run_on_parse_thread(work);
        return;
    }
    if (std::exception_ptr failure = std::exchange(stack.failure, nullptr)) std::rethrow_exception(failure);
}

namespace {

// An idle parse thread, or a new one.
Worker* take_worker() {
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
    return worker;
}

}  // namespace

void run_detached(std::function<void()> task) {
    if (!task) return;
    Worker* worker = nullptr;
    try {
        worker = take_worker();
    } catch (const std::exception&) {
        task();
        return;
    }
    auto* job = new Job();
    job->work = nullptr;
    job->detached = std::move(task);
    {
        std::lock_guard lock(worker->mutex);
        worker->job = job;
    }
    worker->assigned.notify_one();
}

void run_on_parse_thread(const std::function<std::function<void()>()>& work) { run_on_parse_thread(work, nullptr); }

void run_on_parse_thread(const std::function<std::function<void()>()>& work, const std::function<void()>& meanwhile) {
    Worker* worker = take_worker();
    Job job;
    job.work = &work;
    {
        std::lock_guard lock(worker->mutex);
        worker->job = &job;
    }
    worker->assigned.notify_one();
    // The job refers to this frame: whatever `meanwhile` does, the job is
    // waited for before the frame goes.
    std::exception_ptr meanwhile_failure;
    if (meanwhile) {
        try {
            meanwhile();
        } catch (...) {
            meanwhile_failure = std::current_exception();
        }
    }
    std::unique_lock lock(job.mutex);
    job.finished.wait(lock, [&] { return job.done; });
    if (job.failure) std::rethrow_exception(job.failure);
    if (meanwhile_failure) std::rethrow_exception(meanwhile_failure);
}

}  // namespace velmora::native_syntax
