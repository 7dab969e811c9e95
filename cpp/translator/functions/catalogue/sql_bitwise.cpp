// sql.bitwise: AND, OR, XOR, NOT and the two shifts over bit strings, each
// with its operator form. DuckDB writes them with its operators (XOR with
// its function xor). Only DuckDB has a bit-string type: Trino, BigQuery and
// DataFusion have none (and BigQuery's BIT_AND, BIT_OR and BIT_XOR are
// aggregates), so no SQL of these runs there and the entries are
// NOT_SUPPORTED for them; the general template keeps the entry's call form.
#include "translator/format/precedence.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;
using T = DataTypeEnum;
using format::Prec;

// Builds the expected result of a documented example: a pair of the text and its type. The type is
// VARCHAR because the example calls end in ::VARCHAR, so bits("10001") stands for the text 10001
// and not for a BITSTRING value. An example without that cast would need another type here.
Value bits(std::string text) { return Value::tuple({Value(std::move(text)), enum_value(T::VARCHAR)}); }

// A formatter factory takes a precedence level as its integer.
Value level(Prec prec) { return Value(static_cast<int>(prec)); }

// The two-operand entries share everything but their names and texts.
Fn binary_bits(std::string name, std::string symbol, Prec prec, std::string duckdb) {
    // Joins the name to a template that reads both operands by position name; for BIT_AND this
    // gives BIT_AND({{ jexpr(p('left')) }}, {{ jexpr(p('right')) }}). It has to run before the
    // return statement, which moves name away; building the text after that would read a
    // moved-from string.
    std::string general = name + "({{ jexpr(p('left')) }}, {{ jexpr(p('right')) }})";
    // The setters are chained on a temporary Fn, and std::move lets the returned object take over
    // its contents while the temporary still lives, that is, until the end of this full
    // expression. The names left and right tie three places together: the operator form, the
    // positions and the p('left') and p('right') in the templates. Renaming one means renaming all
    // of them, including the DuckDB texts the callers pass in.
    return std::move(Fn(std::move(name))
                         .operator_form_factory("binary_op_named", {Value(symbol), Value("left"), Value("right")},
                                                {{"prec", level(prec)}})
                         .category(C::BITWISE)
                         .sql(std::move(general))
                         .duckdb(std::move(duckdb))
                         .trino(not_supported)
                         .bigquery(not_supported)
                         .datafusion(not_supported)
                         .positions({"left", "right"})
                         .inference(I::STATIC)
                         .signatures("BITSTRING, BITSTRING -> BITSTRING"));
}

// The counterpart of binary_bits for the two shifts. It takes no precedence and no DuckDB text,
// because both shifts share the level BIT_SHIFT and differ in DuckDB by the symbol alone, so the
// symbol is spliced into one common template.
Fn shift_bits(std::string name, std::string symbol) {
    // Both texts are built before name is moved into the Fn below. For BIT_SHIFT_LEFT and << the
    // DuckDB text becomes ({{ jexpr(p('expr')) }} << CAST({{ jexpr(p('n')) }} AS INTEGER)). The
    // outer parentheses keep the shift one unit inside a larger expression.
    std::string general = name + "({{ jexpr(p('expr')) }}, {{ jexpr(p('n')) }})";
    // DuckDB shifts a bit string by an INTEGER only, and refuses a BIGINT.
    std::string duckdb = "({{ jexpr(p('expr')) }} " + symbol + " CAST({{ jexpr(p('n')) }} AS INTEGER))";
    // The signature accepts a BIGINT count although DuckDB shifts by an INTEGER; the cast in the
    // DuckDB text bridges the two, so the count has to fit an INTEGER when the query runs. The
    // operator form uses the same position names, expr and n, as the call form, so both spellings
    // feed the same templates.
    return std::move(Fn(std::move(name))
                         .operator_form_factory("binary_op_named", {Value(symbol), Value("expr"), Value("n")},
                                                {{"prec", level(Prec::BIT_SHIFT)}})
                         .category(C::BITWISE)
                         .sql(std::move(general))
                         .duckdb(std::move(duckdb))
                         .trino(not_supported)
                         .bigquery(not_supported)
                         .datafusion(not_supported)
                         .positions({"expr", "n"})
                         .inference(I::STATIC)
                         .signatures("BITSTRING, BIGINT -> BITSTRING"));
}

// Documentation of the operand pair for AND, OR and XOR. It returns a new vector on each call, so
// each entry owns its own list. The parameter names match the positions set in binary_bits.
std::vector<DocParamPtr> two_bitstrings() {
    return {param("left", "BITSTRING", "First bitstring operand"), param("right", "BITSTRING", "Second bitstring operand")};
}

// One documented example (the catalogue's form, not the record factory
// that argument-dependent lookup would also find).
Value ex(std::string call, std::string olx, Value out, std::string note) {
    // In these entries olx is the expected value as a quoted literal and out is the same value
    // paired with its type, such as '10001' and bits("10001"), so a changed example needs both
    // edited together. The explicit namespace is what turns argument-dependent lookup off.
    return catalogue::example(std::move(call), std::move(olx), std::move(out), std::move(note));
}

}  // namespace

// Adds six entries to m, each as a key and a lambda that builds the Fn. The lambdas capture
// nothing, so they hold no reference to m or to one another, and an entry can be moved or removed
// without touching the rest. The display orders run from 100 to 600 in steps of 100, which leaves
// room to place a new entry between two others.
void declare_sql_bitwise(CatalogueModule& m) {
    m.add("bit_and_function", [] {
        // Prec::BIT_AND goes to the operator form, while the DuckDB text carries its own
        // parentheses. In the first example 10101 & 10001 has a 1 in both operands at the first
        // and last positions, which gives 10001.
        return binary_bits("BIT_AND", "&", Prec::BIT_AND, "({{ jexpr(p('left')) }} & {{ jexpr(p('right')) }})")
            .doc(FunctionDoc::create({
                .description = "Returns the bitwise AND of two bitstrings.",
                .display_order = 100,
                .signatures = {doc_signature(two_bitstrings(), returns("BITSTRING", "Bitwise AND of the two operands"))},
                .notes = bullets({"Both operands must have the same length",
                                  "Each bit position is ANDed independently: 1 AND 1 = 1, all other combinations = 0",
                                  "Returns NULL if either input is NULL"}),
            }))
            .examples({
                ex("BIT_AND('10101'::BITSTRING, '10001'::BITSTRING)::VARCHAR", "'10001'", bits("10001"),
                   "AND preserves common 1-bits"),
                ex("BIT_AND('1111'::BITSTRING, '1010'::BITSTRING)::VARCHAR", "'1010'", bits("1010"),
                   "Masking with AND"),
                ex("BIT_AND('1100'::BITSTRING, '0011'::BITSTRING)::VARCHAR", "'0000'", bits("0000"),
                   "No common bits"),
                ex("('10101'::BITSTRING & '10001'::BITSTRING)::VARCHAR", "'10001'", bits("10001"),
                   "Operator syntax: & for AND"),
            });
    });

    m.add("bit_or_function", [] {
        // The | stands between the two {{ }} blocks and not inside one, so it reaches the SQL as
        // plain text and is not taken as a template filter. For 1100 | 0011 each position has a 1
        // in exactly one operand, hence 1111.
        return binary_bits("BIT_OR", "|", Prec::BIT_OR, "({{ jexpr(p('left')) }} | {{ jexpr(p('right')) }})")
            .doc(FunctionDoc::create({
                .description = "Returns the bitwise OR of two bitstrings.",
                .display_order = 200,
                .signatures = {doc_signature(two_bitstrings(), returns("BITSTRING", "Bitwise OR of the two operands"))},
                .notes = bullets({"Both operands must have the same length",
                                  "Each bit position is ORed independently: 0 OR 0 = 0, all other combinations = 1",
                                  "Returns NULL if either input is NULL"}),
            }))
            .examples({
                ex("BIT_OR('1010'::BITSTRING, '0101'::BITSTRING)::VARCHAR", "'1111'", bits("1111"),
                   "Complementary bits produce all 1s"),
                ex("BIT_OR('1100'::BITSTRING, '0011'::BITSTRING)::VARCHAR", "'1111'", bits("1111"),
                   "Non-overlapping bits"),
                ex("BIT_OR('1000'::BITSTRING, '0000'::BITSTRING)::VARCHAR", "'1000'", bits("1000"),
                   "OR with zero preserves bits"),
                ex("('1010'::BITSTRING | '0101'::BITSTRING)::VARCHAR", "'1111'", bits("1111"),
                   "Operator syntax: | for OR"),
            });
    });

    // The operator form reads ^, but the DuckDB text calls xor(), since DuckDB takes ^ as
    // exponentiation. Changing that text to the infix form of its two neighbours would alter its
    // meaning. For 1010 and 0110 the first two positions differ and the last two agree, which
    // gives 1100.
    m.add("bit_xor_function", [] {
        // Exclusive or binds like OR; it has no level of its own.
        return binary_bits("BIT_XOR", "^", Prec::BIT_OR, "xor({{ jexpr(p('left')) }}, {{ jexpr(p('right')) }})")
            .doc(FunctionDoc::create({
                .description = "Returns the bitwise XOR (exclusive OR) of two bitstrings.",
                .display_order = 300,
                .signatures = {doc_signature(two_bitstrings(), returns("BITSTRING", "Bitwise XOR of the two operands"))},
                .notes = bullets({"Both operands must have the same length",
                                  "Each bit position is XORed independently: different bits = 1, same bits = 0",
                                  "XOR is its own inverse: A XOR B XOR B = A", "Returns NULL if either input is NULL"}),
            }))
            .examples({
                ex("BIT_XOR('1010'::BITSTRING, '0110'::BITSTRING)::VARCHAR", "'1100'", bits("1100"),
                   "Different bits become 1"),
                ex("BIT_XOR('1111'::BITSTRING, '1111'::BITSTRING)::VARCHAR", "'0000'", bits("0000"),
                   "Same bits cancel out"),
                ex("BIT_XOR('1010'::BITSTRING, '0000'::BITSTRING)::VARCHAR", "'1010'", bits("1010"),
                   "XOR with zero preserves bits"),
            });
    });

    m.add("bit_not_function", [] {
        // Written out in full because binary_bits and shift_bits both expect two operands. The
        // name therefore appears twice, in Fn and in the general template, and the two must stay
        // equal. The documentation calls the operand bitstring, while the operator form, positions
        // and templates call it expr; the templates depend on the second name.
        return Fn("BIT_NOT")
            .operator_form_factory("unary_prefix", {Value("~"), Value("expr")}, {{"prec", level(Prec::UNARY)}})
            .category(C::BITWISE)
            .sql("BIT_NOT({{ jexpr(p('expr')) }})")
            .duckdb("(~{{ jexpr(p('expr')) }})")
            .trino(not_supported)
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("BITSTRING -> BITSTRING")
            .doc(FunctionDoc::create({
                .description = "Returns the bitwise NOT (complement) of a bitstring, flipping every bit.",
                .display_order = 400,
                .signatures = {doc_signature({param("bitstring", "BITSTRING", "Bitstring to invert")},
                                             returns("BITSTRING", "Bitwise complement with all bits flipped"))},
                .notes = bullets({"Every 0 becomes 1 and every 1 becomes 0",
                                  "The length of the result is the same as the input",
                                  "Returns NULL if the input is NULL"}),
            }))
            .examples({
                ex("BIT_NOT('1010'::BITSTRING)::VARCHAR", "'0101'", bits("0101"), "Flip all bits"),
                ex("BIT_NOT('0000'::BITSTRING)::VARCHAR", "'1111'", bits("1111"), "All zeros become all ones"),
                ex("BIT_NOT('1111'::BITSTRING)::VARCHAR", "'0000'", bits("0000"), "All ones become all zeros"),
                ex("(~'1010'::BITSTRING)::VARCHAR", "'0101'", bits("0101"), "Operator syntax: ~ for NOT"),
            });
    });

    m.add("bit_shift_left_function", [] {
        // Worked through for 1001011 shifted by 3: the leading 100 falls off, 1011 moves to the
        // front and three zeros follow, giving 1011000. The width stays at seven bits. In the same
        // way 1000 shifted by 1 loses its single 1 and becomes 0000.
        return shift_bits("BIT_SHIFT_LEFT", "<<")
            .doc(FunctionDoc::create({
                .description = "Returns the bitstring shifted left by N positions, filling with zeros on the right.",
                .display_order = 500,
                .signatures = {doc_signature({param("bitstring", "BITSTRING", "Bitstring to shift"),
                                              param("n", "BIGINT", "Number of positions to shift left")},
                                             returns("BITSTRING", "Bitstring shifted left by N positions"))},
                .notes = bullets({"Bits shifted beyond the left end are discarded",
                                  "New bits on the right are filled with zeros",
                                  "The length of the result is the same as the input",
                                  "Returns NULL if either input is NULL"}),
            }))
            .examples({
                ex("BIT_SHIFT_LEFT('1001011'::BITSTRING, 3)::VARCHAR", "'1011000'", bits("1011000"),
                   "Shift left by 3"),
                ex("BIT_SHIFT_LEFT('0001'::BITSTRING, 2)::VARCHAR", "'0100'", bits("0100"), "Shift left by 2"),
                ex("BIT_SHIFT_LEFT('1000'::BITSTRING, 1)::VARCHAR", "'0000'", bits("0000"),
                   "High bit shifted out"),
                ex("('0001'::BITSTRING << 2)::VARCHAR", "'0100'", bits("0100"),
                   "Operator syntax: << for shift left"),
            });
    });

    m.add("bit_shift_right_function", [] {
        // The mirror of the left shift: for 1001011 shifted by 3 the trailing 011 falls off and
        // three zeros come in front of 1001, giving 0001001. The zeros come in whatever the first
        // bit was; there is no sign bit to repeat, as 1000 shifted by 2 shows with 0010.
        return shift_bits("BIT_SHIFT_RIGHT", ">>")
            .doc(FunctionDoc::create({
                .description = "Returns the bitstring shifted right by N positions, filling with zeros on the left.",
                .display_order = 600,
                .signatures = {doc_signature({param("bitstring", "BITSTRING", "Bitstring to shift"),
                                              param("n", "BIGINT", "Number of positions to shift right")},
                                             returns("BITSTRING", "Bitstring shifted right by N positions"))},
                .notes = bullets({"Bits shifted beyond the right end are discarded",
                                  "New bits on the left are filled with zeros",
                                  "The length of the result is the same as the input",
                                  "Returns NULL if either input is NULL"}),
            }))
            .examples({
                ex("BIT_SHIFT_RIGHT('1001011'::BITSTRING, 3)::VARCHAR", "'0001001'", bits("0001001"),
                   "Shift right by 3"),
                ex("BIT_SHIFT_RIGHT('1000'::BITSTRING, 2)::VARCHAR", "'0010'", bits("0010"), "Shift right by 2"),
                ex("BIT_SHIFT_RIGHT('0001'::BITSTRING, 1)::VARCHAR", "'0000'", bits("0000"),
                   "Low bit shifted out"),
                ex("('1000'::BITSTRING >> 2)::VARCHAR", "'0010'", bits("0010"),
                   "Operator syntax: >> for shift right"),
            });
    });
}

}  // namespace velmora::catalogue
