/*
 * Turns declared templates into a per-language lookup and gives function and operator declarations
 * their checks, equality, hash and printed form. A TemplateTable keeps the declared list as its
 * source; resolve() derives the lookup array from it during construction, so for_language() is a
 * plain index. FunctionConfig and OperatorConfig have public members and are checked by a separate
 * validate() call, which shares the name and example checks defined here.
 */
#include "datamodel/functions/function_config.hpp"

#include "datamodel/doc_record.hpp"
#include "datamodel/function_docs.hpp"
#include "datamodel/function_examples.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

// ------------------------------------------------------------------ templates

TemplateTable::TemplateTable(std::vector<Entry> declared) {
    // A repeated language overwrites in place: SQL=a, OLVEX=b, SQL=c ends as SQL=c, OLVEX=b. The
    // result holds one entry per language, which resolve() and the position-by-position operator==
    // build on.
    for (auto& entry : declared) {
        bool replaced = false;
        for (auto& held : declared_) {
            if (held.first == entry.first) {
                held.second = entry.second;
                replaced = true;
            }
        }
        if (!replaced) declared_.push_back(std::move(entry));
    }
    resolve();
}

bool TemplateTable::declares(LanguageEnum language) const {
    for (const auto& entry : declared_)
        if (entry.first == language) return true;
    return false;
}

void TemplateTable::resolve() {
    static_assert(std::tuple_size_v<decltype(resolved_)> >= 9, "one slot per LanguageEnum member");
    // Languages serve as array indexes below, so the enum's values must run from 0 without gaps;
    // this count check keeps the loop inside the array.
    const size_t languages = enum_info<LanguageEnum>().members.size();
    if (languages > resolved_.size()) throw std::logic_error("TemplateTable holds too few languages");
    const Entry* sql = nullptr;
    for (const auto& entry : declared_)
        if (entry.first == LanguageEnum::SQL) sql = &entry;
    for (size_t i = 0; i < languages; ++i) {
        auto language = static_cast<LanguageEnum>(i);
        const Entry* own = nullptr;
        for (const auto& entry : declared_)
            if (entry.first == language) own = &entry;
        // A language's own entry wins even when it holds a null template, which then gives null
        // instead of the SQL text. With SQL=a as the sole entry, OLVEX resolves to null and the
        // other languages to a.
        const Entry* serving = own ? own : (language == LanguageEnum::OLVEX ? nullptr : sql);
        resolved_[i] = serving ? serving->second : nullptr;
    }
}

bool operator==(const TemplateTable& a, const TemplateTable& b) {
    // Order counts: the same pairs declared in another order compare unequal. resolved_ needs no
    // comparison because it follows from declared_.
    if (a.declared_.size() != b.declared_.size()) return false;
    for (size_t i = 0; i < a.declared_.size(); ++i) {
        const auto &x = a.declared_[i], &y = b.declared_[i];
        // Past this test both templates are null or both are set, so testing x's is enough before
        // y's is dereferenced.
        if (x.first != y.first || bool(x.second) != bool(y.second)) return false;
        if (x.second && !x.second->equals(*y.second)) return false;
    }
    return true;
}

// ------------------------------------------------------------------ functions

namespace {

void check_examples(std::string_view owner, const ValueList& examples) {
    for (const Value& item : examples) {
        bool record = item.is_object() && (dynamic_cast<const Example*>(item.as_object().get()) ||
                                           dynamic_cast<const ExamplesLabel*>(item.as_object().get()));
        if (!record) kinds::refuse(owner, "examples", "a list of Example and ExamplesLabel", item);
    }
}

void check_name(std::string_view owner, const std::string& name) {
    if (name.empty()) throw ValueError(std::string(owner) + " needs a non-empty name");
}

std::string name_repr(std::string_view cls, const std::string& name) {
    return std::string(cls) + "(name=" + py_repr_string(name) + ")";
}

}  // namespace

void FunctionConfig::validate() const {
    check_name("FunctionConfig", name);
    // The rule runs one way: a formatting function without an operator form passes.
    if (has_operator_form && formatting_function.is_none())
        throw ValueError("FunctionConfig " + py_repr_string(name) +
                         " has has_operator_form=True but no formatting_function");
    kinds::optional_record<FunctionDoc>("FunctionConfig", "doc", doc, "FunctionDoc");
    check_examples("FunctionConfig", examples);
}

std::string FunctionConfig::repr() const { return name_repr("FunctionConfig", name); }

bool FunctionConfig::equals(const Object& other) const {
    auto* o = dynamic_cast<const FunctionConfig*>(&other);
    if (!o) return false;
    if (o == this) return true;
    return name == o->name && category == o->category && has_operator_form == o->has_operator_form &&
           formatting_function == o->formatting_function && templates == o->templates &&
           positions == o->positions && evaluation_mode == o->evaluation_mode &&
           inference_mode == o->inference_mode && signatures == o->signatures && doc == o->doc &&
           examples == o->examples && aliases == o->aliases && restrictions == o->restrictions;
}

// Equal entries have equal names, so hashing the name alone agrees with equals(); entries that
// differ elsewhere share a hash and are told apart there.
size_t FunctionConfig::hash() const { return std::hash<std::string>{}(name); }

// ------------------------------------------------------------------ operators

void OperatorConfig::validate() const {
    check_name("OperatorConfig", name);
    kinds::optional_record<OperatorDoc>("OperatorConfig", "doc", doc, "OperatorDoc");
    check_examples("OperatorConfig", examples);
}

std::string OperatorConfig::repr() const { return name_repr("OperatorConfig", name); }

bool OperatorConfig::equals(const Object& other) const {
    auto* o = dynamic_cast<const OperatorConfig*>(&other);
    if (!o) return false;
    if (o == this) return true;
    return name == o->name && display_name == o->display_name && category == o->category && doc == o->doc &&
           examples == o->examples && linked_functions == o->linked_functions;
}

size_t OperatorConfig::hash() const { return std::hash<std::string>{}(name); }

}  // namespace velmora
