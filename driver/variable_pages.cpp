/*
 * Writes one analysed variable's page. It computes residuals, per-site spreads and their
 * dependence, and maps each analysed site back to its number and lines in the data file. It writes
 * the page under a temporary name and moves it into place, then returns what the variable's row of
 * the results page shows of it. The work space is file-scoped and reused, so each call overwrites
 * what the previous variable left there.
 */
#include "driver/variable_pages.hpp"

#include <algorithm>
#include <vector>

#include "driver/outputs.hpp"
#include "records/channel.hpp"
#include "sites/sites.hpp"
#include "summary/variable_page.hpp"

namespace driver {

namespace {

// The work space of the pages, kept for the whole run.
sites::Residuals residuals;
std::vector<sites::Spread> spreads;
// This array holds at most `analysis::mlabs` sites, one per analysed site.
intake::SiteOrigin origins[analysis::mlabs];
std::vector<summary::SiteRef> refs;
sites::RankWork ranking;

}  // namespace

summary::SitesSummary write_variable_page(const AnalysedVariable& v, const intervals::Factors& factors,
                                          records::File& page) {
    const analysis::Design d = v.design;
    residuals.compute(v.data, d, v.last);
    sites::spreads(v.data, d, spreads);
    const sites::Dependence dependence = sites::dependence(spreads, ranking);

    // A data row r (from 0) stands on line r + 2, below the header line;
    // a site's number is that of its first row.
    intake::site_origins(v.gaps, v.file_sites, d.staggered, v.rows, origins);
    // The vector is resized on each call, so sites beyond this variable's count are dropped.
    refs.resize(static_cast<std::size_t>(d.nlabs));
    const int rows = v.rows.rows();
    for (int i = 0; i < d.nlabs; ++i) {
        const intake::SiteOrigin& o = origins[i];
        summary::SiteRef& ref = refs[static_cast<std::size_t>(i)];
        // The site number comes from the site column at the first file row of the site.
        ref.number = v.a[v.site_column][o.site * rows];
        for (int j = 0; j < d.nbatch; ++j)
            for (int k = 0; k < d.nreps; ++k) ref.line[j][k] = rows * o.site + o.row[j][k] + 2;
    }

    const std::string name = summary::variable_page_name(v.names.namex_text());
    const summary::VariableView view{v.data_file, &v.names.field,  v.written, d,
                                     &v.data,     &v.last,         &residuals, spreads,
                                     dependence,  refs,            v.eu_rel,  v.cf,
                                     v.cl,        &factors};
    // The page is written whole under its temporary name, and `put_in_place` then swaps it in or
    // ends the run.
    page.open_replacing(name, summary::variable_page_temporary(v.names.namex_text()));
    summary::write_variable_page(page, view);
    outputs::put_in_place(page, name);

    summary::SitesSummary s;
    // The name is clipped to `name_room` bytes, and only `page_length` bytes are copied.
    s.page_length = static_cast<int>(std::min<std::size_t>(name.size(), summary::SitesSummary::name_room));
    std::copy_n(name.data(), s.page_length, s.page);
    s.outliers = static_cast<int>(residuals.outliers().size());
    s.factor_exists = factors.exists;
    // Without factors, the factor fields keep their defaults.
    if (factors.exists) {
        s.factor = factors.robust[0];
        s.factor_interval = factors.robust_interval[0];
    }
    s.prefer_factor = summary::prefer_factor(v.eu_rel, dependence);
    return s;
}

}  // namespace driver
