// Files by name as the operating system knows them: the data file kept from
// every output, the read-only fallback, and the names that Greek bytes give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "records/channel.hpp"
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"
#include "records/records.hpp"
#include "scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace records;
using testing_support::Ending;
using testing_support::run_in_child;
using testing_support::ScratchDir;

TEST(DataFile, NoOtherOpeningReachesItByAnyName) {
    ScratchDir dir;
    const std::string data = "Cu,Site,\n10,1\n";
    dir.write("data.txt", data);
    std::vector<std::string> other_names = {"./data.txt", "sub/../data.txt", "link.txt"};
    fs::create_directory(dir.path() / "sub");
    fs::create_hard_link(dir.path() / "data.txt", dir.path() / "link.txt");
    dir.write("Case.txt", "");
    if (dir.exists("CASE.TXT")) other_names.push_back("DATA.TXT");  // letter case is ignored here

    for (const std::string& name : other_names) {
        SCOPED_TRACE(name);
        const Ending ending = run_in_child([&] {
            File datafile, output;
            datafile.open_data_file(dir.file("data.txt"));
            datafile.close();
            output.open(dir.file(name));
            write_line(output, "never written");
        });
        EXPECT_EQ(ending.status, 2);
        EXPECT_NE(ending.errors.find("Run-time error: Cannot open file '" + dir.file(name) +
                                     "': File is the data file\r\n"),
                  std::string::npos)
            << ending.errors;
        EXPECT_EQ(dir.read("data.txt"), data);
    }

    // Another file opens; and once the data file's object has ended, so
    // does the data file.
    const Ending ending = run_in_child([&] {
        {
            File datafile, output;
            datafile.open_data_file(dir.file("data.txt"));
            output.open(dir.file("other.txt"));
            write_line(output, "written");
        }
        File again;
        again.open(dir.file("data.txt"));
    });
    EXPECT_EQ(ending.status, 99) << ending.errors;
    EXPECT_EQ(dir.read("other.txt"), "written\r\n");
}

TEST(ReadOnlyFallback, AWriteEndsTheRunWithTheSystemsWordsForIt) {
    ScratchDir dir;
    dir.write("locked.txt", "former content\r\n");
    const testing_support::os::WriteLock lock(dir.at("locked.txt"));
    if (!lock.holds()) GTEST_SKIP() << "a file cannot be made read-only here";
    const Ending ending = run_in_child([&] {
        File file;
        file.open(dir.file("locked.txt"));
        char first[6];
        read_text(file, first);
        write_line(file, "a record");
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_NE(ending.errors.find(", writing file '" + dir.file("locked.txt") +
                                 "'\r\nRun-time error: Bad file descriptor\r\n"),
              std::string::npos)
        << ending.errors;
    EXPECT_EQ(dir.read("locked.txt"), "former content\r\n");
}

// A file read through a translation: every read takes the translated bytes,
// the rewind starts the translation again, and opening the file anew reads
// its own bytes.
TEST(TranslatedInput, ReadThroughItUntilOpenedAnew) {
    class Uppercase final : public InputTranslation {
    public:
        long read(Source& source, char* bytes, std::size_t n) override {
            const long got = source.read(bytes, n);
            for (long i = 0; i < got; ++i)
                if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
            return got;
        }
        void restart() override { ++restarts; }
        int restarts = 0;
    } uppercase;
    ScratchDir dir;
    dir.write("data.txt", "cu,site,\n1,2\n");
    File file;
    file.open(dir.file("data.txt"));
    file.translate_input(&uppercase);
    char header[8];
    read_text(file, header);
    EXPECT_EQ(std::string(header, 8), "CU,SITE,");
    file.rewind();
    EXPECT_EQ(uppercase.restarts, 1);
    read_text(file, header);
    EXPECT_EQ(std::string(header, 8), "CU,SITE,");
    file.open(dir.file("data.txt"));
    read_text(file, header);
    EXPECT_EQ(std::string(header, 8), "cu,site,");
}

// The name bytes of the program become the file system's names: unchanged
// where names are bytes; where names are text, read in their code page.
TEST(NativeNames, BytesOrTheTextOfTheirCodePage) {
    const struct {
        std::string bytes;
        NameCode code;
        const char8_t* text;
    } cases[] = {
        {"resultsX.txt", NameCode::cp1253, u8"resultsX.txt"},
        {std::string(greek::report<"Σίδηρος">) + "X.TXT", NameCode::cp1253, u8"ΣίδηροςX.TXT"},
        {"Pb210\xB5gkg", NameCode::cp1253, u8"Pb210µgkg"},
        {std::string(greek::console<"Δεδομένα">) + ".csv", NameCode::cp737, u8"Δεδομένα.csv"},
        {" lead.txt", NameCode::cp737, u8" lead.txt"},
        // The bytes that code page 1253 leaves undefined: the characters
        // Windows names them by, each of its own.
        {"a\x81\x9F\xAA\xD2\xFF", NameCode::cp1253, u8"a\u0081\u009F\uF8F9\uF8FA\uF8FB"},
        {"\x80\xFF", NameCode::cp737, u8"Α\u00A0"},
    };
    // Windows names files by UTF-16 text, Linux by UTF-8: the same
    // characters on both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_TRUE(platform::native_name(c.bytes, c.code) == fs::path(c.text));
        EXPECT_EQ(platform::characters(platform::native_name(c.bytes, c.code)), fs::path(c.text).u32string());
    }
}

TEST(NativeNames, SameNamesAsTheFileSystemTakesThem) {
    constexpr bool ignores_case = std::is_same_v<fs::path::value_type, wchar_t>;  // Windows
    EXPECT_TRUE(platform::same_name("lab/data", "lab/data"));
    EXPECT_FALSE(platform::same_name("lab/data", "lab/data2"));
    EXPECT_EQ(platform::same_name("lab/Data", "LAB/data"), ignores_case);
    EXPECT_EQ(platform::same_name(fs::path(u8"Χαλκό"), fs::path(u8"ΧΑΛΚΌ")), ignores_case);
}

TEST(NativeNames, CharactersOfAName) {
    EXPECT_EQ(platform::characters(fs::path(u8"πρωτεΐνη \U0001F9EA.csv")), U"πρωτεΐνη \U0001F9EA.csv");
    // Linux: bytes that are no UTF-8 stand for the replacement character.
    if constexpr (std::is_same_v<fs::path::value_type, char>) {
        EXPECT_EQ(platform::characters(fs::path("a\xE1\xFF.csv")), U"a\uFFFD\uFFFD.csv");
    }
}

TEST(NativeNames, AGreekReportNameMakesTheFileOfThatName) {
    ScratchDir dir;
    const std::string name = std::string(greek::report<"Χαλκός">) + "X.TXT";
    File file;
    file.open(dir.file(name));
    write_line(file, "x");
    file.close();
    EXPECT_TRUE(fs::exists(dir.path() / fs::path(u8"ΧαλκόςX.TXT")));
}

}  // namespace
