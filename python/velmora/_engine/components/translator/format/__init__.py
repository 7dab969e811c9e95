"""The Olvex formatter: layout documents, precedence, the expression
renderer, the formatting functions of the catalogue, the strict patches and
the statement layout. The work is done in the engine core; these modules
give its names."""
