/*
 * Builds the SQL text of hash-based draws by filling in small templates; no SQL is run here. The
 * layers rest on one another: the normal text calls the uniform generator twice from inside its
 * own template, and the uniform text wraps the hash expression of the chosen dialect. The
 * callables handed to templates check their Python-style arguments through one helper class, then
 * call the same functions that C++ callers use. What the layers share is constant: a table of hash
 * expressions by dialect and two template texts.
 */
#include "translator/functions/simulation_sql.hpp"

#include <array>
#include <utility>

#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// 60 bits of the digest keep the integer inside a signed BIGINT.
constexpr std::array<std::pair<LanguageEnum, const char*>, 4> kHashSql{{
    {LanguageEnum::DUCKDB,
     "CAST(CAST(('0x' || substring(MD5({{ hashing_key }}), 1, 15)) AS BIGINT) AS DOUBLE) / POW(2, 60)"},
    {LanguageEnum::TRINO,
     "CAST(CAST(FROM_BASE(SUBSTRING(CAST(TO_HEX(MD5(CAST({{ hashing_key }} AS VARBINARY))) AS VARCHAR), 1, 15), "
     "16) AS BIGINT) AS DOUBLE) / POW(2, 60)"},
    {LanguageEnum::BIGQUERY,
     "CAST(CAST(CONCAT('0x', SUBSTR(TO_HEX(MD5({{ hashing_key }})), 1, 15)) AS INT64) AS FLOAT64) / POW(2, 60)"},
    // The executing DataFusion engine provides hash01 as a scalar function.
    {LanguageEnum::DATAFUSION, "hash01({{ hashing_key }})"},
}};

// Scales the hash linearly: lower 10 and upper 20 give (10 + (20 - 10) * h), so h = 0 yields 10
// and h = 0.5 yields 15. The outer parentheses keep the sum whole inside a larger product, as in
// the normal template's SIN argument.
constexpr const char* kUniformSql = "({{ lower }} + ({{ upper }} - {{ lower }}) * {{ num_0_1 }})";

// One Box-Muller draw (sine branch), clamped to [lower, upper]; the two
// uniforms hash the key prefixed with X_ and Y_.
constexpr const char* kNormalSql =
    "\n"
    "        (GREATEST({{ lower }}, LEAST({{ upper }},\n"
    "            {{ mean }} + (\n"
    "                {{ stdev }}\n"
    "                * SQRT(-2 * LN({{ generate_sql_uniform(language, hashing_key_X, 0, 1) }}))\n"
    "                * SIN(2 * PI() * {{ generate_sql_uniform(language, hashing_key_Y, 0, 1) }})\n"
    "            )\n"
    "        )))\n"
    "    ";

std::string render(const char* text, std::initializer_list<std::pair<std::string, Value>> params) {
    Dict values;
    for (const auto& [name, value] : params) values.set(Value(name), value);
    return TemplateCompiled(text).render(values);
}

// The prefix is added in SQL, not in C++, because the key is itself an SQL expression: X_ with
// user_id gives CONCAT('X_', user_id). Different prefixes make the two hashes of one normal draw
// differ for the same key.
std::string concat_key(const char* prefix, const Value& hashing_key) {
    // Only the normal draw makes this check; the hash and uniform texts hand the key to their
    // template as it came.
    if (!hashing_key.is_str())
        throw TypeError("can only concatenate str (not \"" + hashing_key.type_name() + "\") to str");
    return std::string("CONCAT('") + prefix + "', " + hashing_key.as_str() + ")";
}

// Binds a template call's positional and keyword arguments to parameter names. It keeps references
// to the caller's args and kwargs, so an instance must not outlive the call that created it.
class Arguments {
public:
    Arguments(const char* fn, const ValueList& args, const Dict& kwargs, std::initializer_list<const char*> names)
        : fn_(fn), args_(args), kwargs_(kwargs), names_(names) {
        if (args.size() > names_.size())
            throw TypeError(std::string(fn) + "() takes " + std::to_string(names_.size()) +
                            " positional arguments but " + std::to_string(args.size()) + " were given");
        for (const auto& [key, value] : kwargs.items()) {
            (void)value;
            bool known = false;
            for (size_t i = 0; i < names_.size(); ++i) {
                if (key.is_str() && key.as_str() == names_[i]) {
                    // The position was already filled by a positional argument. With two
                    // positional arguments, language= (index 0) fails here, while lower= (index 2)
                    // is accepted.
                    if (i < args.size())
                        throw TypeError(std::string(fn) + "() got multiple values for argument '" + names_[i] + "'");
                    known = true;
                }
            }
            if (!known) throw TypeError(std::string(fn) + "() got an unexpected keyword argument " + py_repr(key));
        }
    }

    // A missing argument surfaces here, when it is read, not in the constructor. Positional values
    // come first, and none can hide a keyword because the constructor has refused such doubles.
    // The index must be below the number of names.
    const Value& operator[](size_t index) const {
        if (index < args_.size()) return args_[index];
        if (const Value* v = kwargs_.get(Value(names_[index]))) return *v;
        throw TypeError(std::string(fn_) + "() missing required argument: '" + names_[index] + "'");
    }

private:
    const char* fn_;
    const ValueList& args_;
    const Dict& kwargs_;
    std::vector<const char*> names_;
};

// In this wrapper and the two after it, the order of the names sets both the positional order in
// templates and the indexes read below it, so the two must change together.
Value hash01_global(const ValueList& args, const Dict& kwargs) {
    Arguments a("hash01", args, kwargs, {"language", "hashing_key"});
    return Value(hash01_sql(a[0], a[1]));
}

Value uniform_global(const ValueList& args, const Dict& kwargs) {
    Arguments a("generate_sql_uniform", args, kwargs, {"language", "hashing_key", "lower", "upper"});
    return Value(uniform_sql(a[0], a[1], a[2], a[3]));
}

Value normal_global(const ValueList& args, const Dict& kwargs) {
    Arguments a("generate_sql_normal", args, kwargs, {"language", "hashing_key", "mean", "stdev", "lower", "upper"});
    return Value(normal_sql(a[0], a[1], a[2], a[3], a[4], a[5]));
}

}  // namespace

std::string hash01_sql(const Value& language, const Value& hashing_key) {
    if (auto dialect = enum_from_value<LanguageEnum>(language)) {
        // A valid language without an entry in the table leaves the loop and ends in the same
        // exception as a value that is no language at all.
        for (const auto& [key, text] : kHashSql)
            if (key == *dialect) return render(text, {{"hashing_key", hashing_key}});
    }
    std::string shown = language.is_enum() ? language.as_enum().qualified() : py_str(language);
    throw ApplicationException("HASH01-LANGUAGE-NON-SUPPORTED", "Unsupported language: " + shown);
}

std::string uniform_sql(const Value& language, const Value& hashing_key, const Value& lower, const Value& upper) {
    // The hash first: an unsupported dialect fails before anything renders.
    std::string num_0_1 = hash01_sql(language, hashing_key);
    return render(kUniformSql, {{"num_0_1", Value(num_0_1)}, {"lower", lower}, {"upper", upper}});
}

std::string normal_sql(const Value& language, const Value& hashing_key, const Value& mean, const Value& stdev,
                       const Value& lower, const Value& upper) {
    // The template reaches uniform_sql through the callable passed here and hands language on to
    // it, so an unsupported dialect is found only while this template renders. A key that is not a
    // string fails earlier, while these parameters are built.
    return render(kNormalSql, {{"language", language},
                               {"hashing_key_X", Value(concat_key("X_", hashing_key))},
                               {"hashing_key_Y", Value(concat_key("Y_", hashing_key))},
                               {"generate_sql_uniform", simulation_global("generate_sql_uniform")},
                               {"mean", mean},
                               {"stdev", stdev},
                               {"lower", lower},
                               {"upper", upper}});
}

Value simulation_global(const std::string& name) {
    if (name == "hash01") return Value(std::make_shared<Callable>("hash01", &hash01_global));
    if (name == "generate_sql_uniform")
        return Value(std::make_shared<Callable>("generate_sql_uniform", &uniform_global));
    if (name == "generate_sql_normal") return Value(std::make_shared<Callable>("generate_sql_normal", &normal_global));
    throw ApplicationException("CATALOGUE-GLOBAL-NOT-FOUND", "No simulation global named " + name);
}

void install_simulation_globals(TemplateGlobals& globals) {
    // Each name listed here must also be known to simulation_global, which throws for any other.
    for (const char* name : {"generate_sql_uniform", "generate_sql_normal", "hash01"})
        globals.set(name, simulation_global(name));
}

}  // namespace velmora
