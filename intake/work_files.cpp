#include "intake/work_files.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <utility>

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

// Room for the items of a site's values.
template <std::size_t... k>
std::array<records::Item, sizeof...(k)> site_items(std::index_sequence<k...>) {
    return {(static_cast<void>(k), records::Item(0.0f))...};
}

// The value record of a site: its `rows` values, the null where gaps has
// the bit of a row.
void write_site(records::Channel& to, const float* values, int rows, std::uint64_t gaps) {
    auto items = site_items(std::make_index_sequence<max_samples * max_analyses>());
    for (std::size_t k = 0; k < static_cast<std::size_t>(rows); ++k)
        items[k] = (gaps >> k & 1u) != 0 ? records::Item(null_item) : records::Item(values[k]);
    records::write_list(to, std::span<const records::Item>(items.data(), static_cast<std::size_t>(rows)));
}

}  // namespace

void printe(records::Channel& anov, records::Channel& anovln, const MeasurementTable& a,
            const MeasurementTable& aln, int nsample, int ncol, const Header& header,
            const MissingValues& missing, SiteRows site) {
    const int rows = site.rows();
    for (int j = 1; j <= ncol; ++j) {
        const std::string_view field = header_field(header, j);
        records::write_line(anov, field);
        records::write_line(anovln, field);
        const float* values = a[j - 1];
        const float* logs = aln[j - 1];
        const bool lost = missing.lost_sites(j - 1);
        for (int i = 0; i < nsample; ++i) {
            const std::uint64_t gaps = lost ? missing.site_nulls(j - 1, i, rows) : 0;
            const float* v = values + i * rows;
            const float* l = logs + i * rows;
            if (gaps == 0 && rows == 4) {
                records::write_list(anov, {v[0], v[1], v[2], v[3]});
                records::write_list(anovln, {l[0], l[1], l[2], l[3]});
                continue;
            }
            write_site(anov, v, rows, gaps);
            write_site(anovln, l, rows, gaps);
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

using Site = float[analysis::mbatch][analysis::mrep];

// The values of a site record, in the order of its rows, into the site's
// samples of nreps analyses.
void put_site(const float* values, Site& into, SiteRows site) {
    for (int j = 0; j < site.nbatch; ++j) std::copy_n(values + j * site.nreps, site.nreps, into[j]);
}

void read_site(records::Channel& from, Site& into, SiteRows site) {
    float values[max_samples * max_analyses];
    // A value the record does not give keeps the table's.
    for (int j = 0; j < site.nbatch; ++j) std::copy_n(into[j], site.nreps, values + j * site.nreps);
    records::read_list(from, std::span<float>(values, static_cast<std::size_t>(site.rows())));
    put_site(values, into, site);
}

}  // namespace

void read_values(records::Channel& anov, records::Channel& anovln, int nlabs,
                 analysis::Table& data, analysis::Table& dataln, SiteRows site) {
    for (int i = 0; i < nlabs; ++i) {
        read_site(anov, data[i], site);
        read_site(anovln, dataln[i], site);
    }
}

namespace {

// One value record read as a row; returns the rows whose value is null, whose
// entries are set to 0. A record that cannot be read ends the run.
std::uint64_t read_site_with_gaps(records::Channel& from, Site& into, SiteRows site) {
    float values[max_samples * max_analyses] = {};
    bool nulls[max_samples * max_analyses] = {};
    const auto rows = static_cast<std::size_t>(site.rows());
    const records::RowRead read =
        records::read_row(from, std::span<float>(values, rows), std::span<bool>(nulls, rows));
    if (read.failure != records::RowRead::Failure::none) records::fail_row(read, from);
    put_site(values, into, site);
    std::uint64_t gaps = 0;
    for (std::size_t k = 0; k < rows; ++k) gaps |= std::uint64_t{nulls[k]} << k;
    return gaps;
}

}  // namespace

void read_values_with_gaps(records::Channel& anov, records::Channel& anovln, int nlabs,
                           analysis::Table& data, analysis::Table& dataln, SiteGaps& gaps, SiteRows site) {
    for (int i = 0; i < nlabs; ++i) {
        const std::uint64_t raw = read_site_with_gaps(anov, data[i], site);
        gaps[i] = raw | read_site_with_gaps(anovln, dataln[i], site);
    }
}

int keep_complete_sites(analysis::Table& data, analysis::Table& dataln, const SiteGaps& gaps,
                        int nlabs, SiteRows site) {
    int used = 0;
    for (int i = 0; i < nlabs; ++i) {
        if (gaps[i] != 0) continue;
        if (used != i) {
            // The samples of analyses that a site holds.
            for (int j = 0; j < site.nbatch; ++j) {
                std::copy_n(data[i][j], site.nreps, data[used][j]);
                std::copy_n(dataln[i][j], site.nreps, dataln[used][j]);
            }
        }
        ++used;
    }
    return used;
}

int site_origins(const SiteGaps* gaps, int nlabs, bool staggered, SiteRows site, SiteOrigin* origins) {
    int used = 0;
    for (int i = 0; i < nlabs; ++i) {
        const std::uint64_t gap = gaps != nullptr ? (*gaps)[i] : 0u;
        SiteOrigin& o = origins[used];
        o.site = i;
        if (!staggered) {
            if (gap != 0) continue;
            for (int j = 0; j < site.nbatch; ++j)
                for (int k = 0; k < site.nreps; ++k) o.row[j][k] = static_cast<std::uint8_t>(j * site.nreps + k);
            ++used;
            continue;
        }
        // As keep_staggered_sites arranges the rows of two samples of two
        // analyses: the sample with two values first, the other's single
        // value after it.
        if (std::popcount(gap) > 1) continue;
        const bool swap = (gap & 0b0011u) != 0;
        const std::uint8_t twice = swap ? 2 : 0;
        const std::uint8_t once = swap ? 0 : 2;
        const std::uint64_t once_gap = swap ? gap : gap >> 2;
        o.row[0][0] = twice;
        o.row[0][1] = static_cast<std::uint8_t>(twice + 1);
        o.row[1][0] = o.row[1][1] = static_cast<std::uint8_t>(once_gap == 0b01u ? once + 1 : once);
        ++used;
    }
    return used;
}

int keep_staggered_sites(analysis::Table& data, analysis::Table& dataln, const SiteGaps& gaps,
                         int nlabs) {
    const auto arrange = [&gaps, nlabs](analysis::Table& t) {
        int used = 0;
        for (int i = 0; i < nlabs; ++i) {
            // The four rows of a site of two samples of two analyses.
            const auto gap = static_cast<unsigned>(gaps[i]);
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
