// Errors of the template engine. Failures of values and of callables that a
// template calls (TypeError, engine exceptions, host errors) pass through the
// engine unchanged; these are the engine's own.
#pragma once

#include <stdexcept>
#include <string>

namespace velmora {

struct TemplateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A template text that does not compile. `what()` ends with the line number.
class TemplateSyntaxError : public TemplateError {
public:
    TemplateSyntaxError(const std::string& message, int lineno)
        : TemplateError(message + " (line " + std::to_string(lineno) + ")"), message_(message), lineno_(lineno) {}
    const std::string& message() const { return message_; }
    int lineno() const { return lineno_; }

private:
    std::string message_;
    int lineno_;
};

struct TemplateRuntimeError : TemplateError {
    using TemplateError::TemplateError;
};

// Any use of an undefined value other than printing it, testing it,
// iterating it or taking its length.
struct UndefinedError : TemplateRuntimeError {
    using TemplateRuntimeError::TemplateRuntimeError;
};

// A template asked for a member that templates may not reach: a name that
// begins with an underscore, on an engine or host object. User-defined
// functions bring template text of their own; without this rule such a text
// could walk from a host callable to the interpreter's internals.
struct SecurityError : TemplateRuntimeError {
    using TemplateRuntimeError::TemplateRuntimeError;
};

// A template named by include, import or extends: the environment has no
// loader that supplies one. `what()` is the name.
struct TemplateNotFound : TemplateError {
    using TemplateError::TemplateError;
};

}  // namespace velmora
