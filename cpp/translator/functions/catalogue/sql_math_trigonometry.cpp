// sql.math: trigonometric and hyperbolic functions.
#include "translator/functions/catalogue/sql_math_shared.hpp"

namespace velmora::catalogue::math {

// Registers ten trigonometric and hyperbolic SQL functions in the module it is given, each as a
// key paired with a lambda that captures nothing and builds the entry. Nine entries start from
// unary_double, which supplies the SQL text, argument position, inference mode and signature, so
// they add just documentation and examples; ATAN2 takes two arguments and spells out those parts
// itself. Entries stand in alphabetical order, while display_order carries a separate sequence
// that starts at 100 in each of the two categories. Reordering the code therefore leaves those
// numbers as they are, and a new entry needs a number that is free within its category.
void declare_trigonometry(CatalogueModule& m) {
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

    // Arcsine and arccosine of the same input add up to pi/2, which gives a quick check when
    // editing either set of examples: for 0.5 they are 0.5235987755982988 and 1.0471975511965976,
    // together about 1.5707963. Both ends of the result range are reachable, at inputs -1 and 1,
    // so the notes use closed brackets, unlike those of ATAN. The -0.5 example covers the sign:
    // the result is the negated result for 0.5.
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

    // The result range is open because pi/2 is a limit that no finite input reaches
    // mathematically, and for the same reason the input has no bounds. The last example expects
    // the arctangent of the rounded input as written, not of the exact root: 1.732050808 is about
    // 4.3e-10 above sqrt(3), the slope of the arctangent there is 1/(1+3) = 0.25, and so the
    // expected 1.0471975513043785 lies about 1.08e-10 above pi/3. Changing the digits of the input
    // means recomputing that value.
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

    // Built without unary_double, which knows a single position named expr. The order y, x has to
    // agree in the SQL text, the positions, the doc signature and the examples, because the call
    // takes the numerator first. Swapped arguments would go unnoticed in the first and third
    // examples, where y equals x; the second and fourth catch them, since (1, -1) gives 3*pi/4 =
    // 2.356194490192345 but (-1, 1) gives -pi/4. Dividing first would lose the quadrant: 1/-1 is
    // -1, whose plain arctangent is -pi/4 instead of 3*pi/4.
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

    // The examples at pi/2 expect a tiny non-zero number although the notes give the exact
    // mathematical 0. The double 1.5707963267948966 falls short of pi/2 by about 6.12e-17, and the
    // cosine near that point equals the shortfall, so 6.123233995736766e-17 is the correct answer
    // for that input. The expected value spells the same number out without an exponent, with
    // sixteen zeros between the point and the 6; losing or adding one changes it tenfold.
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

    // Filed under the hyperbolic category, so its display_order of 100 does not collide with the
    // 100 of COS. The argument is a plain number, not an angle, hence no advice about RADIANS() in
    // the notes. The expected values follow from the definition: for 1, (2.718282 + 0.367879) / 2
    // = 1.543081, and for 2, (7.389056 + 0.135335) / 2 = 3.762196. Input -1 merely swaps the two
    // terms of the sum, which is why it expects exactly the text of input 1.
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

    // Expected values are those of double arithmetic, not rounded textbook ones. The pi/6 example
    // gives 0.49999999999999994, the double just below 0.5, because the input is itself a rounded
    // pi/6. In the pi/4 example the two result texts end in 6 and 5: they are neighbouring doubles
    // on either side of sqrt(1/2), about 1.1e-16 apart.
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

    // Worked from the definition, input 1 gives (2.718282 - 0.367879) / 2 = 1.175201, and input 2
    // gives (7.389056 - 0.135335) / 2 = 3.626860. For -1 the two terms trade places and the sign
    // flips. The two result texts for input 2 differ in their last digits, 3.626860407847019 and
    // 3.6268604078470186, which are adjacent doubles.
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

    // The pi/4 example expects 0.9999999999999999 because the input lies about 3.1e-17 below pi/4
    // and the tangent rises there with slope 2, so the true result is about 6.1e-17 under 1 and
    // rounds to the next double down. The negative example mirrors it digit for digit. None of the
    // examples sits at a pole: pi/2 has no exact double, so a call there would yield a huge finite
    // number, about 1.6e16, that depends on the rounding of the input.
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

    // The values can be checked against the two entries it is defined from: for 2, 3.626860 /
    // 3.762196 = 0.964028. The example at 5 shows how fast the curve flattens, since the gap to 1
    // is close to 2*e^(-10), about 0.00009, which leaves 0.99991.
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
}

}  // namespace velmora::catalogue::math
