/*
 * Reads, compares, prints and clones the expression nodes that feature parameters are made of. A
 * typed getter decides from the node's kind, from what its value holds or from both, and a
 * mismatch ends in an ApplicationException whose code belongs to that getter. plain_model_value
 * and to_dict call each other until a whole tree is plain data. A clone starts as a blank node, is
 * recorded in the memo and only then filled through copy_common_into.
 */
#include "datamodel/expr_and_features/expr.hpp"

#include <charconv>
#include <functional>
#include <typeinfo>

#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// Marked noreturn so that a getter can end in this call without a return after it. The message
// carries the getter's name and the node's repr.
[[noreturn]] void refuse(const Expr& e, const char* code, const std::string& getter, const std::string& what) {
    throw ApplicationException(code, getter + ": expr=" + e.repr() + " " + what);
}

// None and an empty dict both mean no formatting hints; equals relies on this to treat them alike.
bool empty_details(const Value& v) { return v.is_none() || (v.is_dict() && v.as_dict().empty()); }

}  // namespace

// Model objects are tried first, then containers; whatever is left is returned as it is.
// Expressions and features go through their own to_dict, which comes back here for what they hold.
Value plain_model_value(const Value& v) {
    if (auto e = expr_of_value(v)) return e->to_dict();
    if (auto f = feature_of_value(v)) return f->to_dict();
    if (auto t = type_from_value(v)) return Value(t->serialize(LanguageEnum::OLVEX));
    if (v.is_sequence()) {
        // A tuple stays a tuple and a list a list; the result is a new container, so filling it
        // leaves the source untouched.
        Value out = v.is_tuple() ? Value::tuple() : Value::list();
        out.items().reserve(v.items().size());
        for (const auto& item : v.items()) out.items().push_back(plain_model_value(item));
        return out;
    }
    if (v.is_dict()) {
        Value out = Value::dict();
        Dict& dict = out.as_dict();
        dict.reserve(v.as_dict().size());
        // Keys are kept unconverted and are already distinct in the source, so each pair can be
        // appended without a lookup.
        for (const auto& [k, val] : v.as_dict().items()) dict.append_new(k, plain_model_value(val));
        return out;
    }
    return v;
}

Expr* expr_in_value(const Value& v) {
    if (!v.is_object()) return nullptr;
    Object* object = v.as_object().get();
    if (!object) return nullptr;
    // Read for every parameter of every feature, many times a request: the
    // expression classes themselves are recognised by their exact type (a
    // cast across the object's two bases costs far more); anything else
    // takes the general cast.
    const std::type_info& type = typeid(*object);
    if (type == typeid(IdentifierExpr)) return static_cast<IdentifierExpr*>(object);
    if (type == typeid(LiteralExpr)) return static_cast<LiteralExpr*>(object);
    if (type == typeid(ArrayExpr)) return static_cast<ArrayExpr*>(object);
    if (type == typeid(EmptyExpr)) return static_cast<EmptyExpr*>(object);
    // Reached by any other class: a further subclass of Expr is still found, and an object that is
    // no expression gives null.
    return dynamic_cast<Expr*>(object);
}

ExprPtr expr_of_value(const Value& v) {
    Expr* expr = expr_in_value(v);
    // Shares the ownership of the object that holds it.
    return expr ? ExprPtr(v.as_object(), expr) : nullptr;
}

ExprPtr require_expr(const Value& v, std::string_view what) {
    auto e = expr_of_value(v);
    if (!e) throw TypeError(std::string(what) + " must be an Expr, not " + v.type_name());
    return e;
}

Value Expr::get_value() const { return value_; }

// The test is on the kind, not on the value: a text literal holding the same characters is
// refused.
std::string Expr::get_value_identifier() const {
    if (!is_identifier()) refuse(*this, "EXPR-IS-NOT-AN-IDENTIFIER", "get_value_identifier", "is not an identifier.");
    return value_.as_str();
}

std::string Expr::get_value_str() const {
    if (value_.is_text()) return value_.as_str();
    if (value_.is_number()) return py_str(value_);
    refuse(*this, "EXPR-VALUE-IS-NOT-STR", "get_value_str", "does not hold a text.");
}

int64_t Expr::get_value_int() const {
    if (value_.is_int()) return value_.as_int();
    if (value_.is_str()) {
        const std::string& s = value_.as_str();
        int64_t out = 0;
        // from_chars accepts no leading plus sign, so one is stepped over: "+12" is read from the
        // 1 and gives 12.
        const char* first = s.data() + (!s.empty() && s[0] == '+' ? 1 : 0);
        auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), out);
        // The whole text must be used up: "12a" stops at the a and is refused. An empty text or a
        // number beyond 64 bits sets ec and is refused too.
        if (ec == std::errc() && ptr == s.data() + s.size() && first != ptr) return out;
    }
    refuse(*this, "EXPR-VALUE-IS-NOT-INT", "get_value_int", "does not hold an integer.");
}

bool Expr::get_value_bool() const {
    if (value_.is_bool()) return value_.as_bool();
    // Only the two words count, in any letter case: "TRUE" gives true, while "yes" falls through
    // to the refusal.
    if (value_.is_str()) {
        std::string lower = to_lower(value_.as_str());
        if (lower == "true") return true;
        if (lower == "false") return false;
    }
    refuse(*this, "EXPR-VALUE-IS-NOT-BOOL", "get_value_bool", "does not hold a boolean.");
}

TypePtr Expr::get_value_type() const {
    if (TypePtr t = type_from_value(value_)) return t;
    refuse(*this, "EXPR-VALUE-IS-NOT-TYPE", "get_value_type", "does not hold a type.");
}

// A feature held by the value wins, and the container is not asked. Otherwise the text is looked
// up by name, so an identifier is refused both when no container is given and when the container
// lacks the name.
FeaturePtr Expr::get_value_feature(const LocalFeatures* local_features) const {
    if (auto f = feature_of_value(value_)) return f;
    if (local_features && (is_identifier() || (is_literal() && value_.is_text()))) {
        if (auto f = local_features->get(value_.as_str())) return f;
    }
    refuse(*this, "EXPR-VALUE-IS-NOT-FEATURE", "get_value_feature", "does not hold a feature.");
}

// Needs no container: the name is taken from the held feature or from the text itself, whether or
// not such a feature exists.
std::string Expr::get_value_feature_name() const {
    if (auto f = feature_of_value(value_)) return f->name;
    if ((is_identifier() || is_literal()) && value_.is_text()) return value_.as_str();
    refuse(*this, "EXPR-VALUE-IS-NOT-FEATURE-NAME", "get_value_feature_name", "does not name a feature.");
}

Value Expr::get_inner_exprs(const LocalFeatures*) const {
    if (is_array()) return value_;
    // Made anew on each call, so appending to it does not change the empty node.
    if (is_empty()) return Value::list();
    refuse(*this, "EXPR-HAS-NO-INNER-EXPRS", "get_inner_exprs", "is not an array.");
}

Value Expr::get_inner_values(const LocalFeatures* local_features) const {
    Value out = Value::list();
    for (const auto& item : get_inner_exprs(local_features).items()) {
        // The constructor checks only the elements it is given; later ones can be appended through
        // elements() unchecked, so each is checked again here.
        auto e = require_expr(item, "an array element");
        // Arrays come first so that nesting is kept: the elements a, 5 and [b], with a and b
        // identifiers, give ["a", 5, ["b"]].
        if (e->is_array()) out.items().push_back(e->get_inner_values(local_features));
        else if (e->is_identifier() || feature_of_value(e->value_)) out.items().push_back(Value(e->get_value_feature_name()));
        else out.items().push_back(e->value_);
    }
    return out;
}

TypePtr Expr::get_type(const LocalFeatures* local_features) const {
    if (is_identifier() && local_features) {
        // A feature that is missing or has no type yet does not end the search: the node's own
        // type is tried next, then the fallback.
        if (auto f = local_features->get(value_.as_str()); f && f->feature_type) return f->feature_type;
    }
    if (type_) return type_;
    return is_empty() ? empty_type() : unknown_type();
}

// A node without a type gives None here, not the UNKNOWN or EMPTY that get_type would report.
Value Expr::to_dict() const {
    return make_dict({{"kind", enum_value(kind())},
                      {"value", plain_model_value(value_)},
                      {"type", type_ ? Value(type_->serialize(LanguageEnum::OLVEX)) : Value()}});
}

std::string Expr::to_json() const { return sorted_pretty_json(to_dict()); }

// The empty node leaves out its value, as in EmptyExpr(type=None).
std::string Expr::repr() const {
    std::string out = type_name() + "(";
    if (!is_empty()) out += "value=" + py_repr(value_) + ", ";
    out += "type=" + (type_ ? type_->repr() : std::string("None")) + ")";
    return out;
}

const MemberTable& Expr::member_table() {
    // Built once: every attribute read or method call on an expression asks
    // for the table, so nothing is made before the built table is returned.
    static const MemberTable table = [] {
        // Defaults to None, so the methods that take it can also be called without a container. In
        // the table below, kind and value have no setter; type and stylistic_details do.
        const Param local_features = param("local_features", Value());
        return MemberTable(
        MemberTableBuilder<Expr>("Expr")
            .attribute("kind", &Expr::kind)
            .attribute("value", &Expr::value).shares_state()
            .attribute("type", &Expr::type, &Expr::set_type)
            .attribute("stylistic_details", &Expr::stylistic_details,
                       [](Expr& e, std::shared_ptr<Dict> details) { e.stylistic_details = Codec<std::shared_ptr<Dict>>::to(details); })
            .shares_state()
            .method("is_identifier", &Expr::is_identifier)
            .method("is_literal", &Expr::is_literal)
            .method("is_array", &Expr::is_array)
            .method("is_row", &Expr::is_row)
            .method("is_empty", &Expr::is_empty)
            .method("is_not_empty", &Expr::is_not_empty)
            .method("get_value", &Expr::get_value).shares_state()
            .method("get_value_identifier", &Expr::get_value_identifier)
            .method("get_value_str", &Expr::get_value_str)
            .method("get_value_int", &Expr::get_value_int)
            .method("get_value_bool", &Expr::get_value_bool)
            .method("get_value_type", &Expr::get_value_type)
            .method("get_value_feature", &Expr::get_value_feature, {local_features})
            .method("get_value_feature_name", &Expr::get_value_feature_name)
            .method("get_inner_exprs", &Expr::get_inner_exprs, {local_features}).shares_state()
            .method("get_inner_values", &Expr::get_inner_values, {local_features})
            .method("get_type", &Expr::get_type, {local_features})
            .method("set_type", &Expr::set_type, {param("type")})
            .method("to_dict", &Expr::to_dict)
            .method("to_json", &Expr::to_json));
    }();
    return table;
}

// Kind, class, value and type must all agree. The details are compared last, after the case where
// neither node has any: None against an empty dict is equal.
bool Expr::equals(const Object& other) const {
    auto* o = dynamic_cast<const Expr*>(&other);
    if (!o || o->kind() != kind() || o->type_name() != type_name()) return false;
    if (!(o->value_ == value_) || !types_equal(o->type_, type_)) return false;
    if (empty_details(stylistic_details) && empty_details(o->stylistic_details)) return true;
    return stylistic_details == o->stylistic_details;
}

// Type and details are left out: nodes differing only there share a hash and are told apart by
// equals. A value that cannot be hashed leaves the kind alone to decide.
size_t Expr::hash() const {
    size_t h = std::hash<int>{}(static_cast<int>(kind()));
    if (value_.hashable()) h = h * 1000003u ^ value_.hash();
    return h;
}

// Overwrites whatever the blank node was built with. The type is shared as it stands, while the
// details are a dict that can be changed in place and so need their own copy.
void Expr::copy_common_into(Expr& target, DeepCopyMemo& memo) const {
    target.value_ = velmora::deep_copy(value_, memo);
    target.type_ = type_;
    target.stylistic_details = velmora::deep_copy(stylistic_details, memo);
}

Value IdentifierExpr::deep_copy(DeepCopyMemo& memo) const {
    // The name comes with the copied value: not copied twice.
    auto out = std::make_shared<IdentifierExpr>(std::string());
    memo.remember(memo_identity(), out);
    copy_common_into(*out, memo);
    return Value(out);
}

Value LiteralExpr::deep_copy(DeepCopyMemo& memo) const {
    auto out = std::make_shared<LiteralExpr>(Value(), nullptr);
    // Must come before the fields are copied: a literal may hold a feature whose parameters lead
    // back to this literal, and that path has to find this copy instead of starting another.
    memo.remember(memo_identity(), out);
    copy_common_into(*out, memo);
    return Value(out);
}

// The base starts with no value, and value_ is set only once every element has passed, so a
// refused list never becomes a node.
ArrayExpr::ArrayExpr(Value elements, TypePtr type) : Expr(Value(), std::move(type)) {
    if (!elements.is_sequence())
        throw TypeError("ArrayExpr value must be a list of Expr, not " + elements.type_name());
    for (const auto& item : elements.items()) require_expr(item, "ArrayExpr element");
    // A given list is kept, so the caller's later appends show in the node; a tuple is turned into
    // a new list because the node must be able to grow.
    value_ = elements.is_tuple() ? Value::list(elements.items()) : elements;
}

Value ArrayExpr::deep_copy(DeepCopyMemo& memo) const {
    // The default empty list is only a placeholder; copy_common_into replaces it with the copied
    // elements.
    auto out = std::make_shared<ArrayExpr>();
    memo.remember(memo_identity(), out);
    copy_common_into(*out, memo);
    return Value(out);
}

Value EmptyExpr::deep_copy(DeepCopyMemo& memo) const {
    auto out = std::make_shared<EmptyExpr>();
    memo.remember(memo_identity(), out);
    copy_common_into(*out, memo);
    return Value(out);
}

}  // namespace velmora
