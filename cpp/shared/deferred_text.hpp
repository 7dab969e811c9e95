// A text output that is made only when something reads it. Most callers of a
// request read a few of its outputs; some outputs (the plan display above all)
// are as long as the request and read by almost none. Such an output is stored
// as a DeferredText holding what it needs to be written; the first reader
// writes it, and every reader gets the same text.
//
// What a deferred text reads must not change before it is written: the maker
// captures copies of whatever may change (containers' maps, lists) and shares
// only objects that nothing changes in place once shown (features, whose
// changers copy them first). The host may change the engine objects it gets;
// the host layer therefore writes every pending text (write_pending_texts)
// before it hands the host an engine object out of the output data or the
// request's context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shared/value.hpp"

namespace velmora {

// What the list of pending outputs holds: an output written when read whose
// sources later steps or the host may change, written before they do.
class PendingOutput {
public:
    virtual ~PendingOutput() = default;
    virtual bool written() const = 0;
    // Writes it, when it is not written yet.
    virtual void write() const = 0;
};

class DeferredText final : public Object, public PendingOutput {
public:
    using Writer = std::function<std::string()>;
    explicit DeferredText(Writer writer);

    // The text, written on the first call. A writer that fails leaves the
    // text unwritten: the failure reaches the reader, and the next read
    // tries again.
    const std::string& text() const;
    bool written() const override { return text_.has_value(); }
    void write() const override { text(); }

    std::string type_name() const override { return "DeferredText"; }
    std::string repr() const override;
    std::string str() const override { return text(); }

private:
    // Shared with each call writing the text, so that a call made while
    // another writes (the writer may call the host, which may read the text)
    // keeps the writer it runs alive; the first to finish keeps its text.
    mutable std::shared_ptr<const Writer> writer_;
    mutable std::optional<std::string> text_;
};

using DeferredTextPtr = std::shared_ptr<DeferredText>;

// A map or list output made only when something reads it. One made from
// copies of what it shows, taken as it is made, reads nothing that may
// change later: it needs no early writing. One made by make_pending_value
// reads objects that later steps may change, as a deferred text does, and
// is written with the pending texts.
// A reader gets the one value written, and may change it in place from then
// on (the host keeps it in the output's place).
class DeferredValue final : public Object, public PendingOutput {
public:
    using Writer = std::function<Value()>;
    explicit DeferredValue(Writer writer) : writer_(std::make_shared<const Writer>(std::move(writer))) {}

    // The value, written on the first call; a writer that fails leaves it
    // unwritten, for the next read to try again.
    const Value& value() const;
    bool written() const override { return value_.has_value(); }
    void write() const override { value(); }

    std::string type_name() const override { return "DeferredValue"; }
    std::string repr() const override;
    std::string str() const override;

private:
    mutable std::shared_ptr<const Writer> writer_;
    mutable std::optional<Value> value_;
};

// The deferred value a value holds, or null.
const DeferredValue* deferred_value_of(const Value& v);

// A deferred text of `writer`, counted as pending until it is written.
DeferredTextPtr make_deferred_text(DeferredText::Writer writer);
// A deferred value of `writer`, counted as pending until it is written.
std::shared_ptr<DeferredValue> make_pending_value(DeferredValue::Writer writer);

// The deferred text a value holds, or null.
const DeferredText* deferred_text_of(const Value& v);

// `v` itself, or what the deferred text or value it holds writes.
Value written_value(const Value& v);

// Writes every pending text and value made but not yet written that is
// still alive.
void write_pending_texts();
// Whether some pending text or value made is still alive and unwritten (cheap).
bool texts_pending();
// A mark of the pending outputs made so far, and the writing of those made
// after a mark: a step handing the host what only its own outputs read
// leaves the others pending.
uint64_t pending_mark();
void write_pending_since(uint64_t mark);

// Whether an output made now may be deferred: only inside a request of the
// engine's entry (DeferralScope), where the engine made the containers the
// output reads; a caller that passed its own may change them before reading.
bool output_deferral_allowed();

// Open while the engine's entry runs a request.
class DeferralScope {
public:
    DeferralScope();
    ~DeferralScope();
    DeferralScope(const DeferralScope&) = delete;
    DeferralScope& operator=(const DeferralScope&) = delete;
};

// Open while one translation (a query's SQL from its container) runs. A
// translation inside another (a nested query) hands features on to the one
// around it, which may go on to change them (a rewrite keeps the nested SQL
// in a parameter): the texts a nested translation deferred are written as it
// finishes.
class TranslationScope {
public:
    TranslationScope();
    ~TranslationScope();
    TranslationScope(const TranslationScope&) = delete;
    TranslationScope& operator=(const TranslationScope&) = delete;
    // Called as the translation ends well.
    void finish();

private:
    uint64_t mark_;
};

// Turns deferral off (every output written at once) or back on; returns the
// setting it replaces. For comparing the two.
bool set_output_deferral(bool enabled);

}  // namespace velmora
