// Test support: a fresh scratch directory, files in it, a file kept from
// writing, the standard streams pointed at files, and running a piece of
// code the way the program runs to watch how it ends.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "records/channel.hpp"
#include "records/greek.hpp"
#include "records/ending.hpp"
#include "records/platform.hpp"

// What differs between the platforms, in this one block.
#ifdef _WIN32
#include <io.h>
#include <windows.h>

namespace testing_support::os {

inline int open_file(const std::filesystem::path& path, int flags) {
    return ::_wopen(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// Sets a variable of this process's environment, which the programs it
// starts inherit.
inline void set_environment(const char* name, const char* value) { ::_putenv_s(name, value); }

// A file held open for reading, shared with other openings as given, while
// this object lives.
class HeldOpen {
public:
    HeldOpen(const std::filesystem::path& path, DWORD sharing, DWORD creation)
        : handle_(::CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                                nullptr)) {}
    ~HeldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Holds the file open for reading while sharing it for reading only, so
// that any opening for writing is refused, whoever the user is (Windows,
// and Wine also for the superuser, for whom permissions do not bind).
class WriteLock : public HeldOpen {
public:
    explicit WriteLock(const std::filesystem::path& path) : HeldOpen(path, FILE_SHARE_READ, OPEN_EXISTING) {}
};

// Keeps the file of a name from being replaced, whoever the user is: held
// open without any sharing, as a spreadsheet holds the file it shows (made
// where missing).
class Unreplaceable : public HeldOpen {
public:
    explicit Unreplaceable(const std::filesystem::path& path) : HeldOpen(path, 0, OPEN_ALWAYS) {}
};

// A folder kept from taking files: not here (Wine does not keep to the
// permissions of folders).
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path&) {}
    bool holds() const { return false; }
};

}  // namespace testing_support::os
#else
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testing_support::os {

inline int open_file(const std::filesystem::path& path, int flags) { return ::open(path.c_str(), flags, 0644); }

// Sets a variable of this process's environment, which the programs it
// starts inherit.
inline void set_environment(const char* name, const char* value) { ::setenv(name, value, 1); }

// Makes a file or folder immutable, or no longer: no one may then change
// it, the superuser included. Whether it could be done.
inline bool set_immutable(const std::filesystem::path& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// A file or folder whose write permission is taken away while this object
// lives (given back as `restored`); for the superuser, whom permissions do
// not bind, it is also made immutable.
class Unwritable {
public:
    Unwritable(const std::filesystem::path& path, mode_t locked, mode_t restored) : path_(path), restored_(restored) {
        ::chmod(path_.c_str(), locked);
        if (::geteuid() == 0) immutable_ = set_immutable(path_, true);
    }
    ~Unwritable() {
        if (immutable_) set_immutable(path_, false);
        ::chmod(path_.c_str(), restored_);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    // Whether the lock holds: set by the kind of lock, which tries it.
    bool holds() const { return holds_; }

protected:
    std::filesystem::path path_;
    bool holds_ = false;

private:
    mode_t restored_;
    bool immutable_ = false;
};

// A file that no opening for writing reaches.
class WriteLock : public Unwritable {
public:
    explicit WriteLock(const std::filesystem::path& path) : Unwritable(path, 0444, 0644) {
        const int fd = ::open(path_.c_str(), O_RDWR);
        holds_ = fd < 0;
        if (fd >= 0) ::close(fd);
    }
};

// A folder that takes no files.
class FolderLock : public Unwritable {
public:
    explicit FolderLock(const std::filesystem::path& path) : Unwritable(path, 0555, 0755) {
        const std::filesystem::path probe = path_ / ".probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
        holds_ = fd < 0;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
};

// Keeps the file of a name from being replaced, whoever the user is: a
// folder holds the name (no open file keeps its name on Linux), and a file
// in it, so that no file can be renamed to it.
class Unreplaceable {
public:
    explicit Unreplaceable(const std::filesystem::path& path) : path_(path) {
        std::error_code error;
        std::filesystem::remove(path_, error);
        holds_ = std::filesystem::create_directory(path_, error);
        std::ofstream(path_ / "held") << "held";
    }
    ~Unreplaceable() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Unreplaceable(const Unreplaceable&) = delete;
    Unreplaceable& operator=(const Unreplaceable&) = delete;
    bool holds() const { return holds_; }

private:
    std::filesystem::path path_;
    bool holds_ = false;
};

}  // namespace testing_support::os
#endif

namespace testing_support::os {

// A file name of a directory as the program's name bytes, as the user sees
// it: the code page 1253 bytes of the characters that the file system holds
// (UTF-16 text on Windows, UTF-8 on Linux), as Windows names files by them.
inline std::string name_bytes(const std::filesystem::path& name) {
    std::string bytes;
    for (const char32_t c : records::platform::characters(name)) {
        int byte = 0;
        while (byte < 256 && greek::cp1253_name_character(static_cast<unsigned char>(byte)) != c) ++byte;
        bytes += byte < 256 ? static_cast<char>(byte) : '?';
    }
    return bytes;
}

}  // namespace testing_support::os

namespace testing_support {

// Runs the program with this process's standard streams and working
// directory; its exit status, or -1 when it cannot be started, with the
// reason in `trouble` (under Wine each failed start, see run_program).
inline int run_and_wait(const char* program, std::string& trouble,
                        const std::vector<std::filesystem::path>& arguments = {}) {
    return records::platform::run_program(program, arguments, &trouble);
}

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScratchDir {
public:
    ScratchDir() {
        std::random_device random;
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        do {
            path_ = temp / ("talvero-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The name bytes by which the program opens a file of the directory.
    std::string file(const std::string& name) const { return path_.string() + '/' + name; }
    // The file that the program knows by the name bytes (code page 1253).
    std::filesystem::path at(const std::string& name) const {
        return path_ / records::platform::native_name(name, records::NameCode::cp1253);
    }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const { return slurp(at(name)); }
    bool exists(const std::string& name) const { return std::filesystem::exists(at(name)); }

private:
    std::filesystem::path path_;
};

// The standard streams of this process pointed at the given files (input
// read from in; output and errors written to out and err, created anew)
// for as long as this object lives.
class RedirectedStreams {
public:
    RedirectedStreams(const std::filesystem::path& in, const std::filesystem::path& out,
                      const std::filesystem::path& err) {
        std::fflush(nullptr);
        point(0, in, O_RDONLY);
        point(1, out, O_WRONLY | O_CREAT | O_TRUNC);
        point(2, err, O_WRONLY | O_CREAT | O_TRUNC);
    }
    ~RedirectedStreams() {
        std::fflush(nullptr);
        for (int fd = 0; fd < 3; ++fd) {
            ::dup2(saved_[fd], fd);
            ::close(saved_[fd]);
        }
    }
    RedirectedStreams(const RedirectedStreams&) = delete;
    RedirectedStreams& operator=(const RedirectedStreams&) = delete;

private:
    void point(int stream, const std::filesystem::path& path, int flags) {
        saved_[stream] = ::dup(stream);
        const int fd = os::open_file(path, flags);
        if (saved_[stream] < 0 || fd < 0 || ::dup2(fd, stream) < 0) std::abort();
        ::close(fd);
    }

    int saved_[3] = {-1, -1, -1};
};

struct Ending {
    int status = -1;     // exit status
    std::string errors;  // everything written to the error stream
    std::string output;  // everything written to the standard output
};

namespace detail {

struct ProcessEnded {
    int status;
};

// While it lives, the end of the process unwinds back to the harness.
struct UnwindingEnd {
    UnwindingEnd() {
        records::set_process_end([](int status) { throw ProcessEnded{status}; });
    }
    ~UnwindingEnd() { records::set_process_end(std::_Exit); }
};

}  // namespace detail

// Runs body as the program runs, with its standard streams captured (input
// from the given bytes), and reports how it ended. The body runs in this
// process: the end of the run (records::set_process_end) unwinds back here
// instead of ending the process, after the run-time error ending has closed
// every open file. A body that returns counts as exit status 99.
inline Ending run_in_child(const std::function<void()>& body, const std::string& input = "") {
    ScratchDir streams;
    streams.write("in", input);
    Ending ending;
    {
        records::console_out().flush(records::Where::current());
        const RedirectedStreams redirected(streams.path() / "in", streams.path() / "out",
                                           streams.path() / "err");
        records::console_in().discard_input();
        const detail::UnwindingEnd unwinding;
        try {
            body();
            ending.status = 99;
        } catch (const detail::ProcessEnded& end) {
            ending.status = end.status;
        }
        records::console_out().flush(records::Where::current());
        records::console_in().discard_input();
    }
    ending.output = streams.read("out");
    ending.errors = streams.read("err");
    return ending;
}

}  // namespace testing_support
