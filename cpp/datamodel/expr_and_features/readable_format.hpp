// Readable snapshots of a container, for the rewrite summaries of debug
// dumps (the request context reaches them as its LocalFeatures services):
// plain maps, lists, texts, numbers, booleans and None only.
//   feature    {"function": text, "feature_type": Olvex text (when typed),
//               "params": {name: expression}}
//   expression {"kind": text, "value": ..., "type": Olvex text (when typed)};
//              an ARRAY's value is the list of its elements' forms, an
//              EMPTY node has no value.
#pragma once

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

Value readable_expr(const Value& expr);
Value readable_snapshot(const LocalFeatures& local_features);

// {"has_changes", "added", "removed", "modified"}: names only in `current`,
// only in `previous`, and in both with different readable features, each
// list in ascending order. Either argument not a map is a TypeError.
Value compare_readable_snapshots(const Value& previous, const Value& current);

}  // namespace velmora
