// The run driver: the console dialogue and the two phases of a run.
#pragma once

#include <filesystem>
#include <string_view>

#include "intake/site_rows.hpp"
#include "fitness/fitness.hpp"
#include "intervals/intervals.hpp"
#include "summary/page.hpp"

namespace driver {

// What a run may be told besides the answers at the console.
struct Settings {
    int resamples = intervals::default_resamples;  // of the bootstrap; 0: no robust intervals
    intake::SiteRows site;  // the design: samples a site, analyses a sample
    fitness::Settings fitness;  // the targets and costs of the fitness for purpose
};

// The files that every run writes whatever its data: a data file named like
// one of them is refused on the command line, where its run would write over
// it in its own folder.
inline constexpr std::string_view fixed_output_names[] = {
    "ANOV.TXT", "ANOVLN.TXT", "FILETP.CTL", "resultsX.txt", summary::page_name, summary::page_temporary,
    summary::table_name, summary::table_temporary};

// Runs the program once, with the dialogue; returns the exit status of a
// normal end.
int talvero4a_gr(const Settings& settings);
int talvero4a_gr();

// Runs the program once on a data file named on the command line, without
// the dialogue: the answers given, the files written into the working
// directory. shown is the data file's name for messages (code page 737).
// Returns how many variables it analysed.
int run_named_data_file(const std::filesystem::path& data_file, std::string_view shown, float cf, float cl,
                        const Settings& settings);

}  // namespace driver
