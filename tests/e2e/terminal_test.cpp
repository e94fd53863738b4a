// On a terminal whose locale uses UTF-8 the console texts are shown in UTF-8
// and typed text is read as UTF-8; on any other terminal they stay code page
// 737 bytes.
//
// Linux only: a pseudo-terminal is a POSIX device, and the Windows build
// leaves this file out. A Windows console window shows the texts through its
// wide-character interface, which Wine cannot stand in for in a test.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "e2e/program.hpp"
#include "records/greek.hpp"
#include "records/scratch_dir.hpp"

namespace {

// Runs the program on a pseudo-terminal with the given locale in dir, types
// the answers, and returns everything the terminal showed.
std::string shown_on_terminal(const char* locale, const testing_support::ScratchDir& dir,
                              const std::string& answers) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        ::setenv("LC_ALL", locale, 1);
        ::execl(PROGRAM_PATH, PROGRAM_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (::write(master, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size()))
        return {};
    std::string shown;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // the program has ended and closed the terminal
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    return shown;
}

// The three prompts and the pause for a data file with no variables.
std::string shown_on_terminal(const char* locale) {
    testing_support::ScratchDir dir;
    dir.write("data.csv", "Site,\n");
    return shown_on_terminal(locale, dir, "data.csv\n2\n95\n\n");
}

TEST(Terminal, Utf8LocaleShowsUtf8) {
    const std::string shown = shown_on_terminal("C.UTF-8");
    EXPECT_NE(shown.find("ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΟΡΘΗ"), std::string::npos);
}

TEST(Terminal, OtherLocaleShowsCodePage737) {
    const std::string shown = shown_on_terminal("C");
    // "ΔΩΣΤΕ" in code page 737.
    EXPECT_NE(shown.find("\x83\x97\x91\x92\x84 "), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ΔΩΣΤΕ"), std::string::npos);
}

// While the bootstrap works, a line tells how far it is, rewritten in place
// and taken off the terminal at the end; a redirected output never holds it
// (the end-to-end cases).
TEST(Terminal, BootstrapProgressLine) {
    std::string data = "Cu,Site,\n";
    for (int site = 1; site <= 6; ++site)
        for (int row = 0; row < 4; ++row)
            data += std::to_string(10 + site + row % 2) + "." + std::to_string(row) + "," + std::to_string(site) + "\n";
    testing_support::ScratchDir dir;
    dir.write("data.csv", data);
    const std::string shown = shown_on_terminal("C.UTF-8", dir, "data.csv\n2\n95\n\n");
    const std::string start = "\rΔΙΑΣΤΗΜΑΤΑ ΕΜΠΙΣΤΟΣΥΝΗΣ: ΜΕΤΑΒΛΗΤΗ 1 ΑΠΟ 1 (0%)";
    EXPECT_NE(shown.find(start), std::string::npos) << shown;
    // Taken off at the end: blanks over its characters (the Greek letters
    // are two bytes each in UTF-8), the cursor back at the start.
    const std::size_t width = start.size() - 1 - 34;
    ASSERT_GT(shown.size(), width + 2);
    EXPECT_EQ(shown.back(), '\r');
    const std::size_t blanks = shown.find_last_not_of(' ', shown.size() - 2);
    EXPECT_EQ(shown[blanks], '\r');
    EXPECT_GE(shown.size() - 2 - blanks, width) << shown.substr(shown.size() - 80);
}

// A Greek name typed at a UTF-8 terminal, with a letter that code page 737
// lacks (ΐ), opens the file of that name, and the results page names it.
TEST(Terminal, Utf8LocaleTypedGreekNameOpensItsFile) {
    testing_support::ScratchDir dir;
    std::ofstream(dir.path() / "πρωτεΐνη.csv", std::ios::binary) << "Cu,Site,\n10,1\n12,1\n14,1\n16,1\n20,2\n22,2\n24,2\n26,2\n";
    const std::string shown = shown_on_terminal("C.UTF-8", dir, "πρωτεΐνη.csv\n2\n95\n\n");
    EXPECT_NE(shown.find("Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:     1"), std::string::npos) << shown;
    EXPECT_TRUE(dir.exists("CuX.TXT"));
    EXPECT_NE(dir.read("resultsX.html").find("<title>Αποτελέσματα: πρωτεΐνη.csv</title>"), std::string::npos);
    // The file of the name typed, nothing created beside it.
    EXPECT_EQ(testing_support::files_in(dir.path()).count("\xF0\xF1\xF9\xF4\xE5\xC0\xED\xE7.csv"), 1u);
    EXPECT_EQ(testing_support::files_in(dir.path()).size(), 10u);
}

// A name typed again after one that names no file opens the file of its own
// characters, a letter that code page 737 lacks included: the lines typed
// are kept by their number.
TEST(Terminal, ANameTypedAgainOpensTheFileOfItsCharacters) {
    testing_support::ScratchDir dir;
    std::ofstream(dir.path() / "πρωτεΐνη.csv", std::ios::binary) << "Cu,Site,\n10,1\n12,1\n14,1\n16,1\n20,2\n22,2\n24,2\n26,2\n";
    const std::string shown = shown_on_terminal("C.UTF-8", dir, "πρωτεινη.csv\nπρωτεΐνη.csv\n2\n95\n\n");
    EXPECT_NE(shown.find("ΤΟ ΑΡΧΕΙΟ πρωτεινη.csv ΔΕΝ ΥΠΑΡΧΕΙ"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:     1"), std::string::npos) << shown;
    EXPECT_TRUE(dir.exists("CuX.TXT"));
    EXPECT_EQ(testing_support::files_in(dir.path()).size(), 10u);
}

// On a terminal the verdict names the results page that the run is about to
// write, just before the pause that starts the analysis (the fourth Enter);
// a run that writes no page names none, and a redirected output never holds
// the line (the end-to-end cases).
TEST(Terminal, TheVerdictNamesTheResultsPageBeforeThePause) {
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        testing_support::ScratchDir dir;
        dir.write("data.csv", "Cu,Site,\n10,1\n12,1\n14,1\n16,1\n20,2\n22,2\n24,2\n26,2\n");
        const std::string shown = shown_on_terminal(locale, dir, "data.csv\n2\n95\n\n");
        std::string line = "ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΘΑ ΓΡΑΦΤΟΥΝ ΣΤΗ ΣΕΛΙΔΑ " + (dir.path() / "resultsX.html").string();
        std::string pause = ".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΣΥΝΕΧΙΣΕΤΕ.....";
        if (std::string(locale) == "C") {
            line = std::string(greek::console<"ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΘΑ ΓΡΑΦΤΟΥΝ ΣΤΗ ΣΕΛΙΔΑ ">) + (dir.path() / "resultsX.html").string();
            pause = greek::console<".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΣΥΝΕΧΙΣΕΤΕ.....">;
        }
        const std::size_t at = shown.find(line);
        ASSERT_NE(at, std::string::npos) << shown;
        // Then only line ends before the call to press Enter.
        const std::size_t next = shown.find_first_not_of("\r\n", at + line.size());
        EXPECT_EQ(shown.compare(next, pause.size(), pause), 0) << shown.substr(at);
    }
    testing_support::ScratchDir dir;
    dir.write("data.csv", "Site,\n");
    EXPECT_EQ(shown_on_terminal("C.UTF-8", dir, "data.csv\n2\n95\n\n").find("ΣΕΛΙΔΑ"), std::string::npos);
}

}  // namespace
