#include "driver/run.hpp"

#include <string>
#include <string_view>

#include "analysis/anova.hpp"
#include "command_line/summary.hpp"
#include "driver/command.hpp"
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

using records::console_in;
using records::console_out;
using records::File;

// The tables of a run, held for its whole length.
intake::MeasurementTable a2;
intake::MeasurementTable a2ln;
intake::Header af2;
analysis::Table data;
analysis::Table dataln;
analysis::Work work;
summary::Page page;

// Writes the prompt and reads one real. A null answer (a lone comma or a
// slash) gives no value, so the same prompt is asked again.
float ask(std::string_view prompt) {
    float value = 0;
    do {
        records::write_line(console_out(), prompt);
    } while (records::read_list(console_in(), std::span<float>(&value, 1)) == 0);
    return value;
}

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
// (trailing blanks dropped).
void unsettled_notice(std::string_view field) {
    using records::fields::literal;
    records::write_formatted(
        console_out(),
        {literal(greek::console<"ΠΡΟΣΟΧΗ: Η ΕΥΣΤΑΘΗΣ ΑΝΑΛΥΣΗ ΤΗΣ ΜΕΤΑΒΛΗΤΗΣ ">), records::fields::text(),
         literal(greek::console<" ΣΤΑΜΑΤΗΣΕ ΧΩΡΙΣ ΝΑ ΣΥΓΚΛΙΝΕΙ">)},
        {records::without_trailing_blanks(field)});
}

// The two phases of a run on the data file just opened; the results page
// names it by data_file_name. Whether the run wrote the results page.
bool analyse(File& datafile, std::u32string_view data_file_name, float cf, float cl) {
    // First phase: read and check the data file, write the work files and
    // the control file.
    intake::SpreadsheetReading spreadsheet;
    intake::read_as_comma_file(datafile, spreadsheet);
    const intake::HeaderCommas commas = intake::read_header_commas(datafile, af2.af);
    const int ncol = commas.within - 1;
    const int isam = intake::count_rows(datafile);
    intake::check_row_count(isam);
    intake::refuse_beyond_limits(commas, isam);
    const int nsample = isam / 4;
    datafile.rewind();
    File anov, anovln;
    anov.open("ANOV.TXT");
    anovln.open("ANOVLN.TXT");
    intake::read_header(datafile, af2);
    intake::reade(datafile, a2, a2ln, nsample, ncol);
    intake::printf(af2, ncol);
    intake::printe(anov, anovln, a2, a2ln, nsample, ncol, af2);
    anov.close();
    anovln.close();
    datafile.close();

    // Second phase: one cycle per variable.
    File control;
    control.open("FILETP.CTL");
    const int nlabs = nsample;
    const int nb = ncol;
    const analysis::Design design{nlabs, 2, 2};
    anov.open("ANOV.TXT");
    anovln.open("ANOVLN.TXT");
    File results;
    results.open("resultsX.txt");
    File variable, shares;
    intake::VariableNames names;
    page.start(data_file_name, nsample, cf, cl);
    for (int ib = 1; ib <= nb; ++ib) {
        intake::read_names(anov, anovln, control, names);
        variable.open(names.namex_text());
        shares.open(names.namep_text());
        report::write_header_rows(results, variable, names.field_text(), nsample, cf);
        intake::read_values(anov, anovln, nlabs, data, dataln);
        const analysis::ClassicalFigures classical = analysis::anova(data, dataln, design, cf, work);
        report::write_classical_block(results, variable, classical, cl);
        const analysis::RobustFigures robust = analysis::ranova(data, design, cf, work);
        if (robust.unsettled) unsettled_notice(names.field_text());
        report::write_robust_block(results, variable, shares, robust, cl, names.ff_text());
        report::write_closing_rows(results);
        page.add(names.field_text(), classical, robust, summary::holds_zero_or_negative(data, nlabs));
        variable.close();
        shares.close();
    }
    anov.close();
    anovln.close();
    results.close();
    control.close();

    // The results page, when the run analysed a variable.
    if (page.variables() == 0) return false;
    File html;
    html.open(summary::page_name);
    page.write(html);
    html.close();
    return true;
}

}  // namespace

int talvero4a_gr() {
    // Dialogue.
    records::write_line(console_out(), greek::console<"ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">);
    char afile[40];
    records::read_text(console_in(), afile);
    const float cf = ask(greek::console<"ΔΩΣΤΕ ΤΟΝ ΣΥΝΤΕΛΕΣΤΗ ΚΑΛΥΨΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">);
    const float cl = ask(greek::console<"ΔΩΣΤΕ ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER">);
    waiting_banner();

    File datafile;
    const std::string_view typed = records::without_trailing_blanks(std::string_view(afile, sizeof afile));
    datafile.open_data_file(typed);
    const std::filesystem::path name = records::platform::native_name(typed, records::NameCode::cp737).filename();
    const bool page_written = analyse(datafile, records::platform::characters(name), cf, cl);
    end_on_own_window(command_line::window_end(records::platform::console_window_is_own(), true, 1, page_written),
                      {});
    return 0;
}

int run_named_data_file(const std::filesystem::path& data_file, std::string_view shown, float cf, float cl) {
    File datafile;
    datafile.open_data_file(data_file, shown);
    analyse(datafile, records::platform::characters(data_file.filename()), cf, cl);
    return 0;
}

}  // namespace driver
