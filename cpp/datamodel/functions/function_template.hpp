// The SQL template of one library function for one dialect, as the registry
// keeps it: the text, compiled through the shared template cache the first
// time it is rendered and kept compiled from then on. Entries are declared at
// start-up by the hundred and most are never rendered in a given process, so
// nothing compiles at registration.
//
// NOT_SUPPORTED is one distinct template: it stands for a dialect in which an
// entry has no SQL form. Its source is a "[***" marker, which the query
// writers refuse before rendering, and rendering it anyway is an error, so a
// NOT_SUPPORTED dialect can never yield SQL.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "shared/template/compiled_template.hpp"
#include "shared/value.hpp"

namespace velmora {

class FunctionTemplate;
using FunctionTemplatePtr = std::shared_ptr<FunctionTemplate>;

class FunctionTemplate : public Object {
public:
    static FunctionTemplatePtr from_text(std::string source);
    // The NOT_SUPPORTED marker; the same object every time.
    static const FunctionTemplatePtr& not_supported();

    const std::string& source() const { return source_; }
    bool is_not_supported() const { return not_supported_; }

    // The compiled form; compiles on the first call (a TemplateSyntaxError
    // then, and again on the next call, for a text that does not compile).
    // The marker throws ApplicationException "TEMPLATE-NOT-SUPPORTED".
    std::shared_ptr<const CompiledTemplate> compiled() const;
    // Renders with the shared environment's globals; a failure is logged as
    // "Error rendering template" and rethrown.
    std::string render(const Dict& params) const;
    std::string render(const ParamLookup& params) const;
    // The same, appended to `out` (nothing appended when it fails).
    void render_to(const ParamLookup& params, std::string& out) const;

    std::string type_name() const override { return "FunctionTemplate"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;

private:
    FunctionTemplate(std::string source, bool not_supported);

    std::string source_;
    bool not_supported_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const CompiledTemplate> compiled_;
    // compiled_ once set, which never changes after: renderings read it
    // without the lock.
    mutable std::atomic<const CompiledTemplate*> ready_{nullptr};
};

}  // namespace velmora
