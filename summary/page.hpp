// The results page, resultsX.html: every analysed variable of a run on one
// self-contained page (UTF-8, inline style, SVG and script, nothing fetched
// from anywhere), for a chemist's look in any browser, on a phone or on
// paper (its parts: page_parts.hpp). The driver hands it each variable's
// figures as the run goes and has it written after the results file; the
// figures are the very 32-bit values of the text reports, shown by the
// page's rounding rule (rounding.hpp), so that the page and the reports
// cannot disagree.
//
// The page holds nothing but the run's own data: no date, time, path or
// platform, so that a run gives the same bytes everywhere.
#pragma once

#include <string>
#include <string_view>

#include "analysis/anova.hpp"
#include "fitness/fitness.hpp"
#include "records/channel.hpp"
#include "summary/figures.hpp"

namespace summary {

inline constexpr std::string_view page_name = "resultsX.html";
inline constexpr std::string_view table_name = "resultsX.csv";
// The names under which they are written before they take their own.
inline constexpr std::string_view page_temporary = "resultsX.html.tmp";
inline constexpr std::string_view table_temporary = "resultsX.csv.tmp";

inline constexpr std::size_t file_name = 25;  // characters of a file name of the control file

// The fewest sites a variable is analysed on: with fewer the page and the
// table give it no figures and list it as not analysed.
inline constexpr int min_sites = 2;

class Page {
public:
    // The run: the data file's name alone, without its folder, as the
    // characters of the file system's name, the number of sites, the
    // coverage factor, the confidence level and the bootstrap's resamples
    // per variable.
    void start(std::u32string_view data_file, int nsample, float cf, float cl,
               int resamples = intervals::default_resamples);

    // The run's design, after start: samples a site and analyses a sample
    // (named on the page and in the table where it is not two of two; a
    // complete site has nbatch x nreps values).
    void design(int nbatch, int nreps) { design_ = {nbatch, nreps}; }

    // The next variable in header order: its 18-character name field (code
    // page 1253), its figures, whether one of its values is zero or
    // negative, the sites it was analysed on (fewer than the run's when it
    // lost sites to missing values), its intervals, whether it was analysed
    // in the staggered design, its name as written where it was read as
    // UTF-8 (figures.hpp: else none) and whether values of it were read with
    // thousands separators. In a run of fewer than min_sites sites, whose
    // reports hold no real figures, it is listed as not analysed instead.
    // Beyond max_rows variables nothing is added.
    void add(std::string_view field, const analysis::ClassicalFigures& classical,
             const analysis::RobustFigures& robust, bool nonpositive, int sites,
             const intervals::Figures& interval = {}, bool staggered = false, const WrittenName& written = {},
             bool thousands = false);

    // The next variable in header order, not analysed for missing values:
    // it has only `complete` sites with all their values.
    void add_not_analysed(std::string_view field, int complete, const WrittenName& written = {});

    // The file names of the variable added last, as the control file gives
    // them (blank-filled): listed on the page when its file stem took a
    // number beside an earlier variable's stem, which the '_' before the
    // number tells (no variable's own stem holds one).
    void name_files(std::string_view namex, std::string_view namep);

    // The targets and costs of the fitness for purpose, for the variables
    // added after it (none unless given).
    void set_fitness(const fitness::Settings& settings) { fitness_ = settings; }
    // What the page of the variable added last adds to its row; nothing if
    // that variable is listed as not analysed.
    void add_sites(const SitesSummary& summary);

    // The variables added, analysed or not.
    int variables() const { return count_ + skipped_count_; }

    // The whole page, every line ended with CR LF.
    void write(records::Channel& to) const;

    // The results table for spreadsheets, resultsX.csv (table.hpp).
    void write_table(records::Channel& to) const;

private:
    enum class Reason { empty_cells, few_sites };
    void skip(std::string_view field, const WrittenName& written, Reason reason, int complete);

    std::u32string data_file_;
    int nsample_ = 0;
    float cf_ = 0, cl_ = 0;
    int resamples_ = 0;
    RunDesign design_;
    fitness::Settings fitness_;
    int count_ = 0;
    Row rows_[max_rows];
    Row* last_row_ = nullptr;  // the variable added last, if analysed
    struct Skipped {
        char field[name_field];
        WrittenName written;
        Reason reason;
        int complete;
    };
    int skipped_count_ = 0;
    Skipped skipped_[max_rows];
    struct Numbered {
        char field[name_field];
        WrittenName written;
        char namex[file_name], namep[file_name];
    };
    int numbered_count_ = 0;
    Numbered numbered_[max_rows];
    // The name of the variable added last.
    char last_field_[name_field];
    WrittenName last_written_;
};

}  // namespace summary
