/*
 * Implements the filters and tests that templates reach by name, with `find_filter`, `find_test`
 * and `find_filter_writer` as the entry points that turn a name into a function pointer, or null
 * when the name is not in their tables. Filters take the piped value plus positional and keyword
 * arguments; apart from one shortcut in `write_join`, they pass these through `Args` before
 * computing a result. Filters that visit items obtain them through `items_of`, which avoids
 * copying a plain list. Joining is written once as an append to a caller's string, and
 * `filter_join` wraps that for callers wanting a `Value`. Nothing mutable is shared between calls.
 */
#include "shared/template/template_filters.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "shared/errors.hpp"
#include "shared/template/template_runtime.hpp"
#include "shared/text.hpp"

namespace velmora::tmpl {

namespace {

// Binds a filter's arguments by position or keyword, refusing extras.
class Args {
public:
    // Filters that take no arguments still construct an `Args`, because all checking happens here.
    // `names` may hold at most three entries, the size of `names_`, as the copy has no bound of
    // its own. The limit in the message counts the piped value too, so `join` with two names
    // reports 3.
    Args(const char* filter, const ValueList& args, const Dict& kwargs, std::initializer_list<const char*> names)
        : filter_(filter), args_(args), kwargs_(kwargs), count_(names.size()) {
        std::copy(names.begin(), names.end(), names_.begin());
        if (args.size() > count_)
            throw TypeError(std::string(filter) + "() takes at most " + std::to_string(count_ + 1) +
                            " positional arguments");
        for (const auto& item : kwargs.items()) {
            bool known = false;
            for (size_t i = 0; i < count_; ++i)
                if (item.first.as_str() == names_[i]) {
                    // Positional arguments fill the names from the left, so a keyword whose index
                    // is below `args.size()` has already been given a value.
                    if (i < args.size())
                        throw TypeError(std::string(filter) + "() got multiple values for argument '" + names_[i] + "'");
                    known = true;
                }
            if (!known)
                throw TypeError(std::string(filter) + "() got an unexpected keyword argument '" + item.first.as_str() +
                                "'");
        }
    }
    // The argument at `index`, or null when not given.
    const Value* get(size_t index) const {
        // The pointer refers into the caller's `args` or `kwargs` and must not outlive them.
        if (index < args_.size()) return &args_[index];
        if (kwargs_.empty()) return nullptr;
        return kwargs_.get(Value(names_[index]));
    }
    const Value& required(size_t index) const {
        const Value* v = get(index);
        if (!v) throw TypeError(std::string(filter_) + "() missing required argument '" + names_[index] + "'");
        return *v;
    }

private:
    const char* filter_;
    // Held by reference, so an `Args` is only good for the duration of the filter call.
    const ValueList& args_;
    const Dict& kwargs_;
    std::array<const char*, 3> names_{};
    size_t count_;
};

// item.attribute, where the attribute may be dotted and its numeric parts
// are indexes.
Value attribute_of(const Value& item, const Value& attribute) {
    // A key that isn't a string is used whole, as a single subscript.
    if (!attribute.is_str()) return get_subscript(item, attribute);
    Value current = item;
    std::string_view path = attribute.as_str();
    size_t start = 0;
    for (;;) {
        // For "a.0.b" the loop looks up the text "a", then the integer 0, then the text "b", each
        // in the result of the step before.
        size_t dot = path.find('.', start);
        std::string_view part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty part is not a number, so "a..b" looks up an empty text key in the middle. A
        // minus sign isn't a digit either, so "-1" stays a text key.
        bool digits = !part.empty();
        for (char ch : part) digits = digits && ch >= '0' && ch <= '9';
        current = digits ? get_subscript(current, Value(std::stoll(std::string(part))))
                         : get_subscript(current, Value(std::string(part)));
        if (dot == std::string_view::npos) return current;
        start = dot + 1;
    }
}

// The items a filter visits: the sequence's own items when it is a list or
// tuple and no attribute is asked for, else a new list in `storage`.
const ValueList& items_of(const Value& iterable, const Value* attribute, ValueList& storage) {
    const bool plain = !attribute || attribute->is_none();
    // This returns a reference to the iterable's own items, so both `iterable` and `storage` have
    // to live as long as the result is used.
    if (plain && iterable.is_sequence()) return iterable.items();
    iterate_value(iterable, storage);
    if (!plain)
        for (Value& item : storage) item = attribute_of(item, *attribute);
    return storage;
}

// A text as the string filters read it: texts (enumeration members
// included) by their own characters, anything else by its printed form.
std::string soft_text(const Value& v) { return v.is_text() ? v.as_str() : to_text(v); }

Value filter_lower(const Value& s, const ValueList& args, const Dict& kwargs) {
    Args a("lower", args, kwargs, {});
    return Value(to_lower(soft_text(s)));
}

// A text, an enumeration member included, stays itself.
Value filter_string(const Value& s, const ValueList& args, const Dict& kwargs) {
    Args a("string", args, kwargs, {});
    return s.is_text() ? s : Value(to_text(s));
}

Value filter_length(const Value& v, const ValueList& args, const Dict& kwargs) {
    Args a("length", args, kwargs, {});
    // An undefined value counts as empty and never reaches `value_length`.
    if (is_undefined(v)) return Value(0);
    return Value(static_cast<int64_t>(value_length(v)));
}

// Appends to `out` without clearing it, so text already written by the caller is kept.
void write_join(std::string& out, const Value& v, const ValueList& args, const Dict& kwargs) {
    // The common call: a list or tuple joined by a text or by nothing, with
    // nothing to bind by keyword and no attribute to read.
    if (kwargs.empty() && args.size() <= 1 && v.is_sequence()) {
        static const std::string kNoSeparator;
        // A separator that isn't a string yields null here and falls through to the general path,
        // which converts it to text.
        if (const std::string* sep = args.empty() ? &kNoSeparator : args[0].if_str()) {
            const ValueList& items = v.items();
            for (size_t i = 0; i < items.size(); ++i) {
                if (i) out += *sep;
                write_value(out, items[i]);
            }
            return;
        }
    }
    Args a("join", args, kwargs, {"d", "attribute"});
    ValueList storage;
    const ValueList& items = items_of(v, a.get(1), storage);
    const Value* d = a.get(0);
    // `sep` points either at the argument's own string or at `sep_text`, so the conversion happens
    // once, not per item.
    const std::string* sep = d ? d->if_str() : nullptr;
    const std::string sep_text = d && !sep ? to_text(*d) : std::string();
    if (!sep) sep = &sep_text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += *sep;
        write_value(out, items[i]);
    }
}

Value filter_join(const Value& v, const ValueList& args, const Dict& kwargs) {
    std::string out;
    write_join(out, v, args, kwargs);
    return Value(std::move(out));
}

Value filter_trim(const Value& v, const ValueList& args, const Dict& kwargs) {
    Args a("trim", args, kwargs, {"chars"});
    std::string text = soft_text(v);
    const Value* chars = a.get(0);
    // Omitted or none `chars` strips Unicode white space; otherwise the text's own `strip` method
    // interprets the argument.
    if (!chars || chars->is_none()) return Value(std::string(strip_unicode_space(text)));
    return call_method_of(Value(std::move(text)), "strip", ValueList{*chars}, Dict());
}

// The host's sum(): exact integers while they last, then floats added with
// Neumaier's compensation, then plain addition.
Value python_sum(const ValueList& items, const Value& start) {
    if (start.is_text()) throw TypeError("sum() can't sum strings [use ''.join(seq) instead]");
    Value result = start;
    size_t i = 0;
    const size_t n = items.size();
    if (result.is_int()) {
        int64_t acc = result.as_int();
        for (; i < n; ++i) {
            const Value& item = items[i];
            int64_t next;
            // An overflowing sum lands in `next`, leaving `acc` intact so that the same item can
            // be added again by `binary_op`.
            if ((item.is_int() || item.is_bool()) && !__builtin_add_overflow(acc, item.as_int(), &next)) {
                acc = next;
                continue;
            }
            break;
        }
        result = Value(acc);
        // Adds the item that ended the integer loop. With 1, 2.5, 2 the loop stops at `acc` 1, and
        // this step adds 2.5.
        if (i < n) result = binary_op(BinOp::Add, result, items[i++]);
    }
    if (result.is_float()) {
        double f = result.as_double(), c = 0.0;
        for (; i < n; ++i) {
            const Value& item = items[i];
            if (item.is_float()) {
                double x = item.as_double();
                double t = f + x;
                // Recovers the low bits lost in `t`, subtracting from the larger operand first.
                // For 1e16, 1.0, -1e16 the 1.0 vanishes from `f` but is kept in `c`, giving 1.0
                // rather than 0. Reordering this arithmetic, by hand or by fast-math options,
                // would cancel the correction.
                if (std::fabs(f) >= std::fabs(x))
                    c += (f - t) + x;
                else
                    c += (x - t) + f;
                f = t;
                continue;
            }
            if (item.is_int() || item.is_bool()) {
                f += static_cast<double>(item.as_int());
                continue;
            }
            break;
        }
        // Once `f` reaches infinity, `c` becomes NaN through infinity minus infinity; skipping it
        // keeps the infinite result. The correction must go in before the generic loop takes over.
        if (c != 0.0 && std::isfinite(c)) f += c;
        result = Value(f);
    }
    for (; i < n; ++i) result = binary_op(BinOp::Add, result, items[i]);
    return result;
}

Value filter_sum(const Value& v, const ValueList& args, const Dict& kwargs) {
    // `attribute` comes first, so a lone positional argument selects a field and is not the
    // starting value.
    Args a("sum", args, kwargs, {"attribute", "start"});
    ValueList storage;
    const ValueList& items = items_of(v, a.get(0), storage);
    const Value* start = a.get(1);
    return python_sum(items, start ? *start : Value(0));
}

Value filter_replace(const Value& s, const ValueList& args, const Dict& kwargs) {
    Args a("replace", args, kwargs, {"old", "new", "count"});
    const Value* count = a.get(2);
    ValueList call_args{Value(to_text(a.required(0))), Value(to_text(a.required(1)))};
    // A none `count` is dropped, leaving the `replace` method to act as if none had been passed.
    if (count && !count->is_none()) call_args.push_back(*count);
    return call_method_of(Value(to_text(s)), "replace", call_args, Dict());
}

void no_test_arguments(const char* test, const ValueList& args, const Dict& kwargs) {
    if (!args.empty() || !kwargs.empty()) throw TypeError(std::string(test) + "() takes 1 positional argument");
}

bool test_none(const Value& v, const ValueList& args, const Dict& kwargs) {
    no_test_arguments("test_none", args, kwargs);
    return v.is_none();
}
bool test_true(const Value& v, const ValueList& args, const Dict& kwargs) {
    no_test_arguments("test_true", args, kwargs);
    // The kind is checked first, so a non-boolean such as a non-empty text doesn't pass merely for
    // being truthy.
    return v.is_bool() && v.as_bool();
}
bool test_false(const Value& v, const ValueList& args, const Dict& kwargs) {
    no_test_arguments("test_false", args, kwargs);
    return v.is_bool() && !v.as_bool();
}
bool test_defined(const Value& v, const ValueList& args, const Dict& kwargs) {
    no_test_arguments("defined", args, kwargs);
    return !is_undefined(v);
}
bool test_undefined(const Value& v, const ValueList& args, const Dict& kwargs) {
    no_test_arguments("undefined", args, kwargs);
    return is_undefined(v);
}

}  // namespace

// `join` is also in the `find_filter` table, so both lookups succeed for it and end in the same
// code.
FilterWriteFn find_filter_writer(std::string_view name) { return name == "join" ? &write_join : nullptr; }

FilterFn find_filter(std::string_view name) {
    // The views refer to string literals, which last for the whole program. Matching is exact and
    // case-sensitive, and `length` and `count` share one function.
    static const std::pair<std::string_view, FilterFn> table[] = {
        {"lower", &filter_lower}, {"length", &filter_length}, {"count", &filter_length},
        {"join", &filter_join},   {"trim", &filter_trim},     {"sum", &filter_sum},
        {"string", &filter_string}, {"replace", &filter_replace},
    };
    for (const auto& [n, fn] : table)
        if (n == name) return fn;
    return nullptr;
}

TestFn find_test(std::string_view name) {
    static const std::pair<std::string_view, TestFn> table[] = {
        {"none", &test_none},       {"true", &test_true},           {"false", &test_false},
        {"defined", &test_defined}, {"undefined", &test_undefined},
    };
    for (const auto& [n, fn] : table)
        if (n == name) return fn;
    return nullptr;
}

}  // namespace velmora::tmpl
