/*
 * Renders an expression as a layout document without recursion. ExpressionRenderer starts a
 * RenderRun, which takes pending expressions off a stack, turns each into a document and puts that
 * into the expression's slot. Where a document needs a sub-expression, the `recurse` callback
 * queues it and returns an empty slot at once, so the builders for calls and chains work with
 * parts whose text is not known yet. When the stack is empty, `resolve` rebuilds the document
 * without slots. The run also tracks the features being expanded on the path from the root, which
 * is how a cyclic definition is found.
 */
#include "translator/format/expression_renderer.hpp"

#include <unordered_map>

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/types.hpp"
#include "parser/query_text.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/format/helpers.hpp"
#include "translator/sql/literal_rendering.hpp"

namespace velmora::format {

// ------------------------------------------------------------------ small pieces

namespace {

// Empty stands alike for details that are no dict, a missing key and a value that is not text, so
// callers have one case to test.
std::string detail_text(const Value& details, const char* key) {
    if (!details.is_dict()) return {};
    const Value* v = details.as_dict().get(Value(key));
    return v && v->is_text() ? v->as_str() : std::string();
}

const char* chaining_text(std::optional<ChainingOperatorEnum> op) {
    if (op == ChainingOperatorEnum::ARROW) return " -> ";
    if (op == ChainingOperatorEnum::PIPE) return " |> ";
    return ".";
}

// Head and opening parenthesis share a Text, so no break can part them. With head f and arguments
// aaaa and bbbb the flat form takes 13 columns; in 10 it breaks, with the arguments on indented
// lines and the closing parenthesis back at the outer indentation, since the last softline sits
// outside the indent.
Doc call_layout(const std::string& head, const std::vector<Doc>& args) {
    return group(cat(text(head + "("), indent(cat(softline(), join_with_comma_line(args))), softline(), text(")")));
}

}  // namespace

Doc quote_identifier(const std::string& identifier, const Value& stylistic_details) {
    const std::string style = detail_text(stylistic_details, "quote_style");
    if (style == "DOUBLE_QUOTE") return text("\"" + identifier + "\"");
    if (style == "BACKTICK") return text("`" + identifier + "`");
    // A clause may hold a name the parser recorded without its quotes (WHERE
    // "select"): bare, a reserved word would not read back as a name.
    return text(written_name(identifier));
}

// Apart from the backtick style, the recorded spelling wins over one made from the value. All
// three sources go through `shown`, so masking applies whichever is used.
Doc literal_doc(const ExprPtr& literal, bool mask) {
    const Value& details = literal->stylistic_details;
    auto shown = [mask](std::string s) { return text(mask ? mask_credentials_in_text(s) : std::move(s)); };
    if (detail_text(details, "quote_style") == "BACKTICK")
        return shown("`" + py_str(literal->get_value()) + "`");
    std::string written = detail_text(details, "literal_text");
    if (!written.empty()) return shown(std::move(written));
    return shown(display_literal_token(Value(literal), LanguageEnum::OLVEX));
}

// A dotted name is quoted as a whole: a.b becomes "a.b".
std::string display_function_name(const std::string& name) {
    return name.find('.') != std::string::npos ? "\"" + name + "\"" : name;
}

// An unknown function and a failed lookup both give an empty list instead of an error; the
// builders then write name() without arguments.
std::vector<std::string> function_positions(const std::string& function_name) {
    try {
        if (auto entry = get_function_config(function_name)) return entry->positions;
    } catch (const std::exception&) {
    }
    return {};
}

// The order of `positions` becomes the argument order. A parameter whose lookup throws one of the
// two caught errors is left out, as is one that `ne` rejects; other errors pass through.
std::vector<Doc> collect_args(const std::vector<std::string>& positions, const FormatCall& call) {
    std::vector<Doc> args;
    for (const std::string& position : positions) {
        Value e;
        try {
            e = call.p(position);
        } catch (const ApplicationException&) {
            continue;
        } catch (const KeyError&) {
            continue;
        }
        if (!call.ne(e)) continue;
        ExprPtr expr = expr_of_value(e);
        if (expr && expr->is_array()) {
            // An array is spread: a parameter holding x and y gives two arguments, without the
            // ARRAY[...] that rendering it as a whole would write.
            for (const Value& item : call.items(e)) args.push_back(call.recurse(item));
        } else {
            args.push_back(call.recurse(e));
        }
    }
    return args;
}

Doc build_functional(const std::string& function_name, const std::vector<std::string>& positions,
                     const FormatCall& call) {
    const std::string name = display_function_name(function_name);
    std::vector<Doc> args = collect_args(positions, call);
    // This counts arguments, not their text, which may still be in unfilled slots. A single Text
    // leaves no softline that could break between the parentheses.
    if (args.empty()) return text(name + "()");
    return call_layout(name, args);
}

// The first position is the receiver, the others are arguments: positions a, b, c with ARROW and
// the name F give a -> F(b, c). The receiver is looked up outside the catch of `collect_args`, so
// an error there reaches the caller.
Doc build_chained(const std::string& function_name, std::optional<ChainingOperatorEnum> chaining_operator,
                  const std::vector<std::string>& positions, const FormatCall& call) {
    const std::string name = display_function_name(function_name);
    if (positions.empty()) return text(name + "()");
    Doc receiver = call.recurse(call.p(positions.front()));
    std::vector<Doc> args = collect_args(std::vector<std::string>(positions.begin() + 1, positions.end()), call);
    if (args.empty()) return group(cat(receiver, text(chaining_text(chaining_operator)), text(name + "()")));
    return group(cat(receiver, text(chaining_text(chaining_operator)), text(name + "("),
                     indent(cat(softline(), join_with_comma_line(args))), softline(), text(")")));
}

// ------------------------------------------------------------------ a feature's definition

namespace {

// Connects a formatting function to one feature and to the running rendering. It keeps references
// to the feature and the callback, so it must not outlive the `build_function_doc` call that makes
// it.
class FeatureFormatCall : public FormatCall {
public:
    FeatureFormatCall(const Feature& feature, const RecurseFn& recurse, const FeatureLookup* lookup)
        : feature_(feature), recurse_(recurse), lookup_(lookup) {}
    Doc recurse(const Value& expr, std::optional<ExprContext> ctx = std::nullopt) const override {
        return recurse_(expr, ctx, false);
    }
    Doc recurse_masked(const Value& expr) const override { return recurse_(expr, std::nullopt, true); }
    Value p(const std::string& name) const override { return Value(feature_param(feature_, name)); }
    bool ne(const Value& expr) const override { return is_nonempty(expr); }
    ValueList items(const Value& expr) const override {
        return lookup_ ? lookup_->get_inner_exprs_universal(expr) : FormatCall::items(expr);
    }

private:
    const Feature& feature_;
    const RecurseFn& recurse_;
    const FeatureLookup* lookup_;
};

// These forms have no default layout: without a formatting function they are an error. A missing
// form gives false, so after a true result the form may be dereferenced.
bool is_operator_like(std::optional<StylisticFormEnum> form) {
    return form == StylisticFormEnum::OPERATOR || form == StylisticFormEnum::KEYWORD ||
           form == StylisticFormEnum::SPECIAL;
}

[[noreturn]] void no_formatting_function(const std::string& function_name, StylisticFormEnum form) {
    throw ValueError("Function '" + function_name + "' has stylistic_form=" + enum_name(form) +
                     " but no formatting_function \u2014 add one to its FunctionConfig");
}

}  // namespace

// The cases run from special to general, and their order matters: literal, alias and parameter are
// settled before the form picks a layout, calls and chains are written from `positions`, and the
// rest goes to the configured formatting function, with the call layout as fallback. Config and
// precedence are looked up by `function_name`; `display` is what gets printed.
Doc build_function_doc(const std::string& identifier, const std::string& function_name,
                       std::optional<StylisticFormEnum> stylistic_form, const Feature& feature,
                       const Value& local_features, const RecurseFn& recurse, const ExprContext& parent_ctx,
                       const FunctionDocOptions& options) {
    const std::vector<std::string> positions = function_positions(function_name);
    std::shared_ptr<Dict> details = feature.stylistic_details ? feature.stylistic_details.peek() : std::make_shared<Dict>();
    const Prec own_level = function_precedence(function_name);
    const Value* original = details->get(Value("original_function_name"));
    const std::string display = original && original->is_text() ? original->as_str() : function_name;

    FeatureFormatCall call(feature, recurse, options.lookup);
    call.local_features = local_features;
    call.mask_credentials = options.mask_credentials;
    call.within_masked = options.within_masked;
    call.stylistic_form = stylistic_form;
    call.chaining_operator = feature.chaining_operator;

    // A feature with no recorded form is judged by its function instead, hence VALUE here and
    // ALIAS below.
    if (stylistic_form == StylisticFormEnum::LITERAL || (!stylistic_form && function_name == "VALUE")) {
        if (ExprPtr value = feature.param("value")) return call.recurse(Value(value));
        throw ValueError("Feature '" + feature.name + "' is written as a literal but has no 'value' parameter");
    }
    if (!stylistic_form && function_name == "ALIAS") return call.arg("feature");
    // A statement's positional parameter is written back as it was read.
    if (function_name == "INPUT_PARAMETER") return cat(text("$"), call.arg("position"));
    if (stylistic_form == StylisticFormEnum::IDENTIFIER) return text(identifier);
    const bool chained = stylistic_form == StylisticFormEnum::CHAINED_OPERATOR ||
                         stylistic_form == StylisticFormEnum::CHAINED_FUNCTION;
    if (stylistic_form == StylisticFormEnum::FUNCTION || chained) {
        // Written by its formatting function even in call or chain form, so the entry is required
        // here, while the lookup further down tolerates a failure.
        if (function_name == "POTENTIAL_MACRO_OR_UDF") {
            auto entry = require_function_config(function_name);
            if (entry->formatting_function.is_none()) no_formatting_function(function_name, *stylistic_form);
            return call_formatting_function(entry->formatting_function, call, details);
        }
        if (chained) return build_chained(display, feature.chaining_operator, positions, call);
        return build_functional(display, positions, call);
    }
    ConstFunctionConfigPtr entry;
    try {
        entry = get_function_config(function_name);
    } catch (const std::exception&) {
        entry = nullptr;
    }
    if (entry && !entry->formatting_function.is_none()) {
        Doc d = call_formatting_function(entry->formatting_function, call, details);
        // Precedence parentheses are added here alone; the literals, names, calls and chains
        // returned above do without them.
        if (needs_parens(own_level, parent_ctx)) return group(cat(text("("), d, text(")")));
        return d;
    }
    if (is_operator_like(stylistic_form)) no_formatting_function(function_name, *stylistic_form);
    return build_functional(display, positions, call);
}

// ------------------------------------------------------------------ the iterative run

namespace {

// One rendering: a stack of pending sub-expressions, each with the slot its
// document goes into. A sub-expression's children are rendered after it, so
// the names of the inline features being expanded on the way down from the
// root are known at every step (the cycle test).
class RenderRun {
public:
    RenderRun(const FeatureLookup& lookup, bool mask_credentials)
        : lookup_(lookup), mask_credentials_(mask_credentials) {}

    // A run object serves one call: the root must be work 0, and works_ is not cleared. Its parent
    // of -1 ends the climb in `finish`.
    Doc run(const Value& node, bool top_level, const ExprContext& ctx) {
        auto root = std::make_shared<SlotDoc>();
        works_.push_back({root, node, top_level, ctx, -1, 0, false, {}});
        stack_.push_back(0);
        while (!stack_.empty()) {
            const int index = stack_.back();
            stack_.pop_back();
            step(index);
        }
        return resolve(root);
    }

private:
    struct Work {
        std::shared_ptr<SlotDoc> slot;
        Value node;
        bool top_level;
        ExprContext ctx;
        int parent;
        // Children whose whole subtrees are not finished yet.
        size_t pending;
        bool mask;              // credentials in the literals below are masked
        std::string expanding;  // the inline feature this work expands
    };

    // Queues a sub-expression of the work being rendered and returns its slot, still empty. With
    // `top_level` false, a feature below the root is expanded only if its name is a generated one.
    // The mask is inherited, so passing false cannot unmask anything under a masked work.
    Doc child(const Value& expr, std::optional<ExprContext> ctx, bool mask) {
        auto slot = std::make_shared<SlotDoc>();
        const bool masked = mask || works_[current_].mask;
        works_.push_back({slot, expr, false, ctx.value_or(CTX_ROOT), current_, 0, masked, {}});
        children_.push_back(static_cast<int>(works_.size() - 1));
        return slot;
    }

    void step(int index) {
        current_ = index;
        children_.clear();
        // Copies: rendering adds works, which may move the vector's elements.
        const Value node = works_[index].node;
        const ExprContext ctx = works_[index].ctx;
        Doc doc = render_one(node, works_[index].top_level, ctx, works_[index].mask);
        works_[index].slot->fill(std::move(doc));
        works_[index].pending = children_.size();
        // Pushed in reverse, so the first child's whole subtree is done before the next sibling
        // starts: with children 1 and 2, and 3 under 1, the order is 1, 3, 2. The cycle test needs
        // this, as a feature used in one sibling must be released before the next begins.
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) stack_.push_back(*it);
        if (children_.empty()) finish(index);
    }

    // Climbs as long as the finished work was its parent's last open child. In a chain 0, 1, 2 the
    // end of 2 takes the count of 1 to zero, which finishes 1 and then 0. A feature thus stays
    // active until everything under its expansion is done.
    void finish(int index) {
        while (index >= 0) {
            Work& w = works_[index];
            if (!w.expanding.empty()) --active_[w.expanding];
            const int parent = w.parent;
            if (parent < 0 || --works_[parent].pending > 0) return;
            index = parent;
        }
    }

    Doc render_one(const Value& node, bool top_level, const ExprContext& ctx, bool mask) {
        if (node.is_list()) throw ValueError("node=" + py_repr(node) + " should not be a list");
        ExprPtr expr = expr_of_value(node);
        if (!expr) throw ValueError("node=" + py_repr(node) + " must be an Expr, not " + node.type_name());
        if (expr->is_array()) {
            std::vector<Doc> items;
            // Items get no context from here, so `child` gives them CTX_ROOT; the brackets and
            // commas already delimit them.
            for (const Value& item : lookup_.get_inner_exprs_universal(node))
                items.push_back(child(item, std::nullopt, false));
            return group(cat(text("ARRAY["), indent(cat(softline(), join_with_comma_line(items))), softline(),
                             text("]")));
        }
        if (expr->is_empty()) return EMPTY();
        if (expr->is_literal()) return literal_doc(expr, mask);
        if (!expr->is_identifier())
            throw ValueError("node=" + py_repr(node) + " should be either a LITERAL or IDENTIFIER");
        const std::string name = expr->get_value_identifier();
        // Chooses between a name and a definition: a feature is written out when it is the
        // top-level node or has a generated name, and anything else stays a name.
        if (!lookup_.is_feature(name) || !(top_level || is_generated_feature_name(name)))
            return quote_identifier(name, expr->stylistic_details);
        FeaturePtr feature = lookup_.get_feature(name);
        // Above 0 while an expansion of this feature is open on the path from the root. If F uses
        // G and G uses F, both written out, the second F finds 1 and throws. The same feature in
        // two sibling arguments passes, since the first use is released by then.
        if (active_[name] > 0)
            throw ApplicationException("FORMAT-CYCLE-DETECTED",
                                       "Feature " + py_repr_string(name) +
                                           " is part of its own definition and cannot be written out.");
        ++active_[name];
        // Tells `finish` which count to take back; without it the next use of the feature would
        // look like a cycle.
        works_[current_].expanding = name;
        const RecurseFn recurse = [this](const Value& e, std::optional<ExprContext> c, bool m) {
            return child(e, c, m);
        };
        return build_function_doc(name, feature->function, feature->stylistic_form, *feature,
                                  Value(lookup_.local_features()), recurse, ctx, {&lookup_, mask_credentials_, mask});
    }

    // The document with every slot replaced by its contents, normalised as
    // if the contents had been there from the start.
    static Doc resolve(const Doc& root) {
        // Rebuilt documents by original node, so a node reached twice is rebuilt once. The plain
        // pointers stay valid because `root` keeps the original alive.
        std::unordered_map<const DocNode*, Doc> done;
        auto get = [&done](const Doc& d) -> Doc { return d->has_slot() ? done.at(d.get()) : d; };
        struct Frame {
            const DocNode* node;
            bool expanded;
        };
        std::vector<Frame> stack{{root.get(), false}};
        while (!stack.empty()) {
            Frame& f = stack.back();
            const DocNode* n = f.node;
            if (!n->has_slot() || done.count(n)) {
                stack.pop_back();
                continue;
            }
            // The first visit pushes the children that hold slots and leaves this frame under
            // them; the second builds the node from their results in `done`. The flag is set
            // before the pushes, which may move the frames and leave `f` dangling.
            if (!f.expanded) {
                f.expanded = true;
                if (n->kind() == DocKind::Concat) {
                    for (const Doc& part : n->parts())
                        if (part->has_slot()) stack.push_back({part.get(), false});
                } else if (n->contents() && n->contents()->has_slot()) {
                    stack.push_back({n->contents().get(), false});
                }
                continue;
            }
            stack.pop_back();
            Doc out;
            switch (n->kind()) {
                case DocKind::Slot: out = n->contents() ? get(n->contents()) : EMPTY(); break;
                case DocKind::Concat: {
                    std::vector<Doc> parts;
                    parts.reserve(n->parts().size());
                    for (const Doc& part : n->parts()) parts.push_back(get(part));
                    // Joining again flattens what the slots hid: a Text f( and a slot holding
                    // Concat(a, b) become one Concat of f(, a and b, and a slot that turned out
                    // EMPTY disappears.
                    out = concat(parts);
                    break;
                }
                case DocKind::Group: out = group(get(n->contents())); break;
                case DocKind::Indent: out = indent(get(n->contents())); break;
                default: out = nullptr; break;
            }
            done.emplace(n, std::move(out));
        }
        return get(root);
    }

    const FeatureLookup& lookup_;
    const bool mask_credentials_;
    std::vector<Work> works_;
    std::vector<int> stack_;
    std::vector<int> children_;
    int current_ = -1;
    // Open expansions by feature name; the count is 0 or 1, as a second one throws.
    std::unordered_map<std::string, int> active_;
};

}  // namespace

ExpressionRenderer::ExpressionRenderer(LocalFeaturesPtr local_features, bool mask_credentials)
    : lookup_(std::move(local_features)), mask_credentials_(mask_credentials) {}

// The state lives in a run made for this call, so an exception leaves nothing behind in the
// renderer and calls do not affect one another.
Doc ExpressionRenderer::render(const Value& node, bool top_level, const ExprContext& ctx) const {
    RenderRun run(lookup_, mask_credentials_);
    return run.run(node, top_level, ctx);
}

Value ExpressionRenderer::call(const ValueList& args, const Dict& kwargs) const {
    if (args.size() != 1)
        throw TypeError("jexpr_fn() takes 1 positional argument but " + std::to_string(args.size()) + " were given");
    bool top_level = false;
    ExprContext ctx = CTX_ROOT;
    for (const auto& [key, value] : kwargs.items()) {
        const std::string& k = key.as_str();
        if (k == "top_level") {
            if (!value.is_bool()) throw TypeError("jexpr_fn() top_level must be a bool, not " + value.type_name());
            top_level = value.as_bool();
        } else if (k == "ctx") {
            ctx = require_context(value, "jexpr_fn() ctx");
        } else {
            throw TypeError("jexpr_fn() got an unexpected keyword argument " + py_repr_string(k));
        }
    }
    // The cast drops const just to fit the document into a Value; it remains shared and is not to
    // be changed.
    return Value(std::const_pointer_cast<DocNode>(render(args[0], top_level, ctx)));
}

// Gives two kinds of callable one signature. An ExpressionRenderer is called directly, without
// packing the arguments into values; another object goes through `call`. Both lambdas own a shared
// pointer, so the callable lives as long as the returned function.
RenderFn render_fn_of(const Value& jexpr_fn) {
    if (jexpr_fn.is_object())
        if (auto ours = std::dynamic_pointer_cast<const ExpressionRenderer>(jexpr_fn.as_object()))
            return [ours](const Value& node, bool top_level, std::optional<ExprContext> ctx) {
                return ours->render(node, top_level, ctx.value_or(CTX_ROOT));
            };
    if (!jexpr_fn.is_object()) throw TypeError("jexpr_fn must be callable, not " + jexpr_fn.type_name());
    std::shared_ptr<Object> fn = jexpr_fn.as_object();
    return [fn](const Value& node, bool top_level, std::optional<ExprContext> ctx) {
        // Defaults are not passed on, so a callable that takes the node alone works as long as
        // neither option is used.
        Dict kwargs;
        if (top_level) kwargs.set(Value("top_level"), Value(true));
        if (ctx) kwargs.set(Value("ctx"), context_value(*ctx));
        return require_doc(fn->call({node}, kwargs), "the result of jexpr_fn");
    };
}

}  // namespace velmora::format
