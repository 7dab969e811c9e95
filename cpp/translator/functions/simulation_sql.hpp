// The SQL of deterministic draws: a key hashed to a number in [0, 1) inside
// the target database (MD5, first 15 hexadecimal digits over 2^60), then
// shaped into a uniform or a normal value. Pure text generators, installed
// as globals of the shared template environment by the simulation catalogue
// module so that any template can call them.
#pragma once

#include <string>

#include "shared/value.hpp"

namespace velmora {

class TemplateGlobals;

// `language` is a LanguageEnum member (or its name); the other arguments are
// SQL texts or numbers. A dialect without a hash expression is the
// ApplicationException "HASH01-LANGUAGE-NON-SUPPORTED".
std::string hash01_sql(const Value& language, const Value& hashing_key);
std::string uniform_sql(const Value& language, const Value& hashing_key, const Value& lower, const Value& upper);
std::string normal_sql(const Value& language, const Value& hashing_key, const Value& mean, const Value& stdev,
                       const Value& lower, const Value& upper);

// The three as template callables: generate_sql_uniform, generate_sql_normal
// and hash01, added in that order.
void install_simulation_globals(TemplateGlobals& globals);
Value simulation_global(const std::string& name);

}  // namespace velmora
