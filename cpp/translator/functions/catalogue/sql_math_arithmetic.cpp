// sql.math: the arithmetic entries, with the temporal sums and differences.
#include "translator/functions/catalogue/sql_math_shared.hpp"

namespace velmora::catalogue::math {

namespace {

// DuckDB computes two decimals of at most 18 digits in 64 bits, whose
// result it keeps at 18 digits: a sum or product that type inference gives
// more digits, and that holds them, overflowed there. The first operand is
// then widened to 38 digits, which DuckDB computes in 128 bits.
std::string first_operand_for_duckdb() {
    // Builds template text, not a C++ result: the returned condition is pasted into a template and
    // evaluated when a call is rendered, once the types of its operands are known. The argument is
    // therefore the source text of a template expression, such as p('expr1'), and not an operand's
    // value.
    const auto narrow = [](const char* node) {
        // The order of the tests matters. The width is compared with 18 only after the operand is
        // known to be a decimal with a width, so an operand of another type, or a decimal without
        // a width, stops the chain early. The scale must be known as well, because the widening
        // cast prints the first operand's scale into its type.
        return std::string("gto(") + node + ").is_decimal() and gto(" + node + ").width is not none and gto(" + node +
               ").width <= 18 and gto(" + node + ").scale is not none";
    };
    // With operands of DECIMAL(18, 2) and a call inferred as DECIMAL(19, 2), the first operand is
    // written as CAST(x AS DECIMAL(38, 2)). Keeping its own scale leaves the value unchanged, and
    // since the width is at most 18 there is ample room for the whole digits. If the result fits
    // in 18 digits, an operand is already wider, or the language is not DuckDB, the else branch
    // writes the operand as it is.
    return "{% if language == LanguageEnum.DUCKDB and gto(identifier).is_decimal() and gto(identifier).width is not none "
           "and gto(identifier).width > 18 and " + narrow("p('expr1')") + " and " + narrow("p('expr2')") +
           " %}CAST({{ jexpr(p('expr1')) }} AS DECIMAL(38, {{ gto(p('expr1')).scale }})){% else %}"
           "{{ jexpr(p('expr1')) }}{% endif %}";
}

// The typed sum, difference or product: the SQL result carries the type
// that type inference gave the call.
std::string typed_infix(std::string_view op) {
    // The outer cast is what fixes the result type, and it also brings a DuckDB result computed at
    // 38 digits back to the inferred width. The language test sits inside the first operand's
    // template text, so this one string can serve several engines. Only the first operand is ever
    // widened; the second is written plainly.
    return "CAST(" + first_operand_for_duckdb() + " " + std::string(op) +
           " {{ jexpr(p('expr2')) }} AS {{ get_data_type_string(gt(identifier), language) }})";
}

// The typed product. The engines refuse to multiply two decimals whose
// scales add past 38 digits, so when the product's type keeps fewer digits
// after the point than the operands hold together, the operands are first
// rounded to scales that add up to the product's: the digits are shared
// evenly, an operand with fewer keeping all of its own. BigQuery multiplies
// at a fixed scale and needs no such rounding.
std::string typed_product() {
    // The lambda runs at once and yields the text of both factors joined by the multiplication
    // sign. That text reads the template variables a, b, s1 and s2, so it has to be placed after
    // the set statements of the template returned below, or the names would be undefined when it
    // is rendered.
    const std::string operand = [] {
        std::string out;
        for (const char* n : {"1", "2"}) {
            // These are the names to be written into the template: pass 1 pairs expr1 with a and
            // s1, pass 2 pairs expr2 with b and s2. The C++ variable t holds "a" or "b" here and
            // is not the template variable t, which stands for the type of the product.
            const std::string e = std::string("expr") + n, t = n[0] == '1' ? "a" : "b", s = std::string("s") + n;
            // A factor is cast only when its share of the scale is below its own scale, so one
            // that keeps all its digits is written untouched. The new width is the old one less
            // the digits dropped, which leaves the count of whole digits alone: DECIMAL(20, 10)
            // cut to scale 6 becomes DECIMAL(16, 6), still with 10 digits before the point.
            out += std::string(n[0] == '2' ? " * " : "") + "{% if " + s + " < " + t + ".scale %}CAST({{ jexpr(p('" + e +
                   "')) }} AS DECIMAL({{ " + t + ".width - " + t + ".scale + " + s + " }}, {{ " + s +
                   " }})){% else %}{{ jexpr(p('" + e + "')) }}{% endif %}";
        }
        return out;
    }();
    // With operand scales 10 and 10 and a product scale of 9, half is 5, s2_kept is 5, s1 is 4 and
    // s2 is 5. With scales 2 and 12 and a product scale of 10, s2_kept is 5, s1 stays 2 and s2
    // grows to 8, taking what the first operand leaves over. The shares always add up to the
    // product's scale, and because this branch needs the operand scales to exceed it together, s2
    // never passes the second operand's own scale.
    return "{% set t = gto(identifier) %}{% set a = gto(p('expr1')) %}{% set b = gto(p('expr2')) %}"
           "{% if language != LanguageEnum.BIGQUERY and t.is_decimal() and a.is_decimal() and b.is_decimal() "
           "and a.scale + b.scale > t.scale %}"
           "{% set half = t.scale - t.scale // 2 %}{% set s2_kept = b.scale if b.scale < half else half %}"
           "{% set s1 = a.scale if a.scale < t.scale - s2_kept else t.scale - s2_kept %}{% set s2 = t.scale - s1 %}"
           "CAST(" + operand + " AS {{ gt(identifier) }})"
           "{% else %}" + typed_infix("*") + "{% endif %}";
}

// A date operand of a sum or difference with an interval, as a timestamp:
// DataFusion adds an interval to a date as a date, dropping the time of day,
// and Trino refuses to add hours, minutes or seconds to a date.
std::string timestamp_if_date(std::string_view operand, std::string_view other) {
    // The parameters are argument names such as expr1, not SQL text; the name is looked up only
    // when the template is rendered. The expression is built once here so that both branches below
    // write the same operand.
    const std::string expr = "{{ jexpr(p('" + std::string(operand) + "')) }}";
    // Both conditions must hold, so a date is cast only when the other operand is an interval. For
    // DATE '2021-01-01' plus two hours the date becomes a timestamp and the sum keeps 02:00. A
    // date facing another date, a timestamp, the interval itself and a plain number all pass
    // through unchanged, which is why the same text also works for numeric operands.
    return "{% if gto(p('" + std::string(operand) + "')).is_date() and gto(p('" + std::string(other) +
           "')).is_interval() %}CAST(" + expr + " AS {{ get_data_type_string('TIMESTAMP', language) }})"
           "{% else %}" + expr + "{% endif %}";
}

// Used for whole entries on DataFusion and Trino, numeric rows included, and not just for temporal
// calls: with two numbers neither date test matches and what remains is a plain infix expression
// inside the typed cast. It does no DuckDB widening, so it is not a replacement for typed_infix
// there.
std::string typed_temporal_infix(std::string_view op) {
    // The helper is called twice with the names swapped, so the date is found on either side of
    // the operator. INTERVAL + DATE needs the second call, DATE + INTERVAL the first.
    return "CAST(" + timestamp_if_date("expr1", "expr2") + " " + std::string(op) + " " +
           timestamp_if_date("expr2", "expr1") + " AS {{ get_data_type_string(gt(identifier), language) }})";
}

// Casting both operands to DOUBLE keeps integer operands from dividing as
// integers.
constexpr std::string_view dividend = "CAST({{ jexpr(p('expr1')) }} AS {{ get_data_type_string('DOUBLE', language) }})";
// This is a separate constant from the quotient so that the TRY_ entries can wrap it in NULLIF. It
// is already a DOUBLE at that point, so the comparison with 0.0 is made between floating-point
// values whatever the operand's type was.
constexpr std::string_view divisor = "CAST({{ jexpr(p('expr2')) }} AS {{ get_data_type_string('DOUBLE', language) }})";
// DuckDB aborts the query rather than yielding infinity or NaN.
constexpr std::string_view duckdb_zero_guard =
    "CASE WHEN CAST({{ jexpr(p('expr2')) }} AS {{ get_data_type_string('DOUBLE', language) }}) = 0 THEN "
    "error('Division by zero')";

// The template fragments are string_view constants, which cannot be joined to a std::string with +
// directly; this makes the copy that the concatenations below need.
std::string str(std::string_view s) { return std::string(s); }

// The numeric rows of the arithmetic entries, in the order BIGINT, FLOAT,
// DOUBLE, DECIMAL: two operands of one type give that type, or DOUBLE.
constexpr std::string_view alike_operands =
    "[BIGINT | FLOAT | DOUBLE | DECIMAL], [BIGINT | FLOAT | DOUBLE | DECIMAL] -> [BIGINT | FLOAT | DOUBLE | DECIMAL]";
// The bracketed lists describe 4 x 4 = 16 pairs of operand types with one fixed result. The list
// alone would also describe mixed pairs such as BIGINT with DOUBLE, so it is used together with
// operands_alike, which accepts 4 of the 16.
constexpr std::string_view alike_operands_to_double =
    "[BIGINT | FLOAT | DOUBLE | DECIMAL], [BIGINT | FLOAT | DOUBLE | DECIMAL] -> DOUBLE";
// The result type is ignored because the pattern it accompanies names only DOUBLE as the result.
// It reads the first two entries without checking the size, so it belongs only with patterns of at
// least two operands.
bool operands_alike(const std::vector<T>& in, T) { return in[0] == in[1]; }
// The pattern with alternatives on both sides of the arrow describes 4 x 4 x 4 = 64 rows, and this
// accepts the 4 where both operands and the result agree. BIGINT, BIGINT -> DOUBLE is turned down
// by the second comparison. Like operands_alike, it needs two operands.
bool all_one_type(const std::vector<T>& in, T out) { return in[0] == in[1] && in[1] == out; }

// The quotient cast back to the call's type: rounded to the result's scale
// for a DECIMAL, `plain` (the quotient, possibly rounded) otherwise. The
// decimal type is named `decimal_type`.
std::string typed_quotient(const std::string& quotient, std::string_view decimal_type, const std::string& plain) {
    // The branch is picked when the call is rendered, so the SQL holds just one of the two casts.
    // Rounding comes before the decimal cast so that the last digit does not depend on how an
    // engine's cast drops digits: 2 / 3 at scale 2 is rounded to 0.67, where a truncating cast
    // would give 0.66. The quotient goes in bare as the first argument of ROUND, so it has to be a
    // complete expression.
    return "\n"
           "        {% if gto(identifier).is_decimal() %}\n"
           "            CAST(ROUND(" + quotient + ", {{ gto(identifier).scale }}) AS " + str(decimal_type) + ")\n"
           "        {% else %}\n"
           "            CAST(" + plain + " AS {{ gt(identifier) }})\n"
           "        {% endif %}\n"
           "        ";
}
// The quotient of an integer result rounded to the nearest whole number,
// halves away from zero, before the cast: DataFusion's cast from DOUBLE
// truncates and DuckDB's rounds halves to even, so 5 // 2 gave 2 on one and 3
// on the other; Trino's and BigQuery's casts round halves away from zero as
// ROUND does. A FLOAT or DOUBLE result keeps the quotient unrounded.
std::string rounded_if_integer(const std::string& quotient) {
    // For integers 7 / 2 gives 3.5 and then 4, and -9 / 4 gives -2.25 and then -2. The quotient
    // text appears in both branches but only one of them is rendered, so the division is not
    // written twice. Decimal calls do not reach this text in the entries below, since their own
    // branch rounds to the scale first.
    return "{% if gto(identifier).is_xxxint() %}ROUND(" + quotient + "){% else %}(" + quotient + "){% endif %}";
}

// The language test is part of the template, so a single general template can print a type with
// its width and scale for other engines and the bare type name for BigQuery. DIVIDE_TYPE relies on
// this, as it has no BigQuery template of its own.
constexpr std::string_view decimal_with_width_unless_bigquery =
    "{{ gt(identifier, include_parameters=False if language==LanguageEnum.BIGQUERY else True) }}";
// With this target the cast states no scale, so the number of digits after the point comes from
// the ROUND that typed_quotient places inside the cast. Using it without that rounding would lose
// the link to the inferred scale.
constexpr std::string_view decimal_without_width = "{{ gt(identifier, include_parameters=False) }}";

}  // namespace

// Each entry is built by a lambda that captures nothing and draws only on the helpers above. The
// templates look operands up as expr1 and expr2, the names given to positions, so renaming one
// means changing both places and the shared fragments too. The general sql template stands beside
// engine-named ones, which are given where an engine needs different text.
void declare_arithmetic(CatalogueModule& m) {
    // ------------------------------------------------------------ arithmetic

    m.add("add_function", [] {
        // DataFusion and Trino get the temporal template because a date plus an interval is
        // declared to give a TIMESTAMP, and the time of day must survive. Addition works in either
        // order, so each temporal pair has two rows, one with the interval first. These rows name
        // exact types and need no predicate, unlike the numeric pattern, which would otherwise let
        // mixed operand types through.
        return Fn("ADD")
            .operator_form_factory("binary_op", {Value("+")}, {{"prec", level(Prec::ADD_SUB)}})
            .category(C::MATH__ARITHMETIC)
            .sql(typed_infix("+"))
            .datafusion(typed_temporal_infix("+"))
            .trino(typed_temporal_infix("+"))
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures(alike_operands, all_one_type)
            .signatures("TIMESTAMP, INTERVAL -> TIMESTAMP")
            .signatures("INTERVAL, TIMESTAMP -> TIMESTAMP")
            .signatures("DATE, INTERVAL -> TIMESTAMP")
            .signatures("INTERVAL, DATE -> TIMESTAMP")
            .doc(FunctionDoc::create({
                .description = "Returns the sum of two quantities, numbers, dates/timestamps or intervals.",
                .display_order = 100,
                .signatures =
                    {
                        DocSignature::make(DocSignatureSpec{
                            .label = "Numeric addition",
                            .parameters = {param("number1", "T", "First number to add"),
                                           param("number2", "T", "Second number to add")},
                            .return_type = returns("T", "Sum of the two numbers"),
                            .generics_types = {DocGenericType::of("T", DocGenericTypeFamily::NUMERIC)},
                            .sig_notes = "\n" +
                                         bullets({"Both arguments must be of the same numeric type",
                                                  "Returns NULL if either operand is NULL",
                                                  "Can be chained: `(1).ADD(2).ADD(3)`",
                                                  "Operator form: `number1 + number2`",
                                                  "Overflow behavior depends on the underlying SQL engine"}) +
                                         "\n" + std::string(20, ' '),
                            .examples = ValueList{
                                catalogue::examples_label("Numeric addition"),
                                ex("ADD(1, 2)", "3", big("3"), "Basic integer addition"),
                                ex("ADD(1.0, 2.0)", "3.0::DECIMAL(3, 1)", typed("3.0", T::DECIMAL),
                                   "Basic decimal addition"),
                                ex("ADD(1e0, 2e0)", "3e0", dbl("3.0"), "Basic float addition with precision"),
                                ex("(1).ADD(2)", "3", big("3"), "Method syntax"),
                                ex("(1).ADD(2).ADD(3)", "6", big("6"), "Chained method calls"),
                                ex("1 + 2", "3", big("3"), "Operator syntax"),
                            },
                        }),
                        DocSignature::make(DocSignatureSpec{
                            .label = "Temporal addition",
                            .parameters = {param("timestamp", "TIMESTAMP", "Timestamp to add to"),
                                           param("interval", "INTERVAL", "Interval to add")},
                            .return_type = returns("TIMESTAMP", "Timestamp after adding the interval"),
                            .sig_notes = "\n" +
                                         bullets({"For temporal types, supports adding intervals to dates/timestamps",
                                                  "Returns NULL if either operand is NULL",
                                                  "Operator form: `timestamp + interval`"}) +
                                         "\n" + std::string(20, ' '),
                            .category = C::DATE_AND_TIME__ARITHMETIC_DATE,
                            .description =
                                "Returns the date/timestamp after adding a given interval to the given date/timestamp.",
                            .display_order = 100,
                            .examples = ValueList{
                                catalogue::examples_label("Temporal addition"),
                                ex("TIMESTAMP '2021-01-01' + INTERVAL '1 DAY'", "TIMESTAMP '2021-01-02'",
                                   typed("2021-01-02T00:00:00", T::TIMESTAMP), "Temporal addition"),
                                ex("TIMESTAMP '2025-09-01 12:00:00'.ADD(PARSE_DURATION('2 hours 30 minutes'))",
                                   "TIMESTAMP '2025-09-01 14:30:00'", typed("2025-09-01T14:30:00", T::TIMESTAMP),
                                        "Temporal addition with duration parsing"),
                            },
                        }),
                    },
                .see_also = operators_link,
            }));
    });

    // Subtraction is not symmetric, so in contrast to ADD there is no row with an interval on the
    // left. It has two rows ADD lacks, where two timestamps or two dates give an INTERVAL, and the
    // difference of two dates is the case that drives the engine-specific templates.
    m.add("subtract_function", [] {
        // On DuckDB, DATE '2021-01-05' - DATE '2021-01-01' is the number 4, which the template
        // turns into INTERVAL (4) DAY; other operands take typed_infix with its widening.
        // DataFusion has to test for two dates before falling back to the temporal template,
        // because that one casts a date only when it faces an interval. Trino uses the temporal
        // template alone, so two dates are subtracted as dates and the outer cast sets the
        // interval type.
        return Fn("SUBTRACT")
            .operator_form_factory("binary_op", {Value("-")}, {{"prec", level(Prec::ADD_SUB)}})
            .category(C::MATH__ARITHMETIC)
            .sql(typed_infix("-"))
            // DuckDB subtracts two dates as a number of days.
            .duckdb("\n"
                    "            {% if gto(p('expr1')).is_date() and gto(p('expr2')).is_date() %}\n"
                    "                INTERVAL ({{ jexpr(p('expr1')) }} - {{ jexpr(p('expr2')) }}) DAY\n"
                    "            {% else %}\n"
                    "                " + typed_infix("-") + "\n"
                    "            {% endif %}\n"
                    "        ")
            // So does DataFusion, whose days do not cast to an interval:
            // the difference of the two dates as timestamps does.
            .datafusion("{% if gto(p('expr1')).is_date() and gto(p('expr2')).is_date() %}"
                        "CAST(CAST({{ jexpr(p('expr1')) }} AS TIMESTAMP) - CAST({{ jexpr(p('expr2')) }} AS TIMESTAMP) "
                        "AS {{ get_data_type_string(gt(identifier), language) }})"
                        "{% else %}" + typed_temporal_infix("-") + "{% endif %}")
            .trino(typed_temporal_infix("-"))
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures(alike_operands, all_one_type)
            .signatures("TIMESTAMP, INTERVAL -> TIMESTAMP")
            .signatures("TIMESTAMP, TIMESTAMP -> INTERVAL")
            .signatures("DATE, INTERVAL -> TIMESTAMP")
            .signatures("DATE, DATE -> INTERVAL")
            .doc(FunctionDoc::create({
                .description = "Returns the result of the subtraction of the second number from the first.",
                .display_order = 200,
                .signatures =
                    {
                        DocSignature::make(DocSignatureSpec{
                            .label = "Numeric subtraction",
                            .parameters = {param("number1", "T", "Number to subtract from"),
                                           param("number2", "T", "Number to subtract")},
                            .return_type = returns("T", "the result of the subtraction"),
                            .generics_types = {DocGenericType::of("T", DocGenericTypeFamily::NUMERIC)},
                            .category = C::MATH__ARITHMETIC,
                            .notes = "\n" + bullets({"Both arguments must be of the same numeric type",
                                                     "Returns NULL if either operand is NULL",
                                                     "Order matters: `SUBTRACT(a, b)` \u2260 `SUBTRACT(b, a)`",
                                                     "Operator form: `number1 - number2`"}) +
                                     "\n",
                            .see_also = std::vector<std::string>{
                                "[Operators1](/docs/olvex/syntax_reference/all_operators)"},
                            .examples = ValueList{
                                ex("SUBTRACT(10, 3)", "7", big("7"), "Basic subtraction"),
                                ex("SUBTRACT(5, 5)", "0", big("0"), "Equal numbers"),
                                ex("SUBTRACT(1, 7)", "-6", big("-6"), "Negative result"),
                                ex("SUBTRACT(0, -5)", "5", big("5"), "Subtracting negative"),
                            },
                        }),
                        DocSignature::make(DocSignatureSpec{
                            .category = C::DATE_AND_TIME__ARITHMETIC_DATE,
                            .description = "Returns difference between two dates or date and interval.",
                            .notes = "\n" +
                                     bullets({"For temporal types, supports subtracting intervals and calculating "
                                              "differences",
                                              "Returns NULL if either operand is NULL",
                                              "Order matters: `SUBTRACT(a, b)` \u2260 `SUBTRACT(b, a)`",
                                              "Operator form: `number1 - number2`"}) +
                                     "\n",
                            .see_also = std::vector<std::string>{
                                "[Operators2](/docs/olvex/syntax_reference/all_operators)"},
                        }),
                        DocSignature::make(DocSignatureSpec{
                            .label = "Temporal subtraction",
                            .parameters = {param("timestamp", "TIMESTAMP", "Timestamp to subtract from"),
                                           param("interval", "INTERVAL", "Interval to subtract")},
                            .return_type = returns("TIMESTAMP", "Timestamp after subtracting the interval"),
                            .generics_types = {DocGenericType::of("T", DocGenericTypeFamily::CUSTOM,
                                                                  {T::TIMESTAMP, T::INTERVAL})},
                            .category = C::DATE_AND_TIME__ARITHMETIC_DATE,
                        }),
                        DocSignature::make(DocSignatureSpec{
                            .label = "Temporal difference",
                            .parameters = {param("timestamp1", "TIMESTAMP", "Timestamp to subtract from"),
                                           param("timestamp2", "TIMESTAMP", "Timestamp to subtract")},
                            .return_type = returns("INTERVAL", "Interval between the two dates/timestamps"),
                            .generics_types = {DocGenericType::of("T", DocGenericTypeFamily::CUSTOM, {},
                                                                  "Any timestamp type")},
                            .category = C::DATE_AND_TIME__ARITHMETIC_DATE,
                        }),
                    },
            }));
    });

    // There are no temporal rows here, so every accepted call has two operands of one numeric type
    // and a result of that type. That is what lets typed_product decide on decimals alone and
    // leave the rest to the plain typed infix.
    m.add("multiply_function", [] {
        // One template is enough because typed_product tests the language itself. In the example
        // MULTIPLY(1.5, 3.0) the operand scales are 1 and 1 and the product's scale is 2, so 1 + 1
        // > 2 is false, nothing is rounded beforehand, and the product is a plain typed one. The
        // operator shares its precedence level with /, // and %.
        return Fn("MULTIPLY")
            .operator_form_factory("binary_op", {Value("*")}, {{"prec", level(Prec::MUL_DIV)}})
            .category(C::MATH__ARITHMETIC)
            .sql(typed_product())
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures(alike_operands, all_one_type)
            .doc(FunctionDoc::create({
                .description = "Returns the product of two numbers.",
                .display_order = 300,
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .label = "Numeric multiplication",
                    .parameters = {param("number1", "T", "First number to multiply"),
                                   param("number2", "T", "Second number to multiply")},
                    .return_type = returns("T", "Product of the two numbers"),
                })},
                .notes = block({"Both arguments must be of the same numeric type",
                                "Returns NULL if either operand is NULL",
                                "Multiplication is commutative: `a * b = b * a`",
                                "Operator form: `number1 * number2`",
                                "Overflow behavior depends on the underlying SQL engine",
                                "Zero multiplied by any number results in zero"}),
                .see_also = operators_link,
            }))
            .examples({
                ex("MULTIPLY(3, 4)", "12", big("12"), "Basic multiplication"),
                ex("MULTIPLY(7, 8)", "56", big("56"), "Another multiplication"),
                ex("MULTIPLY(-5, 2)", "-10", big("-10"), "Negative number"),
                ex("MULTIPLY(0, 100)", "0", big("0"), "Multiply by zero"),
                ex("MULTIPLY(1.5, 3.0)", "4.5::DECIMAL(4, 2)", typed("4.5", T::DECIMAL),
                   "Decimal multiplication"),
                ex("MULTIPLY(1.5e0, 3.0e0)", "4.5e0", dbl("4.5"), "Double multiplication with precision"),
            });
    });

    // The result is DOUBLE for every accepted operand type, decimals included, so this entry needs
    // neither a scale nor the rounding helpers that the type-preserving divisions use.
    m.add("divide_function", [] {
        // Both operands are already DOUBLE inside this text, so BIGINT operands 7 and 2 give 3.5
        // and not 3. The text has no CASE around it, which lets the general template use it
        // directly while the DuckDB one places it after ELSE.
        std::string quotient = "CAST(" + str(dividend) + " / " + str(divisor) +
                               " AS {{ get_data_type_string('DOUBLE', language) }})";
        // The DuckDB guard is an unfinished CASE that ends after its THEN value, so whoever uses
        // it must add the ELSE and the END. A zero divisor reaches error() before any division. A
        // NULL divisor makes the comparison NULL, which is not true, so the ELSE branch runs and
        // the quotient is NULL.
        return Fn("DIVIDE")
            .operator_form_factory("binary_op", {Value("/")}, {{"prec", level(Prec::MUL_DIV)}})
            .category(C::MATH__ARITHMETIC)
            .duckdb(str(duckdb_zero_guard) + " ELSE " + quotient + " END")
            .sql(quotient)
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures(alike_operands_to_double, operands_alike)
            .doc(FunctionDoc::create({
                .description = "Returns the result of the division of the first number by the second as a double.",
                .display_order = 400,
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .label = "Numeric division",
                    .parameters = {param("dividend", "T", "Number to be divided"),
                                   param("divisor", "T", "Number to divide by")},
                    .return_type = returns("DOUBLE", "Result of the division as a double"),
                })},
                .notes = block({"Both arguments are cast to DOUBLE before division",
                                "Returns NULL if either operand is NULL",
                                "Division by zero raises an error on all backends",
                                "For integer division that preserves type, use DIVIDE_TYPE",
                                "For safe division that returns NULL on divide-by-zero, use TRY_DIVIDE",
                                "Operator form: `dividend / divisor`",
                                "Result is always a floating-point number, even for integer inputs"}),
                .see_also = operators_link,
            }))
            .examples({
                ex("DIVIDE(10e0, 3e0)", "3.3333333333333335e0", dbl("3.3333333333333335"),
                   "Division with remainder"),
                ex("DIVIDE(15e0, 5e0)", "3.0e0", dbl("3.0"), "Exact division"),
                ex("DIVIDE(7e0, 2e0)", "3.5e0", dbl("3.5"), "Half result"),
                ex("DIVIDE(-8e0, 4e0)", "-2.0e0", dbl("-2.0"), "Negative division"),
                ex("DIVIDE(22e0, 7e0)", "3.142857142857143e0", dbl("3.142857142857143"), "Pi approximation"),
            });
    });

    // The result keeps the operands' type, so the DOUBLE quotient has to be brought back to an
    // integer, a float or a decimal. Each of those needs its own treatment before the cast, and
    // the templates choose between them from the inferred type.
    m.add("divide_type_function", [] {
        // This is left without parentheses or a cast because it is only a building block: ROUND
        // takes it as an argument, and rounded_if_integer adds parentheses where it does not
        // round.
        const std::string q = str(dividend) + " / " + str(divisor);
        // DuckDB has its template written out because the guard must enclose the cast, and
        // typed_quotient has no place for a CASE. Each branch opens the guard and closes it with
        // its own END, so a change to one branch has to keep that pair complete. The general and
        // DataFusion templates differ only in the decimal type they cast to: with width and scale
        // in the first, except on BigQuery, and without them in the second.
        return Fn("DIVIDE_TYPE")
            .operator_form_factory("binary_op", {Value("//")}, {{"prec", level(Prec::MUL_DIV)}})
            .category(C::MATH__ARITHMETIC)
            .duckdb("\n"
                    "        {% if gto(identifier).is_decimal() %}\n"
                    "            " + str(duckdb_zero_guard) + "\n"
                    "            ELSE CAST(ROUND(" + q + ", {{ gto(identifier).scale }}) AS "
                    "{{ gt(identifier, include_parameters=True) }}) END\n"
                    "        {% else %}\n"
                    "            " + str(duckdb_zero_guard) + "\n"
                    "            ELSE CAST(" + rounded_if_integer(q) + " AS {{ gt(identifier) }}) END\n"
                    "        {% endif %}\n"
                    "        ")
            .sql(typed_quotient(q, decimal_with_width_unless_bigquery, rounded_if_integer(q)))
            .datafusion(typed_quotient(q, decimal_without_width, rounded_if_integer(q)))
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures(alike_operands, all_one_type)
            .doc(FunctionDoc::create({
                .description = "Same as DIVIDE, but preserving the type of the first argument.",
                .display_order = 500,
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .parameters = {param("dividend", "T", "Number to be divided"),
                                   param("divisor", "T", "Number to divide by (modulus)")},
                    .return_type = returns("T", "the result of the division"),
                })},
                .notes = block({"Unlike DIVIDE, preserves the original data type of the dividend",
                                "For DECIMAL types, rounds to the specified scale",
                                "For integer types, performs integer division (truncated result)",
                                "Returns NULL if either operand is NULL",
                                "Division by zero raises an error on all backends",
                                "Operator form: `dividend // divisor`"}),
                .see_also = operators_link,
            }))
            .examples({
                ex("DIVIDE_TYPE(10, 3)", "3", big("3"), "Integer division"),
                ex("DIVIDE_TYPE(15, 5)", "3", big("3"), "Exact division"),
                ex("DIVIDE_TYPE(7, 2)", "4", big("4"), "3.5 rounds to 4. Can be misleading."),
                ex("DIVIDE_TYPE(-9, 4)", "-2", big("-2"), "Negative division"),
            });
    });

    // This entry and TRY_DIVIDE_TYPE have no operator form, so they can be reached only by
    // function name; / and // stay with the divisions that do not turn a zero divisor into NULL.
    m.add("try_divide_function", [] {
        // For 42 / 0 the NULLIF turns the divisor into NULL, the quotient becomes NULL, and the
        // outer cast still gives that NULL the DOUBLE type. DuckDB needs no guard here, as the
        // division never sees a zero. BigQuery uses SAFE_DIVIDE, which itself returns NULL for a
        // zero divisor, and its casts name FLOAT64 directly because that template is rendered for
        // one engine only.
        return Fn("TRY_DIVIDE")
            .category(C::MATH__ARITHMETIC)
            .sql("CAST(" + str(dividend) + " / NULLIF(" + str(divisor) +
                 ", 0.0) AS {{ get_data_type_string('DOUBLE', language) }})")
            .bigquery("SAFE_DIVIDE(CAST({{ jexpr(p('expr1')) }} AS FLOAT64), CAST({{ jexpr(p('expr2')) }} AS FLOAT64))")
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures(alike_operands_to_double, operands_alike)
            .doc(FunctionDoc::create({
                .description = "Same as DIVIDE, but returns NULL if the divisor is zero.",
                .display_order = 450,
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .label = "Safe numeric division",
                    .parameters = {param("dividend", "T", "Number to be divided"),
                                   param("divisor", "T", "Number to divide by")},
                    .return_type = returns("DOUBLE", "Result of the division as a double, or NULL if divisor is zero"),
                })},
                .notes = block({"Both arguments are cast to DOUBLE before division",
                                "Returns NULL if either operand is NULL",
                                "Returns NULL if the divisor is zero (instead of raising an error)",
                                "Result is always a floating-point number, even for integer inputs",
                                "Safe alternative to DIVIDE when the divisor may be zero"}),
                .see_also = operators_link,
            }))
            .examples({
                ex("TRY_DIVIDE(10e0, 3e0)", "3.3333333333333335e0", dbl("3.3333333333333335"),
                   "Division with remainder"),
                ex("TRY_DIVIDE(15e0, 5e0)", "3.0e0", dbl("3.0"), "Exact division"),
                ex("TRY_DIVIDE(42e0, 0e0)", "NULL::DOUBLE", typed(Value(), T::DOUBLE),
                   "Division by zero returns NULL"),
                ex("TRY_DIVIDE(-8e0, 4e0)", "-2.0e0", dbl("-2.0"), "Negative division"),
            });
    });

    m.add("try_divide_type_function", [] {
        // Putting the NULLIF inside the quotient means the shared helpers need no special case for
        // zero: ROUND of NULL is NULL, and casting it gives a NULL of the call's type.
        // TRY_DIVIDE_TYPE(42, 0) thus ends as a BIGINT NULL.
        const std::string q = str(dividend) + " / NULLIF(" + str(divisor) + ", 0.0)";
        // SAFE_DIVIDE replaces the slash and the NULLIF together, and as a function call it can
        // stand wherever the infix quotient would, both inside ROUND and on its own.
        const std::string safe =
            "SAFE_DIVIDE(CAST({{ jexpr(p('expr1')) }} AS FLOAT64), CAST({{ jexpr(p('expr2')) }} AS FLOAT64))";
        // The quotient is passed to typed_quotient twice, once for the decimal branch and once
        // through rounded_if_integer for the others. The two must come from the same string, or
        // decimal and integer calls would follow different rules for zero. BigQuery has its own
        // template here, so its bare decimal type is chosen outright and not by the language test
        // that DIVIDE_TYPE depends on.
        return Fn("TRY_DIVIDE_TYPE")
            .category(C::MATH__ARITHMETIC)
            .sql(typed_quotient(q, decimal_with_width_unless_bigquery, rounded_if_integer(q)))
            .bigquery(typed_quotient(safe, decimal_without_width, rounded_if_integer(safe)))
            .datafusion(typed_quotient(q, decimal_without_width, rounded_if_integer(q)))
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures(alike_operands, all_one_type)
            .doc(FunctionDoc::create({
                .description = "Same as DIVIDE_TYPE, but returns NULL if the divisor is zero.",
                .display_order = 550,
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .parameters = {param("dividend", "T", "Number to be divided"),
                                   param("divisor", "T", "Number to divide by")},
                    .return_type = returns(
                        "T", "Result of the division preserving the dividend type, or NULL if divisor is zero"),
                })},
                .notes = block({"Unlike TRY_DIVIDE, preserves the original data type of the dividend",
                                "For DECIMAL types, rounds to the specified scale",
                                "For integer types, performs integer division (truncated result)",
                                "Returns NULL if either operand is NULL",
                                "Returns NULL if the divisor is zero (instead of raising an error)",
                                "Safe alternative to DIVIDE_TYPE when the divisor may be zero"}),
                .see_also = operators_link,
            }))
            .examples({
                ex("TRY_DIVIDE_TYPE(10, 3)", "3", big("3"), "Integer division"),
                ex("TRY_DIVIDE_TYPE(15, 5)", "3", big("3"), "Exact division"),
                ex("TRY_DIVIDE_TYPE(42, 0)", "NULL::BIGINT", typed(Value(), T::BIGINT),
                   "Division by zero returns NULL"),
                ex("TRY_DIVIDE_TYPE(-9, 4)", "-2", big("-2"), "Negative division"),
            });
    });

    // Only BIGINT and DECIMAL pairs are declared, with no FLOAT or DOUBLE rows, so this entry does
    // not use the shared numeric pattern or its predicate.
    m.add("mod_function", [] {
        // The operands go in without a cast to DOUBLE and the result without a cast back, in
        // contrast to the divisions above, so the remainder is computed in the operands' own type.
        // The sign follows the dividend: -10 divided by 3 truncates to -3, and -10 - (-9) leaves
        // -1.
        const std::string mod = "MOD({{ jexpr(p('expr1')) }}, {{ jexpr(p('expr2')) }})";
        // The function form is a closed unit wherever it is placed. The DataFusion infix form gets
        // its own parentheses for the same reason: without them, a remainder used as an operand of
        // a larger expression could be regrouped with neighbouring * or / operators.
        return Fn("MODULO")
            .operator_form_factory("binary_op", {Value("%")}, {{"prec", level(Prec::MUL_DIV)}})
            .category(C::MATH__ARITHMETIC)
            .aliases({"MOD"})
            .sql(mod)
            .bigquery(mod)
            // DataFusion has the operator, not the function.
            .datafusion("({{ jexpr(p('expr1')) }} % {{ jexpr(p('expr2')) }})")
            .positions({"expr1", "expr2"})
            .inference(I::PARTIAL)
            .signatures("BIGINT, BIGINT -> BIGINT")
            .signatures("DECIMAL, DECIMAL -> DECIMAL")
            .doc(FunctionDoc::create({
                .description = "Returns the remainder after dividing the first number by the second (modulo operation).",
                .display_order = 600,
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .parameters = {param("dividend", "T", "Number to be divided"),
                                   param("divisor", "T", "Number to divide by (modulus)")},
                    .return_type = returns("T", "the remainder of the division"),
                })},
                .notes = block({"Returns the remainder of integer division",
                                "Sign of result matches the sign of the dividend",
                                "Returns NULL if either operand is NULL", "Operator form: `dividend % divisor`",
                                "Division by zero results in an error",
                                "Useful for cycling through values, checking even/odd, etc."}),
                .see_also = operators_link,
            }))
            .examples({
                ex("MODULO(10, 3)", "1", big("1"), "Basic modulo"),
                ex("MODULO(15, 4)", "3", big("3"), "Another remainder"),
                ex("MODULO(7, 7)", "0", big("0"), "No remainder"),
                ex("MODULO(-10, 3)", "-1", big("-1"), "Negative dividend"),
                ex("MODULO(8, 2)", "0", big("0"), "Even number check"),
            });
    });
}

}  // namespace velmora::catalogue::math
