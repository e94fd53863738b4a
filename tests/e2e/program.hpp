// Test support: runs the built program as a process in a scratch directory,
// with the given console input, and compares what it leaves there.
#pragma once

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "records/scratch_dir.hpp"

namespace testing_support {

struct Run {
    int status = -1;
    std::string console;  // standard output
    std::string errors;   // standard error
};

// The locale of the programs a test runs, unless a test sets another: its
// console then holds code page 737 bytes, on a terminal or not (on Linux a
// UTF-8 locale has a named data file's run show text).
inline const bool c_locale = (os::set_environment("LC_ALL", "C"), true);

// Runs the program in dir with input as its standard input, and the given
// arguments.
inline Run run_program(const std::filesystem::path& dir, const std::string& input,
                       const std::vector<std::filesystem::path>& arguments = {}) {
    // The streams' files in a folder of their own, so that dir holds only
    // what the run leaves (and may be a folder that takes no files).
    const ScratchDir streams;
    const std::filesystem::path in = streams.path() / "in", out = streams.path() / "out", err = streams.path() / "err";
    std::ofstream(in, std::ios::binary) << input;
    Run run;
    std::string trouble;
    {
        const std::filesystem::path here = std::filesystem::current_path();
        const RedirectedStreams redirected(in, out, err);
        std::filesystem::current_path(dir);
        run.status = run_and_wait(PROGRAM_PATH, trouble, arguments);
        std::filesystem::current_path(here);
    }
    // Said where the test's own output goes, not into the program's streams.
    if (!trouble.empty()) std::cerr << trouble;
    run.console = slurp(out);
    run.errors = slurp(err);
    return run;
}

// The names of the files in dir, as the program's name bytes (as the user
// sees them).
inline std::set<std::string> files_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(os::name_bytes(entry.path().filename()));
    return names;
}

}  // namespace testing_support
