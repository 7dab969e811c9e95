// The checks of a window call (a WF_ function) before it is typed:
// - the number of its arguments, which its SQL reads by position;
// - the words of its OVER clause that reach the SQL as syntax (directions,
//   null orderings, the frame unit and bounds), each a literal naming one of
//   the fixed words of window_words.hpp, with an offset exactly where the
//   bound takes one;
// - for the target dialect, the window forms it has no equivalent for.
// Each raises a user error located on the call.
#pragma once

#include "translator/inference/inference_context.hpp"

namespace velmora::inference {

void validate_window_call(const InferenceContext& ctx);

}  // namespace velmora::inference
