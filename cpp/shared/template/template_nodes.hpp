// The compiled form of a template: a tree of statements and expressions that
// is built once and rendered many times. Nodes are immutable after
// compilation, so one tree may be rendered by several threads at once.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/value.hpp"

namespace velmora {
class Member;
}

namespace velmora::tmpl {

struct Ctx;
struct BuiltinMethod;

// What a member name resolved to on the last object an expression node saw:
// the entry of a member table, or a method of a plain data kind. The next
// object of the same class (kind) uses it without a lookup by name; another
// class looks the name up again. Safe to share between threads rendering
// one tree.
struct MemberCache {
    mutable std::atomic<const velmora::Member*> member{nullptr};
    mutable std::atomic<const BuiltinMethod*> builtin{nullptr};
};

struct Expr {
    int line = 0;
    // Levels of the tree this node tops: 1 for a leaf. The parser refuses
    // trees taller than kMaxNestingDepth, which bounds every recursion over
    // one expression (evaluation, destruction).
    int height = 1;
    virtual ~Expr() = default;
    // The expression's value: a reference either to storage that outlives
    // the call (a constant, a variable) or to `tmp`, which receives a
    // computed result.
    virtual const Value& eval(Ctx& c, Value& tmp) const = 0;
    // Appends the value's printed form to `out`. Nodes that find their value
    // inside a container write it from there, without a copy: nothing else
    // is evaluated between the lookup and the write.
    virtual void write(Ctx& c, std::string& out) const;
    // The value's truth, as an if, an inline if or a loop filter tests it:
    // nodes whose truth needs no value (a comparison, a test, `not`, a
    // loop's first or last) answer without making one.
    virtual bool truth(Ctx& c) const;
    // The value as an owned copy, moved out of the temporary when possible.
    Value value(Ctx& c) const {
        Value tmp;
        const Value& r = eval(c, tmp);
        if (&r == &tmp) return tmp;
        return r;
    }
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt {
    int line = 0;
    virtual ~Stmt() = default;
    virtual void exec(Ctx& c, std::string& out) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Body = std::vector<StmtPtr>;

// ----------------------------------------------------------------- expressions

struct ConstExpr : Expr {
    Value constant;
    const Value& eval(Ctx& c, Value& tmp) const override;
    bool truth(Ctx& c) const override;
    void write(Ctx& c, std::string& out) const override;
};

struct NameExpr : Expr {
    int id = 0;
    std::string name;
    Value undefined;  // what an unbound name evaluates to
    // Set when nothing in the template binds the name: it is then looked up
    // among the parameters and globals alone, past every frame.
    bool context_only = false;
    const Value& eval(Ctx& c, Value& tmp) const override;
    void write(Ctx& c, std::string& out) const override;
};

struct ListExpr : Expr {
    std::vector<ExprPtr> items;
    bool tuple = false;
    const Value& eval(Ctx& c, Value& tmp) const override;
};

struct DictExpr : Expr {
    std::vector<std::pair<ExprPtr, ExprPtr>> items;
    const Value& eval(Ctx& c, Value& tmp) const override;
};

enum class LoopAttr { None, Index, Index0, Revindex, Revindex0, First, Last, Length, Depth, Depth0, Previtem, Nextitem };

struct GetattrExpr : Expr {
    ExprPtr object;
    std::string name;
    Value key;                     // the name as a dict key
    bool dict_method = false;      // a method name of dicts, which hides the item
    LoopAttr loop_attr = LoopAttr::None;
    MemberCache cache;
    const Value& eval(Ctx& c, Value& tmp) const override;
    void write(Ctx& c, std::string& out) const override;
    bool truth(Ctx& c) const override;

private:
    const Value& of_object(const Value& obj, Value& tmp) const;
};

// Only ever the key of a subscript.
struct SliceExpr : Expr {
    ExprPtr start, stop, step;
    const Value& eval(Ctx& c, Value& tmp) const override;
};

struct GetitemExpr : Expr {
    ExprPtr object;
    ExprPtr key;
    const SliceExpr* slice = nullptr;  // set when the key is a slice
    const Value& eval(Ctx& c, Value& tmp) const override;
    void write(Ctx& c, std::string& out) const override;
};

struct CallArgs {
    std::vector<ExprPtr> args;
    std::vector<std::pair<Value, ExprPtr>> kwargs;  // keys are texts
    ExprPtr dyn_args;
    ExprPtr dyn_kwargs;
    // Set at compile time when every argument is a positional constant,
    // as in join(', ') or p('expr'): the call then needs no evaluation.
    bool constant = false;
    ValueList constant_args;
    // Set at compile time when the call passes keyword arguments.
    bool keywords = false;
    // For each positional argument that is a name, the name, else null: its
    // value is stored, and is copied into the argument list as it is. Set by
    // seal(); an argument added after it is taken as any other.
    std::vector<const NameExpr*> arg_names;

    // The positional arguments: `constant_args`, or `storage` filled in.
    // Keyword arguments go to `out_kwargs`, which only a call that passes
    // some needs.
    const ValueList& evaluate(Ctx& c, ValueList& storage, Dict* out_kwargs) const;
    void seal();
};

struct CallExpr : Expr {
    ExprPtr callee;
    CallArgs args;
    const Value& eval(Ctx& c, Value& tmp) const override;
    void write(Ctx& c, std::string& out) const override;
};

// obj.name(...): calls the method without materialising a bound method.
struct MethodCallExpr : Expr {
    ExprPtr object;
    std::string name;
    CallArgs args;
    MemberCache cache;
    // Set for x.append(one positional argument): on a list, the item is
    // appended without going through the list's method table.
    bool appends_one = false;
    const Value& eval(Ctx& c, Value& tmp) const override;
    // The call on an object already evaluated.
    const Value& call_on(Ctx& c, const Value& obj, Value& tmp) const;
};

using FilterFn = Value (*)(const Value& subject, const ValueList& args, const Dict& kwargs);
using TestFn = bool (*)(const Value& subject, const ValueList& args, const Dict& kwargs);
// A filter whose printed result is written straight into the output.
using FilterWriteFn = void (*)(std::string& out, const Value& subject, const ValueList& args, const Dict& kwargs);

struct FilterExpr : Expr {
    ExprPtr subject;
    FilterFn fn = nullptr;
    FilterWriteFn writer = nullptr;  // when the filter has one
    CallArgs args;
    const Value& eval(Ctx& c, Value& tmp) const override;
    void write(Ctx& c, std::string& out) const override;
};

struct TestExpr : Expr {
    ExprPtr subject;
    TestFn fn = nullptr;
    CallArgs args;
    const Value& eval(Ctx& c, Value& tmp) const override;
    bool truth(Ctx& c) const override;
};

enum class UnaryOp { Not, Neg, Pos };

struct UnaryExpr : Expr {
    UnaryOp op = UnaryOp::Not;
    ExprPtr operand;
    const Value& eval(Ctx& c, Value& tmp) const override;
    bool truth(Ctx& c) const override;
};

enum class BinOp { Add, Sub, Mul, Div, FloorDiv, Mod, Pow };

struct BinaryExpr : Expr {
    BinOp op = BinOp::Add;
    ExprPtr left, right;
    const Value& eval(Ctx& c, Value& tmp) const override;
};

struct ConcatExpr : Expr {
    std::vector<ExprPtr> items;
    // For each item, the text it always is (a text constant), else null:
    // those are appended without evaluating anything.
    std::vector<const std::string*> texts;
    // For each item that is a name, the name, else null. Set when every
    // item is a text constant or a name, which reading runs no code.
    std::vector<const NameExpr*> names;
    size_t size_hint = 0;  // the texts of its constants and a few bytes for each other item
    const Value& eval(Ctx& c, Value& tmp) const override;
    void write(Ctx& c, std::string& out) const override;
};

struct LogicalExpr : Expr {
    bool is_and = true;
    ExprPtr left, right;
    const Value& eval(Ctx& c, Value& tmp) const override;
};

enum class CmpOp { Eq, Ne, Lt, Le, Gt, Ge, In, NotIn };

struct CompareExpr : Expr {
    ExprPtr first;
    std::vector<std::pair<CmpOp, ExprPtr>> rest;
    const Value& eval(Ctx& c, Value& tmp) const override;
    bool truth(Ctx& c) const override;
};

// `a if test else b`; without else, a false test gives an undefined value.
struct CondExpr : Expr {
    ExprPtr test, then, otherwise;
    Value undefined;
    const Value& eval(Ctx& c, Value& tmp) const override;
    void write(Ctx& c, std::string& out) const override;
};

// ------------------------------------------------------------------ statements

struct OutputStmt : Stmt {
    struct Part {
        std::string text;
        ExprPtr expr;  // null for a piece of template text
    };
    std::vector<Part> parts;
    void exec(Ctx& c, std::string& out) const override;
};

struct Target {
    enum class Kind { Name, Tuple, NamespaceAttr } kind = Kind::Name;
    int id = 0;
    std::string name;
    std::string attr;
    std::vector<Target> items;
};

struct ForStmt : Stmt {
    Target target;
    ExprPtr iter;
    ExprPtr filter;
    Body body;
    Body else_body;
    int loop_id = -1;  // the symbol `loop` when the body uses it
    // Set when the loop is `for k, v in x.items()` with neither a filter nor
    // `loop`: over a dict, the pairs are then assigned without building the
    // list of tuples that items() returns.
    const MethodCallExpr* items_call = nullptr;
    void exec(Ctx& c, std::string& out) const override;
};

struct IfStmt : Stmt {
    std::vector<std::pair<ExprPtr, Body>> branches;
    Body else_body;
    void exec(Ctx& c, std::string& out) const override;
};

struct AssignStmt : Stmt {
    Target target;
    ExprPtr value;
    void exec(Ctx& c, std::string& out) const override;
};

struct AppliedFilter {
    FilterFn fn = nullptr;
    CallArgs args;
};

// {% set x %}...{% endset %}, optionally through filters.
struct AssignBlockStmt : Stmt {
    Target target;
    std::vector<AppliedFilter> filters;
    Body body;
    void exec(Ctx& c, std::string& out) const override;
};

struct MacroDef {
    std::string name;
    int id = 0;  // the symbol of the macro's name
    std::vector<int> param_ids;
    std::vector<std::string> param_names;
    std::vector<Value> param_keys;
    std::vector<ExprPtr> defaults;  // for the last defaults.size() parameters
    Body body;
    int varargs_id = -1;  // set when the body reads `varargs`
    int kwargs_id = -1;   // set when the body reads `kwargs`
};

struct MacroStmt : Stmt {
    int id = 0;
    std::shared_ptr<const MacroDef> def;
    void exec(Ctx& c, std::string& out) const override;
};

// include / import / from-import / extends: no template can be loaded by name.
struct LoadTemplateStmt : Stmt {
    ExprPtr name;
    bool ignore_missing = false;
    void exec(Ctx& c, std::string& out) const override;
};

// A whole compiled template.
struct Program {
    Body body;
    std::vector<std::string> names;  // symbol table: id -> name
    std::vector<Value> name_keys;    // the same names as values, for lookups
    size_t text_size = 0;            // bytes of template data, a lower bound for the output
    // Whether a macro is defined anywhere in it: only a macro keeps a hold
    // on its rendering, which then has to be shared.
    bool defines_macros = false;
};

}  // namespace velmora::tmpl
