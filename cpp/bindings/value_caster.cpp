#include "bindings/value_caster.hpp"

#include <pybind11/stl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "bindings/container_views.hpp"
#include "bindings/host_release.hpp"
#include "shared/deferred_text.hpp"
#include "shared/number_text.hpp"
#include "shared/nesting.hpp"
#include "shared/release.hpp"
#include "shared/text_hash.hpp"

namespace velmora::bindings {

namespace {
std::unordered_map<PyObject*, const EnumInfo*>& enum_by_class() {
    static std::unordered_map<PyObject*, const EnumInfo*> m;
    return m;
}
std::unordered_map<const EnumInfo*, py::object>& class_by_enum() {
    // Leaked on purpose: classes live as long as the interpreter.
    static auto* m = new std::unordered_map<const EnumInfo*, py::object>();
    return *m;
}
// Members of registered classes, found once by their names and then by
// identity: a member's name never changes, and the classes, so their
// members, live as long as the interpreter. Read and filled under the
// interpreter lock.
std::unordered_map<PyObject*, int>& member_index_by_object() {
    static auto* m = new std::unordered_map<PyObject*, int>();
    return *m;
}
std::unordered_map<const EnumInfo*, std::vector<py::object>>& member_objects() {
    static auto* m = new std::unordered_map<const EnumInfo*, std::vector<py::object>>();
    return *m;
}

// Bumped whenever a class is linked to an enumeration, so that what was
// decided about a class before (see leaf_class) is decided again.
uint64_t& enum_registrations() {
    static uint64_t count = 0;
    return count;
}

int member_index(py::handle member, const EnumInfo& info) {
    auto [it, added] = member_index_by_object().try_emplace(member.ptr(), -1);
    if (added) {
        try {
            it->second = info.index_of(py::str(member.attr("name")).cast<std::string>());
        } catch (...) {
            member_index_by_object().erase(it);
            throw;
        }
    }
    return it->second;
}

py::object member_object(const py::object& cls, const EnumMember& m) {
    std::vector<py::object>& members = member_objects()[m.info];
    if (members.empty()) members.resize(m.info->members.size());
    py::object& slot = members[static_cast<size_t>(m.index)];
    if (!slot) slot = cls[py::str(m.name())];
    return slot;
}
}  // namespace

void register_enum_class(py::handle cls, const EnumInfo* info) {
    member_objects().erase(info);
    enum_by_class()[cls.ptr()] = info;
    ++enum_registrations();
    class_by_enum()[info] = py::reinterpret_borrow<py::object>(cls);
}

const EnumInfo* registered_enum_info(py::handle cls) {
    auto it = enum_by_class().find(cls.ptr());
    return it == enum_by_class().end() ? nullptr : it->second;
}

namespace {

uint64_t word_at(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Sixteen bytes, as one vector register holds them (any x86-64 has such
// registers; elsewhere the compiler splits the operations into words).
using Bytes16 = uint64_t __attribute__((vector_size(16)));

Bytes16 bytes16_at(const char* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whether no byte has its high bit set, 128 bytes a step: the texts checked
// are mostly long (whole renderings), and a step ends early at the first
// other byte.
bool all_ascii(const char* data, size_t n) {
    constexpr uint64_t highs = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        const char* p = data + i;
        const Bytes16 seen = (bytes16_at(p) | bytes16_at(p + 16)) | (bytes16_at(p + 32) | bytes16_at(p + 48)) |
                             (bytes16_at(p + 64) | bytes16_at(p + 80)) | (bytes16_at(p + 96) | bytes16_at(p + 112));
        if ((seen[0] | seen[1]) & highs) return false;
    }
    uint64_t seen = 0;
    for (; i + 8 <= n; i += 8) seen |= word_at(data + i);
    for (; i < n; ++i) seen |= static_cast<unsigned char>(data[i]);
    return (seen & highs) == 0;
}

// The host text of engine text, as py::str makes it (the same failures).
py::object host_text(std::string_view utf8) {
    PyObject* text = new_host_text(utf8);
    if (!text) {
        if (PyErr_Occurred()) throw py::error_already_set();
        py::pybind11_fail("Could not allocate string object!");
    }
    return py::reinterpret_steal<py::object>(text);
}

// Host texts made lately, in slots by the length and the outer characters
// of their text: a text that comes again is found without hashing all of it
// and handed as the host text made before. A newer text takes its slot's
// place. Tables of it are never destroyed: their entries may outlive the
// interpreter. Used under the interpreter lock.
class RecentHostTexts {
public:
    // The host text kept for `text`, or null.
    PyObject* find(std::string_view text) {
        Slot& slot = slot_for(text);
        const size_t n = text.size();
        return slot.host && slot.text.size() == n && value_detail::same_chars(slot.text.data(), text.data(), n)
                   ? slot.host.ptr()
                   : nullptr;
    }
    void keep(std::string_view text, py::object host) {
        Slot& slot = slot_for(text);
        slot.text.assign(text);
        slot.host = std::move(host);
    }

private:
    struct Slot {
        std::string text;
        py::object host;
    };
    static constexpr size_t kBits = 8;
    Slot& slot_for(std::string_view text) {
        const size_t n = text.size();
        uint64_t mix = n;
        if (n >= 8) {
            mix ^= word_at(text.data()) ^ (word_at(text.data() + n - 8) * 0xC2B2AE3D27D4EB4Full);
        } else {
            uint64_t head = 0;
            if (n) std::memcpy(&head, text.data(), n);
            mix ^= head;
        }
        return slots_[(mix * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    }
    std::array<Slot, size_t{1} << kBits> slots_;
};

// The host text of a short text, kept in a table of its own. Host functions
// are mostly called with the same few texts (a template's constant names, as
// in p('start')), and maps handed to the host mostly have the same few keys:
// a host text made once is handed again, its hash kept, where a new one would
// be made, hashed by the host's lookups and freed each time.
py::object kept_host_text(const std::string& text) {
    constexpr size_t kLongest = 64;
    const size_t n = text.size();
    if (n < 2 || n > kLongest) return host_text(text);
    static auto* recent = new RecentHostTexts();
    if (PyObject* kept = recent->find(text)) return py::reinterpret_borrow<py::object>(kept);
    py::object made = host_text(text);
    recent->keep(text, made);
    return made;
}

}  // namespace

namespace {

// Copies `n` bytes and tells whether none has its high bit set, in the one
// pass over them: a long text (a whole rendering) is read once, not once to
// be checked and again to be copied.
bool copy_if_ascii(char* to, const char* from, size_t n) {
    constexpr uint64_t highs = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const Bytes16 a = bytes16_at(from + i), b = bytes16_at(from + i + 16), c = bytes16_at(from + i + 32),
                      d = bytes16_at(from + i + 48);
        const Bytes16 seen = (a | b) | (c | d);
        if ((seen[0] | seen[1]) & highs) return false;
        std::memcpy(to + i, &a, 16);
        std::memcpy(to + i + 16, &b, 16);
        std::memcpy(to + i + 32, &c, 16);
        std::memcpy(to + i + 48, &d, 16);
    }
    if (!all_ascii(from + i, n - i)) return false;
    std::memcpy(to + i, from + i, n - i);
    return true;
}

}  // namespace

PyObject* new_host_text(std::string_view utf8) {
    const size_t n = utf8.size();
    // Under two characters the decoder hands out the host's shared texts.
    if (n < 2) return PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(n), nullptr);
    // Most texts are ASCII: made as such, and decoded only when a byte says otherwise.
    PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(n), 127);
    if (!text) return nullptr;
    if (copy_if_ascii(reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(text)), utf8.data(), n)) return text;
    Py_DECREF(text);
    return PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(n), nullptr);
}

namespace {

// Containers already converted during one call, so that a container reached
// again (shared or self-containing) maps to the same engine container. A call
// meets few shared containers, often only the one it was given (a keyword
// argument is always shared): the first few are kept in place and found by a
// scan, without a node and a bucket table made and freed per call.
// It also holds the thread's nesting counter, found once per call: each
// container converted counts a level on it.
class Memo {
public:
    explicit Memo(int& depth) : depth(depth) {}
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;
    ~Memo() {
        for (size_t i = 0; i < count_; ++i) value_at(i).~Value();
    }
    const Value* find(PyObject* container) const {
        for (size_t i = 0; i < count_; ++i)
            if (containers_[i] == container) return &value_at(i);
        if (more_.empty()) return nullptr;
        auto it = more_.find(container);
        return it == more_.end() ? nullptr : &it->second;
    }
    void add(PyObject* container, const Value& value) {
        if (count_ < kInPlace) {
            containers_[count_] = container;
            new (&values_[count_ * sizeof(Value)]) Value(value);
            ++count_;
        } else {
            more_.emplace(container, value);
        }
    }

private:
    static constexpr size_t kInPlace = 8;
    // The values of the first containers, made only as they are added: most
    // calls add one or none.
    const Value& value_at(size_t i) const {
        return *std::launder(reinterpret_cast<const Value*>(&values_[i * sizeof(Value)]));
    }
    Value& value_at(size_t i) { return *std::launder(reinterpret_cast<Value*>(&values_[i * sizeof(Value)])); }
    std::array<PyObject*, kInPlace> containers_{};
    alignas(Value) unsigned char values_[kInPlace * sizeof(Value)];
    size_t count_ = 0;
    std::unordered_map<PyObject*, Value> more_;

public:
    int& depth;
};

Value to_value_memo(py::handle h, Memo& memo);

}  // namespace

namespace {

// The UTF-8 text of a host text. An ASCII text, most of those crossing, is
// its own UTF-8 and is read in place.
std::string_view utf8_of(PyObject* o) {
    if (PyUnicode_IS_COMPACT_ASCII(o))
        return std::string_view(static_cast<const char*>(PyUnicode_DATA(o)), static_cast<size_t>(PyUnicode_GET_LENGTH(o)));
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(o, &size);
    if (!data) throw py::error_already_set();
    return std::string_view(data, static_cast<size_t>(size));
}

Value text_of(PyObject* o) { return Value(utf8_of(o)); }

Value int_of(py::handle h);

// None, exact texts, integers, floats and the two truth values: the common
// case (a host predicate's answer is one of the last).
bool is_exact_scalar(PyObject* o) {
    PyTypeObject* type = Py_TYPE(o);
    return type == &PyUnicode_Type || o == Py_None || type == &PyLong_Type || type == &PyFloat_Type ||
           type == &PyBool_Type;
}

// The value of an exact scalar, made where it is returned to: most values
// crossing are such, and a value assigned afterwards would be made twice.
Value exact_scalar_of(py::handle h) {
    PyObject* o = h.ptr();
    PyTypeObject* type = Py_TYPE(o);
    if (type == &PyUnicode_Type) return text_of(o);
    if (type == &PyLong_Type) return int_of(h);
    if (type == &PyFloat_Type) return Value(PyFloat_AS_DOUBLE(o));
    if (type == &PyBool_Type) return Value(o == Py_True);
    return Value();
}

bool texts_of(PyObject* o, Value& out, int& depth);
bool is_container(PyObject* o);
Value leaf_value(py::handle h);

}  // namespace

bool derives_from_bound(PyTypeObject* type, const std::type_info& cls, PyTypeObject*& bound) {
    if (!bound)
        if (const auto* info = py::detail::get_type_info(cls)) bound = info->type;
    return bound && PyType_IsSubtype(type, bound);
}

Value to_value(py::handle h) {
    // Most values crossing are single texts and numbers (arguments and
    // results of host functions), or objects: those need no memo of
    // containers.
    if (is_exact_scalar(h.ptr())) return exact_scalar_of(h);
    if (!is_container(h.ptr())) return leaf_value(h);
    // Nor does a list or dict holding texts alone, however many hold it: it
    // can be reached once only, and holds nothing that could be reached again.
    int& depth = nesting_depth();
    Value texts;
    if (texts_of(h.ptr(), texts, depth)) return texts;
    Memo memo(depth);
    return to_value_memo(h, memo);
}

namespace {

// An integer beyond 64 bits becomes the engine's own wide integer, its
// decimal text (int's own repr, whatever a subclass prints).
Value int_of(py::handle h) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(h.ptr(), &overflow);
    if (!overflow) return Value(v);
    py::str digits = py::reinterpret_steal<py::str>(PyLong_Type.tp_repr(h.ptr()));
    return Value(std::make_shared<BigInteger>(digits.cast<std::string>()));
}

// Whether the class is one the binding layer defined, or derives from one:
// all such classes have the binding layer's metaclass (or one derived from it).
bool made_by_bindings(PyTypeObject* type) {
    static PyTypeObject* const metaclass = py::detail::get_internals().default_metaclass;
    return PyType_IsSubtype(Py_TYPE(type), metaclass) != 0;
}

// Whether the class is the engine's Object binding or derives from it.
bool is_engine_object_class(PyTypeObject* type) {
    static PyTypeObject* object_class = nullptr;
    return derives_from_bound(type, typeid(Object), object_class);
}

// The conversion of an exact list of texts or an exact dict of texts to
// texts, whoever holds it; false, with nothing done, for any other. Each
// container counts one level of nesting on `depth` (the thread's counter),
// as in the general conversion.
bool texts_of(PyObject* o, Value& out, int& depth) {
    if (Py_TYPE(o) != &PyDict_Type && Py_TYPE(o) != &PyList_Type) return false;
    NestingLevel guard(depth, "while converting a value");
    if (Py_TYPE(o) == &PyDict_Type) {
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        // A dict holding anything but texts (a number among the texts, a
        // nested container) is told by its entries' classes alone, before
        // anything is made for it.
        while (PyDict_Next(o, &pos, &key, &value))
            if (Py_TYPE(key) != &PyUnicode_Type || Py_TYPE(value) != &PyUnicode_Type) return false;
        Value d = Value::dict();
        Dict& dict = d.as_dict();
        dict.reserve(static_cast<size_t>(PyDict_GET_SIZE(o)));
        // Reading a text's UTF-8 runs no host code: the dict cannot change
        // meanwhile.
        pos = 0;
        while (PyDict_Next(o, &pos, &key, &value)) dict.emplace_new(utf8_of(key), utf8_of(value));
        out = std::move(d);
        return true;
    }
    const Py_ssize_t n = PyList_GET_SIZE(o);
    for (Py_ssize_t i = 0; i < n; ++i)
        if (Py_TYPE(PyList_GET_ITEM(o, i)) != &PyUnicode_Type) return false;
    ValueList items;
    items.reserve(static_cast<size_t>(n));
    // Reading a text's UTF-8 runs no host code: the list cannot change meanwhile.
    for (Py_ssize_t i = 0; i < n; ++i) items.emplace_back(utf8_of(PyList_GET_ITEM(o, i)));
    out = Value::list(std::move(items));
    return true;
}

// A list of rows of texts (a VALUES list) held by whoever, its rows held by
// it alone: the rows are made first and the list's own, larger, block last.
// Blocks the size of a row freed by the last conversion are then handed back
// as they are, where asking for the larger block first would have the
// allocator merge them all and cut each row's block out again. Never
// inlined: its rows stay off the frames of the recursive conversion.
[[gnu::noinline]] bool rows_of_texts(PyObject* o, Value& out, int& depth) {
    constexpr Py_ssize_t kMaxRows = 64;
    if (Py_TYPE(o) != &PyList_Type) return false;
    const Py_ssize_t n = PyList_GET_SIZE(o);
    if (n == 0 || n > kMaxRows) return false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* row = PyList_GET_ITEM(o, i);
        if (Py_TYPE(row) != &PyList_Type || Py_REFCNT(row) != 1) return false;
    }
    std::array<Value, kMaxRows> rows;
    for (Py_ssize_t i = 0; i < n; ++i)
        if (!texts_of(PyList_GET_ITEM(o, i), rows[static_cast<size_t>(i)], depth)) return false;
    ValueList items;
    items.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) items.push_back(std::move(rows[static_cast<size_t>(i)]));
    out = Value::list(std::move(items));
    return true;
}

bool is_container(PyObject* o) { return PyList_Check(o) || PyTuple_Check(o) || PyDict_Check(o); }

// How objects of a class other than the built-in scalars convert.
enum class ClassKind : uint8_t {
    Host,              // neither of the others: held as it is
    View,              // a view of an engine container
    EngineObject,      // an engine object, found through the binding layer's cast
    HeldEngineObject,  // the same, its instances holding the engine object as the cast reads it
};

ClassKind classify(PyTypeObject* type) {
    // Engine objects and container views are all of classes the binding
    // layer made: any other class needs no type lookup.
    if (!made_by_bindings(type)) return ClassKind::Host;
    static PyTypeObject* list_view = nullptr;
    static PyTypeObject* dict_view = nullptr;
    if (derives_from_bound(type, typeid(ListView), list_view) || derives_from_bound(type, typeid(DictView), dict_view))
        return ClassKind::View;
    if (!is_engine_object_class(type)) return ClassKind::Host;
    // The cast of an instance to the engine's object holder reads the
    // instance's holder in place when its class is the bound Object class
    // itself, or derives from one bound class alone that does not take part
    // in multiple inheritance: the same rule, checked here once per class.
    const py::detail::type_info* object_info = py::detail::get_type_info(typeid(Object));
    if (!object_info || object_info->holder_enum_v != py::detail::holder_enum_t::std_shared_ptr)
        return ClassKind::EngineObject;
    if (type == object_info->type) return ClassKind::HeldEngineObject;
    const auto& bases = py::detail::all_type_info(type);
    if (bases.size() == 1 && (object_info->simple_type || bases.front()->type == object_info->type) &&
        bases.front()->holder_enum_v == py::detail::holder_enum_t::std_shared_ptr)
        return ClassKind::HeldEngineObject;
    return ClassKind::EngineObject;
}

// The kind of a class, decided once per class: objects of the same few
// classes (the engine's functions, features and types) cross again and
// again. The table holds its classes, so an address never comes back as
// another class; it stops growing at a bound, past which classes are
// decided at each conversion. Read and filled under the interpreter lock.
ClassKind class_kind(PyTypeObject* type) {
    struct Entry {
        py::object type;
        ClassKind kind;
    };
    static auto* kinds = new std::unordered_map<PyTypeObject*, Entry>();
    if (auto it = kinds->find(type); it != kinds->end()) return it->second.kind;
    const ClassKind kind = classify(type);
    constexpr size_t kMaxClasses = 1024;
    if (kinds->size() < kMaxClasses)
        kinds->emplace(type, Entry{py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(type)), kind});
    return kind;
}

// What converting an object of a class other than the exact scalars and
// containers comes to, all of it a matter of the class alone.
struct LeafClass {
    enum class Base : uint8_t { Bool, Int, Float, Text, Other };
    const EnumInfo* enum_info = nullptr;  // the enumeration linked to exactly this class
    Base base = Base::Other;              // the built-in kind it derives from, tried after the enumeration
    ClassKind kind = ClassKind::Host;     // for Base::Other
};

LeafClass classify_leaf(PyTypeObject* type) {
    LeafClass cls;
    if (type == &PyBool_Type) {
        cls.base = LeafClass::Base::Bool;
        return cls;
    }
    cls.enum_info = registered_enum_info(reinterpret_cast<PyObject*>(type));
    if (PyType_FastSubclass(type, Py_TPFLAGS_LONG_SUBCLASS))
        cls.base = LeafClass::Base::Int;
    else if (PyType_IsSubtype(type, &PyFloat_Type))
        cls.base = LeafClass::Base::Float;
    else if (PyType_FastSubclass(type, Py_TPFLAGS_UNICODE_SUBCLASS))
        cls.base = LeafClass::Base::Text;
    else
        cls.kind = class_kind(type);
    return cls;
}

// The leaf class of `type`, from a small table found by the class's address
// without a hash (the same few classes, the host's functions, methods and
// objects, cross at every call). Each entry holds its class, so an address
// never comes back as another class while it is there; a link of a class to
// an enumeration makes every entry stale (each keeps the count of links it
// was decided under). Read and filled under the interpreter lock.
LeafClass leaf_class(PyTypeObject* type) {
    struct Slot {
        PyTypeObject* type = nullptr;
        uint64_t registrations = 0;
        LeafClass cls;
    };
    constexpr size_t kSlots = 64;
    static auto* slots = new std::array<Slot, kSlots>();
    const auto address = reinterpret_cast<uintptr_t>(type);
    Slot& slot = (*slots)[((address >> 4) ^ (address >> 10)) & (kSlots - 1)];
    if (slot.type == type && slot.registrations == enum_registrations()) return slot.cls;
    LeafClass cls = classify_leaf(type);
    Py_INCREF(reinterpret_cast<PyObject*>(type));
    PyTypeObject* old = slot.type;
    slot.type = type;
    slot.registrations = enum_registrations();
    slot.cls = cls;
    // Letting go of the class it held may run host code (which may convert
    // values and so fill this table again): the entry is complete by then,
    // and what is returned is the copy made here.
    Py_XDECREF(reinterpret_cast<PyObject*>(old));
    return cls;
}

// The value of anything but a list, tuple or dict (or an object of a class
// derived from one), other than the exact scalars: nothing in it can be
// reached twice, so it needs no memo.
// Set while the engine reads host maps of outputs for itself (lookups,
// snapshots): a deferred text it meets stays deferred there.
thread_local int reading_outputs = 0;

struct ReadingOutputs {
    ReadingOutputs() { ++reading_outputs; }
    ~ReadingOutputs() { --reading_outputs; }
};

// An engine object as the host hands it in: a deferred text it got out of a
// map of outputs (passing the map itself, say) is handed in as its text.
Value as_handed_in(Value v) {
    if (reading_outputs == 0)
        if (const DeferredText* deferred = deferred_text_of(v)) return Value(deferred->text());
    return v;
}

Value leaf_value(py::handle h) {
    PyObject* o = h.ptr();
    // A copy: finding a member's index the first time runs host code.
    const LeafClass cls = leaf_class(Py_TYPE(o));
    if (cls.enum_info) {
        int idx = member_index(h, *cls.enum_info);
        if (idx >= 0) return Value(EnumMember{cls.enum_info, idx});
    }
    switch (cls.base) {
        case LeafClass::Base::Bool: return Value(o == Py_True);
        case LeafClass::Base::Int: return int_of(h);
        case LeafClass::Base::Float: return Value(PyFloat_AsDouble(o));
        case LeafClass::Base::Text: return text_of(o);
        case LeafClass::Base::Other: break;
    }
    switch (cls.kind) {
        case ClassKind::Host: break;
        case ClassKind::View:
            if (auto viewed = viewed_container(h)) return *viewed;
            break;
        case ClassKind::HeldEngineObject: {
            // What the binding layer's own cast does for such a class: the
            // instance's holder read in place, without its type lookups.
            auto held = reinterpret_cast<py::detail::instance*>(o)->get_value_and_holder();
            if (held.holder_constructed()) return as_handed_in(Value(held.holder<std::shared_ptr<Object>>()));
            return as_handed_in(Value(h.cast<std::shared_ptr<Object>>()));
        }
        case ClassKind::EngineObject: return as_handed_in(Value(h.cast<std::shared_ptr<Object>>()));
    }
    return Value(std::make_shared<PyObjectValue>(py::reinterpret_borrow<py::object>(h)));
}

Value to_value_memo(py::handle h, Memo& memo) {
    PyObject* o = h.ptr();
    // Exact built-in kinds first: they are the common case and never
    // enumeration members.
    if (is_exact_scalar(o)) return exact_scalar_of(h);
    if (!is_container(o)) return leaf_value(h);
    const bool is_list = PyList_Check(o), is_tuple = PyTuple_Check(o), is_dict = PyDict_Check(o);
    // Only a container with more than one reference can be reached twice.
    const bool shared = Py_REFCNT(o) > 1;
    if (shared) {
        if (const Value* seen = memo.find(o)) {
            // Reached again: the engine copy may close a cycle, which
            // counting references alone would never free.
            note_cycle_candidate(*seen);
            return *seen;
        }
    }
    NestingLevel guard(memo.depth, "while converting a value");
    // A text, the most common item, skips the kinds tried before it.
    auto convert_item = [&memo](PyObject* item) {
        return Py_TYPE(item) == &PyUnicode_Type ? text_of(item) : to_value_memo(item, memo);
    };
    // A list of texts or a dict of texts to texts that only its container
    // holds (a row of values, a list of names, names to aliases or to SQL
    // texts) is converted in one pass without a nested conversion call: no
    // other path can reach it, so it needs no memo entry, and it holds
    // nothing deeper.
    auto convert_value = [&memo, &convert_item](PyObject* item) {
        if (Py_REFCNT(item) == 1) {
            Value texts;
            if (texts_of(item, texts, memo.depth)) return texts;
        }
        return convert_item(item);
    };
    if (is_dict) {
        Value d = Value::dict();
        Dict& dict = d.as_dict();
        dict.reserve(static_cast<size_t>(PyDict_GET_SIZE(o)));
        if (shared) memo.add(o, d);
        // The host's keys are distinct, and exact texts stay distinct as
        // engine keys: those are appended without a lookup until a key of
        // another kind (which may equal a text as an engine key) comes.
        bool distinct = true;
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        while (PyDict_Next(o, &pos, &key, &value)) {
            distinct = distinct && Py_TYPE(key) == &PyUnicode_Type;
            Value k = convert_item(key);
            Value v = convert_value(value);
            if (distinct)
                dict.append_new(std::move(k), std::move(v));
            else
                dict.set(std::move(k), std::move(v));
        }
        return d;
    }
    if (is_list) {
        Value rows;
        if (rows_of_texts(o, rows, memo.depth)) {
            if (shared) memo.add(o, rows);
            return rows;
        }
    }
    Value out = is_tuple ? Value::tuple() : Value::list();
    if (shared) memo.add(o, out);
    const Py_ssize_t n = is_tuple ? PyTuple_GET_SIZE(o) : PyList_GET_SIZE(o);
    ValueList& items = out.items();
    items.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        // A key's hash may run host code; never read past a list that shrank.
        if (!is_tuple && i >= PyList_GET_SIZE(o)) break;
        PyObject* item = is_tuple ? PyTuple_GET_ITEM(o, i) : PyList_GET_ITEM(o, i);
        if (Py_TYPE(item) == &PyUnicode_Type)
            items.emplace_back(utf8_of(item));
        else
            items.push_back(convert_value(item));
    }
    return out;
}

}  // namespace

namespace {

// The containers being converted on the current path (borrowed), so that a
// container that contains itself closes on its own interpreter object instead
// of recursing without end. The path is a stack, mostly a few levels deep:
// its first levels are kept in place and found by a scan, without a node
// and a bucket table made and freed per container.
class Active {
public:
    Active() = default;
    Active(const Active&) = delete;
    Active& operator=(const Active&) = delete;
    PyObject* find(const void* id) const {
        const size_t in_place = depth_ < kInPlace ? depth_ : kInPlace;
        for (size_t i = 0; i < in_place; ++i)
            if (ids_[i] == id) return objects_[i];
        if (more_.empty()) return nullptr;
        auto it = more_.find(id);
        return it == more_.end() ? nullptr : it->second;
    }
    // Entered: `id` is not on the path (find gave null).
    void enter(const void* id, PyObject* object) {
        if (depth_ < kInPlace) {
            ids_[depth_] = id;
            objects_[depth_] = object;
        } else {
            more_.emplace(id, object);
        }
        ++depth_;
    }
    // Left: `id` is the innermost entry.
    void leave(const void* id) {
        --depth_;
        if (depth_ >= kInPlace) more_.erase(id);
    }

private:
    static constexpr size_t kInPlace = 16;
    std::array<const void*, kInPlace> ids_{};
    std::array<PyObject*, kInPlace> objects_{};
    size_t depth_ = 0;
    std::unordered_map<const void*, PyObject*> more_;
};

py::object container_to_host(const Value& v, Active& active);

// The host object of a value that holds no others.
py::object leaf_to_host(const Value& v) {
    using K = Value::Kind;
    switch (v.kind()) {
        case K::None: return py::none();
        case K::Bool: return py::bool_(v.as_bool());
        case K::Int: return py::int_(v.as_int());
        case K::Float: return py::float_(v.as_double());
        case K::Str: return host_text(v.as_str());
        case K::Enum: {
            auto it = class_by_enum().find(v.as_enum().info);
            if (it != class_by_enum().end()) return member_object(it->second, v.as_enum());
            return py::str(v.as_str());
        }
        case K::Object: {
            if (auto* p = held_py_object(*v.as_object())) return p->object();
            // A deferred output crosses as its text, written now.
            if (const DeferredText* deferred = deferred_text_of(v)) return host_text(deferred->text());
            if (const DeferredValue* deferred = deferred_value_of(v)) return from_value(deferred->value());
            // A class check, not a cast: most objects met here are of deep
            // hierarchies a failed cast walks through, and no class derives
            // from BigInteger.
            Object& object = *v.as_object();
            if (typeid(object) == typeid(BigInteger)) {
                const auto* big = static_cast<const BigInteger*>(&object);
                PyObject* number = PyLong_FromString(big->digits().c_str(), nullptr, 10);
                if (!number) throw py::error_already_set();
                return py::reinterpret_steal<py::object>(number);
            }
            return py::cast(v.as_object());
        }
        case K::List:
        case K::Tuple:
        case K::Dict: break;
    }
    throw std::logic_error("leaf_to_host() given a container");
}

py::object from_value_active(const Value& v, Active& active) {
    if (v.is_sequence() || v.is_dict()) return container_to_host(v, active);
    return leaf_to_host(v);
}

py::object container_to_host(const Value& v, Active& active) {
    const void* id = v.identity();
    if (PyObject* open = active.find(id)) return py::reinterpret_borrow<py::object>(open);
    NestingGuard guard("while converting a value");
    py::object out;
    if (v.is_dict()) {
        py::dict d;
        active.enter(id, d.ptr());
        for (const auto& [k, val] : v.as_dict().items()) {
            // The value first, then the key, as an item assignment computes them.
            py::object value = from_value_active(val, active);
            const std::string* text = k.if_str();
            py::object key = text ? kept_host_text(*text) : from_value_active(k, active);
            if (PyDict_SetItem(d.ptr(), key.ptr(), value.ptr()) < 0) throw py::error_already_set();
        }
        out = std::move(d);
    } else if (v.is_tuple()) {
        const auto& items = v.items();
        py::tuple t(items.size());
        active.enter(id, t.ptr());
        // Set in place: the tuple may already be referenced by its own items.
        for (size_t i = 0; i < items.size(); ++i)
            PyTuple_SET_ITEM(t.ptr(), static_cast<Py_ssize_t>(i), from_value_active(items[i], active).release().ptr());
        out = std::move(t);
    } else {
        py::list l;
        active.enter(id, l.ptr());
        for (const auto& item : v.items())
            if (PyList_Append(l.ptr(), from_value_active(item, active).ptr()) < 0) throw py::error_already_set();
        out = std::move(l);
    }
    active.leave(id);
    return out;
}

}  // namespace

std::string host_utf8(py::handle text) { return std::string(utf8_of(text.ptr())); }

py::object from_value(const Value& v) {
    if (!v.is_sequence() && !v.is_dict()) return leaf_to_host(v);
    Active active;
    return container_to_host(v, active);
}

// ---------------------------------------------------------------- PyObjectValue

PyObjectValue::~PyObjectValue() {
    if (!Py_IsInitialized()) {
        obj_.release();  // the interpreter is gone; nothing left to free
        return;
    }
    // Freed with a graph the host dropped: let go of on the host's thread.
    if (releasing_elsewhere()) {
        defer_host_release(obj_.release().ptr());
        return;
    }
    HostLock gil;
    obj_ = py::object();
}

std::string PyObjectValue::type_name() const {
    HostLock gil;
    return py::str(py::type::handle_of(obj_).attr("__name__")).cast<std::string>();
}

std::string PyObjectValue::repr() const {
    HostLock gil;
    return py::repr(obj_).cast<std::string>();
}

std::string PyObjectValue::str() const {
    HostLock gil;
    return py::str(obj_).cast<std::string>();
}

// Attribute and parameter names, made once each: templates read the same few
// names again and again. Bounded, for names that keep changing. Used under
// the interpreter lock.
py::object interned_text(std::string_view name) {
    // Most names come again and again (the text a template node keeps, an
    // output's name, a caller's literal), often from a text made anew each
    // time: the recent ones are found without a look at the map, whose
    // entries, like the table's, are never destroyed.
    static auto* recent = new RecentHostTexts();
    if (PyObject* kept = recent->find(name)) return py::reinterpret_borrow<py::object>(kept);
    static auto* names = new TextHashMap<py::object>();
    auto it = names->find(name);
    if (it == names->end()) {
        PyObject* text = PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
        if (!text) throw py::error_already_set();
        PyUnicode_InternInPlace(&text);
        py::object held = py::reinterpret_steal<py::object>(text);
        if (names->size() >= 4096) names->clear();
        it = names->emplace(std::string(name), std::move(held)).first;
    }
    recent->keep(name, it->second);
    return it->second;
}

py::object loaded_module(const std::string& name) {
    PyObject* loaded = PyImport_GetModule(interned_text(name).ptr());
    if (!loaded && PyErr_Occurred()) throw py::error_already_set();
    if (loaded && loaded != Py_None) return py::reinterpret_steal<py::object>(loaded);
    Py_XDECREF(loaded);
    return py::module_::import(name.c_str());
}

namespace {
py::object attribute_name(std::string_view name) { return interned_text(name); }
}  // namespace

bool PyObjectValue::get_attr(std::string_view name, Value& out) const {
    HostLock gil;
    // One lookup: a property runs once, and any failure reads as absent, as
    // the host's hasattr() reads it.
    const py::object attr_name = attribute_name(name);
    PyObject* found = PyObject_GetAttr(obj_.ptr(), attr_name.ptr());
    if (!found) {
        PyErr_Clear();
        return false;
    }
    out = to_value(py::reinterpret_steal<py::object>(found));
    return true;
}

namespace {
// An argument's host object: a short text one of the kept host texts.
py::object argument_object(const Value& v) {
    if (const std::string* text = v.if_str()) return kept_host_text(*text);
    return from_value(v);
}
}  // namespace

namespace {
// Templates call host functions on their hot path: pass the arguments as one
// vector call, without the argument tuple and keyword dict a generic call
// builds and frees each time. Calls `fn`, or when it is null the method
// `name` of `self`, which is then found and called without a bound method
// made and freed for the call.
Value call_with_values(PyObject* fn, PyObject* self, PyObject* name, const ValueList& args, const Dict& kwargs) {
    const size_t nargs = args.size();
    const size_t total = nargs + kwargs.size();
    // Most calls pass a few arguments: those need no heap for the call's
    // frame. The frame holds its own references (the arguments' host
    // objects), let go once the result is converted: a call made per item
    // of a loop pays for no holder objects made, checked and freed.
    constexpr size_t kInline = 6;
    std::array<PyObject*, kInline + 1> stack_inline;
    std::vector<PyObject*> stack_heap;
    PyObject** stack = stack_inline.data();
    if (total > kInline) {
        stack_heap.resize(total + 1);
        stack = stack_heap.data();
    }
    struct Frame {
        PyObject** stack;
        size_t held = 0;
        ~Frame() {
            for (size_t i = 1; i <= held; ++i) Py_DECREF(stack[i]);
        }
    } frame{stack};
    // One slot before the arguments, so that a bound method may prepend self
    // in place; a method call passes self there.
    stack[0] = self;
    for (size_t i = 0; i < nargs; ++i) {
        stack[i + 1] = argument_object(args[i]).release().ptr();
        frame.held = i + 1;
    }
    // Keyword names only for a call that passes some: most pass none.
    py::object names;
    if (!kwargs.empty()) {
        names = py::tuple(kwargs.size());
        size_t j = 0;
        for (const auto& [k, v] : kwargs.items()) {
            PyTuple_SET_ITEM(names.ptr(), static_cast<Py_ssize_t>(j), py::str(k.as_str()).release().ptr());
            stack[nargs + 1 + j] = argument_object(v).release().ptr();
            frame.held = nargs + 1 + j;
            ++j;
        }
    }
    PyObject* kwnames = names.ptr();
    PyObject* result = fn ? PyObject_Vectorcall(fn, stack + 1, nargs | PY_VECTORCALL_ARGUMENTS_OFFSET, kwnames)
                          : PyObject_VectorcallMethod(name, stack, (nargs + 1) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                                      kwnames);
    if (!result) throw py::error_already_set();
    return to_value(py::reinterpret_steal<py::object>(result));
}
}  // namespace

Value PyObjectValue::call_method(std::string_view name, const ValueList& args, const Dict& kwargs) {
    HostLock gil;
    const py::object method_name = attribute_name(name);
    return call_with_values(nullptr, obj_.ptr(), method_name.ptr(), args, kwargs);
}

Value PyObjectValue::call(const ValueList& args, const Dict& kwargs) const {
    HostLock gil;
    if (!PyCallable_Check(obj_.ptr())) return Object::call(args, kwargs);
    return call_with_values(obj_.ptr(), nullptr, nullptr, args, kwargs);
}

bool PyObjectValue::iterate(ValueList& out) const {
    HostLock gil;
    if (!py::isinstance<py::iterable>(obj_)) return false;
    for (auto item : obj_) out.push_back(to_value(item));
    return true;
}

bool PyObjectValue::get_item(const Value& key, Value& out) const {
    HostLock gil;
    if (!py::hasattr(obj_, "__getitem__")) return false;
    try {
        // A level of outputs read out of the output data keeps its deferred texts.
        const ReadingOutputs engine_read;
        out = to_value(obj_[from_value(key)]);
        return true;
    } catch (py::error_already_set& e) {
        // A missing item is an absent value, as the template engine expects.
        if (e.matches(PyExc_LookupError) || e.matches(PyExc_TypeError) || e.matches(PyExc_AttributeError))
            return false;
        throw;
    }
}

bool PyObjectValue::truthy() const {
    HostLock gil;
    return py::bool_(obj_);
}

bool PyObjectValue::equals(const Object& other) const {
    auto* o = dynamic_cast<const PyObjectValue*>(&other);
    if (!o) return false;
    HostLock gil;
    return obj_.equal(o->obj_);
}

size_t PyObjectValue::hash() const {
    HostLock gil;
    return static_cast<size_t>(py::hash(obj_));
}

// ---------------------------------------------------------------- host containers

namespace {

// The host form of a value stored into a host container: the object itself
// where it has one, and an engine container as a live view of itself.
py::object held_form(const Value& v) { return v.is_list() || v.is_dict() ? view_of(v) : from_value(v); }

// The host's map of one namespace's outputs, which writes the deferred texts
// stored in it as they are read (found once; classes live as long as the
// interpreter).
PyTypeObject* output_level_type() {
    // Not a static made by a function's first call: other threads would wait
    // on its guard holding the host lock, which the first thread's import
    // gives up and must take back. Two threads may both import it; the
    // module is one, and the first type stored stands.
    static std::atomic<PyTypeObject*> type{nullptr};
    if (PyTypeObject* known = type.load(std::memory_order_acquire)) return known;
    py::object cls = loaded_module("velmora._engine.shared.output_level").attr("OutputLevel");
    PyTypeObject* expected = nullptr;
    auto* mine = reinterpret_cast<PyTypeObject*>(cls.ptr());
    if (!type.compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) return expected;
    cls.release();
    return mine;
}

bool is_output_level(PyObject* o) {
    // Maps of no other kind are asked about most often: the plain map is told first.
    return !PyDict_CheckExact(o) && PyDict_Check(o) && Py_TYPE(o) == output_level_type();
}

// The host form of a value stored into `map`: a deferred text stays deferred
// only in a map that writes it when read.
py::object held_form_in(PyObject* map, const Value& v) {
    if (const DeferredValue* later = deferred_value_of(v)) {
        if (later->written() || !is_output_level(map)) return held_form(later->value());
        return py::cast(v.as_object());
    }
    const DeferredText* deferred = deferred_text_of(v);
    if (!deferred) return held_form(v);
    if (deferred->written() || !is_output_level(map)) return host_text(deferred->text());
    return py::cast(v.as_object());
}

// The host form of a key of a host map. Text keys (output and level names,
// reference names) come back request after request: their host texts are
// made once and carry their hash, so a lookup neither builds nor hashes one.
py::object key_form(const Value& key) {
    // A fixed key the engine interned is found by the address of its text,
    // without hashing the characters: there are few such texts and they
    // live as long as the process, so the table stays small and never goes
    // stale. Used under the interpreter lock.
    if (const std::string* fixed = key.if_interned()) {
        static auto* by_text = new std::unordered_map<const std::string*, py::object>();
        auto it = by_text->find(fixed);
        if (it == by_text->end()) it = by_text->emplace(fixed, interned_text(*fixed)).first;
        return it->second;
    }
    return key.is_str() ? interned_text(key.as_str()) : from_value(key);
}

}  // namespace

py::object held_output_form(const Value& v) { return held_form(v); }

bool py_object_container_probe(Object& object, HostContainer*& out) {
    PyObjectValue* held = held_py_object(object);
    if (!held) return false;
    out = held;
    return true;
}

Value host_binding(py::handle h) {
    if (PyList_Check(h.ptr()) || PyDict_Check(h.ptr()) || PyTuple_Check(h.ptr()))
        return Value(std::make_shared<PyObjectValue>(py::reinterpret_borrow<py::object>(h)));
    return to_value(h);
}

HostContainer::Shape PyObjectValue::shape() const {
    if (PyDict_Check(obj_.ptr())) return Shape::Map;
    if (PyList_Check(obj_.ptr())) return Shape::List;
    return Shape::Other;
}

size_t PyObjectValue::size() const {
    HostLock gil;
    return py::len(obj_);
}

ValueList PyObjectValue::keys() const {
    HostLock gil;
    ValueList out;
    if (PyDict_CheckExact(obj_.ptr()) || is_output_level(obj_.ptr())) {
        // A plain map keyed by texts (the common case) is read in place:
        // reading a text runs no host code, so the map cannot change under
        // the walk. Any other key takes the generic walk.
        out.reserve(static_cast<size_t>(PyDict_GET_SIZE(obj_.ptr())));
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        bool texts = true;
        while (texts && PyDict_Next(obj_.ptr(), &pos, &key, &value)) {
            texts = Py_TYPE(key) == &PyUnicode_Type;
            if (texts) out.emplace_back(utf8_of(key));
        }
        if (texts) return out;
        out.clear();
    }
    for (auto key : obj_) out.push_back(to_value(key));
    return out;
}

bool PyObjectValue::lookup(const Value& key, Value& out) const {
    HostLock gil;
    py::object k = key_form(key);
    PyObject* found = PyDict_GetItemWithError(obj_.ptr(), k.ptr());
    if (!found) {
        if (PyErr_Occurred()) throw py::error_already_set();
        return false;
    }
    const ReadingOutputs engine_read;
    out = host_binding(found);
    return true;
}

bool PyObjectValue::has(const Value& key) const {
    HostLock gil;
    py::object k = key_form(key);
    if (PyDict_GetItemWithError(obj_.ptr(), k.ptr())) return true;
    if (PyErr_Occurred()) throw py::error_already_set();
    return false;
}

bool PyObjectValue::holds(const Value& key, const HostContainer& entry) const {
    if (typeid(entry) != typeid(PyObjectValue)) return HostContainer::holds(key, entry);
    const auto* held = static_cast<const PyObjectValue*>(&entry);
    HostLock gil;
    py::object k = key_form(key);
    PyObject* found = PyDict_GetItemWithError(obj_.ptr(), k.ptr());
    if (!found && PyErr_Occurred()) throw py::error_already_set();
    return found && found == held->obj_.ptr();
}

bool PyObjectValue::plain() const {
    // A map of outputs runs host code only as it is read by the host.
    return PyDict_CheckExact(obj_.ptr()) || PyList_CheckExact(obj_.ptr()) || is_output_level(obj_.ptr());
}

#if PY_VERSION_HEX >= 0x030C0000
namespace {

int count_watched_change(PyDict_WatchEvent, PyObject*, PyObject*, PyObject*) {
    note_watched_map_change();
    return 0;
}

// The interpreter's watcher of the maps the engine keeps entries of, made on
// first use and kept for the life of the process; -1 when none could be had
// (every watcher taken) or the calling interpreter is not the one it was
// made in. Used under the interpreter lock.
int map_watcher() {
    static PyInterpreterState* const made_in = PyInterpreterState_Get();
    static const int id = [] {
        const int made = PyDict_AddWatcher(&count_watched_change);
        if (made < 0) PyErr_Clear();
        return made;
    }();
    return PyInterpreterState_Get() == made_in ? id : -1;
}

}  // namespace
#endif

bool PyObjectValue::watch() {
#if PY_VERSION_HEX >= 0x030C0000
    HostLock gil;
    if (!PyDict_CheckExact(obj_.ptr()) && !is_output_level(obj_.ptr())) return false;
    const int watcher = map_watcher();
    if (watcher < 0) return false;
    if (PyDict_Watch(watcher, obj_.ptr()) < 0) {
        PyErr_Clear();
        return false;
    }
    return true;
#else
    return false;
#endif
}

void PyObjectValue::store(const Value& key, const Value& value) {
    HostLock gil;
    obj_[key_form(key)] = held_form_in(obj_.ptr(), value);
}

namespace {

// Stores `value` under the host key `k` of the host map `map` unless the key
// is there; the key is found once for the look and the store. Under the
// interpreter lock.
bool store_host_key_if_absent(py::object& map, const py::object& k, const Value& value) {
    if (PyDict_GetItemWithError(map.ptr(), k.ptr())) return false;
    if (PyErr_Occurred()) throw py::error_already_set();
    const py::object held = held_form_in(map.ptr(), value);
    // A plain map (every output namespace's) takes the entry directly; any
    // other goes through its own item assignment.
    if ((PyDict_CheckExact(map.ptr()) || is_output_level(map.ptr()) ? PyDict_SetItem(map.ptr(), k.ptr(), held.ptr())
                                      : PyObject_SetItem(map.ptr(), k.ptr(), held.ptr())) < 0)
        throw py::error_already_set();
    return true;
}

}  // namespace

bool PyObjectValue::store_if_absent(const Value& key, const Value& value) {
    HostLock gil;
    return store_host_key_if_absent(obj_, key_form(key), value);
}

bool PyObjectValue::store_text_if_absent(std::string_view key, const Value& value, bool recurring) {
    HostLock gil;
    // A one-off key is made as a text of its own: interned and kept, it
    // would only push out of the kept names those that do come again.
    return store_host_key_if_absent(obj_, recurring ? interned_text(key) : host_text(key), value);
}

Value PyObjectValue::store_new(const Value& key, Shape shape) {
    HostLock gil;
    py::object fresh = shape == Shape::List ? py::object(py::list()) : py::object(py::dict());
    obj_[key_form(key)] = fresh;
    return Value(std::make_shared<PyObjectValue>(std::move(fresh)));
}

Value PyObjectValue::store_new_outputs(const Value& key) {
    HostLock gil;
    py::object fresh = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(output_level_type()))();
    obj_[key_form(key)] = fresh;
    return Value(std::make_shared<PyObjectValue>(std::move(fresh)));
}

void PyObjectValue::append(const Value& value) {
    HostLock gil;
    if (PyList_Append(obj_.ptr(), held_form_in(obj_.ptr(), value).ptr()) < 0) throw py::error_already_set();
}

void PyObjectValue::append_joined(std::string_view first, char joint, std::string_view second) {
    HostLock gil;
    const size_t n = first.size() + 1 + second.size();
    PyObject* text;
    // ASCII parts (the usual names) are copied into the host text in place;
    // anything else goes the way of a text value (shared one-symbol texts,
    // the decoder's checks).
    if (n >= 2 && static_cast<unsigned char>(joint) < 0x80 && all_ascii(first.data(), first.size()) &&
        all_ascii(second.data(), second.size())) {
        text = PyUnicode_New(static_cast<Py_ssize_t>(n), 127);
        if (text) {
            char* out = reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(text));
            std::memcpy(out, first.data(), first.size());
            out[first.size()] = joint;
            std::memcpy(out + first.size() + 1, second.data(), second.size());
        }
    } else {
        std::string joined;
        joined.reserve(n);
        joined.append(first).append(1, joint).append(second);
        text = new_host_text(joined);
    }
    if (!text) {
        if (PyErr_Occurred()) throw py::error_already_set();
        py::pybind11_fail("Could not allocate string object!");
    }
    py::object held = py::reinterpret_steal<py::object>(text);
    if (PyList_Append(obj_.ptr(), held.ptr()) < 0) throw py::error_already_set();
}

Value PyObjectValue::snapshot() const {
    HostLock gil;
    const ReadingOutputs engine_read;
    return to_value(obj_);
}

Value PyObjectValue::deep_copy(DeepCopyMemo& memo) const {
    HostLock gil;
    Value copy(std::make_shared<PyObjectValue>(py::module_::import("copy").attr("deepcopy")(obj_)));
    memo.copies.emplace(memo_identity(), copy);
    return copy;
}

}  // namespace velmora::bindings
