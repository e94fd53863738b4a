// The progress line of the bootstrap: while the robust intervals are worked
// out on an interactive terminal, one console line tells how far the run is,
// rewritten in place. Anywhere else (output redirected to a file or a pipe)
// it writes nothing, so that the console's bytes are those of every run.
#pragma once

#include "intervals/intervals.hpp"

namespace driver {

class ProgressLine final : public intervals::Bootstrap::Progress {
public:
    // For a run of `variables` variables of `resamples` resamples each.
    ProgressLine(int variables, int resamples);

    // The variable whose resamples follow (1 to variables).
    void variable(int ib);
    void resamples_done(int done) override;
    // Takes the line off the terminal, before any other console line and at
    // the end of the run.
    void clear();

private:
    void show(int percent);

    bool shown_on_terminal_;
    int variables_, resamples_;
    int ib_ = 0;
    int percent_ = -1;  // of the line on the terminal; -1: none there
    int width_ = 0;     // its characters
};

}  // namespace driver
