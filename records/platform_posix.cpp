// The operating system on Linux (and other POSIX systems): file names are
// byte strings, every stream is already binary, and a terminal whose locale
// uses UTF-8 is shown the console texts in UTF-8.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/greek.hpp"
#include "records/platform.hpp"

namespace records::platform {

void detail::binary_standard_streams() {}

std::filesystem::path native_name(std::string_view bytes, NameCode) {
    return std::filesystem::path(std::string(bytes));
}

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

bool output_is_text_terminal() {
    if (::isatty(standard_output) == 0) return false;
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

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

bool input_is_text_terminal() { return false; }

// A terminal window on Linux belongs to its shell, which stays.
void hold_console_window(std::string_view) {}

long read_typed(char* cp737, std::size_t n) { return read(standard_input, cp737, n); }

}  // namespace records::platform
