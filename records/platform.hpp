// What the program asks of the operating system, in one place: the process
// start and its arguments, files by name, the standard streams, the console
// window, and runs of the program that it starts itself. The build compiles
// platform_posix.cpp (Linux) or platform_windows.cpp (Windows); nothing else
// in the program differs between the two.
//
// Files are C run-time descriptors on both. Calls that fail return -1 and
// leave the reason in errno, so that the messages of the run-time error
// ending are the same words on both (std::strerror).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
// name: on Linux the UTF-8 form of the characters the bytes stand for in
// their code page (code page 1253 as Windows names files,
// cp1253_name_character; code page 737 for a name typed at the console);
// on Windows their text, read in that code page.
std::filesystem::path native_name(std::string_view bytes, NameCode code);

// The same for a data file's name typed at the console as line `line` of
// the console input (0 the first): where a terminal gave the program that
// line as text (a Windows console window, a UTF-8 terminal on Linux), the
// name is the text as typed, characters that code page 737 lacks included
// (they reach the program's bytes as '?'); otherwise native_name of the
// bytes.
std::filesystem::path typed_name(std::string_view bytes, int line);

// The characters of a file name: on Linux its bytes read as UTF-8 (U+FFFD
// for each ill-formed part), on Windows its UTF-16 text (U+FFFD for a lone
// surrogate).
std::u32string characters(const std::filesystem::path& name);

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

// Whether a file could now be put in place of the file `name` by replace()
// (none of that name is fine): 0, or the errno of why not (EISDIR: a folder
// holds the name; on Windows EACCES: a file that another program holds
// open, or a read-only file).
int replaceable(const std::filesystem::path& name);
// Whether files can be made in the folder: 0, or the errno of why not
// (EACCES or EPERM: no permission; EROFS: a read-only medium).
int takes_files(const std::filesystem::path& folder);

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

// Whether standard output shows text rather than bytes, and shows code
// page 737 bytes there as the characters they stand for: on Windows a
// console window; on Linux, where the locale tells how text is written, a
// locale whose codeset is UTF-8, and for the dialogue, which keeps the
// bytes it always wrote wherever they go but a terminal, only a terminal.
bool output_shows_text(bool dialogue);
// Whether standard output is an interactive terminal (of any encoding).
bool output_is_terminal();
long show_on_terminal(const char* cp737, std::size_t n);

// Whether standard input is typed at a terminal whose text must be turned
// into code page 737 bytes (Windows: a console window; Linux: a terminal
// whose locale uses UTF-8), and reads such typed text. A character that code
// page 737 lacks becomes '?'; the characters of the first lines are kept as
// typed for typed_name.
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
// Whether the console window is the program's own, as hold_console_window
// decides: then it closes when the program ends.
bool console_window_is_own();

// Opens a file (the results page) in the program that the user's system
// opens it with: on Windows the shell's open of the file's path, never a
// command; nothing on Linux, where the terminal belongs to a shell.
void open_in_default_program(const std::filesystem::path& file);

// --- the command line and the run of each data file ---------------------------

// The program's arguments after its own name: on Linux the bytes of argv; on
// Windows the UTF-16 command line, split as the C run-time splits it.
std::vector<std::filesystem::path> arguments(int argc, char** argv);

// The files that a data-file argument names. On Windows, whose shell hands
// * and ? over as they stand, the files (not folders) of the argument's
// folder whose names match its last part, in the order of their names; the
// argument itself where that part holds neither or nothing matches. On
// Linux, where the shell has expanded them, the argument itself.
std::vector<std::filesystem::path> expand_wildcards(const std::filesystem::path& argument);

// Whether two names of files in one folder name the same file: byte for byte
// on Linux; on Windows ignoring letter case, as its file systems do.
bool same_name(const std::filesystem::path& a, const std::filesystem::path& b);

// Runs a program with the given arguments (each handed over whole, whatever
// characters it holds; no command interpreter sees them), with this
// process's standard streams and working directory, and waits for it.
// Returns its exit status, or -1 when it could not be started or did not end
// by exiting. Each failed start is told in trouble, where one is given.
int run_program(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments,
                std::string* trouble = nullptr);
// Runs this program's own file again, as the run of one data file of a
// command line (a child run), as run_program runs a program. The child run
// knows that it is one by its environment, not by an argument that a user
// could type (is_child_run), and may tell on a channel of its own how it
// ended (tell_parent): those words come back in told.
int run_child(const std::vector<std::filesystem::path>& arguments, std::string& told);

// Whether this process is a child run, started by run_child.
bool is_child_run();
// In a child run: tells its starter how it ended, in a few words (at most
// a few hundred bytes, said once).
void tell_parent(std::string_view words);

namespace detail {
// The environment variable by which a child run knows that it is one: the
// number of the descriptor (Linux) or handle (Windows) of the channel on
// which it tells its starter how it ended.
inline constexpr char child_run_variable[] = "TALVERO4A_GR_RUN_CHANNEL";

// The part of start() that differs: the standard streams in binary mode.
void binary_standard_streams();

// The lines typed at a text terminal, character by character: its units
// in the file system's form (UTF-8 bytes on Linux, UTF-16 on Windows) and
// the code page 737 byte it became; a line end completes the line.
using NameUnit = std::filesystem::path::value_type;
void take_typed_character(std::basic_string_view<NameUnit> units, char byte);
void end_typed_line();
// The typed text of a name, if its bytes are those of the first characters
// of typed line `line`.
bool typed_text(std::string_view bytes, int line, std::filesystem::path& text);
}  // namespace detail

}  // namespace platform

}  // namespace records
