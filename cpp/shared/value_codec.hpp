// Conversion between engine values and the C++ types of the typed core, in
// both directions: what a method parameter, a settable attribute or a host
// argument receives (`from`, which refuses a value of the wrong kind with the
// host's TypeError text) and what a getter or method result gives back
// (`to`). Member tables and the bindings convert through these codecs and
// nothing else, so one C++ type is accepted and refused alike everywhere.
//
// Refusals read "<site> must be <expected>, not <what was given>", where the
// site names the receiver ("serialize() language", "Feature.signature",
// "type text").
//
// The shared codecs cover plain data (texts, integers, booleans, optional
// values, enumeration members, lists, dicts) and engine objects: a reference
// to an engine class is a required argument, a pointer (raw or shared) one
// that may be None. An engine class names itself in refusals through a static
// `arg_label` ("a Type"); other areas add codecs for their own value types by
// specialising `Codec`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// Where a value goes, as refusals name it. `or_none` says that None would
// have been accepted too (the receiver is optional).
struct ArgSite {
    std::string_view label;
    bool or_none = false;
};

// Raises the TypeError "<label> must be <expected>[ or None], not <got>".
[[noreturn]] void refuse_value(const ArgSite& site, std::string_view expected, std::string_view got);
// How a refusal names a value: its type name, and for a text also the text
// itself (a misspelt member name shows what was written).
std::string described(const Value& v);
// "a Type", "an Expr".
std::string with_article(std::string_view noun);

template <class T, class = void>
struct Codec;

template <class T>
inline constexpr bool is_object_class_v = std::is_base_of_v<Object, std::remove_cv_t<T>>;

// The refusal label of an engine class: its `arg_label`, else a generic one.
template <class T>
std::string object_label() {
    if constexpr (requires { T::arg_label; }) return std::string(T::arg_label);
    else return "an engine object";
}

// The object an engine value holds when it is a T, else null.
template <class T>
std::shared_ptr<T> object_as(const Value& v) {
    if (!v.is_object()) return nullptr;
    return std::dynamic_pointer_cast<T>(v.as_object());
}

// ------------------------------------------------------------------ plain data

template <>
struct Codec<Value> {
    static std::string expected() { return "any value"; }
    static Value from(const Value& v, const ArgSite&) { return v; }
    static Value to(const Value& v) { return v; }
};

// A boolean, strictly: the host's True or False.
template <>
struct Codec<bool> {
    static std::string expected() { return "a bool"; }
    static bool from(const Value& v, const ArgSite& site) {
        if (!v.is_bool()) refuse_value(site, expected(), described(v));
        return v.as_bool();
    }
    static Value to(bool b) { return Value(b); }
};

// An integer; a boolean is refused although the host counts it as one.
template <>
struct Codec<int64_t> {
    static std::string expected() { return "an int"; }
    static int64_t from(const Value& v, const ArgSite& site) {
        if (!v.is_int()) refuse_value(site, expected(), described(v));
        return v.as_int();
    }
    static Value to(int64_t i) { return Value(i); }
};

template <>
struct Codec<int> {
    static std::string expected() { return "an int"; }
    static int from(const Value& v, const ArgSite& site) {
        int64_t i = Codec<int64_t>::from(v, site);
        if (i < INT32_MIN || i > INT32_MAX) refuse_value(site, "an int of 32 bits", std::to_string(i));
        return static_cast<int>(i);
    }
    static Value to(int i) { return Value(i); }
};

// A text; an enumeration member passes as its text.
template <>
struct Codec<std::string> {
    static std::string expected() { return "a str"; }
    static std::string from(const Value& v, const ArgSite& site) {
        if (!v.is_text()) refuse_value(site, expected(), described(v));
        return v.as_str();
    }
    static Value to(const std::string& s) { return Value(s); }
};

// A text borrowed from the argument value, which outlives the call.
template <>
struct Codec<std::string_view> {
    static std::string expected() { return "a str"; }
    static std::string_view from(const Value& v, const ArgSite& site) {
        if (!v.is_text()) refuse_value(site, expected(), described(v));
        return v.as_str();
    }
    static Value to(std::string_view s) { return Value(s); }
};

template <class T>
struct Codec<std::optional<T>> {
    static std::string expected() { return Codec<T>::expected() + " or None"; }
    static std::optional<T> from(const Value& v, const ArgSite& site) {
        if (v.is_none()) return std::nullopt;
        return Codec<T>::from(v, ArgSite{site.label, true});
    }
    static Value to(const std::optional<T>& v) { return v ? Codec<T>::to(*v) : Value(); }
};

// A member of a text enumeration, or a text that names one.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string expected() { return with_article(enum_info<E>().name) + " member"; }
    static E from(const Value& v, const ArgSite& site) {
        if (auto e = enum_from_value<E>(v)) return *e;
        refuse_value(site, expected(), described(v));
    }
    static Value to(E e) { return enum_value(e); }
};

// A member of E itself: a text that names one is refused.
template <class E>
struct ExactMember {
    E value;
    operator E() const { return value; }
};

template <class E>
struct Codec<ExactMember<E>> {
    static std::string expected() { return "a member of " + enum_info<E>().name; }
    static ExactMember<E> from(const Value& v, const ArgSite& site) {
        if (!v.is_enum() || v.as_enum().info != &enum_info<E>()) refuse_value(site, expected(), described(v));
        return {static_cast<E>(v.as_enum().index)};
    }
    static Value to(ExactMember<E> e) { return enum_value(e.value); }
};

// A list or tuple; each item converted on its own.
template <class T>
struct Codec<std::vector<T>> {
    static std::string expected() { return "a list"; }
    static std::vector<T> from(const Value& v, const ArgSite& site) {
        if (!v.is_sequence()) refuse_value(site, expected(), described(v));
        const std::string items_label = std::string(site.label) + " items";
        std::vector<T> out;
        out.reserve(v.items().size());
        for (const Value& item : v.items()) out.push_back(Codec<T>::from(item, ArgSite{items_label, false}));
        return out;
    }
    static Value to(const std::vector<T>& items) {
        Value out = Value::list();
        out.items().reserve(items.size());
        for (const T& item : items) out.items().push_back(Codec<T>::to(item));
        return out;
    }
};

// A list and nothing else: a tuple is refused.
template <class T>
struct ListOf {
    std::vector<T> items;
    operator const std::vector<T>&() const { return items; }
};

template <class T>
struct Codec<ListOf<T>> {
    static std::string expected() { return "a list"; }
    static ListOf<T> from(const Value& v, const ArgSite& site) {
        if (!v.is_list()) refuse_value(site, expected(), described(v));
        return {Codec<std::vector<T>>::from(v, site)};
    }
    static Value to(const ListOf<T>& l) { return Codec<std::vector<T>>::to(l.items); }
};

// A pair, given back as a two-item tuple.
template <class A, class B>
struct Codec<std::pair<A, B>> {
    static std::string expected() { return "a tuple of two items"; }
    static std::pair<A, B> from(const Value& v, const ArgSite& site) {
        if (!v.is_sequence() || v.items().size() != 2) refuse_value(site, expected(), described(v));
        return {Codec<A>::from(v.items()[0], site), Codec<B>::from(v.items()[1], site)};
    }
    static Value to(const std::pair<A, B>& p) { return Value::tuple({Codec<A>::to(p.first), Codec<B>::to(p.second)}); }
};

// The items of a list or tuple, unchecked; given back as a new list.
template <>
struct Codec<ValueList> {
    static std::string expected() { return "a list"; }
    static ValueList from(const Value& v, const ArgSite& site) {
        if (!v.is_sequence()) refuse_value(site, expected(), described(v));
        return v.items();
    }
    static Value to(const ValueList& items) { return Value::list(items); }
};

// A dict, shared and not copied; null stands for None.
template <>
struct Codec<std::shared_ptr<Dict>> {
    static std::string expected() { return "a dict or None"; }
    static std::shared_ptr<Dict> from(const Value& v, const ArgSite& site) {
        if (v.is_none()) return nullptr;
        if (!v.is_dict()) refuse_value(ArgSite{site.label, true}, "a dict", described(v));
        return v.dict_ptr();
    }
    static Value to(const std::shared_ptr<Dict>& d) { return d ? Value(d) : Value(); }
};

// ------------------------------------------------------------------ engine objects

// A shared engine object that may be None.
template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<is_object_class_v<T>>> {
    using Plain = std::remove_cv_t<T>;
    static std::string expected() { return object_label<Plain>() + " or None"; }
    static std::shared_ptr<T> from(const Value& v, const ArgSite& site) {
        if (v.is_none()) return nullptr;
        if (auto o = object_as<Plain>(v)) return o;
        refuse_value(ArgSite{site.label, true}, object_label<Plain>(), described(v));
    }
    static Value to(const std::shared_ptr<T>& o) {
        if (!o) return Value();
        return Value(std::static_pointer_cast<Object>(std::const_pointer_cast<Plain>(o)));
    }
};

// A borrowed engine object that may be None; the argument value keeps it alive.
template <class T>
struct Codec<T*, std::enable_if_t<is_object_class_v<T>>> {
    using Plain = std::remove_cv_t<T>;
    static std::string expected() { return object_label<Plain>() + " or None"; }
    static T* from(const Value& v, const ArgSite& site) {
        if (v.is_none()) return nullptr;
        if (v.is_object())
            if (auto* o = dynamic_cast<Plain*>(v.as_object().get())) return o;
        refuse_value(ArgSite{site.label, true}, object_label<Plain>(), described(v));
    }
};

// An engine object that must be given.
template <class T>
struct Required {
    std::shared_ptr<T> ptr;
    T& operator*() const { return *ptr; }
    T* operator->() const { return ptr.get(); }
    operator std::shared_ptr<T>() const { return ptr; }
};

template <class T>
struct Codec<Required<T>> {
    using Plain = std::remove_cv_t<T>;
    static std::string expected() { return object_label<Plain>(); }
    static Required<T> from(const Value& v, const ArgSite& site) {
        if (auto o = object_as<Plain>(v)) return {o};
        refuse_value(site, expected(), described(v));
    }
    static Value to(const Required<T>& r) { return Codec<std::shared_ptr<T>>::to(r.ptr); }
};

// ------------------------------------------------------------------ parameters

// How a declared C++ parameter type receives its argument: `Held` is what
// the converted argument is kept in during the call, `pass` hands it over.
// A reference to an engine class is a required argument.
template <class A, class = void>
struct ParamCodec {
    using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
    using Held = Plain;
    static std::string expected() { return Codec<Plain>::expected(); }
    static Held load(const Value& v, const ArgSite& site) { return Codec<Plain>::from(v, site); }
    static A pass(Held& held) {
        if constexpr (std::is_lvalue_reference_v<A>) return held;
        else return std::move(held);
    }
};

template <class A>
struct ParamCodec<A, std::enable_if_t<std::is_reference_v<A> && is_object_class_v<std::remove_reference_t<A>>>> {
    using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
    using Held = std::shared_ptr<Plain>;
    static std::string expected() { return object_label<Plain>(); }
    static Held load(const Value& v, const ArgSite& site) { return Codec<Required<Plain>>::from(v, site).ptr; }
    static A pass(Held& held) { return *held; }
};

// A typed value as an engine value.
template <class T>
Value as_value(const T& v) {
    return Codec<T>::to(v);
}

// The engine value of a C++ result.
template <class R>
Value result_value(R&& r) {
    using Plain = std::remove_cv_t<std::remove_reference_t<R>>;
    static_assert(!is_object_class_v<Plain>, "give engine objects back by shared pointer");
    return Codec<Plain>::to(std::forward<R>(r));
}

}  // namespace velmora
