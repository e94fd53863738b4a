// Test support: a whole run described by a folder of fixtures (the format is
// described at the top of cases_test.cpp), run and compared with what the
// folder expects.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program.hpp"
#include "records/channel.hpp"
#include "records/scratch_dir.hpp"

namespace testing_support {

// The case folders, as the build found them.
inline const std::vector<std::string> case_names = {
#include "e2e_cases.inc"
};

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf + 1 - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A case folder's name as a test's name: letters and digits, '_' for others.
inline std::string test_name(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The error stream as expected, the locating line matched by its shape.
inline void expect_errors(const std::string& expected, const std::string& got) {
    const auto want = lines_of(expected), have = lines_of(got);
    ASSERT_EQ(want.size(), have.size()) << got;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "At line * of *\r\n") {
            EXPECT_EQ(have[i].rfind("At line ", 0), 0u) << have[i];
            EXPECT_NE(have[i].find(" of "), std::string::npos) << have[i];
        } else {
            EXPECT_EQ(have[i], want[i]);
        }
    }
}

// The names of a file of names, one a line.
inline std::set<std::string> names_in(const std::filesystem::path& file) {
    std::istringstream lines(slurp(file));
    std::set<std::string> names;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

// The arguments of a case run from the command line, one a line of its
// file `arguments`; none for a case of the dialogue.
inline std::vector<std::filesystem::path> arguments_of(const std::filesystem::path& fixture) {
    std::vector<std::filesystem::path> arguments;
    if (!std::filesystem::exists(fixture / "arguments")) return arguments;
    std::istringstream lines(slurp(fixture / "arguments"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        arguments.emplace_back(std::u8string(line.begin(), line.end()));
    }
    return arguments;
}

// What a case's run reads at the console: its console.in, nothing for a
// case of the command line without one.
inline std::string console_input(const std::filesystem::path& fixture) {
    return std::filesystem::exists(fixture / "console.in") ? slurp(fixture / "console.in") : std::string();
}

// The name of the data file that a case's run opens: the first line typed,
// taken as the program takes it (its first 40 characters, trailing blanks
// dropped); on the command line, the last argument.
inline std::string typed_data_file(const std::filesystem::path& fixture) {
    const std::vector<std::filesystem::path> arguments = arguments_of(fixture);
    if (!arguments.empty()) return arguments.back().string();
    const std::string typed = slurp(fixture / "console.in");
    const std::string line = typed.substr(0, std::min(typed.find_first_of("\r\n"), std::size_t{40}));
    return std::string(records::without_trailing_blanks(line));
}

// The folder of the files that a case's run must leave: its own
// expected/files, or its twin's where it names one.
inline std::filesystem::path expected_files(const std::filesystem::path& fixture) {
    if (!std::filesystem::exists(fixture / "twin")) return fixture / "expected" / "files";
    std::string twin = slurp(fixture / "twin");
    while (!twin.empty() && (twin.back() == '\n' || twin.back() == '\r')) twin.pop_back();
    return fixture.parent_path() / twin / "expected" / "files";
}

// A given file that a run finds with other bytes, and the console it then
// shows where that differs from the case's.
struct Replaced {
    std::string name;
    std::string bytes;
    std::optional<std::string> console{};
};

// Runs the case of the fixture folder, with replaced (if any) in place of
// the given file of its name, and checks that the run leaves exactly what
// the folder expects. The run only reads the replaced file: where the folder
// expects that file's bytes afterwards, its new bytes are expected.
inline void expect_case_run(const std::filesystem::path& fixture, const Replaced* replaced = nullptr) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    if (fs::exists(fixture / "given")) fs::copy(fixture / "given", dir.path(), fs::copy_options::recursive);
    if (replaced != nullptr) dir.write(replaced->name, replaced->bytes);
    std::vector<std::unique_ptr<os::WriteLock>> locks;
    if (fs::exists(fixture / "unwritable")) {
        for (const std::string& name : names_in(fixture / "unwritable")) {
            locks.push_back(std::make_unique<os::WriteLock>(dir.at(name)));
            if (!locks.back()->holds()) GTEST_SKIP() << name << " cannot be made read-only here";
        }
    }
    const Run run = run_program(dir.path(), console_input(fixture), arguments_of(fixture));

    const fs::path expected = fixture / "expected";
    const fs::path files = expected_files(fixture);
    EXPECT_EQ(run.status, std::stoi(slurp(expected / "status")));
    EXPECT_EQ(run.console, replaced != nullptr && replaced->console ? *replaced->console
                                                                     : slurp(expected / "console"));
    expect_errors(fs::exists(expected / "errors") ? slurp(expected / "errors") : "", run.errors);
    if (fs::exists(files)) {
        for (const auto& entry : fs::directory_iterator(files)) {
            const std::string name = entry.path().filename().string();
            ASSERT_TRUE(dir.exists(name)) << name;
            const bool new_bytes = replaced != nullptr && replaced->name == name;
            EXPECT_EQ(dir.read(name), new_bytes ? replaced->bytes : slurp(entry.path())) << name;
        }
    }
    // The results page only where one is expected.
    if (!fs::exists(files / "resultsX.html") && !fs::exists(fixture / "given" / "resultsX.html")) {
        EXPECT_FALSE(dir.exists("resultsX.html")) << "a results page that no fixture file expects";
    }
    if (fs::exists(expected / "listing")) {
        EXPECT_EQ(files_in(dir.path()), names_in(expected / "listing"));
    }
}

}  // namespace testing_support
