// A file written whole under a temporary name and renamed in place of the
// old one: the old file stays until the new one is complete, no failure
// leaves a part of it or the temporary file, and the data file is never
// replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "records/channel.hpp"
#include "records/ending.hpp"
#include "records/records.hpp"
#include "scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace records;
using testing_support::Ending;
using testing_support::run_in_child;
using testing_support::ScratchDir;

TEST(Replacing, TheOldFileStaysUntilTheNewOneIsComplete) {
    ScratchDir dir;
    dir.write("page.html", "old page");
    const Ending ending = run_in_child([&] {
        File page;
        page.open_replacing(dir.file("page.html"), dir.file("page.html.tmp"));
        write_line(page, "new page");
        page.flush(Where::current());
        EXPECT_EQ(dir.read("page.html"), "old page");
        EXPECT_EQ(dir.read("page.html.tmp"), "new page\r\n");
        page.close_replacing();
        // A missing old file: the new one takes its name all the same.
        File table;
        table.open_replacing(dir.file("table.csv"), dir.file("table.csv.tmp"));
        write_line(table, "table");
        table.close_replacing();
    });
    EXPECT_EQ(ending.status, 99) << ending.errors;
    EXPECT_EQ(dir.read("page.html"), "new page\r\n");
    EXPECT_EQ(dir.read("table.csv"), "table\r\n");
    EXPECT_FALSE(dir.exists("page.html.tmp"));
    EXPECT_FALSE(dir.exists("table.csv.tmp"));
}

TEST(Replacing, AFailureOnTheWayLeavesTheOldFileAndNoTemporaryOne) {
    ScratchDir dir;
    dir.write("page.html", "old page");
    const Ending ending = run_in_child([&] {
        File results, page;
        results.open(dir.file("results.txt"));
        write_line(results, "results");
        page.open_replacing(dir.file("page.html"), dir.file("page.html.tmp"));
        write_line(page, "half a page");
        page.flush(Where::current());
        fail(Where::current(), Action::writing, &page, "No space left on device");
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_EQ(dir.read("page.html"), "old page");
    EXPECT_FALSE(dir.exists("page.html.tmp"));
    EXPECT_EQ(dir.read("results.txt"), "results\r\n");  // nothing else lost
}

TEST(Replacing, TheDataFileIsRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    const std::string data = "Cu,Site,\n10,1\n";
    for (const char* data_name : {"page.html", "page.html.tmp"}) {
        SCOPED_TRACE(data_name);
        dir.write(data_name, data);
        const Ending ending = run_in_child([&] {
            File datafile, page;
            datafile.open_data_file(dir.file(data_name));
            datafile.close();  // as the run closes it after the first phase
            page.open_replacing(dir.file("page.html"), dir.file("page.html.tmp"));
            write_line(page, "never written");
            page.close_replacing();
        });
        EXPECT_EQ(ending.status, 2);
        EXPECT_NE(ending.errors.find("Run-time error: Cannot open file '" + dir.file(data_name) +
                                     "': File is the data file\r\n"),
                  std::string::npos)
            << ending.errors;
        EXPECT_EQ(dir.read(data_name), data);
        fs::remove(dir.path() / data_name);
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(Replacing, AnOldFileThatCannotBeReplacedIsNamed) {
    ScratchDir dir;
    // A folder of that name, not empty: no file takes its place.
    fs::create_directory(dir.path() / "page.html");
    dir.write("page.html/inside", "kept");
    const Ending ending = run_in_child([&] {
        File page;
        page.open_replacing(dir.file("page.html"), dir.file("page.html.tmp"));
        write_line(page, "new page");
        page.close_replacing();
    });
    EXPECT_EQ(ending.status, 2);
    EXPECT_NE(ending.errors.find(", replacing a file\r\nRun-time error: Cannot replace file '" +
                                 dir.file("page.html") + "': "),
              std::string::npos)
        << ending.errors;
    EXPECT_EQ(dir.read("page.html/inside"), "kept");
    EXPECT_FALSE(dir.exists("page.html.tmp"));
}

}  // namespace
