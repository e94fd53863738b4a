// The end of a run named on the command line: one console line per data file
// that says where its results are or why it stopped, and the exit status;
// and what the end of any run does on a console window of its own.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace command_line {

// How the run of one data file ended, or why it was not run.
enum class Outcome {
    analysed,
    nothing_analysed,         // its run ended with no variable analysed (status 1)
    named_like_an_output,     // refused before any run (status 1)
    missing,
    a_folder,
    writes_over_a_data_file,  // its folder would hold a file named like a data file
    folder_is_a_file,         // its folder cannot be made (status 2)
    folder_not_made,
    data_form,                // its run stopped on the data file's form (status 1)
    not_replaceable,          // the results page or table cannot be replaced (status 2)
    folder_not_writable,      // its folder cannot be written (status 2)
    failed,                   // its run ended in the run-time error ending (status 2)
    ended_otherwise           // its run could not be started, or ended in another way
};

// How the run of one data file ended, with what its line names.
struct Ending {
    Outcome outcome = Outcome::analysed;
    // data_form: where in the data file, when its run could tell: a cell
    // (line and column), a line alone, or a site (its position); 0 where
    // there is none.
    int line = 0, column = 0, site = 0;
    // writes_over_a_data_file: that data file, as given; not_replaceable:
    // the file that cannot be replaced.
    std::filesystem::path file{};
};

// The exit status that tells the outcome; that of a whole command line is
// the largest of its data files'.
int status_of(Outcome outcome);

// How a run of a data file tells its starter how it ended (when it ended in
// a way its exit status does not tell): its words, and the ending read from
// them with its exit status (without words, or words that say nothing: the
// ending that the status tells).
std::string told(const Ending& ending);
Ending ending_of(int status, std::string_view told);

// The summary line of a data file (code page 737 bytes): the data file as
// given, and where its results are or why it stopped. site_rows: the data
// rows of a site, which the lines of a site's stop span.
std::string summary_line(const std::filesystem::path& data_file, const Ending& ending,
                         const std::filesystem::path& folder, int site_rows = 4);

// The line before the run of each data file when a command line names
// several, so that its console messages can be told apart.
std::string heading_line(const std::filesystem::path& data_file);

// The line that tells where the results of a run with the dialogue are.
std::string folder_line(const std::filesystem::path& folder);

// What the end of a run does on a console window that closes with the
// program (Windows, started from Explorer): say where the results are (the
// summary lines of a command line say it already), open the results page
// (a run of one data file that wrote one), and wait for Enter. Nothing where
// the window is not the program's own.
struct WindowEnd {
    bool say_folder = false;
    bool open_page = false;
    bool wait = false;
};
WindowEnd window_end(bool own_window, bool dialogue, std::size_t data_files, bool page_written);

}  // namespace command_line
