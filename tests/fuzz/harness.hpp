// Support for the fuzz harnesses: a run of program code in this process that
// ends the way the program ends (an orderly stop, a refusal, the run-time
// error ending) unwinds back to the harness instead of leaving the process.
#pragma once

#include <cfenv>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "records/ending.hpp"
#include "records/platform.hpp"

namespace fuzz {

struct Ended {
    int status;
};

[[noreturn]] inline void unwind(int status) { throw Ended{status}; }

// Once per process: a scratch directory as the working directory (removed
// when the fuzzer exits), the standard output discarded, and the process end
// replaced by unwinding.
inline void set_up() {
    static std::string scratch;
    static const bool done = [] {
        scratch = (std::filesystem::temp_directory_path() / "talvero-fuzz-XXXXXX").string();
        if (::mkdtemp(scratch.data()) == nullptr || ::chdir(scratch.c_str()) != 0) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch, ignored);
        });
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) std::abort();
        records::platform::start();
        records::set_process_end(unwind);
        return true;
    }();
    (void)done;
}

// Runs body as one run: floating-point flags cleared first; an end of the
// run unwinds to here. Returns the exit status (0 when body returns).
template <class Body>
int run(Body body) {
    std::feclearexcept(FE_ALL_EXCEPT);
    try {
        body();
    } catch (const Ended& ended) {
        return ended.status;
    }
    return 0;
}

// Every file of the working directory removed, so that runs do not pile up
// files named after fuzzed variables.
inline void clear_working_directory() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
}

inline void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done <= 0) std::abort();
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    ::close(fd);
}

}  // namespace fuzz
