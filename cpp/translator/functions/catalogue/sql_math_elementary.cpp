// sql.math: sign and absolute value, rounding, powers, roots and logarithms.
#include "translator/functions/catalogue/sql_math_shared.hpp"

namespace velmora::catalogue::math {

// Registers the elementary math functions of the SQL catalogue, one entry per function, by handing
// the module a name and a lambda that builds the full definition. A definition joins a default SQL
// template, optional templates for single dialects, the accepted type signatures, user
// documentation and worked examples. The lambdas capture nothing, so no entry depends on another
// or on locals of this call. Names listed in positions are the ones the templates look up through
// p(), so the two must change together. Entries stand in alphabetical order here, while
// display_order ranks them within their category, which is why the same numbers recur across
// categories.
void declare_elementary(CatalogueModule& m) {
    // ------------------------------------------------- sign, abs, rounding

    m.add("abs_function", [] {
        // Each numeric type maps to itself, so the result is never widened: a TINYINT argument
        // yields a TINYINT. The smallest value of a signed integer type therefore has no
        // counterpart in its own result type; -128 as TINYINT would need 128, while that range
        // ends at 127. A new numeric type needs its own signature line here. Every example states
        // the expected result twice, once as SQL text and once as a typed value (big for whole
        // numbers, dbl for doubles), and both must agree.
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

    // Starts from the shared unary_double builder, given only the SQL name and the category, and
    // then adds documentation and examples; no template or signature is set here. The example with
    // -8.0e0 giving -2.0e0 matters most, because it pins down that negative input has a real cube
    // root. Rewriting the function as a power of one third would not keep that, since a negative
    // base with a fractional exponent has no real result in ordinary floating-point POW.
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

    // The only signature takes DOUBLE and promises BIGINT, so the template casts the rounded
    // value, as engines commonly return a floating-point number from CEIL. The cast has to stay
    // outside the call: 2.1 becomes 3.0 and then 3, whereas casting first would drop the fraction
    // and leave CEIL with 2. Negative input moves towards zero, so -2.9 gives -2. A DOUBLE can
    // hold values far beyond the BIGINT range of roughly 9.22e18 on either side, and for those the
    // outcome is decided by the engine's cast.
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

    // Built on unary_double like the other one-argument DOUBLE functions, with no template for a
    // single dialect. The example inputs are the doubles nearest to fractions and multiples of pi,
    // written with all their digits, because a shortened literal such as 3.14 would give about
    // 179.9 instead of 180.0. In the texts, the escape for pi takes exactly four hex digits, so
    // characters that follow it directly, as in the "/2" of the example labels, are not swallowed
    // by it.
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

    // A constant without arguments: positions is not called and the signature has nothing left of
    // the arrow. The value is computed by the engine as EXP(1) instead of being written out as a
    // literal, so no dialect needs a constant function of its own. The DataFusion template of LOG
    // compares its base with the same EXP(1) expression, so changing the text here can stop
    // LOG(E(), x) from reaching its natural logarithm branch there.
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

    // Uses the unary_double builder and adds only documentation and examples. The examples cover
    // zero, one, a negative and a fractional exponent: EXP(-1) is 1 / 2.71828..., or about
    // 0.36788, and EXP(0.5) is the square root of e, about 1.64872. Expected values carry enough
    // digits to identify one particular double, so they should not be shortened. The result leaves
    // the finite DOUBLE range once the exponent passes roughly 709.78.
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

    // Mirrors the CEIL entry with the rounding direction reversed, including the outer cast that
    // turns the floating-point result into the promised BIGINT. For negative input the result
    // moves away from zero: -2.1 becomes -3.0 and then -3. This is what separates it from
    // TRUNCATE, which gives -2 for the same input, so the negative examples are the ones that
    // would expose a mix-up of the two. For positive input both functions agree, as with 2.9
    // giving 2.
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

    // Takes its SQL name and category through unary_double and has no dialect template of its own.
    // The examples can be checked against each other: LN(100) is twice LN(10), 2 x 2.302585 =
    // 4.605170, and LN(0.5) is negative because the argument lies below 1. The base is fixed at e;
    // a logarithm with a chosen base belongs to the LOG entry, whose fallback branch for
    // DataFusion divides two LN values.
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

    // The base comes first in positions, in the signature and in the default template, so LOG(2,
    // 8) means log base 2 of 8. For DataFusion a CASE picks log10, log2 or ln when the base is 10,
    // 2 or e, and otherwise divides: LOG(3, 27) is LN(27) / LN(3), 3.2958 / 1.0986 = 3. The
    // dedicated functions avoid the rounding of a quotient, where LN(1000) / LN(10) can land just
    // below 3. A NULL base matches no WHEN, falls to ELSE and yields NULL. Both argument texts are
    // pasted in four times.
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

    // Like E, this takes no arguments, so it has neither positions nor anything left of the arrow
    // in its signature. The default template calls the engine's own PI(). BigQuery gets ACOS(-1)
    // instead, which is the same number because the cosine of pi is -1. Both forms return a
    // DOUBLE, so the single signature holds for either of them.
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

    // The cast target is not fixed, as it is in CEIL, but filled in from identifier at rendering,
    // because the two signatures differ in result: POW(2, 3) has to be the BIGINT 8 and POW(2.0e0,
    // -2.0e0) the DOUBLE 0.25. A fractional result needs the DOUBLE signature, since 0.25 has no
    // BIGINT form. The operator form names the same "expr" and "power" as positions and the
    // template, so a rename must cover all three. The documentation calls them base and exponent,
    // which does not affect rendering. POWER is registered as an alias.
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

    // The counterpart of DEGREES, also built on unary_double. The examples pass plain integers
    // such as 180 although the results are DOUBLE, so besides the conversion they exercise
    // whole-number arguments. Each expected value is degrees x pi / 180: for 30 that is 30 x
    // 3.14159 / 180 = 0.523599. RADIANS(180) returns the very double that the PI entry lists as
    // its expected value.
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

    // The number of places is optional, which the signature expresses with EMPTY as an alternative
    // to BIGINT. The template's condition encloses the comma together with the argument, so
    // ROUND(2.4e0) renders with one argument and no dangling comma, while ROUND(123.456e0, 2)
    // renders both. With two places, 123.456 becomes 123.46; with -1 it is rounded to tens, giving
    // 120.0. Unlike CEIL, FLOOR and TRUNCATE, the result stays DOUBLE and is not cast, since
    // decimals may remain. The DuckDB template repeats the same condition, so a change to one must
    // be made in both.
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

    // All three templates cast to a 64-bit integer, because the sign of a DOUBLE may come back as
    // a floating-point number while the signature promises BIGINT: -10.5 gives -1.0 and then -1.
    // They differ only in spelling. DataFusion names the function signum, and BigQuery's template
    // uses INT64, its native name for the 64-bit integer type. The other dialects fall back to the
    // default template, so a change to the result type has to be repeated in each of the three.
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

    // Another unary_double entry with documentation and examples only. Most examples are perfect
    // squares, whose roots are exact in floating point, so 25.0 must give precisely 5.0. The root
    // of 2 is irrational, and its expected value 1.4142135623730951 is the nearest double, which a
    // square root following IEEE 754 returns. Keep all its digits, because a shorter literal would
    // denote a different double.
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

    // Truncation happens before the cast on purpose of the result: a cast alone may round, as it
    // does in DuckDB and BigQuery, and would turn 2.9 into 3 instead of 2. The default template
    // spells the function TRUNCATE, and three dialects replace it with TRUNC around the same
    // argument and cast. The fraction is dropped towards zero, so -2.9 gives -2, where FLOOR gives
    // -3. As with CEIL and FLOOR, the BIGINT result limits the usable input to the 64-bit range.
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
}

}  // namespace velmora::catalogue::math
