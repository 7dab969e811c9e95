// sql.hash: MD5, SHA1 and SHA256 of a text, written on every dialect as the
// lowercase hexadecimal digest of its UTF-8 bytes. DataFusion has no SHA1.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using T = DataTypeEnum;

// Adds the three hash functions from one shared builder: an entry passes its texts and known
// digests in this struct, with a template each for DuckDB, Trino and BigQuery, and digest() turns
// them into an Fn with documentation and examples. DataFusion is left to the entry, because its
// form differs among the three. The struct is filled by position, so a new field in the middle
// shifts the values after it.
struct Digest {
    const char* name;
    int64_t display_order;
    const char* description;
    const char* returned;
    // Owned, because bullets() builds its text at run time; the other texts are literals, which
    // outlive the struct.
    std::string notes;  // bullet lines
    // These three have the same type, so swapping two of them still compiles and puts a digest
    // beside the wrong input.
    const char* of_upper;  // the digests of 'ABC', 'hello' and ''
    const char* of_lower;
    const char* of_empty;
};

// Gives the same pair of value and type as result() in the date module, with the type fixed to
// VARCHAR.
Value text(const char* value) { return Value::tuple({Value(value), enum_value(T::VARCHAR)}); }

Fn digest(const Digest& d, std::string duckdb, std::string trino, std::string bigquery) {
    const std::string name = d.name;
    ValueList examples;
    // The input carries its own SQL quotes, so the call reads MD5('ABC'); the digest comes bare,
    // is quoted for the written answer and stays unquoted in text(). The tuples must deduce to one
    // type for the braces to form a list, here three const char pointers.
    for (auto [input, output, note] : {std::tuple{"'ABC'", d.of_upper, "Hash of uppercase string"},
                                       std::tuple{"'hello'", d.of_lower, "Hash of lowercase string"},
                                       std::tuple{"''", d.of_empty, "Hash of empty string"}})
        examples.push_back(catalogue::example(name + "(" + input + ")", "'" + std::string(output) + "'", text(output),
                                              note));
    // The move lets the finished chain be moved into the returned value before the temporary Fn
    // ends with the statement. The templates ask for expr, the name in positions(), while the
    // documentation shows the parameter as string.
    return std::move(Fn(name)
                         .category(FunctionCategoryEnum::STRING__HASH)
                         .duckdb(std::move(duckdb))
                         .trino(std::move(trino))
                         .bigquery(std::move(bigquery))
                         .positions({"expr"})
                         .inference(InferenceModeEnum::STATIC)
                         .signatures("VARCHAR -> VARCHAR")
                         .doc(FunctionDoc::create({
                             .description = d.description,
                             .display_order = d.display_order,
                             .signatures = {doc_signature({param("string", "VARCHAR", "String to hash")},
                                                          returns("VARCHAR", d.returned))},
                             .notes = d.notes,
                         }))
                         .examples(std::move(examples)));
}

}  // namespace

void declare_sql_hash(CatalogueModule& m) {
    // Trino's md5 reads and returns bytes, so the text goes through to_utf8 first: 'hello' is 5
    // bytes, the digest 16, to_hex writes 32 capitals and digits, and lower() matches them to
    // DuckDB's form. BigQuery hashes a text directly but also answers bytes, hence to_hex there.
    m.add("md5_function", [] {
        return digest({"MD5", 100, "Returns the MD5 hash of a string as a 32-character hexadecimal string.",
                       "32-character lowercase hexadecimal MD5 hash",
                       bullets({"Returns a 128-bit hash as a 32-character lowercase hex string",
                        "Deterministic: same input always produces the same hash",
                        "Not suitable for security-sensitive applications; use SHA256 instead",
                        "Returns NULL if the input is NULL"}),
                       "902fbdd2b1df0c4f70b4a5d23525e932", "5d41402abc4b2a76b9719d911017c592",
                       "d41d8cd98f00b204e9800998ecf8427e"},
                      "md5({{ jexpr(p('expr')) }})", "lower(to_hex(md5(to_utf8({{ jexpr(p('expr')) }}))))",
                      "lower(to_hex(md5({{ jexpr(p('expr')) }})))")
            .datafusion("md5({{ jexpr(p('expr')) }})");
    });
    // no_template marks DataFusion as having no form of this function, in step with the documented
    // note; the two change together.
    m.add("sha1_function", [] {
        return digest({"SHA1", 200, "Returns the SHA-1 hash of a string as a 40-character hexadecimal string.",
                       "40-character lowercase hexadecimal SHA-1 hash",
                       bullets({"Returns a 160-bit hash as a 40-character lowercase hex string",
                        "Deterministic: same input always produces the same hash", "Not available on DataFusion",
                        "Not suitable for security-sensitive applications; use SHA256 instead",
                        "Returns NULL if the input is NULL"}),
                       "3c01bdbb26f358bab27f267924aa2c9a03fcfdb8", "aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d",
                       "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
                      "sha1({{ jexpr(p('expr')) }})", "lower(to_hex(sha1(to_utf8({{ jexpr(p('expr')) }}))))",
                      "lower(to_hex(sha1({{ jexpr(p('expr')) }})))")
            .datafusion(no_template);
    });
    // DataFusion's sha256 answers bytes where its md5 answers hexadecimal text, so encode() is
    // needed here and not there. 32 bytes give the documented 64 characters.
    m.add("sha256_function", [] {
        return digest({"SHA256", 300, "Returns the SHA-256 hash of a string as a 64-character hexadecimal string.",
                       "64-character lowercase hexadecimal SHA-256 hash",
                       bullets({"Returns a 256-bit hash as a 64-character lowercase hex string",
                        "Deterministic: same input always produces the same hash",
                        "Suitable for integrity checks and non-reversible identifiers",
                        "Returns NULL if the input is NULL"}),
                       "b5d4045c3f466fa91fe2cc6abe79232a1a57cdf104f7a26e716e0a1e2789df78",
                       "2cf24dba5fb0a30e26e83b2ac5b9e29e1b161e5c1fa7425e73043362938b9824",
                       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                      "sha256({{ jexpr(p('expr')) }})", "lower(to_hex(sha256(to_utf8({{ jexpr(p('expr')) }}))))",
                      "lower(to_hex(sha256({{ jexpr(p('expr')) }})))")
            .datafusion("encode(sha256({{ jexpr(p('expr')) }}), 'hex')");
    });
}

}  // namespace velmora::catalogue
