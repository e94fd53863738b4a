/*
 * Keeps the register of open files that File uses to refuse a second opening of the same file, and
 * ends the run in three ways, each of which first closes every registered file. fail writes a
 * locating message to the error stream and closes files quietly, orderly_stop adds the
 * floating-point note, and stop writes nothing. Each passes its status through end_process, where
 * the optional end note may change it before the replaceable process end runs. The failing flag is
 * shared state that keeps a failure raised while files are being closed from starting the ending
 * again.
 */
#include "records/ending.hpp"

#include <cstdlib>
#include <cstring>

#include "records/greek.hpp"
#include "records/platform.hpp"

namespace records {

namespace {

// Every file open at a time; a run never holds more than a handful.
constexpr int max_open_files = 64;
// Only the first open_count entries are live, in no set order, since unregistering moves the last
// entry into the gap.
File* open_files[max_open_files];
int open_count = 0;

// set_process_end can replace this; the default ends the process at once, without destructors or
// atexit handlers.
ProcessEnd process_end = std::_Exit;
EndNote end_note = nullptr;
bool failing = false;  // the run-time error ending is under way
int orderly_stop_status = 0;

[[noreturn]] void end_process(int status) {
    if (end_note != nullptr) status = end_note(status);
    // Cleared before the process end, so that a harness that unwinds back and starts another run
    // can fail again with a message.
    failing = false;
    process_end(status);
    std::_Exit(status);  // process_end must not return
}

void write_error_stream(std::string_view text) {
    while (!text.empty()) {
        const long done = platform::write(platform::standard_error, text.data(), text.size());
        // A write that takes nothing or fails ends the loop, so it cannot spin; a partial write is
        // resumed where it stopped.
        if (done <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
}

const char* action_words(Action action) {
    switch (action) {
        case Action::reading: return "reading";
        case Action::writing: return "writing";
        case Action::opening: return "opening a file";
        case Action::closing: return "closing";
        case Action::replacing: return "replacing a file";
    }
    // Reached only for a value outside the enumerators; the message then has no action words.
    return "";
}

// The x87 status word and the SSE control register both hold the raised
// flags in their six low bits: invalid, denormal, divide by zero, overflow,
// underflow, inexact.
unsigned raised_flags() {
    unsigned short status = 0;
    unsigned int control = 0;
    asm volatile("fnstsw %0" : "=am"(status));
    asm volatile("stmxcsr %0" : "=m"(control));
    // ORing both registers counts a flag raised by either x87 or SSE arithmetic; 0x3F keeps the
    // six flags and drops the mask and control bits above them.
    return (status | control) & 0x3Fu;
}

}  // namespace

namespace detail {

const File* already_open(const platform::FileIdentity& identity, const File* self) {
    // A linear scan; self is skipped so that a file never counts as clashing with itself.
    for (int i = 0; i < open_count; ++i)
        if (open_files[i] != self && open_files[i]->identity() == identity) return open_files[i];
    return nullptr;
}

void register_file(File* file) {
    // A 65th open file aborts the process at once, with no message and no file closed.
    if (open_count == max_open_files) std::abort();
    open_files[open_count++] = file;
}

void unregister_file(File* file) {
    for (int i = 0; i < open_count; ++i) {
        if (open_files[i] == file) {
            // The last entry fills the gap, so nothing shifts; a file not in the register is left
            // alone.
            open_files[i] = open_files[--open_count];
            return;
        }
    }
}

}  // namespace detail

void close_all_files() {
    // The loop takes the last file each time and ends only because close() takes that file out of
    // the register.
    console_out().flush(Where::current());
    while (open_count > 0) open_files[open_count - 1]->close();
}

std::string floating_point_note() {
    const unsigned flags = raised_flags();
    static constexpr struct {
        unsigned bit;
        const char* name;
    } names[] = {{0x01, "IEEE_INVALID_FLAG"},
                 {0x04, "IEEE_DIVIDE_BY_ZERO"},
                 {0x08, "IEEE_OVERFLOW_FLAG"},
                 {0x10, "IEEE_UNDERFLOW_FLAG"},
                 {0x02, "IEEE_DENORMAL"}};
    std::string note;
    for (const auto& n : names) {
        if ((flags & n.bit) == 0) continue;
        // With flags 0x0C the note lists IEEE_DIVIDE_BY_ZERO and then IEEE_OVERFLOW_FLAG; with
        // only inexact (0x20) raised, no name matches and the note stays empty.
        if (note.empty()) note = "Note: The following floating-point exceptions are signalling:";
        note += ' ';
        note += n.name;
    }
    if (!note.empty()) note += "\r\n";
    return note;
}

void set_process_end(ProcessEnd end) { process_end = end; }

void set_end_note(EndNote note) { end_note = note; }

void fail(const Where& where, Action action, const Channel* channel, std::string_view message) {
    // A second failure, raised while the files are being closed quietly, skips the message and the
    // closing and goes straight to the end with status 2.
    if (!failing) {
        failing = true;
        std::string text = "\r\nAt line ";
        text += std::to_string(where.line());
        text += " of ";
        text += where.file_name();
        text += ", ";
        text += action_words(action);
        if (channel != nullptr) {
            // A console stream reads as "reading the" followed by its name; a file reads as
            // "writing file 'OUT.TXT'", its name in quotes.
            text += channel == &console_in() || channel == &console_out() ? " the " : " file '";
            text += channel->name();
            if (channel != &console_in() && channel != &console_out()) text += '\'';
        }
        text += "\r\nRun-time error: ";
        text += message;
        text += "\r\n\r\nError termination. \r\n";
        write_error_stream(text);
        // Every file keeps what was written to it; a second failure while
        // closing must not cost the other files their bytes.
        while (open_count > 0) open_files[open_count - 1]->close_quietly();
        platform::hold_console_window(greek::console<".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΚΛΕΙΣΕΙ ΤΟ ΠΑΡΑΘΥΡΟ.....">);
    }
    end_process(2);
}

void fail_os(const Where& where, Action action, const Channel* channel, int err) {
    // The message is the C library's text for err.
    fail(where, action, channel, std::strerror(err));
}

void set_orderly_stop_status(int status) { orderly_stop_status = status; }

void orderly_stop() {
    close_all_files();
    write_error_stream(floating_point_note());
    end_process(orderly_stop_status);
}

void stop(int status) {
    close_all_files();
    end_process(status);
}

}  // namespace records
