#include "shared/deferred_text.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "shared/printed.hpp"
#include "shared/release.hpp"

namespace velmora {

namespace {

// The pending texts and values made and not yet written, by weak hold: one
// dropped unread (the usual end of one) leaves a dead entry, swept once the
// list has doubled since the last sweep. A request of many statements makes
// one text each: sweeping at every add would make that quadratic.
struct PendingTexts {
    std::mutex mutex;
    // With the serial each was made under, ascending.
    std::vector<std::pair<uint64_t, std::weak_ptr<const PendingOutput>>> texts;
    // The list's length after the last sweep.
    size_t swept = 0;
    std::atomic<size_t> count{0};
    std::atomic<uint64_t> made{0};
};

PendingTexts& pending() {
    // Never destroyed: texts may be dropped while the process ends.
    static auto* p = new PendingTexts();
    return *p;
}

void add_pending(const std::shared_ptr<const PendingOutput>& text, uint64_t serial) {
    PendingTexts& p = pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    constexpr size_t kLeastSweep = 32;
    if (p.texts.size() >= 2 * std::max(p.swept, kLeastSweep)) {
        std::erase_if(p.texts, [](const auto& t) {
            const auto held = t.second.lock();
            return !held || held->written();
        });
        p.swept = p.texts.size();
    }
    const auto at = std::upper_bound(p.texts.begin(), p.texts.end(), serial,
                                     [](uint64_t s, const auto& t) { return s < t.first; });
    p.texts.emplace(at, serial, text);
    p.count.store(p.texts.size(), std::memory_order_relaxed);
}

// Writes the pending texts made under serial `from` or later.
void write_pending_from(uint64_t from) {
    if (!texts_pending()) return;
    PendingTexts& p = pending();
    std::vector<std::pair<uint64_t, std::shared_ptr<const PendingOutput>>> alive;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        auto first = std::lower_bound(p.texts.begin(), p.texts.end(), from,
                                      [](const auto& t, uint64_t s) { return t.first < s; });
        for (auto it = first; it != p.texts.end(); ++it)
            if (auto held = it->second.lock(); held && !held->written()) alive.emplace_back(it->first, std::move(held));
        p.texts.erase(first, p.texts.end());
        p.swept = std::min(p.swept, p.texts.size());
        p.count.store(p.texts.size(), std::memory_order_relaxed);
    }
    // Written outside the lock: a writer may call the host, which may read
    // outputs again. One that fails stays pending with those not reached.
    for (size_t i = 0; i < alive.size(); ++i) {
        try {
            alive[i].second->write();
        } catch (...) {
            for (size_t k = i; k < alive.size(); ++k)
                if (!alive[k].second->written()) add_pending(alive[k].second, alive[k].first);
            throw;
        }
    }
}

thread_local int translation_depth = 0;

std::atomic<bool> deferral_enabled{true};
thread_local int deferral_depth = 0;

}  // namespace

namespace {

// A writer holds what its text shows (a plan display holds the parts of
// every feature): when the last holder lets go of it, written or dropped
// unread, it is freed on the releasing thread.
void release_writer(const DeferredText::Writer* writer) {
    if (releasing_elsewhere()) {
        delete writer;
        return;
    }
    release_elsewhere(std::shared_ptr<const DeferredText::Writer>(writer));
}

}  // namespace

DeferredText::DeferredText(Writer writer)
    : writer_(std::shared_ptr<const Writer>(new Writer(std::move(writer)), &release_writer)) {}

namespace {

// What `writer` writes, on the first call. The writer is held by the call
// while it runs (it may call the host, which may read the output again); the
// first call to finish keeps its result, and what the writer read is let go
// with it.
template <class T, class Writer>
const T& written_once(std::optional<T>& out, std::shared_ptr<const Writer>& writer) {
    if (!out) {
        const std::shared_ptr<const Writer> running = writer;
        T written = (*running)();
        if (!out) {
            out.emplace(std::move(written));
            writer.reset();
        }
    }
    return *out;
}

// The object of exactly class `D` that a value holds, or null.
template <class D>
const D* held_object(const Value& v) {
    if (!v.is_object()) return nullptr;
    const Object& object = *v.as_object();
    return typeid(object) == typeid(D) ? static_cast<const D*>(&object) : nullptr;
}

}  // namespace

const std::string& DeferredText::text() const { return written_once(text_, writer_); }

std::string DeferredText::repr() const { return py_repr(Value(text())); }

const DeferredText* deferred_text_of(const Value& v) { return held_object<DeferredText>(v); }

const Value& DeferredValue::value() const { return written_once(value_, writer_); }

std::string DeferredValue::repr() const { return py_repr(value()); }
std::string DeferredValue::str() const { return py_str(value()); }

const DeferredValue* deferred_value_of(const Value& v) { return held_object<DeferredValue>(v); }

Value written_value(const Value& v) {
    if (!v.is_object()) return v;
    if (const DeferredText* deferred = deferred_text_of(v)) return Value(deferred->text());
    if (const DeferredValue* deferred = deferred_value_of(v)) return deferred->value();
    return v;
}

bool texts_pending() { return pending().count.load(std::memory_order_relaxed) != 0; }

void write_pending_texts() { write_pending_from(0); }

uint64_t pending_mark() { return pending().made.load(); }
void write_pending_since(uint64_t mark) { write_pending_from(mark); }

TranslationScope::TranslationScope() : mark_(pending_mark()) { ++translation_depth; }
TranslationScope::~TranslationScope() { --translation_depth; }

void TranslationScope::finish() {
    if (translation_depth > 1) write_pending_from(mark_);
}

bool output_deferral_allowed() { return deferral_depth > 0 && deferral_enabled.load(std::memory_order_relaxed); }

DeferralScope::DeferralScope() { ++deferral_depth; }
DeferralScope::~DeferralScope() { --deferral_depth; }

bool set_output_deferral(bool enabled) { return deferral_enabled.exchange(enabled); }

DeferredTextPtr make_deferred_text(DeferredText::Writer writer) {
    auto text = std::make_shared<DeferredText>(std::move(writer));
    add_pending(text, pending().made.fetch_add(1));
    return text;
}

std::shared_ptr<DeferredValue> make_pending_value(DeferredValue::Writer writer) {
    auto value = std::make_shared<DeferredValue>(std::move(writer));
    add_pending(value, pending().made.fetch_add(1));
    return value;
}

}  // namespace velmora
