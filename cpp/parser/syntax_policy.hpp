// The request's strict-syntax collector: the departures from strict syntax
// that the statement listener meets while one request is parsed. Findings
// never fail a request; the orchestrator stores them as output data.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/context_var.hpp"
#include "shared/value.hpp"

namespace velmora {

extern const ContextVar cv_syntax_policy;

class SyntaxPolicyInfringement : public Object {
public:
    SyntaxPolicyInfringement(std::string code, std::string message, Value location = Value::list());
    std::string code;
    std::string message;
    Value location;  // a list of positions (Location), in the cleaned text

    // "code", "message" and, with locations, "location": each location's
    // attribute map ("line", "column").
    Value to_dict() const;
    std::string type_name() const override { return "SyntaxPolicyInfringement"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
};

class SyntaxPolicyCollector : public Object {
public:
    SyntaxPolicyCollector() : infringements(Value::list()) {}
    Value infringements;  // a list of SyntaxPolicyInfringement, in the order added

    void add(const Value& infringement);
    bool has_infringements() const { return !infringements.items().empty(); }
    Value to_dict_list() const;
    // "Strict syntax: N issue(s) found.", one numbered line per finding with
    // the first location's line and column, and the hint to disable it.
    std::string format_error_message() const;
    std::string type_name() const override { return "SyntaxPolicyCollector"; }
    std::string repr() const override;
};

std::shared_ptr<SyntaxPolicyCollector> init_syntax_policy_collector();
// The calling context's collector, or null.
std::shared_ptr<SyntaxPolicyCollector> get_syntax_policy_collector();
// Appends to the calling context's collector; dropped when there is none.
void add_strict_infringement(const Value& infringement);
void add_strict_infringement(std::string code, std::string message, Value location = Value::list());
// Drops the calling context's collector.
void reset_syntax_policy_collector();
// A "-- NON-STRICT" line comment at the start, or a "/* NON-STRICT */" block.
bool is_non_strict_mode(std::string_view query);
// Findings never fail a request: nothing to enforce.
void enforce_syntax_policy(std::string_view query);

}  // namespace velmora
