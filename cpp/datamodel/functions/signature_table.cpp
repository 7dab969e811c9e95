/*
 * Turns a list of signatures into bit sets, so that matching a call is a few word-wide
 * intersections instead of a walk over the signatures. from_value and generate_signatures both end
 * in the vector constructor, which merges repeats and then calls build_index. Bit n stands for
 * entries_[n], so declaration order becomes bit order and the lowest surviving bit is the first
 * match. Code that changes entries_ must rebuild the index, or first_match answers for the old
 * list.
 */
#include "datamodel/functions/signature_table.hpp"

#include <bit>
#include <string>
#include <unordered_map>

#include "shared/deep_copy.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

namespace {

// Checked before the constraint filters anything, so it bounds the work done and not just the size
// of the result.
constexpr size_t kMaxCombinations = 1'000'000;

// Enumerator values are used directly as slot numbers, which relies on them running from 0 to this
// count minus one.
size_t family_count() { return enum_info<DataTypeEnum>().members.size(); }
// The index has one row per member and a last one for arguments whose
// family is not a member.
size_t family_slots() { return family_count() + 1; }

// GUESS is a wildcard only on the declared side: a GUESS argument fits a GUESS position and no
// other.
bool fits(DataTypeEnum argument, DataTypeEnum declared) {
    return argument == declared || declared == DataTypeEnum::GUESS ||
           (argument == DataTypeEnum::VARCHAR && declared == DataTypeEnum::SQLSOURCE);
}

[[noreturn]] void refuse(std::string_view owner, const std::string& what, const Value& got) {
    throw TypeError(std::string(owner) + " argument 'signatures' must be a dict of tuples of DataTypeEnum to dict, " +
                    what + ", not " + got.type_name());
}

}  // namespace

// Puts the result last, the order from_value expects, so a table written by to_value can be read
// back. The options are not part of the key.
Value Signature::key() const {
    ValueList items;
    items.reserve(params.size() + 1);
    for (DataTypeEnum p : params) items.push_back(enum_value(p));
    items.push_back(enum_value(result));
    return Value::tuple(std::move(items));
}

SignatureTable::SignatureTable(const std::vector<Signature>& signatures) {
    // The families of a signature as one text, to find a repeated one.
    std::unordered_map<std::string, size_t> placed;
    for (const Signature& s : signatures) {
        // One character per family with the result last, so signatures that differ only in their
        // result stay separate entries. first_match ignores the result, however, so of two entries
        // with equal parameters it can only return the earlier.
        std::string key;
        for (DataTypeEnum p : s.params) key.push_back(static_cast<char>(p));
        key.push_back(static_cast<char>(s.result));
        // emplace leaves an existing key alone and returns its place, which is how a repeat finds
        // the entry whose options it replaces.
        auto [at, fresh] = placed.emplace(std::move(key), entries_.size());
        if (fresh) entries_.push_back(s);
        else entries_[at->second].options = s.options;
    }
    build_index();
}

SignatureTable SignatureTable::from_value(const Value& mapping, std::string_view owner) {
    if (!mapping.is_dict()) refuse(owner, "a dict", mapping);
    std::vector<Signature> signatures;
    signatures.reserve(mapping.as_dict().size());
    for (const auto& [key, options] : mapping.as_dict().items()) {
        if (!key.is_tuple() || key.items().empty()) refuse(owner, "each key a non-empty tuple", key);
        Signature s;
        const ValueList& families = key.items();
        for (size_t i = 0; i < families.size(); ++i) {
            auto family = enum_from_value<DataTypeEnum>(families[i]);
            if (!family) refuse(owner, "each key holding DataTypeEnum members", families[i]);
            // The last family is the result; a one-element tuple therefore declares a signature
            // without parameters.
            if (i + 1 < families.size()) s.params.push_back(*family);
            else s.result = *family;
        }
        if (!options.is_dict()) refuse(owner, "each value a dict", options);
        s.options = options;
        signatures.push_back(std::move(s));
    }
    return SignatureTable(signatures);
}

Value SignatureTable::to_value() const {
    Value out = Value::dict();
    // The deep copy keeps edits to the returned mapping from reaching the options held in this
    // table.
    for (const Signature& s : entries_) out.as_dict().set(s.key(), velmora::deep_copy(s.options));
    return out;
}

// The index is one flat array ordered by position, then family slot, then word. With 2 words per
// set and 10 slots, position 1 and slot 3 start at (1 * 10 + 3) * 2 = 26.
const uint64_t* SignatureTable::row(size_t position, size_t family_slot) const {
    return index_.data() + (position * family_slots() + family_slot) * words_;
}

void SignatureTable::build_index() {
    positions_ = 0;
    for (const Signature& s : entries_) positions_ = std::max(positions_, s.params.size());
    // Rounds up to whole words: 64 signatures need 1 word, 70 need (70 + 63) / 64 = 2.
    words_ = (entries_.size() + 63) / 64;
    const size_t families = family_count();
    index_.assign(positions_ * family_slots() * words_, 0);
    for (size_t position = 0; position < positions_; ++position) {
        for (size_t n = 0; n < entries_.size(); ++n) {
            const Signature& s = entries_[n];
            const uint64_t bit = uint64_t{1} << (n % 64);
            // Points at the word holding bit n in the position's first row; adding f * words_
            // reaches the same word in the row of family f. Signature 69 is bit 5 of word 1.
            uint64_t* base = index_.data() + position * family_slots() * words_ + n / 64;
            // A signature without this position takes any argument there.
            const bool open = position >= s.params.size();
            for (size_t f = 0; f < families; ++f) {
                if (open || fits(static_cast<DataTypeEnum>(f), s.params[position])) base[f * words_] |= bit;
            }
            // The extra slot serves arguments without a known family. They can equal no declared
            // family, so only an open or GUESS position accepts them.
            if (open || s.params[position] == DataTypeEnum::GUESS) base[families * words_] |= bit;
        }
    }
}

std::optional<size_t> SignatureTable::first_match(
    const std::vector<std::optional<DataTypeEnum>>& argument_families) const {
    if (entries_.empty()) return std::nullopt;
    std::vector<uint64_t> candidates(words_, ~uint64_t{0});
    // Clears the bits beyond the last signature, which would otherwise survive as matches: for 70
    // signatures the last word becomes (1 << 6) - 1 = 63. A count divisible by 64 must skip this,
    // as the formula would give 0 and drop a full word of signatures.
    if (entries_.size() % 64) candidates.back() = (uint64_t{1} << (entries_.size() % 64)) - 1;
    // Past the longest signature every signature takes every argument.
    const size_t compared = std::min(argument_families.size(), positions_);
    for (size_t position = 0; position < compared; ++position) {
        const auto& family = argument_families[position];
        const uint64_t* accepting = row(position, family ? static_cast<size_t>(*family) : family_count());
        uint64_t any = 0;
        for (size_t w = 0; w < words_; ++w) any |= (candidates[w] &= accepting[w]);
        if (!any) return std::nullopt;
    }
    for (size_t w = 0; w < words_; ++w)
        if (candidates[w]) return w * 64 + static_cast<size_t>(std::countr_zero(candidates[w]));
    return std::nullopt;
}

// Order matters, because it decides which signature first_match returns. The index is derived from
// entries_ and needs no comparison.
bool operator==(const SignatureTable& a, const SignatureTable& b) {
    if (a.entries_.size() != b.entries_.size()) return false;
    for (size_t i = 0; i < a.entries_.size(); ++i) {
        const Signature &x = a.entries_[i], &y = b.entries_[i];
        if (x.params != y.params || x.result != y.result || x.options != y.options) return false;
    }
    return true;
}

SignatureTable generate_signatures(const std::vector<std::vector<DataTypeEnum>>& slots,
                                   const SignatureConstraint& constraint) {
    if (slots.empty()) throw ValueError("generate_signatures needs at least the result slot");
    size_t combinations = 1;
    for (const auto& alternatives : slots) {
        if (alternatives.empty()) return SignatureTable();
        // Dividing instead of multiplying keeps the check itself from overflowing. Slots of 1000
        // and 1000 pass with exactly 1,000,000; a further slot of 2 throws, as 1,000,000 >
        // 500,000.
        if (combinations > kMaxCombinations / alternatives.size())
            throw ApplicationException("TOO-MANY-SIGNATURES",
                                       "generate_signatures would make more than " +
                                           std::to_string(kMaxCombinations) + " signatures.");
        combinations *= alternatives.size();
    }
    std::vector<Signature> out;
    std::vector<size_t> choice(slots.size(), 0);
    std::vector<DataTypeEnum> inputs(slots.size() - 1);
    for (size_t made = 0; made < combinations; ++made) {
        for (size_t i = 0; i + 1 < slots.size(); ++i) inputs[i] = slots[i][choice[i]];
        const DataTypeEnum output = slots.back()[choice.back()];
        if (!constraint || constraint(inputs, output)) {
            Signature s;
            s.params = inputs;
            s.result = output;
            out.push_back(std::move(s));
        }
        // Next combination, the last slot turning fastest.
        for (size_t i = slots.size(); i-- > 0;) {
            // Works like an odometer. With slots of 2 and 3 alternatives, choice (0, 2) overflows
            // the last slot, resets it to 0 and carries, giving (1, 0). After the last combination
            // all slots wrap to 0, so the loop ends by its count.
            if (++choice[i] < slots[i].size()) break;
            choice[i] = 0;
        }
    }
    return SignatureTable(out);
}

}  // namespace velmora
