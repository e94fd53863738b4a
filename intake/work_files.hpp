// The work files "ANOV.TXT" and "ANOVLN.TXT" and the control file
// "FILETP.CTL" that carry every variable's values and output file names from
// the first phase of a run to the second, and their read-back.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "analysis/anova.hpp"
#include "intake/data_file.hpp"
#include "records/channel.hpp"

namespace intake {

static_assert(max_samples <= analysis::mbatch && max_analyses <= analysis::mrep &&
                  max_values <= analysis::median_capacity,
              "the per-variable tables hold every design a run may be given");

inline constexpr int max_field = 20;  // characters of a header field that are used
inline constexpr int name_field = 18; // characters of `field`
inline constexpr int file_name = 25;  // characters of `namex` and `namep`

// Header field j (1-based) of af: the text between comma j - 1 (or the start)
// and comma j, cut to its first max_field characters.
std::string_view header_field(const Header& header, int j);

// The file stem of a field: the field without the excluded characters and
// the control characters.
// Returns the stem's length; stem has room for max_field characters.
int file_stem(std::string_view field, char* stem);

// The name of the variable report of a stem. Two stems, in any letter case,
// would not name a report file of its own everywhere: "results" names the
// results file on a file system that ignores letter case, and "Au" (gold)
// gives "AuX", which Windows takes for its reserved device AUX. Their report
// takes an underscore, which no stem holds, on every platform, so that the
// control file is the same everywhere.
void report_name(std::string_view stem, std::string& name);

// The file stems of a run, each kept apart from those before it: a stem
// equal to an earlier one, ignoring letter case as a file system may
// (greek::cp1253_folded), takes "_2", "_3", ..., the first number whose stem
// no earlier one holds, so that no variable's files replace another's. Where
// the stem and the number would exceed max_field characters, the stem's last
// characters give way. No natural stem holds '_', so a numbered stem meets
// only other numbered ones.
class DistinctStems {
public:
    // Makes the stem of stem[0..nc) distinct from those taken so far and
    // takes it; returns its length. stem has room for max_field characters.
    int take(char* stem, int nc);

private:
    bool taken(std::string_view stem) const;

    std::set<std::string> folded_;
};

// The names of the two files of each variable of a run, in header order,
// as the control file gives them: its report and its variance-share file,
// each named after the variable's file stem, kept apart from the stems
// before it.
class VariableFiles {
public:
    // The next variable's names, from its header field.
    void next(std::string_view field, std::string& namex, std::string& namep);

private:
    DistinctStems stems_;
};

// Writes "FILETP.CTL": per variable its report name and its variance-share
// file name.
void printf(const Header& header, int ncol);

// Writes each variable's name record and value records to the two work files:
// a value record per site, with its values in the order of its rows.
// A missing value is written as the null `1*` (a repeat count of one with
// no value), which reading takes as a null, so that every site keeps all its
// values in its record.
void printe(records::Channel& anov, records::Channel& anovln, const MeasurementTable& a,
            const MeasurementTable& aln, int nsample, int ncol, const Header& header,
            const MissingValues& missing, SiteRows site);

// The names of one variable, read back in its cycle.
struct VariableNames {
    char field[name_field];  // the name record's first 18 characters, blank-filled
    char ff[name_field + 1]; // a double quote and field's characters other than quotes and blanks
    int ncf;                 // characters of ff
    char namex[file_name];   // the variable report's name
    char namep[file_name];   // the variance-share file's name

    std::string_view field_text() const { return {field, name_field}; }
    std::string_view ff_text() const { return {ff, static_cast<std::size_t>(ncf)}; }
    std::string_view namex_text() const { return {namex, file_name}; }
    std::string_view namep_text() const { return {namep, file_name}; }
};

// Reads the next variable's name record from "ANOV.TXT", steps over the one
// in "ANOVLN.TXT" and reads its two file names from the control file.
void read_names(records::Channel& anov, records::Channel& anovln, records::Channel& control,
                VariableNames& names);

// Reads the next variable's nlabs value records from each work file into
// data and dataln, samples j and analyses k in the order of the rows of a
// site: (1,1) (1,2) ... (1,nreps), (2,1) ...; in the duplicate design (1,1)
// (1,2) (2,1) (2,2).
void read_values(records::Channel& anov, records::Channel& anovln, int nlabs,
                 analysis::Table& data, analysis::Table& dataln, SiteRows site);

// Per site of a variable, the rows whose value is missing (bit k: row
// k + 1); 0 for a complete site.
using SiteGaps = std::uint64_t[analysis::mlabs];

// As read_values, for a variable with missing values: each value record is
// read as one row, and its nulls are its missing values. gaps receives the
// missing rows of every site; their entries in data and dataln are 0.
void read_values_with_gaps(records::Channel& anov, records::Channel& anovln, int nlabs,
                           analysis::Table& data, analysis::Table& dataln, SiteGaps& gaps, SiteRows site);

// Moves the complete sites of data and dataln to their front, in site order,
// and returns how many there are: the sites a variable with missing values
// is analysed on.
int keep_complete_sites(analysis::Table& data, analysis::Table& dataln, const SiteGaps& gaps,
                        int nlabs, SiteRows site);

// Moves the sites of the staggered design to the front of data and dataln,
// in site order, and returns how many there are: the sites with at most one
// value missing. Each holds the sample with two values first (the samples
// swap where the missing value lies in the first) and its other sample's
// single value as [1][0] (a complete site: its second sample's first
// analysis), repeated in [1][1].
int keep_staggered_sites(analysis::Table& data, analysis::Table& dataln, const SiteGaps& gaps,
                         int nlabs);

// Where a site of the table stands in the data file: its place among the
// file's sites (0-based) and the row of the site (from 0) that each value
// of its samples and analyses comes from.
struct SiteOrigin {
    int site;
    std::uint8_t row[analysis::mbatch][analysis::mrep];
};

// The origins of the nlabs sites of a variable as read_values leaves them
// (gaps null), or as keep_complete_sites or keep_staggered_sites (staggered)
// arranges them from gaps; returns how many sites the table holds.
int site_origins(const SiteGaps* gaps, int nlabs, bool staggered, SiteRows site, SiteOrigin* origins);

}  // namespace intake
