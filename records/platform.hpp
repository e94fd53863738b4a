// What the program asks of the operating system, in one place: the process
// start, files by name, the standard streams and the console window. The
// build compiles platform_posix.cpp (Linux) or platform_windows.cpp
// (Windows); nothing else in the program differs between the two.
//
// Files are C run-time descriptors on both. Calls that fail return -1 and
// leave the reason in errno, so that the messages of the run-time error
// ending are the same words on both (std::strerror).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace records {

// The code page of a file name's bytes: names taken from the data file (the
// variables' file names) are code page 1253, like the reports; the data
// file's name typed at the console is code page 737, like the console.
enum class NameCode { cp1253, cp737 };

namespace platform {

// The process start: the standard streams in binary mode, and the floating-
// point unit as the arithmetic needs it (x87 precision control at 64 bits,
// rounding to nearest, exceptions masked, gradual underflow), checked.
void start();

// The floating-point unit as start() sets it, for a thread of the program's
// own: a new thread does not inherit it everywhere (on Windows a new thread
// starts with 53-bit x87 precision).
void set_floating_point_unit();

// The name by which the file system knows the file that the name bytes
// name: on Linux the bytes themselves; on Windows their text, read in the
// code page the bytes are in. A code page 737 name is the data file's name
// typed at the console: on Windows, where a console window gives the
// program its text, the name is the text as typed, characters that code
// page 737 lacks included (they reach the program's bytes as '?').
std::filesystem::path native_name(std::string_view bytes, NameCode code);

enum class Access { read_write, read_only, write_only };

// Opens a file in binary mode, not inherited by child processes; read_write
// and write_only create a missing file. Returns the descriptor, or -1.
int open(const std::filesystem::path& name, Access access);
// Bytes read (0 at the end of the data) or written, or -1.
long read(int fd, char* bytes, std::size_t n);
long write(int fd, const char* bytes, std::size_t n);
// whence as for std::fseek; returns the new position or -1.
long long seek(int fd, long long offset, int whence);
int truncate(int fd, long long size);
int close(int fd);

// Gives the file `from` the name `to` in one step, in place of the file that
// had that name, if any; 0, or -1 with errno set (on Windows: EACCES for a
// file that another program holds open). Removes a file by name: 0 or -1.
int replace(const std::filesystem::path& from, const std::filesystem::path& to);
int remove(const std::filesystem::path& name);

// The identity of an open file in the file system: the same for every name
// of one file (links, other spellings, other letter case where the file
// system ignores it).
struct FileIdentity {
    unsigned long long volume = 0, index = 0;
    bool known = false;

    bool operator==(const FileIdentity& other) const {
        return known && other.known && volume == other.volume && index == other.index;
    }
};
FileIdentity identity(int fd);
// The identity of the file a name names, if there is one.
FileIdentity identity(const std::filesystem::path& name);

// The standard streams.
inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Whether standard output is a terminal that shows text rather than bytes
// (Linux: a terminal whose locale uses UTF-8; Windows: a console window),
// and shows code page 737 bytes there as the characters they stand for.
bool output_is_text_terminal();
// Whether standard output is an interactive terminal (of any encoding).
bool output_is_terminal();
long show_on_terminal(const char* cp737, std::size_t n);

// Whether standard input is typed at a terminal whose text must be turned
// into code page 737 bytes (Windows: a console window; never on Linux, where
// the typed bytes are taken as they are), and reads such typed text.
bool input_is_text_terminal();
long read_typed(char* cp737, std::size_t n);

// The end of a run on a console window that closes with the program: when
// the window belongs to this program alone (started by a double click, the
// console's process list holds only this process) and input and output are
// that window, the run-time error ending shows the code page 737 line there
// and waits for Enter, so that its message can be read. Nothing happens
// anywhere else (Linux, a console the program shares with its shell,
// redirected input or output).
void hold_console_window(std::string_view cp737_line);
// The decision, from what the console tells.
bool holds_console_window(bool input_is_console, bool output_is_console, unsigned long console_processes);

namespace detail {
// The part of start() that differs: the standard streams in binary mode.
void binary_standard_streams();
}  // namespace detail

}  // namespace platform

}  // namespace records
