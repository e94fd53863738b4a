// Empty cells in the example data, as a comma file and as a semicolon file
// with decimal commas. A variable with an empty cell is analysed on its
// complete sites (balanced design), or, when its sites with one value
// missing outnumber them, on those and its complete sites (staggered
// design): its report and variance-share file must be byte for byte those
// of a file that holds that variable alone with the sites it is not
// analysed on removed, and a variable left with fewer than two sites gets
// no files at all. Every other variable keeps every site: its files must be
// those of the file without the variables that lost sites. The console
// names each variable that lost sites, with the sites left, and the
// semicolon file leaves exactly what the comma file leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/program.hpp"
#include "records/greek.hpp"
#include "records/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;
using ProgramRun = testing_support::Run;
using testing_support::ScratchDir;
using testing_support::slurp;

constexpr int site_column = 3;  // of the example data: Cu, Pb, Zn, then the site number
const char* const names[] = {"Cu", "Pb", "Zn"};

struct Cell {
    int row;     // data row, from 0
    int column;  // from 0
};

struct Case {
    const char* name;
    std::vector<Cell> empty;
};

std::vector<Cell> column_of_every_row(int column, int first_row, int rows, int step = 1) {
    std::vector<Cell> cells;
    for (int r = first_row; r < first_row + rows; r += step) cells.push_back({r, column});
    return cells;
}

std::vector<Cell> joined(std::vector<Cell> a, const std::vector<Cell>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Case cases[] = {
    {"row_1_of_a_site_in_the_first_column", {{4, 0}}},
    {"row_2_of_a_site_in_the_last_column", {{9, 2}}},
    {"row_3_of_a_site_in_a_middle_column", {{14, 1}}},
    {"row_4_of_the_last_site_in_the_first_column", {{31, 0}}},
    {"a_whole_site_of_one_variable", column_of_every_row(1, 8, 4)},
    {"every_site_of_one_variable", column_of_every_row(0, 0, 32)},
    {"one_complete_site_left", column_of_every_row(2, 1, 28, 4)},
    {"one_value_of_most_sites_in_either_sample", {{0, 0}, {6, 0}, {9, 0}, {15, 0}, {18, 0}, {25, 1}}},
    {"several_variables_at_different_sites", {{1, 0}, {6, 1}, {13, 2}, {22, 0}, {23, 2}, {27, 1}}},
    {"merged_site_numbers_and_an_empty_cell",
     joined(joined(joined(column_of_every_row(site_column, 1, 32, 4), column_of_every_row(site_column, 2, 32, 4)),
                   column_of_every_row(site_column, 3, 32, 4)),
            {{5, 0}})},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

using Table = std::vector<std::vector<std::string>>;  // the data rows' cells

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1)
        cells.push_back(line.substr(start, at - start));
    cells.push_back(line.substr(start));
    return cells;
}

Table example_rows() {
    const std::string text = slurp(fs::path(EXAMPLES_DIR) / "example.csv");
    Table rows;
    std::size_t start = text.find('\n') + 1;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string line = text.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rows.push_back(split(line, ','));
    }
    return rows;
}

// A comma file of the given columns (site_column for the site number) and rows.
std::string comma_file(const Table& rows, const std::vector<int>& columns, const std::vector<int>& row_numbers) {
    std::string text;
    for (const int c : columns) (text += c == site_column ? "Site" : names[c]) += ',';
    text += "\r\n";
    for (const int r : row_numbers) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (k > 0) text += ',';
            text += rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(columns[k])];
        }
        text += "\r\n";
    }
    return text;
}

// The same table as a spreadsheet with Greek regional settings saves it.
std::string semicolon_file(std::string comma) {
    const std::size_t header_end = comma.find(",\r\n");
    comma.erase(header_end, 1);
    for (char& c : comma) c = c == ',' ? ';' : c == '.' ? ',' : c;
    return comma;
}

ProgramRun run_on(const ScratchDir& dir, const std::string& data) {
    dir.write("data.csv", data);
    return testing_support::run_program(dir.path(), "data.csv\n2\n95\n\n");
}

// The console notice of a variable that lost sites, analysed on `used`
// sites, of which `complete` have all four values.
std::string notice(const char* name, int used, int complete, bool staggered, int sites) {
    std::string line(greek::console<"ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ ">);
    line += name;
    line += greek::console<" ΕΧΕΙ ΚΕΝΑ ΚΕΛΙΑ - ">;
    if (used >= 2) {
        line += greek::console<"ΑΝΑΛΥΕΤΑΙ ΣΕ ">;
        line += std::to_string(used) + std::string(greek::console<" ΑΠΟ ΤΙΣ ">) + std::to_string(sites);
        line += greek::console<" ΘΕΣΕΙΣ, ">;
        if (!staggered) {
            line += greek::console<"ΙΣΟΡΡΟΠΗΜΕΝΟΣ ΣΧΕΔΙΑΣΜΟΣ">;
        } else {
            line += greek::console<"ΜΗ ΙΣΟΡΡΟΠΗΜΕΝΟΣ ΣΧΕΔΙΑΣΜΟΣ">;
            if (complete == 1) line += greek::console<" (ΔΕΝ ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ 1 ΤΙΜΗ)">;
            if (complete > 1)
                line += std::string(greek::console<" (ΔΕΝ ΧΡΗΣΙΜΟΠΟΙΟΥΝΤΑΙ ">) + std::to_string(complete) +
                        std::string(greek::console<" ΤΙΜΕΣ)">);
        }
    } else {
        line += greek::console<"ΔΕΝ ΑΝΑΛΥΕΤΑΙ (ΠΛΗΡΕΙΣ ΘΕΣΕΙΣ: ">;
        line += std::to_string(complete) + std::string(greek::console<" ΑΠΟ ">) + std::to_string(sites) + ")";
    }
    return line + "\r\n";
}

void expect_same_file(const ScratchDir& got, const ScratchDir& twin, const std::string& name) {
    ASSERT_TRUE(got.exists(name)) << name;
    ASSERT_TRUE(twin.exists(name)) << name;
    EXPECT_EQ(got.read(name), twin.read(name)) << name;
}

class EmptyCells : public testing::TestWithParam<Case> {};

TEST_P(EmptyCells, AVariableIsAnalysedOnTheSitesOfItsDesignAndTheOthersOnAll) {
    Table rows = example_rows();
    ASSERT_EQ(rows.size(), 32u);
    for (const Cell& cell : GetParam().empty)
        rows[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)].clear();
    const int sites = static_cast<int>(rows.size()) / 4;

    // Per variable, its design and the data rows of the sites it is
    // analysed on: the complete ones, or those with at most one value
    // missing when the sites with one missing are more than the complete.
    std::vector<int> every_row, kept_columns;
    for (int r = 0; r < 4 * sites; ++r) every_row.push_back(r);
    std::vector<std::vector<int>> used_rows(site_column);
    std::vector<int> complete_sites(site_column);
    std::vector<bool> staggered(site_column);
    for (int c = 0; c < site_column; ++c) {
        std::vector<int> missing(static_cast<std::size_t>(sites));
        for (int i = 0; i < sites; ++i)
            for (int k = 0; k < 4; ++k)
                missing[static_cast<std::size_t>(i)] +=
                    rows[static_cast<std::size_t>(4 * i + k)][static_cast<std::size_t>(c)].empty();
        const auto complete = std::count(missing.begin(), missing.end(), 0);
        const auto one_missing = std::count(missing.begin(), missing.end(), 1);
        complete_sites[static_cast<std::size_t>(c)] = static_cast<int>(complete);
        staggered[static_cast<std::size_t>(c)] = one_missing > complete;
        const int most_missing = one_missing > complete ? 1 : 0;
        for (int i = 0; i < sites; ++i)
            if (missing[static_cast<std::size_t>(i)] <= most_missing)
                for (int k = 0; k < 4; ++k) used_rows[static_cast<std::size_t>(c)].push_back(4 * i + k);
        if (complete == sites) kept_columns.push_back(c);
    }

    const std::string comma = comma_file(rows, {0, 1, 2, site_column}, every_row);
    ScratchDir full;
    const ProgramRun run = run_on(full, comma);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");

    std::string notices;
    for (int c = 0; c < site_column; ++c) {
        const auto uc = static_cast<std::size_t>(c);
        const auto& used_by_design = used_rows[uc];
        const int used = static_cast<int>(used_by_design.size()) / 4;
        if (complete_sites[uc] == sites) continue;
        notices += notice(names[c], used, complete_sites[uc], staggered[uc], sites);
        const std::string report = std::string(names[c]) + "X.TXT", shares = std::string(names[c]) + "P.DAT";
        if (used < 2) {
            EXPECT_FALSE(full.exists(report)) << report;
            EXPECT_FALSE(full.exists(shares)) << shares;
            continue;
        }
        ScratchDir twin;
        ASSERT_EQ(run_on(twin, comma_file(rows, {c, site_column}, used_by_design)).status, 0);
        expect_same_file(full, twin, report);
        expect_same_file(full, twin, shares);
    }
    const std::string verdict(greek::console<"Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΟΡΘΗ">);
    EXPECT_NE(run.console.find(verdict + "\r\n" + notices + "\r\n"), std::string::npos)
        << "notices expected:\n" << notices;

    if (!kept_columns.empty()) {
        std::vector<int> columns = kept_columns;
        columns.push_back(site_column);
        ScratchDir twin;
        ASSERT_EQ(run_on(twin, comma_file(rows, columns, every_row)).status, 0);
        for (const int c : kept_columns) {
            expect_same_file(full, twin, std::string(names[c]) + "X.TXT");
            expect_same_file(full, twin, std::string(names[c]) + "P.DAT");
        }
    }

    // The same table saved with semicolons and decimal commas.
    ScratchDir semicolons;
    const ProgramRun again = run_on(semicolons, semicolon_file(comma));
    EXPECT_EQ(again.status, run.status);
    EXPECT_EQ(again.console, run.console);
    for (const auto& entry : fs::directory_iterator(full.path())) {
        const std::string name = entry.path().filename().string();
        if (name != "data.csv") expect_same_file(semicolons, full, name);
    }
    EXPECT_EQ(testing_support::files_in(semicolons.path()), testing_support::files_in(full.path()));
}

INSTANTIATE_TEST_SUITE_P(ExampleData, EmptyCells, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
