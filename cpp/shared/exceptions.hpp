// The engine's two exception kinds. UserException reports a fault in what
// the user wrote, ApplicationException a fault of the engine; both travel
// unchanged to the host with their code, message, locations and extensions.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "shared/value.hpp"

namespace velmora {

enum class ErrorCode { INVALID_ARGUMENT_COUNT };
std::string error_code_value(ErrorCode code);

class EngineException : public std::exception {
public:
    EngineException(std::string code, std::string message, Value location = Value(), Value extensions = Value());
    const char* what() const noexcept override { return what_.c_str(); }

    const std::string& code() const { return code_; }
    const std::string& message() const { return message_; }
    // A list of positions, or None.
    const Value& location() const { return location_; }
    // A dict, or None. Shared with whoever built the error.
    const Value& extensions() const { return extensions_; }
    virtual const char* kind() const = 0;

protected:
    std::string code_;
    std::string message_;
    Value location_;
    Value extensions_;
    std::string what_;
};

class UserException : public EngineException {
public:
    UserException(std::string code, std::string message, Value location = Value(), Value extensions = Value());
    UserException(ErrorCode code, std::string message, Value location = Value(), Value extensions = Value());
    const char* kind() const override { return "UserException"; }
};

class ApplicationException : public EngineException {
public:
    using EngineException::EngineException;
    const char* kind() const override { return "ApplicationException"; }
};

// Whether the error shows a place in the query text: its location is
// neither None nor an empty list.
bool has_location(const EngineException& error);
// The user's error again, code, message and extensions unchanged, at
// `location`: an error raised far from the text is placed by a caller that
// knows where the user wrote it.
[[noreturn]] void rethrow_at(const UserException& error, Value location);

// Adds the "context" entry naming the feature when the extensions name one.
void add_feature_context(const Value& extensions);

// The argument-count error of a function call; returned for the caller to throw.
UserException invalid_argument_count(const std::string& function_name, int64_t expected, int64_t actual,
                                     Value location = Value(), const std::optional<std::string>& feature_name = {});

}  // namespace velmora
