// A template text compiled once into a tree and rendered many times with
// different parameters. The language is the Jinja2 subset that the engine's
// SQL and Olvex templates are written in; rendered text is byte-identical to
// what Jinja2 writes with its default settings (no autoescape, lenient
// undefined values, no block trimming, one final newline dropped).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shared/template/template_errors.hpp"
#include "shared/template/template_globals.hpp"
#include "shared/value.hpp"

namespace velmora {

namespace tmpl {
struct Program;
}

// Finds a rendering's parameter by name: fills `out` and returns true, or
// returns false when there is none. Asked at most once per name and rendering.
using ParamLookup = std::function<bool(const std::string& name, Value& out)>;

// Receives a rendering's text. Called once, while the rendering still holds
// the values it made; the text is only valid during the call.
using TextSink = std::function<void(std::string_view text)>;

// An engine object, so that template caches (engine or host maps) can hold it.
class CompiledTemplate : public Object {
public:
    // Throws TemplateSyntaxError when the text does not compile.
    static std::shared_ptr<const CompiledTemplate> compile(std::string_view source);

    // Renders with `params` as the template's variables; a parameter hides a
    // global of the same name. Errors propagate unchanged.
    std::string render(const Dict& params, const TemplateGlobals& globals) const;
    // The same, reading parameters only when the template uses them.
    std::string render(const ParamLookup& params, const TemplateGlobals& globals) const;
    // As render(), handing the text to `take` instead of returning it, for a
    // caller that makes its own copy of the text (a host text): made before
    // the rendering lets go of its values, that copy finds the allocator as
    // the rendering left it.
    void render_to(const ParamLookup& params, const TemplateGlobals& globals, const TextSink& take) const;

    explicit CompiledTemplate(std::unique_ptr<tmpl::Program> program);
    ~CompiledTemplate() override;
    std::string type_name() const override { return "CompiledTemplate"; }
    CompiledTemplate(const CompiledTemplate&) = delete;
    CompiledTemplate& operator=(const CompiledTemplate&) = delete;

private:
    // Into `text`, or to `take` when given.
    void render_with(const Dict* params, const ParamLookup* lookup, const TemplateGlobals& globals, std::string* text,
                     const TextSink* take) const;

    std::unique_ptr<tmpl::Program> program_;
    // Size of the last rendering, to reserve the next output in one go.
    mutable std::atomic<size_t> size_hint_{0};
};

}  // namespace velmora
