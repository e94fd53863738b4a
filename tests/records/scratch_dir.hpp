// Test support: a fresh scratch directory, files in it, and running a piece
// of code in a child process to watch how it ends.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace testing_support {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "talvero-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

private:
    std::filesystem::path path_;
};

struct Ending {
    int status = -1;     // exit status, or -1 if the child did not exit
    std::string errors;  // everything written to the error stream
    std::string output;  // everything written to the standard output
};

// Runs body in a child process with its standard streams captured (input
// from the given bytes) and reports how it ended. A body that returns
// counts as exit status 99.
inline Ending run_in_child(const std::function<void()>& body, const std::string& input = "") {
    char in_name[] = "/tmp/talvero-in-XXXXXX";
    char out_name[] = "/tmp/talvero-out-XXXXXX";
    char err_name[] = "/tmp/talvero-err-XXXXXX";
    const int in_fd = ::mkstemp(in_name);
    const int out_fd = ::mkstemp(out_name);
    const int err_fd = ::mkstemp(err_name);
    if (::write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
    ::lseek(in_fd, 0, SEEK_SET);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        body();
        std::_Exit(99);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    Ending ending;
    ending.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    auto slurp = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ending.output = slurp(out_name);
    ending.errors = slurp(err_name);
    for (const char* name : {in_name, out_name, err_name}) ::unlink(name);
    for (const int fd : {in_fd, out_fd, err_fd}) ::close(fd);
    return ending;
}

}  // namespace testing_support
