// The template environment that every SQL and Olvex template of the engine
// shares: its global names, the per-context cache of compiled templates, and
// TemplateCompiled, through which the engine compiles and renders templates.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "shared/context_var.hpp"
#include "shared/dialect.hpp"
#include "shared/enums.hpp"
#include "shared/template/compiled_template.hpp"
#include "shared/value.hpp"

namespace velmora {

// The environment's globals: range, dict and namespace, then abs,
// get_data_type_string and remove_quotes. Modules that need more add them
// when they initialise.
TemplateGlobals& jinja_globals();

// The same with `language` given as a member or its name. A name that is no
// member's is a ValueError; arguments of other kinds are TypeErrors.
Value get_data_type_string(const Value& type_name, const Value& language);

// Compiled templates keyed by the SHA-256 (lower-case hex) of their text.
class TemplateCache : public Object {
public:
    std::string type_name() const override { return "TemplateCache"; }
    // The entry for the text, compiling and storing it when missing. Texts
    // are not compared: equal keys are taken to mean equal texts.
    std::shared_ptr<const CompiledTemplate> get_or_compile(std::string_view text);
    std::shared_ptr<const CompiledTemplate> find(const std::string& key) const;
    void store(const std::string& key, std::shared_ptr<const CompiledTemplate> compiled);
    std::vector<std::string> keys() const;
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const CompiledTemplate>> entries_;
};

// The context variable `template_cache`: the calling context's map of
// compiled templates. Its default is one process-wide TemplateCache shared by
// every context that set none; a host may bind a map of its own (a
// TemplateCache, or any mapping of its own) for a context.
const ContextVar& template_cache_var();
// The process-wide default cache.
TemplateCache& default_template_cache();

// The compiled template of a text from the calling context's cache, compiled
// and stored there when missing.
std::shared_ptr<const CompiledTemplate> compiled_for(std::string_view text);

class TemplateCompiled {
public:
    // Compiles through the calling context's cache.
    explicit TemplateCompiled(std::string source);

    const std::string& source() const { return source_; }
    const std::shared_ptr<const CompiledTemplate>& compiled() const { return compiled_; }

    // Renders with the environment's globals. A failure is logged as
    // "Error rendering template" and rethrown unchanged.
    std::string render(const Dict& params = Dict()) const;

private:
    std::string source_;
    std::shared_ptr<const CompiledTemplate> compiled_;
};

// What TemplateCompiled::render does, for callers that hold the parts. The
// source is only read when the rendering fails, so it is a view.
std::string render_template_logged(const CompiledTemplate& compiled, std::string_view source, const Dict& params);
std::string render_template_logged(const CompiledTemplate& compiled, std::string_view source,
                                   const ParamLookup& params);
// The same through CompiledTemplate::render_to.
void render_template_logged(const CompiledTemplate& compiled, std::string_view source, const ParamLookup& params,
                            const TextSink& take);
// The text `make` gives in place of rendering the template of `source`, its
// failures logged as that rendering's would be.
std::string text_logged_as_rendering(std::string_view source, const std::function<std::string()>& make);

}  // namespace velmora
