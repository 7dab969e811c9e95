// Freeing large graphs of engine values on a thread of their own.
//
// A request's response holds every step's outputs: feature containers,
// records, maps and lists by the hundred thousand. When the caller lets go
// of one, freeing it is work the caller waits for, though nothing it does
// next needs that work done. A graph whose last reference is let go can be
// handed over here instead: one releasing thread frees what it is handed,
// in the order handed, while the caller goes on.
//
// What may be handed over: a graph that nothing else reads any more (the
// last reference), whose objects free only engine memory, or release what
// they hold of the host through `host_release_deferred()`. A host object
// must not be let go without the interpreter's lock: an engine value that
// holds one asks `releasing_elsewhere()` and, on the releasing thread,
// leaves the release to the host's own thread (see bindings/value_caster).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

// Frees `graph` (the last reference to it, or a reference the caller drops)
// on the releasing thread, started on first use. Without a thread (none
// could be started) it is freed here and now.
void release_elsewhere(std::shared_ptr<const void> graph);

// Whether the calling thread is the releasing thread.
bool releasing_elsewhere();

// Called on the releasing thread after each run of releases, when the queue
// is empty: the bindings hand the host objects let go meanwhile to the
// host's thread. Installed once, before the first release.
void set_after_releases(std::function<void()> after);

// How many graphs were handed over since the process started.
uint64_t releases_handed();

// Blocks until everything handed over so far is freed. For tests and for
// the process's end (registered with atexit on first use), so that nothing
// is freed while the process's own objects are destroyed.
void wait_for_releases();

}  // namespace velmora
