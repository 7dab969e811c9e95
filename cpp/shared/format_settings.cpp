/*
 * Makes the settings record on first use and returns that same shared pointer afterwards.
 */
#include "shared/format_settings.hpp"

namespace velmora {

const std::shared_ptr<FormatBeforeExecSettings>& format_before_exec() {
    static const std::shared_ptr<FormatBeforeExecSettings> instance = std::make_shared<FormatBeforeExecSettings>();
    return instance;
}

}  // namespace velmora
