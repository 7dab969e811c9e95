// Member tables: what an engine class shows of itself to templates and to the
// host. Each class declares its attributes and methods once, in one static
// table built at first use; `Object::get_attr` and `Object::call_method` read
// it, the template engine resolves a member once per expression node and
// keeps the entry, and the bindings make the host's properties and methods
// from the same entries. A member added to a table therefore reaches
// templates and the host alike.
//
// Argument binding (by position or keyword, defaults, missing, surplus and
// repeated arguments) happens in Member::call, with the host's TypeError
// texts; each argument then goes through the codec of its C++ parameter type
// (value_codec.hpp). Nothing else in the engine binds arguments by name.
//
// Declaring a table, in the class's .cpp file:
//
//   const MemberTable& Expr::member_table() {
//       static const MemberTable table(
//           MemberTableBuilder<Expr>("Expr")
//               .attribute("kind", &Expr::kind)                      // getter
//               .attribute("value", &Expr::value).shares_state()     // the object's own list
//               .method("is_identifier", &Expr::is_identifier)       // no parameters
//               .method("get_type", &Expr::get_type, {param("local_features", Value())})
//               .method("set_type", &Expr::set_type, {param("type")})  // required
//               .writable("stylistic_details", &Expr::stylistic_details));  // a data member
//       return table;
//   }
//   const MemberTable* Expr::members() const { return &member_table(); }
//
// Getters, setters and methods are member functions, data members or
// lambdas taking the object first; their C++ parameter and result types pick
// the codecs. A derived class passes its base's table to the builder and
// inherits its entries (the derived entry wins on a name clash).
//
// A class with a table must not also override get_attr or call_method: the
// template engine reads the table directly.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/value.hpp"
#include "shared/value_codec.hpp"

namespace velmora {

class MemberTable;

// One parameter of a method.
struct Param {
    std::string name;
    std::optional<Value> default_value;  // none: the argument is required
    bool keyword_only = false;
    bool rest = false;  // takes the remaining positional arguments, as a tuple
};

// A required parameter.
Param param(std::string name);
// An optional parameter and its default.
Param param(std::string name, Value default_value);
// An optional parameter that can only be given by keyword.
Param keyword(std::string name, Value default_value);
// The remaining positional arguments (the host's *args).
Param rest(std::string name);

enum class MemberKind { Attribute, Method };

class Member {
public:
    using Getter = std::function<Value(const Object&)>;
    using Setter = std::function<void(Object&, const Value&)>;
    using Body = std::function<Value(Object&, ValueList&)>;

    const std::string& name() const { return name_; }
    MemberKind kind() const { return kind_; }
    bool is_method() const { return kind_ == MemberKind::Method; }
    // The table this entry is in (a derived class's table holds copies of
    // its base's entries).
    const MemberTable& table() const { return *table_; }
    // Whether the entry comes from a base class's table.
    bool inherited() const { return inherited_; }
    const std::vector<Param>& params() const { return params_; }
    // Whether the value given is the object's own container, so that
    // changing it changes the object (the host then gets a live view).
    bool shares_state() const { return shares_state_; }
    bool writable() const { return static_cast<bool>(setter_); }

    // An attribute's value; for a method, the method bound to `self`.
    Value get(const Object& self) const;
    // Sets an attribute; AttributeError when it is read-only.
    void set(Object& self, const Value& value) const;
    // Calls a method with the arguments bound to its parameters; for an
    // attribute, calls the attribute's value.
    Value call(Object& self, const ValueList& args, const Dict& kwargs) const;
    // The same with `args` a list of the caller's own, which the call may
    // change: positional arguments alone are bound in it, without a list of
    // the call's own.
    Value call_with(Object& self, ValueList& args, const Dict& kwargs) const;
    // The arguments bound to the parameters, defaults filled in.
    ValueList bind(const ValueList& args, const Dict& kwargs) const;

private:
    template <class C>
    friend class MemberTableBuilder;
    friend class MemberTableBuilderBase;
    friend class MemberTable;

    std::string name_;
    MemberKind kind_ = MemberKind::Attribute;
    const MemberTable* table_ = nullptr;
    bool inherited_ = false;
    bool shares_state_ = false;
    std::vector<Param> params_;
    Getter getter_;
    Setter setter_;
    Body body_;
};

class MemberTableBuilderBase;

class MemberTable {
public:
    // Takes the entries of a finished builder.
    explicit MemberTable(MemberTableBuilderBase& builder);
    explicit MemberTable(MemberTableBuilderBase&& builder) : MemberTable(builder) {}
    MemberTable(const MemberTable&) = delete;
    MemberTable& operator=(const MemberTable&) = delete;

    // The class name, as error texts and the host show it.
    const std::string& class_name() const { return class_name_; }
    // The entry called `name`, or null.
    const Member* find(std::string_view name) const;
    // Every entry, in declaration order (a base's entries first).
    const std::vector<Member>& entries() const { return entries_; }
    // The attributes in declaration order: a record's fields.
    const std::vector<const Member*>& fields() const { return fields_; }

private:
    std::string class_name_;
    std::vector<Member> entries_;
    std::vector<const Member*> fields_;
    std::unordered_map<std::string_view, const Member*> index_;
};

// ------------------------------------------------------------------ building

class MemberTableBuilderBase {
public:
    MemberTableBuilderBase(std::string class_name, const MemberTable* base);

protected:
    friend class MemberTable;
    // Adds or replaces the entry of that name; returns it.
    Member& add(std::string name, MemberKind kind);
    Member& last();
    // "method()" or "Class.attribute": how refusals name a receiver.
    std::string method_site(const std::string& method, const std::string& param) const;
    std::string attribute_site(const std::string& attribute) const;

    std::string class_name_;
    std::vector<Member> entries_;
    size_t last_ = 0;  // the entry declared last
};

namespace member_detail {

// The shape of a callable: the object it takes first and its other parameters.
template <class F>
struct Signature : Signature<decltype(&F::operator())> {};

template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> {  // a member function, or a lambda's call operator
    using Result = R;
    using Args = std::tuple<A...>;
    using Self = const C&;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
    using Self = C&;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class S, class... A>
struct Signature<R (*)(S, A...)> {  // a function taking the object first
    using Result = R;
    using Args = std::tuple<S, A...>;
    using Self = S;
};

template <class F>
inline constexpr bool is_member_function_v = std::is_member_function_pointer_v<F>;

// The parameters after the object, and the object's type: a member function
// takes the object implicitly, a lambda or function as its first parameter.
template <class F, bool IsMemberFunction = is_member_function_v<F>>
struct Shape {
    using Params = typename Signature<F>::Args;
    using Self = std::remove_reference_t<typename Signature<F>::Self>;
};
template <class F, class Tuple>
struct ShapeFromArgs;
template <class F, class First, class... Rest>
struct ShapeFromArgs<F, std::tuple<First, Rest...>> {
    using Params = std::tuple<Rest...>;
    using Self = std::remove_reference_t<First>;
};
template <class F>
struct Shape<F, false> : ShapeFromArgs<F, typename Signature<F>::Args> {};

template <class F>
struct Callable {
    using Params = typename Shape<F>::Params;
    using Result = typename Signature<F>::Result;
};

template <class C, class F, class... Held>
decltype(auto) apply_to(F& fn, C& self, Held&&... held) {
    if constexpr (std::is_member_function_pointer_v<F>) return (self.*fn)(std::forward<Held>(held)...);
    else return fn(self, std::forward<Held>(held)...);
}

// Runs `fn` on `self` with the bound arguments converted to its parameter types.
template <class C, class F, class Params, size_t... I>
Value run(F& fn, C& self, ValueList& bound, const std::vector<std::string>& sites, std::index_sequence<I...>) {
    std::tuple<typename ParamCodec<std::tuple_element_t<I, Params>>::Held...> held{
        ParamCodec<std::tuple_element_t<I, Params>>::load(bound[I], ArgSite{sites[I]})...};
    using R = typename Callable<F>::Result;
    if constexpr (std::is_void_v<R>) {
        apply_to(fn, self, ParamCodec<std::tuple_element_t<I, Params>>::pass(std::get<I>(held))...);
        return Value();
    } else {
        return result_value(apply_to(fn, self, ParamCodec<std::tuple_element_t<I, Params>>::pass(std::get<I>(held))...));
    }
}

// The class a callable's object parameter names (const or not).
template <class F>
using SelfOf = typename Shape<std::remove_cv_t<F>>::Self;

}  // namespace member_detail

template <class C>
class MemberTableBuilder : public MemberTableBuilderBase {
public:
    explicit MemberTableBuilder(std::string class_name, const MemberTable* base = nullptr)
        : MemberTableBuilderBase(std::move(class_name), base) {}

    // A read-only attribute. `getter`: a member function without
    // parameters, a data member, or a callable taking the object.
    template <class G>
    MemberTableBuilder& attribute(std::string name, G getter) {
        add(std::move(name), MemberKind::Attribute).getter_ = make_getter(getter);
        return *this;
    }

    // A settable attribute; `setter` takes the object and the new value
    // (converted to its C++ type), or is a data member.
    template <class G, class S>
    MemberTableBuilder& attribute(std::string name, G getter, S setter) {
        Member& m = add(name, MemberKind::Attribute);
        m.getter_ = make_getter(getter);
        m.setter_ = make_setter(setter, attribute_site(name));
        return *this;
    }

    // A data member the host may read and write.
    template <class T>
    MemberTableBuilder& writable(std::string name, T C::*field) {
        return attribute(std::move(name), field, field);
    }

    // A method. `fn`: a member function, or a callable taking the object
    // first; `params` names its other parameters in order.
    template <class F>
    MemberTableBuilder& method(std::string name, F fn, std::vector<Param> params = {}) {
        using Info = member_detail::Callable<F>;
        using Params = typename Info::Params;
        constexpr size_t arity = std::tuple_size_v<Params>;
        if (params.size() != arity) throw std::logic_error(class_name_ + "." + name + ": parameters do not match");
        std::vector<std::string> sites;
        for (const Param& p : params) sites.push_back(method_site(name, p.name));
        Member& m = add(std::move(name), MemberKind::Method);
        m.params_ = std::move(params);
        m.body_ = [fn, sites = std::move(sites)](Object& self, ValueList& bound) mutable -> Value {
            using Self = member_detail::SelfOf<F>;
            return member_detail::run<Self, F, Params>(fn, static_cast<Self&>(self), bound, sites,
                                                       std::make_index_sequence<std::tuple_size_v<Params>>{});
        };
        return *this;
    }

    // The last entry gives the object's own container.
    MemberTableBuilder& shares_state() {
        last().shares_state_ = true;
        return *this;
    }

private:
    template <class G>
    static Member::Getter make_getter(G getter) {
        if constexpr (std::is_member_object_pointer_v<G>) {
            return [getter](const Object& self) { return result_value(static_cast<const C&>(self).*getter); };
        } else {
            using Self = member_detail::SelfOf<G>;
            return [getter](const Object& self) {
                return result_value(member_detail::apply_to(getter, static_cast<const Self&>(self)));
            };
        }
    }

    template <class S>
    static Member::Setter make_setter(S setter, std::string site) {
        if constexpr (std::is_member_object_pointer_v<S>) {
            using T = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<C&>().*setter)>>;
            return [setter, site](Object& self, const Value& v) {
                static_cast<C&>(self).*setter = Codec<T>::from(v, ArgSite{site});
            };
        } else {
            using Params = typename member_detail::Callable<S>::Params;
            static_assert(std::tuple_size_v<Params> == 1, "a setter takes the object and the value");
            using A = std::tuple_element_t<0, Params>;
            using Self = member_detail::SelfOf<S>;
            return [setter, site](Object& self, const Value& v) mutable {
                auto held = ParamCodec<A>::load(v, ArgSite{site});
                member_detail::apply_to(setter, static_cast<Self&>(self), ParamCodec<A>::pass(held));
            };
        }
    }
};

// The value of `name` on `self` through its table: an attribute's value or a
// bound method. False when the class has no such member.
bool read_member(const Object& self, std::string_view name, Value& out);

}  // namespace velmora
