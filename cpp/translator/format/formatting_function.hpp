// The calling convention between the formatter and the formatting functions
// that catalogue entries name.
//
// A formatting function gets one call of its entry as a FormatCall: three
// callbacks (`recurse` renders a sub-expression in a precedence context,
// `p` gives a parameter of the call by name, `ne` tells a given argument
// from an omitted one), the feature container, and how the call was
// written (its stylistic form and chaining operator). The functions that
// print a call the way the user wrote it also get the call's stylistic
// details. A formatting function never parenthesises itself: it states the
// context of each operand and the renderer adds what the precedence rule
// asks for.
//
// A catalogue entry holds its formatting function as a FormattingFunction
// (a plain one, or a factory's product with its configuration bound), as
// the name of a plain one, or as any callable of the host, which is called
// with host callbacks.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"
#include "translator/format/doc.hpp"
#include "translator/format/precedence.hpp"

namespace velmora::format {

class FormatCall {
public:
    virtual ~FormatCall() = default;
    // The document of a sub-expression; without a context it stands where
    // parentheses are never needed.
    virtual Doc recurse(const Value& expr, std::optional<ExprContext> ctx = std::nullopt) const = 0;
    // The parameter of the call; ApplicationException "PARAM-NOT-FOUND".
    virtual Value p(const std::string& name) const = 0;
    // Whether the expression is not the empty expression.
    virtual bool ne(const Value& expr) const = 0;

    Value local_features;  // the container, or None
    std::optional<StylisticFormEnum> stylistic_form;
    std::optional<ChainingOperatorEnum> chaining_operator;
    // Whether credentials (passwords, tokens, authorisation headers) are
    // masked. Only the FORMAT of the user's own text prints them as
    // written; whatever prints a definition for anyone else masks them.
    bool mask_credentials = true;
    // Whether this call stands inside a value printed masked (a property of
    // a connection): a ROW's field named by a credential is masked too.
    bool within_masked = false;

    // The sub-expression with every credential inside it masked: what a
    // connection form prints for an address or a property when credentials
    // are masked. This default masks the text of what `recurse` gives.
    virtual Doc recurse_masked(const Value& expr) const;

    // recurse(p(name), ctx).
    Doc arg(const std::string& name, std::optional<ExprContext> ctx = std::nullopt) const {
        return recurse(p(name), ctx);
    }
    // The item expressions of a list parameter, through the container.
    virtual ValueList items(const Value& expr) const;
};

// The answer of `ne` for a value: false for the empty expression (or an
// object whose is_empty() says so), true otherwise.
bool is_nonempty(const Value& expr);

class FormattingFunction : public Object {
public:
    using Body = std::function<Doc(const FormatCall& call, const Dict& details)>;

    // `name` is the body's name (format_case_when, _binary_op_fmt);
    // `keywords` the configuration a factory bound, for display (a dict or
    // None).
    FormattingFunction(std::string name, bool takes_details, Body body, Value keywords = Value());

    const std::string& name() const { return name_; }
    bool takes_stylistic_details() const { return takes_details_; }
    const Value& keywords() const { return keywords_; }

    // The document of one call; `details` is what the call's feature holds
    // (empty when it holds none) and is read only by the functions that take
    // the details.
    Doc format(const FormatCall& call, const Dict& details) const { return body_(call, details); }

    // The host's calling convention: recurse, p, ne, local_features,
    // stylistic_form, chaining_operator (by position or keyword), and
    // stylistic_details by keyword for the functions that take it. The
    // arguments are checked before the call.
    Value call(const ValueList& args, const Dict& kwargs) const override;

    static constexpr std::string_view arg_label = "a formatting function";
    std::string type_name() const override { return "FormattingFunction"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;

private:
    std::string name_;
    bool takes_details_;
    Body body_;
    Value keywords_;
};
using FormattingFunctionPtr = std::shared_ptr<const FormattingFunction>;

// A FormatCall over callbacks held as values (host callables or engine
// callables): what a formatting function gets when the host calls it.
class CallbackFormatCall : public FormatCall {
public:
    CallbackFormatCall(Value recurse_fn, Value p_fn, Value ne_fn);
    Doc recurse(const Value& expr, std::optional<ExprContext> ctx = std::nullopt) const override;
    Value p(const std::string& name) const override;
    bool ne(const Value& expr) const override;

private:
    Value recurse_fn_, p_fn_, ne_fn_;
};

// The three callbacks of a call as engine callables, for a host function.
Value recurse_callable(const FormatCall& call);
Value p_callable(const FormatCall& call);
Value ne_callable(const FormatCall& call);

// The formatting functions without configuration, made once (helpers_table.cpp).
const std::vector<FormattingFunctionPtr>& plain_formatting_functions();
// The plain formatting function of that name, or null.
FormattingFunctionPtr formatting_function_named(std::string_view name);

// Whether a host callable takes the stylistic details. The host's bindings
// install the answer (a signature read once per callable); without them
// no host callable takes them.
void set_host_details_test(std::function<bool(const Value& fn)> test);

// Calls the formatting function `fn` (see the header comment for what it
// may be) with the call and, when it takes them, the details (an empty map
// stands for none). The result must be a Doc.
Doc call_formatting_function(const Value& fn, const FormatCall& call, const std::shared_ptr<Dict>& details);

}  // namespace velmora::format
