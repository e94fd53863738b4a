// The run-time error ending waits for Enter only where the console window
// would otherwise close with the program before its message is read: the
// window belongs to this program alone, and input and output are that
// window.
#include <gtest/gtest.h>

#include "records/platform.hpp"

namespace {

TEST(ConsoleWindow, HeldOnlyWhenItClosesWithTheProgram) {
    const struct {
        bool input_is_console, output_is_console;
        unsigned long processes;
        bool held;
    } cases[] = {
        {true, true, 1, true},     // started by a double click: a window of its own
        {true, true, 2, false},    // started in a console window, which its shell keeps open
        {true, true, 3, false},
        {true, false, 1, false},   // output redirected to a file or a pipe
        {false, true, 1, false},   // input redirected
        {false, false, 0, false},  // no console at all
        {true, true, 0, false},    // the console cannot tell
    };
    for (const auto& c : cases) {
        EXPECT_EQ(records::platform::holds_console_window(c.input_is_console, c.output_is_console, c.processes),
                  c.held)
            << c.input_is_console << c.output_is_console << c.processes;
    }
}

}  // namespace
