#include "driver/run.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <string_view>

#include "analysis/anova.hpp"
#include "command_line/options.hpp"
#include "command_line/summary.hpp"
#include "dialogue/dialogue.hpp"
#include "driver/command.hpp"
#include "driver/outputs.hpp"
#include "driver/progress.hpp"
#include "driver/variable_pages.hpp"
#include "intervals/factors.hpp"
#include "intake/cells.hpp"
#include "intervals/intervals.hpp"
#include "intake/data_file.hpp"
#include "intake/spreadsheet.hpp"
#include "intake/work_files.hpp"
#include "records/ending.hpp"
#include "records/greek.hpp"
#include "records/platform.hpp"
#include "records/records.hpp"
#include "report/report.hpp"
#include "summary/figures.hpp"
#include "summary/page.hpp"

namespace driver {

namespace {

using records::console_out;
using records::File;

// The tables of a run, held for its whole length.
intake::MeasurementTable a2;
intake::MeasurementTable a2ln;
intake::Header af2;
analysis::Table data;
analysis::Table dataln;
analysis::Work work;
analysis::Work work_ln;  // the robust analysis of the logarithms
analysis::LastPasses last_passes;
summary::Page page;
intake::MissingValues missing;
intake::SiteGaps gaps;

void waiting_banner() {
    const std::string_view blanks = "           ";
    for (int n = 0; n < 3; ++n) records::write_list(console_out(), {blanks});
    std::string line(blanks);
    line += greek::console<"ΠΑΡΑΚΑΛΩ ΠΕΡΙΜΕΝΕΤΕ">;
    records::write_list(console_out(), {std::string_view(line)});
    for (int n = 0; n < 3; ++n) records::write_list(console_out(), {blanks});
}

// The one console line of the second phase: a variable whose robust
// analysis ended without its scales settling, named by its name field
// (trailing blanks dropped) in the console's code page.
void unsettled_notice(std::string_view field) {
    using records::fields::literal;
    const std::string name = intake::console_name(field);
    records::write_formatted(
        console_out(),
        {literal(greek::console<"ΠΡΟΣΟΧΗ: Η ΕΥΣΤΑΘΗΣ ΑΝΑΛΥΣΗ ΤΗΣ ΜΕΤΑΒΛΗΤΗΣ ">), records::fields::text(),
         literal(greek::console<" ΣΤΑΜΑΤΗΣΕ ΧΩΡΙΣ ΝΑ ΣΥΓΚΛΙΝΕΙ">)},
        {std::string_view(name)});
}

// Variable ib's name as written, if the data file's header is UTF-8.
summary::WrittenName written_name(const std::vector<std::u32string>& written, int ib) {
    summary::WrittenName name;
    if (!written.empty()) name.set(written[static_cast<std::size_t>(ib - 1)]);
    return name;
}

// What a run did: whether it wrote the results page, and how many
// variables it analysed.
struct Done {
    bool page_written = false;
    int analysed = 0;
};

// The line that names the results page the run is about to write.
std::string page_line() {
    std::error_code error;
    std::string line(greek::console<"ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΘΑ ΓΡΑΦΤΟΥΝ ΣΤΗ ΣΕΛΙΔΑ ">);
    line += command_line::console_bytes(records::platform::characters(
        std::filesystem::current_path(error) / records::platform::native_name(summary::page_name, records::NameCode::cp1253)));
    return line;
}

// The two phases of a run on the data file just opened; the results page
// names it by data_file_name. With name_the_page the verdict on the data
// file names the results page before its pause.
Done analyse(File& datafile, std::u32string_view data_file_name, float cf, float cl, const Settings& settings,
             bool name_the_page = false) {
    Done done;
    intake::note_data_stop({});
    intake::set_line_before_pause(name_the_page ? page_line() : std::string());
    // First phase: read and check the data file, write the work files and
    // the control file.
    intake::refuse_workbook(datafile);
    intake::SpreadsheetReading spreadsheet;
    intake::read_as_comma_file(datafile, spreadsheet);
    const intake::HeaderCommas commas = intake::read_header_commas(datafile, af2.af);
    const int isam = intake::count_rows(datafile);
    const intake::SiteRows site = settings.site;
    intake::check_row_count(datafile, spreadsheet, isam, site);
    intake::refuse_beyond_limits(commas, isam, site);
    datafile.rewind();
    outputs::check_ready(datafile);
    File anov, anovln;
    anov.open("ANOV.TXT");
    anovln.open("ANOVLN.TXT");
    intake::read_header(datafile, af2);
    // The spreadsheet way of reading a comma file may find other columns.
    const auto [nsample, ncol] =
        intake::reade(datafile, spreadsheet, af2, a2, a2ln, isam / site.rows(), commas.within - 1, missing, site);
    const std::vector<std::u32string> written = intake::names_as_written(datafile, spreadsheet, ncol);
    intake::printf(af2, ncol);
    intake::printe(anov, anovln, a2, a2ln, nsample, ncol, af2, missing, site);
    anov.close();
    anovln.close();
    datafile.close();

    // Second phase: one cycle per variable.
    File control;
    control.open("FILETP.CTL");
    const int nlabs = nsample;
    const int nb = ncol;
    anov.open("ANOV.TXT");
    anovln.open("ANOVLN.TXT");
    File results;
    results.open("resultsX.txt");
    File variable, shares;
    File variable_page;  // each variable's page in turn
    intake::VariableNames names;
    page.start(data_file_name, nsample, cf, cl, settings.resamples);
    page.design(site.nbatch, site.nreps);
    page.set_fitness(settings.fitness);
    intervals::Bootstrap bootstrap(nb > 0 ? settings.resamples : 0, intervals::machine_threads());
    ProgressLine progress(nb, settings.resamples);
    for (int ib = 1; ib <= nb; ++ib) {
        intake::read_names(anov, anovln, control, names);
        // A variable that lost sites to missing values is analysed on its
        // complete sites in the balanced design, or, of two samples of two
        // analyses, on its sites with three values and its complete ones in
        // the staggered design, if it has enough of them.
        const bool lost = missing.lost_sites(ib - 1);
        const bool staggered = lost && missing.staggered_design(ib - 1);
        int used = nlabs;
        if (lost) {
            intake::read_values_with_gaps(anov, anovln, nlabs, data, dataln, gaps, site);
            used = staggered ? intake::keep_staggered_sites(data, dataln, gaps, nlabs)
                             : intake::keep_complete_sites(data, dataln, gaps, nlabs, site);
            if (used < intake::min_complete_sites) {
                page.add_not_analysed(names.field_text(), missing.complete[ib - 1], written_name(written, ib));
                continue;
            }
        }
        const analysis::Design design{used, site.nbatch, site.nreps, staggered};
        variable.open(names.namex_text());
        shares.open(names.namep_text());
        report::write_header_rows(results, variable, names.field_text(), design, cf);
        if (!lost) intake::read_values(anov, anovln, nlabs, data, dataln, site);
        const analysis::ClassicalFigures classical = analysis::anova(data, dataln, design, cf, work);
        const intervals::Classical classical_intervals =
            intervals::classical(intervals::mean_squares(design, work.msb, work.mse), cl);
        report::write_classical_block(results, variable, classical, cl);
        const analysis::RobustFigures robust = analysis::ranova(data, design, cf, work, last_passes);
        if (robust.unsettled) {
            progress.clear();
            unsettled_notice(names.field_text());
        }
        report::write_robust_block(results, variable, shares, robust, design, cl, names.ff_text());
        report::write_closing_rows(results);
        progress.variable(ib);
        const bool nonpositive = summary::holds_zero_or_negative(data, design);
        // The logarithms' robust analysis and its bootstrap, on the same
        // resamples as the raw values', where every value has a logarithm.
        intervals::Factors factors;
        if (!nonpositive) factors = intervals::factors(dataln, design, cf, cl, classical, work_ln);
        intervals::Levels ln_intervals;
        const intervals::Levels robust_intervals =
            bootstrap.robust(data, design, cl, &progress, nonpositive ? nullptr : &dataln, &ln_intervals);
        if (!nonpositive) intervals::add_robust_intervals(factors, ln_intervals, cf);
        ++done.analysed;
        page.add(names.field_text(), classical, robust, nonpositive, used,
                 intervals::figures_of(classical_intervals, robust_intervals, classical, robust, cf), staggered,
                 written_name(written, ib), spreadsheet.form().separated(ib - 1) > 0);
        page.name_files(names.namex_text(), names.namep_text());
        if (nsample >= summary::min_sites) {
            const AnalysedVariable analysed{data_file_name, names,  written_name(written, ib), data,
                                            design,         last_passes, robust.eu_rel,     cf,
                                            cl,             nlabs,  site, lost ? &gaps : nullptr,  a2,
                                            ncol};
            page.add_sites(write_variable_page(analysed, factors, variable_page));
        }
        variable.close();
        shares.close();
    }
    progress.clear();
    anov.close();
    anovln.close();
    results.close();
    control.close();

    // The results page and the results table, when the run has a variable;
    // each written whole before it takes its name.
    if (page.variables() == 0) return done;
    File html;
    html.open_replacing(summary::page_name, summary::page_temporary);
    page.write(html);
    outputs::put_in_place(html, summary::page_name);
    File csv;
    csv.open_replacing(summary::table_name, summary::table_temporary);
    page.write_table(csv);
    outputs::put_in_place(csv, summary::table_name);
    done.page_written = true;
    return done;
}

}  // namespace

int talvero4a_gr() { return talvero4a_gr(Settings{}); }

int talvero4a_gr(const Settings& settings) {
    const dialogue::Answers answers = dialogue::ask();
    waiting_banner();

    File datafile;
    datafile.open_data_file(answers.file, answers.name);
    // On a terminal, where a user watches, the verdict names the results
    // page before the last pause; elsewhere the console keeps its bytes.
    const bool page_written = analyse(datafile, records::platform::characters(answers.file.filename()), answers.cf,
                                      answers.cl, settings, records::platform::output_is_terminal())
                                  .page_written;
    end_on_own_window(command_line::window_end(records::platform::console_window_is_own(), true, 1, page_written),
                      {});
    return 0;
}

int run_named_data_file(const std::filesystem::path& data_file, std::string_view shown, float cf, float cl,
                        const Settings& settings) {
    File datafile;
    datafile.open_data_file(data_file, shown);
    return analyse(datafile, records::platform::characters(data_file.filename()), cf, cl, settings).analysed;
}

}  // namespace driver
