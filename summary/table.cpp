#include "summary/table.hpp"

#include <cmath>
#include <iterator>
#include <utility>

#include "records/greek.hpp"
#include "summary/markup.hpp"
#include "summary/page.hpp"

namespace summary {

namespace {

constexpr int figure_decimals = 6;

// The header row's names of the columns, in their order: the row's number,
// name and sites, the cells of table_cells_of, then the degrees of freedom
// of k_nu, the robust shares of the total variance, the coverage factor,
// the confidence level and the marks.
constexpr std::string_view header[] = {
    "α/α", "Στοιχείο", "Θέσεις", "Μέση τιμή RANOVA", "Μέση τιμή ANOVA",
    "Μέτρησης eu% RANOVA", "Μέτρησης RANOVA κάτω", "Μέτρησης RANOVA άνω",
    "Μέτρησης ANOVA", "Μέτρησης ANOVA κάτω", "Μέτρησης ANOVA άνω", "Μέτρησης παράγοντας",
    "k_ν", "Μέτρησης ANOVA k_ν", "Μέτρησης eu% RANOVA k_ν",
    "Δειγματοληπτική RANOVA", "Δειγματοληπτική RANOVA κάτω", "Δειγματοληπτική RANOVA άνω",
    "Δειγματοληπτική ANOVA", "Δειγματοληπτική ANOVA κάτω", "Δειγματοληπτική ANOVA άνω",
    "Δειγματοληπτική παράγοντας", "Δειγματοληπτική % διασποράς μέτρησης",
    "Αναλυτική RANOVA", "Αναλυτική RANOVA κάτω", "Αναλυτική RANOVA άνω",
    "Αναλυτική ANOVA", "Αναλυτική ANOVA κάτω", "Αναλυτική ANOVA άνω",
    "Αναλυτική παράγοντας", "Αναλυτική % διασποράς μέτρησης",
    "ν_eff", "Γεωχημική % ολικής διασποράς", "Δειγματοληπτική % ολικής διασποράς",
    "Αναλυτική % ολικής διασποράς", "Συντελεστής κάλυψης", "Επίπεδο εμπιστοσύνης %", "Σημάνσεις",
};
static_assert(std::size(header) == 3 + table_cells + 7);

}  // namespace

std::string table_number(float v, int decimals) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char text[number_capacity];
    std::string out(text, static_cast<std::size_t>(render_number(text, v, decimals)));
    for (char& c : out)
        if (c == '.') c = ',';
    return out;
}

std::string table_name_field(std::u32string_view name) {
    std::string text;
    bool quoted = false;
    for (const char32_t c : name) {
        quoted |= c == ';' || c == '"' || c < 0x20 || c == 0x7F;
        if (c == '"') text += '"';
        greek::append_utf8(c, text);
    }
    if (!name.empty() && (name[0] == '=' || name[0] == '+' || name[0] == '-' || name[0] == '@' || name[0] == '\t'))
        text.insert(0, 1, '\'');
    return quoted ? '"' + text + '"' : text;
}

std::string table_name_field(std::string_view cp1253) {
    std::u32string name;
    for (const char b : cp1253) name += greek::cp1253_character(static_cast<unsigned char>(b));
    return table_name_field(name);
}

void write_table(records::Channel& to, std::span<const Row> rows, int nsample, float cf, float cl) {
    const records::Where where = records::Where::current();
    std::string line = "\xEF\xBB\xBF";
    for (std::size_t k = 0; k < std::size(header); ++k) {
        if (k > 0) line += ';';
        line += header[k];
    }
    line += "\r\n";
    to.put(line, where);
    for (const Row& row : rows) {
        line = std::to_string(row.number);
        line += ';';
        line += table_name_field(shown_name(row.field, row.written));
        line += ';';
        line += std::to_string(row.sites);
        Cell cells[table_cells];
        table_cells_of(row, cells);
        for (const Cell& cell : cells) {
            line += ';';
            if (cell.exists) line += table_number(cell.v, figure_decimals);
        }
        line += ';';
        if (!std::isnan(row.interval.k_nu)) line += table_number(static_cast<float>(row.interval.nu_eff), figure_decimals);
        for (const Figure share : {geochemical_share, sampling_share, analytical_share}) {
            line += ';';
            line += table_number(row.figure[share], figure_decimals);
        }
        line += ';';
        line += table_number(cf, 2);
        line += ';';
        line += table_number(cl, 2);
        line += ';';
        const Marks marks = marks_of(row);
        std::string symbols;
        for (const auto& [on, symbol] : {std::pair{marks.unsettled, "↻"}, std::pair{marks.nonpositive, "≤0"},
                                         std::pair{marks.differ, "≠"}, std::pair{marks.few_sites, "↔"},
                                         std::pair{marks.not_a_number, "NaN"}})
            if (on) (symbols += symbols.empty() ? "" : " ") += symbol;
        if (marks.lost_sites) {
            (symbols += symbols.empty() ? "" : " ") += std::to_string(row.sites);
            (symbols += '/') += std::to_string(nsample);
        }
        if (marks.staggered) (symbols += symbols.empty() ? "" : " ") += "◐";
        if (marks.thousands) (symbols += symbols.empty() ? "" : " ") += "χιλ.";
        line += symbols;
        line += "\r\n";
        to.put(line, where);
    }
}

void Page::write_table(records::Channel& to) const {
    summary::write_table(to, std::span<const Row>(rows_, static_cast<std::size_t>(count_)), nsample_, cf_, cl_);
}

}  // namespace summary
