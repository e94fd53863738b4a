// The console dialogue: the three questions of a run started without
// arguments (the data file, the coverage factor, the confidence level),
// each asked again, after a Greek line that says what is expected, until
// its answer can be used. The end of the console input at a question ends
// the run through the run-time error ending ("End of file"), as it always
// has; nothing is created on the way.
#pragma once

#include <filesystem>
#include <string>

namespace dialogue {

struct Answers {
    // The data file's name as typed (its first 40 characters, trailing
    // blanks dropped; code page 737 bytes) and the file it names, which
    // exists and is not a folder.
    std::string name;
    std::filesystem::path file;
    float cf = 0;  // above 0
    float cl = 0;  // between 0 and 100
};

// Asks the three questions at the console and takes their answers:
//
// - a data file name that names no file, or a folder, gets a line that
//   says so and the first question again;
// - a coverage factor or a confidence level that cannot be used
//   (dialogue/answers.hpp) gets a line saying what is expected and the
//   question again;
// - a line of nothing but blanks is passed over.
Answers ask();

}  // namespace dialogue
