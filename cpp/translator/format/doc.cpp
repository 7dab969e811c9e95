/*
 * Builds layout documents and lays them out as text. A node works out its hash, flat width and
 * slot flag once, from children already built, and equality and the group decision rest on those
 * stored values. The sequence builders go through `concat`, which keeps sequences flat.
 * `pretty_print` walks the tree with a stack of items and asks `flat_width` at a group whether the
 * contents go on the current line. Filling a slot changes a document after construction, so a node
 * holding one is measured by walking it.
 */
#include "translator/format/doc.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora::format {

namespace {

// Folds one value into a running hash. The seed is shifted into the sum, so order counts: parts a,
// b and parts b, a normally hash differently.
size_t mix(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

const char* kind_name(DocKind kind) {
    switch (kind) {
        case DocKind::Text: return "Text";
        case DocKind::Line: return "Line";
        case DocKind::SoftLine: return "SoftLine";
        case DocKind::HardLine: return "HardLine";
        case DocKind::Concat: return "Concat";
        case DocKind::Group: return "Group";
        case DocKind::Indent: return "Indent";
        case DocKind::Slot: return "Slot";
    }
    return "Doc";
}

// Marks a document that cannot be laid out flat. Real widths are zero or more, so -1 cannot
// collide with one.
constexpr int64_t kNoFlatWidth = -1;
// Widths beyond this are all "too wide"; the sum never overflows.
constexpr int64_t kWidthCap = INT64_MAX / 4;

// kNoFlatWidth absorbs: 3 and -1 give -1, so one HardLine rules out flat layout for the nodes
// around it. Two capped widths sum to at most half of INT64_MAX, so the addition cannot overflow
// before `min` cuts it back.
int64_t add_width(int64_t a, int64_t b) {
    if (a == kNoFlatWidth || b == kNoFlatWidth) return kNoFlatWidth;
    return std::min(a + b, kWidthCap);
}

}  // namespace

// Looks at the direct children alone, as they are complete by now: Concat(Text("ab"), Line,
// Text("c")) gets a flat width of 2 + 1 + 1 = 4. A null child throws here, which lets the walks
// follow parts and contents untested; a Slot's contents are the exception and may be null.
DocNode::DocNode(DocKind kind, std::string value, std::vector<Doc> parts, Doc contents)
    : kind_(kind), value_(std::move(value)), parts_(std::move(parts)), contents_(std::move(contents)) {
    size_t h = mix(0, static_cast<size_t>(kind_));
    switch (kind_) {
        case DocKind::Text:
            width_ = static_cast<int64_t>(count_code_points(value_));
            flat_width_ = std::min(width_, kWidthCap);
            h = mix(h, std::hash<std::string>{}(value_));
            break;
        case DocKind::Line: flat_width_ = 1; break;
        case DocKind::HardLine: flat_width_ = kNoFlatWidth; break;
        case DocKind::Concat:
            for (const Doc& part : parts_) {
                if (!part) throw TypeError("Concat parts must be Doc, not None");
                has_slot_ = has_slot_ || part->has_slot_;
                flat_width_ = add_width(flat_width_, part->flat_width_);
                h = mix(h, part->hash_);
            }
            break;
        case DocKind::Group:
        case DocKind::Indent:
            if (!contents_) throw TypeError(std::string(kind_name(kind_)) + " contents must be a Doc, not None");
            has_slot_ = contents_->has_slot_;
            flat_width_ = contents_->flat_width_;
            h = mix(h, contents_->hash_);
            break;
        case DocKind::Slot:
            has_slot_ = true;
            // Hashed by address, matching `equals`, where a slot equals nothing but itself. The
            // address does not change when the slot is filled, so the hashes of the nodes around
            // it stay valid.
            h = mix(h, reinterpret_cast<size_t>(this));
            break;
        default: break;
    }
    hash_ = h;
}

// A nested destructor hands its children to the outermost one instead of
// releasing them, so a deep document is released without deep recursion.
DocNode::~DocNode() {
    if (parts_.empty() && !contents_) return;
    // One queue per thread, kept for reuse (never freed: a thread may release
    // documents until its very end).
    thread_local std::vector<Doc>* queue = nullptr;
    thread_local bool draining = false;
    if (!queue) queue = new std::vector<Doc>();
    // Moved, so the queue takes over the references this node had; a child that another document
    // shares survives the reset below.
    for (Doc& part : parts_) queue->push_back(std::move(part));
    if (contents_) queue->push_back(std::move(contents_));
    // Inside another node's drain the children are left to that loop. For Group(Concat(a, b)) the
    // Group queues the Concat, resetting it queues a and b and returns, and the Group's loop then
    // releases b and a.
    if (draining) return;
    draining = true;
    while (!queue->empty()) {
        // Taken out of the vector before the reset, which can push to the same vector and move its
        // elements.
        Doc last = std::move(queue->back());
        queue->pop_back();
        last.reset();  // may queue the children of `last`
    }
    draining = false;
}

// Const because documents are held as pointers to const; contents_ is mutable for this. The stored
// flat width is not updated, which is why `flat_width` does not use it for a document with slots.
void DocNode::fill(Doc contents) const {
    if (kind_ != DocKind::Slot || contents_) throw std::logic_error("a document slot is filled once");
    contents_ = std::move(contents);
}

std::string DocNode::type_name() const { return kind_name(kind_); }

std::string DocNode::repr() const {
    // Written as the host's frozen records print: Text(value='a'),
    // Concat(parts=(Text(value='a'), Line())), Group(contents=...).
    struct Frame {
        const DocNode* node;
        // For a Concat the index of the part to print next; for Group and Indent, 1 once the
        // contents were pushed. At 0 the opening text is still to be written.
        size_t next = 0;
    };
    std::string out;
    std::vector<Frame> stack{{this}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const DocNode* n = f.node;
        if (f.next == 0) {
            out += kind_name(n->kind_);
            out += '(';
            if (n->kind_ == DocKind::Text) out += "value=" + py_repr_string(n->value_);
            if (n->kind_ == DocKind::Concat) out += "parts=(";
            if (n->kind_ == DocKind::Group || n->kind_ == DocKind::Indent) out += "contents=";
        }
        if (n->kind_ == DocKind::Concat) {
            if (f.next < n->parts_.size()) {
                if (f.next > 0) out += ", ";
                const DocNode* child = n->parts_[f.next++].get();
                stack.push_back({child});
                continue;
            }
            // A tuple of one prints with a trailing comma: one part gives parts=(Line(),) and none
            // gives parts=().
            out += n->parts_.size() == 1 ? ",)" : ")";
        } else if ((n->kind_ == DocKind::Group || n->kind_ == DocKind::Indent) && f.next == 0) {
            f.next = 1;
            stack.push_back({n->contents_.get()});
            continue;
        }
        out += ')';
        stack.pop_back();
    }
    return out;
}

// Compares pairs from an explicit stack. Nodes shared by both sides are skipped and differing
// hashes end the test early; equal hashes prove nothing, so texts and children are still compared.
bool DocNode::equals(const Object& other) const {
    auto* o = dynamic_cast<const DocNode*>(&other);
    if (!o) return false;
    std::vector<std::pair<const DocNode*, const DocNode*>> stack{{this, o}};
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        if (a == b) continue;
        if (a->kind_ != b->kind_ || a->hash_ != b->hash_) return false;
        switch (a->kind_) {
            case DocKind::Text:
                if (a->value_ != b->value_) return false;
                break;
            case DocKind::Concat:
                if (a->parts_.size() != b->parts_.size()) return false;
                for (size_t i = 0; i < a->parts_.size(); ++i) stack.emplace_back(a->parts_[i].get(), b->parts_[i].get());
                break;
            case DocKind::Group:
            case DocKind::Indent: stack.emplace_back(a->contents_.get(), b->contents_.get()); break;
            case DocKind::Slot: return false;  // distinct slots (a == b was handled)
            default: break;
        }
    }
    return true;
}

TextDoc::TextDoc(std::string value) : DocNode(DocKind::Text, std::move(value), {}, nullptr) {}
LineDoc::LineDoc() : DocNode(DocKind::Line, {}, {}, nullptr) {}
SoftLineDoc::SoftLineDoc() : DocNode(DocKind::SoftLine, {}, {}, nullptr) {}
HardLineDoc::HardLineDoc() : DocNode(DocKind::HardLine, {}, {}, nullptr) {}
ConcatDoc::ConcatDoc(std::vector<Doc> parts) : DocNode(DocKind::Concat, {}, std::move(parts), nullptr) {}
GroupDoc::GroupDoc(Doc contents) : DocNode(DocKind::Group, {}, {}, std::move(contents)) {}
IndentDoc::IndentDoc(Doc contents) : DocNode(DocKind::Indent, {}, {}, std::move(contents)) {}
SlotDoc::SlotDoc() : DocNode(DocKind::Slot, {}, {}, nullptr) {}

// ------------------------------------------------------------------ constructors

namespace {
// Constant nodes are leaked on purpose: documents built at any time may
// share them, also while the process shuts down.
const Doc& leaked(Doc d) { return *new Doc(std::move(d)); }
}  // namespace

// The static is a reference to a heap object, so no destructor runs for it at exit, and concurrent
// first calls initialise it once. The constants below follow the same pattern.
const Doc& EMPTY() {
    static const Doc& held = leaked(std::make_shared<TextDoc>(""));
    return held;
}
const Doc& SPACE() {
    static const Doc& held = leaked(std::make_shared<TextDoc>(" "));
    return held;
}
const Doc& COMMA() {
    static const Doc& held = leaked(std::make_shared<TextDoc>(","));
    return held;
}
const Doc& LPAREN() {
    static const Doc& held = leaked(std::make_shared<TextDoc>("("));
    return held;
}
const Doc& RPAREN() {
    static const Doc& held = leaked(std::make_shared<TextDoc>(")"));
    return held;
}
const Doc& line() {
    static const Doc& held = leaked(std::make_shared<LineDoc>());
    return held;
}
const Doc& softline() {
    static const Doc& held = leaked(std::make_shared<SoftLineDoc>());
    return held;
}
const Doc& hardline() {
    static const Doc& held = leaked(std::make_shared<HardLineDoc>());
    return held;
}

Doc text(std::string s) { return std::make_shared<TextDoc>(std::move(s)); }
Doc group(Doc contents) { return std::make_shared<GroupDoc>(std::move(contents)); }
Doc indent(Doc contents) { return std::make_shared<IndentDoc>(std::move(contents)); }

// For example, a, an empty text and Concat(b, c) give Concat(a, b, c). Sequences built here step
// by step stay flat, because a Concat coming in as a part was flattened when it was made.
Doc concat(const std::vector<Doc>& parts) {
    std::vector<Doc> flat;
    flat.reserve(parts.size());
    for (const Doc& part : parts) {
        if (!part) throw TypeError("concat() parts must be Doc, not None");
        if (part->kind() == DocKind::Concat) {
            flat.insert(flat.end(), part->parts().begin(), part->parts().end());
        } else if (part->kind() == DocKind::Text && part->value().empty()) {
            continue;
        } else {
            flat.push_back(part);
        }
    }
    if (flat.empty()) return EMPTY();
    if (flat.size() == 1) return flat.front();
    return std::make_shared<ConcatDoc>(std::move(flat));
}

// Separators are placed before `concat` drops empty texts, so an EMPTY among the documents keeps
// its separators: a, EMPTY, b with a comma gives a,,b.
Doc intersperse(const Doc& sep, const std::vector<Doc>& docs) {
    if (docs.empty()) return EMPTY();
    std::vector<Doc> seq;
    seq.reserve(docs.size() * 2);
    for (size_t i = 0; i < docs.size(); ++i) {
        if (i > 0) seq.push_back(sep);
        seq.push_back(docs[i]);
    }
    return concat(seq);
}

// The Line follows the enclosing group, so the items of one list go either all on one line or each
// on a line of its own.
Doc join_with_comma_line(const std::vector<Doc>& docs) {
    if (docs.empty()) return EMPTY();
    std::vector<Doc> seq;
    seq.reserve(docs.size() * 3);
    for (size_t i = 0; i < docs.size(); ++i) {
        if (i > 0) {
            seq.push_back(COMMA());
            seq.push_back(line());
        }
        seq.push_back(docs[i]);
    }
    return concat(seq);
}

// ------------------------------------------------------------------ measuring and layout

namespace {

// Walks a document in order, flat, one node at a time: a Concat is entered
// part by part, so stopping early costs nothing for the parts not reached.
class FlatWalk {
public:
    explicit FlatWalk(const DocNode* root) { stack_.push_back({root, 0}); }
    // The next leaf (Text or a line node), or null at the end.
    const DocNode* next() {
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            const DocNode* n = f.node;
            switch (n->kind()) {
                case DocKind::Concat:
                    if (f.next < n->parts().size()) {
                        stack_.push_back({n->parts()[f.next++].get(), 0});
                    } else {
                        stack_.pop_back();
                    }
                    continue;
                case DocKind::Group:
                case DocKind::Indent:
                case DocKind::Slot:
                    // The frame is replaced, as there is nothing to come back to. An unfilled slot
                    // yields no leaf and so adds no width.
                    stack_.pop_back();
                    if (n->contents()) stack_.push_back({n->contents().get(), 0});
                    continue;
                default: stack_.pop_back(); return n;
            }
        }
        return nullptr;
    }

private:
    struct Frame {
        const DocNode* node;
        size_t next;
    };
    std::vector<Frame> stack_;
};

// A HardLine would count as 0 here, so `flat_width` tests for it before asking.
int64_t leaf_width(const DocNode* leaf) {
    switch (leaf->kind()) {
        case DocKind::Text: return leaf->width();
        case DocKind::Line: return 1;
        default: return 0;
    }
}

// Whether the document fits flat within `room` columns: no HardLine and a
// flat width of at most `room`.
bool fits_flat(const DocNode* doc, int64_t room) {
    if (room < 0) return false;
    std::optional<int64_t> w = doc->flat_width();
    return w && *w <= room;
}

}  // namespace

// Without a slot the stored sum answers at once. With one, that sum was taken while the slot
// counted as 0, so the leaves are added up afresh, stopping at the first HardLine.
std::optional<int64_t> DocNode::flat_width() const {
    if (!has_slot_) {
        if (flat_width_ == kNoFlatWidth) return std::nullopt;
        return flat_width_;
    }
    FlatWalk walk(this);
    int64_t total = 0;
    while (const DocNode* leaf = walk.next()) {
        if (leaf->kind() == DocKind::HardLine) return std::nullopt;
        total = add_width(total, leaf_width(leaf));
    }
    return total;
}

std::optional<int64_t> measure_flat(const Doc& doc) { return doc->flat_width(); }

// The width steers just the group decisions; a Text is never split, so a long one runs past it.
// When a group breaks, its own lines become newlines, while a group inside it is decided again
// from the column where it starts.
std::string pretty_print(const Doc& doc, int64_t width) {
    struct Item {
        int64_t indent;
        bool flat;
        const DocNode* node;
    };
    std::string out;
    int64_t column = 0;
    std::vector<Item> stack{{0, false, doc.get()}};
    auto newline = [&](int64_t indentation) {
        out += '\n';
        if (indentation > 0) out.append(static_cast<size_t>(indentation), ' ');
        column = indentation;
    };
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        const DocNode* n = item.node;
        switch (n->kind()) {
            case DocKind::Text:
                out += n->value();
                column += n->width();
                break;
            case DocKind::Line:
                if (item.flat) {
                    out += ' ';
                    column += 1;
                } else {
                    newline(item.indent);
                }
                break;
            case DocKind::SoftLine:
                if (!item.flat) newline(item.indent);
                break;
            case DocKind::HardLine: newline(item.indent); break;
            case DocKind::Concat:
                // Pushed last to first, so that the first part is popped and printed first.
                for (auto it = n->parts().rbegin(); it != n->parts().rend(); ++it)
                    stack.push_back({item.indent, item.flat, it->get()});
                break;
            case DocKind::Indent:
                // Prints nothing itself: the deeper indentation shows at the next broken line
                // inside. The hundredth level reaches 400 spaces and deeper ones stay there.
                stack.push_back({std::min(item.indent + kIndentSize, kMaxIndentation), item.flat, n->contents().get()});
                break;
            case DocKind::Group: {
                // Inside a flat group the answer is known, since the outer fit test covered this
                // one too. The test counts the group's contents alone, not the text after it. At
                // column 75 of 80, contents of 5 columns stay flat and contents of 6 break.
                const bool flat = item.flat || fits_flat(n->contents().get(), width - column);
                stack.push_back({item.indent, flat, n->contents().get()});
                break;
            }
            case DocKind::Slot:
                if (n->contents()) stack.push_back({item.indent, item.flat, n->contents().get()});
                break;
        }
    }
    return out;
}

// Null covers both a value that is no object and an object of another class. The cast shares
// ownership, so the document can outlive the value.
Doc doc_of_value(const Value& v) {
    if (!v.is_object()) return nullptr;
    return std::dynamic_pointer_cast<const DocNode>(v.as_object());
}

Doc require_doc(const Value& v, std::string_view what) {
    Doc d = doc_of_value(v);
    if (!d) throw TypeError(std::string(what) + " must be a Doc, not " + v.type_name());
    return d;
}

}  // namespace velmora::format
