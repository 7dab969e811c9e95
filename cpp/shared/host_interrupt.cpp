/*
 * Holds the host's test in one atomic pointer, loaded once per query so the null check and call
 * agree.
 */
#include "shared/host_interrupt.hpp"

#include <atomic>

namespace velmora {

namespace {
std::atomic<HostInterruptTest> current_test{nullptr};
}

void set_host_interrupt_test(HostInterruptTest test) { current_test.store(test); }

bool is_host_interrupt(std::exception_ptr error) {
    HostInterruptTest test = current_test.load();
    return test && error && test(error);
}

}  // namespace velmora
