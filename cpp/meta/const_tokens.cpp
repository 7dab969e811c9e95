/*
 * Turns a scanned text into an EvaluationPlan: one query that computes the CONST entries,
 * bind-keyset arguments and tokens, plus the text that is left once the blocks are cut and the
 * tokens renamed. Entries are collected in that order, and query_of joins their definitions and
 * names while noting which span of the query belongs to which entry, so that entry_at can lead an
 * error position back to its entry. Generated names are the link between the query and the
 * rewritten text: both must spell them alike, or the later lookup of the result finds nothing.
 * Overlaps are refused before anything else, because the single rewriting pass relies on disjoint
 * pieces.
 */
#include "meta/const_tokens.hpp"

#include <algorithm>
#include <unordered_set>

#include "meta/bind_keyset.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// The text of [begin, end) as one line: quoted texts as written, every run
// of white space and comments outside them one space, trimmed.
std::string one_line(const MetaScan& scan, size_t begin, size_t end) {
    const std::string_view s = scan.text();
    const std::vector<TextStretch>& stretches = scan.stretches();
    // The search lands on the first stretch that begins after `begin`; stepping back one covers a
    // range that starts inside a quoted text or comment, whose remainder must still be treated as
    // part of that stretch.
    auto stretch = std::upper_bound(stretches.begin(), stretches.end(), begin,
                                    [](size_t p, const TextStretch& st) { return p < st.begin; });
    if (stretch != stretches.begin() && std::prev(stretch)->end > begin) --stretch;
    std::string out;
    bool blank = false;
    for (size_t i = begin; i < end;) {
        if (stretch != stretches.end() && stretch->begin <= i) {
            const size_t stop = std::min(end, stretch->end);
            if (stretch->kind == TextStretch::COMMENT) {
                blank = true;
            } else {
                if (blank && !out.empty()) out += ' ';
                blank = false;
                out.append(s, i, stop - i);
            }
            i = stop;
            ++stretch;
            continue;
        }
        if (is_blank(s[i])) {
            blank = true;
        } else {
            if (blank && !out.empty()) out += ' ';
            blank = false;
            out += s[i];
        }
        ++i;
    }
    return out;
}

std::string trimmed_text(std::string_view s) { return std::string(strip_unicode_space(s)); }

struct Definition {
    size_t position;
    std::string text;
    std::string name;  // empty when the piece names nothing
};

// The definitions of a block: its content split at the commas of its own
// level, outside quoted texts and comments. Trailing empty pieces are
// dropped; a piece without ":=" names nothing.
std::vector<Definition> definitions_of(const MetaScan& scan, const ConstBlock& block) {
    const std::string_view s = scan.text();
    const std::vector<TextStretch>& stretches = scan.stretches();
    auto stretch = std::lower_bound(stretches.begin(), stretches.end(), block.body,
                                    [](const TextStretch& st, size_t p) { return st.begin < p; });
    std::vector<Definition> out;
    size_t piece = block.body, depth = 0, assignment = kNoPosition;
    // Ends the current piece at `end`, the offset of a comma or of the block's end, and resets the
    // assignment so that the next piece starts without a name. The position is moved past leading
    // blanks so that messages point at the first written character.
    auto close_piece = [&](size_t end) {
        Definition d{piece, one_line(scan, piece, end), ""};
        while (d.position < end && is_blank(s[d.position])) ++d.position;
        if (assignment != kNoPosition) d.name = one_line(scan, piece, assignment);
        out.push_back(std::move(d));
        assignment = kNoPosition;
    };
    for (size_t i = block.body; i < block.content_end;) {
        // Equality is enough here: the loop advances one byte at a time outside stretches and
        // jumps exactly to the end of each one, so it cannot step over a beginning.
        if (stretch != stretches.end() && stretch->begin == i) {
            i = (stretch++)->end;
            continue;
        }
        const char c = s[i];
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && depth > 0) --depth;
        // The first ":=" of a piece wins. In "x := f(a := 1)" the name is therefore "x", and the
        // inner assignment stays part of the expression.
        if (c == ':' && i + 1 < block.content_end && s[i + 1] == '=' && assignment == kNoPosition) assignment = i;
        if (c == ',' && depth == 0) {
            close_piece(i);
            piece = i + 1;
        }
        ++i;
    }
    close_piece(block.content_end);
    while (!out.empty() && out.back().text.empty()) out.pop_back();
    return out;
}

// Whatever is not ECHO counts as "literal", so callers must leave out BIND_KEYSET tokens first.
std::string mode_of(MetaToken::Kind kind) { return kind == MetaToken::ECHO ? "echo" : "literal"; }

// Appends the pieces joined by ", " to `out`, recording each piece's span
// and entry.
void append_joined(std::string& out, const std::vector<std::pair<const std::string*, size_t>>& pieces,
                   std::vector<std::tuple<size_t, size_t, size_t>>* spans) {
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (p) out += ", ";
        const size_t begin = out.size();
        out += *pieces[p].first;
        if (spans) spans->emplace_back(begin, out.size(), pieces[p].second);
    }
}

// Builds the query of the first `count` entries. Definitions are all kept, but a name is selected
// once, under the first entry that lists it. The pointers and views refer to strings inside
// `entries`, which must not change while this runs. A constant x := 1 followed by @echo(x) gives
// "WITH x := 1, x_TYPE := TYPEOF(x) SELECT x, x_TYPE".
std::string query_of(const std::vector<EvaluationEntry>& entries, size_t count,
                     std::vector<std::tuple<size_t, size_t, size_t>>* spans) {
    std::vector<std::pair<const std::string*, size_t>> definitions, names;
    std::unordered_set<std::string_view> selected;
    for (size_t e = 0; e < count; ++e) {
        for (const std::string& definition : entries[e].definitions) definitions.emplace_back(&definition, e);
        for (const std::string& name : entries[e].names)
            if (selected.insert(name).second) names.emplace_back(&name, e);
    }
    // A select list cannot be empty, so the empty string tells callers that there is nothing to
    // run.
    if (names.empty()) return "";
    std::string out;
    if (!definitions.empty()) {
        out = "WITH ";
        append_joined(out, definitions, spans);
        out += " ";
    }
    out += "SELECT ";
    append_joined(out, names, spans);
    return out;
}

}  // namespace

bool is_plain_name(std::string_view content) {
    if (content.empty()) return false;
    // The character functions need a non-negative argument, and a byte of a multibyte character
    // may be negative as a plain char.
    const auto head = static_cast<unsigned char>(content[0]);
    if (!(std::isalpha(head) || head == '_')) return false;
    return std::all_of(content.begin(), content.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // The bound keeps the name ASCII under whatever locale is set, and since it covers the
        // first byte too, the head check above need not repeat it.
        return b < 0x80 && (std::isalnum(b) || b == '_');
    });
}

std::string EvaluationEntry::described() const {
    switch (kind) {
        case CONSTANT: return "the CONST entry " + shown_text(text);
        case TOKEN: return "the token " + shown_text(text);
        case BIND_KEYSET_ARGUMENT: return "the @bind_keyset argument " + shown_text(text);
    }
    return shown_text(text);
}

std::vector<ConstBlockRecord> extract_const_blocks(const MetaScan& scan) {
    std::vector<ConstBlockRecord> out;
    for (const ConstBlock& block : scan.const_blocks())
        out.push_back({block.start, block.end, trimmed_text(scan.comments_blanked(block.body, block.content_end))});
    return out;
}

std::vector<AtTokenRecord> extract_at_tokens(const MetaScan& scan) {
    std::vector<AtTokenRecord> out;
    for (const MetaToken& token : scan.tokens())
        if (token.kind != MetaToken::BIND_KEYSET)
            out.push_back({token.start, token.close + 1,
                           std::string(scan.text().substr(token.open + 1, token.close - token.open - 1)),
                           mode_of(token.kind)});
    return out;
}

std::string EvaluationPlan::query_of_entries(size_t count) const {
    return query_of(entries, std::min(count, entries.size()), nullptr);
}

// Takes the last span that begins at or before the offset. The end is inclusive, so an error
// reported just behind a piece still counts for it: with spans 5 to 11 and 13 to 30, offset 11
// belongs to the first and offset 12 to none.
size_t EvaluationPlan::entry_at(size_t query_offset) const {
    auto after = std::upper_bound(spans.begin(), spans.end(), query_offset,
                                  [](size_t p, const std::tuple<size_t, size_t, size_t>& s) { return p < std::get<0>(s); });
    if (after == spans.begin()) return kNoPosition;
    const auto& [begin, end, entry] = *std::prev(after);
    return query_offset <= end ? entry : kNoPosition;
}

EvaluationPlan process_const_blocks_and_tokens(const MetaScan& scan, const TextOrigin& origin) {
    // Must come first: the replacements below are applied in one forward pass, which nested or
    // overlapping ranges would break.
    refuse_overlapping_tokens(scan, origin, true);
    const std::string_view text = scan.text();
    EvaluationPlan plan;

    // CONST definitions first: what the tokens compute may read them.
    for (const ConstBlock& block : scan.const_blocks())
        for (Definition& d : definitions_of(scan, block)) {
            EvaluationEntry entry{EvaluationEntry::CONSTANT, d.position, d.text, {d.text}, {}};
            if (!d.name.empty()) entry.names.push_back(std::move(d.name));
            plan.entries.push_back(std::move(entry));
        }

    // Shared by the arguments and the tokens below, so a repeated one adds no second definition.
    std::unordered_set<std::string> defined;  // generated names already defined
    for (const BindKeysetToken& token : bind_keyset_tokens(scan))
        for (size_t a = 0; a < token.extra_args.size(); ++a) {
            const std::string& argument = token.extra_args[a];
            const std::string name = bind_keyset_arg_key(argument);
            // The key depends on the argument's text alone, so an equal argument in another token
            // reads the same value and needs no entry of its own.
            if (!defined.insert(name).second) continue;
            const size_t start = token.extra_arg_starts[a];
            const std::string expression = one_line(scan, start, start + argument.size());
            plan.entries.push_back(
                {EvaluationEntry::BIND_KEYSET_ARGUMENT, start, argument, {name + " := " + expression}, {name}});
        }

    struct Replacement {
        size_t start, end;
        std::string text;
    };
    std::vector<Replacement> replacements;
    for (const MetaToken& token : scan.tokens()) {
        if (token.kind == MetaToken::BIND_KEYSET) continue;
        const std::string_view written = text.substr(token.open + 1, token.close - token.open - 1);
        const std::string content = trimmed_text(written);
        EvaluationEntry entry{EvaluationEntry::TOKEN, token.start, token_text(scan, token), {}, {}};
        // A plain name is already defined elsewhere, so only its type is added and the token stays
        // in the text unchanged. The result row then holds the value under the very name the token
        // shows.
        if (is_plain_name(content)) {
            const std::string type = content + "_TYPE";
            if (defined.insert(type).second) entry.definitions.push_back(type + " := TYPEOF(" + content + ")");
            entry.names = {content, type};
        } else {
            // The hash is taken from the trimmed content, so @echo(a || b) and @literal(a || b)
            // share one generated name.
            const std::string name = "UNNAMED_" + alphanum_hash_of_text(content);
            const std::string type = name + "_TYPE";
            // Comments become blanks: a line comment would end the query.
            const std::string expression = one_line(scan, token.open + 1, token.close);
            // Written twice, one expression is defined once: a name defined
            // twice is refused by the evaluation.
            if (defined.insert(name).second) {
                entry.definitions.push_back(name + " := " + expression);
                entry.definitions.push_back(type + " := TYPEOF(" + expression + ")");
            }
            // The names are listed even when the definitions were skipped as duplicates; query_of
            // and the loop over select_variables drop the repeats.
            entry.names = {type, name};
            // The rewritten token contains just the generated name, so the later substitution
            // finds its value in the same way as for a plain name.
            replacements.push_back({token.start, token.close + 1, "@" + mode_of(token.kind) + "(" + name + ")"});
        }
        plan.entries.push_back(std::move(entry));
    }

    plan.query = query_of(plan.entries, plan.entries.size(), &plan.spans);
    std::unordered_set<std::string_view> selected;
    for (const EvaluationEntry& entry : plan.entries)
        for (const std::string& name : entry.names)
            if (selected.insert(name).second) plan.select_variables.push_back(name);

    // The token replacements and the CONST blocks cut out never overlap
    // (refused above): one pass puts the text together.
    for (const ConstBlock& block : scan.const_blocks()) replacements.push_back({block.start, block.end, ""});
    // Tokens and blocks were gathered separately, while the pass below copies the text between
    // neighbours and needs ascending starts.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
    std::string processed;
    processed.reserve(text.size());
    TextEdits edits;
    size_t from = 0;
    for (const Replacement& r : replacements) {
        processed.append(text, from, r.start - from);
        processed += r.text;
        // Offsets refer to the scanned text, not to the growing output. The collapsing of blank
        // lines works on `processed` and so gets its own TextEdits, to be applied after this one.
        edits.replace(r.start, r.end, r.text.size());
        from = r.end;
    }
    processed.append(text, from);
    TextEdits collapsed;
    plan.processed_text = collapse_blank_lines(processed, &collapsed);
    plan.edits = {std::move(edits), std::move(collapsed)};
    return plan;
}

}  // namespace velmora
