#include "shared/nesting.hpp"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "shared/errors.hpp"

namespace velmora {

namespace {
thread_local int walk_depth = 0;
}  // namespace

void throw_nesting_too_deep(const char* activity) {
    throw RecursionError(std::string("maximum recursion depth exceeded ") + activity + " (nesting is limited to " +
                         std::to_string(kMaxNestingDepth) + " levels)");
}

NestingGuard::NestingGuard(const char* activity) {
    if (walk_depth >= kMaxNestingDepth) throw_nesting_too_deep(activity);
    ++walk_depth;
}

NestingGuard::~NestingGuard() { --walk_depth; }

int& nesting_depth() { return walk_depth; }

bool stack_nearly_exhausted(size_t reserve) {
    // This thread's stack, found once per thread; unknown (and the check off)
    // when the platform cannot tell.
    struct Stack {
        uintptr_t low = 0;
        size_t size = 0;
    };
    thread_local const Stack stack = [] {
        Stack s;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0) s = Stack{reinterpret_cast<uintptr_t>(addr), size};
            pthread_attr_destroy(&attr);
        }
        return s;
    }();
    if (stack.low == 0) return false;
    // A thread with a small stack keeps a quarter of it.
    reserve = std::min(reserve, stack.size / 4);
    char probe;
    return reinterpret_cast<uintptr_t>(&probe) < stack.low + reserve;
}

}  // namespace velmora
