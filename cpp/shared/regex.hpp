// Regular expressions with the host language's semantics for the patterns the
// engine uses: Unicode-aware \w, \d and \s, and "$" that also matches before
// one final line feed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class Regex {
public:
    enum Flags : unsigned { NONE = 0, IGNORECASE = 1, DOTALL = 2, MULTILINE = 4 };

    // Throws ValueError when the pattern does not compile.
    explicit Regex(std::string_view pattern, unsigned flags = NONE);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    struct Match {
        // Byte offsets of the whole match and each group; unset groups are npos.
        std::vector<std::pair<size_t, size_t>> spans;
        std::string_view subject;
        std::string group(size_t i = 0) const;
        bool has_group(size_t i) const { return i < spans.size() && spans[i].first != std::string_view::npos; }
        size_t start(size_t i = 0) const { return spans[i].first; }
        size_t end(size_t i = 0) const { return spans[i].second; }
    };

    // Anchored at `pos` (the host's re.match).
    std::optional<Match> match(std::string_view subject, size_t pos = 0) const;
    // First match at or after `pos` (re.search).
    std::optional<Match> search(std::string_view subject, size_t pos = 0) const;
    // Every non-overlapping match, left to right (re.finditer).
    std::vector<Match> find_all(std::string_view subject) const;
    // Calls `fn` with each match find_all would give, without keeping them.
    void for_each_match(std::string_view subject, const std::function<void(const Match&)>& fn) const;
    // Replaces every match; `replacement` is literal text (re.sub with a plain string).
    std::string replace_all(std::string_view subject, std::string_view replacement) const;
    // Replaces every match by what `fn` returns for it.
    template <class Fn>
    std::string replace_each(std::string_view subject, Fn fn) const {
        std::string out;
        size_t last = 0;
        for_each_match(subject, [&](const Match& m) {
            out.append(subject.substr(last, m.start() - last));
            out += fn(m);
            last = m.end();
        });
        out.append(subject.substr(last));
        return out;
    }

private:
    // `checked`: the subject's UTF-8 was already validated.
    std::optional<Match> run(std::string_view subject, size_t pos, bool anchored, bool checked = false) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
