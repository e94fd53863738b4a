// Whether the run's folder takes the files of the run, found before any of
// them is written: a folder that cannot be written, and a results page or
// table that cannot be replaced (open in a spreadsheet on Windows), end
// the run with a Greek message that names it and says what to do, through
// the run-time error ending with the message that the first failing
// opening or replacing would give; nothing is written. A page or table
// that can no longer be replaced when the run puts it in place ends the run
// with the same message.
#pragma once

#include <string_view>

#include "records/channel.hpp"

namespace driver::outputs {

// Checks the working directory: that it takes files, and that the results
// page and table (and the temporary names they are written under) can be
// replaced. They are checked for every run: which variables a data file has
// is known only once its rows are read (the spreadsheet way of reading a
// comma file may find others), after the first file of the run is opened;
// a run that finds none writes neither. The data file, which the run
// refuses to write over by its own message, is passed over.
void check_ready(const records::File& data_file);

// Closes a file written under a temporary name and puts it in place of the
// file it replaces, or ends the run as check_ready does.
void put_in_place(records::File& file, std::string_view name);

}  // namespace driver::outputs
