/*
 * Turns a builder's declarations into a finished member table, and serves lookups, reads, writes
 * and calls from it. A builder starts from copies of the base table's entries, and the MemberTable
 * constructor moves its list out and points the entries at their new home. A call then runs from
 * the found entry through bind(), which lays the arguments out in one slot per parameter, to the
 * stored body. Bound methods and the name index keep plain pointers to entries, so a table has to
 * outlive whatever was obtained from it.
 */
#include "shared/members.hpp"

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

// ------------------------------------------------------------------ codecs

void refuse_value(const ArgSite& site, std::string_view expected, std::string_view got) {
    // With label "get() key", expected "a str" and got "int" the text reads "get() key must be a
    // str, not int"; a site that accepts None adds " or None" before the comma.
    std::string message(site.label);
    message += " must be ";
    message += expected;
    if (site.or_none) message += " or None";
    message += ", not ";
    message += got;
    throw TypeError(message);
}

std::string described(const Value& v) {
    if (v.is_str()) return v.type_name() + ": " + py_repr(v);
    return v.type_name();
}

// Goes by the first letter alone: "int" gives "an int", "str" gives "a str", and an empty noun
// gives "a ".
std::string with_article(std::string_view noun) {
    const bool vowel = !noun.empty() && std::string_view("AEIOUaeiou").find(noun[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(noun);
}

// ------------------------------------------------------------------ parameters

Param param(std::string name) { return Param{std::move(name), std::nullopt, false, false}; }
Param param(std::string name, Value default_value) {
    return Param{std::move(name), std::move(default_value), false, false};
}
Param keyword(std::string name, Value default_value) {
    return Param{std::move(name), std::move(default_value), true, false};
}
Param rest(std::string name) { return Param{std::move(name), std::nullopt, false, true}; }

// ------------------------------------------------------------------ Member

namespace {

// A method taken from an object without calling it.
class BoundMember final : public Object {
public:
    // Shares ownership of the object, so a method taken from it stays callable after other
    // references are gone; the entry itself is not owned.
    BoundMember(std::shared_ptr<Object> self, const Member* member) : self_(std::move(self)), member_(member) {}
    std::string type_name() const override { return "function"; }
    std::string repr() const override { return "<function " + member_->name() + ">"; }
    Value call(const ValueList& args, const Dict& kwargs) const override { return member_->call(*self_, args, kwargs); }
    // Each read of a method makes a new BoundMember, so equality compares the entry and the
    // identity of the object: two reads from one object are equal, reads from two equal objects
    // are not.
    bool equals(const Object& other) const override {
        auto* o = dynamic_cast<const BoundMember*>(&other);
        return o && o->member_ == member_ && o->self_ == self_;
    }

private:
    std::shared_ptr<Object> self_;
    const Member* member_;
};

}  // namespace

Value Member::get(const Object& self) const {
    if (kind_ == MemberKind::Attribute) return getter_(self);
    // The object must already be owned by a shared_ptr, or shared_from_this() throws. The const is
    // cast away because bodies take a mutable object.
    auto bound = std::const_pointer_cast<Object>(self.shared_from_this());
    return Value(std::make_shared<BoundMember>(std::move(bound), this));
}

void Member::set(Object& self, const Value& value) const {
    if (!setter_)
        throw AttributeError("attribute '" + name_ + "' of '" + table_->class_name() + "' objects is not writable");
    setter_(self, value);
}

namespace {

// Which parameters a call gave: one bit each for the usual handful, without
// an allocation per call.
class GivenSet {
public:
    // Indices 0 to 63 fit in bits_; a larger count fills more_, whose being non-empty is what
    // selects it in the other methods, since shifting a 64-bit value by 64 or more is undefined.
    explicit GivenSet(size_t count) {
        if (count > 64) more_.assign(count, false);
    }
    bool operator[](size_t i) const { return more_.empty() ? (bits_ >> i) & 1 : more_[i]; }
    void set(size_t i) {
        if (more_.empty())
            bits_ |= uint64_t{1} << i;
        else
            more_[i] = true;
    }

private:
    uint64_t bits_ = 0;
    std::vector<bool> more_;
};

}  // namespace

// The result has one slot per parameter, in declaration order. For parameters (a, b=2), the call
// (1, b=3) gives [1, 3] and the call (1) gives [1, 2].
ValueList Member::bind(const ValueList& args, const Dict& kwargs) const {
    ValueList bound(params_.size());
    GivenSet given(params_.size());
    size_t positional = 0;  // parameters that take positional arguments
    while (positional < params_.size() && !params_[positional].keyword_only && !params_[positional].rest) ++positional;
    const bool has_rest = positional < params_.size() && params_[positional].rest;
    if (args.size() > positional && !has_rest)
        throw TypeError(name_ + "() takes " + std::to_string(positional) + " positional arguments but " +
                        std::to_string(args.size()) + " were given");
    for (size_t i = 0; i < std::min(args.size(), positional); ++i) {
        bound[i] = args[i];
        given.set(i);
    }
    // The rest slot is filled even without surplus arguments, with an empty tuple, so it is never
    // reported missing. For (a, *more), the arguments 1, 2, 3 give [1, (2, 3)].
    if (has_rest) {
        ValueList more;
        for (size_t i = positional; i < args.size(); ++i) more.push_back(args[i]);
        bound[positional] = Value::tuple(std::move(more));
        given.set(positional);
    }
    // A rest parameter is skipped in the name search, so its name is refused as an unexpected
    // keyword. The given check catches a parameter already filled by position.
    for (const auto& [k, v] : kwargs.items()) {
        const std::string& key = k.as_str();
        size_t i = 0;
        while (i < params_.size() && (params_[i].name != key || params_[i].rest)) ++i;
        if (i == params_.size()) throw TypeError(name_ + "() got an unexpected keyword argument '" + key + "'");
        if (given[i]) throw TypeError(name_ + "() got multiple values for argument '" + key + "'");
        bound[i] = v;
        given.set(i);
    }
    for (size_t i = 0; i < params_.size(); ++i) {
        if (given[i]) continue;
        if (!params_[i].default_value)
            throw TypeError(name_ + "() missing 1 required positional argument: '" + params_[i].name + "'");
        bound[i] = *params_[i].default_value;
    }
    return bound;
}

Value Member::call(Object& self, const ValueList& args, const Dict& kwargs) const {
    if (kind_ == MemberKind::Attribute) {
        // Holding the value in a local keeps the callable alive during the call, even if the call
        // replaces the attribute on the object.
        Value fn = getter_(self);
        if (!fn.is_object()) throw TypeError("'" + fn.type_name() + "' object is not callable");
        return fn.as_object()->call(args, kwargs);
    }
    ValueList bound = bind(args, kwargs);
    return body_(self, bound);
}

Value Member::call_with(Object& self, ValueList& args, const Dict& kwargs) const {
    if (kind_ == MemberKind::Method && kwargs.empty() && args.size() <= params_.size()) {
        // Bound as bind() binds them when each argument meets a positional
        // parameter and every parameter left has a default; anything else
        // (and each refusal) takes the general binding.
        bool positional_only = true;
        // The whole list is checked before args is touched, so the fallback to call() still sees
        // the arguments as they came. For (a, b=2) and args [1], a takes the argument and b has a
        // default, so args grows to [1, 2].
        for (size_t i = 0; i < params_.size() && positional_only; ++i) {
            const Param& p = params_[i];
            positional_only = !p.rest && (i < args.size() ? !p.keyword_only : p.default_value.has_value());
        }
        if (positional_only) {
            for (size_t i = args.size(); i < params_.size(); ++i) args.push_back(*params_[i].default_value);
            return body_(self, args);
        }
    }
    return call(self, args, kwargs);
}

// ------------------------------------------------------------------ MemberTable

MemberTableBuilderBase::MemberTableBuilderBase(std::string class_name, const MemberTable* base)
    : class_name_(std::move(class_name)) {
    if (!base) return;
    entries_ = base->entries();
    // Marks the copies only; the base's own entries stay as they were.
    for (Member& m : entries_) m.inherited_ = true;
}

// A redeclared name keeps its old position, so a derived entry sits where the base's was.
// Assigning a fresh Member drops the old getter, setter, parameters and inherited mark. The
// returned reference holds only until the next add(), which may reallocate the list.
Member& MemberTableBuilderBase::add(std::string name, MemberKind kind) {
    last_ = 0;
    while (last_ < entries_.size() && entries_[last_].name_ != name) ++last_;
    if (last_ == entries_.size()) entries_.emplace_back();
    Member& m = entries_[last_];
    m = Member();
    m.name_ = std::move(name);
    m.kind_ = kind;
    return m;
}

Member& MemberTableBuilderBase::last() {
    if (last_ >= entries_.size()) throw std::logic_error(class_name_ + ": no member declared yet");
    return entries_[last_];
}

std::string MemberTableBuilderBase::method_site(const std::string& method, const std::string& param) const {
    return method + "() " + param;
}

std::string MemberTableBuilderBase::attribute_site(const std::string& attribute) const {
    return class_name_ + "." + attribute;
}

// Empties the builder, so it can make one table only. The index keys are views of the names inside
// entries_ and its values point at those elements, so the list must not grow or be reordered
// afterwards.
MemberTable::MemberTable(MemberTableBuilderBase& builder)
    : class_name_(std::move(builder.class_name_)), entries_(std::move(builder.entries_)) {
    index_.reserve(entries_.size());
    for (Member& m : entries_) {
        m.table_ = this;
        index_.emplace(m.name_, &m);
        if (m.kind_ == MemberKind::Attribute) fields_.push_back(&m);
    }
}

const Member* MemberTable::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

// When it returns false, `out` is left unchanged; a method comes back bound, through Member::get.
bool read_member(const Object& self, std::string_view name, Value& out) {
    const MemberTable* table = self.members();
    if (!table) return false;
    const Member* m = table->find(name);
    if (!m) return false;
    out = m->get(self);
    return true;
}

}  // namespace velmora
