// The declared signatures of one library function, in declaration order,
// indexed for the call matcher of type inference.
//
// A signature lists one type family per parameter position and then the
// result family. A call fits a signature when, position by position up to the
// end of the shorter of the two, each argument family fits the signature's:
// equal families fit, a GUESS position takes any argument, and a VARCHAR
// argument fits a SQLSOURCE position (not the reverse). The first fitting
// signature in declaration order is the match.
//
// The index holds, per position and argument family, the set of signatures
// that take that family there (signatures shorter than the position take
// everything), so a match is one intersection of bit sets per argument,
// however many signatures a function declares.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

struct Signature {
    std::vector<DataTypeEnum> params;
    DataTypeEnum result = DataTypeEnum::UNSPECIFIED;
    // The options the declaration maps the signature to (an empty dict in
    // every catalogue entry).
    Value options = Value::dict();

    // The declaration's key: the parameter families, then the result family,
    // as a tuple of members.
    Value key() const;
};

class SignatureTable {
public:
    SignatureTable() = default;
    // A signature whose families repeat an earlier one replaces its options
    // and keeps the earlier place, as a mapping keeps a key.
    explicit SignatureTable(const std::vector<Signature>& signatures);

    // Reads a declaration's mapping: tuple of DataTypeEnum members (at least
    // the result) -> option mapping. A value that is no dict is a TypeError
    // naming "dict"; so is a key or an option that is malformed.
    static SignatureTable from_value(const Value& mapping, std::string_view owner);
    // The mapping again, in declaration order, each options dict a fresh copy.
    Value to_value() const;

    const std::vector<Signature>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    // The place of the first signature that a call with these argument
    // families fits; an argument whose family is not a member (unset)
    // fits only GUESS positions.
    std::optional<size_t> first_match(const std::vector<std::optional<DataTypeEnum>>& argument_families) const;

    friend bool operator==(const SignatureTable& a, const SignatureTable& b);

private:
    void build_index();
    const uint64_t* row(size_t position, size_t family_slot) const;

    std::vector<Signature> entries_;
    size_t positions_ = 0;  // the most parameters of any signature
    size_t words_ = 0;      // 64-bit words per bit set
    std::vector<uint64_t> index_;
};

// Every combination of one family per slot, in order (the last slot varies
// fastest), the last slot being the result family, for which `constraint`
// holds (all of them without one). DataTypeEnum::EMPTY among a slot's
// alternatives marks an argument that may be left out; it stays in the
// signatures as the family of the omitted argument. More than a million
// combinations is the ApplicationException "TOO-MANY-SIGNATURES".
using SignatureConstraint = std::function<bool(const std::vector<DataTypeEnum>& inputs, DataTypeEnum output)>;
SignatureTable generate_signatures(const std::vector<std::vector<DataTypeEnum>>& slots,
                                   const SignatureConstraint& constraint = nullptr);

}  // namespace velmora
