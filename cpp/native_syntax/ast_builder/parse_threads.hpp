// The threads that parses run on. Their stack is large enough for the deepest
// parse the parser admits, whichever thread asks for the parse. Idle threads
// are kept for the next parse, which then finds its memory warm.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace velmora::native_syntax {

// No parse thread could be started (the process is at its limit of threads
// or of address space). Thrown before any of the work has run.
class ParseThreadUnavailable : public std::runtime_error {
public:
    explicit ParseThreadUnavailable(const std::string& what) : std::runtime_error(what) {}
};

// The stack of a parse thread and of a side stack: what the deepest parse
// the parser admits takes, with room to spare. Only the part in use takes
// memory, but every stack reserves this much address space.
size_t parse_stack_bytes();

// Runs `work` on a parse thread and waits until it returns; what it throws is
// thrown here, and ParseThreadUnavailable when no thread can be had. The
// cleanup that `work` returns runs on the parse thread after the caller has
// gone on (freeing a parse's runtime objects takes a good part of its time).
// Callers on several threads run at once, each on a parse thread of its own.
void run_on_parse_thread(const std::function<std::function<void()>()>& work);
// The same, running `meanwhile` on the calling thread while `work` runs; the
// wait for `work` begins when `meanwhile` returns. What `meanwhile` throws
// is thrown here once `work` is done, unless `work` threw first.
void run_on_parse_thread(const std::function<std::function<void()>()>& work, const std::function<void()>& meanwhile);

// Runs `work` and then its cleanup on the calling thread, on a stack as large
// as a parse thread's; what `work` throws is thrown here. For a short text
// this saves waking a parse thread, which costs more than the parse. The
// stacks are shared by the process's threads and kept for later parses, so
// a process with many threads holds only as many as parse at once. Falls
// back to a parse thread when no stack can be mapped.
void run_on_side_stack(const std::function<std::function<void()>()>& work);

// Runs `task` on a parse thread without waiting for it, and destroys it
// there: for freeing what a request no longer needs while it goes on. Runs
// it on the calling thread when no parse thread can be had.
void run_detached(std::function<void()> task);

}  // namespace velmora::native_syntax
