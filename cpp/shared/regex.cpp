// Wraps PCRE2 in its 8-bit form, so the offsets kept in a Match are byte offsets into UTF-8 text.
// The constructor compiles the pattern once; match, search and for_each_match all go through run,
// which copies PCRE2's offsets into a Match. find_all and replace_all are built on for_each_match.
// A Match only views its subject, so the subject's text must outlive it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "shared/regex.hpp"

#include <pcre2.h>

#include "shared/errors.hpp"

namespace velmora {

struct Regex::Impl {
    pcre2_code* code = nullptr;
    uint32_t groups = 0;  // capture groups, fixed once compiled
    // When compilation fails, `code` is still null as the constructor throws and the finished
    // `impl_` member is destroyed.
    ~Impl() {
        if (code) pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern, unsigned flags) : impl_(std::make_unique<Impl>()) {
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (flags & IGNORECASE) options |= PCRE2_CASELESS;
    if (flags & DOTALL) options |= PCRE2_DOTALL;
    if (flags & MULTILINE) options |= PCRE2_MULTILINE;
    int err = 0;
    PCRE2_SIZE offset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &err,
                                &offset, nullptr);
    if (!impl_->code) {
        PCRE2_UCHAR buf[256];
        pcre2_get_error_message(err, buf, sizeof buf);
        throw ValueError(std::string(reinterpret_cast<char*>(buf)) + " at position " + std::to_string(offset));
    }
    // The result is ignored on purpose: without compiled code, pcre2_match falls back to the
    // interpreter.
    pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);
    pcre2_pattern_info(impl_->code, PCRE2_INFO_CAPTURECOUNT, &impl_->groups);
}

// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// An unset group and one that matched nothing both give an empty string; has_group tells them
// apart.
std::string Regex::Match::group(size_t i) const {
    if (!has_group(i)) return {};
    return std::string(subject.substr(spans[i].first, spans[i].second - spans[i].first));
}

std::optional<Regex::Match> Regex::run(std::string_view subject, size_t pos, bool anchored, bool checked) const {
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
        pcre2_match_data_create_from_pattern(impl_->code, nullptr), &pcre2_match_data_free);
    uint32_t options = (anchored ? PCRE2_ANCHORED : 0) | (checked ? PCRE2_NO_UTF_CHECK : 0);
    auto subject_units = reinterpret_cast<PCRE2_SPTR>(subject.data());
    int rc = pcre2_match(impl_->code, subject_units, subject.size(), pos, options, md.get(), nullptr);
    // The compiled matcher keeps its backtracking state on a small fixed
    // stack that a long repeated group outgrows; the interpreter keeps it on
    // the heap and finds the same match.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(impl_->code, subject_units, subject.size(), pos, options | PCRE2_NO_JIT, md.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
    // Other negative codes, such as the one for invalid UTF-8 in the subject, are errors and not a
    // missing match.
    if (rc < 0) throw ValueError("regular expression match failed with code " + std::to_string(rc));
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    Match m;
    m.subject = subject;
    m.spans.reserve(impl_->groups + 1);
    for (uint32_t i = 0; i <= impl_->groups; ++i) {
        // `rc` is one more than the highest group that was set. For (a)|(b) on "a" it is 2, so
        // group 2 fails the first test; on "b" it is 3 and group 1 is caught by PCRE2_UNSET.
        bool set = i < static_cast<uint32_t>(rc) && ov[2 * i] != PCRE2_UNSET;
        m.spans.emplace_back(set ? ov[2 * i] : std::string_view::npos, set ? ov[2 * i + 1] : std::string_view::npos);
    }
    return m;
}

std::optional<Regex::Match> Regex::match(std::string_view subject, size_t pos) const { return run(subject, pos, true); }

std::optional<Regex::Match> Regex::search(std::string_view subject, size_t pos) const {
    return run(subject, pos, false);
}

void Regex::for_each_match(std::string_view subject, const std::function<void(const Match&)>& fn) const {
    size_t pos = 0;
    bool checked = false;
    // The subject's UTF-8 is validated by the first search only: validating
    // it again for every match would make the scan quadratic.
    while (pos <= subject.size()) {
        auto m = run(subject, pos, false, checked);
        if (!m) break;
        checked = true;
        size_t s = m->start(), e = m->end();
        fn(*m);
        if (e == s) {
            // An empty match: step over one whole character.
            if (e >= subject.size()) break;
            // For a two-byte character at 0, `pos` becomes 1, which is a continuation byte, and
            // then 2. With the UTF check off, a search must start on a character boundary.
            pos = e + 1;
            while (pos < subject.size() && (static_cast<unsigned char>(subject[pos]) & 0xC0) == 0x80) ++pos;
        } else {
            pos = e;
        }
    }
}

std::vector<Regex::Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> out;
    for_each_match(subject, [&](const Match& m) { out.push_back(m); });
    return out;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    return replace_each(subject, [&](const Match&) { return std::string(replacement); });
}

}  // namespace velmora
