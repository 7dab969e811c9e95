// The lists of dropped map and list arrays each thread keeps for the next
// ones of the same size (value.hpp, value_detail::KeptArrays).
#pragma once

namespace velmora::value_detail {

// From now on the calling thread keeps none: what it drops goes back to the
// allocator. For a thread that frees values and never makes them.
void keep_no_arrays();

}  // namespace velmora::value_detail
