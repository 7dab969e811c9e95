// The layout documents of the formatter: small immutable nodes saying what
// text there is, where a line may break, which stretches stay on one line
// when they can and what is indented; `pretty_print` lays a document out
// within a line width.
//
// The layout is one greedy pass: a group is decided once, when the pass
// reaches it, by whether its contents fit flat from the current column. Each
// node knows its flat width from construction (its children's, summed), so
// the fit test takes constant time and a document lays out in time linear in
// its size however its groups nest.
//
// Every walk over a document (layout, measuring, equality, printing,
// release) uses an explicit stack: the depth of a document is bounded by
// memory only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/value.hpp"

namespace velmora::format {

enum class DocKind : uint8_t { Text, Line, SoftLine, HardLine, Concat, Group, Indent, Slot };

class DocNode;
using Doc = std::shared_ptr<const DocNode>;

// Spaces of indentation per Indent.
inline constexpr int64_t kIndentSize = 4;
// The deepest indentation a line gets. Calls nested in one another indent
// once per level when they break, so an unbounded indentation would make
// the text of a deep nesting grow with the square of its depth; no
// statement written by hand comes near this.
inline constexpr int64_t kMaxIndentation = 100 * kIndentSize;

class DocNode : public Object {
public:
    ~DocNode() override;
    DocNode(const DocNode&) = delete;
    DocNode& operator=(const DocNode&) = delete;

    DocKind kind() const { return kind_; }
    // Text: the text and its width in code points.
    const std::string& value() const { return value_; }
    int64_t width() const { return width_; }
    // Concat: the parts.
    const std::vector<Doc>& parts() const { return parts_; }
    // Group and Indent: the contents; a Slot: what was filled in (null until then).
    const Doc& contents() const { return contents_; }
    // Whether a Slot is inside (see expression_renderer.cpp).
    bool has_slot() const { return has_slot_; }
    // The width laid out flat; none when a HardLine is inside. A node that
    // holds a slot is measured when asked.
    std::optional<int64_t> flat_width() const;

    static constexpr std::string_view arg_label = "a Doc";
    std::string type_name() const override;
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override { return hash_; }

    // A slot's contents, set once by the renderer that made it.
    void fill(Doc contents) const;

protected:
    DocNode(DocKind kind, std::string value, std::vector<Doc> parts, Doc contents);

private:
    DocKind kind_;
    bool has_slot_ = false;
    int64_t width_ = 0;
    int64_t flat_width_ = 0;  // kNoFlatWidth: a HardLine is inside
    size_t hash_ = 0;
    std::string value_;
    std::vector<Doc> parts_;
    mutable Doc contents_;
};

// One class per kind, so that the host sees Text, Line, ... as classes.
struct TextDoc final : DocNode {
    explicit TextDoc(std::string value);
};
struct LineDoc final : DocNode {
    LineDoc();
};
struct SoftLineDoc final : DocNode {
    SoftLineDoc();
};
struct HardLineDoc final : DocNode {
    HardLineDoc();
};
// The parts as given: `concat` is the normalising way to build one.
struct ConcatDoc final : DocNode {
    explicit ConcatDoc(std::vector<Doc> parts);
};
struct GroupDoc final : DocNode {
    explicit GroupDoc(Doc contents);
};
struct IndentDoc final : DocNode {
    explicit IndentDoc(Doc contents);
};
// A place for a document that is made later: the expression renderer hands
// one out for each sub-expression and fills it once the sub-expression is
// rendered, so that rendering needs no recursion. Laid out, a slot is its
// contents; the renderer replaces every slot before it returns a document.
struct SlotDoc final : DocNode {
    SlotDoc();
};

// The constants.
const Doc& EMPTY();
const Doc& SPACE();
const Doc& COMMA();
const Doc& LPAREN();
const Doc& RPAREN();

Doc text(std::string s);
// Shared nodes: a line node carries nothing but its kind.
const Doc& line();
const Doc& softline();
const Doc& hardline();
Doc group(Doc contents);
Doc indent(Doc contents);

// The parts in order, with the parts of a Concat part spliced in (one level)
// and empty texts dropped: EMPTY when nothing is left, the one part itself
// when one is, else a Concat.
Doc concat(const std::vector<Doc>& parts);
template <class... D>
Doc cat(D&&... parts) {
    return concat(std::vector<Doc>{std::forward<D>(parts)...});
}
// The documents with `sep` between neighbours; EMPTY for none.
Doc intersperse(const Doc& sep, const std::vector<Doc>& docs);
// The documents with COMMA and a Line between neighbours; EMPTY for none,
// the one document itself for one.
Doc join_with_comma_line(const std::vector<Doc>& docs);

// The width of the document laid out flat; none when it holds a HardLine.
std::optional<int64_t> measure_flat(const Doc& doc);

// The document laid out within `width` columns (code points). The whole
// document starts in break mode; nothing is trimmed or added.
std::string pretty_print(const Doc& doc, int64_t width = 80);

// The document a value holds, or null.
Doc doc_of_value(const Value& v);
// The document a value holds; a TypeError naming `what` otherwise.
Doc require_doc(const Value& v, std::string_view what);

}  // namespace velmora::format
