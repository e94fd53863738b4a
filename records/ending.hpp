// The ends of a run other than the normal one, and the register of open
// files that every end closes so that nothing written is lost.
#pragma once

#include <string_view>

#include "records/channel.hpp"

namespace records {

enum class Action { reading, writing, opening, closing, replacing };

// The run-time error ending: the locating line and the message on the error
// stream, every open file closed with what was written to it, exit status 2.
// On a console window that closes with the program (Windows, started by a
// double click) it first waits for Enter, so that the message can be read.
// channel names the file of a read or write (nullptr for an opening).
[[noreturn]] void fail(const Where& where, Action action, const Channel* channel,
                       std::string_view message);
// The same with the operating system's description of error number err.
[[noreturn]] void fail_os(const Where& where, Action action, const Channel* channel, int err);

// The orderly stop: every open file closed, a note on the error stream if
// floating-point flags other than inexact are raised, exit status 0 (or the
// status set for it: a run that no one watches tells by its status that it
// stopped).
[[noreturn]] void orderly_stop();
void set_orderly_stop_status(int status);

// A stop with the given status after the program has said why on the
// console: every open file closed, nothing on the error stream.
[[noreturn]] void stop(int status);

// Closes every file still open, keeping what was written.
void close_all_files();

// What a run started for one data file of a command line does as it ends
// early (by the run-time error ending, an orderly stop or a stop), after
// every file is closed: tell its starter why, and give the exit status it
// ends with (status: the one it was to end with). None by default.
using EndNote = int (*)(int status);
void set_end_note(EndNote note);

// How the process ends once a run is over: std::_Exit with the status. A
// harness that runs the program many times in one process puts in its place
// a function that unwinds back to it; the function must not return.
using ProcessEnd = void (*)(int status);
void set_process_end(ProcessEnd end);

// The floating-point note for the flags now raised; empty when none but
// inexact is raised.
std::string floating_point_note();

namespace detail {
// The open file other than `self` that is the file of the file system that
// identity names, if any.
const File* already_open(const platform::FileIdentity& identity, const File* self);
void register_file(File* file);
void unregister_file(File* file);
}  // namespace detail

}  // namespace records
