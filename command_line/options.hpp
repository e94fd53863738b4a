// The command line: talvero4a_gr [options] DATAFILE...
//
// Started without arguments, the program asks its questions at the console
// as it always has. Given data files, it asks nothing: the coverage factor
// and the confidence level come from the options (or their defaults), and
// each data file is analysed into a folder of its own.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fitness/fitness.hpp"

namespace command_line {

// The exit statuses of a run named on the command line.
inline constexpr int analysed_status = 0;  // every data file analysed
inline constexpr int refused_status = 1;   // a data file refused or stopped, not analysed
inline constexpr int failed_status = 2;    // a run-time error ending
inline constexpr int usage_status = 3;     // a wrong command line: nothing done

struct Options {
    float coverage = 2;     // -k, --coverage
    float confidence = 95;  // -p, --confidence
    // --resamples N: the bootstrap's resamples per variable (0: no robust
    // intervals); -1: the program's default.
    int resamples = -1;
    // --samples J, --analyses K: the design, J samples a site of K analyses
    // each (intake/site_rows.hpp gives the limits).
    int samples = 2, analyses = 2;
    // --target U and --target NAME=U (one per name, the last one given) and
    // --costs S:A.
    fitness::Settings fitness;
    // -o, --output: where the files go (empty: beside each data file).
    std::filesystem::path output;
    std::vector<std::filesystem::path> data_files;
    // What is asked for instead of a run: -h, --help or --version.
    bool help = false, version = false;
};

// The options read from the arguments, or why they are refused: a console
// message (code page 737 bytes), empty when they are not.
struct Parsed {
    Options options;
    std::string refusal;
};

// Reads the arguments (after the program's name). Options and data files may
// come in any order; "--" ends the options. A value follows its option as
// the next argument, or in the same one (-k1,96, --coverage=1,96).
Parsed parse(std::span<const std::filesystem::path> arguments);

// A number as the options take it: an optional sign, digits with a decimal
// point or a decimal comma, an optional exponent (E or e, a sign, digits),
// converted to the nearest float as the console's prompts convert it. False
// for any other text and for a magnitude beyond the float range.
bool read_number(std::u32string_view text, float& value);
// The same text converted to the nearest double (a target, which is compared
// as typed).
bool read_number(std::u32string_view text, double& value);

// The arguments that give a run the targets and costs of the options, as
// parse reads them back (the values as the shortest decimals that read back
// the same).
std::vector<std::filesystem::path> fitness_arguments(const Options& options);

// The console texts (code page 737 bytes): the usage text of -h, the line of
// --version, and the line that follows a refusal.
std::string_view help_text();
std::string version_line();
std::string_view help_hint();

// Code page 737 bytes of characters, '?' for those it lacks: a name or an
// argument in a console message.
std::string console_bytes(std::u32string_view characters);

}  // namespace command_line
