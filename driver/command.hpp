// A run named on the command line: each data file analysed by a run of the
// program of its own, into its own folder, then one summary line per data
// file; and the end of a run on a console window of the program's own.
#pragma once

#include <filesystem>
#include <span>

#include "command_line/summary.hpp"

namespace driver {

// Runs the command line (the arguments after the program's name); returns
// the exit status.
int run_command_line(std::span<const std::filesystem::path> arguments);

// The end of a run as decided for a console window of the program's own:
// where the results are (folder, shown as a full path; empty: the working
// directory), the results page in it opened, Enter awaited.
void end_on_own_window(const command_line::WindowEnd& end, const std::filesystem::path& folder);

}  // namespace driver
