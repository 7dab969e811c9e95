/*
 * Keeps one SQL template text and compiles it lazily, at the first rendering. A rendering first
 * reads an atomic pointer; while that is null it goes through compiled(), which stores the program
 * under the mutex and then publishes the pointer. The marker template never gets that far:
 * compiled() throws for it first, so its pointer stays null and rendering it fails each time.
 */
#include "datamodel/functions/function_template.hpp"

#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {
// Starts with the marker the query writers refuse before rendering.
constexpr const char* kNotSupportedSource = "[*** NOT SUPPORTED ***]";
}  // namespace

FunctionTemplate::FunctionTemplate(std::string source, bool not_supported)
    : source_(std::move(source)), not_supported_(not_supported) {}

// The constructor is private, which std::make_shared cannot reach, hence the explicit new.
FunctionTemplatePtr FunctionTemplate::from_text(std::string source) {
    return FunctionTemplatePtr(new FunctionTemplate(std::move(source), false));
}

const FunctionTemplatePtr& FunctionTemplate::not_supported() {
    // A function-local static is built once, on first use, even when several threads arrive
    // together, so static initialisers elsewhere can already call this.
    static const FunctionTemplatePtr marker(new FunctionTemplate(kNotSupportedSource, true));
    return marker;
}

std::shared_ptr<const CompiledTemplate> FunctionTemplate::compiled() const {
    if (not_supported_)
        throw ApplicationException("TEMPLATE-NOT-SUPPORTED",
                                   "The function has no SQL form in this language (its template is NOT_SUPPORTED).");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (compiled_) return compiled_;
    }
    // Compiled without the lock: reaching the template cache may wait for the
    // host's interpreter lock, whose holder may be waiting for this one. Two
    // threads racing here get the same entry of the cache.
    auto program = compiled_for(source_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!compiled_) {
        compiled_ = std::move(program);
        // Release pairs with the acquire loads in the renderers: a thread that sees the pointer
        // also sees the finished program. The raw pointer stays valid because compiled_ owns the
        // program and is not reset while this object lives.
        ready_.store(compiled_.get(), std::memory_order_release);
    }
    return compiled_;
}

std::string FunctionTemplate::render(const Dict& params) const {
    if (const CompiledTemplate* ready = ready_.load(std::memory_order_acquire))
        return render_template_logged(*ready, source_, params);
    auto program = compiled();
    return render_template_logged(*program, source_, params);
}

std::string FunctionTemplate::render(const ParamLookup& params) const {
    if (const CompiledTemplate* ready = ready_.load(std::memory_order_acquire))
        return render_template_logged(*ready, source_, params);
    auto program = compiled();
    return render_template_logged(*program, source_, params);
}

void FunctionTemplate::render_to(const ParamLookup& params, std::string& out) const {
    // Text goes straight into `out`, with no buffer here to roll back, so leaving `out` untouched
    // on failure depends on render_template_logged calling the sink only after success.
    const TextSink append = [&out](std::string_view text) { out.append(text); };
    if (const CompiledTemplate* ready = ready_.load(std::memory_order_acquire)) {
        render_template_logged(*ready, source_, params, append);
        return;
    }
    auto program = compiled();
    render_template_logged(*program, source_, params, append);
}

std::string FunctionTemplate::repr() const {
    if (not_supported_) return "NOT_SUPPORTED";
    return "FunctionTemplate(" + py_repr_string(source_) + ")";
}

// The flag counts as well as the text, so a template made by from_text with the marker's wording
// is still not equal to the marker.
bool FunctionTemplate::equals(const Object& other) const {
    auto* o = dynamic_cast<const FunctionTemplate*>(&other);
    return o && o->not_supported_ == not_supported_ && o->source_ == source_;
}

size_t FunctionTemplate::hash() const { return std::hash<std::string>{}(source_) ^ (not_supported_ ? 1 : 0); }

}  // namespace velmora
