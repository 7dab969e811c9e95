/*
 * Builds the engine's coded errors and the helpers that place or enrich them. Each way of
 * constructing a UserException ends in add_feature_context, which writes into the extensions dict
 * itself, so other holders of that dict see the "context" entry too.
 */
#include "shared/exceptions.hpp"

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

std::string error_code_value(ErrorCode code) {
    switch (code) {
        case ErrorCode::INVALID_ARGUMENT_COUNT: return "INVALID-ARGUMENT-COUNT";
    }
    return "";
}

EngineException::EngineException(std::string code, std::string message, Value location, Value extensions)
    : code_(std::move(code)), message_(std::move(message)), location_(std::move(location)),
      extensions_(std::move(extensions)) {
    if (!location_.is_none() && !location_.is_list()) throw TypeError("location must be a list or None");
    if (!extensions_.is_none() && !extensions_.is_dict()) throw TypeError("extensions must be a dict or None");
    // Joined once here because what() returns a pointer into this string, which has to live as
    // long as the exception.
    what_ = code_ + ": " + message_;
}

bool has_location(const EngineException& error) {
    const Value& location = error.location();
    return location.is_sequence() ? !location.items().empty() : !location.is_none();
}

void rethrow_at(const UserException& error, Value location) {
    // Constructing the new error runs add_feature_context again on the same extensions; it sets
    // the same key from the same feature name.
    throw UserException(error.code(), error.message(), std::move(location), error.extensions());
}

void add_feature_context(const Value& extensions) {
    if (!extensions.is_dict()) return;
    Dict& d = extensions.as_dict();
    const Value* name = d.get(Value("feature_name"));
    if (!name) return;
    // The pointer leads into the dict being changed, so the text is completed from it before set
    // runs.
    d.set(Value("context"), Value("This error occurred while defining feature '" + py_str(*name) + "'"));
}

UserException::UserException(std::string code, std::string message, Value location, Value extensions)
    : EngineException(std::move(code), std::move(message), std::move(location), std::move(extensions)) {
    // Uses the member, because the parameter of the same purpose has been moved from.
    add_feature_context(extensions_);
}

UserException::UserException(ErrorCode code, std::string message, Value location, Value extensions)
    : UserException(error_code_value(code), std::move(message), std::move(location), std::move(extensions)) {}

UserException invalid_argument_count(const std::string& function_name, int64_t expected, int64_t actual,
                                     Value location, const std::optional<std::string>& feature_name) {
    // Noun and verb agree with their own numbers: expected 1 and actual 2 give "expects 1 argument
    // but 2 were provided".
    std::string message = "Function " + function_name + "() expects " + std::to_string(expected) + " argument" +
                          (expected == 1 ? "" : "s") + " but " + std::to_string(actual) + " " +
                          (actual == 1 ? "was" : "were") + " provided";
    Value extensions = Value::dict();
    // An empty name counts as no name: the extensions stay an empty dict and no context is added.
    if (feature_name && !feature_name->empty()) extensions.as_dict().set(Value("feature_name"), Value(*feature_name));
    return UserException(ErrorCode::INVALID_ARGUMENT_COUNT, std::move(message), std::move(location),
                         std::move(extensions));
}

}  // namespace velmora
