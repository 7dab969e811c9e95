#include "translator/feature_builder/feature_construction.hpp"

#include "translator/feature_builder/record_keys.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <functional>
#include <iterator>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "datamodel/misc/location.hpp"
#include "registry/function_suggestions.hpp"
#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/name_hash.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"
#include "shared/value_codec.hpp"
#include "translator/call_extraction.hpp"
#include "translator/dag/graph.hpp"
#include "translator/feature_builder/block_placing.hpp"
#include "translator/feature_builder/literal_values.hpp"
#include "translator/feature_builder/local_registration.hpp"
#include "translator/feature_builder/record_view.hpp"
#include "translator/feature_builder/unnamed_names.hpp"

namespace velmora {

namespace {

// The records that name or hold something rather than call a function.
constexpr std::array<std::string_view, 14> kTokenKinds = {
    "FEATURE_IDENTIFIER", "FIELD_IDENTIFIER",         "NAMESPACE_IDENTIFIER",     "OTHER_IDENTIFIER",
    "FEATURE_LITERAL",    "FIELD_LITERAL",            "OTHER_LITERAL",            "FEATURE_OR_FIELD_IDENTIFIER",
    "FEATURE_OR_FIELD_LITERAL", "TYPE_LITERAL",       "KEYWORD_LITERAL",          "BATCH_COLUMN_LITERAL",
    "BATCH_TABLE_LITERAL", "NAMESPACE_MAPPING"};
constexpr std::array<std::string_view, 3> kIdentifierKinds = {"FEATURE_IDENTIFIER", "NAMESPACE_IDENTIFIER",
                                                              "OTHER_IDENTIFIER"};
constexpr std::array<std::string_view, 7> kLiteralKinds = {"FEATURE_LITERAL",      "FIELD_LITERAL",
                                                           "TYPE_LITERAL",         "KEYWORD_LITERAL",
                                                           "BATCH_COLUMN_LITERAL", "BATCH_TABLE_LITERAL",
                                                           "OTHER_LITERAL"};
// Texts the listener logged as written: blocks of another language (a BIND_SQL
// query, an EXTERNAL_COLUMNS source, a TRANSFORM query), names and keywords.
// None is a quoted string of this language, so a doubled quote in one is the
// other language's own escape and stays as written.
constexpr std::array<std::string_view, 2> kVerbatimTextKinds = {"QueryLiteral", "CustomStringLiteral"};
// Typed literals whose written text the formatter writes back as it was.
constexpr std::array<std::string_view, 8> kTypedLiteralKinds = {"TINYINT", "SMALLINT", "INT",     "BIGINT",
                                                                "FLOAT",   "DOUBLE",   "DECIMAL", "INTERVAL"};

template <const auto& kinds>
bool is_one_of(const Value& v) {
    // Every record's kind is looked for among these: each set is compared
    // with the few of its texts of the kind's length only.
    static const TextKeys texts = std::apply([](auto... text) { return TextKeys{text...}; }, kinds);
    return texts.index_of_key(v) != TextKeys::npos;
}

RecordRef record_of(const Value& record) {
    const RecordRef found = RecordRef::of(record);
    if (!found) throw TypeError("a parsed feature must be a dict, not " + record.type_name());
    return found;
}

const Value& required(const Dict& d, const char* key) {
    const Value* v = d.get(Value(key));
    if (!v) throw KeyError(py_repr_string(key));
    return *v;
}

const Value& required(const Dict& d, const Value& key) {
    const Value* v = d.get(key);
    if (!v) throw KeyError(py_repr(key));
    return *v;
}

ExprPtr expr_at(const Dict& ids_to_exprs, const Value& id) {
    const Value& held = required(ids_to_exprs, id);
    // The label of the refusal is written only when there is one.
    if (ExprPtr expr = expr_of_value(held)) return expr;
    return require_expr(held, "ids_to_exprs[" + py_repr(id) + "]");
}

Dict& definition_of(const Value& v) { return v.as_dict(); }

Dict& params_of(const Value& definition) {
    return required(definition_of(definition), record_keys::params).as_dict();
}

void add_entries(Dict& into, const Value& from) {
    for (const auto& [k, v] : from.as_dict().items()) into.set(k, v);
}

std::string printed_type(const Value& v) { return "<class '" + v.type_name() + "'>"; }

FeaturePtr create_from(const Value& definition) { return create_feature_or_raise(definition.as_dict()); }

// ------------------------------------------------------------------ record views

std::vector<RecordView> views_of(const ValueList& records) {
    std::vector<RecordView> views;
    views.reserve(records.size());
    for (const Value& r : records) views.push_back(view_of_record(r));
    return views;
}

RecordRef record_of(const RecordView& view) { return view.is_record() ? view.ref() : record_of(*view.record); }

// An entry the view found, else the KeyError of a lookup by `key`.
const Value& required(const Value* entry, const Value& key) {
    if (!entry) throw KeyError(py_repr(key));
    return *entry;
}

// A mapping entry that the view found, which may be absent or None: an
// empty dict then.
Value dict_entry(const Value* entry, const Value& key) {
    if (!entry || entry->is_none()) return Value::dict();
    if (!entry->is_dict()) throw TypeError(key.as_str() + " must be a dict, not " + entry->type_name());
    return *entry;
}

Value entry_or(const Value* entry) { return entry ? *entry : Value(); }

// The map an entry the view found holds, or null for an absent or None
// entry: what dict_entry reads, without an empty map made for nothing.
const Dict* dict_or_null(const Value* entry, const Value& key) {
    if (!entry || entry->is_none()) return nullptr;
    if (!entry->is_dict()) throw TypeError(key.as_str() + " must be a dict, not " + entry->type_name());
    return &entry->as_dict();
}

std::optional<Value> tuple_of_positions(const Value* start_line, const Value* start_column, const Value* stop_line,
                                       const Value* stop_column) {
    if (!start_line || start_line->is_none()) return std::nullopt;
    ValueList positions;
    positions.reserve(4);
    for (const Value* entry : {start_line, start_column, stop_line, stop_column}) positions.push_back(entry_or(entry));
    return Value::tuple(std::move(positions));
}

std::optional<Value> tuple_of_positions(const RecordView& v) {
    return tuple_of_positions(v.start_line(), v.start_column(), v.stop_line(), v.stop_column());
}

// A parameter's four positions, in one pass over its map: only these
// entries are looked for.
void find_positions(const Dict& d, const Value* (&found)[4]) {
    static const TextKeys kKeys{"start_line", "start_column", "stop_line", "stop_column"};
    d.find_texts(kKeys, found);
}

// The position tuples of the last calls defined, by node id. An argument
// that is itself a call spans what that call spans: its parameter's
// position is then that call's tuple itself, not one more made of the same
// four numbers (a tuple is never changed in place, by the host either).
// The records come as the walk left them, each call after its arguments,
// and mostly right after: the last few calls are held, without a table of
// every call to hash its id into.
class CallTuples {
public:
    void add(const Value& node_id, const Value& tuple) {
        const std::string* id = node_id.if_str();
        if (!id) return;
        Held& slot = held_[next_++ % held_.size()];
        slot.id = id;
        slot.tail = tail_of(*id);
        slot.tuple = tuple;
    }
    // The tuple held for `node_id` when its entries are the integers found,
    // else null.
    const Value* matching(const Value& node_id, const Value* const (&found)[4]) const {
        return held_for(node_id, [&](const Value& entry, size_t i) { return same_int(&entry, found[i]); });
    }
    // The same for a parameter whose four positions are numbers.
    const Value* matching(const Value& node_id, const std::array<int32_t, 4>& numbers) const {
        return held_for(node_id, [&](const Value& entry, size_t i) { return entry.is_int() && entry.as_int() == numbers[i]; });
    }

private:
    // Both integers of one value; a bool or a float, which the host holds
    // equal to an integer, is not the same entry.
    static bool same_int(const Value* a, const Value* b) {
        return a && b && a->is_int() && b->is_int() && a->as_int() == b->as_int();
    }
    // Up to eight last characters of a text and its length, as one number.
    static uint64_t tail_of(const std::string& text) {
        uint64_t tail = 0;
        const size_t n = std::min<size_t>(text.size(), 7);
        std::memcpy(&tail, text.data() + text.size() - n, n);
        return tail | static_cast<uint64_t>(text.size() & 0xFF) << 56;
    }
    // The tuple held for `node_id` whose four entries each pass `same`.
    template <class Same>
    const Value* held_for(const Value& node_id, Same&& same) const {
        const std::string* id = node_id.if_str();
        if (!id || next_ == 0) return nullptr;
        // Most arguments are no call: their ids are told apart from the
        // calls' by their last characters, without a comparison of texts.
        const uint64_t tail = tail_of(*id);
        for (const Held& slot : held_) {
            if (slot.tail != tail || !slot.id || *slot.id != *id) continue;
            const ValueList& items = slot.tuple.items();
            for (size_t i = 0; i < 4; ++i)
                if (!same(items[i], i)) return nullptr;
            return &slot.tuple;
        }
        return nullptr;
    }
    struct Held {
        const std::string* id = nullptr;  // the call's node id, held by its record
        uint64_t tail = 0;
        Value tuple;
    };
    std::array<Held, 8> held_{};
    size_t next_ = 0;
};

// The "meta" entry of get_position_info_for_feature: none without positions.
// With `calls`, a parameter that spans a call defined before takes that
// call's tuple, and the record's own tuple is held for the calls after it.
std::optional<Value> meta_of(const RecordView& v, CallTuples* calls = nullptr, Placer<Dict>* maps = nullptr) {
    std::optional<Value> positions = tuple_of_positions(v);
    if (!positions) return std::nullopt;
    if (calls && v.feature_name()) calls->add(*v.feature_name(), *positions);
    // Two distinct keys at most, appended into room made for those given:
    // the map is kept by the feature and the request's outputs.
    const Value* params = v.param_positions();
    const auto& numbers = v.unmade_param_positions;
    const bool with_params = !numbers.empty() || (params && params->is_sequence() && !params->items().empty());
    const Value* ids = v.params();
    const ValueList* arguments = calls && ids && ids->is_sequence() ? &ids->items() : nullptr;
    auto meta = maps ? maps->make() : std::make_shared<Dict>();
    meta->reserve(with_params ? 2 : 1);
    meta->append_new(record_keys::position_info, std::move(*positions));
    if (with_params) {
        ValueList each;
        if (!numbers.empty()) {
            // As the maps' tuples: none without a start.
            each.reserve(numbers.size());
            for (size_t i = 0; i < numbers.size(); ++i) {
                const FeatureRecord::ParamPosition& p = numbers[i];
                if (!p.has_start) {
                    each.emplace_back();
                    continue;
                }
                if (p.has_stop && arguments && i < arguments->size())
                    if (const Value* shared = calls->matching((*arguments)[i], p.numbers)) {
                        each.push_back(*shared);
                        continue;
                    }
                const auto stop = [&](size_t k) { return p.has_stop ? Value(int64_t{p.numbers[k]}) : Value(); };
                each.push_back(Value::tuple({Value(int64_t{p.numbers[0]}), Value(int64_t{p.numbers[1]}), stop(2), stop(3)}));
            }
        } else {
            const ValueList& given = params->items();
            each.reserve(given.size());
            for (size_t i = 0; i < given.size(); ++i) {
                const Value& p = given[i];
                if (!p.is_dict() || p.as_dict().empty()) {
                    each.emplace_back();
                    continue;
                }
                const Value* found[4];
                find_positions(p.as_dict(), found);
                if (const Value* shared = arguments && i < arguments->size() ? calls->matching((*arguments)[i], found) : nullptr) {
                    each.push_back(*shared);
                } else if (std::optional<Value> tuple = tuple_of_positions(found[0], found[1], found[2], found[3])) {
                    each.push_back(std::move(*tuple));
                } else {
                    each.emplace_back();
                }
            }
        }
        meta->append_new(record_keys::param_positions, Value::list(std::move(each)));
    }
    return Value(std::move(meta));
}

// As get_position_info_for_feature.
Value position_info_of(const RecordView& v) {
    std::optional<Value> meta = meta_of(v);
    return meta ? make_dict({{"meta", *meta}}) : Value::dict();
}

// Calls add(key, entry) for each entry of get_formatting_info_for_feature, in order.
template <class Add>
void for_each_formatting_hint(const RecordView& v, Add&& add) {
    const std::pair<const Value*, const Value*> hints[] = {{&record_keys::stylistic_form, v.stylistic_form()},
                                                           {&record_keys::chaining_operator, v.chaining_operator()},
                                                           {&record_keys::declaration_order, v.declaration_order()},
                                                           {&record_keys::query_clause, v.query_clause()},
                                                           {&record_keys::stylistic_details, v.stylistic_details()}};
    for (const auto& [key, entry] : hints)
        if (entry && !entry->is_none()) add(*key, *entry);
}

// As get_formatting_info_for_feature.
Value formatting_info_of(const RecordView& v) {
    Value out = Value::dict();
    for_each_formatting_hint(v, [&out](const Value& key, const Value& entry) { out.as_dict().set(key, entry); });
    return out;
}

// As get_absolute_name, with the entries the view found.
std::string absolute_name_of(const RecordView& view, const Value* by_key) {
    for (const Value* entry : {view.feature_absolute_name(), by_key})
        if (entry) return Codec<std::string>::from(*entry, ArgSite{"a feature name"});
    return "UNKNOWN_ABSOLUTE_NAME_FOR_antlr_feature=" + py_repr(*view.record);
}

// ------------------------------------------------------------------ steps

// Step 1: every record's feature name.

// The key a name is claimed under: a generated name's prefix folded into
// one byte (from 1, in the order of kUnnamedPrefixes) and the rest of the
// name; a name of another shape is all rest, behind a byte of 0. Two names
// share a key only when they are equal.
struct ClaimKey {
    char code;
    std::string_view rest;
};

ClaimKey claim_key(std::string_view prefix, std::string_view rest) {
    const char code = static_cast<char>(
        1 + (std::find(std::begin(kUnnamedPrefixes), std::end(kUnnamedPrefixes), prefix) - std::begin(kUnnamedPrefixes)));
    return ClaimKey{code, rest};
}

ClaimKey claim_key(std::string_view name) {
    for (std::string_view prefix : kUnnamedPrefixes)
        if (name.size() > prefix.size() && name.starts_with(prefix) && name[prefix.size()] == '_')
            return claim_key(prefix, name.substr(prefix.size() + 1));
    return ClaimKey{'\0', name};
}

// The names claimed so far, each with the node id that holds it. Nearly
// every key is a prefix and six symbols of a hash: such a key of seven
// bytes or fewer is kept as a number in an open table, without a text or a
// node made per record; longer keys go to a map of texts.
class ClaimedNames {
public:
    explicit ClaimedNames(size_t expected) {
        size_t size = 16;
        while (size < 2 * expected) size *= 2;
        slots_.assign(size, Slot{});
    }

    // The holder of the key, after it is claimed for `holder` when free;
    // and whether it was free.
    std::pair<const Value*, bool> claim(ClaimKey key, const Value* holder) {
        if (const std::optional<uint64_t> number = packed(key)) {
            Slot& slot = slots_[place_of(*number)];
            if (slot.key == *number) return {slot.holder, false};
            slot = Slot{*number, holder};
            if (++used_ * 2 > slots_.size()) grow();
            return {holder, true};
        }
        const auto [it, fresh] = long_.try_emplace(long_text(key), holder);
        return {it->second, fresh};
    }

    // The holder of the key, or null.
    const Value* holder(ClaimKey key) const {
        if (const std::optional<uint64_t> number = packed(key)) {
            const Slot& slot = slots_[place_of(*number)];
            return slot.key == *number ? slot.holder : nullptr;
        }
        const auto it = long_.find(long_text(key));
        return it == long_.end() ? nullptr : it->second;
    }

private:
    struct Slot {
        uint64_t key = 0;  // 0: free (a packed key holds its length, at least 1)
        const Value* holder = nullptr;
    };

    // The key's bytes (the code, then the rest) in the low seven bytes and
    // their count in the top one.
    static std::optional<uint64_t> packed(ClaimKey key) {
        if (key.rest.size() > 6) return std::nullopt;
        uint64_t number = static_cast<uint64_t>(static_cast<unsigned char>(key.code));
        for (size_t i = 0; i < key.rest.size(); ++i)
            number |= static_cast<uint64_t>(static_cast<unsigned char>(key.rest[i])) << (8 * (i + 1));
        return number | static_cast<uint64_t>(key.rest.size() + 1) << 56;
    }
    static std::string long_text(ClaimKey key) {
        std::string text;
        text.reserve(1 + key.rest.size());
        text.append(1, key.code).append(key.rest);
        return text;
    }
    // The place of the key, or the free place where it would go.
    size_t place_of(uint64_t number) const {
        const size_t mask = slots_.size() - 1;
        size_t at = static_cast<size_t>((number * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (slots_[at].key != number && slots_[at].key != 0) at = (at + 1) & mask;
        return at;
    }
    // Each record claims one name at most, so a table made for the records
    // stays at most half full; it grows should more come.
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        for (const Slot& slot : old)
            if (slot.key) slots_[place_of(slot.key)] = slot;
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    std::unordered_map<std::string, const Value*> long_;
};

// Whether the second pass of name_table gives the record its written name.
bool named_as_written(const RecordView& v) {
    const Value* used = v.feature_used();
    const Value* function = v.function();
    return used && !used->is_none() &&
           !(function && (record_keys::is_text_value(*function, "FIELD_LITERAL") ||
                          record_keys::is_text_value(*function, "FIELD_IDENTIFIER")));
}

// A quoted name may hold what no feature name can (a blank, a dash, a doubled
// quote); every lookup of the feature would refuse it as the engine's own
// fault, so it is refused here, where it was written. What may come first
// (an underscore marks an alias) is for the name resolution to judge, and a
// table's name is a quoted path of the database's, kept as written.
void refuse_unusable_written_name(const RecordView& v) {
    if (!v.feature_used()->is_text() || RecordView::is_text(v.context(), "TABLE") ||
        !(RecordView::is_text(v.function(), "FEATURE_IDENTIFIER") ||
          RecordView::is_text(v.function(), "FEATURE_OR_FIELD_IDENTIFIER")))
        return;
    const std::string& name = v.feature_used()->as_str();
    if (std::all_of(name.begin(), name.end(), is_name_character)) return;
    std::optional<Value> positions = tuple_of_positions(v);
    throw UserException("INVALID-FEATURE-NAME",
                        invalid_feature_name_message(name),
                        positions ? position_info_to_locations(*positions) : Value());
}

// `at` receives where each record's name is held in the table: a place that
// holds the name of that record's node id for as long as the table lives.
Value name_table(const ValueList& records, const std::vector<RecordView>& views, const ValueList& selected_ids,
                 std::vector<size_t>& at) {
    // Only an EXTRACT call's name reads other records: without one, no index.
    const bool any_extract = std::any_of(views.begin(), views.end(), [](const RecordView& v) {
        record_of(v);
        return RecordView::is_text(v.function(), "EXTRACT");
    });
    const ParsedRecordIndex index(any_extract ? records : ValueList{});
    Value names = Value::dict();
    Dict& n = names.as_dict();
    n.reserve(records.size());
    // Where each record's name is held in the table, for the pass that
    // replaces it by the written name.
    at.clear();
    at.reserve(views.size());
    auto put = [&n, &at](const Value& node_id, Value name) { at.push_back(n.put_at(node_id, std::move(name))); };
    // Generated names keep six characters of a node's hash, so two different
    // expressions of a long text can meet on one name and one would silently
    // read the other's formula. The later one takes its whole hash, then a
    // counter. EXTRACT calls share a name on purpose (same inputs, same name).
    // The node ids are read in place: the records outlive the table.
    ClaimedNames owner(records.size());
    for (const RecordView& v : views) {
        record_of(v);
        const Value& node_id = required(v.feature_name(), record_keys::feature_name);
        const bool is_extract = RecordView::is_text(v.function(), "EXTRACT");
        UnnamedName generated = unnamed_name_parts(*v.record, node_id, is_extract, v.nested_query_name() != nullptr,
                                                   selected_ids, index);
        // The name is claimed as it is looked for: a name free, or held by
        // this node already, is settled in one lookup.
        const auto [holder, fresh] = owner.claim(claim_key(generated.prefix, generated.hash), &node_id);
        if (!is_extract && !fresh && *holder != node_id) {
            auto taken = [&](const std::string& candidate) {
                const Value* held_by = owner.holder(claim_key(candidate));
                return held_by && *held_by != node_id;
            };
            const std::string name = generated.text();
            const std::string id = py_str(node_id);  // "ID_" and the whole hash
            const std::string base = name.substr(0, name.rfind('_') + 1) + (id.size() > 3 ? id.substr(3) : id);
            std::string renamed = base;
            for (int i = 2; taken(renamed); ++i) renamed = base + "_" + std::to_string(i);
            owner.claim(claim_key(renamed), &node_id);
            put(node_id, Value(std::move(renamed)));
        } else {
            // A name the next pass replaces is claimed but never made.
            put(node_id, named_as_written(v) ? Value() : Value(generated.text()));
        }
    }
    for (size_t i = 0; i < views.size(); ++i) {
        const RecordView& v = views[i];
        if (!named_as_written(v)) continue;
        refuse_unusable_written_name(v);
        n.items()[at[i]].second = Value(absolute_name_of(v, v.feature_used()));
    }
    for (const RecordView& v : views) {
        if (!RecordView::truthy(v.as_name())) continue;
        n.set(required(v.expression(), record_keys::expression), Value(absolute_name_of(v, v.feature_used())));
    }
    return names;
}

// Step 2: written name (upper-cased) -> absolute name of the identifiers.
Dict entity_mapping_of(const std::vector<RecordView>& views) {
    Dict mapping;
    for (const RecordView& v : views) {
        if (!RecordView::is_text(v.function(), "FEATURE_IDENTIFIER")) continue;
        if (!RecordView::truthy(v.feature_used()) || !RecordView::truthy(v.feature_absolute_name())) continue;
        mapping.set(Value(to_upper(Codec<std::string>::from(*v.feature_used(), ArgSite{"feature_used"}))),
                    *v.feature_absolute_name());
    }
    return mapping;
}

// The mapping is read by type literals only, which few queries write: it is
// made when the first one needs it. An identifier it cannot read still
// refuses the query at this step, whether or not a type literal follows.
class EntityMapping {
public:
    explicit EntityMapping(const std::vector<RecordView>& views) : views_(views) {
        const bool readable = std::all_of(views.begin(), views.end(), [](const RecordView& v) {
            return !RecordView::is_text(v.function(), "FEATURE_IDENTIFIER") || !RecordView::truthy(v.feature_used()) ||
                   !RecordView::truthy(v.feature_absolute_name()) || v.feature_used()->is_text();
        });
        if (!readable) get();
    }
    const Dict& get() {
        if (!mapping_) mapping_ = entity_mapping_of(views_);
        return *mapping_;
    }

private:
    const std::vector<RecordView>& views_;
    std::optional<Dict> mapping_;
};

// A decimal written in the text is as wide and as precise as its digits
// (1.0 is DECIMAL(2, 1)), the way the engines type it: the default width and
// scale would write 3.14 as 3.140 and widen every sum. A number with more
// digits than the widest decimal holds is a DOUBLE, as SQL engines read such
// a literal: no decimal type keeps its value. Null for a text without digits.
TypePtr written_decimal_type(const std::string& text) {
    int64_t digits = 0, scale = 0;
    bool after_point = false;
    for (char c : text) {
        if (c == '.') after_point = true;
        else if (c >= '0' && c <= '9') {
            ++digits;
            if (after_point) ++scale;
        }
    }
    if (digits == 0) return nullptr;
    if (digits > kMaxDecimalWidth) return scalar_type("DOUBLE");
    ScalarParams params;
    params.width = digits;
    params.scale = scale;
    return scalar_type("DECIMAL", params);
}

// INPUT's own form reads a type. Written as a plain call, it reads what
// another feature computes, and an input is typed before anything it reads:
// the type would be missing where the input is read. A literal is left to
// the typing, which refuses it with the types to try.
void refuse_input_of_a_value(const FunctionCall& call, const RecordView& v) {
    if (!call.function.is_text() || call.function.as_str() != "INPUT" || !call.params.is_dict()) return;
    const Value* type = call.params.as_dict().get(Value("type"));
    const ExprPtr written = type ? expr_of_value(*type) : nullptr;
    if (!written || !written->is_identifier()) return;
    Value location;
    if (!v.unmade_param_positions.empty())
        location = extract_location(FeatureRecord::param_position_map(v.unmade_param_positions.front()).as_dict());
    else if (v.param_positions() && v.param_positions()->is_sequence() && !v.param_positions()->items().empty() &&
             v.param_positions()->items().front().is_dict())
        location = extract_location(v.param_positions()->items().front().as_dict());
    if (location.is_none() || location.items().empty()) location = extract_location(v.ref());
    Value suggestions = Value::list();
    for (const auto& t : suggest_similar_types(Value())) suggestions.items().emplace_back(t);
    // The typing's own words for a type argument that holds no type.
    throw UserException("EXTERNAL-TYPE-NOT-TYPE",
                        "output_type=None is not a valid type! Try one among " + py_repr(suggestions),
                        std::move(location));
}

ExprPtr literal_expr(const RecordView& v, EntityMapping& entity_mapping, Placer<LiteralExpr>& literals) {
    if (!v.type())
        throw ApplicationException("MISSING-KEY-TYPE", "Missing key 'type' in antlr_feature=" + py_repr(*v.record));
    const Value& raw = required(v.value(), record_keys::value);
    if (raw.is_none()) return Expression::Empty();
    const Value& kind = *v.type();
    const std::optional<DataTypeEnum> type = kind.is_text() ? literal_equivalent(kind.as_str()) : std::nullopt;
    if (!type)
        throw UserException("LITERAL-NON-SUPPORTED",
                            "Type " + py_str(kind) +
                                " is not in LITERAL_EQUIVALENTS=" + py_repr(literal_equivalents_value()),
                            v.is_record() ? extract_location(v.ref()) : Value());
    // The parsed text keeps a quote inside a quoted literal doubled, as it is
    // written; the literal's value is the text it stands for, which every
    // writer escapes again for its own output.
    const bool quoted = raw.is_str() && !is_one_of<kVerbatimTextKinds>(kind);
    // A text the literal's type cannot read is the user's, where it is written.
    Value value;
    try {
        value = get_value_with_the_right_type(quoted ? Value(replace_all(raw.as_str(), "''", "'")) : raw, *type);
    } catch (const UserException& e) {
        if (has_location(e) || !v.is_record()) throw;
        rethrow_at(e, extract_location(v.ref()));
    } catch (const ApplicationException& e) {
        if (e.code() != "INVALID-TYPE-TEXT" || *type != DataTypeEnum::TYPE) throw;
        throw UserException("INVALID-TYPE-LITERAL", "Invalid TYPE literal: " + std::string(e.message()),
                            v.is_record() ? extract_location(v.ref()) : Value());
    }
    if (record_keys::is_text_value(kind, "TypeLiteral"))
        if (TypePtr t = type_from_value(value))
            value = type_value(update_type_entities_with_resolved_names(t, entity_mapping.get()));
    TypePtr decimal =
        record_keys::is_text_value(kind, "DecimalLiteral") && value.is_str() ? written_decimal_type(value.as_str()) : nullptr;
    // A decimal read as a double holds the double's value, as a written
    // double does, and keeps its text for the formatter.
    const bool read_as_double = decimal && decimal->is_double();
    if (read_as_double) value = get_value_with_the_right_type(value, DataTypeEnum::DOUBLE);
    ExprPtr expr = literals.make(std::move(value), decimal ? decimal : type_family_to_type(*type));

    // The details map is made only for a literal that has some.
    Value details;
    auto detail = [&details](const Value& key, Value entry) {
        if (details.is_none()) details = Value::dict();
        details.as_dict().set(key, std::move(entry));
    };
    if (const Dict* written = dict_or_null(v.stylistic_details(), record_keys::stylistic_details);
        written && record_keys::holds_text(*written, record_keys::quote_style, "BACKTICK"))
        detail(record_keys::quote_style, Value("BACKTICK"));
    if (record_keys::is_text_value(kind, "DoubleLiteral") || read_as_double) detail(record_keys::literal_text, raw);
    if (is_one_of<kTypedLiteralKinds>(kind)) detail(record_keys::literal_text, Value(kind.as_str() + " '" + py_str(raw) + "'"));
    if (!details.is_none()) expr->stylistic_details = details;
    return expr;
}

// Step 3: the expressions of identifiers and literals. `held[at[i]]` is set
// for each record i that gives one: its node id is held in both tables.
Value expression_table(const std::vector<RecordView>& views, EntityMapping& entity_mapping,
                       const std::vector<size_t>& at, std::vector<bool>& held, Placer<IdentifierExpr>& identifiers,
                       Placer<LiteralExpr>& literals) {
    Value exprs = Value::dict();
    exprs.as_dict().reserve(views.size());
    for (size_t i = 0; i < views.size(); ++i) {
        const RecordView& v = views[i];
        if (RecordView::truthy(v.as_name())) continue;
        const Value& function = required(v.function(), record_keys::function);
        ExprPtr expr;
        if (is_one_of<kIdentifierKinds>(function)) {
            expr = identifiers.make(absolute_name_of(v, v.feature_used()));
            if (const Dict* details = dict_or_null(v.stylistic_details(), record_keys::stylistic_details);
                details && details->get_or(record_keys::quoted).truthy())
                expr->stylistic_details = make_dict({{"quote_style", Value("DOUBLE_QUOTE")}});
        } else if (is_one_of<kLiteralKinds>(function)) {
            expr = literal_expr(v, entity_mapping, literals);
        } else {
            continue;
        }
        exprs.as_dict().set(required(v.feature_name(), record_keys::feature_name), Value(expr));
        held[at[i]] = true;
    }
    return exprs;
}

// Step 6: the definition of one call record.
Value definition_of_call(const RecordView& v, const std::string& name, const Dict& ids_to_exprs, CallTuples& calls,
                         Placer<Dict>& maps) {
    if (!v.params())
        throw ApplicationException("PARAMS-ENTRY-MISSING",
                                   "Missing key 'params' in dict antlr_feature=" + py_repr(*v.record));
    // A copy of the statement's properties holds what setting them one by
    // one into an empty map would: their keys are distinct.
    const Dict* statement = dict_or_null(v.properties(), record_keys::properties);
    Value properties = Value(statement ? maps.make(*statement) : maps.make());
    if (const Dict* subquery = dict_or_null(v.subquery_properties(), record_keys::subquery_properties))
        for (const auto& [k, entry] : subquery->items()) properties.as_dict().set(k, entry);
    // The name, properties, position and formatting entries are distinct
    // keys: appended without looking for them, into room made once for what
    // the definition holds (it is kept by the request's outputs: room beyond
    // its entries would be kept with it).
    std::optional<Value> meta = meta_of(v, &calls, &maps);
    FunctionCall call = extract_function_call_parts(v.ref(), *v.params(), required(v.function(), record_keys::function),
                                                    ids_to_exprs, name, &maps);
    refuse_input_of_a_value(call, v);
    size_t hints = 0;
    bool has_details = false;
    for_each_formatting_hint(v, [&](const Value& key, const Value&) {
        ++hints;
        has_details = has_details || &key == &record_keys::stylistic_details;
    });
    const bool adds_details = call.original_function_name.truthy() && !has_details;
    Value definition(maps.make());
    Dict& def = definition.as_dict();
    def.reserve(4 + (meta ? 1 : 0) + hints + (adds_details ? 1 : 0));
    def.append_new(record_keys::name, Value(name));
    def.append_new(record_keys::properties, std::move(properties));
    if (meta) def.append_new(record_keys::meta, std::move(*meta));
    for_each_formatting_hint(v, [&def](const Value& key, const Value& entry) { def.append_new(key, entry); });

    // The call's entries ("function", "params") are none of the keys above.
    def.append_new(record_keys::function, std::move(call.function));
    def.append_new(record_keys::params, std::move(call.params));
    const Value& original = call.original_function_name;
    if (original.truthy()) {
        Value details = def.get_or(record_keys::stylistic_details);
        if (details.is_none()) {
            details = Value::dict();
            def.set(record_keys::stylistic_details, details);
        }
        details.as_dict().set(record_keys::original_function_name, original);
    }
    return definition;
}

// Step 7: every aggregate of a nested query groups by the query's keys, or
// by a constant key the query gains when it has none.
void group_nested_aggregates(const Dict& definitions, Dict& nested_definitions) {
    for (const auto& [query_name, own] : nested_definitions.items()) {
        Dict& fields = own.as_dict();
        const Dict::Items snapshot = fields.items();
        for (const auto& [field_name, field] : snapshot) {
            const Value function = required(field.as_dict(), record_keys::function);
            if (!is_aggregate_function(Codec<std::string>::from(function, ArgSite{"function"}))) continue;
            const Value group = required(params_of(required(definitions, query_name)), "group_by");
            Value& group_by = *params_of(field).get(record_keys::group_by);
            if (require_expr(group, "group_by")->is_empty()) {
                fields.set(Value("FAKE_AGGREGATION_KEY"),
                           make_dict({{"name", Value("FAKE_AGGREGATION_KEY")},
                                      {"function", Value("VALUE")},
                                      {"params", make_dict({{"value", Value(Expression::LiteralVarchar(
                                                                          "FAKE_AGGREGATION_KEY_VALUE"))}})},
                                      {"properties", Value::dict()}}));
                group_by = Value::list({Value(Expression::Identifier("FAKE_AGGREGATION_KEY"))});
            } else {
                group_by = group;
            }
        }
    }
}

// Step 8: a nested query's fields are its definitions, as feature literals.
void fill_nested_fields(Dict& definitions, const Dict& nested_definitions) {
    for (const auto& [query_name, own] : nested_definitions.items()) {
        Value fields = Value::list();
        for (const auto& [field_name, field] : own.as_dict().items())
            fields.items().emplace_back(
                std::make_shared<LiteralExpr>(Value(create_from(field)), ScalarType::make("FEATURE")));
        params_of(required(definitions, query_name)).set(record_keys::fields, Value(std::make_shared<ArrayExpr>(fields)));
    }
}

// EXTEND computes each feature it adds for every row of its base. A literal
// written in the place of one is no feature: later steps would read its
// value as the name of one and look that name up in vain.
void refuse_literals_added_by_extend(const std::vector<RecordView>& views) {
    std::vector<const RecordView*> extends;
    for (const RecordView& v : views)
        if (RecordView::is_text(v.function(), "EXTEND")) extends.push_back(&v);
    if (extends.empty()) return;
    std::unordered_map<std::string, const RecordView*> literals;
    for (const RecordView& v : views)
        if (v.function() && is_one_of<kLiteralKinds>(*v.function()) && v.feature_name() && v.feature_name()->is_str())
            literals.emplace(v.feature_name()->as_str(), &v);
    for (const RecordView* extend : extends) {
        if (!extend->params() || !extend->params()->is_sequence() || extend->params()->items().size() < 2) continue;
        const Value& added = extend->params()->items()[1];
        if (!added.is_sequence()) continue;
        for (const Value& id : added.items()) {
            const auto found = id.is_str() ? literals.find(id.as_str()) : literals.end();
            if (found == literals.end()) continue;
            const RecordView& literal = *found->second;
            const Value raw = entry_or(literal.value());
            // A typed literal (DATE '2024-01-31') keeps its type's name in its record.
            const std::string kind = literal.type() && literal.type()->is_text() ? literal.type()->as_str() : "";
            const bool typed = !kind.empty() && !kind.ends_with("Literal");
            const std::string shown = typed                     ? kind + " '" + py_str(raw) + "'"
                                      : kind == "StringLiteral" ? "'" + py_str(raw) + "'"
                                                                : py_str(raw);
            std::optional<Value> positions = tuple_of_positions(literal);
            throw UserException("EXTEND-FEATURE-IS-LITERAL",
                                "EXTEND adds features, each computed for every row of its base, not literals: " +
                                    shown + " is a literal.",
                                positions ? position_info_to_locations(*positions) : Value());
        }
    }
}

// Step 9: an EXTEND field added without a name is named after its feature.
void name_extend_fields(const Dict& definitions) {
    for (const auto& [name, definition] : definitions.items()) {
        if (!record_keys::holds_text(definition.as_dict(), record_keys::function, "EXTEND")) continue;
        const Dict& params = params_of(definition);
        const Value* as_fields = params.get(record_keys::as_fields);
        const Value* features = params.get(record_keys::features);
        if (!as_fields || !features) continue;
        ExprPtr names = require_expr(*as_fields, "as_fields");
        if (!names->is_array()) continue;
        ValueList& entries = names->get_inner_exprs().items();
        for (size_t i = 0; i < entries.size(); ++i) {
            ExprPtr entry = expr_of_value(entries[i]);
            if (!entries[i].is_none() && !(entry && entry->is_empty())) continue;
            const ValueList& added = require_expr(*features, "features")->get_inner_exprs().items();
            if (i >= added.size()) throw IndexError("list index out of range");
            entries[i] = Value(std::make_shared<LiteralExpr>(require_expr(added[i], "a feature")->get_value(),
                                                             type_family_to_type(DataTypeEnum::FIELD)));
        }
    }
}

// Step 12: a selected feature, field or type literal is a feature of its own.
void add_selected_literals(const std::vector<RecordView>& views, const Dict& names, const Dict& exprs,
                           LocalRegistrar& out) {
    for (const RecordView& v : views) {
        // What the record says of itself first: few records are selected literals.
        const Value* function = v.function();
        if (!function || !(record_keys::is_text_value(*function, "TYPE_LITERAL") ||
                           record_keys::is_text_value(*function, "FEATURE_LITERAL") ||
                           record_keys::is_text_value(*function, "FIELD_LITERAL")))
            continue;
        if (!RecordView::truthy(v.to_select())) continue;
        const Value* via_alias = exprs.get(v.expression() ? *v.expression() : Value());
        const Value* own = exprs.get(required(v.feature_name(), record_keys::feature_name));
        const Value* held = via_alias ? via_alias : own;
        if (!held) continue;
        ExprPtr expr = require_expr(*held, "an expression");
        if (!expr->is_literal()) continue;
        const std::string name =
            Codec<std::string>::from(required(names, required(v.feature_name(), record_keys::feature_name)), ArgSite{"name"});
        Value definition = make_dict({{"name", Value(name)},
                                      {"function", Value("VALUE")},
                                      {"params", make_dict({{"value", Value(expr)}})},
                                      {"properties", Value::dict()}});
        add_entries(definition.as_dict(), position_info_of(v));
        out.set(name, create_from(definition));
    }
}

// The records by node id, a later record of an id in place of an earlier
// one. Node ids are texts: they are numbered by a name table instead of a
// map node per record. Ids of other kinds take the general map.
class ViewsById {
public:
    explicit ViewsById(const std::vector<RecordView>& views) {
        all_text_ = std::all_of(views.begin(), views.end(), [](const RecordView& v) {
            return required(v.feature_name(), record_keys::feature_name).if_str() != nullptr;
        });
        if (!all_text_) {
            general_.reserve(views.size());
            for (const RecordView& v : views) general_[*v.feature_name()] = &v;
            return;
        }
        ids_.reserve(views.size());
        for (const RecordView& v : views) {
            const size_t id = static_cast<size_t>(ids_.intern(*v.feature_name()->if_str()));
            if (id == by_id_.size()) by_id_.push_back(&v);
            else by_id_[id] = &v;
        }
    }

    const RecordView* find(const Value& id) const {
        if (!all_text_) {
            const auto it = general_.find(id);
            return it == general_.end() ? nullptr : it->second;
        }
        // Only a text equals a text id (an enumeration member equals its text).
        if (!id.is_text()) return nullptr;
        const dag::NodeId at = ids_.find(id.as_str());
        return at == dag::kNoNode ? nullptr : by_id_[static_cast<size_t>(at)];
    }

private:
    bool all_text_ = true;
    dag::NameTable ids_;
    std::vector<const RecordView*> by_id_;  // by_id_[i]: the record of the i-th id
    std::unordered_map<Value, const RecordView*, ValueHash> general_;
};

// Step 13: an alias of an identifier or a literal is a feature of its own.
void add_alias_features(const std::vector<RecordView>& views, const Dict& exprs, LocalRegistrar& out) {
    // The record of an id, the last one of that id. Most queries alias a
    // handful of values: their targets are looked for from the end, and
    // only a query of more aliases gets the records indexed by id.
    static constexpr int kSearchesBeforeIndex = 4;
    int searches = 0;
    std::optional<ViewsById> index;
    auto record_by_id = [&](const Value& id) -> const RecordView* {
        if (!index && searches < kSearchesBeforeIndex) {
            ++searches;
            for (auto it = views.rbegin(); it != views.rend(); ++it)
                if (*it->feature_name() == id) return &*it;
            return nullptr;
        }
        if (!index) index.emplace(views);
        return index->find(id);
    };
    for (const RecordView& v : views) {
        if (!RecordView::truthy(v.as_name()) || RecordView::is_text(v.namespace_(), "__FOR__")) continue;
        const std::string written =
            Codec<std::string>::from(required(v.feature_used(), record_keys::feature_used), ArgSite{"feature_used"});
        const Value& aliased = required(v.expression(), record_keys::expression);
        const Value properties = dict_entry(v.properties(), record_keys::properties);
        // A WITH alias stays local whatever namespace the statement creates
        // in, as name resolution made its uses local: under that namespace
        // its uses would name a feature that does not exist.
        const Value declared_in = v.namespace_() ? *v.namespace_() : Value();
        Value ns = declared_in == Value("_") ? Value() : properties.as_dict().get_or(record_keys::namespace_in);
        if (!ns.truthy()) ns = declared_in;
        const bool qualified = !ns.is_none() && ns != Value("_") && ns != Value("MAIN");
        // A created name written under the catalogue root or as local is
        // not put under the statement's namespace: it is named as name
        // resolution named it, as the feature of an expression is.
        const bool written_absolute =
            v.feature_absolute_name() && (written.rfind("VL.", 0) == 0 || written.rfind("LOCAL.", 0) == 0);
        const std::string alias_name =
            written_absolute ? Codec<std::string>::from(*v.feature_absolute_name(), ArgSite{"a feature name"})
            : qualified      ? py_str(ns) + "." + written
                             : written;

        ExprPtr expr = expr_at(exprs, aliased);
        if (expr->is_identifier() && (expr->get_value_str() == alias_name || expr->get_value_str() == written)) continue;
        if (!expr->is_identifier() && !expr->is_literal()) continue;
        const bool identifier = expr->is_identifier();
        // The record's properties are its statement's, shared by all its
        // records: the feature, which may change its own, takes a copy.
        Value definition = make_dict({{"name", Value(alias_name)},
                                      {"function", Value(identifier ? "ALIAS" : "VALUE")},
                                      {"params", make_dict({{identifier ? "feature" : "value", Value(expr)}})},
                                      {"properties", Value(std::make_shared<Dict>(properties.as_dict()))}});
        add_entries(definition.as_dict(), position_info_of(v));
        const RecordView* target = record_by_id(aliased);
        Value formatting = target ? formatting_info_of(*target) : Value::dict();
        Dict& f = formatting.as_dict();
        if (!f.contains(record_keys::query_clause) && RecordView::is_text(v.namespace_(), "_"))
            f.set(record_keys::query_clause, Value("WITH"));
        if (!f.contains(record_keys::stylistic_form) && expr->is_literal()) f.set(record_keys::stylistic_form, Value("LITERAL"));
        add_entries(definition.as_dict(), formatting);
        out.set(alias_name, create_from(definition), false);
    }
}

}  // namespace

// ------------------------------------------------------------------ helpers

Value get_position_info_for_feature(const Dict& antlr_feature) { return position_info_of(view_of_dict(antlr_feature)); }

Value get_formatting_info_for_feature(const Dict& antlr_feature) {
    return formatting_info_of(view_of_dict(antlr_feature));
}

ExprPtr replace_id_by_feature_in_params_scalar(const Value& param, const Dict& ids_to_exprs) {
    if (param.is_none()) return Expression::Empty();
    if (param.is_text()) {
        if (const Value* e = ids_to_exprs.get(param)) return require_expr(*e, "ids_to_exprs[" + py_repr(param) + "]");
        return Expression::Identifier(param.as_str());
    }
    throw ApplicationException("PARAM-MUST-BE-STR-OR-NONE", "param must be a str or None but not type(param)=" +
                                                                printed_type(param) + " param=" + py_repr(param) + ".");
}

Value replace_id_by_feature_in_params(const Value& param, const Dict& ids_to_exprs) {
    if (param.is_none() || param.is_text()) return Value(replace_id_by_feature_in_params_scalar(param, ids_to_exprs));
    if (param.is_sequence()) {
        if (param.items().empty()) return Value(Expression::Empty());
        Value out = Value::list();
        for (const Value& item : param.items())
            out.items().emplace_back(replace_id_by_feature_in_params_scalar(item, ids_to_exprs));
        return out;
    }
    throw ApplicationException("PARAM-MUST-BE-STR-OR-LIST-OR-NONE",
                               "param must be a str, a list of str, or None but not type(param)=" + printed_type(param) +
                                   " param=" + py_repr(param) + ".");
}

TypePtr update_type_entities_with_resolved_names(const TypePtr& type, const Dict& entity_mapping) {
    if (!type) return type;
    switch (type->kind()) {
        case TypeKind::Scalar: {
            const auto& scalar = static_cast<const ScalarType&>(*type);
            if (!scalar.entity()) return type;
            const Value* absolute = entity_mapping.get(Value(to_upper(*scalar.entity())));
            if (!absolute) return type;
            ScalarParams params{Codec<std::string>::from(*absolute, ArgSite{"an entity"}), scalar.width(),
                                scalar.scale(), scalar.precision(), scalar.with_time_zone(),
                                scalar.stylistic_details()};
            return ScalarType::make(scalar.name(), std::move(params));
        }
        case TypeKind::Array: {
            const auto& array = static_cast<const ArrayType&>(*type);
            TypePtr element = update_type_entities_with_resolved_names(array.element_type(), entity_mapping);
            return element == array.element_type() ? type : ArrayType::make(element, array.stylistic_details());
        }
        case TypeKind::Row: {
            const auto& row = static_cast<const RowType&>(*type);
            RowFields fields;
            bool changed = false;
            for (const RowFieldPtr& field : row.fields()) {
                TypePtr updated = update_type_entities_with_resolved_names(field->field_type(), entity_mapping);
                changed = changed || updated != field->field_type();
                fields.push_back(updated == field->field_type() ? field : RowField::make(field->name(), updated));
            }
            return changed ? RowType::make(std::move(fields), row.stylistic_details()) : type;
        }
        default: return type;
    }
}

// ------------------------------------------------------------------ the builder

namespace {

// The output "local_feature_definition_dicts", written when first read. A
// definition's maps (meta, properties, formatting details) are its
// feature's own from the moment the feature is made from it: held by the
// output as well, they would be copied with every copy of the feature (the
// request's container is one), where a map the feature alone holds is
// shared until one side writes it. So a definition whose feature was made
// lends the feature its maps and takes them back when the output is
// written: the maps then are the feature's own, as the output's would have
// been, changed by whatever changed them in place. Anything that could
// instead give the feature another map (the host setting the field, a hook
// handed the container) gets hold of the feature only after the pending
// outputs are written. What else a definition holds is its own: it waits
// here as it was.
class DefinitionsOutput {
public:
    explicit DefinitionsOutput(Value definitions) : definitions_(std::move(definitions)) {}

    // The definition at `at` gives its maps to `feature`, made from it.
    void lend(size_t at, const FeaturePtr& feature) {
        Dict::Items& entries = definitions_.as_dict().items()[at].second.as_dict().items();
        Lent lent{at, feature, {-1, -1, -1}};
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& [key, entry] = entries[i];
            const int field = field_of(key);
            // Only a map the feature holds itself is lent.
            if (field < 0 || !entry.is_dict() || entry.dict_ptr() != map_of(*feature, field).peek()) continue;
            lent.slots[field] = static_cast<int>(i);
            entries[i].second = Value();
        }
        lent_.push_back(std::move(lent));
    }

    Value write() const {
        for (const Lent& lent : lent_) {
            Dict::Items& entries = definitions_.as_dict().items()[lent.at].second.as_dict().items();
            for (int field = 0; field < kFields; ++field)
                if (lent.slots[field] >= 0)
                    entries[static_cast<size_t>(lent.slots[field])].second = map_of(*lent.feature, field).handed_out();
        }
        return make_dict({{"local_feature_definition_dicts", definitions_}});
    }

private:
    static constexpr int kFields = 3;
    static int field_of(const Value& key) {
        if (!key.is_text()) return -1;
        const std::string& k = key.as_str();
        return k == "meta" ? 0 : k == "properties" ? 1 : k == "stylistic_details" ? 2 : -1;
    }
    static const FeatureMap& map_of(const Feature& f, int field) {
        return field == 0 ? f.meta : field == 1 ? f.properties : f.stylistic_details;
    }
    struct Lent {
        size_t at;
        FeaturePtr feature;
        // Where each lent map stood in the definition; -1 where none was lent.
        std::array<int, kFields> slots;
    };
    Value definitions_;
    std::vector<Lent> lent_;
};

}  // namespace


FeaturesFromRecords get_features_from_antlr_features(const ValueList& antlr_features,
                                                     const ValueList& antlr_feature_ids_selected) {
    return get_features_from_antlr_features(antlr_features, antlr_feature_ids_selected, views_of(antlr_features));
}

FeaturesFromRecords get_features_from_antlr_features(const ValueList& antlr_features,
                                                     const ValueList& antlr_feature_ids_selected,
                                                     std::vector<RecordView> taken_views) {
    FeaturesFromRecords out;
    // No entry is added to or removed from a record below: the views hold.
    const std::vector<RecordView> views = std::move(taken_views);
    refuse_literals_added_by_extend(views);
    // Where each record's name is held in the table: a record's name is read
    // there, without its node id looked up again.
    std::vector<size_t> name_at;
    out.ids_to_feature_names = name_table(antlr_features, views, antlr_feature_ids_selected, name_at);
    const Dict& names = out.ids_to_feature_names.as_dict();
    EntityMapping entity_mapping(views);
    // Which names' node ids have an expression: the others take their name
    // as an identifier, appended without a lookup of each id in the table.
    std::vector<bool> has_expr(names.size(), false);
    // The identifiers and literals of the records and of the names, one for
    // each name mostly, live as long as the features that read them: they
    // are placed in blocks.
    Placer<IdentifierExpr> identifiers(names.size());
    Placer<LiteralExpr> literals(names.size());
    out.ids_to_exprs = expression_table(views, entity_mapping, name_at, has_expr, identifiers, literals);
    Dict& exprs = out.ids_to_exprs.as_dict();
    const Dict::Items& named = names.items();
    for (size_t k = 0; k < named.size(); ++k)
        if (!has_expr[k]) exprs.append_new(named[k].first, Value(ExprPtr(identifiers.make(named[k].second.as_str()))));

    for (const RecordView& v : views) {
        const RecordRef d = v.ref();
        if (!RecordView::is_text(v.function(), "UDF")) continue;
        const Value params = required_entry(d, RecordKey::params);
        // The definition is the call's one argument; a refusal of it is
        // shown at the call.
        const Value params_given = params.is_sequence() ? params : Value::list();
        if (params_given.items().empty() || params_given.items().front().is_none())
            throw invalid_argument_count("UDF", 1, 0, extract_location(d));
        const std::string text = expr_at(exprs, params_given.items().front())->get_value_str();
        const std::string name = required(names, required_entry(d, RecordKey::feature_name)).as_str();
        try {
            local_function_registry()->add_function_as_json(name, Value(text));
        } catch (const UserException& refused) {
            if (!refused.location().is_none()) throw;
            rethrow_at(refused, extract_location(d));
        }
    }

    Value definitions_value = Value::dict();
    Dict& definitions = definitions_value.as_dict();
    Dict nested_definitions;
    CallTuples call_tuples;
    // The definitions, their properties and positions live to the end of
    // the request, held by its outputs and the features: four maps a call.
    Placer<Dict> maps(4 * views.size());
    for (size_t i = 0; i < views.size(); ++i) {
        const RecordView& v = views[i];
        if (is_one_of<kTokenKinds>(required(v.function(), record_keys::function))) continue;
        const std::string& name = names.items()[name_at[i]].second.as_str();
        Value definition = definition_of_call(v, name, exprs, call_tuples, maps);
        if (const Value* query = v.nested_query_name()) {
            const Value& query_name = required(names, *query);
            if (!nested_definitions.contains(query_name)) nested_definitions.set(query_name, Value::dict());
            nested_definitions.get(query_name)->as_dict().set(Value(name), definition);
        } else {
            definitions.set(Value(name), definition);
        }
    }
    group_nested_aggregates(definitions, nested_definitions);
    fill_nested_fields(definitions, nested_definitions);
    name_extend_fields(definitions);
    std::shared_ptr<DefinitionsOutput> shown;
    if (output_deferral_allowed()) {
        shown = std::make_shared<DefinitionsOutput>(definitions_value);
        add_output_data("local_feature_definition_dicts", Value(make_pending_value([shown] { return shown->write(); })));
    } else {
        add_output_data("local_feature_definition_dicts",
                        make_dict({{"local_feature_definition_dicts", definitions_value}}));
    }

    out.local_features = std::make_shared<LocalFeatures>();
    LocalRegistrar registrar(*out.local_features);
    const Dict::Items& made = definitions.items();
    for (size_t k = 0; k < made.size(); ++k) {
        const auto& [key, definition] = made[k];
        // A definition holds the name it is stored under.
        const std::string& written = key.as_str();
        std::string unnamed;
        if (written.starts_with("_")) {
            // A definition named with a leading "_" is named after its content:
            // the same definition at the same place gets the same name in every run.
            unnamed = "UNNAMED_CTE_" + alphanum_hash(Value(*pprint(definition, true)));
            definition.as_dict().set(record_keys::name, Value(unnamed));
        }
        const std::string& name = unnamed.empty() ? written : unnamed;
        FeaturePtr feature = create_from(definition);
        if (shown) shown->lend(k, feature);
        registrar.set(name, std::move(feature));
    }
    add_selected_literals(views, names, exprs, registrar);
    add_alias_features(views, exprs, registrar);
    return out;
}

}  // namespace velmora
