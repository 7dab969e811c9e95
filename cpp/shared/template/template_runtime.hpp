// What one rendering works with: its frames of variables, the lazily
// resolved parameters and globals, and the values the template language
// creates (undefined values, loop contexts, namespaces, macros, ranges).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "shared/template/compiled_template.hpp"
#include "shared/template/template_globals.hpp"
#include "shared/members.hpp"
#include "shared/template/template_nodes.hpp"
#include "shared/value.hpp"

namespace velmora::tmpl {

// One scope of variables: the template's top level, one for-loop iteration
// or one macro call. Lookups fall through to the parent.
struct Frame {
    using Vars = std::vector<std::pair<int, Value>>;
    Frame* parent = nullptr;
    Vars vars;

    explicit Frame(Frame* p = nullptr) : parent(p) {}
    Value* find(int id) {
        for (auto& entry : vars)
            if (entry.first == id) return &entry.second;
        return nullptr;
    }
    void set(int id, Value&& v) {
        if (Value* slot = find(id))
            *slot = std::move(v);
        else
            vars.emplace_back(id, std::move(v));
    }
    void set(int id, const Value& v) { set(id, Value(v)); }
};

// What a rendering works in besides its frames: the table of its symbols
// and the argument lists of its calls. Kept per thread between renderings
// with their capacity, so that a rendering of a small template, often one
// nested in another, allocates none of them.
struct RenderScratch {
    struct Symbol {
        const Value* value = nullptr;  // the parameter or global, once resolved
        Value owned;                   // where a looked-up value is kept
        bool resolved = false;
    };
    std::vector<Symbol> symbols;
    std::vector<std::unique_ptr<ValueList>> argument_lists;
    std::vector<Frame::Vars> frame_vars;  // emptied, with their capacity
};

struct RenderState : std::enable_shared_from_this<RenderState> {
    RenderState(const Program& p, const Dict* params, const ParamLookup* lookup, const TemplateGlobals& globals);
    ~RenderState();
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;

    const Program& program;
    const Dict* params;           // the parameters, or
    const ParamLookup* lookup;    // where to find them
    const TemplateGlobals& globals;
    Frame root;
    int macro_depth = 0;  // macro calls in progress

    // The parameter or global of a symbol, or null.
    const Value* context(int id) {
        RenderScratch::Symbol& symbol = symbols_[static_cast<size_t>(id)];
        if (!symbol.resolved) resolve(id);
        return symbol.value;
    }

    // An empty list for one call's arguments, kept with its capacity for the
    // calls that follow. Calls nest, so lists are taken and given back in
    // turn; ArgumentList does both.
    ValueList& take_argument_list() {
        if (argument_lists_used_ == argument_lists_.size()) argument_lists_.push_back(std::make_unique<ValueList>());
        return *argument_lists_[argument_lists_used_++];
    }
    void give_back_argument_list() { argument_lists_[--argument_lists_used_]->clear(); }

    // Storage for a loop's or block's variables, with the capacity an earlier
    // frame left it: most loops of a rendering (and of the next renderings on
    // this thread) then add their variables without allocating.
    Frame::Vars take_frame_vars() {
        if (frame_vars_.empty()) return {};
        Frame::Vars vars = std::move(frame_vars_.back());
        frame_vars_.pop_back();
        return vars;
    }
    void give_back_frame_vars(Frame::Vars&& vars) {
        constexpr size_t kKeptFrames = 16, kKeptVars = 16;
        vars.clear();
        if (frame_vars_.size() < kKeptFrames && vars.capacity() <= kKeptVars) frame_vars_.push_back(std::move(vars));
    }

private:
    void resolve(int id);
    // Both taken from a spare scratch of the thread and given back to it,
    // emptied, when the rendering ends. The table is sized once, so
    // pointers into it stay valid.
    std::vector<RenderScratch::Symbol> symbols_;
    std::vector<std::unique_ptr<ValueList>> argument_lists_;
    size_t argument_lists_used_ = 0;
    std::vector<Frame::Vars> frame_vars_;
};

// A frame whose variables live in storage taken from the rendering and given
// back, emptied, when the frame ends.
class PooledFrame : public Frame {
public:
    PooledFrame(RenderState& state, Frame* parent) : Frame(parent), state_(state) { vars = state.take_frame_vars(); }
    ~PooledFrame() { state_.give_back_frame_vars(std::move(vars)); }
    PooledFrame(const PooledFrame&) = delete;
    PooledFrame& operator=(const PooledFrame&) = delete;

private:
    RenderState& state_;
};

struct Ctx {
    RenderState& state;
    Frame* frame;
};

// One call's argument list, from the rendering's pool.
class ArgumentList {
public:
    explicit ArgumentList(RenderState& state) : state_(state), list_(state.take_argument_list()) {}
    ~ArgumentList() { state_.give_back_argument_list(); }
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;
    ValueList& list() { return list_; }

private:
    RenderState& state_;
    ValueList& list_;
};

// A variable of the innermost frame that holds it, else the parameter or
// global of that name, else null. Inline: every name read of a rendering
// comes here.
[[gnu::always_inline]] inline const Value* lookup(Ctx& c, int id) {
    for (Frame* f = c.frame; f; f = f->parent)
        if (Value* v = f->find(id)) return v;
    return c.state.context(id);
}
void exec_body(Ctx& c, const Body& body, std::string& out);

// ---------------------------------------------------------------- values

class Undefined : public Object {
public:
    explicit Undefined(std::string message) : message_(std::move(message)) {}
    std::string type_name() const override { return "Undefined"; }
    std::string repr() const override { return "Undefined"; }
    std::string str() const override { return {}; }
    bool truthy() const override { return false; }
    bool equals(const Object& other) const override;
    size_t hash() const override { return 0x5eed; }
    bool iterate(ValueList&) const override { return true; }
    bool get_attr(std::string_view, Value&) const override;
    Value call_method(std::string_view, const ValueList&, const Dict&) override;
    Value call(const ValueList&, const Dict&) const override;
    bool get_item(const Value&, Value&) const override;
    [[noreturn]] void fail() const;
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

Value make_undefined(std::string message);
// Undefined values are made in one place of this library, so their class
// has one type_info object: comparing addresses is enough, and spares the
// comparison of mangled names that type_info's == makes for every other class.
inline bool is_undefined(const Value& v) {
    return v.is_object() && &typeid(*v.as_object()) == &typeid(Undefined);
}
[[noreturn]] void fail_undefined(const Value& v);

class LoopContext : public Object {
public:
    explicit LoopContext(Value items) : items_(std::move(items)) {}
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "LoopContext"; }
    std::string repr() const override;
    Value attribute(LoopAttr attr) const;
    size_t length() const { return items_.items().size(); }
    // loop.cycle(a, b, ...): the value for this iteration, in turn.
    Value cycle(const ValueList& values) const;
    void for_each_value(const std::function<void(const Value&)>& visit) const override { visit(items_); }
    void clear_values() override { items_ = Value(); }
    size_t index0 = 0;

private:
    Value items_;  // a list
};

class Namespace : public Object {
public:
    std::string type_name() const override { return "Namespace"; }
    std::string repr() const override;
    bool get_attr(std::string_view name, Value& out) const override;
    Value call_method(std::string_view name, const ValueList& args, const Dict& kwargs) override;
    void set_attr(const std::string& name, Value value) { attrs_.set(Value(name), std::move(value)); }
    Dict& attrs() { return attrs_; }
    void for_each_value(const std::function<void(const Value&)>& visit) const override {
        attrs_.for_each_value(visit);
    }
    void clear_values() override { attrs_.clear(); }

private:
    Dict attrs_;
};

class Range : public Object {
public:
    Range(int64_t start, int64_t stop, int64_t step) : start_(start), stop_(stop), step_(step) {}
    std::string type_name() const override { return "range"; }
    std::string repr() const override;
    bool iterate(ValueList& out) const override;
    bool get_item(const Value& key, Value& out) const override;
    bool equals(const Object& other) const override;
    bool truthy() const override { return length() != 0; }
    size_t length() const;
    // The range of the items at indices start, start + step, ... before stop,
    // the indices clamped as a slice clamps them.
    Value slice(int64_t start, int64_t stop, int64_t step) const;

private:
    int64_t at(size_t i) const;

    int64_t start_, stop_, step_;
};

class Macro : public Object {
public:
    Macro(std::shared_ptr<const MacroDef> def, std::weak_ptr<RenderState> state, Frame* parent,
          std::shared_ptr<Frame> captured)
        : def_(std::move(def)), state_(std::move(state)), parent_(parent), captured_(std::move(captured)) {}
    std::string type_name() const override { return "Macro"; }
    std::string repr() const override;
    Value call(const ValueList& args, const Dict& kwargs) const override;
    void for_each_value(const std::function<void(const Value&)>& visit) const override {
        if (captured_)
            for (const auto& entry : captured_->vars) visit(entry.second);
    }
    void clear_values() override {
        if (captured_) captured_->vars.clear();
    }

private:
    std::shared_ptr<const MacroDef> def_;
    std::weak_ptr<RenderState> state_;
    Frame* parent_;                    // the frame the macro was defined in (the top level)
    std::shared_ptr<Frame> captured_;  // or a copy of the variables it saw there
};

// A method of a str, list or dict value, taken without calling it.
class BoundMethod : public Object {
public:
    BoundMethod(Value self, std::string name) : self_(std::move(self)), name_(std::move(name)) {}
    std::string type_name() const override { return "builtin_function_or_method"; }
    std::string repr() const override;
    Value call(const ValueList& args, const Dict& kwargs) const override;
    void for_each_value(const std::function<void(const Value&)>& visit) const override { visit(self_); }
    void clear_values() override { self_ = Value(); }

private:
    Value self_;
    std::string name_;
};

// ---------------------------------------------------------------- operations

// Appends the value as the host's str() writes it; undefined writes nothing.
// Texts, most of what a template writes, are appended here, inline: the
// other kinds go through the out-of-line writer.
void write_non_text_value(std::string& out, const Value& v);
[[gnu::always_inline]] inline void write_value(std::string& out, const Value& v) {
    if (const std::string* s = v.if_str())
        out.append(*s);
    else
        write_non_text_value(out, v);
}
std::string to_text(const Value& v);

Value binary_op(BinOp op, const Value& a, const Value& b);
Value unary_minus(const Value& v);
Value unary_plus(const Value& v);
bool compare(CmpOp op, const Value& a, const Value& b);
bool contains(const Value& container, const Value& item);

// obj.name with the template language's fallbacks (attribute, then item);
// an undefined value when neither exists.
// Refuses (SecurityError) a member name that begins with an underscore.
// Checked at every attribute read and method call: the check is inline, the
// refusal out of line.
inline bool is_unsafe_member_name(std::string_view name) { return !name.empty() && name.front() == '_'; }
[[noreturn]] void refuse_unsafe_member(const Object& obj, std::string_view name);
inline void check_safe_member(const Object& obj, std::string_view name) {
    if (is_unsafe_member_name(name)) refuse_unsafe_member(obj, name);
}
Value get_attribute(const Value& obj, const std::string& name);
// The undefined value get_attribute gives for an attribute `obj` lacks.
Value missing_attribute(const Value& obj, const std::string& name);
// Whether the host's dict type has an attribute of that name.
bool is_dict_attribute_name(std::string_view name);
// obj[key] with the same fallbacks the other way round.
Value get_subscript(const Value& obj, const Value& key);
Value get_slice(const Value& obj, const Value& start, const Value& stop, const Value& step);
// obj.name(args...)
Value call_method_of(const Value& obj, const std::string& name, const ValueList& args, const Dict& kwargs);

// A method of a plain data kind (str, list, tuple, dict) that the template
// language supports.
struct BuiltinMethod {
    using Fn = Value (*)(const Value& self, const ValueList& args, const Dict& kwargs);
    // The same method, free to move the arguments out of a list the call owns.
    using TakeFn = Value (*)(const Value& self, ValueList& args, const Dict& kwargs);
    const void* table;  // the methods of one kind it belongs to
    Fn call;
    TakeFn take = nullptr;  // for methods that keep an argument
};
// The supported method `name` of the value's kind, or null.
const BuiltinMethod* find_builtin_method(const Value& self, std::string_view name);
// Whether a method found for one value also belongs to the kind of `self`.
bool builtin_method_fits(const BuiltinMethod& method, const Value& self);
Value call_value(const Value& callee, const ValueList& args, const Dict& kwargs);

// The items a for loop or filter visits.
void iterate_value(const Value& v, ValueList& out);
size_t value_length(const Value& v);
void unpack(const Value& v, size_t expected, ValueList& out);

}  // namespace velmora::tmpl
