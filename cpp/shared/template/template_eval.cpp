// Rendering: evaluation of the compiled tree against one rendering's state.
#include <cstring>
#include <optional>
#include <typeinfo>

#include "shared/errors.hpp"
#include "shared/members.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "shared/template/compiled_template.hpp"
#include "shared/template/template_errors.hpp"
#include "shared/template/template_runtime.hpp"

namespace velmora::tmpl {

namespace {
// Macro calls nest at most this deep.
constexpr int kMaxMacroDepth = 200;
// Each macro body may hold expressions as tall as the parser allows, so the
// depth alone does not bound the stack: a call also needs this much stack
// left, enough for one body's deepest evaluation and the value walks below it.
constexpr size_t kMacroStackReserve = 1024 * 1024;
const Value kTrue(true);
const Value kFalse(false);
const Value kNone;
const Dict kNoKwargs;
const std::string kEmptyText;

// Scratches of renderings that ended on this thread.
std::vector<RenderScratch>& spare_scratch() {
    thread_local std::vector<RenderScratch> spare;
    return spare;
}
}  // namespace

// ---------------------------------------------------------------- state

RenderState::RenderState(const Program& p, const Dict* params_, const ParamLookup* lookup_,
                         const TemplateGlobals& globals_)
    : program(p), params(params_), lookup(lookup_), globals(globals_) {
    auto& spare = spare_scratch();
    if (!spare.empty()) {
        RenderScratch& scratch = spare.back();
        symbols_ = std::move(scratch.symbols);
        argument_lists_ = std::move(scratch.argument_lists);
        frame_vars_ = std::move(scratch.frame_vars);
        spare.pop_back();
    }
    symbols_.resize(p.names.size());
    // The template's own variables ({% set %} at its top) too: a feature's
    // template sets a few, once per feature written.
    root.vars = take_frame_vars();
}

RenderState::~RenderState() {
    // The values go first, while the scratch is still this rendering's own.
    symbols_.clear();
    give_back_frame_vars(std::move(root.vars));
    auto& spare = spare_scratch();
    constexpr size_t kKeptScratches = 16, kKeptSymbols = 64, kKeptArguments = 64;
    if (spare.size() >= kKeptScratches || symbols_.capacity() > kKeptSymbols || argument_lists_used_ != 0) return;
    // A rare long list is not kept for good.
    for (auto& list : argument_lists_)
        if (list->capacity() > kKeptArguments) ValueList().swap(*list);
    spare.push_back(RenderScratch{std::move(symbols_), std::move(argument_lists_), std::move(frame_vars_)});
}

void RenderState::resolve(int id) {
    const size_t i = static_cast<size_t>(id);
    RenderScratch::Symbol& symbol = symbols_[i];
    symbol.resolved = true;
    if (params && !params->empty()) {
        if (const Value* v = params->get(program.name_keys[i])) {
            symbol.value = v;
            return;
        }
    }
    if (lookup && (*lookup)(program.names[i], symbol.owned)) {
        symbol.value = &symbol.owned;
        return;
    }
    if (globals.find(program.names[i], symbol.owned)) symbol.value = &symbol.owned;
}

void exec_body(Ctx& c, const Body& body, std::string& out) {
    for (const StmtPtr& stmt : body) stmt->exec(c, out);
}

// ---------------------------------------------------------------- expressions

const Value& ConstExpr::eval(Ctx&, Value&) const { return constant; }

bool ConstExpr::truth(Ctx&) const { return constant.truthy(); }

void ConstExpr::write(Ctx&, std::string& out) const { write_value(out, constant); }

const Value& NameExpr::eval(Ctx& c, Value&) const {
    const Value* v = context_only ? c.state.context(id) : lookup(c, id);
    return v ? *v : undefined;
}

void NameExpr::write(Ctx& c, std::string& out) const {
    // An unbound name is undefined, which writes nothing.
    if (const Value* v = context_only ? c.state.context(id) : lookup(c, id)) write_value(out, *v);
}

const Value& ListExpr::eval(Ctx& c, Value& tmp) const {
    ValueList values;
    values.reserve(items.size());
    for (const ExprPtr& item : items) values.push_back(item->value(c));
    tmp = tuple ? Value::tuple(std::move(values)) : Value::list(std::move(values));
    return tmp;
}

const Value& DictExpr::eval(Ctx& c, Value& tmp) const {
    Value d = Value::dict();
    Dict& dict = d.as_dict();
    for (const auto& [k, v] : items) {
        Value key = k->value(c);
        dict.set(key, v->value(c));
    }
    tmp = std::move(d);
    return tmp;
}

namespace {

// The entry `name` of the table, through the node's cache.
const Member* cached_member(const MemberCache& cache, const MemberTable& table, const std::string& name) {
    const Member* m = cache.member.load(std::memory_order_acquire);
    if (m && &m->table() == &table) return m;
    m = table.find(name);
    if (m) cache.member.store(m, std::memory_order_release);
    return m;
}

const BuiltinMethod* cached_builtin(const MemberCache& cache, const Value& self, const std::string& name) {
    const BuiltinMethod* b = cache.builtin.load(std::memory_order_acquire);
    if (b && builtin_method_fits(*b, self)) return b;
    b = find_builtin_method(self, name);
    if (b) cache.builtin.store(b, std::memory_order_release);
    return b;
}

}  // namespace

namespace {

// The keyword arguments of one call: a map of its own for a call that passes
// some, one shared empty map for all others.
class CallKeywords {
public:
    explicit CallKeywords(const CallArgs& args) {
        if (args.keywords) own_.emplace();
    }
    Dict* sink() { return own_ ? &*own_ : nullptr; }
    const Dict& get() const { return own_ ? *own_ : kNoKwargs; }

private:
    std::optional<Dict> own_;
};

}  // namespace

void Expr::write(Ctx& c, std::string& out) const {
    Value tmp;
    write_value(out, eval(c, tmp));
}

bool Expr::truth(Ctx& c) const {
    Value tmp;
    return eval(c, tmp).truthy();
}

void GetattrExpr::write(Ctx& c, std::string& out) const {
    Value otmp;
    const Value& obj = object->eval(c, otmp);
    // Only a text is written from its place: printing anything else may run
    // host code, which could drop the container's hold on it.
    if (obj.is_dict() && !dict_method) {
        if (const Value* found = obj.as_dict().get(key); found && found->is_str()) {
            out += found->as_str();
            return;
        }
    }
    Value tmp;
    write_value(out, of_object(obj, tmp));
}

const Value& GetattrExpr::eval(Ctx& c, Value& tmp) const {
    Value otmp;
    return of_object(object->eval(c, otmp), tmp);
}

bool GetattrExpr::truth(Ctx& c) const {
    if (loop_attr == LoopAttr::First || loop_attr == LoopAttr::Last) {
        Value otmp;
        const Value& obj = object->eval(c, otmp);
        if (obj.is_object() && &typeid(*obj.as_object()) == &typeid(LoopContext)) {
            const auto& loop = static_cast<const LoopContext&>(*obj.as_object());
            return loop_attr == LoopAttr::First ? loop.index0 == 0 : loop.index0 + 1 >= loop.length();
        }
        Value tmp;
        return of_object(obj, tmp).truthy();
    }
    return Expr::truth(c);
}

const Value& GetattrExpr::of_object(const Value& obj, Value& tmp) const {
    if (obj.is_dict() && !dict_method) {
        // What get_attribute does for a dict, with the key made once.
        if (const Value* found = obj.as_dict().get(key)) {
            tmp = *found;
            return tmp;
        }
    }
    if (obj.is_object()) {
        const Object& o = *obj.as_object();
        // The loop's attributes first: their names are never refused.
        if (loop_attr != LoopAttr::None && &typeid(o) == &typeid(LoopContext)) {
            const auto& loop = static_cast<const LoopContext&>(o);
            // loop.first and loop.last, read at each iteration of a loop that
            // writes separators, are one of the two constants.
            if (loop_attr == LoopAttr::First) return loop.index0 == 0 ? kTrue : kFalse;
            if (loop_attr == LoopAttr::Last) return loop.index0 + 1 >= loop.length() ? kTrue : kFalse;
            tmp = loop.attribute(loop_attr);
            return tmp;
        }
        if (is_unsafe_member_name(name) && !is_undefined(obj)) refuse_unsafe_member(o, name);
        if (const MemberTable* table = o.members()) {
            if (const Member* m = cached_member(cache, *table, name)) {
                tmp = m->get(o);
                return tmp;
            }
        }
        if (!is_undefined(obj)) {
            // What get_attribute does for an object, its name found safe
            // above: the attribute (a host object's, most often) read
            // straight into the result, else the item of that name.
            if (o.get_attr(name, tmp) || o.get_item(key, tmp)) return tmp;
            tmp = missing_attribute(obj, name);
            return tmp;
        }
    }
    tmp = get_attribute(obj, name);
    return tmp;
}

const Value& SliceExpr::eval(Ctx&, Value&) const { throw TemplateRuntimeError("a slice is only valid as a subscript"); }

const Value& GetitemExpr::eval(Ctx& c, Value& tmp) const {
    Value otmp;
    const Value& obj = object->eval(c, otmp);
    if (slice) {
        Value start = slice->start ? slice->start->value(c) : Value();
        Value stop = slice->stop ? slice->stop->value(c) : Value();
        Value step = slice->step ? slice->step->value(c) : Value();
        tmp = get_slice(obj, start, stop, step);
        return tmp;
    }
    Value ktmp;
    const Value& k = key->eval(c, ktmp);
    tmp = get_subscript(obj, k);
    return tmp;
}

void GetitemExpr::write(Ctx& c, std::string& out) const {
    if (slice) return Expr::write(c, out);
    Value otmp;
    const Value& obj = object->eval(c, otmp);
    Value ktmp;
    const Value& k = key->eval(c, ktmp);
    // As GetattrExpr::write: a text found in a dict is written from its place.
    if (obj.is_dict() && k.hashable()) {
        if (const Value* found = obj.as_dict().get(k); found && found->is_str()) {
            out += found->as_str();
            return;
        }
    }
    write_value(out, get_subscript(obj, k));
}

void CallArgs::seal() {
    keywords = !kwargs.empty() || dyn_kwargs;
    arg_names.clear();
    for (const ExprPtr& a : args) arg_names.push_back(dynamic_cast<const NameExpr*>(a.get()));
    if (!kwargs.empty() || dyn_args || dyn_kwargs) return;
    for (const ExprPtr& a : args)
        if (!dynamic_cast<const ConstExpr*>(a.get())) return;
    for (const ExprPtr& a : args) constant_args.push_back(static_cast<const ConstExpr&>(*a).constant);
    constant = true;
}

const ValueList& CallArgs::evaluate(Ctx& c, ValueList& out_args, Dict* kwargs_out) const {
    if (constant) return constant_args;
    if (out_args.capacity() < args.size()) out_args.reserve(args.size());
    // Each argument is computed in its own slot of the list: a computed value
    // lands there without passing through a temporary. A stored one (a
    // name, a constant), the usual argument, is copied into a slot made for
    // it, without an empty slot made first and assigned.
    for (size_t i = 0; i < args.size(); ++i) {
        if (const NameExpr* name = i < arg_names.size() ? arg_names[i] : nullptr) {
            Value unused;
            out_args.push_back(name->eval(c, unused));
            continue;
        }
        Value& slot = out_args.emplace_back();
        const Value& v = args[i]->eval(c, slot);
        if (&v != &slot) slot = v;
    }
    if (dyn_args) {
        Value extra = dyn_args->value(c);
        iterate_value(extra, out_args);
    }
    if (!keywords) return out_args;
    Dict& out_kwargs = *kwargs_out;
    for (const auto& [key, e] : kwargs) out_kwargs.set(key, e->value(c));
    if (dyn_kwargs) {
        Value extra = dyn_kwargs->value(c);
        if (!extra.is_dict()) throw TypeError("argument after ** must be a mapping, not " + extra.type_name());
        for (const auto& [k, v] : extra.as_dict().items()) out_kwargs.set(k, v);
    }
    return out_args;
}

const Value& CallExpr::eval(Ctx& c, Value& tmp) const {
    Value ctmp;
    const Value& fn = callee->eval(c, ctmp);
    ArgumentList storage(c.state);
    CallKeywords kw(args);
    tmp = call_value(fn, args.evaluate(c, storage.list(), kw.sink()), kw.get());
    return tmp;
}

void CallExpr::write(Ctx& c, std::string& out) const {
    Value ctmp;
    const Value& fn = callee->eval(c, ctmp);
    ArgumentList storage(c.state);
    CallKeywords kw(args);
    const ValueList& call_args = args.evaluate(c, storage.list(), kw.sink());
    // A function that writes its result itself does so straight into the
    // output; what a failing call wrote is taken back.
    if (fn.is_object() && &typeid(*fn.as_object()) == &typeid(Callable)) {
        const auto& f = static_cast<const Callable&>(*fn.as_object());
        if (f.writes()) {
            const size_t mark = out.size();
            try {
                f.write(call_args, kw.get(), out);
            } catch (...) {
                out.resize(mark);
                throw;
            }
            return;
        }
    }
    write_value(out, call_value(fn, call_args, kw.get()));
}

const Value& MethodCallExpr::eval(Ctx& c, Value& tmp) const {
    Value otmp;
    const Value& obj = object->eval(c, otmp);
    return call_on(c, obj, tmp);
}

const Value& MethodCallExpr::call_on(Ctx& c, const Value& obj, Value& tmp) const {
    if (appends_one && obj.is_list()) {
        // What the list's append does (see list_append_taking), for the
        // method templates call most, one item at a time in a loop.
        Value item = args.args.front()->value(c);
        note_cycle_candidate(obj, item);
        ValueList& items = obj.items();
        if (items.capacity() == 0) items.reserve(8);
        items.push_back(std::move(item));
        return kNone;
    }
    // Looking the method up fails first, before any argument is computed.
    if (obj.is_object() && is_undefined(obj)) fail_undefined(obj);
    if (obj.is_object()) check_safe_member(*obj.as_object(), name);
    ArgumentList arguments(c.state);
    ValueList& storage = arguments.list();
    CallKeywords kw(args);
    if (obj.is_object()) {
        Object& o = *obj.as_object();
        if (const MemberTable* table = o.members()) {
            if (const Member* m = cached_member(cache, *table, name)) {
                // Arguments computed into the call's own list are bound there.
                const ValueList& given = args.evaluate(c, storage, kw.sink());
                tmp = &given == &storage ? m->call_with(o, storage, kw.get()) : m->call(o, given, kw.get());
                return tmp;
            }
        }
    } else if (const BuiltinMethod* b = cached_builtin(cache, obj, name)) {
        // On a dict, a supported method's name always finds the method, not the item.
        if (b->take && !args.constant) {
            // The arguments were computed into the call's own list: a method
            // that keeps one takes it from there.
            args.evaluate(c, storage, kw.sink());
            tmp = b->take(obj, storage, kw.get());
        } else {
            tmp = b->call(obj, args.evaluate(c, storage, kw.sink()), kw.get());
        }
        return tmp;
    }
    tmp = call_method_of(obj, name, args.evaluate(c, storage, kw.sink()), kw.get());
    return tmp;
}

const Value& FilterExpr::eval(Ctx& c, Value& tmp) const {
    Value stmp;
    const Value& s = subject->eval(c, stmp);
    ArgumentList storage(c.state);
    CallKeywords kw(args);
    tmp = fn(s, args.evaluate(c, storage.list(), kw.sink()), kw.get());
    return tmp;
}

void FilterExpr::write(Ctx& c, std::string& out) const {
    if (!writer) return Expr::write(c, out);
    Value stmp;
    const Value& s = subject->eval(c, stmp);
    ArgumentList storage(c.state);
    CallKeywords kw(args);
    writer(out, s, args.evaluate(c, storage.list(), kw.sink()), kw.get());
}

const Value& TestExpr::eval(Ctx& c, Value&) const { return truth(c) ? kTrue : kFalse; }

bool TestExpr::truth(Ctx& c) const {
    Value stmp;
    const Value& s = subject->eval(c, stmp);
    ArgumentList storage(c.state);
    CallKeywords kw(args);
    return fn(s, args.evaluate(c, storage.list(), kw.sink()), kw.get());
}

bool UnaryExpr::truth(Ctx& c) const {
    if (op == UnaryOp::Not) return !operand->truth(c);
    return Expr::truth(c);
}

const Value& UnaryExpr::eval(Ctx& c, Value& tmp) const {
    if (op == UnaryOp::Not) return operand->truth(c) ? kFalse : kTrue;
    Value otmp;
    const Value& v = operand->eval(c, otmp);
    tmp = op == UnaryOp::Neg ? unary_minus(v) : unary_plus(v);
    return tmp;
}

const Value& BinaryExpr::eval(Ctx& c, Value& tmp) const {
    Value ltmp, rtmp;
    const Value& l = left->eval(c, ltmp);
    const Value& r = right->eval(c, rtmp);
    // A chain a + b + c + ... of texts grows the left operand's own
    // temporary text instead of copying it into a new one at every step.
    if (op == BinOp::Add && &l == &ltmp && ltmp.is_str() && r.is_text()) {
        const_cast<std::string&>(ltmp.as_str()) += r.as_str();
        tmp = std::move(ltmp);
        return tmp;
    }
    tmp = binary_op(op, l, r);
    return tmp;
}

void ConcatExpr::write(Ctx& c, std::string& out) const {
    for (size_t i = 0; i < items.size(); ++i) {
        if (const std::string* text = texts[i])
            out.append(*text);
        else
            items[i]->write(c, out);
    }
}

namespace {

// The value of a name, or null when it has none.
[[gnu::always_inline]] inline const Value* value_of(Ctx& c, const NameExpr& name) {
    return name.context_only ? c.state.context(name.id) : lookup(c, name.id);
}

// Copies `n` characters without a call for the short ones, most parts of a
// concatenation: two overlapping loads and stores cover them.
[[gnu::always_inline]] inline void copy_chars(char* to, const char* from, size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace

const Value& ConcatExpr::eval(Ctx& c, Value& tmp) const {
    // Texts and names of texts, as in a ~ '.' ~ b: the parts are found
    // first and the result made at its length, each part copied once.
    constexpr size_t kMostParts = 16;
    if (!names.empty() && items.size() <= kMostParts) {
        const std::string* parts[kMostParts];
        size_t total = 0;
        bool all_texts = true;
        for (size_t i = 0; i < items.size() && all_texts; ++i) {
            const std::string* part = texts[i];
            if (!part) {
                // An unbound name is undefined, which adds nothing.
                const Value* v = value_of(c, *names[i]);
                part = v ? v->if_str() : &kEmptyText;
                all_texts = part != nullptr;
            }
            parts[i] = part;
            if (part) total += part->size();
        }
        if (all_texts) {
            std::string joined(total, '\0');
            char* at = joined.data();
            for (size_t i = 0; i < items.size(); ++i) {
                copy_chars(at, parts[i]->data(), parts[i]->size());
                at += parts[i]->size();
            }
            tmp = Value(std::move(joined));
            return tmp;
        }
    }
    // The text grows inside the result itself: no temporary text to move in.
    tmp = Value(std::string());
    auto& out = const_cast<std::string&>(tmp.as_str());
    out.reserve(size_hint);
    write(c, out);
    return tmp;
}

const Value& LogicalExpr::eval(Ctx& c, Value& tmp) const {
    const Value& l = left->eval(c, tmp);
    if (l.truthy() != is_and) return l;
    return right->eval(c, tmp);
}

bool CompareExpr::truth(Ctx& c) const {
    Value tmp;
    return &eval(c, tmp) == &kTrue;
}

const Value& CompareExpr::eval(Ctx& c, Value&) const {
    Value ltmp;
    const Value* l = &first->eval(c, ltmp);
    Value held;
    for (size_t i = 0; i < rest.size(); ++i) {
        Value rtmp;
        const Value& r = rest[i].second->eval(c, rtmp);
        if (!compare(rest[i].first, *l, r)) return kFalse;
        if (i + 1 < rest.size()) {
            held = &r == &rtmp ? std::move(rtmp) : r;
            l = &held;
        }
    }
    return kTrue;
}

const Value& CondExpr::eval(Ctx& c, Value& tmp) const {
    if (test->truth(c)) return then->eval(c, tmp);
    if (otherwise) return otherwise->eval(c, tmp);
    return undefined;
}

void CondExpr::write(Ctx& c, std::string& out) const {
    if (test->truth(c))
        then->write(c, out);
    else if (otherwise)
        otherwise->write(c, out);
    // An undefined value writes nothing.
}

// ---------------------------------------------------------------- statements

namespace {

// The namespace a `ns.attr` target names; fails for anything else.
const Value& namespace_of(Ctx& c, const Target& target) {
    const Value* ns = lookup(c, target.id);
    if (!(ns && ns->is_object() && dynamic_cast<Namespace*>(ns->as_object().get())))
        throw TemplateRuntimeError("cannot assign attribute on non-namespace object");
    return *ns;
}

void assign(Ctx& c, const Target& target, Value&& value) {
    switch (target.kind) {
        case Target::Kind::Name: c.frame->set(target.id, std::move(value)); return;
        case Target::Kind::Tuple: {
            if (value.is_sequence() && value.items().size() == target.items.size()) {
                // Each part straight from the sequence, as unpacking would give it.
                const Value held = std::move(value);
                const ValueList& items = held.items();
                for (size_t i = 0; i < items.size(); ++i) assign(c, target.items[i], Value(items[i]));
                return;
            }
            ValueList parts;
            unpack(value, target.items.size(), parts);
            for (size_t i = 0; i < parts.size(); ++i) assign(c, target.items[i], std::move(parts[i]));
            return;
        }
        case Target::Kind::NamespaceAttr: {
            const Value& ns = namespace_of(c, target);
            note_cycle_candidate(ns, value);
            static_cast<Namespace&>(*ns.as_object()).set_attr(target.attr, std::move(value));
            return;
        }
    }
}

}  // namespace

void OutputStmt::exec(Ctx& c, std::string& out) const {
    for (const Part& part : parts) {
        if (!part.expr)
            out += part.text;
        else
            part.expr->write(c, out);
    }
}

void ForStmt::exec(Ctx& c, std::string& out) const {
    Value itmp;
    const Value* iterated;
    if (items_call) {
        Value otmp;
        const Value& obj = items_call->object->eval(c, otmp);
        if (obj.is_dict()) {
            // A copy of the pairs, as the list items() returns holds them.
            Dict::Items pairs = obj.as_dict().items();
            PooledFrame frame(c.state, c.frame);
            Ctx inner{c.state, &frame};
            const Target& key = target.items[0];
            const Target& value = target.items[1];
            // Two names: each iteration writes them in the places the first
            // made, and drops only what the body set.
            const bool names = key.kind == Target::Kind::Name && value.kind == Target::Kind::Name && key.id != value.id;
            for (size_t k = 0; k < pairs.size(); ++k) {
                Dict::Item& pair = pairs[k];
                if (names && k > 0) {
                    frame.vars.erase(frame.vars.begin() + 2, frame.vars.end());
                    frame.vars[0].second = std::move(pair.first);
                    frame.vars[1].second = std::move(pair.second);
                } else {
                    frame.vars.clear();
                    assign(inner, key, std::move(pair.first));
                    assign(inner, value, std::move(pair.second));
                }
                exec_body(inner, body, out);
            }
            if (pairs.empty() && !else_body.empty()) exec_body(inner, else_body, out);
            return;
        }
        iterated = &items_call->call_on(c, obj, itmp);
    } else {
        iterated = &iter->eval(c, itmp);
    }
    const Value& iterable = *iterated;
    PooledFrame frame(c.state, c.frame);
    Ctx inner{c.state, &frame};
    Value seq;
    if (iterable.is_sequence() && !filter) {
        seq = iterable.is_list() ? iterable : Value::list(iterable.items());
    } else {
        if (is_undefined(iterable)) {
            seq = Value::list();
        } else {
            ValueList items;
            iterate_value(iterable, items);
            if (filter) {
                ValueList kept;
                for (Value& item : items) {
                    frame.vars.clear();
                    assign(inner, target, Value(item));
                    if (filter->truth(inner)) kept.push_back(std::move(item));
                }
                items = std::move(kept);
            }
            seq = Value::list(std::move(items));
        }
    }
    std::shared_ptr<LoopContext> loop;
    Value loop_value;
    if (loop_id >= 0) {
        loop = std::make_shared<LoopContext>(seq);
        loop_value = Value(loop);
    }
    const ValueList& items = seq.items();
    // A name target (and `loop`) keeps the place the first iteration gave it:
    // later ones write there and drop only what the body set.
    const bool name_target = target.kind == Target::Kind::Name && target.id != loop_id;
    const size_t own = loop ? 2 : 1;
    size_t i = 0;
    for (; i < items.size(); ++i) {
        if (loop) loop->index0 = i;
        if (name_target && i > 0) {
            frame.vars.erase(frame.vars.begin() + static_cast<std::ptrdiff_t>(own), frame.vars.end());
            // `loop` is rewritten only when the body set that name.
            if (loop) {
                Value& held = frame.vars[0].second;
                if (!(held.is_object() && held.as_object() == loop_value.as_object())) held = loop_value;
            }
            frame.vars[own - 1].second = items[i];
        } else {
            frame.vars.clear();
            if (loop) frame.vars.emplace_back(loop_id, loop_value);
            assign(inner, target, Value(items[i]));
        }
        exec_body(inner, body, out);
    }
    if (i == 0 && !else_body.empty()) {
        frame.vars.clear();
        exec_body(inner, else_body, out);
    }
}

void IfStmt::exec(Ctx& c, std::string& out) const {
    for (const auto& [test, body] : branches) {
        if (test->truth(c)) {
            exec_body(c, body, out);
            return;
        }
    }
    exec_body(c, else_body, out);
}

void AssignStmt::exec(Ctx& c, std::string&) const {
    // A namespace is found before the value is computed, as Jinja2 does.
    const Value* ns = target.kind == Target::Kind::NamespaceAttr ? &namespace_of(c, target) : nullptr;
    Value v = value->value(c);
    if (!ns) return assign(c, target, std::move(v));
    note_cycle_candidate(*ns, v);
    static_cast<Namespace&>(*ns->as_object()).set_attr(target.attr, std::move(v));
}

void AssignBlockStmt::exec(Ctx& c, std::string&) const {
    // The block's own assignments stay inside it.
    PooledFrame frame(c.state, c.frame);
    Ctx inner{c.state, &frame};
    std::string captured;
    exec_body(inner, body, captured);
    Value v(std::move(captured));
    for (const AppliedFilter& f : filters) {
        ArgumentList storage(c.state);
        CallKeywords kw(f.args);
        v = f.fn(v, f.args.evaluate(c, storage.list(), kw.sink()), kw.get());
    }
    assign(c, target, std::move(v));
}

void MacroStmt::exec(Ctx& c, std::string&) const {
    std::shared_ptr<Frame> captured;
    Frame* parent = &c.state.root;
    if (c.frame != &c.state.root) {
        // Defined inside a loop or another macro: keep what it sees there.
        captured = std::make_shared<Frame>(&c.state.root);
        for (Frame* f = c.frame; f && f != &c.state.root; f = f->parent)
            for (const auto& [name, v] : f->vars)
                if (!captured->find(name)) captured->vars.emplace_back(name, v);
        parent = captured.get();
    }
    c.frame->set(id, Value(std::make_shared<Macro>(def, c.state.weak_from_this(), parent, std::move(captured))));
}

void LoadTemplateStmt::exec(Ctx& c, std::string&) const {
    if (ignore_missing) return;
    Value tmp;
    throw TemplateNotFound(to_text(name->eval(c, tmp)));
}

Value Macro::call(const ValueList& args, const Dict& kwargs) const {
    std::shared_ptr<RenderState> state = state_.lock();
    if (!state) throw TemplateRuntimeError("macro " + py_repr_string(def_->name) + " outlived its rendering");
    if (state->macro_depth >= kMaxMacroDepth || stack_nearly_exhausted(kMacroStackReserve))
        throw RecursionError("maximum recursion depth exceeded");
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(state->macro_depth);
    const MacroDef& d = *def_;
    const size_t n = d.param_ids.size();
    if (args.size() > n && d.varargs_id < 0)
        throw TypeError("macro " + py_repr_string(d.name) + " takes not more than " + std::to_string(n) +
                        " argument(s)");
    Frame frame(parent_);
    Ctx c{*state, &frame};
    // A macro defined inside a loop or another macro sees a copy of its
    // surroundings taken before it existed: give it its own name so that it
    // can call itself (a parameter of the same name still hides it).
    if (captured_) frame.set(d.id, Value(std::const_pointer_cast<Object>(shared_from_this())));
    size_t used_kwargs = 0;
    const size_t first_default = n - d.defaults.size();
    for (size_t i = 0; i < n; ++i) {
        const Value* kw = kwargs.empty() ? nullptr : kwargs.get(d.param_keys[i]);
        if (i < args.size()) {
            if (kw)
                throw TypeError("macro " + py_repr_string(d.name) + " got multiple values for argument " +
                                py_repr_string(d.param_names[i]));
            frame.set(d.param_ids[i], args[i]);
        } else if (kw) {
            ++used_kwargs;
            frame.set(d.param_ids[i], *kw);
        } else if (i >= first_default) {
            frame.set(d.param_ids[i], d.defaults[i - first_default]->value(c));
        } else {
            frame.set(d.param_ids[i], make_undefined("parameter " + py_repr_string(d.param_names[i]) +
                                                     " was not provided"));
        }
    }
    if (used_kwargs < kwargs.size()) {
        Value extra = Value::dict();
        for (const auto& [k, v] : kwargs.items()) {
            bool is_param = false;
            for (const Value& key : d.param_keys) is_param = is_param || key == k;
            if (!is_param) extra.as_dict().set(k, v);
        }
        if (d.kwargs_id < 0)
            throw TypeError("macro " + py_repr_string(d.name) + " takes no keyword argument " +
                            py_repr(extra.as_dict().items().front().first));
        frame.set(d.kwargs_id, std::move(extra));
    } else if (d.kwargs_id >= 0) {
        frame.set(d.kwargs_id, Value::dict());
    }
    if (d.varargs_id >= 0)
        frame.set(d.varargs_id,
                  Value::tuple(args.size() > n ? ValueList(args.begin() + static_cast<std::ptrdiff_t>(n), args.end())
                                               : ValueList()));
    std::string out;
    exec_body(c, d.body, out);
    return Value(std::move(out));
}

}  // namespace velmora::tmpl

namespace velmora {

CompiledTemplate::CompiledTemplate(std::unique_ptr<tmpl::Program> program) : program_(std::move(program)) {}
CompiledTemplate::~CompiledTemplate() = default;

namespace {

// Output buffers of renderings that ended on this thread, emptied, with
// their capacity.
std::vector<std::string>& spare_outputs() {
    thread_local std::vector<std::string> spare;
    return spare;
}

// Where a rendering writes its text: a buffer an earlier rendering on this
// thread left, given back when the rendering ends.
class OutputBuffer {
public:
    OutputBuffer() {
        auto& spare = spare_outputs();
        if (!spare.empty()) {
            text_ = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~OutputBuffer() {
        auto& spare = spare_outputs();
        if (spare.size() >= kKeptBuffers || text_.capacity() > kKeptCapacity) return;
        text_.clear();
        spare.push_back(std::move(text_));
    }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    std::string& text() { return text_; }

private:
    // Nested renderings each hold one; a rare long text is not kept for good.
    static constexpr size_t kKeptBuffers = 4, kKeptCapacity = size_t{256} << 10;
    std::string text_;
};

}  // namespace

std::string CompiledTemplate::render(const Dict& params, const TemplateGlobals& globals) const {
    std::string text;
    render_with(&params, nullptr, globals, &text, nullptr);
    return text;
}

std::string CompiledTemplate::render(const ParamLookup& params, const TemplateGlobals& globals) const {
    std::string text;
    render_with(nullptr, &params, globals, &text, nullptr);
    return text;
}

void CompiledTemplate::render_to(const ParamLookup& params, const TemplateGlobals& globals,
                                 const TextSink& take) const {
    render_with(nullptr, &params, globals, nullptr, &take);
}

void CompiledTemplate::render_with(const Dict* params, const ParamLookup* lookup, const TemplateGlobals& globals,
                                   std::string* text, const TextSink* take) const {
    // Declared first, so that it collects after the rendering's variables are
    // gone: cycles the rendering closed (a list appended to itself, values
    // converted from self-containing host data) are then abandoned.
    CycleScope cycles;
    // A caller that makes its own copy of the text (a host text) has the
    // rendering write into a buffer an earlier one on this thread left, and
    // makes that copy at its end, while it still holds its values. A
    // rendering that made many small values (texts appended to a list) then
    // frees them afterwards, into the allocator's caches, where the next
    // rendering takes its own from. The host text, a block of a kilobyte or
    // more, made after they were freed, had the allocator merge them all
    // first, and every small value of the next rendering was cut out of the
    // merged space again. A text returned is made the same way: copied out
    // of the buffer at the end, at its final size, before the values go.
    OutputBuffer buffer;
    std::string& out = buffer.text();
    out.reserve(std::max(size_hint_.load(std::memory_order_relaxed), program_->text_size) + 16);
    auto run = [&](tmpl::RenderState& state) {
        tmpl::Ctx c{state, &state.root};
        tmpl::exec_body(c, program_->body, out);
        size_hint_.store(out.size(), std::memory_order_relaxed);
        if (take)
            (*take)(out);
        else
            text->assign(out);
    };
    if (program_->defines_macros) {
        // Its macros reach the rendering through a weak hold.
        run(*std::make_shared<tmpl::RenderState>(*program_, params, lookup, globals));
    } else {
        tmpl::RenderState state(*program_, params, lookup, globals);
        run(state);
    }
}

}  // namespace velmora
