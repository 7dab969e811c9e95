// The values the template language itself creates.
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "shared/template/template_errors.hpp"
#include "shared/template/template_runtime.hpp"

namespace velmora::tmpl {

// ---------------------------------------------------------------- Undefined

bool Undefined::equals(const Object& other) const { return typeid(other) == typeid(Undefined); }
// The four operations below funnel into this throw, so the message stored when the value was made
// surfaces only once something tries to use it.
void Undefined::fail() const { throw UndefinedError(message_); }
// Throws instead of returning false, because false would only tell the caller that this name was
// not found.
bool Undefined::get_attr(std::string_view, Value&) const { fail(); }
Value Undefined::call_method(std::string_view, const ValueList&, const Dict&) { fail(); }
Value Undefined::call(const ValueList&, const Dict&) const { fail(); }
bool Undefined::get_item(const Value&, Value&) const { fail(); }

// Building the value throws nothing, so a failed lookup can be returned like any result and tested
// with is_undefined.
Value make_undefined(std::string message) { return Value(std::make_shared<Undefined>(std::move(message))); }

// The cast is unchecked: v must hold an Undefined, so callers test is_undefined first or pass a
// value fresh from missing_attribute.
void fail_undefined(const Value& v) { static_cast<const Undefined&>(*v.as_object()).fail(); }

// ---------------------------------------------------------------- LoopContext

std::string LoopContext::repr() const {
    return "<LoopContext " + std::to_string(index0 + 1) + "/" + std::to_string(items_.items().size()) + ">";
}

// Worked out afresh from index0 and the item list at each request, with nothing cached. With 3
// items and index0 = 1, index is 2, revindex 2, revindex0 1, and first and last are both false.
Value LoopContext::attribute(LoopAttr attr) const {
    const ValueList& items = items_.items();
    // Signed, so that with no items and index0 = 0 revindex0 comes out as -1 rather than a huge
    // wrapped size.
    const int64_t length = static_cast<int64_t>(items.size());
    const int64_t i = static_cast<int64_t>(index0);
    switch (attr) {
        case LoopAttr::Index: return Value(i + 1);
        case LoopAttr::Index0: return Value(i);
        case LoopAttr::Revindex: return Value(length - i);
        case LoopAttr::Revindex0: return Value(length - i - 1);
        case LoopAttr::First: return Value(i == 0);
        case LoopAttr::Last: return Value(i + 1 >= length);
        case LoopAttr::Length: return Value(length);
        case LoopAttr::Depth: return Value(1);
        case LoopAttr::Depth0: return Value(0);
        case LoopAttr::Previtem:
            // At either end of the loop the neighbour is an undefined value, not an error, so a
            // template may still test for it.
            if (i == 0) return make_undefined("there is no previous item");
            return items[static_cast<size_t>(i - 1)];
        case LoopAttr::Nextitem:
            if (i + 1 >= length) return make_undefined("there is no next item");
            return items[static_cast<size_t>(i + 1)];
        case LoopAttr::None: break;
    }
    return Value();
}

// Wraps around by remainder: with three values and index0 = 4 the result is values[1]. The empty
// check has to come first, since a remainder by zero is undefined behaviour.
Value LoopContext::cycle(const ValueList& values) const {
    if (values.empty()) throw TypeError("no items for cycling given");
    return values[index0 % values.size()];
}

const MemberTable& LoopContext::member_table() {
    // The lambda runs once, on the first call, and later calls return the same table.
    static const MemberTable table([] {
        static const std::pair<const char*, LoopAttr> attributes[] = {
            {"index", LoopAttr::Index},       {"index0", LoopAttr::Index0}, {"revindex", LoopAttr::Revindex},
            {"revindex0", LoopAttr::Revindex0}, {"first", LoopAttr::First}, {"last", LoopAttr::Last},
            {"length", LoopAttr::Length},     {"depth", LoopAttr::Depth},   {"depth0", LoopAttr::Depth0},
            {"previtem", LoopAttr::Previtem}, {"nextitem", LoopAttr::Nextitem}};
        MemberTableBuilder<LoopContext> b("LoopContext");
        // The init-capture copies the enumerator into the lambda, as C++17 does not let a
        // structured binding be captured by its plain name.
        for (const auto& [name, attr] : attributes)
            b.attribute(name, [attr = attr](const LoopContext& loop) { return loop.attribute(attr); });
        b.method("cycle", &LoopContext::cycle, {rest("values")});
        return b;
    }());
    return table;
}

// ---------------------------------------------------------------- Namespace

std::string Namespace::repr() const { return "<Namespace " + py_repr(attrs_) + ">"; }

// Writes out only on success; a false return leaves it alone and lets the caller decide whether a
// missing name is an error.
bool Namespace::get_attr(std::string_view name, Value& out) const {
    const Value* found = attrs_.get(Value(name));
    if (!found) return false;
    out = *found;
    return true;
}

// A namespace has no methods of its own: the name is looked up as a stored value and that value is
// then called, so a stored number ends in the TypeError of call_value.
Value Namespace::call_method(std::string_view name, const ValueList& args, const Dict& kwargs) {
    Value fn;
    if (!get_attr(name, fn))
        throw UndefinedError("'Namespace object' has no attribute " + py_repr_string(name));
    return call_value(fn, args, kwargs);
}

// ---------------------------------------------------------------- Range

std::string Range::repr() const {
    std::string out = "range(" + std::to_string(start_) + ", " + std::to_string(stop_);
    if (step_ != 1) out += ", " + std::to_string(step_);
    return out + ")";
}

// Spans and steps are reckoned in unsigned arithmetic: the distance between
// two 64-bit bounds, and a step of the most negative value, do not fit a
// signed 64-bit integer.
size_t Range::length() const {
    const uint64_t start = static_cast<uint64_t>(start_), stop = static_cast<uint64_t>(stop_);
    const uint64_t step = static_cast<uint64_t>(step_);
    // Rounds the division up: range(0, 10, 3) gives (10 - 0 - 1) / 3 + 1 = 4, for 0, 3, 6 and 9.
    // The test start_ < stop_ keeps the subtraction of 1 from wrapping.
    if (step_ > 0 && start_ < stop_) return static_cast<size_t>((stop - start - 1) / step + 1);
    // Here 0 - step is the size of the step, which also works for INT64_MIN. range(10, 0, -3)
    // gives 9 / 3 + 1 = 4, for 10, 7, 4 and 1.
    if (step_ < 0 && start_ > stop_) return static_cast<size_t>((start - stop - 1) / (0 - step) + 1);
    // Also the answer for a step of zero, which therefore never reaches a division.
    return 0;
}

int64_t Range::at(size_t i) const {
    // The i-th item lies within the bounds; only the way there may wrap.
    return static_cast<int64_t>(static_cast<uint64_t>(start_) + static_cast<uint64_t>(i) * static_cast<uint64_t>(step_));
}

bool Range::iterate(ValueList& out) const {
    size_t n = length();
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) out.emplace_back(at(i));
    return true;
}

bool Range::get_item(const Value& key, Value& out) const {
    if (!(key.is_int() || key.is_bool())) return false;
    int64_t i = key.as_int();
    int64_t n = static_cast<int64_t>(length());
    // Negative keys count from the end: with five items -1 becomes 4, while -6 becomes -1 and is
    // refused below.
    if (i < 0) i += n;
    if (i < 0 || i >= n) return false;
    out = Value(at(static_cast<size_t>(i)));
    return true;
}

// Expects bounds already clamped to the length and a non-zero step, as get_slice passes them.
// Slicing range(2, 20, 3) with 1, 4, 2 gives range(5, 14, 6), that is 5 and 11.
Value Range::slice(int64_t start, int64_t stop, int64_t step) const {
    // As the host computes it: the bounds are the items the clamped indices
    // would name, the step the product of both steps.
    auto fit = [](__int128 v) {
        // The products are formed in 128 bits, where they cannot overflow, and are checked here
        // before being narrowed.
        if (v < INT64_MIN || v > INT64_MAX) throw TemplateRuntimeError("integer overflow in template arithmetic");
        return static_cast<int64_t>(v);
    };
    const __int128 first = static_cast<__int128>(start_);
    return Value(std::make_shared<Range>(fit(first + static_cast<__int128>(start) * step_),
                                         fit(first + static_cast<__int128>(stop) * step_),
                                         fit(static_cast<__int128>(step_) * step)));
}

// Compares the items produced, not the bounds: range(0, 3, 2) and range(0, 4, 2) both give 0 and
// 2, so they are equal. Empty ranges are all equal, and with a single item the step does not
// matter.
bool Range::equals(const Object& other) const {
    auto* r = dynamic_cast<const Range*>(&other);
    if (!r) return false;
    size_t n = length();
    if (n != r->length()) return false;
    if (n == 0) return true;
    if (start_ != r->start_) return false;
    return n == 1 || step_ == r->step_;
}

// ---------------------------------------------------------------- Macro

std::string Macro::repr() const { return "<Macro " + py_repr_string(def_->name) + ">"; }

}  // namespace velmora::tmpl
