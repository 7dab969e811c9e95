#pragma once

namespace velmora {

// Lets the request context's reset drop the strict-syntax collector,
// registers the statement and debug listeners with the bridge, and lends the
// type texts the lexer's answer to which names read bare.
void initialize_parser();

}  // namespace velmora
