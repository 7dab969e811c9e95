// The variant rewrite: the VARIANT features of a query become ordinary
// features. Every copy that the analysis (variant_analysis.hpp) keeps is
// stored under its node name with its parameters pointing at the copies it
// reads, and each VARIANT the query selects becomes a copy of the node that
// computes it. Types downstream of what changed are reset and the layers
// recomputed.
#pragma once

#include <string>

#include "translator/rewrites/variant_analysis.hpp"

namespace velmora {

namespace variants {

// The debug text of the decluttered node info (name -> record map): a header
// line, then per node (in name order) its name and one "  field: value" line
// per field of its record.
std::string shape_decluttered_info(const Value& decluttered_info);

}  // namespace variants

// Rewrites the container in place; a container without any VARIANT is left
// untouched. Writes the analysis as the output "rewrite_variants".
void rewrite_variants(LocalFeatures& local_features);

// Installs rewrite_variants into the fetch driver.
void install_variant_rewrites();

}  // namespace velmora
