/*
 * Builds new lists and maps by walking the input in order, with list arguments checked through
 * list_arg before their elements are read. Earlier elements are remembered in hash sets or counts
 * local to the call, so nothing is kept between calls. Element checks run as a loop reaches each
 * element, so a wrong one raises after those before it were handled, and the partial result is
 * dropped.
 */
#include "shared/list_utils.hpp"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// The reference points into `v`, so `v` must outlive its use; `name` only serves the message.
const ValueList& list_arg(const Value& v, const char* name) {
    if (!v.is_list()) throw TypeError(std::string(name) + " must be a list, not " + v.type_name());
    return v.items();
}

const std::string& text_item(const Value& v, const char* list_name) {
    if (!v.is_text())
        throw TypeError(std::string("items of ") + list_name + " must be str, not " + v.type_name());
    return v.as_str();
}

// How a caught error reads inside the deduplication message.
std::string printed_error(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the type held by an exception_ptr is recovered. The first matching
        // handler wins, so std::exception has to stay last or it would take the named kinds.
        std::rethrow_exception(error);
    } catch (const EngineException& e) {
        return std::string(e.kind()) + "(code=" + py_repr_string(e.code()) + ", message=" +
               py_repr_string(e.message()) + ")";
    } catch (const TypeError& e) {
        return "TypeError(" + py_repr_string(e.what()) + ")";
    } catch (const KeyError& e) {
        return "KeyError(" + py_repr_string(e.what()) + ")";
    } catch (const ValueError& e) {
        return "ValueError(" + py_repr_string(e.what()) + ")";
    } catch (const AttributeError& e) {
        return "AttributeError(" + py_repr_string(e.what()) + ")";
    } catch (const std::exception& e) {
        return "Exception(" + py_repr_string(e.what()) + ")";
    }
}

void flatten_into(const Value& list, ValueList& out, std::unordered_set<const void*>& active) {
    // `active` holds the lists on the current path, not all those met. The test comes before the
    // nesting guard and the descent, so a cycle is reported as such and not as excessive depth.
    if (!active.insert(list.identity()).second) throw ValueError("flatten_nested_array: the list contains itself");
    NestingGuard guard("while flattening a list");
    for (const Value& item : list.items()) {
        if (item.is_list()) flatten_into(item, out, active);
        else out.push_back(item);
    }
    // Leaving the path lets the same list appear again beside itself: with a = [1], [a, a] gives
    // [1, 1]. After a throw the entry stays, which does no harm because the set ends with the
    // outer call.
    active.erase(list.identity());
}

}  // namespace

Value empty_dict_if_none(const Value& key, const Value& value) {
    Value out = Value::dict();
    if (!value.is_none()) out.as_dict().set(key, value);
    return out;
}

Value get_item_at_idx(const Value& arr, int64_t idx, const Value& fallback) {
    const ValueList& items = list_arg(arr, "arr");
    // With three items, idx 2 gives the last one, while 3 and -1 give the fallback. The sign is
    // tested first, so the casts only see non-negative numbers.
    if (idx < 0 || static_cast<uint64_t>(idx) >= items.size()) return fallback;
    return items[static_cast<size_t>(idx)];
}

Value deduplicate_preserve_order(const Value& arr) {
    ValueList out;
    std::unordered_set<Value, ValueHash> seen;
    for (const Value& item : list_arg(arr, "arr"))
        if (seen.insert(item).second) out.push_back(item);
    return Value::list(std::move(out));
}

Value deduplicate_identifier_expr_preserve_order(const Value& arr) {
    try {
        ValueList out;
        std::unordered_set<std::string> seen;
        for (const Value& item : list_arg(arr, "arr")) {
            // The kind is tested first because as_object() is only meant for objects.
            if (!item.is_object() || item.as_object()->type_name() != "IdentifierExpr")
                throw ApplicationException("ITEM-IS-NOT-AN-IDENTIFIER-EXPR",
                                           "item=" + py_repr(item) + " is not an IdentifierExpr");
            Value name;
            if (!item.as_object()->get_attr("value", name))
                throw ApplicationException(
                    "ITEM-IS-NOT-AN-IDENTIFIER-EXPR-OTHERWISE-IT-WOULD-HAVE-A-VALUE",
                    "item=" + py_repr(item) + " is not an IdentifierExpr otherwise it would have a value");
            if (!name.is_text()) throw TypeError("IdentifierExpr value must be a str, not " + name.type_name());
            // Only the text is compared, but the whole object is kept: values x, y, x leave the
            // first two objects.
            if (seen.insert(name.as_str()).second) out.push_back(item);
        }
        return Value::list(std::move(out));
    } catch (...) {
        // The handler also takes the TypeError of list_arg, so an `arr` that is no list ends in
        // the same ApplicationException. The cause is turned into text here, as the new exception
        // carries only a message.
        std::string because = printed_error(std::current_exception());
        throw ApplicationException("IMPOSSIBLE-TO-DEDUPLICATE",
                                   "Impossible to deduplicate arr=" + py_repr(arr) + " because e=" + because);
    }
}

Value remove_nones(const Value& arr) {
    ValueList out;
    for (const Value& item : list_arg(arr, "arr"))
        if (!item.is_none()) out.push_back(item);
    return Value::list(std::move(out));
}

Value flatten_nested_array(const Value& arr) {
    // Called for its check alone: flatten_into reads items() without testing the kind.
    list_arg(arr, "arr");
    ValueList out;
    std::unordered_set<const void*> active;
    flatten_into(arr, out, active);
    return Value::list(std::move(out));
}

Value flatten_dicts(const Value& dict_list) {
    Value out = Value::dict();
    for (const Value& d : list_arg(dict_list, "dict_list")) {
        if (!d.is_dict()) throw TypeError("items of dict_list must be dict, not " + d.type_name());
        // {a: 1, b: 2} followed by {a: 3} gives {a: 3, b: 2}.
        for (const auto& [k, v] : d.as_dict().items()) out.as_dict().set(k, v);
    }
    return out;
}

Value replace_item_by_items(const Value& lst, const Value& item_to_replace, const Value& replacements) {
    const ValueList& items = list_arg(lst, "lst");
    if (!item_to_replace.is_text())
        throw TypeError("item_to_replace must be a str, not " + item_to_replace.type_name());
    const ValueList& with = list_arg(replacements, "replacements");
    ValueList out;
    for (const Value& item : items) {
        // The inserted elements are not examined again, so `replacements` may hold the replaced
        // text itself: replacing a by [a, x] in [a, b] gives [a, x, b]. Empty `replacements`
        // simply drop the item.
        if (text_item(item, "lst") == item_to_replace.as_str()) out.insert(out.end(), with.begin(), with.end());
        else out.push_back(item);
    }
    return Value::list(std::move(out));
}

Value subtract_arrays_ordered(const Value& main, const Value& to_remove) {
    const ValueList& items = list_arg(main, "main");
    std::unordered_map<std::string, size_t> pending;
    // Counts how many times each text is still to be removed; all of `to_remove` is checked before
    // any of `main`.
    for (const Value& r : list_arg(to_remove, "to_remove")) ++pending[text_item(r, "to_remove")];
    ValueList out;
    for (const Value& item : items) {
        auto it = pending.find(text_item(item, "main"));
        // A used-up text stays in the map with count 0, so the test above zero keeps the unsigned
        // count from wrapping. Removing [a, a] from [a, b, a, a] leaves [b, a].
        if (it != pending.end() && it->second > 0) --it->second;
        else out.push_back(item);
    }
    return Value::list(std::move(out));
}

Value subtract_arrays_all(const Value& main, const Value& to_remove) {
    const ValueList& items = list_arg(main, "main");
    std::unordered_set<std::string> removed;
    // Only texts can equal the texts of `main`; other elements never match.
    for (const Value& r : list_arg(to_remove, "to_remove"))
        if (r.is_text()) removed.insert(r.as_str());
    ValueList out;
    // text_item runs before the lookup, so a non-text in `main` raises even when nothing is to be
    // removed.
    for (const Value& item : items)
        if (!removed.count(text_item(item, "main"))) out.push_back(item);
    return Value::list(std::move(out));
}

}  // namespace velmora
