/*
 * Lets engine code use a parse-context strategy written on the host side. scopes_from_py passes an
 * engine strategy through and wraps any other object in an adapter that forwards each operation by
 * attribute name; scopes_to_py undoes the wrapping.
 */
#include "bindings/parse_scopes_adapter.hpp"

#include "bindings/value_caster.hpp"
#include "parser/tree/node_objects.hpp"

namespace velmora::bindings {

namespace {

// Anything but None goes through str(), so a non-str result is turned into text, not refused.
std::optional<std::string> optional_text(const py::object& o) {
    if (o.is_none()) return std::nullopt;
    return py::str(o).cast<std::string>();
}

// The forwarding methods do not take the GIL, so their caller must hold it.
class PyParseScopes : public ParseScopes {
public:
    explicit PyParseScopes(py::object strategy) : strategy_(std::move(strategy)) {}
    ~PyParseScopes() override {
        // The last owner may let go on a thread without the GIL. The reference is dropped in the
        // body because members are destroyed only after gil has been released.
        py::gil_scoped_acquire gil;
        strategy_ = py::object();
    }
    const py::object& object() const { return strategy_; }
    std::string_view name() const override { return "host"; }

    std::optional<std::string> get_class_name(const Value& ctx) const override {
        return optional_text(strategy_.attr("get_class_name")(from_value(ctx)));
    }
    std::string get_hash(const Value& ctx) const override {
        return strategy_.attr("get_hash")(from_value(ctx)).cast<std::string>();
    }
    std::optional<std::string> get_text(const Value& ctx, bool escaped) const override {
        return optional_text(strategy_.attr("get_text")(from_value(ctx), escaped));
    }
    std::string raise_if_feature_used_still_id(const Value& value) const override {
        return strategy_.attr("raise_if_feature_used_still_id")(from_value(value)).cast<std::string>();
    }
    // Node overloads wrap the node as a Value, so the host sees one form of context.
    std::optional<std::string> get_class_name(const ParseNode& node) const override {
        return get_class_name(node_value(node));
    }
    std::string get_hash(const ParseNode& node) const override { return get_hash(node_value(node)); }
    std::optional<std::string> get_text(const ParseNode& node, bool escaped) const override {
        return get_text(node_value(node), escaped);
    }

private:
    py::object strategy_;
};

}  // namespace

std::shared_ptr<const ParseScopes> scopes_from_py(py::handle strategy) {
    if (strategy.is_none()) {
        strategy = py::module_::import("velmora._engine.components.parser.parse_scopes").attr("DEFAULT_PARSE_SCOPES");
    }
    if (py::isinstance<ParseScopes>(strategy)) return strategy.cast<std::shared_ptr<ParseScopes>>();
    // The handle owns nothing, so the adapter takes its own reference.
    return std::make_shared<PyParseScopes>(py::reinterpret_borrow<py::object>(strategy));
}

py::object scopes_to_py(const std::shared_ptr<const ParseScopes>& scopes) {
    // Returns the original host object, so a round trip keeps its identity.
    if (auto* host = dynamic_cast<const PyParseScopes*>(scopes.get())) return host->object();
    return py::cast(std::const_pointer_cast<ParseScopes>(scopes));
}

}  // namespace velmora::bindings
