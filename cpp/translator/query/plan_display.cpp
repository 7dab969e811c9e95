#include "translator/query/plan_display.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"
#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "datamodel/types.hpp"
#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "shared/template/template_runtime.hpp"
#include "shared/value_codec.hpp"

namespace velmora {

namespace {

// Same activity as the general writer: a display nested too deeply fails
// with the same RecursionError.
constexpr const char* kActivity = "while encoding a JSON object";

// A feature's map of fields, made plain (expressions and features as their
// to_dict, types as their text). When that cannot be done (a TypeError), the
// feature is written through the host's own conversion instead.
class DisplayJsonHook : public JsonObjectHook {
public:
    explicit DisplayJsonHook(const JsonObjectHook& base) : base_(base) {}
    std::optional<std::string> integer_text(const Object& obj) const override { return base_.integer_text(obj); }
    const void* identity(const Object& obj) const override { return base_.identity(obj); }
    Value convert(const Value& obj) const override {
        const FeaturePtr feature = feature_of_value(obj);
        if (!feature) return base_.convert(obj);
        try {
            const auto& fields = Feature::member_table().fields();
            Value out = Value::dict();
            auto& items = out.as_dict().items();
            items.reserve(fields.size());
            for (const Member* m : fields) items.emplace_back(Value(m->name()), plain_model_value(m->get(*feature)));
            return out;
        } catch (const TypeError&) {
            return base_.convert(obj);
        }
    }
    const JsonObjectHook& base() const { return base_; }

private:
    const JsonObjectHook& base_;
};

template <class T>
struct is_optional_enum : std::false_type {};
template <class E>
struct is_optional_enum<std::optional<E>> : std::is_enum<E> {};

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// A conversion to plain data failed: the object being written is written by
// its hook's conversion instead, as the general writer would.
struct ConversionFailed {};

template <class F>
auto converting(F&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const TypeError&) {
        throw ConversionFailed{};
    }
}

// The expression the object is when it is of one of the classes most
// expressions are, told by its exact class and read in place (no counted
// reference taken); null for any other object. The engine is one library, so
// each of its classes has one type_info object and addresses are compared
// (a class only told apart by name takes the general casts instead).
const Expr* common_expr(const Object& obj) {
    const std::type_info* type = &typeid(obj);
    if (type == &typeid(IdentifierExpr)) return &static_cast<const IdentifierExpr&>(obj);
    if (type == &typeid(LiteralExpr)) return &static_cast<const LiteralExpr&>(obj);
    if (type == &typeid(ArrayExpr)) return &static_cast<const ArrayExpr&>(obj);
    if (type == &typeid(EmptyExpr)) return &static_cast<const EmptyExpr&>(obj);
    return nullptr;
}

bool is_feature(const Object& obj) { return &typeid(obj) == &typeid(Feature); }

bool is_query_attributes(const Object& obj) { return &typeid(obj) == &typeid(QueryAttributes); }

// The type an object is, or null: the usual classes by their exact class,
// anything else through the cast.
const Type* type_of_object(const Object& obj) {
    const std::type_info* type = &typeid(obj);
    if (type == &typeid(ScalarType)) return &static_cast<const ScalarType&>(obj);
    if (type == &typeid(ArrayType)) return &static_cast<const ArrayType&>(obj);
    if (type == &typeid(RowType)) return &static_cast<const RowType&>(obj);
    return dynamic_cast<const Type*>(&obj);
}

// Feature fields in the order the writer sorts them.
const std::vector<const Member*>& sorted_feature_fields() {
    static const std::vector<const Member*> fields = [] {
        std::vector<const Member*> out = Feature::member_table().fields();
        std::stable_sort(out.begin(), out.end(), [](const Member* a, const Member* b) { return a->name() < b->name(); });
        return out;
    }();
    return fields;
}

// A key as written before its value: quoted, then ": ".
std::string written_key(std::string_view name) {
    std::string key;
    append_json_quoted(key, name);
    key += ": ";
    return key;
}

// The same fields' keys as written before their values.
const std::vector<std::string>& sorted_feature_keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const Member* m : sorted_feature_fields()) out.push_back(written_key(m->name()));
        return out;
    }();
    return keys;
}

// The clauses of a query in the order the writer sorts their names: each
// clause's index and its key as written.
const std::vector<std::pair<size_t, std::string>>& sorted_clauses() {
    static const std::vector<std::pair<size_t, std::string>> clauses = [] {
        const std::vector<std::string>& names = QueryAttributes::clause_names();
        std::vector<size_t> order(names.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&names](size_t a, size_t b) { return names[a] < names[b]; });
        std::vector<std::pair<size_t, std::string>> out;
        for (size_t i : order) out.emplace_back(i, written_key(names[i]));
        return out;
    }();
    return clauses;
}

// The texts, as written (quoted), of the types the displays of the thread
// wrote last. Types never change, and displays write the few types of their
// features over and over, one display after another (a plan shows each
// feature's parameters by a display of its own). An entry does not keep its
// type alive: its address names the type only while the type lives, which
// the weak hold tells.
class KeptTypeTexts {
public:
    const std::string* find(const TypePtr& t) {
        for (Entry& e : entries_)
            if (e.address == t.get() && !e.type.expired()) {
                e.used = ++uses_;
                return &e.text;
            }
        return nullptr;
    }
    // Keeps the text in place of the one used longest ago.
    void keep(const TypePtr& t, std::string_view text) {
        Entry* slot = entries_.size() < kSize
                          ? &entries_.emplace_back()
                          : &*std::min_element(entries_.begin(), entries_.end(),
                                               [](const Entry& a, const Entry& b) { return a.used < b.used; });
        slot->type = t;
        slot->address = t.get();
        slot->text.assign(text);
        slot->used = ++uses_;
    }

private:
    struct Entry {
        std::weak_ptr<const Type> type;
        const Type* address = nullptr;
        std::string text;
        uint64_t used = 0;  // when it was last found or kept
    };
    static constexpr size_t kSize = 8;
    std::vector<Entry> entries_;
    uint64_t uses_ = 0;
};

KeptTypeTexts& kept_type_texts() {
    thread_local KeptTypeTexts kept;
    return kept;
}

// The text a display writes, its small writes gathered in a buffer of the
// writer's own and appended to the text in large pieces: a display is
// thousands of writes of a few bytes each (keys, breaks, short values), and
// each append to the text itself is a call and a copy call. Sizes and marks
// count what is gathered; text() hands out the text with everything
// written so far, for the general writers that append to it themselves. A
// display that fails leaves what it gathered unwritten: its callers take
// the text back to where it began.
class GatheredText {
public:
    static constexpr size_t kRoom = 2048;

    explicit GatheredText(std::string& text) : text_(text) {}
    GatheredText(const GatheredText&) = delete;
    GatheredText& operator=(const GatheredText&) = delete;

    [[gnu::always_inline]] void append(const char* p, size_t n) {
        if (n > kRoom - used_) {
            flush();
            if (n > kRoom) return text_.append(p, n), void();
        }
        copy_chars(buffer_ + used_, p, n);
        used_ += n;
    }
    void append(std::string_view s) { append(s.data(), s.size()); }
    GatheredText& operator+=(std::string_view s) {
        append(s.data(), s.size());
        return *this;
    }
    GatheredText& operator+=(const char* s) { return *this += std::string_view(s); }
    GatheredText& operator+=(const std::string& s) { return *this += std::string_view(s); }
    GatheredText& operator+=(char c) {
        if (used_ == kRoom) flush();
        buffer_[used_++] = c;
        return *this;
    }

    // `n` (at most kRoom) bytes to write in place; commit() counts those written.
    char* room(size_t n) {
        if (n > kRoom - used_) flush();
        return buffer_ + used_;
    }
    void commit(size_t n) { used_ += n; }

    size_t size() const { return text_.size() + used_; }
    // Takes the text back to `mark` (a size it had).
    void resize(size_t mark) {
        if (mark >= text_.size()) {
            used_ = mark - text_.size();
        } else {
            text_.resize(mark);
            used_ = 0;
        }
    }
    // What was written since `mark`, read in place.
    std::string_view since(size_t mark) {
        if (mark < text_.size()) flush();
        if (mark >= text_.size()) return std::string_view(buffer_ + (mark - text_.size()), size() - mark);
        return std::string_view(text_).substr(mark);
    }
    std::string& text() {
        flush();
        return text_;
    }
    void flush() {
        text_.append(buffer_, used_);
        used_ = 0;
    }

    // Copies `n` characters without a call for the short ones, most writes
    // here (breaks, keys and values of a few dozen bytes): overlapping loads
    // and stores cover them.
    [[gnu::always_inline]] static void copy_chars(char* to, const char* from, size_t n) {
        using Bytes16 = uint64_t __attribute__((vector_size(16)));
        const auto copy = [to, from](size_t at, auto word) {
            std::memcpy(&word, from + at, sizeof word);
            std::memcpy(to + at, &word, sizeof word);
        };
        if (n > 64) {
            std::memcpy(to, from, n);
        } else if (n >= 16) {
            for (size_t at = 0; at + 16 < n; at += 16) copy(at, Bytes16{});
            copy(n - 16, Bytes16{});
        } else if (n >= 8) {
            copy(0, uint64_t{});
            copy(n - 8, uint64_t{});
        } else if (n >= 4) {
            copy(0, uint32_t{});
            copy(n - 4, uint32_t{});
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }

private:
    std::string& text_;
    size_t used_ = 0;
    char buffer_[kRoom];
};

// The general layout's pieces, written into a gathered text beside their
// forms for a text.
using velmora::append_json_break;
using velmora::append_json_int;
using velmora::append_json_newline;
using velmora::append_json_quoted;

[[gnu::always_inline]] inline void append_json_newline(GatheredText& out, int level) {
    const auto& lines = json_layout::kLines<'\n'>;
    if (static_cast<size_t>(level) <= lines.kLevels) return out.append(lines.text + 1, static_cast<size_t>(level) * 4 + 1);
    append_json_newline(out.text(), level);
}

[[gnu::always_inline]] inline void append_json_break(GatheredText& out, char lead, int level) {
    if (static_cast<size_t>(level) <= json_layout::Lines<','>::kLevels) {
        const char* text = lead == ',' ? json_layout::kLines<','>.text
                           : lead == '{' ? json_layout::kLines<'{'>.text
                                         : json_layout::kLines<'['>.text;
        return out.append(text, static_cast<size_t>(level) * 4 + 2);
    }
    append_json_break(out.text(), lead, level);
}

void append_json_int(GatheredText& out, int64_t i) {
    char* at = out.room(24);
    out.commit(static_cast<size_t>(std::to_chars(at, at + 24, i).ptr - at));
}

// A text as a JSON text: one with nothing to escape (names, kinds, types)
// copied in place with its quotes, any other by the general writer.
void append_json_quoted(GatheredText& out, std::string_view text) {
    const size_t n = text.size();
    // The shared check reads a short text, as most here are, through its table
    // of plain bytes: cheaper than testing each byte against the bounds.
    const bool plain = n + 2 <= GatheredText::kRoom && json_text_is_plain(text);
    if (!plain) return append_json_quoted(out.text(), text);
    char* at = out.room(n + 2);
    at[0] = '"';
    GatheredText::copy_chars(at + 1, text.data(), n);
    at[n + 1] = '"';
    out.commit(n + 2);
}

// Writes what sorted_pretty_json(value, DisplayJsonHook) writes. Two modes:
// raw values, as the writer meets them (objects go through the hook), and
// plain values, as plain_model_value would have turned them before writing.
// Maps whose keys are not all texts, and anything else unusual, are left to
// the general writer and indented to their place.
class DisplayWriter {
public:
    DisplayWriter(const DisplayJsonHook& hook, GatheredText& out) : hook_(hook), out_(out) {}

    void raw(const Value& v, int level) {
        switch (v.kind()) {
            case Value::Kind::List:
            case Value::Kind::Tuple:
            case Value::Kind::Dict:
                return container(
                    v, level, true, [this](const Value& item, int l) { raw(item, l); },
                    [&] { general(v, level); });
            case Value::Kind::Object:
                return object(v, level);
            default:
                scalar(v);
        }
    }

    // A container's map of features, as raw() writes the map {name: feature}
    // made of its items: sorted by name without that map.
    void features(const LocalFeatures& lf) {
        // The names and features are copied: writing a feature may call the
        // host, which must not pull them from under the writer.
        const auto& held = lf.features()->items();
        features(Dict::Items(held.begin(), held.end()));
    }

    // The same of a copy of a container's items, which nothing else holds.
    void features(const Dict::Items& items) {
        if (items.empty()) {
            out_.append("{}", 2);
            return;
        }
        NestingLevel guard(depth_, kActivity);
        std::vector<const Dict::Item*> order;
        order.reserve(items.size());
        for (const auto& item : items) order.push_back(&item);
        // The container's own names: no two alike, so any sort orders them
        // as a stable one does.
        std::sort(order.begin(), order.end(),
                  [](const auto* a, const auto* b) { return a->first.as_str() < b->first.as_str(); });
        // The map would be open while its items are written: a fresh one,
        // which nothing written can hold.
        Active active(*this, items.data());
        for (size_t k = 0; k < order.size(); ++k) {
            append_json_break(out_, k ? ',' : '{', 1);
            append_json_quoted(out_, order[k]->first.as_str());
            out_.append(": ", 2);
            const Value& value = order[k]->second;
            // The item as the container lists it: its feature, or null.
            if (value.is_object() && is_feature(*value.as_object())) {
                raw(value, 1);
            } else if (FeaturePtr feature = feature_of_value(value)) {
                raw(Value(feature), 1);
            } else {
                out_.append("null", 4);
            }
        }
        newline(0);
        out_ += '}';
    }

private:
    // Removes the container from the open ones however its writing ends.
    class Active {
    public:
        Active(DisplayWriter& w, const void* id) : w_(w) { w_.path_.enter(id); }
        ~Active() { w_.path_.leave(); }
        Active(const Active&) = delete;
        Active& operator=(const Active&) = delete;

    private:
        DisplayWriter& w_;
    };

    void newline(int level) { append_json_newline(out_, level); }

    void scalar(const Value& v) {
        switch (v.kind()) {
            case Value::Kind::None: out_.append("null", 4); return;
            case Value::Kind::Bool: out_ += v.as_bool() ? "true" : "false"; return;
            case Value::Kind::Int: append_json_int(out_, v.as_int()); return;
            case Value::Kind::Float: out_ += json_float_text(v.as_double()); return;
            case Value::Kind::Str:
            case Value::Kind::Enum: append_json_quoted(out_, v.as_str()); return;
            default: general(v, 0);
        }
    }

    static bool all_text_keys(const Dict& dict) {
        for (const auto& item : dict.items())
            if (!item.first.is_text()) return false;
        return true;
    }

    // A list, tuple or map: an empty one inline, a map with keys other than
    // texts through `unusual`, any other item by item through `write_item`.
    // A raw container is marked open (`track`) while its items are written,
    // so that one holding itself is refused as the host refuses it; the plain
    // values of an object's fields rely on the object's own mark and the
    // nesting bound.
    template <class WriteItem, class Unusual>
    void container(const Value& v, int level, bool track, WriteItem&& write_item, Unusual&& unusual) {
        const bool is_map = v.kind() == Value::Kind::Dict;
        if (is_map ? v.as_dict().empty() : v.items().empty()) {
            out_ += is_map ? "{}" : "[]";
            return;
        }
        if (is_map && !all_text_keys(v.as_dict())) return unusual();
        NestingLevel guard(depth_, kActivity);
        std::optional<Active> active;
        if (track) active.emplace(*this, v.identity());
        if (is_map)
            open_dict(v.as_dict(), level, write_item);
        else
            open_sequence(v.items(), level, write_item);
    }

    template <class WriteItem>
    void open_sequence(const ValueList& items, int level, WriteItem&& write_item) {
        for (size_t i = 0; i < items.size(); ++i) {
            append_json_break(out_, i ? ',' : '[', level + 1);
            write_item(items[i], level + 1);
        }
        newline(level);
        out_ += ']';
    }

    template <class WriteItem>
    void open_dict(const Dict& dict, int level, WriteItem&& write_item) {
        const auto& items = dict.items();
        const size_t count = items.size();
        auto before = [&items](size_t a, size_t b) { return items[a].first.as_str() < items[b].first.as_str(); };
        // Most maps written here hold a few entries (a feature's parameters,
        // its positions): their order is found in place, by a stable
        // insertion sort, without the buffers a general sort allocates.
        constexpr size_t kInPlace = 16;
        size_t in_place[kInPlace];
        std::vector<size_t> spilled;
        size_t* order = in_place;
        if (count > kInPlace) {
            spilled.resize(count);
            order = spilled.data();
        }
        for (size_t i = 0; i < count; ++i) order[i] = i;
        if (count > kInPlace) {
            // A large map (a container's thousands of features) is sorted
            // by its keys read once, not through the values at each step.
            std::vector<std::pair<std::string_view, size_t>> keyed(count);
            for (size_t i = 0; i < count; ++i) keyed[i] = {items[i].first.as_str(), i};
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (size_t i = 0; i < count; ++i) order[i] = keyed[i].second;
        } else {
            for (size_t i = 1; i < count; ++i) {
                const size_t at = order[i];
                size_t j = i;
                for (; j > 0 && before(at, order[j - 1]); --j) order[j] = order[j - 1];
                order[j] = at;
            }
        }
        for (size_t k = 0; k < count; ++k) {
            const size_t at = order[k];
            append_json_break(out_, k ? ',' : '{', level + 1);
            append_json_quoted(out_, items[at].first.as_str());
            out_.append(": ", 2);
            write_item(items[at].second, level + 1);
        }
        newline(level);
        out_ += '}';
    }

    // The general writer's text of `v` at `level`: its line breaks are all
    // between tokens (texts escape theirs), so indenting each line places it.
    void general(const Value& v, int level) {
        const std::string text = sorted_pretty_json(v, hook_);
        const std::string indent(static_cast<size_t>(level) * 4, ' ');
        size_t start = 0;
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
            out_.append(std::string_view(text).substr(start, nl + 1 - start));
            out_ += indent;
        }
        out_.append(std::string_view(text).substr(start));
    }

    void object(const Value& v, int level) {
        const Object& obj = *v.as_object();
        // A feature is told first: the cast that would refuse it as an
        // expression costs more than writing most of its fields. The usual
        // classes are read in place: `v` holds the object while it is written.
        ExprPtr expr_held;
        FeaturePtr feature_held;
        const Expr* expr = nullptr;
        const Feature* feature = nullptr;
        if (is_feature(obj)) {
            feature = &static_cast<const Feature&>(obj);
        } else if (!(expr = common_expr(obj))) {
            expr_held = expr_of_value(v);
            if (!expr_held) feature_held = feature_of_value(v);
            expr = expr_held.get();
            feature = feature_held.get();
        }
        if (!expr && !feature) {
            if (auto digits = hook_.integer_text(obj)) {
                out_ += *digits;
                return;
            }
        }
        NestingLevel guard(depth_, kActivity);
        // An expression or a feature is the engine's own object, never a
        // wrapper of a host one: it is itself, without asking the hook.
        Active active(*this, expr || feature ? &obj : hook_.identity(obj));
        const size_t mark = out_.size();
        try {
            if (expr) return expr_map(*expr, level);
            if (feature) return feature_map(*feature, level);
            // The hook would turn a query's clauses into their to_dict maps
            // (model_dump): they are written as expressions instead.
            if (is_query_attributes(obj)) return clauses_map(static_cast<const QueryAttributes&>(obj), level);
        } catch (const ConversionFailed&) {
            out_.resize(mark);
            return raw(feature ? hook_.base().convert(v) : hook_.convert(v), level);
        }
        raw(hook_.convert(v), level);
    }

    struct ExprLeads;  // made below, with the leads of the first levels

    // An expression's to_dict: {"kind", "type", "value"}.
    void expr_map(const Expr& e, int level) {
        NestingLevel guard(depth_, kActivity);
        const ExprLeads* leads = expr_leads(level + 1);
        if (leads && short_expr_map(e, level, *leads)) return;
        if (leads) {
            out_ += leads->head[static_cast<size_t>(e.kind())];
        } else {
            append_json_break(out_, '{', level + 1);
            out_.append("\"kind\": ", 8);
            out_ += expr_kind_text(e.kind());
            append_json_break(out_, ',', level + 1);
            out_.append("\"type\": ", 8);
        }
        if (const TypePtr& type = e.type())
            type_text(type);
        else
            out_.append("null", 4);
        if (leads) {
            out_ += leads->value;
        } else {
            append_json_break(out_, ',', level + 1);
            out_.append("\"value\": ", 9);
        }
        plain(e.value(), level + 1);
        newline(level);
        out_ += '}';
    }

    // The same for the usual expression, whose type was written before and
    // whose value is a number, null or a text with nothing to escape: made
    // in a stack buffer and appended at once. False (nothing written) for
    // any other, and at levels past the first ones (which have leads, all
    // of them within the first lines of indentation).
    bool short_expr_map(const Expr& e, int level, const ExprLeads& leads) {
        static_assert(json_layout::Lines<'\n'>::kLevels >= kLeadLevels);
        const std::string* type = nullptr;
        if (const TypePtr& t = e.type())
            if (!(type = kept_type_text(t))) return false;
        const Value& value = e.value();
        const std::string& head = leads.head[static_cast<size_t>(e.kind())];
        const std::string& lead = leads.value;
        const size_t close = static_cast<size_t>(level) * 4 + 1;
        // Room for the leads, the type and the closing line, and a value
        // of at most 64 bytes with its quotes.
        constexpr size_t kMost = 512;
        static_assert(GatheredText::kRoom >= kMost);
        if (head.size() + (type ? type->size() : 4) + lead.size() + 66 + close + 1 > kMost) return false;
        char* const buffer = out_.room(kMost);
        size_t used = 0;
        const auto put = [&](const char* text, size_t n) {
            GatheredText::copy_chars(buffer + used, text, n);
            used += n;
        };
        put(head.data(), head.size());
        if (type) put(type->data(), type->size());
        else put("null", 4);
        put(lead.data(), lead.size());
        switch (value.kind()) {
            case Value::Kind::None: put("null", 4); break;
            case Value::Kind::Int:
                used = static_cast<size_t>(std::to_chars(buffer + used, buffer + kMost, value.as_int()).ptr - buffer);
                break;
            case Value::Kind::Str:
            case Value::Kind::Enum: {
                const std::string_view text = value.as_str();
                if (text.size() > 64) return false;
                if (!json_text_is_plain(text)) return false;
                buffer[used++] = '"';
                put(text.data(), text.size());
                buffer[used++] = '"';
                break;
            }
            default: return false;
        }
        put(json_layout::kLines<'\n'>.text + 1, close);
        buffer[used++] = '}';
        out_.commit(used);
        return true;
    }

    void clauses_map(const QueryAttributes& q, int level) {
        NestingLevel guard(depth_, kActivity);
        const auto& clauses = sorted_clauses();
        for (size_t k = 0; k < clauses.size(); ++k) {
            append_json_break(out_, k ? ',' : '{', level + 1);
            out_ += clauses[k].second;
            expr_map(*q.clauses()[clauses[k].first], level + 1);
        }
        newline(level);
        out_ += '}';
    }

    // A type's text, as a JSON text.
    void type_text(const Type& t) {
        type_scratch_.clear();
        converting([&] { t.serialize_to(type_scratch_, LanguageEnum::OLVEX); });
        append_json_quoted(out_, type_scratch_);
    }

    // The same for a type held by its owner, through the texts the thread's
    // displays keep.
    void type_text(const TypePtr& t) {
        if (const std::string* known = kept_type_text(t)) {
            out_ += *known;
            return;
        }
        const size_t mark = out_.size();
        type_text(*t);
        type_texts_.keep(t, out_.since(mark));
    }

    // The text kept for the type, or null when it is not among the last written.
    const std::string* kept_type_text(const TypePtr& t) { return type_texts_.find(t); }

    // The leads below are made for the first levels, where features and
    // their expressions are written.
    static constexpr int kLeadLevels = 8;

    // An expression's map up to its type's value, for each kind, and the
    // lead of its value, with the members at `level`: for the first levels.
    struct ExprLeads {
        std::vector<std::string> head;
        std::string value;
    };
    static const ExprLeads* expr_leads(int level) {
        static const std::vector<ExprLeads> leads = [] {
            std::vector<ExprLeads> out(kLeadLevels + 1);
            const size_t kinds = enum_info<ExpressionTypeEnum>().members.size();
            for (int l = 0; l <= kLeadLevels; ++l) {
                ExprLeads& at = out[static_cast<size_t>(l)];
                for (size_t k = 0; k < kinds; ++k) {
                    std::string& head = at.head.emplace_back();
                    append_json_break(head, '{', l);
                    head += "\"kind\": ";
                    head += expr_kind_text(static_cast<ExpressionTypeEnum>(k));
                    append_json_break(head, ',', l);
                    head += "\"type\": ";
                }
                append_json_break(at.value, ',', l);
                at.value += "\"value\": ";
            }
            return out;
        }();
        return level >= 0 && level <= kLeadLevels ? &leads[static_cast<size_t>(level)] : nullptr;
    }

    // An expression kind's member as written: each kind's text made once.
    static const std::string& expr_kind_text(ExpressionTypeEnum kind) {
        static const std::vector<std::string> texts = [] {
            std::vector<std::string> out(enum_info<ExpressionTypeEnum>().members.size());
            for (size_t i = 0; i < out.size(); ++i)
                append_json_quoted(out[i], enum_value(static_cast<ExpressionTypeEnum>(i)).as_str());
            return out;
        }();
        return texts[static_cast<size_t>(kind)];
    }

    // Writes one field of a feature, read from the object itself.
    // The fixed texts a field may be written as.
    enum FieldToken : uint8_t { kNoToken, kNull, kEmptyMap, kEmptyList, kTokens };
    static constexpr std::string_view kTokenText[kTokens] = {"", "null", "{}", "[]"};

    using FieldWriter = void (*)(DisplayWriter&, const Feature&, int);
    using FieldTokenOf = FieldToken (*)(const Feature&);
    struct DirectField {
        FieldWriter write = nullptr;
        FieldTokenOf token = nullptr;
    };

    // What the member table's getter gives for the data member `Field`,
    // written: texts and types straight from the member, anything else
    // through the value the getter would make of it.
    template <auto Field>
    static void field_of(DisplayWriter& w, const Feature& f, int level) {
        const auto& x = f.*Field;
        using T = std::remove_cvref_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::string>) {
            append_json_quoted(w.out_, x);
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (x) append_json_quoted(w.out_, *x);
            else w.out_.append("null", 4);
        } else if constexpr (std::is_same_v<T, TypePtr>) {
            if (x) w.type_text(x);
            else w.out_.append("null", 4);
        } else if constexpr (std::is_same_v<T, Value>) {
            w.plain(x, level);
        } else if constexpr (std::is_enum_v<T>) {
            append_json_quoted(w.out_, enum_value(x).as_str());
        } else if constexpr (is_optional_enum<T>::value) {
            if (x) append_json_quoted(w.out_, enum_value(*x).as_str());
            else w.out_.append("null", 4);
        } else if constexpr (std::is_same_v<T, std::optional<int64_t>>) {
            if (x) append_json_int(w.out_, *x);
            else w.out_.append("null", 4);
        } else if constexpr (std::is_same_v<T, std::shared_ptr<Dict>>) {
            // Written as plain() writes the map the getter shares.
            if (!x) w.out_.append("null", 4);
            else if (x->empty()) w.out_.append("{}", 2);
            else w.plain(result_value(x), level);
        } else if constexpr (std::is_same_v<T, FeatureMap>) {
            // The same, read in place: writing it out changes nothing.
            if (!x) w.out_.append("null", 4);
            else if (x->empty()) w.out_.append("{}", 2);
            else w.plain(x.value(), level);
        } else {
            if constexpr (is_vector<T>::value) {
                if (x.empty()) {
                    w.out_.append("[]", 2);
                    return;
                }
            }
            w.plain(result_value(x), level);
        }
    }

    // Which fixed text field_of<Field> writes for the feature's value of the
    // field (null, an empty map or list), or kNoToken when it writes another.
    template <auto Field>
    static FieldToken token_of(const Feature& f) {
        const auto& x = f.*Field;
        using T = std::remove_cvref_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, TypePtr> ||
                      is_optional_enum<T>::value || std::is_same_v<T, std::optional<int64_t>>) {
            return x ? kNoToken : kNull;
        } else if constexpr (std::is_same_v<T, Value>) {
            // As plain() writes it: None, or an empty container.
            switch (x.kind()) {
                case Value::Kind::None: return kNull;
                case Value::Kind::Dict: return x.as_dict().empty() ? kEmptyMap : kNoToken;
                case Value::Kind::List:
                case Value::Kind::Tuple: return x.items().empty() ? kEmptyList : kNoToken;
                default: return kNoToken;
            }
        } else if constexpr (std::is_same_v<T, std::shared_ptr<Dict>> || std::is_same_v<T, FeatureMap>) {
            return !x ? kNull : x->empty() ? kEmptyMap : kNoToken;
        } else if constexpr (is_vector<T>::value) {
            return x.empty() ? kEmptyList : kNoToken;
        } else {
            return kNoToken;
        }
    }

    // For each field in the writer's order, its direct reader, or null where
    // the member table's getter is asked. The table names the fields and
    // orders them; the readers here only stand in for getters that return
    // the data member of that name.
    static const std::vector<DirectField>& feature_field_writers() {
        static const std::vector<DirectField> writers = [] {
            const std::pair<std::string_view, DirectField> direct[] = {
                {"name", {&field_of<&Feature::name>, &token_of<&Feature::name>}},
                {"function", {&field_of<&Feature::function>, &token_of<&Feature::function>}},
                {"params", {&field_of<&Feature::params>, &token_of<&Feature::params>}},
                {"feature_type", {&field_of<&Feature::feature_type>, &token_of<&Feature::feature_type>}},
                {"signature", {&field_of<&Feature::signature>, &token_of<&Feature::signature>}},
                {"restrictions", {&field_of<&Feature::restrictions>, &token_of<&Feature::restrictions>}},
                {"status", {&field_of<&Feature::status>, &token_of<&Feature::status>}},
                {"description", {&field_of<&Feature::description>, &token_of<&Feature::description>}},
                {"id", {&field_of<&Feature::id>, &token_of<&Feature::id>}},
                {"meta", {&field_of<&Feature::meta>, &token_of<&Feature::meta>}},
                {"properties", {&field_of<&Feature::properties>, &token_of<&Feature::properties>}},
                {"computed_properties", {&field_of<&Feature::computed_properties>, &token_of<&Feature::computed_properties>}},
                {"unnamed_dependencies", {&field_of<&Feature::unnamed_dependencies>, &token_of<&Feature::unnamed_dependencies>}},
                {"dependencies", {&field_of<&Feature::dependencies>, &token_of<&Feature::dependencies>}},
                {"formula", {&field_of<&Feature::formula>, &token_of<&Feature::formula>}},
                {"stylistic_form", {&field_of<&Feature::stylistic_form>, &token_of<&Feature::stylistic_form>}},
                {"stylistic_details", {&field_of<&Feature::stylistic_details>, &token_of<&Feature::stylistic_details>}},
                {"chaining_operator", {&field_of<&Feature::chaining_operator>, &token_of<&Feature::chaining_operator>}},
                {"query_clause", {&field_of<&Feature::query_clause>, &token_of<&Feature::query_clause>}},
                {"declaration_order", {&field_of<&Feature::declaration_order>, &token_of<&Feature::declaration_order>}},
            };
            std::vector<DirectField> out;
            for (const Member* m : sorted_feature_fields()) {
                DirectField found;
                for (const auto& [name, writer] : direct)
                    if (name == m->name()) found = writer;
                out.push_back(found);
            }
            return out;
        }();
        return writers;
    }

    // What comes before each field of a feature whose fields are at `level`
    // (the line break and the key) as one text, for the first levels, where
    // features are written.
    static const std::vector<std::string>* feature_field_leads(int level) {
        static const std::vector<std::vector<std::string>> leads = [] {
            std::vector<std::vector<std::string>> out(kLeadLevels + 1);
            const std::vector<std::string>& keys = sorted_feature_keys();
            for (int l = 0; l <= kLeadLevels; ++l)
                for (size_t i = 0; i < keys.size(); ++i) {
                    std::string& lead = out[static_cast<size_t>(l)].emplace_back();
                    append_json_break(lead, i ? ',' : '{', l);
                    lead += keys[i];
                }
            return out;
        }();
        return level >= 0 && level <= kLeadLevels ? &leads[static_cast<size_t>(level)] : nullptr;
    }

    // The same leads followed by each fixed text a field may hold, as
    // [field][token]: the same levels.
    using TokenLeads = std::vector<std::array<std::string, kTokens>>;
    static const TokenLeads* feature_token_leads(int level) {
        static const std::vector<TokenLeads> leads = [] {
            std::vector<TokenLeads> out(kLeadLevels + 1);
            for (int l = 0; l <= kLeadLevels; ++l)
                for (const std::string& lead : *feature_field_leads(l)) {
                    auto& texts = out[static_cast<size_t>(l)].emplace_back();
                    for (size_t t = 0; t < kTokens; ++t) texts[t] = lead + std::string(kTokenText[t]);
                }
            return out;
        }();
        return level >= 0 && level <= kLeadLevels ? &leads[static_cast<size_t>(level)] : nullptr;
    }

    void feature_map(const Feature& f, int level) {
        NestingLevel guard(depth_, kActivity);
        const std::vector<const Member*>& fields = sorted_feature_fields();
        const std::vector<std::string>& keys = sorted_feature_keys();
        // A class derived from Feature may read its fields otherwise: only
        // the class itself is read directly.
        const std::vector<DirectField>* direct = is_feature(f) ? &feature_field_writers() : nullptr;
        const std::vector<std::string>* leads = feature_field_leads(level + 1);
        const TokenLeads* token_leads = direct ? feature_token_leads(level + 1) : nullptr;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (token_leads && (*direct)[i].token) {
                if (const FieldToken t = (*direct)[i].token(f); t != kNoToken) {
                    out_ += (*token_leads)[i][t];
                    continue;
                }
            }
            if (leads) {
                out_ += (*leads)[i];
            } else {
                append_json_break(out_, i ? ',' : '{', level + 1);
                out_ += keys[i];
            }
            if (direct && (*direct)[i].write) {
                (*direct)[i].write(*this, f, level + 1);
                continue;
            }
            const Member* m = fields[i];
            plain(converting([&] { return m->get(f); }), level + 1);
        }
        newline(level);
        out_ += '}';
    }

    static bool all_ints(const ValueList& items) {
        for (const Value& item : items)
            if (!item.is_int()) return false;
        return !items.empty();
    }

    // A list of integers (a position, most often), as open_sequence writes
    // it: each break and its digits made in place.
    void int_sequence(const ValueList& items, int level) {
        NestingLevel guard(depth_, kActivity);
        const size_t indent = static_cast<size_t>(level + 1) * 4;
        // A break and its indentation, and at most twenty digits and a sign.
        const size_t most = indent + 2 + 21;
        for (size_t i = 0; i < items.size(); ++i) {
            if (most > GatheredText::kRoom) {
                std::string& text = out_.text();
                velmora::append_json_break(text, i ? ',' : '[', level + 1);
                velmora::append_json_int(text, items[i].as_int());
                continue;
            }
            char* const at = out_.room(most);
            at[0] = i ? ',' : '[';
            at[1] = '\n';
            std::memset(at + 2, ' ', indent);
            out_.commit(static_cast<size_t>(std::to_chars(at + 2 + indent, at + most, items[i].as_int()).ptr - at));
        }
        newline(level);
        out_ += ']';
    }

    // What plain_model_value(v) holds, written.
    void plain(const Value& v, int level) {
        if (v.is_sequence() && all_ints(v.items())) return int_sequence(v.items(), level);
        switch (v.kind()) {
            case Value::Kind::List:
            case Value::Kind::Tuple:
            case Value::Kind::Dict:
                return container(
                    v, level, false, [this](const Value& item, int l) { plain(item, l); },
                    [&] { general(converting([&] { return plain_model_value(v); }), level); });
            case Value::Kind::Object: {
                // The usual expressions are told by their exact class, and a
                // feature's type, the most common object here, before the
                // casts that would refuse it as an expression.
                const Object& obj = *v.as_object();
                if (const Expr* e = common_expr(obj)) return expr_map(*e, level);
                if (const Type* t = type_of_object(obj)) return type_text(*t);
                if (const auto e = expr_of_value(v)) return expr_map(*e, level);
                if (const auto f = feature_of_value(v)) return raw(converting([&] { return f->to_dict(); }), level);
                return raw(v, level);
            }
            default:
                scalar(v);
        }
    }

    const DisplayJsonHook& hook_;
    GatheredText& out_;
    JsonPath path_;  // the raw containers open
    // The thread's count of nesting levels, found once: a display counts a
    // level for each object and container it writes.
    int& depth_ = nesting_depth();
    std::string type_scratch_;                     // type_text's buffer, kept for its room
    KeptTypeTexts& type_texts_ = kept_type_texts();
};


// Appends the display JSON of `value` to `out`.
void append_display_json(std::string& out, const Value& value) {
    const DisplayJsonHook hook(json_object_hook());
    GatheredText gathered(out);
    DisplayWriter writer(hook, gathered);
    // Room for about what `count` items write (a feature's fields take some
    // nine hundred bytes), so that the text is seldom copied as it grows.
    // A text already begun was sized by its writer (a rendering reserves what
    // its last one wrote): asked for more than the estimate, it would be
    // copied whole each time the estimate ran past its room.
    const auto make_room = [&out](size_t count) {
        if (out.empty()) out.reserve(256 + count * 1024);
    };
    // A container's features are written from its own map, each from its
    // fields.
    if (LocalFeaturesPtr container = local_features_of_value(value)) {
        make_room(container->features()->size());
        writer.features(*container);
    } else {
        make_room(value.is_dict() ? value.as_dict().size() : value.is_sequence() ? value.items().size() : 1);
        writer.raw(value, 0);
    }
    gathered.flush();
}

// Whether the value is an object or holds one among its own items: plain
// data is left to the general writer, which is made for it.
bool holds_objects(const Value& value) {
    if (value.is_object()) return true;
    if (value.is_sequence())
        return std::any_of(value.items().begin(), value.items().end(), [](const Value& v) { return v.is_object(); });
    if (value.is_dict())
        for (const auto& item : value.as_dict().items())
            if (item.second.is_object()) return true;
    return false;
}

bool write_objects_json(const Value& value, std::string& out) {
    if (!holds_objects(value)) return false;
    append_display_json(out, value);
    return true;
}

Value member_value(const Object& obj, const MemberTable& table, std::string_view name) {
    return table.find(name)->get(obj);
}

}  // namespace

void install_display_json_writer() { install_object_json_writer(&write_objects_json); }

std::string plan_display_json(const Value& value) {
    std::string out;
    append_display_json(out, value);
    return out;
}

namespace {

// What a display reads, taken when the plan is made: the text of every part
// the host or a later step could change (the query's clauses, the node lists,
// the stages), and the features it shows, each written from its fields into
// its place. A container's map may change after the plan (a feature added or
// replaced): its items are copied. Features themselves are not changed in
// place once a container shows them (their changers copy them first).
struct PlanDisplayDraft {
    // The display without the features' parts.
    std::string frame;
    // Where a computed feature's function and parameters go in the frame.
    std::vector<std::pair<size_t, FeaturePtr>> computed;
    // The container's items, written at the end of the frame.
    Dict::Items features;
    size_t room = 0;
};

// A computed feature's function and parameters. The class itself is read
// directly; a derived one through its table.
void append_computed(std::string& out, const Feature& feature) {
    if (is_feature(feature)) {
        out += feature.function;
        append_display_json(out, result_value(feature.params));
    } else {
        const MemberTable& members = Feature::member_table();
        tmpl::write_value(out, member_value(feature, members, "function"));
        append_display_json(out, member_value(feature, members, "params"));
    }
}

std::optional<PlanDisplayDraft> draft_plan_display(const Value& query_attributes, const LocalFeatures& lf,
                                                   const std::vector<QueryPlanStagePtr>& plan) {
    // Each computed feature is shown by its function and parameters; a name
    // the container does not hold as a feature is left to the template.
    std::vector<std::vector<FeaturePtr>> computed;
    computed.reserve(plan.size());
    size_t shown = 0;
    for (const QueryPlanStagePtr& stage : plan) {
        std::vector<FeaturePtr>& features = computed.emplace_back();
        for (const std::string& name : stage->fields_or_features_to_compute) {
            const Value* held = lf.features()->get_text(name);
            FeaturePtr feature = held ? feature_of_value(*held) : nullptr;
            if (!feature) return std::nullopt;
            features.push_back(std::move(feature));
        }
        shown += features.size();
    }
    PlanDisplayDraft draft;
    // About the size of a feature's fields and of its parameters as JSON, so
    // the text is not copied as it grows.
    draft.room = 4096 + (lf.features()->size() + shown) * 2048;
    draft.computed.reserve(shown);
    std::string& out = draft.frame;
    const MemberTable& container_members = LocalFeatures::member_table();
    out += "\n\n        -- PARAMETERS\n        query_attributes = ";
    append_display_json(out, query_attributes);
    out += "\n\n        -- NODES TO COMPUTE\n        final_nodes = ";
    tmpl::write_value(out, member_value(lf, container_members, "final_nodes"));
    out += "\n        intermediary_nodes = ";
    tmpl::write_value(out, member_value(lf, container_members, "intermediary_nodes"));
    out += "\n        isolated_features = ";
    tmpl::write_value(out, member_value(lf, container_members, "isolated_features"));
    out += "\n\n        -- QUERY PLAN\n        ";
    for (size_t i = 0; i < plan.size(); ++i) {
        out += "\n        ";
        tmpl::write_value(out, Value(std::static_pointer_cast<Object>(plan[i])));
        out += "\n        ";
        const std::vector<std::string>& names = plan[i]->fields_or_features_to_compute;
        for (size_t k = 0; k < names.size(); ++k) {
            out += "\n        ";
            out += names[k];
            out += " -> ";
            draft.computed.emplace_back(out.size(), std::move(computed[i][k]));
            out += "\n        ";
        }
        out += "\n        ";
    }
    out += "\n\n        -- LOCAL FEATURES\n        ";
    const auto& held = lf.features()->items();
    draft.features.assign(held.begin(), held.end());
    return draft;
}

std::string written_plan_display(const PlanDisplayDraft& draft) {
    std::string out;
    out.reserve(draft.room);
    size_t from = 0;
    for (const auto& [at, feature] : draft.computed) {
        out.append(draft.frame, from, at - from);
        append_computed(out, *feature);
        from = at;
    }
    out.append(draft.frame, from, std::string::npos);
    {
        const DisplayJsonHook hook(json_object_hook());
        GatheredText gathered(out);
        DisplayWriter writer(hook, gathered);
        writer.features(draft.features);
        gathered.flush();
    }
    out += "\n\n        ";
    return out;
}

}  // namespace

std::optional<std::string> plan_display_text(const Value& query_attributes, const LocalFeaturesPtr& local_features,
                                             const std::vector<QueryPlanStagePtr>& plan) {
    std::optional<PlanDisplayDraft> draft = draft_plan_display(query_attributes, *local_features, plan);
    if (!draft) return std::nullopt;
    return written_plan_display(*draft);
}

DeferredTextPtr deferred_plan_display(const Value& query_attributes, const LocalFeaturesPtr& local_features,
                                      const std::vector<QueryPlanStagePtr>& plan) {
    std::optional<PlanDisplayDraft> draft = draft_plan_display(query_attributes, *local_features, plan);
    if (!draft) return nullptr;
    return make_deferred_text(
        [held = std::make_shared<const PlanDisplayDraft>(std::move(*draft))] { return written_plan_display(*held); });
}

}  // namespace velmora
