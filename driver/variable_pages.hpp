// The page of each analysed variable (summary/variable_page.hpp): what the
// run knows of its sites gathered, the page written whole under a temporary
// name, and what it adds to the variable's row of the results page.
#pragma once

#include <string>
#include <string_view>

#include "analysis/anova.hpp"
#include "intake/data_file.hpp"
#include "intake/work_files.hpp"
#include "intervals/factors.hpp"
#include "records/channel.hpp"
#include "summary/figures.hpp"

namespace driver {

// One variable as the run analysed it.
struct AnalysedVariable {
    std::u32string_view data_file;
    const intake::VariableNames& names;
    summary::WrittenName written;
    const analysis::Table& data;
    analysis::Design design;
    const analysis::LastPasses& last;
    float eu_rel;  // R12
    float cf, cl;
    // Where its sites stand in the data file: the file's sites, the rows of
    // a site, the gaps of a variable that lost sites (else null), the site
    // numbers' table and column.
    int file_sites;
    intake::SiteRows rows;
    const intake::SiteGaps* gaps;
    const intake::MeasurementTable& a;
    int site_column;
};

// Writes the variable's page, with its uncertainty factors, through `page`,
// a closed file that the run keeps for all its pages so that their buffers
// are made once; returns what its row of the results page shows of it.
summary::SitesSummary write_variable_page(const AnalysedVariable& v, const intervals::Factors& factors,
                                          records::File& page);

}  // namespace driver
