// The statement actions of this area that the pipeline reaches through its
// seams: USE, FORMAT (and formatting before execution), prepared
// statements, SHOW, SHOW CREATE FEATURES, DESCRIBE and the query over literal rows.
#pragma once

namespace velmora {

// Installs them; called once at start-up.
void install_statement_actions();

}  // namespace velmora
