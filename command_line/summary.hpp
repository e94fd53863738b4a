// The end of a run named on the command line: one console line per data file
// that says where its results are or why it stopped, and the exit status;
// and what the end of any run does on a console window of its own.
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace command_line {

// How the run of one data file ended, or why it was not run.
enum class Outcome {
    analysed,
    named_like_an_output,  // refused before its run
    missing,
    a_folder,
    folder_is_a_file,
    folder_not_made,
    stopped,        // its run ended in an orderly stop or a refusal (status 1)
    failed,         // its run ended in the run-time error ending (status 2)
    ended_otherwise // its run could not be started, or ended in another way
};

// The outcome of a run from its exit status.
Outcome outcome_of_status(int status);

// The exit status that tells the outcome; that of a whole command line is
// the largest of its data files'.
int status_of(Outcome outcome);

// The summary line of a data file (code page 737 bytes): the data file as
// given, and where its results are or why it stopped.
std::string summary_line(const std::filesystem::path& data_file, Outcome outcome,
                         const std::filesystem::path& folder);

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
