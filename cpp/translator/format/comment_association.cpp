/*
 * Assigns each source comment of a query to the feature it should be written beside when the query
 * is laid out again. A single placement pass sorts the positioned features by where they start and
 * gives one place per comment token, in token order. One entry point turns those places into
 * leading and trailing texts per feature plus the texts of the statement itself; the other uses
 * them to deal the tokens out among several statements. Nothing is remembered between calls: the
 * result depends on the tokens, the feature names and the positions found in each feature's
 * metadata.
 */
#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"
#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "translator/format/query_layout.hpp"

namespace velmora::format {

// The index holds places in the entry list, so entries must not be removed or reordered without
// rebuilding it. New names go at the end, which keeps entries in the order they were first added.
FeatureComments& CommentMap::at_or_add(const std::string& name) {
    auto it = index_.find(name);
    if (it != index_.end()) return entries_[it->second].second;
    index_.emplace(name, entries_.size());
    entries_.emplace_back(name, FeatureComments{});
    return entries_.back().second;
}

const FeatureComments* CommentMap::find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

// Replaces whatever the name already held; to append to existing comments, go through at_or_add.
void CommentMap::add(std::string name, FeatureComments comments) { at_or_add(name) = std::move(comments); }

namespace {

struct Positioned {
    std::string name;
    int64_t start_line, start_column, stop_line, stop_column;
};

// Also reads the line and column of comment tokens, so a column that is present but None is a
// TypeError, whereas a missing one counts as 0.
int64_t position_number(const Value& v) {
    if (!v.is_int()) throw TypeError("a feature position must be an int, not " + v.type_name());
    return v.as_int();
}

// The four positions of a feature's definition, when it has them.
std::optional<Positioned> position_of(const std::string& name, const Feature& feature) {
    if (!feature.meta) return std::nullopt;
    const Value* info = feature.meta->get(Value("position_info"));
    if (!info || info->is_none()) return std::nullopt;
    if (!info->is_sequence()) throw TypeError("position_info must be a sequence, not " + info->type_name());
    const ValueList& v = info->items();
    // An empty sequence or a None in first place means "no position"; a started but short sequence
    // is an error. Elements past the fourth are ignored.
    if (v.empty() || v[0].is_none()) return std::nullopt;
    if (v.size() < 4) throw TypeError("position_info must hold four positions");
    return Positioned{name, position_number(v[0]), position_number(v[1]), position_number(v[2]), position_number(v[3])};
}

// The token must already be known to be a dict; place_comments checks that before it asks for a
// field.
const Value& token_field(const Value& token, const char* key) {
    const Value* v = token.as_dict().get(Value(key));
    if (!v) throw KeyError(py_repr_string(key));
    return *v;
}

// The texts of the blocks of another language (SQL, CSV, JSON, a nested
// query) a feature holds: the layout writes them back as they were written,
// comments and all.
void verbatim_texts(const Value& v, std::vector<std::string>& out, int depth = 0) {
    if (depth > 2 || !v.is_object()) return;  // a block is a parameter or an element of one
    auto expr = std::dynamic_pointer_cast<Expr>(v.as_object());
    if (!expr) return;
    if (expr->is_literal()) {
        if (expr->type() && expr->type()->is_query() && expr->value().is_text()) out.push_back(expr->value().as_str());
    } else if (expr->is_array()) {
        for (const Value& element : expr->value().items()) verbatim_texts(element, out, depth + 1);
    }
}

// The position spans the whole feature, not just the block inside it, which is why the texts are
// kept for a second test.
struct VerbatimBlock {
    Positioned position;
    std::vector<std::string> texts;
};

// Walks all features of the container, not only the ordered ones, so a block in a feature that no
// clause lists still claims its comments.
std::vector<VerbatimBlock> verbatim_blocks(const FeatureLookup& lookup) {
    std::vector<VerbatimBlock> blocks;
    for (const auto& [name, feature] : lookup.local_features()->all_items()) {
        if (!feature->params) continue;
        std::vector<std::string> texts;
        for (const auto& [key, value] : feature->params->items()) verbatim_texts(value, texts);
        if (texts.empty()) continue;
        if (auto p = position_of(name, *feature)) blocks.push_back({std::move(*p), std::move(texts)});
    }
    return blocks;
}

// A comment inside such a block is already written with the block; placing
// it as well would add a copy at every formatting.
bool inside_verbatim_block(const std::vector<VerbatimBlock>& blocks, int64_t line, int64_t column,
                           const std::string& text) {
    for (const VerbatimBlock& block : blocks) {
        const Positioned& p = block.position;
        // Pairs compare line first, then column, and both ends count as inside. With a span from
        // (3, 5) to (6, 2), a comment at (4, 0) is inside and one at (6, 3) is not.
        if (std::pair(line, column) < std::pair(p.start_line, p.start_column) ||
            std::pair(line, column) > std::pair(p.stop_line, p.stop_column))
            continue;
        for (const std::string& written : block.texts)
            if (written.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

namespace {

// Where each comment token goes: the feature it leads or trails, or none
// for a comment of the statement itself (above its first feature). Empty
// when no feature has a position: every comment is then dropped.
struct CommentPlace {
    std::optional<std::string> feature;
    bool trailing = false;
    bool verbatim = false;  // written inside a block of another language: not placed at all
    // Points into the caller's token list, which must outlive the place.
    const std::string* text = nullptr;
};

// The result is either empty or exactly as long as the token list, and split_comments relies on
// that to pair them by index.
std::vector<CommentPlace> place_comments(const ValueList& comment_tokens, const std::vector<std::string>& ordered_features,
                                         const FeatureLookup& lookup) {
    std::vector<CommentPlace> places;
    if (comment_tokens.empty() || ordered_features.empty()) return places;

    std::vector<Positioned> positions;
    std::unordered_set<std::string> taken;
    for (const std::string& name : ordered_features) {
        // A name listed twice is positioned once, and names the container does not hold, which
        // get_feature is never asked for, are passed over.
        if (!taken.insert(name).second || !lookup.local_features()->contains(name)) continue;
        if (auto p = position_of(name, *lookup.get_feature(name))) positions.push_back(std::move(*p));
    }
    if (positions.empty()) return places;
    std::stable_sort(positions.begin(), positions.end(), [](const Positioned& a, const Positioned& b) {
        return std::pair(a.start_line, a.start_column) < std::pair(b.start_line, b.start_column);
    });
    const int64_t pre_query_limit = positions.front().start_line - 1;
    const std::vector<VerbatimBlock> blocks = verbatim_blocks(lookup);

    places.reserve(comment_tokens.size());
    for (const Value& token : comment_tokens) {
        if (!token.is_dict()) throw TypeError("a comment token must be a dict, not " + token.type_name());
        const int64_t line = position_number(token_field(token, "line"));
        const Value& text_value = token_field(token, "text");
        if (!text_value.is_text()) throw TypeError("a comment text must be a str, not " + text_value.type_name());
        const Value* column_value = token.as_dict().get(Value("column"));
        const int64_t column = column_value ? position_number(*column_value) : 0;
        CommentPlace& place = places.emplace_back();
        place.text = &text_value.as_str();
        // Tested first, since the rules below would hand the comment to some feature. The place
        // stays in the list, marked, to keep it in step with the tokens.
        if (inside_verbatim_block(blocks, line, column, *place.text)) {
            place.verbatim = true;
            continue;
        }

        if (line < pre_query_limit) continue;
        auto trails = std::find_if(positions.begin(), positions.end(), [&](const Positioned& p) {
            return p.stop_line == line && p.stop_column <= column;
        });
        if (trails != positions.end()) {
            place.feature = trails->name;
            place.trailing = true;
            continue;
        }
        auto leads = std::find_if(positions.begin(), positions.end(), [&](const Positioned& p) { return p.start_line > line; });
        if (leads != positions.end()) {
            place.feature = leads->name;
            continue;
        }
        // No feature starts on a later line, so the comment trails the one that starts last.
        place.feature = positions.back().name;
        place.trailing = true;
    }
    return places;
}

}  // namespace

CommentAssociation associate_comments(const ValueList& comment_tokens, const std::vector<std::string>& ordered_features,
                                      const FeatureLookup& lookup) {
    CommentAssociation result;
    for (const CommentPlace& place : place_comments(comment_tokens, ordered_features, lookup)) {
        if (place.verbatim) continue;
        if (!place.feature) {
            result.pre_query.push_back(*place.text);
            continue;
        }
        FeatureComments& comments = result.feature_comments.at_or_add(*place.feature);
        (place.trailing ? comments.trailing : comments.leading).push_back(*place.text);
    }
    return result;
}

// All statements are placed together, so a comment between two of them can go to the later one. A
// feature named in several statements counts for the first.
std::vector<ValueList> split_comments(const ValueList& comment_tokens, const std::vector<std::vector<std::string>>& statements,
                                      const FeatureLookup& lookup) {
    std::vector<ValueList> split(statements.size());
    if (statements.empty()) return split;
    std::vector<std::string> all;
    for (const auto& names : statements) all.insert(all.end(), names.begin(), names.end());
    const std::vector<CommentPlace> places = place_comments(comment_tokens, all, lookup);
    for (size_t i = 0; i < places.size(); ++i) {
        // Comments of the statement itself and those inside verbatim blocks name no feature and
        // stay with the first statement.
        size_t owner = 0;
        if (places[i].feature) {
            for (size_t k = 0; k < statements.size(); ++k) {
                const auto& names = statements[k];
                if (std::find(names.begin(), names.end(), *places[i].feature) != names.end()) {
                    owner = k;
                    break;
                }
            }
        }
        split[owner].push_back(comment_tokens[i]);
    }
    return split;
}

}  // namespace velmora::format
