#include "intake/work_files.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "records/ascii.hpp"
#include "records/greek.hpp"
#include "records/channel.hpp"
#include "records/records.hpp"
#include "records/render.hpp"

namespace intake {

namespace {

constexpr std::string_view excluded = "\" ,<.>/?;:\\|[{]}=+-_)(*&^%$#@!";
static_assert(excluded.size() == 30);

using records::ascii::equal_ignoring_case;

// The control characters, bytes 0 to 31 (a stray TAB among them), are left
// out as well: Windows refuses them in a file name, and the control file is
// the same on every platform.
bool kept_in_stem(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && excluded.find(c) == std::string_view::npos;
}

}  // namespace

std::string_view header_field(const Header& header, int j) {
    const int first = j == 1 ? 1 : header.ikoma[j - 2] + 1;
    const int length = std::min(header.ikoma[j - 1] - first, max_field);
    return {header.af + first - 1, static_cast<std::size_t>(length)};
}

int file_stem(std::string_view field, char* stem) {
    int nc = 0;
    for (const char c : field)
        if (kept_in_stem(c)) stem[nc++] = c;
    return nc;
}

void report_name(std::string_view stem, std::string& name) {
    name.assign(stem);
    if (equal_ignoring_case(stem, "results") || equal_ignoring_case(stem, "au")) name += '_';
    name += "X.TXT";
}

namespace {

std::string folded(std::string_view stem) {
    std::string out(stem);
    for (char& c : out) c = greek::cp1253_folded(c);
    return out;
}

}  // namespace

bool DistinctStems::taken(std::string_view stem) const { return folded_.count(folded(stem)) != 0; }

int DistinctStems::take(char* stem, int nc) {
    if (taken({stem, static_cast<std::size_t>(nc)})) {
        const std::string base(stem, static_cast<std::size_t>(nc));
        for (int number = 2;; ++number) {
            std::string suffix(1, '_');
            suffix += std::to_string(number);
            nc = std::min(static_cast<int>(base.size()), max_field - static_cast<int>(suffix.size()));
            base.copy(stem, static_cast<std::size_t>(nc));
            suffix.copy(stem + nc, suffix.size());
            nc += static_cast<int>(suffix.size());
            if (!taken({stem, static_cast<std::size_t>(nc)})) break;
        }
    }
    folded_.insert(folded({stem, static_cast<std::size_t>(nc)}));
    return nc;
}

void VariableFiles::next(std::string_view field, std::string& namex, std::string& namep) {
    char ff[max_field];
    const std::string_view stem(ff, static_cast<std::size_t>(stems_.take(ff, file_stem(field, ff))));
    report_name(stem, namex);
    namep.assign(stem);
    namep += "P.DAT";
}

void printf(const Header& header, int ncol) {
    records::File control;
    control.open("FILETP.CTL");
    std::string namex, namep;
    VariableFiles files;
    for (int j = 1; j <= ncol; ++j) {
        files.next(header_field(header, j), namex, namep);
        records::write_line(control, namex);
        records::write_line(control, namep);
    }
    control.close();
}

namespace {

// A missing value in a value record: the null 1*, where a value's 16
// characters would stand, its end where a value's last digit is.
constexpr std::string_view null_item = "          1*    ";
static_assert(null_item.size() == records::free_real_width);

// A value record of a site with missing values.
void write_with_gaps(records::Channel& to, const float (&site)[4], unsigned gaps) {
    records::Item items[4] = {site[0], site[1], site[2], site[3]};
    for (int k = 0; k < 4; ++k)
        if ((gaps >> k & 1u) != 0) items[k] = records::Item(null_item);
    records::write_list(to, items);
}

}  // namespace

void printe(records::Channel& anov, records::Channel& anovln, const MeasurementTable& a,
            const MeasurementTable& aln, int nsample, int ncol, const Header& header,
            const MissingValues& missing) {
    for (int j = 1; j <= ncol; ++j) {
        const std::string_view field = header_field(header, j);
        records::write_line(anov, field);
        records::write_line(anovln, field);
        const float(&values)[nd][4] = a[j - 1];
        const float(&logs)[nd][4] = aln[j - 1];
        const std::uint8_t* gaps = missing.lost_sites(j - 1) ? missing.rows[j - 1] : nullptr;
        for (int i = 0; i < nsample; ++i) {
            if (gaps != nullptr && gaps[i] != 0) {
                write_with_gaps(anov, values[i], gaps[i]);
                write_with_gaps(anovln, logs[i], gaps[i]);
                continue;
            }
            records::write_list(anov, {values[i][0], values[i][1], values[i][2], values[i][3]});
            records::write_list(anovln, {logs[i][0], logs[i][1], logs[i][2], logs[i][3]});
        }
    }
}

void read_names(records::Channel& anov, records::Channel& anovln, records::Channel& control,
                VariableNames& names) {
    records::read_text(anov, names.field);
    char skipped[1];
    records::read_text(anovln, skipped);
    names.ff[0] = '"';
    names.ncf = 1;
    for (const char c : names.field)
        if (c != '"' && c != ' ') names.ff[names.ncf++] = c;
    records::read_text(control, names.namex);
    records::read_text(control, names.namep);
}

namespace {

void read_site(records::Channel& from, float (&site)[analysis::mbatch][analysis::mrep]) {
    float values[4] = {site[0][0], site[0][1], site[1][0], site[1][1]};
    records::read_list(from, values);
    site[0][0] = values[0];
    site[0][1] = values[1];
    site[1][0] = values[2];
    site[1][1] = values[3];
}

}  // namespace

void read_values(records::Channel& anov, records::Channel& anovln, int nlabs,
                 analysis::Table& data, analysis::Table& dataln) {
    for (int i = 0; i < nlabs; ++i) {
        read_site(anov, data[i]);
        read_site(anovln, dataln[i]);
    }
}

namespace {

// One value record read as a row; returns the rows whose value is null, whose
// entries are set to 0. A record that cannot be read ends the run.
unsigned read_site_with_gaps(records::Channel& from, float (&site)[analysis::mbatch][analysis::mrep]) {
    float values[4] = {};
    bool nulls[4] = {};
    const records::RowRead read = records::read_row(from, values, nulls);
    if (read.failure != records::RowRead::Failure::none) records::fail_row(read, from);
    site[0][0] = values[0];
    site[0][1] = values[1];
    site[1][0] = values[2];
    site[1][1] = values[3];
    unsigned gaps = 0;
    for (int k = 0; k < 4; ++k) gaps |= static_cast<unsigned>(nulls[k]) << k;
    return gaps;
}

}  // namespace

void read_values_with_gaps(records::Channel& anov, records::Channel& anovln, int nlabs,
                           analysis::Table& data, analysis::Table& dataln, SiteGaps& gaps) {
    for (int i = 0; i < nlabs; ++i) {
        const unsigned raw = read_site_with_gaps(anov, data[i]);
        gaps[i] = static_cast<std::uint8_t>(raw | read_site_with_gaps(anovln, dataln[i]));
    }
}

int keep_complete_sites(analysis::Table& data, analysis::Table& dataln, const SiteGaps& gaps,
                        int nlabs) {
    int used = 0;
    for (int i = 0; i < nlabs; ++i) {
        if (gaps[i] != 0) continue;
        if (used != i) {
            // The two samples of two analyses that a site holds.
            for (int j = 0; j < 2; ++j) {
                std::copy_n(data[i][j], 2, data[used][j]);
                std::copy_n(dataln[i][j], 2, dataln[used][j]);
            }
        }
        ++used;
    }
    return used;
}

int keep_staggered_sites(analysis::Table& data, analysis::Table& dataln, const SiteGaps& gaps,
                         int nlabs) {
    const auto arrange = [&gaps, nlabs](analysis::Table& t) {
        int used = 0;
        for (int i = 0; i < nlabs; ++i) {
            const unsigned gap = gaps[i];
            if (std::popcount(gap) > 1) continue;
            // The values by row: the first sample's two, then the second's.
            const float v[4] = {t[i][0][0], t[i][0][1], t[i][1][0], t[i][1][1]};
            // The first sample has the single value: the samples swap.
            const bool swap = (gap & 0b0011u) != 0;
            const float* twice = swap ? v + 2 : v;
            const float* once = swap ? v : v + 2;
            const unsigned once_gap = swap ? gap : gap >> 2;  // 0: a complete site
            t[used][0][0] = twice[0];
            t[used][0][1] = twice[1];
            // The second sample's place of a second analysis holds its one
            // value again, so that a look at the site's values sees only
            // values the analysis uses.
            t[used][1][0] = t[used][1][1] = once_gap == 0b01u ? once[1] : once[0];
            ++used;
        }
        return used;
    };
    arrange(dataln);
    return arrange(data);
}

}  // namespace intake
