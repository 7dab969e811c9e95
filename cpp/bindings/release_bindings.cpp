// The host's drop of engine objects, freed on the releasing thread, and the
// host objects that thread meets, let go of on the host's thread.
#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bindings/binding_registry.hpp"
#include "bindings/container_views.hpp"
#include "bindings/host_release.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "parser/model/antlr_actions.hpp"
#include "shared/deferred_text.hpp"
#include "shared/release.hpp"
#include "translator/feature_builder/feature_details.hpp"
#include "translator/layering.hpp"

namespace velmora::bindings {

namespace {

struct HostReleases {
    std::mutex mutex;
    std::vector<PyObject*> objects;
    // A pending call is asked for and has not run yet.
    bool asked = false;
};

HostReleases& host_releases() {
    // Never destroyed: the releasing thread may defer a release while the
    // process ends.
    static auto* releases = new HostReleases();
    return *releases;
}

// The releasing thread takes the lock of the deferred objects as it frees:
// it is held across a fork, so that the child's copy is whole and free.
void lock_host_releases() { host_releases().mutex.lock(); }
void unlock_host_releases() { host_releases().mutex.unlock(); }

// Whether the releasing thread has deferred host objects: read by every
// drop, which then lets go of them on the way.
std::atomic<bool> host_releases_waiting{false};

// Whether the interpreter is ending (its pending calls no longer run).
bool interpreter_ending() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing();
#else
    return _Py_IsFinalizing();
#endif
}

int run_host_releases_call(void*) {
    run_host_releases();
    return 0;
}

// After a run of releases: the host's thread is asked to let go of what the
// run deferred. An interpreter that is ending runs no more pending calls:
// what is left then stays (the process is ending too).
void ask_for_host_releases() {
    HostReleases& releases = host_releases();
    {
        std::lock_guard lock(releases.mutex);
        if (releases.objects.empty() || releases.asked) return;
        if (!Py_IsInitialized() || interpreter_ending()) return;
        releases.asked = true;
    }
    // Callable without the lock and from any thread; a full queue of
    // pending calls refuses, and the next drop or run asks again.
    if (Py_AddPendingCall(&run_host_releases_call, nullptr) != 0) {
        std::lock_guard lock(releases.mutex);
        releases.asked = false;
    }
}

// Whether freeing `v` (held last) frees enough to be worth a hand-over:
// an engine object held last (a container's whole graph may hang from it),
// or entries reaching `budget`, two levels of lists and maps down (anything
// held elsewhere too frees nothing). The host drops short lists and maps by
// the thousand (what a method returns, say), each freed here in less time
// than waking the releasing thread takes; a response's views hold lists and
// maps of every feature.
bool frees_at_least(const Value& v, long& budget, int depth) {
    auto count = [&](const Value& item) {
        if (!item.can_hold_values()) return false;
        // A host object alone is let go of here, under the lock, at once.
        if (item.is_object()) return item.as_object().use_count() == 1 && !held_py_object(*item.as_object());
        const long owners = item.is_sequence() ? item.sequence().use_count() : item.dict_ptr().use_count();
        return owners == 1 && depth > 0 && frees_at_least(item, budget, depth - 1);
    };
    if (v.is_sequence()) {
        const ValueList& items = v.items();
        budget -= static_cast<long>(items.size());
        if (budget <= 0) return true;
        for (const Value& item : items)
            if (count(item)) return true;
        return false;
    }
    const Dict& map = v.as_dict();
    budget -= static_cast<long>(map.size());
    if (budget <= 0) return true;
    for (const auto& [key, value] : map.items())
        if (count(key) || count(value)) return true;
    return false;
}

bool worth_handing_over(const Value& container) {
    long budget = 64;
    return frees_at_least(container, budget, 2);
}

// The engine pointer a value holds last, as a graph to hand over, or null.
std::shared_ptr<const void> held_last(Value& v) {
    if (v.is_sequence() && v.sequence().use_count() == 1 && worth_handing_over(v)) {
        std::shared_ptr<const void> graph = v.sequence();
        v = Value();
        return graph;
    }
    if (v.is_dict() && v.dict_ptr().use_count() == 1 && worth_handing_over(v)) {
        std::shared_ptr<const void> graph = v.dict_ptr();
        v = Value();
        return graph;
    }
    return nullptr;
}

// Whether the drop may hand over: not while the interpreter ends (its
// pending calls no longer run, and the process is about to free it all).
bool may_hand_over() { return !interpreter_ending(); }

void after_drop() {
    if (host_releases_waiting.load(std::memory_order_relaxed)) run_host_releases();
}

// The deallocation of an instance of a bound class: `let_go` is given the
// instance's holder, taken out of it; an instance without one frees its
// bare value, as the binding layer's own deallocation does.
template <class T, class Holder, class LetGo>
void dealloc_with(py::detail::value_and_holder& v_h, LetGo&& let_go) {
    py::error_scope scope;
    if (v_h.holder_constructed()) {
        Holder held = std::move(v_h.holder<Holder>());
        v_h.holder<Holder>().~Holder();
        v_h.set_holder_constructed(false);
        let_go(held);
        held.reset();
        after_drop();
    } else {
        py::detail::call_operator_delete(v_h.value_ptr<T>(), v_h.type->type_size, v_h.type->type_align);
    }
    v_h.value_ptr() = nullptr;
}

// An engine class held by shared_ptr: the holder's reference, when it is the
// last, is freed on the releasing thread; any other is let go here (a count
// dropped, nothing freed).
template <class T>
void dealloc_shared_elsewhere(py::detail::value_and_holder& v_h) {
    dealloc_with<T, std::shared_ptr<T>>(v_h, [](std::shared_ptr<T>& held) {
        if (held.use_count() == 1 && may_hand_over()) release_elsewhere(std::move(held));
    });
}

// The same for a view (held by unique_ptr): the container it views, when
// the view held it last.
template <class View, Value View::*Viewed>
void dealloc_view_elsewhere(py::detail::value_and_holder& v_h) {
    dealloc_with<View, std::unique_ptr<View>>(v_h, [](std::unique_ptr<View>& held) {
        if (held && may_hand_over())
            if (std::shared_ptr<const void> graph = held_last((*held).*Viewed)) release_elsewhere(std::move(graph));
    });
}

void set_dealloc(const std::type_info& cls, py::detail::holder_enum_t holder,
                 void (*dealloc)(py::detail::value_and_holder&)) {
    py::detail::type_info* info = py::detail::get_type_info(cls);
    // A class bound otherwise than expected keeps the binding layer's own.
    if (info == nullptr || info->holder_enum_v != holder) return;
    info->dealloc = dealloc;
}

template <class T>
void release_shared_elsewhere() {
    set_dealloc(typeid(T), py::detail::holder_enum_t::std_shared_ptr, &dealloc_shared_elsewhere<T>);
}

}  // namespace

void defer_host_release(PyObject* object) {
    HostReleases& releases = host_releases();
    std::lock_guard lock(releases.mutex);
    releases.objects.push_back(object);
    host_releases_waiting.store(true, std::memory_order_relaxed);
}

void run_host_releases() {
    HostReleases& releases = host_releases();
    std::vector<PyObject*> objects;
    {
        std::lock_guard lock(releases.mutex);
        objects.swap(releases.objects);
        releases.asked = false;
        host_releases_waiting.store(false, std::memory_order_relaxed);
    }
    // Letting go may run host code, which may defer more: those wait for
    // the next run.
    for (PyObject* object : objects) Py_DECREF(object);
}

void release_dropped_outputs_elsewhere() {
    pthread_atfork(lock_host_releases, unlock_host_releases, unlock_host_releases);
    set_after_releases(&ask_for_host_releases);
    // What a response's outputs hold: the feature containers, the builder's
    // and the layering's records, the parsed records, the query's clauses
    // (its selection names every selected feature), the resolution log,
    // and the engine's maps and lists the host sees through views. A single
    // feature or record the host drops is freed here: it costs less than
    // waking the releasing thread. A deferred text is freed where it is
    // dropped (one still alive may be written by whoever writes the pending
    // ones), and its writer, which holds what the text shows, goes there.
    release_shared_elsewhere<LocalFeatures>();
    release_shared_elsewhere<GetFeatureDetailsFromAntlrActionsOutput>();
    release_shared_elsewhere<ComputeFeaturesPerLayerOutput>();
    release_shared_elsewhere<QueryAttributes>();
    release_shared_elsewhere<AntlrActions>();
    release_shared_elsewhere<DeferredValue>();
    set_dealloc(typeid(ListView), py::detail::holder_enum_t::std_unique_ptr,
                &dealloc_view_elsewhere<ListView, &ListView::list>);
    set_dealloc(typeid(DictView), py::detail::holder_enum_t::std_unique_ptr,
                &dealloc_view_elsewhere<DictView, &DictView::dict>);
}

void bind_release(py::module_& core) {
    py::module_ m = submodule(core, "shared");
    // For tests: waits until what was handed over is freed, then lets go of
    // the host objects that freeing met.
    m.def("_wait_for_releases", [] {
        {
            py::gil_scoped_release unlocked;
            wait_for_releases();
        }
        run_host_releases();
    });
    m.def("_releases_handed", [] { return releases_handed(); });
}

}  // namespace velmora::bindings
