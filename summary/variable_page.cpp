/*
 * Writes one variable's HTML page about its sites. The page holds the run's facts, an SVG chart of
 * every site's values with its sample and site locations, a table of possible outliers, two charts
 * of spread against site mean with a Spearman table, and the table of the uncertainty factor.
 * Writer keeps the Out buffer and the VariableView, and page() calls the sections in a fixed
 * order, each writing straight into Out. The free helpers above Writer form the page's file name,
 * its temporary name and a percent-encoded link target from a code page 1253 name.
 */
#include "summary/variable_page.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "records/greek.hpp"
#include "records/records.hpp"
#include "summary/markup.hpp"
#include "summary/rounding.hpp"

namespace summary {

std::string variable_page_name(std::string_view namex) {
    // Drops trailing blanks first, so "CUX.TXT  " becomes "CUX.TXT", then loses "X.TXT" and ends
    // as "CUS.html".
    std::string name(records::without_trailing_blanks(namex));
    constexpr std::string_view report_end = "X.TXT";
    // The suffix test is case-sensitive. A name without "X.TXT", such as "ABC", keeps all of its
    // characters and gives "ABCS.html".
    if (name.size() >= report_end.size() && name.compare(name.size() - report_end.size(), report_end.size(), report_end) == 0)
        name.resize(name.size() - report_end.size());
    return name + "S.html";
}

// The page's own name with ".tmp" added, so the two names always differ by that ending only.
std::string variable_page_temporary(std::string_view namex) { return variable_page_name(namex) + ".tmp"; }

std::string file_name_utf8(std::string_view cp1253_name) {
    std::string utf8;
    // Each byte is mapped on its own through cp1253_name_character, and the character is then
    // appended as UTF-8, so a byte can become several UTF-8 bytes.
    for (const char byte : cp1253_name) greek::append_utf8(greek::cp1253_name_character(static_cast<unsigned char>(byte)), utf8);
    return utf8;
}

// Percent-encodes the UTF-8 form of a name for an href. The unreserved URI characters (ASCII
// letters, digits, - . _ ~) stay, and every other byte becomes %XX.
std::string link_target(std::string_view cp1253_name) {
    std::string link;
    const std::string utf8 = file_name_utf8(cp1253_name);
    constexpr char hex[] = "0123456789ABCDEF";
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        // The test is made on UTF-8 bytes, so a non-ASCII letter is encoded byte by byte, e.g. two
        // bytes give two %XX groups, and a space gives "%20".
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            link += byte;
        } else {
            link += '%';
            // High nibble first, then the low one, in uppercase. The byte 0xCE gives 12 → 'C' and
            // 14 → 'E', so "%CE".
            link += hex[b >> 4];
            link += hex[b & 15];
        }
    }
    return link;
}

bool prefer_factor(float eu_rel, const sites::Dependence& dependence) {
    // Either condition is the one that also makes spreads_part print a note pointing the reader to
    // F_U: eu above skewed_above, or absolute spread that grows with concentration.
    return eu_rel > skewed_above || dependence.grows();
}

namespace {

// The class names in this style sheet (v, v c, vp, sl, sl c, lo, lo c, band, ds s, ds a, st, cl)
// are the ones the writers below put on their elements. A renamed class must be renamed in both
// places.
constexpr std::string_view style = R"page(<style>
body{font-family:"Segoe UI",Arial,"DejaVu Sans",sans-serif;font-size:14px;color:#1a1a1a;background:#fff;margin:16px}
h1{font-size:20px;margin:0 0 10px;overflow-wrap:anywhere}
h2{font-size:17px;margin:24px 0 6px}
p{margin:4px 0 8px;max-width:60em}
dl.run{display:flex;flex-wrap:wrap;gap:4px 24px;margin:0 0 8px}
dl.run div{display:flex;gap:6px;min-width:0}
dl.run dt{color:#555}
dl.run dd{margin:0;font-weight:600;overflow-wrap:anywhere}
table{border-collapse:collapse;font-size:13px}
th,td{border:1px solid #ddd;padding:3px 6px}
th{background:#f2f2f2;font-weight:600;font-size:12px}
td{text-align:right;font-variant-numeric:tabular-nums}
td.t{text-align:left}
.box{overflow-x:auto;max-width:100%}
svg{font-size:10px}
svg text{fill:#1a1a1a}
.ax{stroke:#888;stroke-width:1;fill:none}
.gl{stroke:#e4e4e4;stroke-width:1}
.v{fill:#0072B2}
.v.c{fill:#fff;stroke:#D55E00;stroke-width:1.6}
.vp{fill:none;stroke:#0072B2;stroke-width:5;stroke-linecap:round}
.sl{stroke:#E69F00;stroke-width:2}
.sl.c{stroke:#D55E00;stroke-dasharray:2 1}
.lo{stroke:#000;stroke-width:1.5}
.lo.c{stroke:#D55E00;stroke-width:2.5}
.band{fill:#0072B2;fill-opacity:.12;stroke:#0072B2;stroke-opacity:.4}
.ds{fill:none;stroke-width:4;stroke-linecap:round}
.ds.s{stroke:#E69F00}.ds.a{stroke:#0072B2}
.key{display:flex;flex-wrap:wrap;gap:4px 14px;margin:6px 0;padding:0;list-style:none;font-size:13px}
.st{font-weight:600;border-left:4px solid #9a5200;padding-left:6px}
.cl{font-weight:700}
@media print{*{-webkit-print-color-adjust:exact;print-color-adjust:exact}.box{overflow:visible}}
</style>
)page";

// A number on an axis, k steps of m x 10^e.
void axis_value(Out& out, long long k, int m, int e) {
    // The sign is written on its own, so render_decimal only ever gets a non-negative count. For k
    // = −3, m = 5, e = −1: n = −15, '-' is written and 15 × 10^−1 follows.
    long long n = k * m;
    if (n < 0) {
        out.raw('-');
        n = -n;
    }
    char text[48];
    const int len = render_decimal(text, n, e);
    // Any decimal point becomes a decimal comma, as in the page's other Greek-formatted figures,
    // so −1.5 appears as −1,5.
    for (int i = 0; i < len; ++i)
        if (text[i] == '.') text[i] = ',';
    out.raw(std::string_view(text, static_cast<std::size_t>(len)));
}

// A linear axis over [lo, hi] with ticks of m x 10^e, about five of them.
struct Axis {
    double lo = 0, hi = 1;
    int m = 1, e = 0;
    // Tick k stands at k × m × 10^e. first and last are the ticks at the axis's lower and upper
    // ends.
    long long first = 0, last = 0;  // ticks first..last, k x m x 10^e

    // Worked case lo = 3, hi = 17: raw = 2.8, e = 0, m = 5, step 5, first = 0, last = 4. The axis
    // becomes 0..20 with ticks 0, 5, 10, 15, 20.
    static Axis of(double lo, double hi) {
        Axis a;
        // A range with an infinite end falls back to 0..1. An example is when no finite value was
        // found and lo stayed +inf.
        if (!(std::isfinite(lo) && std::isfinite(hi))) lo = 0, hi = 1;
        // An empty range is widened: 50..50 becomes 45..55, and 0..0 becomes −1..1, the case of a
        // spreads chart whose spreads are all zero.
        if (hi <= lo) {
            const double pad = lo == 0 ? 1 : std::fabs(lo) * 0.1;
            lo -= pad;
            hi += pad;
        }
        const double raw = (hi - lo) / 5;
        a.e = static_cast<int>(std::floor(std::log10(raw)));
        const double unit = std::pow(10.0, a.e);
        // The smallest of 1, 2, 5 and 10 whose step is at least raw, so the range spans at most
        // five steps before rounding out, and at most six after it.
        a.m = raw / unit <= 1 ? 1 : raw / unit <= 2 ? 2 : raw / unit <= 5 ? 5 : 10;
        const double step = a.m * unit;
        // lo and hi are rounded outward to whole steps, so the first and last ticks fall on the
        // plot's edges and every value lies between them.
        a.first = static_cast<long long>(std::floor(lo / step));
        a.last = static_cast<long long>(std::ceil(hi / step));
        a.lo = static_cast<double>(a.first) * step;
        a.hi = static_cast<double>(a.last) * step;
        return a;
    }
    // Each tick value is formed afresh from k rather than summed step by step, so no rounding
    // error builds up along the axis.
    double value(long long k) const { return static_cast<double>(k) * m * std::pow(10.0, e); }
    // The place of v between `from` (at lo) and `to` (at hi), kept within them.
    double at(double v, double from, double to) const {
        // Callers pass from as the bottom (top + plot_height) and to as the top, which turns SVG's
        // downward y around. A value outside lo..hi is pinned to the nearest edge.
        const double t = std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
        return from + (to - from) * t;
    }
};

// left leaves room for the y labels and the rotated title, and bottom leaves room for x labels or
// the rotated site numbers under the plot.
constexpr double left = 58, top = 10, plot_height = 210, bottom = 44;

// One path element of many marks, each "M x y" to a tenth of a pixel and
// the rest that draws it from there ("h0", a dot where the path's stroke has
// round caps), written straight into the page's buffer. The element is
// opened with its first mark: a path without one is not written.
class PathData {
public:
    // opening must end inside an open d="…" attribute, since close() writes the closing quote. It
    // is held as a view, so its text must outlive the object; all callers here pass literals.
    PathData(Out& out, std::string_view opening) : out_(out), opening_(opening) {}
    void mark(double x, double y, std::string_view rest) {
        char text[12];
        mark(std::string_view(text, static_cast<std::size_t>(render_tenths(text, x))), y, rest);
    }
    // A mark whose x is written already.
    void mark(std::string_view x, double y, std::string_view rest) {
        if (!opened_) {
            out_.raw(opening_);
            opened_ = true;
        }
        // Room is asked for in advance: 'M', x, a space, 11 bytes for y's tenths and the rest.
        // commit then keeps only the bytes actually written.
        char* const start = out_.room(1 + x.size() + 1 + 11 + rest.size());
        char* p = start;
        *p++ = 'M';
        std::memcpy(p, x.data(), x.size());
        p += x.size();
        *p++ = ' ';
        p += render_tenths(p, y);
        std::memcpy(p, rest.data(), rest.size());
        p += rest.size();
        out_.commit(static_cast<std::size_t>(p - start));
    }
    // Ends the element, if a mark opened it.
    void close() {
        // opened_ is reset, so a later mark opens a new element. sites_chart relies on this to
        // give every winsorised sample line an element of its own.
        if (opened_) out_.raw("\"/>");
        opened_ = false;
    }

private:
    Out& out_;
    std::string_view opening_;
    bool opened_ = false;
};

// "h" and a length to a tenth of a pixel: the rest of a horizontal mark.
std::string across(double length) {
    // For a length of 7.2 the result is "h7.2". The buffer holds the 'h' and the tenths' text
    // after it.
    char text[16] = "h";
    return std::string(text, static_cast<std::size_t>(1 + render_tenths(text + 1, length)));
}

// The y axis with its grid lines from x0 to x1, and its title.
void y_axis(Out& out, const Axis& y, double x0, double x1, std::string_view title) {
    // One grid line and one label per tick, first..last inclusive. The label is right-aligned 4 px
    // left of x0 and 3 px lower, to sit about level with its line.
    for (long long k = y.first; k <= y.last; ++k) {
        const double py = y.at(y.value(k), top + plot_height, top);
        out.raw("<path class=\"gl\" d=\"M");
        out.pixels(x0);
        out.raw(' ');
        out.pixels(py);
        out.raw("H");
        out.pixels(x1);
        out.raw("\"/><text x=\"");
        out.pixels(x0 - 4);
        out.raw("\" y=\"");
        out.pixels(py + 3);
        out.raw("\" text-anchor=\"end\">");
        axis_value(out, k, y.m, y.e);
        out.raw("</text>");
    }
    // The title is rotated a quarter turn and centred on the plot's mid height, 12 px from the
    // left edge.
    out.raw("<text transform=\"translate(12 ");
    out.pixels(top + plot_height / 2);
    out.raw(") rotate(-90)\" text-anchor=\"middle\">");
    out.escaped(title);
    out.raw("</text>");
    out.end_line();
}

// Every value, band bound and site number on the page goes through the same shortest figure
// format.
void value_text(Out& out, float v) { out.figure(v, shortest); }

// The lines of a set of values, "4–7" where they follow one another.
void lines_text(Out& out, std::vector<int>& lines) {
    // Sorted and freed of repeats first, because an item's lines and its partner's are appended
    // unordered. {7, 4, 5, 6, 9, 5} gives "4–7, 9", and an empty vector writes nothing.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
        if (i > 0) out.raw(", ");
        out.integer(lines[i]);
        if (j > i) {
            out.raw("–");
            out.integer(lines[j]);
        }
        i = j + 1;
    }
}

// The samples of site i at the analytical level, and the analyses of each.
int analyses_of(const analysis::Design& d, int j) { return d.staggered && j > 0 ? 1 : d.nreps; }

// Whether the analytical level's last pass winsorised analysis k of sample
// j of site i (a sample the level does not hold has none winsorised).
bool value_clipped(const sites::Residuals& r, int i, int j, int k) {
    // at_analytical is asked first, so analytical_clipped is only consulted for samples the level
    // holds.
    return r.at_analytical(j) && r.analytical_clipped(i, j, k);
}

class Writer {
public:
    // d_ is a copy of the view's design. out_ and v_ are references, so both must outlive the
    // Writer.
    Writer(Out& out, const VariableView& v) : out_(out), v_(v), d_(v.design) {}

    void page();

private:
    void head();
    void sites_chart();
    void outlier_table();
    void spreads_part();
    // A coordinate's text, as render_tenths writes it.
    struct Place {
        char text[12];
        unsigned char length = 0;
    };
    Axis site_means(std::vector<Place>& places) const;
    void spreads_chart(bool relative, const Axis& x, std::span<const Place> places);
    void factors_part();
    void site_label(int i) { value_text(out_, v_.refs[static_cast<std::size_t>(i)].number); }
    // Adds the data file's lines of an item's values to `lines`.
    void lines_of(const sites::Item& it, std::vector<int>& lines) const;
    void values_of(const sites::Item& it);

    Out& out_;
    const VariableView& v_;
    const analysis::Design d_;
    // Cleared and refilled for each outlier row, so its storage is kept rather than allocated row
    // by row.
    std::vector<int> lines_;  // an outlier's lines, reused row by row
};

// The sections come in this order, and head's in-page links point to the ids sites, outliers,
// spread and factor that the later sections write.
void Writer::page() {
    out_.lines("<!DOCTYPE html>\n<html lang=\"el\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    out_.lines(style);
    out_.raw("<title>Θέσεις: ");
    out_.escaped(shown_name(*v_.field, v_.written));
    out_.raw(" – ");
    out_.escaped(v_.data_file);
    out_.lines("</title>\n</head>\n<body>\n");
    head();
    sites_chart();
    outlier_table();
    spreads_part();
    factors_part();
    out_.lines("</body>\n</html>\n");
}

void Writer::head() {
    out_.raw("<h1>Θέσεις της μεταβλητής ");
    out_.escaped(shown_name(*v_.field, v_.written));
    out_.lines("</h1>\n<dl class=\"run\">\n<div><dt>Αρχείο δεδομένων</dt><dd>");
    out_.escaped(v_.data_file);
    out_.lines("</dd></div>\n<div><dt>Θέσεις</dt><dd>");
    out_.integer(d_.nlabs);
    out_.lines("</dd></div>\n<div><dt>Σχέδιο</dt><dd>");
    // A staggered design is described by fixed text. Any other is nbatch samples × nreps analyses
    // per site.
    if (d_.staggered) {
        out_.raw("κλιμακωτό: 2 δείγματα, το πρώτο με 2 αναλύσεις, το δεύτερο με 1");
    } else {
        out_.integer(d_.nbatch);
        out_.raw(" δείγματα × ");
        out_.integer(d_.nreps);
        out_.raw(" αναλύσεις ανά θέση");
    }
    out_.lines("</dd></div>\n<div><dt>Συντελεστής κάλυψης k</dt><dd>");
    out_.figure(v_.cf, shortest);
    out_.lines("</dd></div>\n</dl>\n<p><a href=\"resultsX.html\">Όλες οι μεταβλητές (resultsX.html)</a> · "
               "<a href=\"#sites\">Θέσεις</a> · <a href=\"#outliers\">Πιθανές έκτροπες τιμές</a> · "
               "<a href=\"#spread\">Συγκέντρωση</a> · <a href=\"#factor\">Παράγοντας αβεβαιότητας</a></p>\n");
}

void Writer::sites_chart() {
    const int n = d_.nlabs;
    const sites::Residuals& r = *v_.residuals;
    const analysis::Table& data = *v_.data;
    std::vector<bool> flagged(static_cast<std::size_t>(n), false);
    for (const sites::Item& it : r.outliers()) {
        // A geochemical pair item also flags index 1, the partner that outlier_table names for
        // such a pair. n > 1 keeps the index inside the vector.
        flagged[static_cast<std::size_t>(it.site)] = true;
        if (it.level == sites::Level::geochemical && it.pair && n > 1) flagged[1] = true;
    }
    // Above max_drawn_sites, only flagged sites get a slot. The others are merged into one band
    // from their least to their greatest value.
    const bool banded = n > max_drawn_sites;
    std::vector<int> drawn;
    // lo starts at +inf and hi at −inf, so the first finite value sets both. With no finite value
    // at all, Axis::of falls back to 0..1.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    double band_lo = lo, band_hi = hi;
    int others = 0;
    for (int i = 0; i < n; ++i) {
        const bool draw = !banded || flagged[static_cast<std::size_t>(i)];
        if (draw) drawn.push_back(i);
        else ++others;
        // Values of hidden sites also widen lo..hi, so the band always fits on the y axis.
        for (int j = 0; j < d_.nbatch; ++j)
            for (int k = 0; k < analyses_of(d_, j); ++k) {
                const double x = data[i][j][k];
                if (!std::isfinite(x)) continue;
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                if (!draw) {
                    band_lo = std::min(band_lo, x);
                    band_hi = std::max(band_hi, x);
                }
            }
    }
    // The marks the chart draws: the winsorised values, sample locations
    // and site locations of the drawn sites that are numbers.
    int marked = 0;
    for (const int i : drawn) {
        for (int j = 0; j < d_.nbatch; ++j) {
            // Only marks that will actually be drawn are counted: a clipped location or value of a
            // drawn site that is a number.
            marked += r.sampling_clipped(i, j) && std::isfinite(v_.last->batch[i][j]) ? 1 : 0;
            for (int k = 0; k < analyses_of(d_, j); ++k)
                marked += value_clipped(r, i, j, k) && std::isfinite(data[i][j][k]) ? 1 : 0;
        }
        marked += r.geochemical_clipped(i) && std::isfinite(v_.last->labs[i]) ? 1 : 0;
    }
    const Axis y = Axis::of(lo, hi);
    // slots is at least 1, so an empty drawn list causes no division by zero. With 30 sites a slot
    // is 30 px, with 100 it is held at 10, with 5 at 40.
    const int slots = std::max<int>(static_cast<int>(drawn.size()), 1);
    const double slot = std::clamp(900.0 / slots, 10.0, 40.0);
    const double width = left + slots * slot + (banded ? 120 : 10);
    const double height = top + plot_height + bottom;

    out_.lines("<h2 id=\"sites\">Οι θέσεις</h2>\n<p>Κάθε θέση με τη σειρά του αρχείου, με τον αριθμό της: "
               "οι τιμές της (κουκκίδες) ανά δείγμα, η θέση κάθε δείγματος (πορτοκαλί γραμμή) και η θέση της "
               "θέσης (μαύρη γραμμή) από την ευσταθή ανάλυση. Με κόκκινο περίγραμμα οι τιμές που η τελευταία "
               "επανάληψη της ευσταθούς ανάλυσης περιόρισε (winsorised) στο επίπεδό τους· ");
    out_.integer(marked);
    out_.raw(marked == 1 ? " τιμή περιορίστηκε στο διάγραμμα" : " τιμές περιορίστηκαν στο διάγραμμα");
    // The page-wide count is added only when it differs, e.g. when hidden sites or non-numbers
    // hold clipped values.
    if (marked != r.clipped_count()) {
        out_.raw(", ");
        out_.integer(r.clipped_count());
        out_.raw(" σε όλες τις θέσεις (μαζί με τιμές που δεν είναι αριθμοί)");
    }
    out_.raw('.');
    if (banded) {
        out_.raw(" Από τις ");
        out_.integer(n);
        out_.raw(" θέσεις φαίνονται εκείνες με πιθανή έκτροπη τιμή· οι άλλες ");
        out_.integer(others);
        out_.raw(" φαίνονται ως ζώνη από τη μικρότερη ως τη μεγαλύτερη τιμή τους.");
    }
    out_.lines("</p>\n<ul class=\"key\"><li><svg width=\"10\" height=\"10\"><circle class=\"v\" cx=\"5\" cy=\"5\" r=\"3\"/></svg> τιμή</li>"
               "<li><svg width=\"10\" height=\"10\"><circle class=\"v c\" cx=\"5\" cy=\"5\" r=\"3\"/></svg> τιμή που περιορίστηκε</li>"
               "<li><svg width=\"14\" height=\"10\"><path class=\"sl\" d=\"M1 5h12\"/></svg> δείγμα</li>"
               "<li><svg width=\"14\" height=\"10\"><path class=\"lo\" d=\"M1 5h12\"/></svg> θέση</li></ul>\n");
    out_.raw("<div class=\"box\"><svg id=\"sc\" xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    out_.pixels(width);
    out_.raw("\" height=\"");
    out_.pixels(height);
    out_.raw("\" viewBox=\"0 0 ");
    out_.pixels(width);
    out_.raw(' ');
    out_.pixels(height);
    out_.raw("\" role=\"img\" aria-label=\"Οι τιμές κάθε θέσης\">");
    out_.end_line();
    y_axis(out_, y, left, width - 4, "τιμή");
    // The band is drawn only when some site is hidden and one of them had a finite value.
    if (banded && others > 0 && std::isfinite(band_lo)) {
        // The higher value gives the smaller y, so y0 comes from band_hi. The height is at least 1
        // px, so a band of equal values stays visible.
        const double y0 = y.at(band_hi, top + plot_height, top), y1 = y.at(band_lo, top + plot_height, top);
        out_.raw("<rect class=\"band\" x=\"");
        out_.pixels(left);
        out_.raw("\" y=\"");
        out_.pixels(y0);
        out_.raw("\" width=\"");
        out_.pixels(width - 4 - left);
        out_.raw("\" height=\"");
        out_.pixels(std::max(y1 - y0, 1.0));
        out_.raw("\"><title>οι άλλες ");
        out_.integer(others);
        out_.raw(" θέσεις: ");
        value_text(out_, static_cast<float>(band_lo));
        out_.raw(" – ");
        value_text(out_, static_cast<float>(band_hi));
        out_.lines("</title></rect>\n");
    }
    // The samples share the middle 80 % of the slot. With a slot of 40 and 2 samples: sample_width
    // 16, and the centres are at x0 + 12 and x0 + 28.
    const double sample_width = slot * 0.8 / d_.nbatch;
    const std::string sample_line = across(sample_width * 0.9), site_line = across(slot * 0.9);
    for (std::size_t s = 0; s < drawn.size(); ++s) {
        const int i = drawn[s];
        const double x0 = left + static_cast<double>(s) * slot;
        const double mid = x0 + slot / 2;
        out_.raw("<g class=\"site\" data-site=\"");
        site_label(i);
        out_.raw("\"><title>θέση ");
        site_label(i);
        out_.raw("</title>");
        // The sample lines under the values and the site's line above them;
        // the winsorised ones each an element of its own.
        const auto sample_x = [&](int j) { return x0 + slot * 0.1 + sample_width * (j + 0.5); };
        // Two passes: the unclipped sample lines share one path, and each clipped one is closed
        // right after its mark.
        for (const bool clipped : {false, true}) {
            PathData lines(out_, clipped ? "<path class=\"sl c\" d=\"" : "<path class=\"sl\" d=\"");
            for (int j = 0; j < d_.nbatch; ++j) {
                const float location = v_.last->batch[i][j];
                if (!std::isfinite(location) || r.sampling_clipped(i, j) != clipped) continue;
                // The line starts 0.45 of a sample width left of the centre and is 0.9 of it long,
                // so it is centred on the sample.
                lines.mark(sample_x(j) - sample_width * 0.45, y.at(location, top + plot_height, top), sample_line);
                if (clipped) lines.close();
            }
            lines.close();
        }
        // Unclipped values become zero-length "h0" segments in one path. The vp class draws them
        // as dots through its round caps and wide stroke.
        PathData values(out_, "<path class=\"vp\" d=\"");
        for (int j = 0; j < d_.nbatch; ++j)
            for (int k = 0; k < analyses_of(d_, j); ++k) {
                const float x = data[i][j][k];
                if (std::isfinite(x) && !value_clipped(r, i, j, k))
                    values.mark(sample_x(j), y.at(x, top + plot_height, top), "h0");
            }
        values.close();
        // Clipped values are drawn afterwards as outlined circles, on top of the dots and lines.
        for (int j = 0; j < d_.nbatch; ++j)
            for (int k = 0; k < analyses_of(d_, j); ++k) {
                const float x = data[i][j][k];
                if (!std::isfinite(x) || !value_clipped(r, i, j, k)) continue;
                out_.raw("<circle class=\"v c\" cx=\"");
                out_.tenths(sample_x(j));
                out_.raw("\" cy=\"");
                out_.tenths(y.at(x, top + plot_height, top));
                out_.raw("\" r=\"2.5\"/>");
            }
        const float site = v_.last->labs[i];
        if (std::isfinite(site)) {
            PathData line(out_, r.geochemical_clipped(i) ? "<path class=\"lo c\" d=\"" : "<path class=\"lo\" d=\"");
            // Starts 5 % into the slot and spans 90 % of it, so the site's line is centred over
            // its samples.
            line.mark(x0 + slot * 0.05, y.at(site, top + plot_height, top), site_line);
            line.close();
        }
        // The site number is rotated and anchored at its end, so it reads upward from just under
        // the plot, centred on the slot.
        out_.raw("<text transform=\"translate(");
        out_.pixels(mid + 3);
        out_.raw(' ');
        out_.pixels(top + plot_height + 6);
        out_.raw(") rotate(-90)\" text-anchor=\"end\">");
        site_label(i);
        out_.lines("</text></g>\n");
    }
    out_.lines("</svg></div>\n");
}

void Writer::lines_of(const sites::Item& it, std::vector<int>& lines) const {
    // A negative sample or analysis in the item stands for all of them. An item for sample 1 with
    // analysis −1 gives the lines of (1,0) and (1,1), or only (1,0) in a staggered design.
    const SiteRef& ref = v_.refs[static_cast<std::size_t>(it.site)];
    for (int j = 0; j < d_.nbatch; ++j) {
        if (it.sample >= 0 && j != it.sample) continue;
        for (int k = 0; k < analyses_of(d_, j); ++k) {
            if (it.analysis >= 0 && k != it.analysis) continue;
            lines.push_back(ref.line[j][k]);
        }
    }
}

// Samples are parted by " | " and analyses by "; ", with the item's own analysis in bold. Two
// samples of two analyses give "a; b | c; d".
void Writer::values_of(const sites::Item& it) {
    const analysis::Table& data = *v_.data;
    bool first_sample = true;
    for (int j = 0; j < d_.nbatch; ++j) {
        if (it.sample >= 0 && j != it.sample) continue;
        if (!first_sample) out_.raw(" | ");
        first_sample = false;
        for (int k = 0; k < analyses_of(d_, j); ++k) {
            if (k > 0) out_.raw("; ");
            const bool that_one = it.analysis == k;
            if (that_one) out_.raw("<b>");
            value_text(out_, data[it.site][j][k]);
            if (that_one) out_.raw("</b>");
        }
    }
}

// Indexed by the Level's integer value, so the words' order must follow the enum: analytical,
// sampling, geochemical.
constexpr std::string_view level_words[3] = {"χημική ανάλυση", "δειγματοληψία", "θέσεις"};

void Writer::outlier_table() {
    const std::span<const sites::Item> items = v_.residuals->outliers();
    out_.lines("<h2 id=\"outliers\">Πιθανές έκτροπες τιμές</h2>\n<p>Τυποποιημένο υπόλοιπο z κάθε τιμής στο "
               "επίπεδό της: η απόκλισή της από τη μέση τιμή της ομάδας της, στην κλίμακα από την οποία ξεκίνησε "
               "η τελευταία επανάληψη της ευσταθούς ανάλυσης στο επίπεδο αυτό. Μια τιμή είναι πιθανή έκτροπη τιμή "
               "όπου το |z| της ξεπερνά το όριο του επιπέδου της: 3 όπου η κλίμακα στηρίζεται σε πολλές τιμές, "
               "περισσότερο όπου στηρίζεται σε λίγες (κατανομή t του Student)");
    bool first = true;
    for (const sites::Level level : {sites::Level::analytical, sites::Level::sampling, sites::Level::geochemical}) {
        const double limit = v_.residuals->limit(level);
        // Only levels with a finite limit are listed. The first one opens ". Όρια: " and the rest
        // are joined by " · ".
        if (!std::isfinite(limit)) continue;
        out_.raw(first ? ". Όρια: " : " · ");
        first = false;
        out_.raw(level_words[static_cast<int>(level)]);
        out_.raw(" ");
        out_.figure(static_cast<float>(limit), uncertainty_digits);
    }
    out_.lines(". Όπου μια ομάδα έχει δύο μέλη (δύο αναλύσεις ενός δείγματος, δύο δείγματα μιας θέσης), τα "
               "υπόλοιπά τους είναι ίσα και αντίθετα: το ζεύγος είναι μία γραμμή.</p>\n");
    // With no outliers, a paragraph with id "none" takes the table's place.
    if (items.empty()) {
        out_.lines("<p id=\"none\">Καμία πιθανή έκτροπη τιμή.</p>\n");
        return;
    }
    out_.lines("<div class=\"box\"><table id=\"o\">\n<thead><tr><th>Θέση</th><th>Γραμμές του αρχείου</th>"
               "<th>Επίπεδο</th><th>Τι</th><th>|z|</th><th>Τιμές</th></tr></thead>\n<tbody>\n");
    for (const sites::Item& it : items) {
        out_.raw("<tr><td>");
        site_label(it.site);
        // For a geochemical pair, index 1 is shown as the partner and its lines are merged into
        // the same list, as in sites_chart's flags.
        if (it.level == sites::Level::geochemical && it.pair && d_.nlabs > 1) {
            out_.raw(", ");
            site_label(1);
        }
        out_.raw("</td><td>");
        lines_.clear();
        lines_of(it, lines_);
        if (it.level == sites::Level::geochemical && it.pair && d_.nlabs > 1) {
            sites::Item other = it;
            other.site = 1;
            lines_of(other, lines_);
        }
        lines_text(out_, lines_);
        out_.raw("</td><td class=\"t\">");
        out_.raw(level_words[static_cast<int>(it.level)]);
        out_.raw("</td><td class=\"t\">");
        // Samples and analyses are shown counted from 1, while the item holds them from 0.
        const auto sample_number = [&] { out_.integer(it.sample + 1); };
        switch (it.level) {
            case sites::Level::analytical:
                if (it.pair) {
                    out_.raw("οι δύο αναλύσεις του δείγματος ");
                    sample_number();
                    out_.raw(" διαφέρουν κατά ");
                    // A pair's difference is shown without its sign, since the text says only that
                    // the two differ.
                    out_.figure(static_cast<float>(std::fabs(it.difference)), mean_digits);
                    out_.raw("· η μία είναι πιθανώς έκτροπη");
                } else {
                    out_.raw("η ανάλυση ");
                    out_.integer(it.analysis + 1);
                    out_.raw(" του δείγματος ");
                    sample_number();
                }
                break;
            case sites::Level::sampling:
                if (it.pair) {
                    out_.raw("τα δύο δείγματα διαφέρουν κατά ");
                    out_.figure(static_cast<float>(std::fabs(it.difference)), mean_digits);
                    out_.raw("· το ένα είναι πιθανώς έκτροπο");
                } else {
                    out_.raw("το δείγμα ");
                    sample_number();
                }
                break;
            case sites::Level::geochemical:
                if (it.pair) {
                    out_.raw("οι δύο θέσεις διαφέρουν κατά ");
                    out_.figure(static_cast<float>(std::fabs(it.difference)), mean_digits);
                } else {
                    out_.raw("η θέση ως σύνολο");
                }
                break;
        }
        out_.raw("</td><td>");
        out_.figure(static_cast<float>(it.z), uncertainty_digits);
        out_.raw("</td><td class=\"t\">");
        values_of(it);
        out_.lines("</td></tr>\n");
    }
    out_.lines("</tbody>\n</table></div>\n");
}

constexpr double spreads_width = 380, spreads_right = 10;

// The site means' axis of both spreads charts, and each site's place on it
// as the charts' path data writes it (once for the four series).
Axis Writer::site_means(std::vector<Place>& places) const {
    // The axis covers the finite site means only. With none, Axis::of gets infinite ends and falls
    // back to 0..1.
    double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo;
    for (const sites::Spread& s : v_.spreads) {
        if (!std::isfinite(s.mean)) continue;
        xlo = std::min(xlo, s.mean);
        xhi = std::max(xhi, s.mean);
    }
    const Axis x = Axis::of(xlo, xhi);
    places.resize(v_.spreads.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double mean = v_.spreads[i].mean;
        // A non-finite mean leaves its place with length 0. spreads_chart checks the mean again
        // before using the place.
        if (std::isfinite(mean))
            places[i].length = static_cast<unsigned char>(
                render_tenths(places[i].text, x.at(mean, left, spreads_width - spreads_right)));
    }
    return x;
}

void Writer::spreads_chart(bool relative, const Axis& x, std::span<const Place> places) {
    constexpr double width = spreads_width, right = spreads_right;
    // yhi starts at 0, so each chart's y axis includes 0. If every spread is 0 or missing, the
    // axis becomes −1..1.
    double yhi = 0;
    const auto y_of = [&](const sites::Spread& s, bool sample) {
        const double v = sample ? s.sample : s.analytical;
        // In the relative chart, each spread is converted by sites::relative against its site's
        // mean.
        return relative ? sites::relative(v, s.mean) : v;
    };
    for (const sites::Spread& s : v_.spreads) {
        if (!std::isfinite(s.mean)) continue;
        for (const bool sample : {true, false}) {
            const double v = y_of(s, sample);
            if (std::isfinite(v)) yhi = std::max(yhi, v);
        }
    }
    const Axis y = Axis::of(0, yhi);
    // The literal 380 is the same width as spreads_width, and both must be changed together.
    out_.raw("<svg class=\"sp\" xmlns=\"http://www.w3.org/2000/svg\" width=\"380\" height=\"");
    out_.pixels(top + plot_height + bottom);
    out_.raw("\" viewBox=\"0 0 380 ");
    out_.pixels(top + plot_height + bottom);
    out_.raw("\" role=\"img\">");
    out_.end_line();
    y_axis(out_, y, left, width - right, relative ? "διασπορά / μέση τιμή (%)" : "διασπορά");
    for (long long k = x.first; k <= x.last; ++k) {
        out_.raw("<text x=\"");
        out_.pixels(x.at(x.value(k), left, width - right));
        out_.raw("\" y=\"");
        out_.pixels(top + plot_height + 14);
        out_.raw("\" text-anchor=\"middle\">");
        axis_value(out_, k, x.m, x.e);
        out_.raw("</text>");
    }
    out_.raw("<text x=\"");
    out_.pixels((left + width) / 2);
    out_.raw("\" y=\"");
    out_.pixels(top + plot_height + 32);
    out_.lines("\" text-anchor=\"middle\">μέση τιμή της θέσης</text>\n");
    // One path per series, sampling then analysis, each site a dot at its cached x.
    for (const bool sample : {true, false}) {
        PathData dots(out_, sample ? "<path class=\"ds s\" d=\"" : "<path class=\"ds a\" d=\"");
        for (std::size_t i = 0; i < places.size(); ++i) {
            const sites::Spread& s = v_.spreads[i];
            const double v = y_of(s, sample);
            if (!std::isfinite(s.mean) || !std::isfinite(v)) continue;
            dots.mark(std::string_view(places[i].text, places[i].length), y.at(v, top + plot_height, top), "h0");
        }
        dots.close();
        out_.end_line();
    }
    out_.lines("</svg>\n");
}

void Writer::spreads_part() {
    out_.lines("<h2 id=\"spread\">Εξάρτηση από τη συγκέντρωση</h2>\n<p>Για κάθε θέση η διασπορά των δειγμάτων "
               "της (η διαφορά των μέσων τιμών δύο δειγμάτων, ή η τυπική απόκλιση των μέσων τιμών όπου είναι "
               "περισσότερα) και των αναλύσεων (η διαφορά δύο αναλύσεων ενός δείγματος, ή η τυπική απόκλισή "
               "τους, κατά μέσο όρο στα δείγματα της θέσης), απόλυτη και ως ποσοστό της μέσης τιμής της "
               "θέσης.</p>\n<ul class=\"key\"><li><svg width=\"10\" height=\"10\"><path class=\"ds s\" d=\"M5 5h0\"/></svg> δειγματοληψία</li>"
               "<li><svg width=\"10\" height=\"10\"><path class=\"ds a\" d=\"M5 5h0\"/></svg> χημική ανάλυση</li></ul>\n<div class=\"box\">");
    std::vector<Place> places;
    // The x axis and places are formed once, so both charts put every site at the same x.
    const Axis x = site_means(places);
    spreads_chart(false, x, places);
    spreads_chart(true, x, places);
    out_.lines("</div>\n<p>Συντελεστής συσχέτισης τάξης του Spearman ρ της διασποράς με τη μέση τιμή των θέσεων, "
               "με την αμφίπλευρη πιθανότητα p (ακριβής για έως 10 θέσεις χωρίς ισοβαθμίες, αλλιώς από την "
               "κατανομή t με n − 2 βαθμούς ελευθερίας).</p>\n<table id=\"rho\">\n<thead><tr><th>Διασπορά</th>"
               "<th>ρ</th><th>p</th><th>n</th><th>p από</th></tr></thead>\n<tbody>\n");
    const sites::Dependence& dep = v_.dependence;
    constexpr std::string_view names[2][2] = {{"δειγματοληψίας, απόλυτη", "δειγματοληψίας, σχετική"},
                                              {"ανάλυσης, απόλυτη", "ανάλυσης, σχετική"}};
    // level 0 is sampling and 1 analysis, in dep.absolute and dep.relative as in names, giving
    // four rows.
    for (int level = 0; level < 2; ++level) {
        for (int rel = 0; rel < 2; ++rel) {
            const sites::Correlation& c = rel == 0 ? dep.absolute[level] : dep.relative[level];
            out_.raw("<tr><td class=\"t\">");
            out_.raw(names[level][rel]);
            out_.raw("</td><td>");
            out_.figure(static_cast<float>(c.rho), uncertainty_digits);
            out_.raw("</td><td>");
            out_.figure(static_cast<float>(c.p), uncertainty_digits);
            out_.raw("</td><td>");
            out_.integer(c.n);
            out_.raw("</td><td class=\"t\">");
            // A p that is NaN shows "—" for its source. Otherwise the source is exact or the t
            // distribution.
            out_.raw(std::isnan(c.p) ? "—" : c.exact ? "ακριβής" : "κατανομή t");
            out_.lines("</td></tr>\n");
        }
    }
    out_.lines("</tbody>\n</table>\n");
    if (dep.grows())
        out_.lines("<p class=\"st\" id=\"grows\">Η απόλυτη διασπορά αυξάνει με τη συγκέντρωση (ρ &gt; 0, "
                   "p &lt; 0,05): διαβάστε τη σχετική αβεβαιότητα ή τον παράγοντα αβεβαιότητας F<sub>U</sub>.</p>\n");
    if (dep.relative_falls())
        out_.lines("<p class=\"st\" id=\"falls\">Η σχετική διασπορά μειώνεται με τη συγκέντρωση (ρ &lt; 0, "
                   "p &lt; 0,05): η απόλυτη αβεβαιότητα είναι το σταθερότερο μέγεθος.</p>\n");
    if (v_.eu_rel > skewed_above)
        out_.lines("<p class=\"st\" id=\"skewed\">Η διευρυμένη σχετική αβεβαιότητα μέτρησης της ευσταθούς "
                   "ανάλυσης (eu) ξεπερνά το 20 %: η κατανομή είναι πιθανώς λοξή· διαβάστε τον παράγοντα "
                   "αβεβαιότητας F<sub>U</sub>.</p>\n");
}

void Writer::factors_part() {
    out_.lines("<h2 id=\"factor\">Παράγοντας αβεβαιότητας F<sub>U</sub></h2>\n");
    const intervals::Factors* f = v_.factors;
    // Without factors, or when they do not exist, only the note is written and the table is left
    // out.
    if (f == nullptr || !f->exists) {
        out_.lines("<p id=\"nofactor\">Η μεταβλητή έχει τιμή μηδέν ή αρνητική, που δεν έχει λογάριθμο: η "
                   "ευσταθής ανάλυση των λογαρίθμων δεν γίνεται και ο παράγοντας αβεβαιότητας δεν δίνεται.</p>\n");
        return;
    }
    out_.raw("<p>Από την ανάλυση των λογαρίθμων: F<sub>U</sub> = e<sup>k·s</sup>, με s την τυπική απόκλιση των "
             "λογαρίθμων και k = ");
    out_.figure(v_.cf, shortest);
    out_.raw("· μια τιμή x βρίσκεται από x/F<sub>U</sub> έως x·F<sub>U</sub>. Διαστήματα εμπιστοσύνης στο ");
    out_.figure(v_.cl, shortest);
    out_.lines("&nbsp;%.</p>\n<table id=\"fu\">\n<thead><tr><th></th><th>ANOVA</th><th>διάστημα</th>"
               "<th>RANOVA</th><th>διάστημα</th></tr></thead>\n<tbody>\n");
    // Rows 0, 1 and 2 read measurement, sampling and analysis. The robust column has class cl,
    // which the style sheet sets in bold.
    constexpr std::string_view levels[3] = {"μέτρηση", "δειγματοληψία", "χημική ανάλυση"};
    // An interval that cannot be formed is shown as "—".
    const auto interval = [&](const intervals::Bounds& b) {
        out_.raw("<td>");
        if (b.exists) {
            out_.figure(b.lower, uncertainty_digits);
            out_.raw(" – ");
            out_.figure(b.upper, uncertainty_digits);
        } else {
            out_.raw("—");
        }
        out_.raw("</td>");
    };
    for (int l = 0; l < 3; ++l) {
        out_.raw("<tr><td class=\"t\">");
        out_.raw(levels[l]);
        out_.raw("</td><td>");
        out_.figure(f->classical[l], uncertainty_digits);
        out_.raw("</td>");
        interval(f->classical_interval[l]);
        out_.raw("<td class=\"cl\">");
        out_.figure(f->robust[l], uncertainty_digits);
        out_.raw("</td>");
        interval(f->robust_interval[l]);
        out_.lines("</tr>\n");
    }
    out_.lines("</tbody>\n</table>\n");
    const float g = f->geometric_mean;
    // The robust factor of measurement, row 0, gives the range of a value.
    const float fu = f->robust[0];
    out_.raw("<p id=\"limits\">Γεωμετρικός μέσος (e στην ευσταθή μέση τιμή των λογαρίθμων) ");
    out_.figure(g, mean_digits);
    out_.raw(": τιμή από ");
    // Worked in double, then written as float: g = 10 and F_U = 2 give 5 to 20.
    out_.figure(static_cast<float>(static_cast<double>(g) / fu), mean_digits);
    out_.raw(" έως ");
    out_.figure(static_cast<float>(static_cast<double>(g) * fu), mean_digits);
    out_.lines(" με τον ευσταθή F<sub>U</sub> μέτρησης.</p>\n");
}

}  // namespace

void write_variable_page(records::Channel& to, const VariableView& view) {
    // Out wraps the channel for the whole page, and a Writer then writes every section into it.
    Out out(to);
    Writer(out, view).page();
}

}  // namespace summary
