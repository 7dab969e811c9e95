// The record that every check and inference handler of one feature works
// on: the feature under inference, its function, the request's container and
// the target language; how a handler builds its answer (`r`) and how checks
// raise user errors located in the query text (`raise_user_exception`).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/type_unification.hpp"

namespace velmora::inference {

// How a feature's type was obtained: a handler's answer is
// "<FUNCTION>.custom.<type in Olvex>", a static match
// "<FUNCTION>.<PARAM FAMILIES...>.<RESULT FAMILY>".
using Signature = std::string;

// What a handler answers: the output type and its signature text.
struct InferenceAnswer {
    TypePtr type;
    Signature signature;
};
// No value: the handler does not answer for the function.
using MaybeAnswer = std::optional<InferenceAnswer>;

class InferenceContext : public Object {
    // The texts of a context the host makes; the engine's contexts read the
    // caller's (see Borrowed). Before the members that refer to them.
    const std::string own_feature_name_;
    const std::string own_function_;

public:
    // `owner` keeps the container alive when the context is made by the host.
    InferenceContext(std::string feature_name, std::string function, FeaturePtr feature,
                     LocalFeatures& local_features, std::optional<LanguageEnum> language,
                     LocalFeaturesPtr owner = nullptr);
    // A context that reads the name and the function where the caller keeps
    // them: both must outlive it (the engine's contexts live for one call,
    // over the feature they carry and a name the caller holds).
    struct Borrowed {};
    InferenceContext(Borrowed, const std::string& feature_name, const std::string& function, FeaturePtr feature,
                     LocalFeatures& local_features, std::optional<LanguageEnum> language);
    InferenceContext(const InferenceContext&) = delete;
    InferenceContext& operator=(const InferenceContext&) = delete;

    const std::string& feature_name;
    const std::string& function;
    const FeaturePtr feature;
    LocalFeatures& local_features;
    // The container's target language; none when it carries none.
    const std::optional<LanguageEnum> language;

    // The answer for `output_type`: refused for a function declared STATIC
    // ("FUNCTION-INFERENCE-MODE-CONFLICT"), a missing type
    // ("OUTPUT-TYPE-NOT-TYPE") and an unknown one ("OUTPUT-TYPE-UNKNOWN").
    InferenceAnswer r(const TypePtr& output_type) const;
    // The same for a value that should hold a type ("OUTPUT-TYPE-NOT-TYPE"
    // with the value's printed form when it holds none).
    InferenceAnswer r(const Value& output_type) const;
    // A type of a derived class, as a type.
    template <class X>
        requires std::is_base_of_v<Type, X>
    InferenceAnswer r(const std::shared_ptr<const X>& output_type) const {
        return r(TypePtr(output_type));
    }

    // Raises the UserException, located on the parameter's argument when a
    // parameter is named (non-empty), else on the feature, with the
    // extension "feature_name".
    [[noreturn]] void raise_user_exception(const std::string& code, const std::string& message,
                                           std::string_view param_name = {}) const;
    // raise_user_exception without a parameter, as a callable for the
    // operations that report through one.
    UnifyRaiseFn raiser() const;

    // Refuses a literal integer 0 for the parameter with `error_code`; an
    // omitted argument passes when `allow_empty`.
    void require_param_nonzero(const std::string& param_name, const std::string& error_code,
                               bool allow_empty = false) const;

    // --- reading the call
    // The argument bound to the parameter ("PARAM-NOT-FOUND" when none).
    ExprPtr param(std::string_view name) const;
    // Its type, looking through identifiers to the features they name.
    TypePtr param_type(std::string_view name) const;
    // The type an expression reports itself (through the container).
    TypePtr own_type(const Expr& expr) const;
    // The type of an expression as the feature lookup gives it.
    TypePtr expr_type(const Expr& expr) const;
    // The element expressions of an array-shaped argument.
    std::vector<ExprPtr> inner_exprs(const ExprPtr& expr) const;
    // Whether the argument was left out (or names an EMPTY feature).
    bool is_empty_arg(const Expr& expr) const;
    // Whether the host made the context (its feature may then differ from
    // the one the container holds under the name, which the reads follow).
    bool made_by_host() const { return owner_ != nullptr; }

    static constexpr std::string_view arg_label = "an InferenceContext";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "InferenceContext"; }
    std::string repr() const override;

private:
    LocalFeaturesPtr owner_;
};

// The type in the query language.
std::string olvex(const Type& type);
inline std::string olvex(const TypePtr& type) { return type ? olvex(*type) : std::string("None"); }
// A type's debugging text, "None" for none.
std::string type_repr(const TypePtr& type);

// A source function and the fixed type of its result.
struct SourceFunction {
    std::string name;
    TypePtr output_type;
    friend bool operator==(const SourceFunction& a, const SourceFunction& b) {
        return a.name == b.name && types_equal(a.output_type, b.output_type);
    }
};

// The stand-in argument with which expected forms are rendered: it prints as
// its label and is never empty.
class PlaceholderExpr : public Object {
public:
    explicit PlaceholderExpr(std::string label) : label_(std::move(label)) {}
    const std::string& label() const { return label_; }
    bool is_empty() const { return false; }

    static constexpr std::string_view arg_label = "a _PlaceholderExpr";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "_PlaceholderExpr"; }
    std::string repr() const override;

private:
    std::string label_;
};

}  // namespace velmora::inference
