// The page's script. pageNumber writes a number by the page's one rounding
// rule, as page_number (rounding.hpp) does in the program, so that figures
// the page computes show as the figures it was written with: later script
// code calls it (and decimalComma, which writes a decimal out). The
// sorting: a click on a column's header in either table sorts the rows of
// both tables and of the charts by that column (numbers
// by value with the cells that are none last, texts in Greek order, equal
// keys in the data file's order); a second click on the same column
// reverses. Without a script the page keeps the data file's order.
#include "summary/page_parts.hpp"

namespace summary {

namespace {

// toPrecision and toFixed round the exact value of a double half away from
// zero, as ECMAScript defines them; a float is exact as a double.
constexpr std::string_view script = R"page(<script>
function pageNumber(v, digits) {
  if (v !== v) return "\u2014";
  if (v === Infinity || v === -Infinity) return v > 0 ? "\u221E" : "-\u221E";
  if (v === 0) return "0";
  var a = Math.abs(v), text;
  if (digits === 0) {
    /* the shortest decimal that reads back as the same float */
    for (var p = 1; p <= 9; ++p) {
      text = a.toPrecision(p);
      if (Math.fround(Number(text)) === a) break;
    }
  } else {
    /* the significant digits, but never fewer than the integer part's */
    var exponent = Number(a.toExponential().split("e")[1]);
    text = a.toPrecision(Math.max(digits, exponent + 1));
  }
  return (v < 0 ? "-" : "") + decimalComma(text);
}
/* A magnitude as toPrecision or toExponential writes it, written out without
   an exponent and with a decimal comma. */
function decimalComma(text) {
  var parts = text.split("e"), mantissa = parts[0], places = Number(parts[1] || 0);
  var point = mantissa.indexOf("."), all = mantissa.replace(".", "");
  var integer = (point < 0 ? mantissa.length : point) + places;
  if (integer <= 0) return "0," + "0".repeat(-integer) + all;
  if (integer >= all.length) return all + "0".repeat(integer - all.length);
  return all.slice(0, integer) + "," + all.slice(integer);
}
(function () {
  var slice = function (list) { return Array.prototype.slice.call(list); };
  var tables = slice(document.querySelectorAll("table.sort"));
  var rows = tables.map(function (table) { return slice(table.tBodies[0].rows); });
  /* a chart's rows, in the data file's order, in blocks of as many as its first holds */
  var groups = function (svg) { return slice(svg.children).filter(function (child) { return child.tagName === "g"; }); };
  var charts = slice(document.querySelectorAll("div.rows")).map(function (chart) {
    var blocks = slice(chart.children);
    return { blocks: blocks, size: groups(blocks[0]).length, rows: [].concat.apply([], blocks.map(groups)) };
  });
  var sorted = null, direction = 1;
  /* A cell's number: its first figure ("7 από 8" is 7, an interval its lower bound). */
  function number(text) {
    text = text.trim();
    if (text.charAt(0) === "\u221E") return Infinity;
    if (text.slice(0, 2) === "-\u221E") return -Infinity;
    return parseFloat(text.replace(",", "."));
  }
  tables.forEach(function (table, t) {
    table.tHead.addEventListener("click", function (event) {
      var button = event.target.closest("button");
      if (!button) return;
      var c = Number(button.getAttribute("data-c")), numeric = button.getAttribute("data-k") === "n";
      direction = button === sorted ? -direction : 1;
      sorted = button;
      var keyed = rows[t].map(function (row, n) {
        var text = row.cells[c].textContent;
        return { n: n, v: numeric ? number(text) : text };
      });
      keyed.sort(function (a, b) {
        if (numeric) {
          var an = isNaN(a.v), bn = isNaN(b.v);
          if (an || bn) return an && bn ? a.n - b.n : (an ? 1 : -1);
          if (a.v !== b.v) return a.v < b.v ? -direction : direction;
        } else {
          var order = a.v.localeCompare(b.v, "el");
          if (order !== 0) return order * direction;
        }
        return a.n - b.n;
      });
      keyed.forEach(function (k, place) {
        rows.forEach(function (list, u) { tables[u].tBodies[0].appendChild(list[k.n]); });
        charts.forEach(function (chart) {
          var row = chart.rows[k.n], block = chart.blocks[Math.floor(place / chart.size)];
          if (row.parentNode !== block) block.appendChild(row);
          row.setAttribute("transform", "translate(0," + (place % chart.size) * 16 + ")");
        });
      });
      document.querySelectorAll("th[aria-sort]").forEach(function (th) { th.removeAttribute("aria-sort"); });
      button.parentNode.setAttribute("aria-sort", direction > 0 ? "ascending" : "descending");
    });
  });
})();
</script>
)page";

}  // namespace

void write_script(Out& out) { out.lines(script); }

}  // namespace summary
