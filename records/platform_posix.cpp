// The operating system on Linux (and other POSIX systems): file names are
// byte strings, UTF-8 as the system's are; every stream is already binary;
// where the locale uses UTF-8 the console texts are written in UTF-8 (by the
// dialogue on a terminal only) and text typed at a terminal is read as UTF-8.
#include <fcntl.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/greek.hpp"
#include "records/platform.hpp"

extern "C" char** environ;

namespace records::platform {

namespace {

bool utf8_locale() {
    static const bool utf8 =
        std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    return utf8;
}

}  // namespace

void detail::binary_standard_streams() {}

std::filesystem::path native_name(std::string_view bytes, NameCode code) {
    std::string utf8;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        greek::append_utf8(code == NameCode::cp737 ? greek::cp737_character(byte) : greek::cp1253_name_character(byte),
                           utf8);
    }
    return utf8;
}

std::u32string characters(const std::filesystem::path& name) { return greek::utf8_characters(name.native()); }

int open(const std::filesystem::path& name, Access access) {
    int flags = O_CLOEXEC;
    switch (access) {
        case Access::read_write: flags |= O_RDWR | O_CREAT; break;
        case Access::read_only: flags |= O_RDONLY; break;
        case Access::write_only: flags |= O_WRONLY | O_CREAT; break;
    }
    return ::open(name.c_str(), flags, 0666);
}

long read(int fd, char* bytes, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd, bytes, n);
        if (got >= 0 || errno != EINTR) return static_cast<long>(got);
    }
}

long write(int fd, const char* bytes, std::size_t n) {
    for (;;) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done >= 0 || errno != EINTR) return static_cast<long>(done);
    }
}

long long seek(int fd, long long offset, int whence) {
    return static_cast<long long>(::lseek(fd, static_cast<off_t>(offset), whence));
}

int truncate(int fd, long long size) { return ::ftruncate(fd, static_cast<off_t>(size)); }

int close(int fd) {
    // After EINTR the descriptor is released all the same.
    return ::close(fd) == 0 || errno == EINTR ? 0 : -1;
}

int replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return std::rename(from.c_str(), to.c_str());
}

int remove(const std::filesystem::path& name) { return ::unlink(name.c_str()); }

int replaceable(const std::filesystem::path& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    return S_ISDIR(status.st_mode) ? EISDIR : 0;
}

int takes_files(const std::filesystem::path& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

namespace {

FileIdentity identity_of(const struct stat& status) {
    return {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
            true};
}

}  // namespace

FileIdentity identity(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {};
    return identity_of(status);
}

FileIdentity identity(const std::filesystem::path& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) return {};
    return identity_of(status);
}

bool output_shows_text(bool dialogue) { return utf8_locale() && (!dialogue || ::isatty(standard_output) != 0); }

bool output_is_terminal() { return ::isatty(standard_output) != 0; }

long show_on_terminal(const char* cp737, std::size_t n) {
    // Kept from record to record: once grown to the longest record shown,
    // showing allocates nothing.
    static std::string utf8;
    utf8.clear();
    greek::append_cp737_as_utf8(std::string_view(cp737, n), utf8);
    for (std::string_view rest = utf8; !rest.empty();) {
        const long done = write(standard_output, rest.data(), rest.size());
        if (done < 0) return -1;
        rest.remove_prefix(static_cast<std::size_t>(done));
    }
    return static_cast<long>(n);
}

bool input_is_text_terminal() { return ::isatty(standard_input) != 0 && utf8_locale(); }

long read_typed(char* cp737, std::size_t n) {
    // A character may reach over the end of one read into the next.
    static greek::Utf8Decoder decoder;
    static std::string units;
    char bytes[4096];
    // Each byte read gives at most one character, and an ill-formed part
    // left over from the read before one more.
    const std::size_t most = std::min(sizeof bytes, n > 4 ? n - 4 : 1);
    for (;;) {
        const long got = read(standard_input, bytes, most);
        if (got < 0) return -1;
        long made = 0;
        char32_t characters[2];
        const auto take = [&](int count) {
            for (int k = 0; k < count; ++k) {
                const char32_t c = characters[k];
                cp737[made++] = greek::cp737_byte(c);
                if (c == '\n') {
                    detail::end_typed_line();
                } else if (c != '\r') {
                    units.clear();
                    greek::append_utf8(c, units);
                    detail::take_typed_character(units, cp737[made - 1]);
                }
            }
        };
        if (got == 0) {
            take(decoder.finish(characters));
            return made;
        }
        for (long i = 0; i < got; ++i) take(decoder.feed(static_cast<unsigned char>(bytes[i]), characters));
        if (made > 0) return made;
    }
}

// A terminal window on Linux belongs to its shell, which stays.
bool console_window_is_own() { return false; }
void hold_console_window(std::string_view) {}
void open_in_default_program(const std::filesystem::path&) {}

std::vector<std::filesystem::path> arguments(int argc, char** argv) {
    std::vector<std::filesystem::path> all;
    for (int i = 1; i < argc; ++i) all.emplace_back(argv[i]);
    return all;
}

std::vector<std::filesystem::path> expand_wildcards(const std::filesystem::path& argument) { return {argument}; }

bool same_name(const std::filesystem::path& a, const std::filesystem::path& b) { return a.native() == b.native(); }

namespace {

// Runs program with the arguments and the environment (NAME=VALUE entries)
// and waits for it: its exit status, or -1.
int run_with(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments,
             char* const* environment, std::string* trouble) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::filesystem::path& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (const int err = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environment); err != 0) {
        if (trouble != nullptr) *trouble += "start of " + program.string() + " failed: " + std::strerror(err) + "\n";
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The descriptor of a child run's channel, -1 in any other process.
int child_channel() {
    static const int fd = [] {
        const char* value = std::getenv(detail::child_run_variable);
        if (value == nullptr) return -1;
        int n = -1;
        const char* end = value + std::strlen(value);
        if (std::from_chars(value, end, n).ptr != end || n < 3) return -1;
        struct stat status {};
        if (::fstat(n, &status) != 0 || !S_ISFIFO(status.st_mode)) return -1;
        ::fcntl(n, F_SETFD, FD_CLOEXEC);
        return n;
    }();
    return fd;
}

}  // namespace

int run_program(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments,
                std::string* trouble) {
    return run_with(program, arguments, environ, trouble);
}

int run_child(const std::vector<std::filesystem::path>& arguments, std::string& told) {
    told.clear();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    int channel[2];
    if (error || ::pipe2(channel, O_CLOEXEC) != 0) return -1;
    // The end that the child writes stays open across its start; this
    // process starts one child at a time, so no other child gets it.
    ::fcntl(channel[1], F_SETFD, 0);
    std::vector<std::string> entries;
    const std::string_view own = detail::child_run_variable;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        if (!(text.starts_with(own) && text.size() > own.size() && text[own.size()] == '=')) entries.emplace_back(text);
    }
    entries.push_back(std::string(own) + '=' + std::to_string(channel[1]));
    std::vector<char*> environment;
    for (std::string& entry : entries) environment.push_back(entry.data());
    environment.push_back(nullptr);
    const int status = run_with(program, arguments, environment.data(), nullptr);
    ::close(channel[1]);
    // The child has ended: what it told is all in the channel.
    char bytes[512];
    for (long got; (got = read(channel[0], bytes, sizeof bytes)) > 0;) told.append(bytes, static_cast<std::size_t>(got));
    ::close(channel[0]);
    return status;
}

bool is_child_run() { return child_channel() >= 0; }

void tell_parent(std::string_view words) {
    const int fd = child_channel();
    for (; fd >= 0 && !words.empty();) {
        const long done = write(fd, words.data(), words.size());
        if (done <= 0) return;
        words.remove_prefix(static_cast<std::size_t>(done));
    }
}

}  // namespace records::platform
