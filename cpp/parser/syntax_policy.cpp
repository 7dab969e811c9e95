/*
 * Keeps the strict-syntax findings of one request in a context variable and turns them into maps
 * or a readable message. init_syntax_policy_collector puts an empty collector there and
 * add_strict_infringement looks it up, so a finding reported before that call or after a reset
 * goes nowhere. The variable and the caller of init share one collector object, so the caller sees
 * findings added later.
 */
#include "parser/syntax_policy.hpp"

#include "datamodel/misc/location.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "shared/query_mode.hpp"

namespace velmora {

const ContextVar cv_syntax_policy("cv_syntax_policy", ContextOwner::ENGINE);

namespace {

// A location as a map of its attributes; anything without them as itself.
Value attribute_map(const Value& entry) {
    if (!entry.is_object()) return entry;
    if (auto* loc = dynamic_cast<const Location*>(entry.as_object().get())) return loc->model_dump();
    // An object that is no native Location may still offer its attributes as __dict__; it is used
    // only when it is a dict, else the entry passes through unchanged.
    Value attributes;
    if (entry.as_object()->get_attr("__dict__", attributes) && attributes.is_dict()) return attributes;
    return entry;
}

// A missing attribute and one that holds None give the same result, so callers need a single
// is_none test.
Value attribute(const Value& entry, std::string_view name) {
    Value out;
    if (entry.is_object() && entry.as_object()->get_attr(name, out)) return out;
    return Value();
}

}  // namespace

// None becomes a fresh empty list here, so a new finding never starts with None as its location.
SyntaxPolicyInfringement::SyntaxPolicyInfringement(std::string code, std::string message, Value location)
    : code(std::move(code)), message(std::move(message)), location(location.is_none() ? Value::list() : std::move(location)) {}

Value SyntaxPolicyInfringement::to_dict() const {
    Value out = make_dict({{"code", Value(code)}, {"message", Value(message)}});
    // Without locations the key is left out altogether, not set to an empty list, so readers must
    // allow for its absence.
    if (location.is_sequence() && !location.items().empty()) {
        Value locations = Value::list();
        for (const Value& entry : location.items()) locations.items().push_back(attribute_map(entry));
        out.as_dict().set(Value("location"), locations);
    }
    return out;
}

std::string SyntaxPolicyInfringement::repr() const {
    return "SyntaxPolicyInfringement(code=" + py_repr_string(code) + ", message=" + py_repr_string(message) +
           ", location=" + py_repr(location) + ")";
}

// Compares contents, not identity: two separate findings with equal code, message and location are
// equal.
bool SyntaxPolicyInfringement::equals(const Object& other) const {
    auto* o = dynamic_cast<const SyntaxPolicyInfringement*>(&other);
    return o != nullptr && o->code == code && o->message == message && o->location == location;
}

void SyntaxPolicyCollector::add(const Value& infringement) { infringements.items().push_back(infringement); }

Value SyntaxPolicyCollector::to_dict_list() const {
    Value out = Value::list();
    for (const Value& entry : infringements.items()) {
        // add accepts any Value, so the type is checked on reading: one foreign entry throws and
        // no partial list is returned.
        auto* finding = entry.is_object() ? dynamic_cast<const SyntaxPolicyInfringement*>(entry.as_object().get()) : nullptr;
        if (finding == nullptr) throw TypeError("infringements must hold SyntaxPolicyInfringement, not " + entry.type_name());
        out.items().push_back(finding->to_dict());
    }
    return out;
}

std::string SyntaxPolicyCollector::format_error_message() const {
    const size_t n = infringements.items().size();
    std::string out = "Strict syntax: " + std::to_string(n) + " issue" + (n == 1 ? "" : "s") + " found.\n";
    size_t number = 0;
    for (const Value& entry : infringements.items()) {
        auto* finding = entry.is_object() ? dynamic_cast<const SyntaxPolicyInfringement*>(entry.as_object().get()) : nullptr;
        if (finding == nullptr) throw TypeError("infringements must hold SyntaxPolicyInfringement, not " + entry.type_name());
        std::string suffix;
        if (finding->location.is_sequence() && !finding->location.items().empty()) {
            const Value& first = finding->location.items().front();
            Value line = attribute(first, "line");
            if (!line.is_none()) {
                Value column = attribute(first, "column");
                suffix = " (line " + py_str(line) + (column.is_none() ? std::string() : ", col " + py_str(column)) + ")";
            }
        }
        out += "\n  " + std::to_string(++number) + ". [" + finding->code + "] " + finding->message + suffix;
    }
    return out + "\n\nTo disable strict mode, add /* NON-STRICT */ to your query.";
}

std::string SyntaxPolicyCollector::repr() const { return "SyntaxPolicyCollector(infringements=" + py_repr(infringements) + ")"; }

std::shared_ptr<SyntaxPolicyCollector> init_syntax_policy_collector() {
    auto collector = std::make_shared<SyntaxPolicyCollector>();
    cv_syntax_policy.assign(Value(collector));
    return collector;
}

std::shared_ptr<SyntaxPolicyCollector> get_syntax_policy_collector() {
    Value current = cv_syntax_policy.get();
    // A reset leaves None in the variable, which ends here as null; an object of another class
    // gives null through the failed cast below.
    if (!current.is_object()) return nullptr;
    return std::dynamic_pointer_cast<SyntaxPolicyCollector>(current.as_object());
}

void add_strict_infringement(const Value& infringement) {
    if (auto collector = get_syntax_policy_collector()) collector->add(infringement);
}

void add_strict_infringement(std::string code, std::string message, Value location) {
    add_strict_infringement(Value(std::make_shared<SyntaxPolicyInfringement>(std::move(code), std::move(message), std::move(location))));
}

void reset_syntax_policy_collector() { cv_syntax_policy.assign(Value()); }

bool is_non_strict_mode(std::string_view query) { return check_keyword_in_comments(query, "NON-STRICT"); }

void enforce_syntax_policy(std::string_view) {}

}  // namespace velmora
