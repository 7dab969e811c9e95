// Numbers read from text as the host reads them, and integers beyond the 64
// bits of the engine's Value.
//
// The engine never computes with a wide integer; it keeps its exact value so
// that what the user wrote reaches the host and the generated SQL unchanged.
// Inside the engine such an integer is a BigInteger object (its decimal
// text), printed, written as JSON and handed to the host as an integer. An
// integer the host passes in that does not fit 64 bits travels as a host
// object, which wide_integer_digits recognises too.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

class BigInteger final : public Object {
public:
    // `digits`: an optional "-" and decimal digits without leading zeros.
    explicit BigInteger(std::string digits) : digits_(std::move(digits)) {}
    const std::string& digits() const { return digits_; }

    // The host's name and printed form of an integer.
    std::string type_name() const override { return "int"; }
    std::string repr() const override { return digits_; }
    bool equals(const Object& other) const override;
    size_t hash() const override;

private:
    std::string digits_;
};

// Reads a base-10 integer as the host's int() reads a text: surrounding
// whitespace, an optional sign, ASCII digits with single underscores between
// them. An int when it fits 64 bits, else a BigInteger; anything else is the
// ValueError "invalid literal for int() with base 10: '<text>'".
Value parse_integer_text(std::string_view text);

// Reads a decimal number as the host's float() reads a text: surrounding
// whitespace, a sign, digits (single underscores between them) with a
// fraction and an exponent, or inf, infinity and nan in any letter case;
// anything else is the ValueError "could not convert string to float: '<text>'".
double parse_float_text(std::string_view text);

// A number as SQL reads it in a query: an optional sign, digits with an
// optional fraction, an optional exponent; no blanks, no digit separators.
bool is_plain_number_text(std::string_view text);

// The decimal text of an integer too wide for 64 bits: a BigInteger, or a
// host integer travelling as an object. None for every other value.
std::optional<std::string> wide_integer_digits(const Value& v);

}  // namespace velmora
