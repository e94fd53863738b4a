// The run driver: the console dialogue and the two phases of a run.
#pragma once

#include "intervals/intervals.hpp"

namespace driver {

// What a run may be told besides the answers at the console.
struct Settings {
    int resamples = intervals::default_resamples;  // of the bootstrap; 0: no robust intervals
};

// Runs the program once; returns the exit status of a normal end.
int talvero4a_gr(const Settings& settings);
int talvero4a_gr();

}  // namespace driver
