// The part of the process start that is the same on every platform: the
// floating-point unit. The C run-time leaves it as its platform does, so it
// is set here and then checked.
#include "records/platform.hpp"

#include <cstdlib>
#include <string_view>

namespace records::platform {

namespace {

// x87 control word: precision control at a 64-bit significand (bits 8 and 9
// set), rounding to nearest (bits 10 and 11 clear), every exception masked
// (bits 0 to 5 set).
constexpr unsigned short x87_control = 0x037F;
// SSE control and status register without its flags: every exception
// masked, rounding to nearest, flush-to-zero and denormals-are-zero off.
constexpr unsigned int sse_control = 0x1F80;
constexpr unsigned int sse_flags = 0x3F;

}  // namespace

void set_floating_point_unit() {
    const unsigned short control = x87_control;
    asm volatile("fldcw %0" : : "m"(control));
    unsigned int csr = 0;
    asm volatile("stmxcsr %0" : "=m"(csr));
    csr = (csr & sse_flags) | sse_control;
    asm volatile("ldmxcsr %0" : : "m"(csr));

    unsigned short x87_now = 0;
    unsigned int csr_now = 0;
    asm volatile("fnstcw %0" : "=m"(x87_now));
    asm volatile("stmxcsr %0" : "=m"(csr_now));
    if (x87_now != x87_control || (csr_now & ~sse_flags) != sse_control) {
        constexpr std::string_view message =
            "\r\nThe floating-point unit cannot be set to a 64-bit significand.\r\n";
        write(standard_error, message.data(), message.size());
        std::abort();
    }
}

bool holds_console_window(bool input_is_console, bool output_is_console, unsigned long console_processes) {
    return input_is_console && output_is_console && console_processes == 1;
}

void start() {
    detail::binary_standard_streams();
    set_floating_point_unit();
}

}  // namespace records::platform
