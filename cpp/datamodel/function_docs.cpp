/*
 * Builds the documentation records for parameters, results, signatures, functions and operators
 * out of loosely typed Values. The make overloads that take Values are the single gate: they check
 * the kinds of their arguments, then allocate the record and fill it. The of, create and spec
 * forms only reshape their input, turning lists into tuples and empty optionals into None, and end
 * in such a make. Each record class also has a table mapping attribute names to getters, built on
 * first use and shared by its instances. FunctionDoc additionally brings its tags into a canonical
 * order and prints them as a frozen set.
 */
#include "datamodel/function_docs.hpp"

#include <algorithm>

#include "shared/printed.hpp"

namespace velmora {

// The names must stay in the order of the enumerators, because has_tag and tag_repr treat a
// member's index and the enumerator's integer as the same number.
template <>
const EnumInfo& enum_info<Tag>() {
    static const EnumInfo info{"Tag", {"SKIP_SLT_GENERATION", "SKIP_DOC_GENERATION", "SKIP_HOMEPAGE"}};
    return info;
}

// SKIP_DOC_GENERATION has the integer 1, so its value is the text "2".
std::string tag_value(Tag tag) { return std::to_string(static_cast<int>(tag) + 1); }

// A set may hold items that are not tags; those print in their ordinary repr. SKIP_HOMEPAGE, at
// index 2, prints as <Tag.SKIP_HOMEPAGE: '3'>.
std::string tag_repr(const Value& tag) {
    if (!kinds::is_member<Tag>(tag)) return py_repr(tag);
    return "<Tag." + tag.as_enum().name() + ": " + py_repr_string(tag_value(static_cast<Tag>(tag.as_enum().index))) +
           ">";
}

namespace {

Value text_or_none(const std::optional<std::string>& s) { return s ? Value(*s) : Value(); }

// Keeps the order and any duplicates of the vector; an empty vector gives an empty list, not None.
template <class T>
Value list_of(const std::vector<std::shared_ptr<T>>& records) {
    Value out = Value::list();
    for (const auto& r : records) out.items().push_back(Value(r));
    return out;
}

// The caller picks the container kind because the checks in make tell tuples from lists: see_also
// has to arrive as a tuple.
Value texts_of(const std::vector<std::string>& texts, bool as_tuple) {
    Value out = as_tuple ? Value::tuple() : Value::list();
    for (const auto& t : texts) out.items().push_back(Value(t));
    return out;
}

// The items of a set in one order for every equal set: tags by declaration,
// then anything else in the order given; duplicates dropped.
Value canonical_set(const ValueList& items) {
    // Duplicates are found by a linear search, which needs only equality of Values, no hash or
    // ordering. The first occurrence is the one that stays.
    ValueList out;
    for (const auto& item : items)
        if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    // Non-tags share the key 1 << 20, far above the tag indexes 0 to 2, so they sort last, and the
    // stable sort leaves them in their given order. For SKIP_HOMEPAGE, "x", SKIP_SLT_GENERATION
    // the keys are 2, 1048576 and 0, which gives SKIP_SLT_GENERATION, SKIP_HOMEPAGE, "x".
    std::stable_sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
        int ka = kinds::is_member<Tag>(a) ? a.as_enum().index : 1 << 20;
        int kb = kinds::is_member<Tag>(b) ? b.as_enum().index : 1 << 20;
        return ka < kb;
    });
    return Value::tuple(std::move(out));
}

// None or an empty list gives an empty tuple; a list gives the tuple of its items.
Value tuple_of_list(const Value& v) {
    // Anything other than None is read through items() without a check here, so callers must have
    // established beforehand that it is a list.
    if (v.is_none()) return Value::tuple();
    return Value::tuple(v.items());
}

// Keeps None apart from an empty text, which stays a present value. The kind is not checked here;
// the make methods run kinds::optional_text first.
std::optional<std::string> optional_text(const Value& v) {
    if (v.is_none()) return std::nullopt;
    return v.as_str();
}

// A display order of 0 stays a present value; only None gives an empty optional.
std::optional<int64_t> optional_integer(const Value& v) {
    if (v.is_none()) return std::nullopt;
    return v.as_int();
}

}  // namespace

// ---------------------------------------------------------------- DocParam

DocParamPtr DocParam::make(Value name, Value type, Value description, Value optional, Value default_value) {
    // The checks come before the allocation and before as_str and as_bool, so the conversions
    // below work on values whose kind is already established. Their order decides which of several
    // bad arguments is reported first.
    kinds::text("DocParam", "name", name);
    kinds::text("DocParam", "type", type);
    kinds::text("DocParam", "description", description);
    kinds::boolean("DocParam", "optional", optional);
    kinds::optional_text("DocParam", "default", default_value);
    // The constructor is private, so std::make_shared could not call it; the pointer is wrapped
    // directly instead.
    DocParamPtr p(new DocParam());
    p->name_ = name.as_str();
    // The type stays a Value instead of being flattened to a string like the name, so that a
    // DataTypeEnum member remains a member.
    p->type_ = std::move(type);
    p->description_ = description.as_str();
    p->optional_ = optional.as_bool();
    p->default_ = optional_text(default_value);
    return p;
}

// Goes through make, so typed callers get the same checks. There is no way to give a default value
// here; it is left as None.
DocParamPtr DocParam::of(std::string name, std::string type, std::string description, bool optional) {
    return make(Value(std::move(name)), Value(std::move(type)), Value(std::move(description)), Value(optional));
}

const MemberTable& DocParam::member_table() {
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. The attribute is called "default", which is a C++ keyword, hence the
    // getter's different name.
    static const MemberTable table(MemberTableBuilder<DocParam>("DocParam")
                                       .attribute("name", &DocParam::name)
                                       .attribute("type", &DocParam::type)
                                       .attribute("description", &DocParam::description)
                                       .attribute("optional", &DocParam::optional)
                                       .attribute("default", &DocParam::default_value));
    return table;
}

// ---------------------------------------------------------------- DocReturn

DocReturnPtr DocReturn::make(Value type, Value description) {
    // As in DocParam::make, the type is kept as given while the description is converted to a
    // string.
    kinds::text("DocReturn", "type", type);
    kinds::text("DocReturn", "description", description);
    DocReturnPtr r(new DocReturn());
    r->type_ = std::move(type);
    r->description_ = description.as_str();
    return r;
}

DocReturnPtr DocReturn::of(std::string type, std::string description) {
    return make(Value(std::move(type)), Value(std::move(description)));
}

const MemberTable& DocReturn::member_table() {
    static const MemberTable table(MemberTableBuilder<DocReturn>("DocReturn")
                                       .attribute("type", &DocReturn::type)
                                       .attribute("description", &DocReturn::description));
    return table;
}

// ---------------------------------------------------------------- DocSignature

DocSignaturePtr DocSignature::make(Value label, Value parameters, Value return_type, Value generics_types,
                                   Value sig_notes, Value category, Value description, Value display_order,
                                   Value notes, Value see_also, Value examples) {
    constexpr std::string_view owner = "DocSignature";
    // Left-out arguments are replaced before the checks below, so that kinds::list sees a real
    // list. Each call makes its own lists, so two signatures do not share one.
    if (is_missing(parameters)) parameters = Value::list();
    if (is_missing(generics_types)) generics_types = Value::list();
    kinds::optional_text(owner, "label", label);
    // For the containers only the outer kind is checked; a wrong item inside parameters, see_also
    // or examples is not noticed here.
    kinds::list(owner, "parameters", parameters);
    kinds::optional_record<DocReturn>(owner, "return_type", return_type, "DocReturn");
    kinds::list(owner, "generics_types", generics_types);
    kinds::optional_text(owner, "sig_notes", sig_notes);
    kinds::optional_member<FunctionCategoryEnum>(owner, "category", category);
    kinds::optional_text(owner, "description", description);
    kinds::optional_integer(owner, "display_order", display_order);
    kinds::optional_text(owner, "notes", notes);
    kinds::optional_tuple(owner, "see_also", see_also);
    kinds::optional_list(owner, "examples", examples);
    DocSignaturePtr sig(new DocSignature());
    sig->label_ = optional_text(label);
    sig->parameters_ = std::move(parameters);
    sig->return_type_ = object_as<DocReturn>(return_type);
    sig->generics_types_ = std::move(generics_types);
    sig->sig_notes_ = optional_text(sig_notes);
    // enum_from_value is reached only with a category present; None leaves category_ empty.
    if (!category.is_none()) sig->category_ = enum_from_value<FunctionCategoryEnum>(category);
    sig->description_ = optional_text(description);
    sig->display_order_ = optional_integer(display_order);
    sig->notes_ = optional_text(notes);
    // These two stay Values, which keeps None distinct from an empty tuple or list.
    sig->see_also_ = std::move(see_also);
    sig->examples_ = std::move(examples);
    return sig;
}

DocSignaturePtr DocSignature::make(DocSignatureSpec spec) {
    // The arguments are positional and all of type Value, so the compiler would not notice two
    // swapped ones; their order must follow the parameter list of the other make. An unset
    // see_also becomes None, whereas a set but empty vector becomes an empty tuple. A null
    // return_type is turned into None instead of being wrapped as a record.
    return make(text_or_none(spec.label), list_of(spec.parameters),
                spec.return_type ? Value(spec.return_type) : Value(),
                list_of(spec.generics_types), text_or_none(spec.sig_notes),
                spec.category ? enum_value(*spec.category) : Value(), text_or_none(spec.description),
                spec.display_order ? Value(*spec.display_order) : Value(), text_or_none(spec.notes),
                spec.see_also ? texts_of(*spec.see_also, true) : Value(),
                spec.examples ? Value::list(*spec.examples) : Value());
}

const MemberTable& DocSignature::member_table() {
    using S = DocSignature;
    // The attributes are listed in the same order as the parameters of make.
    static const MemberTable table(MemberTableBuilder<S>("DocSignature")
                                       .attribute("label", &S::label)
                                       .attribute("parameters", &S::parameters)
                                       .attribute("return_type", &S::return_type)
                                       .attribute("generics_types", &S::generics_types)
                                       .attribute("sig_notes", &S::sig_notes)
                                       .attribute("category", &S::category)
                                       .attribute("description", &S::description)
                                       .attribute("display_order", &S::display_order)
                                       .attribute("notes", &S::notes)
                                       .attribute("see_also", &S::see_also)
                                       .attribute("examples", &S::examples));
    return table;
}

// ---------------------------------------------------------------- FunctionDoc

FunctionDocPtr FunctionDoc::make(Value description, Value display_order, Value tags, Value signatures, Value notes,
                                 Value see_also) {
    constexpr std::string_view owner = "FunctionDoc";
    kinds::optional_text(owner, "description", description);
    kinds::integer(owner, "display_order", display_order);
    // A set is carried as a tuple of its items, so the test is for a tuple while the message names
    // the kind the caller means.
    if (!tags.is_tuple()) kinds::refuse(owner, "tags", "frozenset", tags);
    kinds::tuple(owner, "signatures", signatures);
    kinds::optional_text(owner, "notes", notes);
    kinds::tuple(owner, "see_also", see_also);
    FunctionDocPtr doc(new FunctionDoc());
    doc->description_ = optional_text(description);
    doc->display_order_ = display_order.as_int();
    // Normalising here, at the only place that fills tags_, lets has_tag, tag_names and field_repr
    // work on distinct items.
    doc->tags_ = canonical_set(tags.items());
    doc->signatures_ = std::move(signatures);
    doc->notes_ = optional_text(notes);
    doc->see_also_ = std::move(see_also);
    return doc;
}

FunctionDocPtr FunctionDoc::create(const Value& description, const Value& display_order, const Value& tags,
                                   const Value& signatures, const Value& notes, const Value& see_also) {
    // The checks repeat those of make under another owner name, so that a refusal names the
    // factory the caller used. They are also looser: None is accepted for tags, signatures and
    // see_also, and the last two are lists.
    constexpr std::string_view owner = "FunctionDoc.create()";
    kinds::optional_text(owner, "description", description);
    kinds::integer(owner, "display_order", display_order);
    if (!tags.is_none() && !tags.is_tuple()) kinds::refuse(owner, "tags", "set, frozenset or None", tags);
    kinds::optional_list(owner, "signatures", signatures);
    kinds::optional_text(owner, "notes", notes);
    kinds::optional_list(owner, "see_also", see_also);
    // The lists must become tuples before the call, since make checks signatures and see_also for
    // tuples.
    return make(description, display_order, tags.is_none() ? Value::tuple() : tags, tuple_of_list(signatures), notes,
                tuple_of_list(see_also));
}

// Calls make directly, as the field types of the spec already settle the kinds that the other
// create checks. A tag repeated in the spec is dropped later by canonical_set.
FunctionDocPtr FunctionDoc::create(FunctionDocSpec spec) {
    Value tags = Value::tuple();
    for (Tag t : spec.tags) tags.items().push_back(enum_value(t));
    return make(text_or_none(spec.description), Value(spec.display_order), tags,
                tuple_of_list(list_of(spec.signatures)), text_or_none(spec.notes), texts_of(spec.see_also, true));
}

const MemberTable& FunctionDoc::member_table() {
    using F = FunctionDoc;
    // field_repr looks up the entry "tags" by this name; the two must change together.
    static const MemberTable table(MemberTableBuilder<F>("FunctionDoc")
                                       .attribute("description", &F::description)
                                       .attribute("display_order", &F::display_order)
                                       .attribute("tags", &F::tags)
                                       .attribute("signatures", &F::signatures)
                                       .attribute("notes", &F::notes)
                                       .attribute("see_also", &F::see_also));
    return table;
}

// The membership test comes first because an item may not be an enum at all, and a member of
// another enum could have the same index.
bool FunctionDoc::has_tag(Tag tag) const {
    for (const auto& item : tags_.items())
        if (kinds::is_member<Tag>(item) && item.as_enum().index == static_cast<int>(tag)) return true;
    return false;
}

// Sorted by text, not by declaration: SKIP_DOC_GENERATION comes before SKIP_SLT_GENERATION here,
// but after it in tags(). Items that are not enum members contribute their str form.
std::vector<std::string> FunctionDoc::tag_names() const {
    std::vector<std::string> names;
    for (const auto& item : tags_.items()) names.push_back(item.is_enum() ? item.as_enum().name() : py_str(item));
    std::sort(names.begin(), names.end());
    return names;
}

// The tags print as the frozen set they stand for.
std::string FunctionDoc::field_repr(const Member& field, const Value& value) const {
    // Compares addresses, not names. This works because the table is a single static object, so
    // the field passed in must be the table's own entry and not a copy.
    if (&field != member_table().find("tags")) return DocRecord::field_repr(field, value);
    const auto& items = value.items();
    // Python prints an empty frozen set without braces.
    if (items.empty()) return "frozenset()";
    std::string out = "frozenset({";
    // Tags SKIP_SLT_GENERATION and SKIP_HOMEPAGE give frozenset({<Tag.SKIP_SLT_GENERATION: '1'>,
    // <Tag.SKIP_HOMEPAGE: '3'>}).
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + tag_repr(items[i]);
    return out + "})";
}

// ---------------------------------------------------------------- OperatorDoc

OperatorDocPtr OperatorDoc::make(Value description, Value display_order, Value railroad_diagram, Value signatures,
                                 Value notes, Value see_also) {
    // Takes signatures and see_also as finished tuples; callers holding lists go through create.
    constexpr std::string_view owner = "OperatorDoc";
    kinds::optional_text(owner, "description", description);
    kinds::integer(owner, "display_order", display_order);
    kinds::optional_text(owner, "railroad_diagram", railroad_diagram);
    kinds::tuple(owner, "signatures", signatures);
    kinds::optional_text(owner, "notes", notes);
    kinds::tuple(owner, "see_also", see_also);
    OperatorDocPtr doc(new OperatorDoc());
    doc->description_ = optional_text(description);
    doc->display_order_ = display_order.as_int();
    doc->railroad_diagram_ = optional_text(railroad_diagram);
    doc->signatures_ = std::move(signatures);
    doc->notes_ = optional_text(notes);
    doc->see_also_ = std::move(see_also);
    return doc;
}

OperatorDocPtr OperatorDoc::create(const Value& description, const Value& display_order,
                                   const Value& railroad_diagram, const Value& signatures, const Value& notes,
                                   const Value& see_also) {
    // As in FunctionDoc::create, refusals carry the factory's name, and None is allowed for the
    // two lists.
    constexpr std::string_view owner = "OperatorDoc.create()";
    kinds::optional_text(owner, "description", description);
    kinds::integer(owner, "display_order", display_order);
    kinds::optional_text(owner, "railroad_diagram", railroad_diagram);
    kinds::optional_list(owner, "signatures", signatures);
    kinds::optional_text(owner, "notes", notes);
    kinds::optional_list(owner, "see_also", see_also);
    return make(description, display_order, railroad_diagram, tuple_of_list(signatures), notes,
                tuple_of_list(see_also));
}

OperatorDocPtr OperatorDoc::create(OperatorDocSpec spec) {
    // An unset diagram becomes None, and empty signature or see_also vectors become empty tuples,
    // which is what make expects.
    return make(text_or_none(spec.description), Value(spec.display_order), text_or_none(spec.railroad_diagram),
                tuple_of_list(list_of(spec.signatures)), text_or_none(spec.notes), texts_of(spec.see_also, true));
}

const MemberTable& OperatorDoc::member_table() {
    using O = OperatorDoc;
    // The railroad diagram sits third, where FunctionDoc has its tags.
    static const MemberTable table(MemberTableBuilder<O>("OperatorDoc")
                                       .attribute("description", &O::description)
                                       .attribute("display_order", &O::display_order)
                                       .attribute("railroad_diagram", &O::railroad_diagram)
                                       .attribute("signatures", &O::signatures)
                                       .attribute("notes", &O::notes)
                                       .attribute("see_also", &O::see_also));
    return table;
}

}  // namespace velmora
