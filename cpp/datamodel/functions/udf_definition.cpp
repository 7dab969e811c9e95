/*
 * Builds a FunctionConfig from a UDF definition given as JSON text or as a mapping. Text is parsed
 * under a depth limit and converted to a Value first, so both forms pass through the same read()
 * and meet the same checks. read() fills one config field per key, using member(), members() and
 * list() to check kinds. Each problem ends in fail(), which throws, so the first one found stops
 * the reading and no partial config is returned.
 */
#include "datamodel/functions/udf_definition.hpp"

#include <nlohmann/json.hpp>

#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// Ordered, so that templates keep the order the definition gives them.
using Json = nlohmann::ordered_json;

// A definition nests three levels at most ("signatures" -> list -> name).
constexpr int kMaxDepth = 8;

// Thrown by the parse callback. It does not derive from Json::exception, which lets parse() report
// excess depth apart from bad syntax.
struct TooDeep {};

class DefinitionReader {
public:
    // Keeps a reference to the name, so the string passed in must outlive the reader.
    explicit DefinitionReader(const std::string& name) : name_(name) {}

    // Being noreturn, it lets member() end without a return value and lets callers use a value
    // right after checking it.
    [[noreturn]] void fail(const std::string& detail) const {
        throw UserException("INVALID-UDF-DEFINITION",
                            "Invalid definition of UDF " + py_repr_string(name_) + ": " + detail);
    }

    Value parse(const std::string& text) const {
        Json parsed;
        try {
            parsed = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
                // Throwing from the callback stops the parser at once, so a deeply nested text is
                // never built in full, and to_value() can recurse without a check of its own.
                if (depth > kMaxDepth) throw TooDeep{};
                // True keeps the parsed element; false would make the library discard it.
                return true;
            });
        } catch (const TooDeep&) {
            fail("the JSON nests deeper than " + std::to_string(kMaxDepth) + " levels");
        } catch (const Json::exception& e) {
            fail(std::string("not valid JSON (") + e.what() + ")");
        }
        return to_value(parsed);
    }

    template <class E>
    E member(const Value& v, const std::string& key) const {
        // Only text is looked up, so a number is refused here whatever enum_from_value would make
        // of it.
        if (v.is_text())
            if (auto m = enum_from_value<E>(v)) return *m;
        fail(py_repr_string(key) + " must hold " + enum_info<E>().name + " names, not " + py_repr(v));
    }

    const ValueList& list(const Value& v, const std::string& key) const {
        if (!v.is_list()) fail(py_repr_string(key) + " must be a list, not " + v.type_name());
        return v.items();
    }

    // One bad item fails the whole list. An empty list is accepted and gives an empty vector; a
    // caller that needs an item must check, as "signatures" does.
    template <class E>
    std::vector<E> members(const Value& v, const std::string& key) const {
        std::vector<E> out;
        for (const Value& item : list(v, key)) out.push_back(member<E>(item, key));
        return out;
    }

    FunctionConfig read(const Value& definition) const {
        if (!definition.is_dict()) fail("it must be a JSON object, not " + definition.type_name());
        FunctionConfig config;
        config.name = name_;
        // Set before the keys are read, so that a "category" key can override it.
        config.category = FunctionCategoryEnum::UDF;
        // Each key writes a field of its own and looks at no other, so the order of keys in the
        // definition does not affect the config. A key that is absent leaves its field at the
        // default.
        for (const auto& [k, v] : definition.as_dict().items()) {
            if (!k.is_str()) fail("keys must be texts");
            const std::string& key = k.as_str();
            if (key == "positions") {
                for (const Value& p : list(v, key)) {
                    if (!p.is_str()) fail("\"positions\" must hold texts, not " + p.type_name());
                    config.positions.push_back(p.as_str());
                }
            } else if (key == "templates") {
                if (!v.is_dict()) fail("\"templates\" must be an object, not " + v.type_name());
                std::vector<TemplateTable::Entry> templates;
                for (const auto& [language, text] : v.as_dict().items()) {
                    // Stays null for a JSON null. The entry is still added, so the table receives
                    // the language with no template instead of not hearing of it.
                    FunctionTemplatePtr held;
                    if (text.is_str()) held = FunctionTemplate::from_text(text.as_str());
                    else if (!text.is_none()) fail("a template must be a text or null, not " + text.type_name());
                    templates.emplace_back(member<LanguageEnum>(language, key), std::move(held));
                }
                config.templates = TemplateTable(std::move(templates));
            } else if (key == "signatures") {
                std::vector<Signature> signatures;
                for (const Value& families : list(v, key)) {
                    std::vector<DataTypeEnum> all = members<DataTypeEnum>(families, key);
                    // Must come before back() and pop_back(), which are undefined on an empty
                    // vector.
                    if (all.empty()) fail("a signature needs at least its result type");
                    Signature s;
                    // The last name is the result: ["VARCHAR", "GUESS"] gives the parameter
                    // VARCHAR and the result GUESS, while ["VARCHAR"] gives no parameters and the
                    // result VARCHAR.
                    s.result = all.back();
                    all.pop_back();
                    s.params = std::move(all);
                    signatures.push_back(std::move(s));
                }
                // Repeated signatures collapse into the first one here. A definition carries no
                // options, so nothing is lost by that.
                config.signatures = SignatureTable(signatures);
            } else if (key == "evaluation_mode") {
                config.evaluation_mode = members<EvaluationModeEnum>(v, key);
            } else if (key == "inference_mode") {
                config.inference_mode = member<InferenceModeEnum>(v, key);
            } else if (key == "restrictions") {
                config.restrictions = members<RestrictionEnum>(v, key);
            } else if (key == "category") {
                config.category = member<FunctionCategoryEnum>(v, key);
            } else {
                // Refusing unknown keys makes a misspelt one, such as "template", an error instead
                // of a silently missing setting.
                fail("unknown key " + py_repr_string(key));
            }
        }
        return config;
    }

private:
    // Depth is bounded by the parse.
    static Value to_value(const Json& j) {
        switch (j.type()) {
            case Json::value_t::null: return Value();
            case Json::value_t::boolean: return Value(j.get<bool>());
            case Json::value_t::number_integer: return Value(j.get<int64_t>());
            case Json::value_t::number_unsigned: return Value(static_cast<double>(j.get<uint64_t>()));
            case Json::value_t::number_float: return Value(j.get<double>());
            case Json::value_t::string: return Value(j.get<std::string>());
            case Json::value_t::array: {
                ValueList items;
                for (const Json& item : j) items.push_back(to_value(item));
                return Value::list(std::move(items));
            }
            case Json::value_t::object: {
                Value out = Value::dict();
                // Object keys become text values, which is what read() demands of the keys it
                // walks.
                for (const auto& [k, item] : j.items()) out.as_dict().set(Value(k), to_value(item));
                return out;
            }
            default: return Value();
        }
    }

    const std::string& name_;
};

}  // namespace

// Text that is valid JSON but no object, such as "[1]", parses without error and is then refused
// by read(). A mapping skips the parse and its depth limit; read() itself does not recurse.
FunctionConfig udf_config_from_definition(const std::string& name, const Value& definition) {
    DefinitionReader reader(name);
    if (definition.is_str()) return reader.read(reader.parse(definition.as_str()));
    return reader.read(definition);
}

}  // namespace velmora
