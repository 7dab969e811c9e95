// Code that absorbs the ordinary failures of a host object (a connection
// that fails to close) must still let through the host's request to
// interrupt or end the process. The host tells the two apart.
#pragma once

#include <exception>

namespace velmora {

using HostInterruptTest = bool (*)(std::exception_ptr error);

// Installed by the host; without one, no error counts as an interrupt.
void set_host_interrupt_test(HostInterruptTest test);
bool is_host_interrupt(std::exception_ptr error);

}  // namespace velmora
