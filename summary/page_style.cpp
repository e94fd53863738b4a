// The style sheet of the results page: the screen from a phone (390 px) to
// a laptop and beyond, and print on A4. Nothing but the full table's own box
// scrolls sideways: the summary fits the window (below 720 px each of its
// rows becomes a card), long names wrap, and the four charts stand side by
// side as the width allows and one under another on a phone, each scaled to
// its column. In print the full table and the hints for the mouse are left
// out (the full table's figures are the reports'), the legend comes before
// the charts, whose blocks then fill whole pages, rows of the tables and
// blocks of chart rows never split across pages, the header of a table
// repeats on every page, and the colours are kept; marks
// and whiskers tell apart without them (warnings bold in a thick frame, the
// classical interval dashed).
//
// Colours that stay apart for colour-blind readers and in grey: the levels
// light to dark, geochemical yellow, sampling orange, analytical blue; the
// measurement bars bluish green; the classical marks black.
#include "summary/page_parts.hpp"

namespace summary {

namespace {

constexpr std::string_view style = R"page(<style>
body{font-family:"Segoe UI",Arial,"DejaVu Sans",sans-serif;font-size:14px;color:#1a1a1a;background:#fff;margin:16px}
h1{font-size:20px;margin:0 0 10px;overflow-wrap:anywhere}
h2{font-size:17px;margin:24px 0 6px}
h3{font-size:15px;margin:16px 0 4px}
p{margin:4px 0 8px;max-width:60em}
sub{font-size:75%;line-height:0}
dl.run{display:flex;flex-wrap:wrap;gap:4px 24px;margin:0 0 8px}
dl.run div{display:flex;gap:6px;min-width:0}
dl.run dt{color:#555}
dl.run dd{margin:0;font-weight:600;overflow-wrap:anywhere}
nav{margin:0 0 6px}
ul{padding:0;margin:6px 0 10px;list-style:none}
li{margin:3px 0}
.mk{display:inline-block;padding:0 4px;margin:1px 4px 1px 0;border:1px solid #999;border-radius:3px;font-size:12px;line-height:16px;color:#1a1a1a;background:#fff;text-decoration:none;white-space:nowrap}
.mk.w{border:2px solid #9a5200;background:#fdefd6;font-weight:700}
table{border-collapse:separate;border-spacing:0;font-size:13px;border-left:1px solid #ddd;border-top:1px solid #ddd}
th,td{border-right:1px solid #ddd;border-bottom:1px solid #ddd;padding:3px 5px}
th{background:#f2f2f2;font-weight:600;vertical-align:bottom;text-align:center;font-size:12px}
thead{position:sticky;top:0;z-index:2}
th button{font:inherit;color:inherit;background:none;border:0;padding:0;cursor:pointer}
th[aria-sort=ascending] button::after{content:" \25B2"}
th[aria-sort=descending] button::after{content:" \25BC"}
td{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap;background:#fff}
td.nm,th.nm{text-align:left;white-space:normal;overflow-wrap:anywhere;min-width:5em;max-width:11em}
td.mks{text-align:left;white-space:normal;min-width:9em}
#s td.eu{font-weight:700}
th.gm{border-top:3px solid #009E73}th.gs{border-top:3px solid #E69F00}th.ga{border-top:3px solid #0072B2}
.wide{overflow:auto;max-height:85vh;max-width:100%;border:1px solid #ccc}
.wide table{font-size:12px}
#t td.nm,#t th.nm{position:sticky;left:0;z-index:1;box-shadow:1px 0 0 #bbb}
#t th.nm{z-index:3}
#f td.nm,#f th.nm{position:sticky;left:0;z-index:1;box-shadow:1px 0 0 #bbb}
#f th.nm{z-index:3}
.key{display:flex;flex-wrap:wrap;gap:4px 14px;margin:6px 0 8px;padding:0;font-size:13px}
.key li{margin:0}
.sw{display:inline-block;width:14px;height:10px;border:1px solid #555;vertical-align:-1px;margin-right:4px}
.sw.k{width:2px;border:0;background:#000;height:14px;vertical-align:-3px}
.sw.w,.sw.wk{width:16px;height:0;border:0;border-top:2px solid #000;vertical-align:3px}
.sw.wk{border-top-style:dashed}
.sw.t{width:auto;height:auto;border:0;vertical-align:0;font-size:11px}
.sw.s1{background:#F0E442}.sw.s2{background:#E69F00}.sw.s3{background:#0072B2}.sw.u0{background:#009E73}
.charts{display:grid;grid-template-columns:repeat(auto-fill,minmax(300px,1fr));gap:10px 16px}
.ch svg{display:block;width:100%;height:auto;font-size:11px}
.ch .head{position:sticky;top:0;background:#fff}
.ch text{text-anchor:end}
.ch .t{font-weight:600;text-anchor:middle;font-size:12px}
.a0{text-anchor:start!important}.a1{text-anchor:middle!important}
.s1{fill:#F0E442}.s2{fill:#E69F00}.s3{fill:#0072B2}
.u0 rect{fill:#009E73}.u1 rect{fill:#E69F00}.u2 rect{fill:#0072B2}
.o{fill:none;stroke:#555;stroke-width:.6}
.k{stroke:#000;stroke-width:2}
.w,.wk{fill:none;stroke:#000;stroke-width:1.2}
.wk{stroke-dasharray:2 1.5}
.x{fill:#000}
.gl{stroke:#ddd;stroke-width:1}
.na{fill:#a00;font-size:10px;text-anchor:start!important}
.fp{display:flex;flex-wrap:wrap;gap:6px 18px;align-items:baseline;margin:4px 0 8px}
.fp details{flex-basis:100%}
.fp ul{display:flex;flex-wrap:wrap;gap:4px 16px}
.fp input[aria-invalid]{outline:2px solid #a00}
.fp input{width:6em}
#f td:nth-child(5),#f td:nth-child(13){text-align:left;white-space:normal;min-width:12em}
.f-ok{color:#00613f}.f-no{color:#a00;border:2px solid #a00;padding:0 3px}.f-un{color:#9a5200}
dl.terms{margin:4px 0 8px;max-width:60em}
dl.terms dt{font-weight:600;margin-top:6px}
dl.terms dd{margin:0 0 0 1.5em}
@media screen and (max-width:720px){
body{margin:10px}
#s thead{display:none}
#s,#s tbody,#s tr,#s td{display:block}
#s tr{display:flex;flex-wrap:wrap;align-items:baseline;gap:2px 12px;border:1px solid #ccc;border-radius:4px;padding:4px 8px;margin:0 0 6px}
#s td{border:0;padding:0;text-align:left}
#s td.nm{flex:1 1 50%;max-width:none;font-weight:600}
#s td:nth-child(3)::after{content:" θέσεις"}
#s td:nth-child(4)::before{content:"eu "}
#s td:nth-child(5)::before{content:"διάστημα "}
#s td:nth-child(6)::before{content:"δειγματοληψία "}
#s td:nth-child(7)::before{content:"ανάλυση "}
#s td:nth-child(8)::before{content:"ANOVA "}
#s td:nth-child(n+4):nth-child(-n+8):not(.no)::after{content:" %"}
#s td.mks{flex-basis:100%;min-width:0}
#s td:nth-child(10)::before{content:"έκτροπες "}
#s td:nth-child(11)::before{content:"F_U "}
}
@page{size:A4;margin:12mm}
@media print{
body{margin:0;font-size:11px}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
nav,.part-all,.part-files,.part-panel,.part-fitness{display:none}
body{display:flex;flex-direction:column}
.part-legend{order:1}
.part-charts{order:2}
h2,h3{break-after:avoid}
tr,li,.rows svg{break-inside:avoid}
.ch .head{break-after:avoid}
th button{display:contents}
.hint{display:none}
thead,.ch .head{position:static}
table{font-size:11px}
.charts{grid-template-columns:1fr 1fr}
a{color:inherit;text-decoration:none}
th[aria-sort] button::after{content:""}
}
</style>
)page";

}  // namespace

void write_style(Out& out) { out.lines(style); }

}  // namespace summary
