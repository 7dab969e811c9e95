/*
 * Compiles templates through a cache chosen by the calling context and renders them with one
 * shared set of globals. compiled_for hashes the text and looks it up either in a TemplateCache,
 * which has its own lock, or in another mapping through compiled_in_map. The rendering functions
 * all run inside render_logged, which logs a failure and rethrows it. Nested renderings on one
 * thread share last_logged, which is cleared when a rendering starts and lets outer levels
 * recognise a std::exception that an inner level has already logged.
 */
#include "shared/jinja.hpp"

#include <cmath>

#include "shared/dialect.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"
#include "shared/sql_text.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// A positional argument wins over a keyword of the same name. The returned reference points into
// args or kwargs, so it is valid only as long as they are.
const Value& argument(const ValueList& args, const Dict& kwargs, size_t index, const char* name, const char* fn) {
    if (index < args.size()) return args[index];
    if (const Value* v = kwargs.empty() ? nullptr : kwargs.get(Value(name))) return *v;
    throw TypeError(std::string(fn) + "() missing required argument: '" + name + "'");
}

// Counts positional and keyword arguments together: with n = 2, one positional and two keywords
// make 3 and are refused. Callers run it before argument(), which does not notice a surplus.
void at_most(const ValueList& args, const Dict& kwargs, size_t n, const char* fn) {
    if (args.size() + kwargs.size() > n)
        throw TypeError(std::string(fn) + "() takes " + std::to_string(n) + " argument(s) but " +
                        std::to_string(args.size() + kwargs.size()) + " were given");
}

Value abs_global(const ValueList& args, const Dict& kwargs) {
    if (!kwargs.empty()) throw TypeError("abs() takes no keyword arguments");
    if (args.size() != 1) throw TypeError("abs() takes exactly one argument (" + std::to_string(args.size()) + " given)");
    const Value& v = args[0];
    if (v.is_float()) return Value(std::fabs(v.as_double()));
    // A bool is handled as an integer, so the result for true is 1.
    if (v.is_int() || v.is_bool()) {
        int64_t i = v.as_int();
        // The negation of INT64_MIN does not fit in int64_t, and signed overflow is undefined, so
        // it is refused before the sign is changed.
        if (i == INT64_MIN) throw TemplateRuntimeError("integer overflow in abs()");
        return Value(i < 0 ? -i : i);
    }
    throw TypeError("bad operand type for abs(): '" + v.type_name() + "'");
}

Value get_data_type_string_global(const ValueList& args, const Dict& kwargs) {
    at_most(args, kwargs, 2, "get_data_type_string");
    return get_data_type_string(argument(args, kwargs, 0, "type_", "get_data_type_string"),
                                argument(args, kwargs, 1, "language", "get_data_type_string"));
}

Value remove_quotes_global(const ValueList& args, const Dict& kwargs) {
    at_most(args, kwargs, 1, "remove_quotes");
    const Value& input = argument(args, kwargs, 0, "input_string", "remove_quotes");
    // Raises an error with a code of its own, unlike the TypeError that the other globals give for
    // a wrong kind of argument.
    if (!input.is_text())
        throw ApplicationException("IDENTIFIER-TYPE-NOT-VALID",
                                   "Input must be a string, not <class '" + input.type_name() + "'>");
    return Value(remove_quotes(input.as_str()));
}

// The error as the host would print it in a log record.
Value describe_error(std::exception_ptr error) {
    auto shown = [](const char* kind, const char* message) {
        return Value(std::string(kind) + "(" + py_repr_string(message) + ")");
    };
    try {
        // Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be
        // null. The first matching handler wins, so a derived type has to stay above its base, and
        // std::exception below the named kinds.
        std::rethrow_exception(error);
    } catch (const EngineException& e) {
        return Value(std::string(e.kind()) + "(code=" + py_repr_string(e.code()) +
                     ", message=" + py_repr_string(e.message()) + ")");
    } catch (const TemplateSyntaxError& e) {
        return shown("TemplateSyntaxError", e.what());
    } catch (const UndefinedError& e) {
        return shown("UndefinedError", e.what());
    } catch (const TemplateNotFound& e) {
        return shown("TemplateNotFound", e.what());
    } catch (const TemplateError& e) {
        // Any TemplateError not taken by a handler above is shown under this one label.
        return shown("TemplateRuntimeError", e.what());
    } catch (const TypeError& e) {
        return shown("TypeError", e.what());
    } catch (const ValueError& e) {
        return shown("ValueError", e.what());
    } catch (const KeyError& e) {
        return shown("KeyError", e.what());
    } catch (const IndexError& e) {
        return shown("IndexError", e.what());
    } catch (const AttributeError& e) {
        return shown("AttributeError", e.what());
    } catch (const ZeroDivisionError& e) {
        return shown("ZeroDivisionError", e.what());
    } catch (const OverflowError& e) {
        return shown("OverflowError", e.what());
    } catch (const RecursionError& e) {
        return shown("RecursionError", e.what());
    } catch (const std::exception& e) {
        return Value(std::string(e.what()));
    } catch (...) {
        return Value("unknown error");
    }
}

}  // namespace

TemplateGlobals& jinja_globals() {
    // The initialiser runs once, even when several threads make the first call. The object is
    // never deleted, so it stays usable while other statics are destroyed at exit.
    static TemplateGlobals* globals = [] {
        auto* g = new TemplateGlobals();
        add_builtin_template_globals(*g);
        g->set("abs", Value(std::make_shared<Callable>("abs", &abs_global)));
        g->set("get_data_type_string",
               Value(std::make_shared<Callable>("get_data_type_string", &get_data_type_string_global)));
        g->set("remove_quotes", Value(std::make_shared<Callable>("remove_quotes", &remove_quotes_global)));
        return g;
    }();
    return *globals;
}

Value get_data_type_string(const Value& type_name, const Value& language) {
    if (!type_name.is_text()) throw TypeError("type_ must be a str, not " + type_name.type_name());
    if (!language.is_text()) throw TypeError("language must be a LanguageEnum member, not " + language.type_name());
    // A member of the enumeration is taken as it is; anything else by its name.
    std::optional<LanguageEnum> member =
        language.is_enum() && language.as_enum().info == &enum_info<LanguageEnum>()
            ? std::optional<LanguageEnum>(static_cast<LanguageEnum>(language.as_enum().index))
            : enum_from_name<LanguageEnum>(language.as_str());
    // Reached with an empty member only after the name lookup failed. A member of some other
    // enumeration is also looked up by its text, not by its index.
    if (!member) throw ValueError(py_repr_string(language.as_str()) + " is not a valid LanguageEnum");
    return Value(get_data_type_string(type_name.as_str(), *member));
}

// ---------------------------------------------------------------- cache

std::shared_ptr<const CompiledTemplate> TemplateCache::get_or_compile(std::string_view text) {
    std::string key = sha256_hex(text);
    // find takes and releases mutex_ itself. It must not be called with the lock held, since
    // std::mutex is not recursive.
    if (auto hit = find(key)) return hit;
    // Compiled outside the lock; when two threads race, the later store wins
    // and both hold equivalent templates.
    auto compiled = CompiledTemplate::compile(text);
    std::lock_guard lock(mutex_);
    auto& slot = entries_[key];
    slot = std::move(compiled);
    // The result is copied from slot before the lock is released, because locals are destroyed
    // after the return value is built. The reference itself must not be used beyond the lock.
    return slot;
}

// Returns a shared pointer of its own, so a template replaced by a later store stays alive for
// whoever already holds it.
std::shared_ptr<const CompiledTemplate> TemplateCache::find(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

// Replaces any entry under the key. A null pointer stored here would read as a miss in find, and
// get_or_compile would then compile the text again.
void TemplateCache::store(const std::string& key, std::shared_ptr<const CompiledTemplate> compiled) {
    std::lock_guard lock(mutex_);
    entries_[key] = std::move(compiled);
}

// A snapshot in no particular order, as the map is unordered.
std::vector<std::string> TemplateCache::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.first);
    return out;
}

size_t TemplateCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

const ContextVar& template_cache_var() {
    // Made on first use, so that templates built while other modules
    // initialise find it.
    static const ContextVar* var =
        new ContextVar("template_cache", ContextOwner::HOST, Value(std::make_shared<TemplateCache>()));
    return *var;
}

TemplateCache& default_template_cache() {
    // Reads the variable's default, not what the current context has bound. The cast relies on
    // template_cache_var() creating that default as a TemplateCache.
    return static_cast<TemplateCache&>(*template_cache_var().default_value().as_object());
}

namespace {

// A map bound by the host can hold anything under the key, so the entry's type is checked at run
// time and a mismatch is reported with the key. The result shares ownership with the entry.
std::shared_ptr<const CompiledTemplate> as_compiled(const Value& entry, const std::string& key) {
    std::shared_ptr<const CompiledTemplate> compiled;
    if (entry.is_object()) compiled = std::dynamic_pointer_cast<const CompiledTemplate>(entry.as_object());
    if (!compiled) throw TypeError("the template cache holds a " + entry.type_name() + " under " + key);
    return compiled;
}

// A cache map that is not a TemplateCache: an engine dict, or a host mapping.
std::shared_ptr<const CompiledTemplate> compiled_in_map(const Value& map, std::string_view text) {
    const std::string key_text = sha256_hex(text);
    const Value key(key_text);
    // Reports whether the key was found and fills `out` only from the entry. The second branch
    // relies on compiled_for having refused whatever is neither a dict nor an object.
    auto lookup = [&](Value& out) {
        if (map.is_dict()) {
            const Value* found = map.as_dict().get(key);
            if (found) out = *found;
            return found != nullptr;
        }
        return map.as_object()->get_item(key, out);
    };
    Value entry;
    if (!lookup(entry)) {
        // The cast removes const only so that a Value can hold the template; as_compiled hands it
        // out as const again.
        Value compiled(std::const_pointer_cast<CompiledTemplate>(CompiledTemplate::compile(text)));
        if (map.is_dict())
            map.as_dict().set(key, compiled);
        else
            map.as_object()->call_method("__setitem__", ValueList{key, compiled}, Dict());
        // Reads the entry back, so the caller gets what the map now holds, which may differ from
        // what was just stored. If the map kept nothing, the fresh template is used directly.
        if (!lookup(entry)) entry = compiled;
    }
    return as_compiled(entry, key_text);
}

}  // namespace

std::shared_ptr<const CompiledTemplate> compiled_for(std::string_view text) {
    // Kept in a local so that the map outlives the raw pointer taken from it below.
    Value cache = template_cache_var().get();
    if (cache.is_object())
        if (auto* own = dynamic_cast<TemplateCache*>(cache.as_object().get())) return own->get_or_compile(text);
    if (!cache.is_dict() && !cache.is_object())
        throw TypeError("template_cache must hold a mapping, not " + cache.type_name());
    return compiled_in_map(cache, text);
}

// ---------------------------------------------------------------- TemplateCompiled

TemplateCompiled::TemplateCompiled(std::string source)
    : source_(std::move(source)), compiled_(compiled_for(source_)) {}

std::string TemplateCompiled::render(const Dict& params) const {
    return render_template_logged(*compiled_, source_, params);
}

namespace {
// The error this thread last logged while it left a rendering. A rendering
// nested in another (a feature written inside the template of the one that
// reads it) passes its error out through every level: each level would log
// the same error with its own template, one record per level of a nesting
// that the input controls. The innermost level logs it; the levels it passes
// through see it again and stay quiet. Any rendering that starts forgets it:
// an error still on its way out starts none, so one seen later is new.
struct LoggedError {
    // Only compared, never dereferenced, since the exception it pointed to may be gone.
    const void* address = nullptr;
    std::string message;
};
thread_local LoggedError last_logged;

// An address alone is not enough, because a new exception can be allocated where an earlier one
// was freed; the message must match as well.
bool seen_before(const std::exception& error) {
    return last_logged.address == &error && last_logged.message == error.what();
}

// A macro read as a value is found only when the template of the feature
// that reads it asks for its SQL: the user's mistake, refused with its own
// code and position, not a failure of the rendering.
bool is_users_mistake_found_while_rendering(const std::exception& error) {
    const auto* user = dynamic_cast<const UserException*>(&error);
    return user && user->code() == "MACRO-NOT-CALLED";
}

// Must be called from inside a catch handler: elsewhere std::current_exception() is null, and
// describe_error would rethrow a null pointer.
void log_render_error(std::string_view source, LogLevel level = LogLevel::ERROR) {
    log("velmora._engine.shared.exceptions", level, "Error rendering template",
        make_dict({{"template", Value(source)}, {"error", describe_error(std::current_exception())}}), true);
}

// Runs `render` and returns whatever it returns, including void. With three nested renderings and
// a std::exception in the third, the third logs and records it, while the second and first find
// the same address and message and only rethrow: one record, not three.
template <class Render>
auto render_logged(std::string_view source, const Render& render) {
    // Clearing the address is enough, as no caught error has a null address.
    last_logged.address = nullptr;
    try {
        return render();
    } catch (const std::exception& error) {
        if (!seen_before(error)) {
            log_render_error(source,
                             is_users_mistake_found_while_rendering(error) ? LogLevel::DEBUG : LogLevel::ERROR);
            // The message is copied, because the text behind what() goes away with the exception.
            last_logged = {&error, error.what()};
        }
        // A bare throw passes on the same exception object, keeping its type and its address.
        // Throwing `error` would make a sliced copy that the outer levels could not recognise.
        throw;
    } catch (...) {
        log_render_error(source);
        throw;
    }
}
}  // namespace

std::string render_template_logged(const CompiledTemplate& compiled, std::string_view source, const Dict& params) {
    // The rendering is wrapped in a lambda so that it runs inside the try block of render_logged.
    return render_logged(source, [&] { return compiled.render(params, jinja_globals()); });
}

std::string render_template_logged(const CompiledTemplate& compiled, std::string_view source,
                                   const ParamLookup& params) {
    return render_logged(source, [&] { return compiled.render(params, jinja_globals()); });
}

void render_template_logged(const CompiledTemplate& compiled, std::string_view source, const ParamLookup& params,
                            const TextSink& take) {
    render_logged(source, [&] { compiled.render_to(params, jinja_globals(), take); });
}

std::string text_logged_as_rendering(std::string_view source, const std::function<std::string()>& make) {
    // `make` counts as a rendering of its own: it clears last_logged at the start, and its errors
    // pass through enclosing renderings under the same rule.
    return render_logged(source, make);
}

}  // namespace velmora
