// The run driver: the console dialogue and the two phases of a run.
#pragma once

namespace driver {

// Runs the program once; returns the exit status of a normal end.
int talvero4a_gr();

}  // namespace driver
