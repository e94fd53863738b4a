// What is the same on every platform: the floating-point unit at the
// process start (the C run-time leaves it as its platform does, so it is set
// here and then checked), the console window's decision, and the first line
// typed at a text terminal.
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

namespace {

// The data file's name is typed at the first prompt. Characters that code
// page 737 lacks reach the program's bytes as '?'; the line's characters are
// kept as typed, each with the byte it became, so that the name opens the
// file that the file system knows by it.
class TypedLine {
public:
    void take(std::basic_string_view<detail::NameUnit> units, char byte) {
        if (complete_ || characters_ == max_characters) return;
        text_ += units;
        bytes_ += byte;
        ends_[characters_++] = text_.size();
    }
    void end() { complete_ = true; }

    bool text_of(std::string_view name, std::filesystem::path& text) const {
        if (name.empty() || name.size() > bytes_.size() || bytes_.compare(0, name.size(), name) != 0)
            return false;
        text = std::filesystem::path::string_type(text_, 0, ends_[name.size() - 1]);
        return true;
    }

private:
    static constexpr std::size_t max_characters = 256;  // more than any name field
    std::filesystem::path::string_type text_;
    std::string bytes_;                      // a byte per character
    std::size_t ends_[max_characters] = {};  // where each character ends in text_
    std::size_t characters_ = 0;
    bool complete_ = false;
};

TypedLine typed_line;

}  // namespace

void detail::take_typed_character(std::basic_string_view<NameUnit> units, char byte) { typed_line.take(units, byte); }
void detail::end_typed_line() { typed_line.end(); }
bool detail::typed_text(std::string_view bytes, std::filesystem::path& text) { return typed_line.text_of(bytes, text); }

bool holds_console_window(bool input_is_console, bool output_is_console, unsigned long console_processes) {
    return input_is_console && output_is_console && console_processes == 1;
}

void start() {
    detail::binary_standard_streams();
    set_floating_point_unit();
}

}  // namespace records::platform
