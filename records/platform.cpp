// What is the same on every platform: the floating-point unit at the
// process start (the C run-time leaves it as its platform does, so it is set
// here and then checked), the console window's decision, and the first line
// typed at a text terminal.
#include "records/platform.hpp"

#include <cstdlib>
#include <string_view>
#include <vector>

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

// The data file's name is typed at the first prompt, and typed again when
// the name typed does not name a file. Characters that code page 737 lacks
// reach the program's bytes as '?'; the first lines' characters are kept as
// typed, each with the byte it became, so that the name opens the file that
// the file system knows by it.
class TypedLines {
public:
    void take(std::basic_string_view<detail::NameUnit> units, char byte) {
        if (lines_.size() == ended_) {
            if (ended_ == max_lines) return;
            lines_.emplace_back();
        }
        Line& line = lines_.back();
        if (line.bytes.size() == max_characters) return;
        line.text += units;
        line.bytes += byte;
        line.ends.push_back(line.text.size());
    }
    void end() {
        if (ended_ == max_lines) return;
        if (lines_.size() == ended_) lines_.emplace_back();
        ++ended_;
    }

    bool text_of(std::string_view name, int number, std::filesystem::path& text) const {
        if (number < 0 || static_cast<std::size_t>(number) >= lines_.size()) return false;
        const Line& line = lines_[static_cast<std::size_t>(number)];
        if (name.empty() || name.size() > line.bytes.size() || line.bytes.compare(0, name.size(), name) != 0)
            return false;
        text = std::filesystem::path::string_type(line.text, 0, line.ends[name.size() - 1]);
        return true;
    }

private:
    static constexpr std::size_t max_lines = 64;         // more than any dialogue asks for
    static constexpr std::size_t max_characters = 256;  // more than any name field
    struct Line {
        std::filesystem::path::string_type text;
        std::string bytes;               // a byte per character
        std::vector<std::size_t> ends;   // where each character ends in text
    };
    std::vector<Line> lines_;  // the last one is being typed unless all have ended
    std::size_t ended_ = 0;    // lines complete
};

TypedLines typed_lines;

}  // namespace

void detail::take_typed_character(std::basic_string_view<NameUnit> units, char byte) { typed_lines.take(units, byte); }
void detail::end_typed_line() { typed_lines.end(); }
bool detail::typed_text(std::string_view bytes, int line, std::filesystem::path& text) {
    return typed_lines.text_of(bytes, line, text);
}

std::filesystem::path typed_name(std::string_view bytes, int line) {
    if (std::filesystem::path typed; detail::typed_text(bytes, line, typed)) return typed;
    return native_name(bytes, NameCode::cp737);
}

bool holds_console_window(bool input_is_console, bool output_is_console, unsigned long console_processes) {
    return input_is_console && output_is_console && console_processes == 1;
}

void start() {
    detail::binary_standard_streams();
    set_floating_point_unit();
}

}  // namespace records::platform
