// Bounds on walks whose depth the input decides. Nested values (printed,
// compared, hashed, converted to and from the host, copied, written as JSON,
// flattened) and template expressions may nest at most kMaxNestingDepth
// levels; a walk that would go deeper fails with RecursionError, the error the
// host raises for data it cannot recurse through, and never overflows the
// native stack.
#pragma once

#include <cstddef>

namespace velmora {

// The one depth limit of value walks and template expressions. The host's own
// limit on recursion in its code has the same default; the type-text reader
// refuses the same depth.
inline constexpr int kMaxNestingDepth = 1000;

// Throws RecursionError "maximum recursion depth exceeded <activity>".
[[noreturn]] void throw_nesting_too_deep(const char* activity);

// One level of a value walk. Every walk of the calling thread counts on the
// same counter, so walks that start one another (a printed object printing its
// values, a conversion calling host code that converts) share one budget.
class NestingGuard {
public:
    explicit NestingGuard(const char* activity);
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// The calling thread's counter of the levels above, for a walk that takes
// many levels: it finds the counter once and counts on it with NestingLevel,
// which counts as NestingGuard does. Finding a thread's own variable costs
// more than counting a level.
int& nesting_depth();

class NestingLevel {
public:
    NestingLevel(int& depth, const char* activity) : depth_(depth) {
        if (depth_ >= kMaxNestingDepth) throw_nesting_too_deep(activity);
        ++depth_;
    }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    int& depth_;
};

// True when less than `reserve` bytes (at most a quarter of the stack, for a
// thread with a small one) of the calling thread's stack are left.
// Guards recursion that the depth limits bound only in product (macro calls
// whose bodies hold deep expressions).
bool stack_nearly_exhausted(size_t reserve);

}  // namespace velmora
