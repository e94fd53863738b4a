// The page of one variable, its report's stem with S.html (CuS.html beside
// CuX.TXT): which sites drive its results. Self-contained UTF-8 HTML with
// inline style and SVG, readable without a script, written like the results
// page and linked from its row there. It shows the variable's sites (values,
// sample locations and site locations, with the values that the robust
// analysis's last pass winsorised marked), its probable outliers at each
// level, the spread of its samples and analyses against the concentration,
// and its uncertainty factors.
//
// The page holds nothing but the run's own data: the same bytes everywhere.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "analysis/anova.hpp"
#include "intervals/factors.hpp"
#include "records/channel.hpp"
#include "sites/sites.hpp"
#include "summary/figures.hpp"

namespace summary {

// The name of a variable's page from its report's name as the control file
// gives it (blank-filled, code page 1253): the report's stem, before its
// closing "X.TXT", and "S.html". No variable's page meets another output's
// name: the stems of a run are distinct, and the reserved device names of
// Windows end in no S.
std::string variable_page_name(std::string_view namex);
// The name under which it is written before it takes its own.
std::string variable_page_temporary(std::string_view namex);

// A file name of code page 1253 bytes as its characters in UTF-8.
std::string file_name_utf8(std::string_view cp1253_name);

// The page's name as a link's target: UTF-8, percent-encoded but for
// letters, digits and - . _ ~.
std::string link_target(std::string_view cp1253_name);

// Where a site stands in the data file: its site number as its first row
// writes it, and the line of each of its values (the header is line 1).
struct SiteRef {
    float number;
    int line[analysis::mbatch][analysis::mrep];
};

// Sites beyond this many are drawn only where a probable outlier stands,
// the others as a band.
inline constexpr int max_drawn_sites = 200;

// What the page of a variable shows.
struct VariableView {
    std::u32string_view data_file;
    const char (*field)[name_field];
    WrittenName written;
    analysis::Design design;
    const analysis::Table* data;
    const analysis::LastPasses* last;
    const sites::Residuals* residuals;
    std::span<const sites::Spread> spreads;
    sites::Dependence dependence;
    std::span<const SiteRef> refs;  // one per site of the design
    float eu_rel;                   // the robust eu% of measurement (R12)
    float cf, cl;
    const intervals::Factors* factors;
};

// Whether the uncertainty factor is the better statement of a variable:
// its robust eu% exceeds 20 %, or its absolute spread grows with the
// concentration.
inline constexpr float skewed_above = 20;
bool prefer_factor(float eu_rel, const sites::Dependence& dependence);

void write_variable_page(records::Channel& to, const VariableView& view);

}  // namespace summary
