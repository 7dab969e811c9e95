// sql.math: arithmetic (with the temporal sums and differences), sign and
// rounding, powers, roots and logarithms, trigonometry, angle conversion,
// constants and floating-point classification, bucketing and base
// conversion. The target database computes every value; an entry only says
// how a call is typed and written.
//
// Where a database lacks the function a general template names, the entry
// carries that database's own spelling with the same result (DataFusion has
// no MOD, INFINITY(), NAN(), isfinite or isinf; DuckDB no WIDTH_BUCKET or
// FROM_BASE; BigQuery's LOG takes the base second and it has TRUNC, IS_INF),
// and a database with no equivalent at all is NOT_SUPPORTED, so the call is
// refused instead of written as SQL that cannot run.
#include "translator/format/precedence.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;
using T = DataTypeEnum;
using format::Prec;

// Notes written as a block that begins and ends with a line break.
std::string block(std::initializer_list<std::string_view> lines) { return "\n" + bullets(lines) + "\n"; }

// Expected values of the examples: (text, type) or, for a floating-point
// value, (text, type, 5).
Value typed(Value value, T type) { return Value::tuple({std::move(value), enum_value(type)}); }
Value dbl(std::string text) { return Value::tuple({Value(std::move(text)), enum_value(T::DOUBLE), Value(5)}); }
Value big(std::string text) { return typed(Value(std::move(text)), T::BIGINT); }

const std::vector<std::string> operators_link{"[Operators](/docs/olvex/syntax_reference/all_operators)"};

// DuckDB computes two decimals of at most 18 digits in 64 bits, whose
// result it keeps at 18 digits: a sum or product that type inference gives
// more digits, and that holds them, overflowed there. The first operand is
// then widened to 38 digits, which DuckDB computes in 128 bits.
std::string first_operand_for_duckdb() {
    const auto narrow = [](const char* node) {
        return std::string("gto(") + node + ").is_decimal() and gto(" + node + ").width is not none and gto(" + node +
               ").width <= 18 and gto(" + node + ").scale is not none";
    };
    return "{% if language == LanguageEnum.DUCKDB and gto(identifier).is_decimal() and gto(identifier).width is not none "
           "and gto(identifier).width > 18 and " + narrow("p('expr1')") + " and " + narrow("p('expr2')") +
           " %}CAST({{ jexpr(p('expr1')) }} AS DECIMAL(38, {{ gto(p('expr1')).scale }})){% else %}"
           "{{ jexpr(p('expr1')) }}{% endif %}";
}

// The typed sum, difference or product: the SQL result carries the type
// that type inference gave the call.
std::string typed_infix(std::string_view op) {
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
    const std::string operand = [] {
        std::string out;
        for (const char* n : {"1", "2"}) {
            const std::string e = std::string("expr") + n, t = n[0] == '1' ? "a" : "b", s = std::string("s") + n;
            out += std::string(n[0] == '2' ? " * " : "") + "{% if " + s + " < " + t + ".scale %}CAST({{ jexpr(p('" + e +
                   "')) }} AS DECIMAL({{ " + t + ".width - " + t + ".scale + " + s + " }}, {{ " + s +
                   " }})){% else %}{{ jexpr(p('" + e + "')) }}{% endif %}";
        }
        return out;
    }();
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
    const std::string expr = "{{ jexpr(p('" + std::string(operand) + "')) }}";
    return "{% if gto(p('" + std::string(operand) + "')).is_date() and gto(p('" + std::string(other) +
           "')).is_interval() %}CAST(" + expr + " AS {{ get_data_type_string('TIMESTAMP', language) }})"
           "{% else %}" + expr + "{% endif %}";
}

std::string typed_temporal_infix(std::string_view op) {
    return "CAST(" + timestamp_if_date("expr1", "expr2") + " " + std::string(op) + " " +
           timestamp_if_date("expr2", "expr1") + " AS {{ get_data_type_string(gt(identifier), language) }})";
}

// Casting both operands to DOUBLE keeps integer operands from dividing as
// integers.
constexpr std::string_view dividend = "CAST({{ jexpr(p('expr1')) }} AS {{ get_data_type_string('DOUBLE', language) }})";
constexpr std::string_view divisor = "CAST({{ jexpr(p('expr2')) }} AS {{ get_data_type_string('DOUBLE', language) }})";
// DuckDB aborts the query rather than yielding infinity or NaN.
constexpr std::string_view duckdb_zero_guard =
    "CASE WHEN CAST({{ jexpr(p('expr2')) }} AS {{ get_data_type_string('DOUBLE', language) }}) = 0 THEN "
    "error('Division by zero')";

std::string str(std::string_view s) { return std::string(s); }

// The numeric rows of the arithmetic entries, in the order BIGINT, FLOAT,
// DOUBLE, DECIMAL: two operands of one type give that type, or DOUBLE.
constexpr std::string_view alike_operands =
    "[BIGINT | FLOAT | DOUBLE | DECIMAL], [BIGINT | FLOAT | DOUBLE | DECIMAL] -> [BIGINT | FLOAT | DOUBLE | DECIMAL]";
constexpr std::string_view alike_operands_to_double =
    "[BIGINT | FLOAT | DOUBLE | DECIMAL], [BIGINT | FLOAT | DOUBLE | DECIMAL] -> DOUBLE";
bool operands_alike(const std::vector<T>& in, T) { return in[0] == in[1]; }
bool all_one_type(const std::vector<T>& in, T out) { return in[0] == in[1] && in[1] == out; }

// The quotient cast back to the call's type: rounded to the result's scale
// for a DECIMAL, `plain` (the quotient, possibly rounded) otherwise. The
// decimal type is named `decimal_type`.
std::string typed_quotient(const std::string& quotient, std::string_view decimal_type, const std::string& plain) {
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
    return "{% if gto(identifier).is_xxxint() %}ROUND(" + quotient + "){% else %}(" + quotient + "){% endif %}";
}

constexpr std::string_view decimal_with_width_unless_bigquery =
    "{{ gt(identifier, include_parameters=False if language==LanguageEnum.BIGQUERY else True) }}";
constexpr std::string_view decimal_without_width = "{{ gt(identifier, include_parameters=False) }}";

// A one-argument function of every numeric type to DOUBLE, written as the
// SQL function of the same name.
Fn unary_double(std::string name, C category) {
    std::string text = name + "({{ jexpr(p('expr')) }})";
    return std::move(Fn(std::move(name)).category(category).positions({"expr"}).inference(I::STATIC)
                         .signatures("{numeric} -> DOUBLE")
                         .sql(std::move(text)));
}

// A formatter factory takes a precedence level as its integer.
Value level(Prec prec) { return Value(static_cast<int>(prec)); }

// One documented example (the catalogue's form, not the record factory
// that argument-dependent lookup would also find).
Value ex(std::string call, std::string olx, Value out, std::string note) {
    return catalogue::example(std::move(call), std::move(olx), std::move(out), std::move(note));
}

}  // namespace

void declare_sql_math(CatalogueModule& m) {
    // ------------------------------------------------------------ arithmetic

    m.add("add_function", [] {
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

    m.add("subtract_function", [] {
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

    m.add("multiply_function", [] {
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

    m.add("divide_function", [] {
        std::string quotient = "CAST(" + str(dividend) + " / " + str(divisor) +
                               " AS {{ get_data_type_string('DOUBLE', language) }})";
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

    m.add("divide_type_function", [] {
        const std::string q = str(dividend) + " / " + str(divisor);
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

    m.add("try_divide_function", [] {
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
        const std::string q = str(dividend) + " / NULLIF(" + str(divisor) + ", 0.0)";
        const std::string safe =
            "SAFE_DIVIDE(CAST({{ jexpr(p('expr1')) }} AS FLOAT64), CAST({{ jexpr(p('expr2')) }} AS FLOAT64))";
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

    m.add("mod_function", [] {
        const std::string mod = "MOD({{ jexpr(p('expr1')) }}, {{ jexpr(p('expr2')) }})";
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

    // ------------------------------------------------- sign, abs, rounding

    m.add("abs_function", [] {
        return Fn("ABS")
            .category(C::MATH__SIGN_AND_ABSOLUTE)
            .sql("ABS({{ jexpr(p('expr')) }})")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("TINYINT -> TINYINT")
            .signatures("SMALLINT -> SMALLINT")
            .signatures("INT -> INT")
            .signatures("BIGINT -> BIGINT")
            .signatures("FLOAT -> FLOAT")
            .signatures("DOUBLE -> DOUBLE")
            .signatures("DECIMAL -> DECIMAL")
            .doc(FunctionDoc::create({
                .description = "Returns the absolute value of a number.",
                .display_order = 100,
                .signatures = {doc_signature({param("number", "T", "The number to get the absolute value of")},
                                             returns("T", "The absolute (non-negative) value"))},
                .notes = bullets({"Removes the sign from a number, making it positive",
                                  "Returns NULL if the input is NULL", "`ABS(0) = 0`", "`ABS(positive) = positive`",
                                  "`ABS(negative) = positive`"}),
            }))
            .examples({
                ex("ABS(-10)", "10", big("10"), "Negative integer"),
                ex("ABS(5)", "5", big("5"), "Positive integer"),
                ex("ABS(0)", "0", big("0"), "Zero"),
                ex("ABS(-3.7e0)", "3.7e0", dbl("3.7"), "Negative decimal"),
            });
    });

    m.add("cbrt_function", [] {
        return unary_double("CBRT", C::MATH__EXPONENTIAL)
            .doc(FunctionDoc::create({
                .description = "Returns the cube root of a number.",
                .display_order = 300,
                .signatures = {doc_signature({param("number", "T", "The number to find the cube root of")},
                                             returns("DOUBLE", "The cube root of the input"))},
                .notes = bullets({"The cube root of a negative number is negative",
                                  "`CBRT(x\u00b3) = x` for any real number x", "Returns NULL if the input is NULL",
                                  "More numerically stable than `POW(x, 1.0/3.0)` for negative numbers"}),
            }))
            .examples({
                ex("CBRT(8.0e0)", "2.0e0", dbl("2.0"), "Positive cube root"),
                ex("CBRT(27.0e0)", "3.0e0", dbl("3.0"), "Perfect cube"),
                ex("CBRT(-8.0e0)", "-2.0e0", dbl("-2.0"), "Negative cube root"),
                ex("CBRT(1.0e0)", "1.0e0", dbl("1.0"), "Cube root of one"),
                ex("CBRT(0.0e0)", "0.0e0", dbl("0.0"), "Cube root of zero"),
            });
    });

    m.add("ceil_function", [] {
        return Fn("CEIL")
            .category(C::MATH__ROUNDING)
            .sql("CAST(CEIL({{ jexpr(p('expr')) }}) AS BIGINT)")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("DOUBLE -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the number rounded up to the nearest integer (ceiling function).",
                .display_order = 400,
                .signatures = {doc_signature({param("number", "T", "The number to round up")},
                                             returns("BIGINT", "Integer result of rounding up"))},
                .notes = block({"Always rounds towards positive infinity", "`CEIL(2.1) = 3`, `CEIL(2.9) = 3`",
                                "`CEIL(-2.1) = -2`, `CEIL(-2.9) = -2`", "Returns NULL if the input is NULL",
                                "For exact integers, returns the same value"}),
            }))
            .examples({
                ex("CEIL(2.1e0)", "3", big("3"), "Positive decimal rounds up"),
                ex("CEIL(2.9e0)", "3", big("3"), "Another positive decimal"),
                ex("CEIL(-2.1e0)", "-2", big("-2"), "Negative rounds toward zero"),
                ex("CEIL(-2.9e0)", "-2", big("-2"), "Negative closer to integer"),
                ex("CEIL(5.0e0)", "5", big("5"), "Exact integer unchanged"),
                ex("CEIL(0.0e0)", "0", big("0"), "Zero unchanged"),
                ex("CEIL(3.14159e0)", "4", big("4"), "Pi rounds up to 4"),
                ex("CEIL(-3.14159e0)", "-3", big("-3"), "Negative pi rounds to -3"),
            });
    });

    m.add("degrees_function", [] {
        return unary_double("DEGREES", C::MATH__ANGLE_CONVERSION)
            .doc(FunctionDoc::create({
                .description = "Returns the angle in degrees for the given angle in radians.",
                .display_order = 100,
                .signatures = {doc_signature({param("radians", "T", "Angle in radians to convert")},
                                             returns("DOUBLE", "Angle in degrees"))},
                .notes = block({"Conversion formula: `degrees = radians * (180 / \u03c0)`",
                                "\u03c0 radians = 180 degrees", "2\u03c0 radians = 360 degrees",
                                "Returns NULL if the input is NULL", "Opposite of RADIANS function"}),
            }))
            .examples({
                ex("DEGREES(0.0e0)", "0.0e0", dbl("0.0"), "Zero radians"),
                ex("DEGREES(1.5707963267948966e0)", "90.0e0", dbl("90.0"), "\u03c0/2 radians = 90 degrees"),
                ex("DEGREES(3.141592653589793e0)", "180.0e0", dbl("180.0"), "\u03c0 radians = 180 degrees"),
                ex("DEGREES(6.283185307179586e0)", "360.0e0", dbl("360.0"), "2\u03c0 radians = 360 degrees"),
                ex("DEGREES(-1.5707963267948966e0)", "-90.0e0", dbl("-90.0"), "Negative \u03c0/2 = -90 degrees"),
            });
    });

    m.add("e_function", [] {
        return Fn("E")
            .category(C::MATH__CONSTANT)
            .sql("EXP(1)")
            .inference(I::STATIC)
            .signatures("-> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the mathematical constant e (Euler's number).",
                .display_order = 100,
                .signatures = {doc_signature({}, returns("DOUBLE", "The value of e (approximately 2.718281828459045)"))},
                .notes = block({"e is the base of natural logarithms", "e \u2248 2.718281828459045",
                                "Used in exponential and logarithmic calculations", "`LN(E()) = 1` and `EXP(1) = E()`",
                                "Mathematical constant, same value every time"}),
            }))
            .examples({ex("E()", "2.718281828459045e0", dbl("2.718281828459045"), "Euler's number constant")});
    });

    m.add("exp_function", [] {
        return unary_double("EXP", C::MATH__EXPONENTIAL)
            .doc(FunctionDoc::create({
                .description = "Returns e raised to the power of the given number (exponential function).",
                .display_order = 400,
                .signatures = {doc_signature({param("exponent", "T", "The power to raise e to")},
                                             returns("DOUBLE", "Result of e^exponent"))},
                .notes = block({"e^x is the natural exponential function", "`EXP(0) = 1`",
                                "`EXP(1) = e \u2248 2.718281828459045`", "Returns NULL if the input is NULL",
                                "Inverse of the natural logarithm: `EXP(LN(x)) = x`",
                                "Can result in very large numbers for large exponents"}),
            }))
            .examples({
                ex("EXP(0.0e0)", "1.0e0", dbl("1.0"), "e^0 equals 1"),
                ex("EXP(1.0e0)", "2.718281828459045e0", dbl("2.718281828459045"), "e^1 equals e"),
                ex("EXP(2.0e0)", "7.38905609893065e0", dbl("7.38905609893065"), "e squared"),
                ex("EXP(-1.0e0)", "0.36787944117144233e0", dbl("0.36787944117144233"), "Negative exponent"),
                ex("EXP(0.5e0)", "1.6487212707001282e0", dbl("1.6487212707001282"), "Square root of e"),
            });
    });

    m.add("floor_function", [] {
        return Fn("FLOOR")
            .category(C::MATH__ROUNDING)
            .sql("CAST(FLOOR({{ jexpr(p('expr')) }}) AS BIGINT)")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("DOUBLE -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Rounds a number down to the nearest integer (floor function).",
                .display_order = 300,
                .signatures = {doc_signature({param("number", "T", "The number to round down")},
                                             returns("BIGINT", "Integer result of rounding down"))},
                .notes = block({"Always rounds towards negative infinity", "`FLOOR(2.1) = 2`, `FLOOR(2.9) = 2`",
                                "`FLOOR(-2.1) = -3`, `FLOOR(-2.9) = -3`", "Returns NULL if the input is NULL",
                                "For exact integers, returns the same value", "Opposite behavior of CEIL function"}),
            }))
            .examples({
                ex("FLOOR(2.1e0)", "2", big("2"), "Positive decimal rounds down"),
                ex("FLOOR(2.9e0)", "2", big("2"), "Another positive decimal"),
                ex("FLOOR(-2.1e0)", "-3", big("-3"), "Negative rounds away from zero"),
                ex("FLOOR(-2.9e0)", "-3", big("-3"), "Negative closer to integer"),
                ex("FLOOR(5.0e0)", "5", big("5"), "Exact integer unchanged"),
                ex("FLOOR(0.0e0)", "0", big("0"), "Zero unchanged"),
                ex("FLOOR(3.14159e0)", "3", big("3"), "Pi rounds down to 3"),
                ex("FLOOR(-3.14159e0)", "-4", big("-4"), "Negative pi rounds to -4"),
                ex("FLOOR(2.4e0)", "2", big("2"), "From tests"),
                ex("FLOOR(-2.4e0)", "-3", big("-3"), "Negative from tests"),
            });
    });

    m.add("ln_function", [] {
        return unary_double("LN", C::MATH__EXPONENTIAL)
            .doc(FunctionDoc::create({
                .description = "Returns the natural logarithm (base e) of a number.",
                .display_order = 500,
                .signatures = {doc_signature({param("number", "T", "Positive number to find the natural log of")},
                                             returns("DOUBLE", "Natural logarithm result"))},
                .notes = block({"Only defined for positive numbers (number > 0)", "`LN(1) = 0`",
                                "`LN(e) = 1` where e \u2248 2.718281828459045", "Returns NULL if input is NULL",
                                "Returns negative infinity for LN(0)", "Returns NaN for negative numbers",
                                "Inverse of EXP function: `LN(EXP(x)) = x`"}),
            }))
            .examples({
                ex("LN(1.0e0)", "0.0e0", dbl("0.0"), "Natural log of 1 is 0"),
                ex("LN(2.718281828459045e0)", "1.0e0", dbl("1.0"), "Natural log of e is 1"),
                ex("LN(10.0e0)", "2.302585092994046e0", dbl("2.302585092994046"), "Natural log of 10"),
                ex("LN(0.5e0)", "-0.6931471805599453e0", dbl("-0.6931471805599453"), "Natural log less than 1"),
                ex("LN(100.0e0)", "4.605170185988092e0", dbl("4.605170185988092"), "Natural log of 100"),
            });
    });

    m.add("log_function", [] {
        return Fn("LOG")
            .category(C::MATH__EXPONENTIAL)
            .sql("LOG({{ jexpr(p('base')) }}, {{ jexpr(p('expr')) }})")
            .datafusion("\n"
                        "            CASE\n"
                        "                WHEN {{ jexpr(p('base')) }} = 10 THEN log10({{ jexpr(p('expr')) }})\n"
                        "                WHEN {{ jexpr(p('base')) }} = 2 THEN log2({{ jexpr(p('expr')) }})\n"
                        "                WHEN {{ jexpr(p('base')) }} = EXP(1) THEN ln({{ jexpr(p('expr')) }})\n"
                        "                ELSE LN({{ jexpr(p('expr')) }}) / LN({{ jexpr(p('base')) }})\n"
                        "            END\n"
                        "            ")
            // BigQuery's LOG(X, Y) is the logarithm of X to the base Y.
            .bigquery("LOG({{ jexpr(p('expr')) }}, {{ jexpr(p('base')) }})")
            .positions({"base", "expr"})
            .inference(I::STATIC)
            .signatures("DOUBLE, DOUBLE -> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the logarithm of a number to a specified base.",
                .display_order = 600,
                .signatures = {doc_signature(
                    {param("base", "T", "The base of the logarithm (must be positive and \u2260 1)"),
                     param("number", "T", "Positive number to find the log of")},
                    returns("DOUBLE", "Logarithm result"))},
                .notes = block({"Both base and number must be positive", "Base cannot be 1",
                                "`LOG(base, 1) = 0` for any valid base", "`LOG(base, base) = 1` for any valid base",
                                "Returns NULL if any input is NULL",
                                "Common bases: 10 (common log), 2 (binary log), e (natural log)"}),
            }))
            .examples({
                ex("LOG(10e0, 100e0)", "2.0e0", dbl("2.0"), "Log base 10 of 100"),
                ex("LOG(10e0, 1000e0)", "3.0e0", dbl("3.0"), "Log base 10 of 1000"),
                ex("LOG(2e0, 8e0)", "3.0e0", dbl("3.0"), "Log base 2 of 8"),
                ex("LOG(2e0, 16e0)", "4.0e0", dbl("4.0"), "Log base 2 of 16"),
                ex("LOG(3e0, 27e0)", "3.0e0", dbl("3.0"), "Log base 3 of 27"),
                ex("LOG(10e0, 1e0)", "0.0e0", dbl("0.0"), "Log of 1 is always 0"),
            });
    });

    m.add("pi_function", [] {
        return Fn("PI")
            .category(C::MATH__CONSTANT)
            .sql("PI()")
            .bigquery("ACOS(-1)")
            .inference(I::STATIC)
            .signatures("-> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the mathematical constant \u03c0 (pi).",
                .display_order = 200,
                .signatures = {doc_signature({}, returns("DOUBLE", "The value of \u03c0 (approximately 3.141592653589793)"))},
                .notes = block({"\u03c0 is the ratio of a circle's circumference to its diameter",
                                "\u03c0 \u2248 3.141592653589793", "Used in trigonometric and geometric calculations",
                                "`COS(PI()) = -1` and `SIN(PI()) = 0`", "Mathematical constant, same value every time"}),
            }))
            .examples({ex("PI()", "3.141592653589793e0", dbl("3.141592653589793"), "Pi constant")});
    });

    m.add("pow_function", [] {
        return Fn("POW")
            .operator_form_factory("binary_op_named", {Value("^"), Value("expr"), Value("power")},
                                   {{"prec", level(Prec::POW)}})
            .category(C::MATH__EXPONENTIAL)
            .sql("CAST(POW({{ jexpr(p('expr')) }}, {{ jexpr(p('power')) }}) AS {{ gt(identifier) }})")
            .positions({"expr", "power"})
            .inference(I::STATIC)
            .signatures("BIGINT, BIGINT -> BIGINT")
            .signatures("DOUBLE, DOUBLE -> DOUBLE")
            .aliases({"POWER"})
            .doc(FunctionDoc::create({
                .description = "Returns the value of a number raised to the power of another number.",
                .display_order = 100,
                .signatures = {doc_signature({param("base", "T", "The base number"),
                                              param("exponent", "T", "The power to raise the base to")},
                                             returns("T", "the value of the base raised to the power of the exponent"))},
                .notes = block({"`POW(x, 0) = 1` for any non-zero x", "`POW(0, y) = 0` for positive y",
                                "`POW(1, y) = 1` for any y", "Returns NULL if either input is NULL",
                                "Can result in very large or very small numbers",
                                "For negative bases with fractional exponents, result may be complex",
                                "Operator form: `base ^ exponent`", "Alias: POWER(base, exponent)"}),
                .see_also = operators_link,
            }))
            .examples({
                ex("POW(2, 3)", "8", big("8"), "2 to the power of 3"),
                ex("POW(5, 2)", "25", big("25"), "5 squared"),
                ex("POW(10, 0)", "1", big("1"), "Any number to power 0 is 1"),
                ex("POW(2.0e0, -2.0e0)", "0.25e0", dbl("0.25"), "Negative exponent"),
                ex("POW(4.0e0, 0.5e0)", "2.0e0", dbl("2.0"), "Square root via power"),
                ex("2 ^ 3", "8", big("8"), "Operator form: 2 to the power of 3"),
                ex("2 ** 3", "8", big("8"), "Operator form: 2 to the power of 3"),
            });
    });

    m.add("radians_function", [] {
        return unary_double("RADIANS", C::MATH__ANGLE_CONVERSION)
            .doc(FunctionDoc::create({
                .description = "Returns the angle in radians for the given angle in degrees.",
                .display_order = 200,
                .signatures = {doc_signature({param("degrees", "T", "Angle in degrees to convert")},
                                             returns("DOUBLE", "Angle in radians"))},
                .notes = block({"Conversion formula: `radians = degrees * (\u03c0 / 180)`",
                                "180 degrees = \u03c0 radians", "360 degrees = 2\u03c0 radians",
                                "Returns NULL if the input is NULL", "Opposite of DEGREES function",
                                "Used for trigonometric functions that expect radians"}),
            }))
            .examples({
                ex("RADIANS(0)", "0.0e0", dbl("0.0"), "Zero degrees"),
                ex("RADIANS(30)", "0.5235987755982988e0", dbl("0.5235987755982988"), "30 degrees in radians"),
                ex("RADIANS(45)", "0.7853981633974483e0", dbl("0.7853981633974483"), "45 degrees in radians"),
                ex("RADIANS(90)", "1.5707963267948966e0", dbl("1.5707963267948966"), "90 degrees = \u03c0/2"),
                ex("RADIANS(180)", "3.141592653589793e0", dbl("3.141592653589793"), "180 degrees = \u03c0"),
                ex("RADIANS(360)", "6.283185307179586e0", dbl("6.283185307179586"), "360 degrees = 2\u03c0"),
            });
    });

    m.add("round_function", [] {
        return Fn("ROUND")
            .category(C::MATH__ROUNDING)
            .sql("ROUND({{ jexpr(p('expr')) }}{% if ne(p('digits')) %}, {{ jexpr(p('digits')) }}{% endif %})")
            // DuckDB takes the places as an INTEGER only, and refuses a BIGINT.
            .duckdb("ROUND({{ jexpr(p('expr')) }}{% if ne(p('digits')) %}, CAST({{ jexpr(p('digits')) }} AS INTEGER)"
                    "{% endif %})")
            .positions({"expr", "digits"})
            .inference(I::STATIC)
            .signatures("DOUBLE, [EMPTY | BIGINT] -> DOUBLE")
            .doc(FunctionDoc::create({
                .description =
                    "Returns the number rounded to the nearest integer or to a specified number of decimal places.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("number", "T", "The number to round"),
                     optional_param("decimal_places", "BIGINT", "Optional number of decimal places (default: 0)")},
                    returns("DOUBLE", "Rounded number"))},
                .notes = block({"Uses \"round half up\" strategy (0.5 rounds up to 1)",
                                "Negative decimal_places rounds to tens, hundreds, etc.",
                                "`ROUND(123.456, 2) = 123.46`", "`ROUND(123.456, -1) = 120.0`",
                                "Returns NULL if the input is NULL"}),
            }))
            .examples({
                ex("ROUND(2.4e0)", "2.0e0", dbl("2.0"), "Round down below 0.5"),
                ex("ROUND(2.5e0)", "3.0e0", dbl("3.0"), "Round half up"),
                ex("ROUND(2.6e0)", "3.0e0", dbl("3.0"), "Round up above 0.5"),
                ex("ROUND(-2.4e0)", "-2.0e0", dbl("-2.0"), "Negative number rounds down"),
                ex("ROUND(-2.6e0)", "-3.0e0", dbl("-3.0"), "Negative number rounds up"),
                ex("ROUND(123.456e0, 2)", "123.46e0", dbl("123.46"), "Round to 2 decimal places"),
            });
    });

    m.add("sign_function", [] {
        return Fn("SIGN")
            .category(C::MATH__SIGN_AND_ABSOLUTE)
            .sql("CAST(SIGN({{ jexpr(p('expr')) }}) AS BIGINT)")
            .bigquery("CAST(SIGN({{ jexpr(p('expr')) }}) AS INT64)")
            .datafusion("CAST(signum({{ jexpr(p('expr')) }}) AS BIGINT)")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("DOUBLE -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the sign of a number: -1 for negative, 0 for zero, and 1 for positive.",
                .display_order = 200,
                .signatures = {doc_signature({param("number", "T", "The number to get the sign of")},
                                             returns("BIGINT", "Sign indicator (-1, 0, or 1)"))},
                .notes = block({"Returns -1 for any negative number", "Returns 0 for zero (positive or negative zero)",
                                "Returns 1 for any positive number", "Returns NULL if the input is NULL",
                                "Useful for conditional logic based on number sign"}),
            }))
            .examples({
                ex("SIGN(-10.5e0)", "-1", big("-1"), "Negative number returns -1"),
                ex("SIGN(-1.0e0)", "-1", big("-1"), "Another negative"),
                ex("SIGN(0.0e0)", "0", big("0"), "Zero returns 0"),
                ex("SIGN(1.0e0)", "1", big("1"), "Positive returns 1"),
                ex("SIGN(42.7e0)", "1", big("1"), "Another positive"),
            });
    });

    m.add("sqrt_function", [] {
        return unary_double("SQRT", C::MATH__EXPONENTIAL)
            .doc(FunctionDoc::create({
                .description = "Returns the square root of a number.",
                .display_order = 200,
                .signatures = {doc_signature({param("number", "T", "Non-negative number to find the square root of")},
                                             returns("DOUBLE", "Square root result"))},
                .notes = block({"Only defined for non-negative numbers (number >= 0)", "`SQRT(0) = 0`", "`SQRT(1) = 1`",
                                "`SQRT(x\u00b2) = x` for non-negative x", "Returns NULL if input is NULL",
                                "Returns NaN for negative numbers", "Equivalent to `POW(number, 0.5)`"}),
            }))
            .examples({
                ex("SQRT(0.0e0)", "0.0e0", dbl("0.0"), "Square root of 0"),
                ex("SQRT(1.0e0)", "1.0e0", dbl("1.0"), "Square root of 1"),
                ex("SQRT(4.0e0)", "2.0e0", dbl("2.0"), "Square root of 4"),
                ex("SQRT(9.0e0)", "3.0e0", dbl("3.0"), "Square root of 9"),
                ex("SQRT(16.0e0)", "4.0e0", dbl("4.0"), "Square root of 16"),
                ex("SQRT(25.0e0)", "5.0e0", dbl("5.0"), "Square root of 25"),
                ex("SQRT(2.0e0)", "1.4142135623730951e0", dbl("1.4142135623730951"), "Square root of 2"),
            });
    });

    m.add("truncate_function", [] {
        return Fn("TRUNCATE")
            .category(C::MATH__ROUNDING)
            .sql("CAST(TRUNCATE({{ jexpr(p('expr')) }}) AS BIGINT)")
            .duckdb("CAST(TRUNC({{ jexpr(p('expr')) }}) AS BIGINT)")
            .datafusion("CAST(TRUNC({{ jexpr(p('expr')) }}) AS BIGINT)")
            // BigQuery names it TRUNC as well.
            .bigquery("CAST(TRUNC({{ jexpr(p('expr')) }}) AS BIGINT)")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("DOUBLE -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the integer part of a number by truncating the fractional part.",
                .display_order = 200,
                .signatures = {doc_signature({param("number", "T", "The number to truncate")},
                                             returns("BIGINT", "Integer result after truncation"))},
                .notes = block({"Removes the fractional part, rounding towards zero",
                                "`TRUNCATE(2.9) = 2`, `TRUNCATE(-2.9) = -2`", "Different from FLOOR for negative numbers",
                                "`TRUNCATE(-2.9) = -2` vs `FLOOR(-2.9) = -3`", "Returns NULL if the input is NULL",
                                "Also known as \"truncation\" or \"chopping\""}),
            }))
            .examples({
                ex("TRUNCATE(2.1e0)", "2", big("2"), "Positive truncates towards zero"),
                ex("TRUNCATE(2.9e0)", "2", big("2"), "Removes decimal part"),
                ex("TRUNCATE(-2.1e0)", "-2", big("-2"), "Negative truncates towards zero"),
                ex("TRUNCATE(-2.9e0)", "-2", big("-2"), "Different from FLOOR"),
                ex("TRUNCATE(3.14159e0)", "3", big("3"), "Pi truncated"),
                ex("TRUNCATE(-3.14159e0)", "-3", big("-3"), "Negative pi truncated"),
            });
    });

    // ------------------------------------------------------------ bucketing

    m.add("width_bucket_function", [] {
        return Fn("WIDTH_BUCKET")
            .category(C::MATH__BUCKETING)
            // DuckDB has no WIDTH_BUCKET: the bucket of a value among
            // ascending boundaries is the number of boundaries at or below it.
            .duckdb("CASE WHEN {{ jexpr(p('expr')) }} IS NULL THEN NULL "
                    "ELSE CAST(len(list_filter({{ jexpr(p('bins')) }}, "
                    "lambda __vl_bound: __vl_bound <= {{ jexpr(p('expr')) }})) AS BIGINT) END")
            .trino(not_supported)
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"expr", "bins"})
            .inference(I::STATIC)
            .signatures("DOUBLE, ARRAYDOUBLE -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the bucket number for a value in a histogram with custom bin boundaries.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("value", "T", "The value to categorize into a bucket"),
                     param("bins_array", "ARRAY(DOUBLE)", "Array of boundary values defining the bins")},
                    returns("BIGINT", "Bucket number (1-based indexing)"))},
                .notes = block({"Returns bucket number based on where value falls in the bins",
                                "Bins are defined by boundary values in ascending order",
                                "Returns 0 if value is less than first boundary",
                                "Returns (array_length + 1) if value is greater than last boundary",
                                "Useful for creating histograms and data categorization",
                                "Returns NULL if value is NULL"}),
            }))
            .examples({
                ex("WIDTH_BUCKET(5e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "0", big("0"), "Value below first bin"),
                ex("WIDTH_BUCKET(15e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "1", big("1"), "Value in first bucket"),
                ex("WIDTH_BUCKET(25e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "2", big("2"), "Value in second bucket"),
                ex("WIDTH_BUCKET(45e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "4", big("4"), "Value above last bin"),
            })
            .restrictions({RestrictionEnum::TRINO});
    });

    m.add("width_bucket_regular_function", [] {
        return Fn("WIDTH_BUCKET_REGULAR")
            .category(C::MATH__BUCKETING)
            // DuckDB has no WIDTH_BUCKET: the equal-width bucket written out,
            // for an ascending range (bound1 < bound2) and a descending one,
            // refusing an empty range or a count below 1 as the standard
            // function does.
            .duckdb("{% set x = jexpr(p('expr')) %}{% set lo = jexpr(p('bound1')) %}"
                    "{% set hi = jexpr(p('bound2')) %}{% set n = jexpr(p('num')) %}"
                    "CASE WHEN {{ x }} IS NULL OR {{ lo }} IS NULL OR {{ hi }} IS NULL OR {{ n }} IS NULL THEN NULL "
                    "WHEN {{ n }} <= 0 THEN error('WIDTH_BUCKET: the bucket count must be positive') "
                    "WHEN {{ lo }} = {{ hi }} THEN error('WIDTH_BUCKET: the bounds must differ') "
                    "WHEN {{ lo }} < {{ hi }} THEN "
                    "CASE WHEN {{ x }} < {{ lo }} THEN 0 WHEN {{ x }} >= {{ hi }} THEN {{ n }} + 1 "
                    "ELSE CAST(FLOOR(({{ x }} - {{ lo }}) * {{ n }} / ({{ hi }} - {{ lo }})) AS BIGINT) + 1 END "
                    "ELSE CASE WHEN {{ x }} > {{ lo }} THEN 0 WHEN {{ x }} <= {{ hi }} THEN {{ n }} + 1 "
                    "ELSE CAST(FLOOR(({{ lo }} - {{ x }}) * {{ n }} / ({{ lo }} - {{ hi }})) AS BIGINT) + 1 END "
                    "END")
            .trino(not_supported)
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"expr", "bound1", "bound2", "num"})
            .inference(I::STATIC)
            .signatures("DOUBLE, DOUBLE, DOUBLE, BIGINT -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the bucket number for a value in equally-spaced buckets within a range.",
                .display_order = 100,
                .signatures = {doc_signature({param("value", "T", "The value to categorize into a bucket"),
                                              param("min_value", "T", "Minimum value of the range"),
                                              param("max_value", "T", "Maximum value of the range"),
                                              param("num_buckets", "BIGINT", "Number of equal-width buckets to create")},
                                             returns("BIGINT", "Bucket number (1-based indexing)"))},
                .notes = block({"Creates num_buckets equal-width intervals between min_value and max_value",
                                "Returns 0 if value < min_value", "Returns (num_buckets + 1) if value >= max_value",
                                "Bucket width = (max_value - min_value) / num_buckets",
                                "Useful for creating regular histograms", "Returns NULL if value is NULL"}),
            }))
            .examples({
                ex("WIDTH_BUCKET(-5e0, 0e0, 100e0, 10)", "0", big("0"), "Below range"),
                ex("WIDTH_BUCKET(15e0, 0e0, 100e0, 10)", "2", big("2"), "In bucket 2"),
                ex("WIDTH_BUCKET(55e0, 0e0, 100e0, 10)", "6", big("6"), "In bucket 6"),
                ex("WIDTH_BUCKET(105e0, 0e0, 100e0, 10)", "11", big("11"), "Above range"),
            })
            .restrictions({RestrictionEnum::TRINO});
    });

    // ------------------------------------------------------------ trigonometry

    m.add("acos_function", [] {
        return unary_double("ACOS", C::MATH__TRIGONOMETRIC)
            .doc(FunctionDoc::create({
                .description = "Returns the arccosine (inverse cosine) of a number in radians.",
                .display_order = 400,
                .signatures = {doc_signature({param("number", "T", "A number between -1 and 1 (inclusive)")},
                                             returns("DOUBLE", "Arccosine in radians (between 0 and \u03c0)"))},
                .notes = block({"Input must be in the range [-1, 1]", "Returns values in the range [0, \u03c0] radians",
                                "`ACOS(1) = 0`, `ACOS(-1) = \u03c0`, `ACOS(0) = \u03c0/2`",
                                "Returns NULL if input is NULL", "Returns NaN for inputs outside [-1, 1]",
                                "Inverse of COS function: `ACOS(COS(x)) = x` for x in [0, \u03c0]"}),
            }))
            .examples({
                ex("ACOS(1.0e0)", "0.0e0", dbl("0.0"), "Arccosine of 1"),
                ex("ACOS(0.5e0)", "1.0471975511965976e0", dbl("1.0471975511965976"),
                   "Arccosine of 0.5 (60 degrees)"),
                ex("ACOS(0.0e0)", "1.5707963267948966e0", dbl("1.5707963267948966"),
                   "Arccosine of 0 (90 degrees)"),
                ex("ACOS(-1.0e0)", "3.141592653589793e0", dbl("3.141592653589793"),
                   "Arccosine of -1 (180 degrees)"),
            });
    });

    m.add("asin_function", [] {
        return unary_double("ASIN", C::MATH__TRIGONOMETRIC)
            .doc(FunctionDoc::create({
                .description = "Returns the arcsine (inverse sine) of a number in radians.",
                .display_order = 500,
                .signatures = {doc_signature({param("number", "T", "A number between -1 and 1 (inclusive)")},
                                             returns("DOUBLE", "Arcsine in radians (between -\u03c0/2 and \u03c0/2)"))},
                .notes = block({"Input must be in the range [-1, 1]",
                                "Returns values in the range [-\u03c0/2, \u03c0/2] radians",
                                "`ASIN(0) = 0`, `ASIN(1) = \u03c0/2`, `ASIN(-1) = -\u03c0/2`",
                                "Returns NULL if input is NULL", "Returns NaN for inputs outside [-1, 1]",
                                "Inverse of SIN function: `ASIN(SIN(x)) = x` for x in [-\u03c0/2, \u03c0/2]"}),
            }))
            .examples({
                ex("ASIN(1.0e0)", "1.5707963267948966e0", dbl("1.5707963267948966"), "Arcsine of 1 (90 degrees)"),
                ex("ASIN(0.5e0)", "0.5235987755982988e0", dbl("0.5235987755982988"),
                   "Arcsine of 0.5 (30 degrees)"),
                ex("ASIN(0.0e0)", "0.0e0", dbl("0.0"), "Arcsine of 0"),
                ex("ASIN(-0.5e0)", "-0.5235987755982988e0", dbl("-0.5235987755982988"),
                   "Arcsine of -0.5 (-30 degrees)"),
            });
    });

    m.add("atan_function", [] {
        return unary_double("ATAN", C::MATH__TRIGONOMETRIC)
            .doc(FunctionDoc::create({
                .description = "Returns the arctangent (inverse tangent) of a number in radians.",
                .display_order = 600,
                .signatures = {doc_signature({param("number", "T", "Any real number")},
                                             returns("DOUBLE", "Arctangent in radians (between -\u03c0/2 and \u03c0/2)"))},
                .notes = block({"Accepts any real number as input",
                                "Returns values in the range (-\u03c0/2, \u03c0/2) radians",
                                "`ATAN(0) = 0`, `ATAN(1) = \u03c0/4`, `ATAN(-1) = -\u03c0/4`",
                                "As input approaches infinity, result approaches \u03c0/2",
                                "Returns NULL if input is NULL",
                                "Inverse of TAN function: `ATAN(TAN(x)) = x` for x in (-\u03c0/2, \u03c0/2)"}),
            }))
            .examples({
                ex("ATAN(0.0e0)", "0.0e0", dbl("0.0"), "Arctangent of 0"),
                ex("ATAN(1.0e0)", "0.7853981633974483e0", dbl("0.7853981633974483"),
                   "Arctangent of 1 (45 degrees)"),
                ex("ATAN(-1.0e0)", "-0.7853981633974483e0", dbl("-0.7853981633974483"), "Arctangent of -1"),
                ex("ATAN(1.732050808e0)", "1.0471975511965976e0", dbl("1.0471975513043785"),
                   "Arctangent of sqrt(3)"),
            });
    });

    m.add("atan2_function", [] {
        return Fn("ATAN2")
            .category(C::MATH__TRIGONOMETRIC)
            .sql("ATAN2({{ jexpr(p('y')) }}, {{ jexpr(p('x')) }})")
            .positions({"y", "x"})
            .inference(I::STATIC)
            .signatures("DOUBLE, DOUBLE -> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the arctangent of y/x, using the signs to determine the quadrant.",
                .display_order = 700,
                .signatures = {doc_signature({param("y", "DOUBLE", "The y-coordinate (numerator)"),
                                              param("x", "DOUBLE", "The x-coordinate (denominator)")},
                                             returns("DOUBLE", "Arctangent in radians (between -\u03c0 and \u03c0)"))},
                .notes = block({"Returns the angle from the positive x-axis to point (x, y)",
                                "Uses signs of both arguments to determine the correct quadrant",
                                "Returns values in the range (-\u03c0, \u03c0] radians",
                                "`ATAN2(0, 1) = 0`, `ATAN2(1, 0) = \u03c0/2`, `ATAN2(0, -1) = \u03c0`",
                                "More accurate than `ATAN(y/x)` for points near axes",
                                "Returns NULL if either input is NULL"}),
            }))
            .examples({
                ex("ATAN2(1.0e0, 1.0e0)", "0.7853981633974483e0", dbl("0.7853981633974483"),
                   "45 degrees (first quadrant)"),
                ex("ATAN2(1.0e0, -1.0e0)", "2.356194490192345e0", dbl("2.356194490192345"),
                   "135 degrees (second quadrant)"),
                ex("ATAN2(-1.0e0, -1.0e0)", "-2.356194490192345e0", dbl("-2.356194490192345"),
                   "-135 degrees (third quadrant)"),
                ex("ATAN2(-1.0e0, 1.0e0)", "-0.7853981633974483e0", dbl("-0.7853981633974483"),
                   "-45 degrees (fourth quadrant)"),
            });
    });

    m.add("cos_function", [] {
        return unary_double("COS", C::MATH__TRIGONOMETRIC)
            .doc(FunctionDoc::create({
                .description = "Returns the cosine of an angle in radians.",
                .display_order = 100,
                .signatures = {doc_signature({param("radians", "T", "Angle in radians (DOUBLE)")},
                                             returns("DOUBLE", "Cosine value (between -1 and 1)"))},
                .notes = block({"Input angle must be in radians (use RADIANS() to convert from degrees)",
                                "Returns values in the range [-1, 1]",
                                "`COS(0) = 1`, `COS(\u03c0/2) = 0`, `COS(\u03c0) = -1`",
                                "Period of 2\u03c0: `COS(x) = COS(x + 2\u03c0)`", "Even function: `COS(-x) = COS(x)`",
                                "Returns NULL if input is NULL"}),
            }))
            .examples({
                ex("COS(0e0)", "1e0", dbl("1.0"), "Cosine of 0 radians is 1"),
                ex("COS(3.141592653589793e0)", "-1e0", dbl("-1.0"), "Cosine of \u03c0 radians is -1"),
                ex("COS(1.5707963267948966e0)", "6.123233995736766e-17",
                   dbl("0.00000000000000006123233995736766"), "Cosine of \u03c0/2 radians is ~0"),
                ex("COS(6.283185307179586e0)", "1e0", dbl("1.0"), "Cosine of 2\u03c0 radians is 1"),
                ex("COS(-1.5707963267948966e0)", "6.123233995736766e-17",
                   dbl("0.00000000000000006123233995736766"), "Even function: COS(-\u03c0/2) = COS(\u03c0/2)"),
            });
    });

    m.add("cosh_function", [] {
        return unary_double("COSH", C::MATH__HYPERBOLIC)
            .doc(FunctionDoc::create({
                .description = "Returns the hyperbolic cosine of a number.",
                .display_order = 100,
                .signatures = {doc_signature({param("number", "T", "Any real number (DOUBLE)")},
                                             returns("DOUBLE", "Hyperbolic cosine result (always >= 1)"))},
                .notes = block({"Definition: `COSH(x) = (e^x + e^(-x)) / 2`", "Always returns values >= 1",
                                "`COSH(0) = 1`", "Even function: `COSH(-x) = COSH(x)`",
                                "Grows exponentially for large |x|",
                                "Related to regular cosine but for hyperbolic geometry",
                                "Returns NULL if input is NULL"}),
            }))
            .examples({
                ex("COSH(0e0)", "1e0", dbl("1.0"), "Hyperbolic cosine of 0 is 1"),
                ex("COSH(1e0)", "1.5430806348152437e0", dbl("1.5430806348152437"), "Hyperbolic cosine of 1"),
                ex("COSH(-1e0)", "1.5430806348152437e0", dbl("1.5430806348152437"),
                   "Even function: COSH(-1) = COSH(1)"),
                ex("COSH(2e0)", "3.7621956910836314e0", dbl("3.7621956910836314"), "Hyperbolic cosine of 2"),
            });
    });

    m.add("sin_function", [] {
        return unary_double("SIN", C::MATH__TRIGONOMETRIC)
            .doc(FunctionDoc::create({
                .description = "Returns the sine of an angle in radians.",
                .display_order = 200,
                .signatures = {doc_signature({param("radians", "T", "Angle in radians (DOUBLE)")},
                                             returns("DOUBLE", "Sine value (between -1 and 1)"))},
                .notes = block({"Input angle must be in radians (use RADIANS() to convert from degrees)",
                                "Returns values in the range [-1, 1]",
                                "`SIN(0) = 0`, `SIN(\u03c0/2) = 1`, `SIN(\u03c0) = 0`, `SIN(3\u03c0/2) = -1`",
                                "Period of 2\u03c0: `SIN(x) = SIN(x + 2\u03c0)`", "Odd function: `SIN(-x) = -SIN(x)`",
                                "Returns NULL if input is NULL"}),
            }))
            .examples({
                ex("SIN(0e0)", "0e0", dbl("0.0"), "Sine of 0 radians is 0"),
                ex("SIN(1.5707963267948966e0)", "1e0", dbl("1.0"), "Sine of \u03c0/2 radians is 1"),
                ex("SIN(0.7853981633974483e0)", "0.7071067811865476e0", dbl("0.7071067811865475"),
                   "Sine of \u03c0/4 radians"),
                ex("SIN(0.5235987755982988e0)", "0.49999999999999994e0", dbl("0.49999999999999994"),
                   "Sine of \u03c0/6 radians is ~0.5"),
            });
    });

    m.add("sinh_function", [] {
        return unary_double("SINH", C::MATH__HYPERBOLIC)
            .doc(FunctionDoc::create({
                .description = "Returns the hyperbolic sine of a number.",
                .display_order = 200,
                .signatures = {doc_signature({param("number", "T", "Any real number (DOUBLE)")},
                                             returns("DOUBLE", "Hyperbolic sine result"))},
                .notes = block({"Definition: `SINH(x) = (e^x - e^(-x)) / 2`", "`SINH(0) = 0`",
                                "Odd function: `SINH(-x) = -SINH(x)`", "Grows exponentially for large |x|",
                                "Related to regular sine but for hyperbolic geometry",
                                "Can be positive or negative depending on input sign", "Returns NULL if input is NULL"}),
            }))
            .examples({
                ex("SINH(0e0)", "0e0", dbl("0.0"), "Hyperbolic sine of 0 is 0"),
                ex("SINH(1e0)", "1.1752011936438014e0", dbl("1.1752011936438014"), "Hyperbolic sine of 1"),
                ex("SINH(-1e0)", "-1.1752011936438014e0", dbl("-1.1752011936438014"),
                   "Odd function: SINH(-1) = -SINH(1)"),
                ex("SINH(2e0)", "3.626860407847019e0", dbl("3.6268604078470186"), "Hyperbolic sine of 2"),
            });
    });

    m.add("tan_function", [] {
        return unary_double("TAN", C::MATH__TRIGONOMETRIC)
            .doc(FunctionDoc::create({
                .description = "Returns the tangent of an angle in radians.",
                .display_order = 300,
                .signatures = {doc_signature({param("radians", "T", "Angle in radians (DOUBLE)")},
                                             returns("DOUBLE", "Tangent value"))},
                .notes = block({"Input angle must be in radians (use RADIANS() to convert from degrees)",
                                "Definition: `TAN(x) = SIN(x) / COS(x)`",
                                "`TAN(0) = 0`, `TAN(\u03c0/4) = 1`, `TAN(\u03c0) = 0`",
                                "Undefined (infinite) at odd multiples of \u03c0/2",
                                "Period of \u03c0: `TAN(x) = TAN(x + \u03c0)`", "Odd function: `TAN(-x) = -TAN(x)`",
                                "Returns NULL if input is NULL"}),
            }))
            .examples({
                ex("TAN(0e0)", "0e0", dbl("0.0"), "Tangent of 0 radians is 0"),
                ex("TAN(0.7853981633974483e0)", "0.9999999999999999e0", dbl("0.9999999999999999"),
                   "Tangent of \u03c0/4 radians is ~1"),
                ex("TAN(0.5235987755982988e0)", "0.5773502691896256e0", dbl("0.5773502691896256"),
                   "Tangent of \u03c0/6 radians"),
                ex("TAN(-0.7853981633974483e0)", "-0.9999999999999999e0", dbl("-0.9999999999999999"),
                   "Odd function: TAN(-\u03c0/4) = -TAN(\u03c0/4)"),
            });
    });

    m.add("tanh_function", [] {
        return unary_double("TANH", C::MATH__HYPERBOLIC)
            .doc(FunctionDoc::create({
                .description = "Returns the hyperbolic tangent of a number.",
                .display_order = 300,
                .signatures = {doc_signature({param("number", "T", "Any real number (DOUBLE)")},
                                             returns("DOUBLE", "Hyperbolic tangent result (between -1 and 1)"))},
                .notes = block({"Definition: `TANH(x) = SINH(x) / COSH(x) = (e^x - e^(-x)) / (e^x + e^(-x))`",
                                "Returns values in the range (-1, 1)", "`TANH(0) = 0`",
                                "Odd function: `TANH(-x) = -TANH(x)`", "Approaches 1 as x approaches infinity",
                                "Approaches -1 as x approaches negative infinity", "S-shaped (sigmoid) function",
                                "Returns NULL if input is NULL"}),
            }))
            .examples({
                ex("TANH(0e0)", "0e0", dbl("0.0"), "Hyperbolic tangent of 0 is 0"),
                ex("TANH(1e0)", "0.7615941559557649e0", dbl("0.7615941559557649"), "Hyperbolic tangent of 1"),
                ex("TANH(-1e0)", "-0.7615941559557649e0", dbl("-0.7615941559557649"),
                   "Odd function: TANH(-1) = -TANH(1)"),
                ex("TANH(2e0)", "0.9640275800758169e0", dbl("0.9640275800758169"), "Hyperbolic tangent of 2"),
                ex("TANH(5e0)", "0.9999092042625951e0", dbl("0.9999092042625951"),
                   "Approaches 1 for large positive values"),
            });
    });

    // ------------------------------------- constants and classification

    m.add("infinity_function", [] {
        return Fn("INFINITY")
            .category(C::MATH__CONSTANT)
            .sql("INFINITY()")
            .duckdb("'infinity'::DOUBLE")
            .bigquery("CAST('inf' AS FLOAT64)")
            // DataFusion has no INFINITY().
            .datafusion("CAST('infinity' AS DOUBLE)")
            .inference(I::STATIC)
            .signatures("-> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the floating-point representation of positive infinity.",
                .display_order = 300,
                .signatures = {doc_signature({}, returns("DOUBLE", "Positive infinity"))},
                .notes = block({"Represents positive infinity in floating-point arithmetic",
                                "Used in mathematical calculations involving limits", "Greater than any finite number",
                                "Infinity + any finite number = Infinity", "Infinity / finite number = Infinity"}),
            }))
            .examples({ex("IS_INFINITE(INFINITY())", "TRUE", typed(Value(true), T::BOOLEAN),
                               "Positive infinity is infinite")});
    });

    m.add("is_finite_function", [] {
        return Fn("IS_FINITE")
            .category(C::MATH__VALIDATION_MATH)
            .sql("IS_FINITE({{ jexpr(p('expr')) }})")
            .duckdb("isfinite({{ jexpr(p('expr')) }})")
            // BigQuery and DataFusion have no such function: a value is
            // finite when subtracting it from itself gives 0 (infinity and
            // NaN give NaN).
            .bigquery("NOT (IS_INF({{ jexpr(p('expr')) }}) OR IS_NAN({{ jexpr(p('expr')) }}))")
            .datafusion("(CAST({{ jexpr(p('expr')) }} AS DOUBLE) - CAST({{ jexpr(p('expr')) }} AS DOUBLE) = 0)")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("{numeric} -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns TRUE if a number is finite (not infinite and not NaN).",
                .signatures = {doc_signature({param("number", "T", "The number to check")},
                                             returns("BOOLEAN", "TRUE if finite, FALSE if infinite or NaN"))},
                .notes = block({"Returns TRUE for all regular numbers (positive, negative, zero)",
                                "Returns FALSE for positive infinity, negative infinity, and NaN",
                                "Returns NULL if input is NULL", "Useful for filtering out problematic floating-point values",
                                "Opposite of IS_INFINITE for infinity cases"}),
            }))
            .examples({
                ex("IS_FINITE(42.5)", "TRUE", typed(Value(true), T::BOOLEAN), "Regular number is finite"),
                ex("IS_FINITE(0.0)", "TRUE", typed(Value(true), T::BOOLEAN), "Zero is finite"),
                ex("IS_FINITE(INFINITY())", "FALSE", typed(Value(false), T::BOOLEAN), "Infinity is not finite"),
                ex("IS_FINITE(NAN())", "FALSE", typed(Value(false), T::BOOLEAN), "NaN is not finite"),
            });
    });

    m.add("is_infinite_function", [] {
        return Fn("IS_INFINITE")
            .category(C::MATH__VALIDATION_MATH)
            .sql("IS_INFINITE({{ jexpr(p('expr')) }})")
            .duckdb("isinf({{ jexpr(p('expr')) }})")
            .bigquery("IS_INF({{ jexpr(p('expr')) }})")
            // DataFusion has no isinf.
            .datafusion("(abs(CAST({{ jexpr(p('expr')) }} AS DOUBLE)) = CAST('infinity' AS DOUBLE))")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("{numeric} -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns TRUE if a number is infinite (positive or negative infinity).",
                .signatures = {doc_signature({param("number", "T", "The number to check")},
                                             returns("BOOLEAN", "TRUE if infinite, FALSE otherwise"))},
                .notes = block({"Returns TRUE for both positive and negative infinity",
                                "Returns FALSE for finite numbers, zero, and NaN", "Returns NULL if input is NULL",
                                "Useful for detecting overflow conditions", "Complement to IS_FINITE for infinity cases"}),
            }))
            .examples({
                ex("IS_INFINITE(42.5)", "FALSE", typed(Value(false), T::BOOLEAN), "Regular number is not infinite"),
                ex("IS_INFINITE(INFINITY())", "TRUE", typed(Value(true), T::BOOLEAN), "Positive infinity"),
                ex("IS_INFINITE(NAN())", "FALSE", typed(Value(false), T::BOOLEAN), "NaN is not infinite"),
            });
    });

    m.add("is_nan_function", [] {
        return Fn("IS_NAN")
            .category(C::MATH__VALIDATION_MATH)
            .sql("IS_NAN({{ jexpr(p('expr')) }})")
            .duckdb("isnan({{ jexpr(p('expr')) }})")
            .datafusion("isnan({{ jexpr(p('expr')) }})")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("{numeric} -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns TRUE if a value is NaN (Not a Number).",
                .signatures = {doc_signature({param("number", "T", "The value to check")},
                                             returns("BOOLEAN", "TRUE if NaN, FALSE otherwise"))},
                .notes = block({"Returns TRUE only for NaN values", "Returns FALSE for finite numbers, zero, and infinities",
                                "Returns NULL if input is NULL",
                                "NaN results from invalid operations like SQRT(-1) or 0.0/0.0",
                                "NaN is not equal to anything, including itself",
                                "Useful for detecting invalid calculation results"}),
            }))
            .examples({
                ex("IS_NAN(42.5)", "FALSE", typed(Value(false), T::BOOLEAN), "Regular number is not NaN"),
                ex("IS_NAN(INFINITY())", "FALSE", typed(Value(false), T::BOOLEAN), "Infinity is not NaN"),
                ex("IS_NAN(NAN())", "TRUE", typed(Value(true), T::BOOLEAN), "NaN value"),
                ex("IS_NAN(0.0)", "FALSE", typed(Value(false), T::BOOLEAN), "Zero is not NaN"),
            });
    });

    m.add("nan_function", [] {
        return Fn("NAN")
            .category(C::MATH__CONSTANT)
            .sql("NAN()")
            .duckdb("'NaN'::DOUBLE")
            .bigquery("CAST(IEEE_DIVIDE(0,0) AS FLOAT64)")
            // DataFusion has no NAN().
            .datafusion("CAST('NaN' AS DOUBLE)")
            .inference(I::STATIC)
            .signatures("-> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the floating-point representation of NaN (Not a Number).",
                .display_order = 400,
                .signatures = {doc_signature({}, returns("DOUBLE", "NaN (Not a Number)"))},
                .notes = block({"Represents an undefined or unrepresentable value",
                                "Results from invalid operations like SQRT(-1) or 0.0/0.0",
                                "NaN is not equal to any value, including itself",
                                "Any arithmetic operation with NaN results in NaN",
                                "Used to represent missing or invalid numeric data"}),
            }))
            .examples({ex("IS_NAN(NAN())", "TRUE", typed(Value(true), T::BOOLEAN), "NaN value")});
    });

    // ------------------------------------------------------ base conversion

    m.add("from_base_function", [] {
        return Fn("FROM_BASE")
            .category(C::MATH__BASE_CONVERSION)
            .sql("FROM_BASE({{ jexpr(p('expr')) }}, {{ jexpr(p('base')) }})")
            // DuckDB has no FROM_BASE: the digits (0-9, then A-Z in either
            // case, after an optional minus sign) folded from the left;
            // a base outside 2 to 36 or a digit not below the base gives NULL.
            .duckdb("{% set s = jexpr(p('expr')) %}{% set b = jexpr(p('base')) %}"
                    "CASE WHEN {{ b }} BETWEEN 2 AND 36 AND regexp_full_match({{ s }}, '-?[0-9A-Za-z]+') "
                    "AND list_bool_and(list_transform(string_split(upper(ltrim({{ s }}, '-')), ''), "
                    "lambda __vl_digit: position(__vl_digit IN '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ') <= {{ b }})) "
                    "THEN (CASE WHEN starts_with({{ s }}, '-') THEN -1 ELSE 1 END) * "
                    "list_reduce(list_transform(string_split(upper(ltrim({{ s }}, '-')), ''), "
                    "lambda __vl_digit: CAST(position(__vl_digit IN '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ') - 1 AS "
                    "BIGINT)), lambda __vl_value, __vl_digit: __vl_value * {{ b }} + __vl_digit) END")
            // DataFusion has neither the function nor a fold to write it with.
            .datafusion(not_supported)
            .positions({"expr", "base"})
            .inference(I::STATIC)
            .signatures("VARCHAR, BIGINT -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the decimal (base 10) equivalent of a number from a specified base.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("number_string", "VARCHAR", "String representation of the number in the source base"),
                     param("base", "BIGINT", "The base to convert from (2-36)")},
                    returns("BIGINT", "The decimal (base 10) equivalent"))},
                .notes = block({"Supports bases from 2 (binary) to 36", "For bases > 10, uses letters A-Z for digits 10-35",
                                "Case-insensitive for letter digits", "Returns NULL if number_string is NULL or invalid",
                                "Useful for converting binary, octal, hexadecimal numbers"}),
            }))
            .examples({
                ex("FROM_BASE('1010', 2)", "10", typed(Value(10), T::BIGINT), "Binary to decimal"),
                ex("FROM_BASE('777', 8)", "511", typed(Value(511), T::BIGINT), "Octal to decimal"),
                ex("FROM_BASE('FF', 16)", "255", typed(Value(255), T::BIGINT), "Hexadecimal to decimal"),
                ex("FROM_BASE('CAFE', 16)", "51966", typed(Value(51966), T::BIGINT), "Hex word to decimal"),
            })
            .restrictions({RestrictionEnum::TRINO});
    });

    m.add("to_base_function", [] {
        return Fn("TO_BASE")
            .category(C::MATH__BASE_CONVERSION)
            .sql("TO_BASE({{ jexpr(p('expr')) }}, {{ jexpr(p('base')) }})")
            // DuckDB takes the base as an INTEGER only, and refuses a BIGINT;
            // it refuses a negative number where the query runs, which Trino
            // writes as its magnitude after a minus sign.
            .duckdb("CASE WHEN {{ jexpr(p('expr')) }} < 0 THEN '-' || TO_BASE(-({{ jexpr(p('expr')) }}), "
                    "CAST({{ jexpr(p('base')) }} AS INTEGER)) ELSE TO_BASE({{ jexpr(p('expr')) }}, "
                    "CAST({{ jexpr(p('base')) }} AS INTEGER)) END")
            .trino("UPPER(TO_BASE({{ jexpr(p('expr')) }}, {{ jexpr(p('base')) }}))")
            // DataFusion has no TO_BASE and nothing to write one with.
            .datafusion(not_supported)
            // BigQuery's FORMAT refuses a negative number in hexadecimal and
            // octal, and the binary digits are those of the magnitude: the
            // sign is written before the magnitude's digits.
            .bigquery("CONCAT(IF({{ jexpr(p('expr')) }} < 0, '-', ''), CASE {{ jexpr(p('base')) }}\n"
                      "            WHEN 16 THEN UPPER(FORMAT('%x', ABS({{ jexpr(p('expr')) }})))\n"
                      "            WHEN 8 THEN FORMAT('%o', ABS({{ jexpr(p('expr')) }}))\n"
                      "            WHEN 2 THEN (SELECT STRING_AGG(CAST(MOD(CAST(FLOOR(ABS({{ jexpr(p('expr')) }}) "
                      "/ POW(2, n)) AS INT64), 2) AS STRING), '' ORDER BY n DESC) FROM UNNEST(GENERATE_ARRAY(0, 63)) "
                      "AS n WHERE "
                      "POW(2, n) <= ABS({{ jexpr(p('expr')) }}) OR n = 0)\n"
                      "            END)")
            .positions({"expr", "base"})
            .inference(I::PARTIAL)
            .signatures("BIGINT, BIGINT -> VARCHAR")
            .doc(FunctionDoc::create({
                .description = "Returns the string representation of a decimal number in a specified base.",
                .display_order = 200,
                .signatures = {doc_signature({param("decimal_number", "BIGINT", "The decimal (base 10) number to convert"),
                                              param("base", "BIGINT", "The target base (2-36)")},
                                             returns("VARCHAR", "String representation in the target base"))},
                .notes = block({"Supports bases from 2 (binary) to 36", "For bases > 10, uses letters A-Z for digits 10-35",
                                "Returns uppercase letters for bases > 10", "Returns NULL if decimal_number is NULL",
                                "Useful for converting to binary, octal, hexadecimal"}),
            }))
            .examples({
                ex("TO_BASE(10, 2)", "'1010'", typed("1010", T::VARCHAR), "Decimal to binary"),
                ex("TO_BASE(255, 16)", "'FF'", typed("FF", T::VARCHAR), "Decimal to hexadecimal"),
                ex("TO_BASE(511, 8)", "'777'", typed("777", T::VARCHAR), "Decimal to octal"),
                ex("TO_BASE(42, 2)", "'101010'", typed("101010", T::VARCHAR), "42 in binary"),
            });
    });
}

}  // namespace velmora::catalogue
