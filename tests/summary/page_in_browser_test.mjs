// The results page in a real browser: the program runs on the example data
// and on end-to-end fixtures, and headless Chromium opens each page it
// leaves. Every page must load with no console error and no request for
// anything but itself; its table must hold one row per variable with the
// figures of resultsX.txt (read here from the text report, code page 1253),
// the two shares of the measurement variance derived from its variances,
// and the marks that those figures call for; every bar and mark of its
// charts must lie where its value puts it on the chart's scale; clicking a
// column header must sort the rows, and the chart rows with them, and a
// second click reverse them. The results table resultsX.csv that the run
// leaves beside the page must hold the page's figures row for row, the
// intervals and k_nu included, and every interval's whisker in the charts
// must reach from its lower to its upper bound on the chart's scale. The pages of the example data and of two
// fixtures are saved as PNG files in the output folder (at most 1600 pixels
// of each).
//
// usage: node page_in_browser_test.mjs --program PROGRAM --fixtures DIR --examples DIR --out DIR
// Exits 77 (skipped) when no Chromium is installed (CHROMIUM names another).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { Browser } from "./browser.mjs";

const skipped = 77;

function option(name) {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`--${name} is missing`);
  return process.argv[i + 1];
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"])
    for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
      const candidate = path.join(dir, name);
      if (dir && fs.existsSync(candidate)) return candidate;
    }
  return null;
}

// --- what the text report says -----------------------------------------------------

// Code page 1253 as Windows defines it; U+FFFD where it defines nothing.
const upper1253 =
  "\u20AC\uFFFD\u201A\u0192\u201E\u2026\u2020\u2021\uFFFD\u2030\uFFFD\u2039\uFFFD\uFFFD\uFFFD\uFFFD" +
  "\uFFFD\u2018\u2019\u201C\u201D\u2022\u2013\u2014\uFFFD\u2122\uFFFD\u203A\uFFFD\uFFFD\uFFFD\uFFFD" +
  "\u00A0\u0385\u0386\u00A3\u00A4\u00A5\u00A6\u00A7\u00A8\u00A9\uFFFD\u00AB\u00AC\u00AD\u00AE\u2015" +
  "\u00B0\u00B1\u00B2\u00B3\u0384\u00B5\u00B6\u00B7\u0388\u0389\u038A\u00BB\u038C\u00BD\u038E\u038F" +
  "\u0390\u0391\u0392\u0393\u0394\u0395\u0396\u0397\u0398\u0399\u039A\u039B\u039C\u039D\u039E\u039F" +
  "\u03A0\u03A1\uFFFD\u03A3\u03A4\u03A5\u03A6\u03A7\u03A8\u03A9\u03AA\u03AB\u03AC\u03AD\u03AE\u03AF" +
  "\u03B0\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u03BD\u03BE\u03BF" +
  "\u03C0\u03C1\u03C2\u03C3\u03C4\u03C5\u03C6\u03C7\u03C8\u03C9\u03CA\u03CB\u03CC\u03CD\u03CE\uFFFD";

const decode1253 = (bytes) =>
  Array.from(bytes, (b) => (b < 0x80 ? String.fromCharCode(b) : upper1253[b - 0x80])).join("");

// A name read as UTF-8 keeps on the page the characters that the reports,
// in code page 1253, show as '?'.
const inReports = (text) =>
  Array.from(text, (c) => (c < "\u0080" || (upper1253.includes(c) && c !== "\uFFFD") || (c >= "\u2400" && c <= "\u2421") ? c : "?")).join("");

// A page shows a control character by its picture.
const shown = (text) =>
  text.replace(/[\u0000-\u001F\u007F]/g, (c) => String.fromCharCode(c === "\u007F" ? 0x2421 : 0x2400 + c.charCodeAt(0)));

// Per variable of resultsX.txt, as the report's fixed fields hold them: the
// name; the figures of the page's table in its column order, null for the
// two shares of the measurement variance that the page derives; the shares
// of the total variance (R6) that the chart stacks; and the robust standard
// deviations (R4: sb, se) and variances (R5: sb², se², sm) to check the
// derived shares against.
function readReport(file) {
  const lines = decode1253(fs.readFileSync(file)).split("\r\n");
  const variables = [];
  for (let start = 0; start + 30 <= lines.length; start += 30) {
    const row = (n) => lines[start + n].split('"');
    const [rel, fac, mean, r4, r5, r6, r7, r8, r12] = [10, 11, 12, 17, 18, 19, 20, 21, 25].map(row);
    variables.push({
      name: shown(lines[start].slice(8).replace(/ +$/, "")),
      sites: lines[start + 1].split('"')[1].trim(),
      cf: lines[start + 2].split('"')[1].trim(),
      cl: rel[0].match(/στο (.{5})%/)[1].trim(),
      fields: [r8[1], mean[1], r12[1], rel[4], fac[4], r7[2], rel[2], fac[2], null,
               r7[3], rel[3], fac[3], null],
      shares: { "Γεωχημική": r6[1], "Δειγματοληπτική": r6[2], "Αναλυτική": r6[3] },
      deviations: [r4[2], r4[3]],
      variances: [r5[2], r5[3], r5[4]],
    });
  }
  return variables;
}

// --- the shares of the measurement variance -----------------------------------------

// v (a double) rounded to the given decimals from its exact value, ties to
// the even digit, as the reports write it.
const f64 = new Float64Array(1), bits64 = new BigUint64Array(f64.buffer);
function fixed(v, decimals) {
  if (Number.isNaN(v)) return "NaN";
  if (!Number.isFinite(v)) return v > 0 ? "Infinity" : "-Infinity";
  f64[0] = v;
  const bits = bits64[0], biased = Number((bits >> 52n) & 0x7FFn);
  const m = (bits & ((1n << 52n) - 1n)) | (biased > 0 ? 1n << 52n : 0n);
  const e = Math.max(biased, 1) - 1075;  // |v| = m x 2^e
  let n = m * 10n ** BigInt(decimals);
  if (e >= 0) {
    n <<= BigInt(e);
  } else {
    const shift = BigInt(-e), q = n >> shift, r = n - (q << shift), half = 1n << (shift - 1n);
    n = r > half || (r === half && (q & 1n) === 1n) ? q + 1n : q;
  }
  const digits = n.toString().padStart(decimals + 1, "0");
  return `${bits >> 63n ? "-" : ""}${digits.slice(0, -decimals)}.${digits.slice(-decimals)}`;
}

const f32 = new Float32Array(1), bits32 = new Uint32Array(f32.buffer);
function nextFloat(x, up) {
  if (x === 0) return up ? 2 ** -149 : -(2 ** -149);
  f32[0] = x;
  bits32[0] += (x > 0) === up ? 1 : -1;
  return f32[0];
}

// The floats that a report's field may hold, as the range [lo, hi]: a single
// float (lo === hi) when it is the only one the field's text stands for, as
// 7 decimals are for values from about 1 to 10^7; else the values that round
// to the text. null for asterisks.
function floatsOf(text, decimals) {
  text = text.trim();
  if (text.includes("*")) return null;
  const v = Number(text), x = Math.fround(v);
  if (!Number.isFinite(v)) return { lo: v, hi: v };
  if (fixed(x, decimals) === text && fixed(nextFloat(x, false), decimals) !== text &&
      fixed(nextFloat(x, true), decimals) !== text) return { lo: x, hi: x };
  const h = 0.5 * 10 ** -decimals;
  return { lo: Math.max(0, v - h), hi: v + h };
}

// A float rounded from a double within a relative 2^-50 of an exact value:
// the one or two floats it may be (two where the value lies so near the
// middle between floats that its rounding could go either way).
const roundedFloats = (x) => [Math.fround(x * (1 - 2 ** -50)), Math.fround(x * (1 + 2 ** -50))];

// sb² and sm = sb² + se² from R4's sb and se, for the variances that R5's
// fields cannot hold: sb², a product of floats, is exact in a double.
function variancesFromDeviations(deviations) {
  const [sb, se] = deviations.map((t) => floatsOf(t, 6));
  if (!sb || !se) return [null, null, null];
  const square = (r) => (r.lo === r.hi ? { lo: Math.fround(r.lo * r.lo), hi: Math.fround(r.lo * r.lo) }
                                       : { lo: r.lo * r.lo * (1 - 2 ** -23), hi: r.hi * r.hi * (1 + 2 ** -23) });
  const sum = sb.lo === sb.hi && se.lo === se.hi
    ? roundedFloats(sb.lo * sb.lo + se.lo * se.lo)
    : [(sb.lo * sb.lo + se.lo * se.lo) * (1 - 2 ** -23), (sb.hi * sb.hi + se.hi * se.hi) * (1 + 2 ** -23)];
  return [square(sb), square(se), { lo: sum[0], hi: sum[1] }];
}

// Whether a cell of the page shows (variance / sm) x 100 of a variable's
// floats, evaluated in extended precision and rounded once to a float. Where
// the report names both floats, the check is exact: the quotient in doubles
// is within 2^-50 of the exact value, as is the program's, so it rounds to
// the program's float unless the value lies that close to the middle
// between two floats, and then to one of them; the cell must be the text of
// that float (or of one of the two). Where a field stands for a range of
// floats, the cell must lie in the range of the quotient, widened by the
// float's rounding and the cell's 6 decimals; NaN where sm may be 0. Where
// neither R5 nor R4 holds the figures, any share from 0 to 100, or NaN.
function showsShareOfMeasurement(cell, variance, sm) {
  if (!variance || !sm) return cell === "NaN" || (Number(cell) >= 0 && Number(cell) <= 100);
  if (Number.isNaN(variance.lo) || Number.isNaN(sm.lo)) return cell === "NaN";
  if (variance.lo === variance.hi && sm.lo === sm.hi) {
    const q = (variance.lo / sm.lo) * 100;
    return Number.isFinite(q) ? roundedFloats(q).some((x) => fixed(x, 6) === cell) : cell === fixed(q, 6);
  }
  if (cell === "NaN") return sm.lo === 0;
  const v = Number(cell);
  const lo = (variance.lo / sm.hi) * 100, hi = sm.lo > 0 ? Math.min((variance.hi / sm.lo) * 100, 100) : 100;
  return v >= lo * (1 - 2 ** -22) - 5e-7 && v <= hi * (1 + 2 ** -22) + 5e-7;
}

// The two shares of a variable, from R5, or from R4 where R5 overflows.
function checkSharesOfMeasurement(where, cells, variable) {
  const fromR5 = variable.variances.map((t) => floatsOf(t, 7));
  const fromR4 = variancesFromDeviations(variable.deviations);
  const [sb2, se2, sm] = fromR5.map((r, k) => r ?? fromR4[k]);
  for (const [column, variance] of [[22, sb2], [30, se2]])
    check(showsShareOfMeasurement(cells[column], variance, sm),
          `${where}, column ${column}: ${cells[column]} for (${variable.variances[column === 22 ? 0 : 1].trim()} / ` +
          `${variable.variances[2].trim()}) x 100`);
}

const factorColumns = [4, 7, 11];

// Code page 737 as the console writes it: its upper half.
const upper737 = String.fromCodePoint(
  0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, 0x03A0,
  0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8,
  0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C3, 0x03C2, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03C9, 0x03AC, 0x03AD, 0x03AE, 0x03CA, 0x03AF, 0x03CC, 0x03CD, 0x03CB, 0x03CE, 0x0386, 0x0388, 0x0389, 0x038A, 0x038C, 0x038E,
  0x038F, 0x00B1, 0x2265, 0x2264, 0x03AA, 0x03AB, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0);
const decode737 = (bytes) =>
  Array.from(bytes, (b) => (b < 0x80 ? String.fromCharCode(b) : upper737[b - 0x80])).join("");

// The page's columns of the report's figures (variable.fields, in order).
const fieldColumns = [3, 4, 5, 8, 11, 15, 18, 21, 22, 23, 26, 29, 30];

// A name of code page 1253 as the console shows it: a character that code
// page 737 lacks, or a control character, as '?'.
const onConsole = (text) =>
  Array.from(text, (c) => (/[\u0000-\u001F\u007F]/.test(c) || (c > "\u007F" && !upper737.includes(c)) ? "?" : c)).join("");

// The console's lines, decoded.
const consoleLines = (consoleBytes) =>
  consoleBytes.toString("latin1").split("\r\n").map((l) => decode737(Buffer.from(l, "latin1")));

// The run's sites and variables, as the console counts them.
function consoleCounts(lines) {
  const count = (label) => Number(lines.find((l) => l.startsWith(label)).slice(label.length));
  return { sites: count("Ο ΑΡΙΘΜΟΣ ΘΕΣΕΩΝ ΜΕ ΔΙΠΛΑ ΔΕΙΓΜΑΤΑ ΕΙΝΑΙ:"), variables: count("Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:") };
}

// The names of the variables whose robust analysis the console says did not
// settle, as the console shows them (code page 737).
function unsettledNames(lines) {
  const before = "ΠΡΟΣΟΧΗ: Η ΕΥΣΤΑΘΗΣ ΑΝΑΛΥΣΗ ΤΗΣ ΜΕΤΑΒΛΗΤΗΣ ", after = " ΣΤΑΜΑΤΗΣΕ ΧΩΡΙΣ ΝΑ ΣΥΓΚΛΙΝΕΙ";
  const names = new Set();
  for (const line of lines) {
    const start = line.indexOf(before), end = line.indexOf(after);
    if (start >= 0 && end > start) names.add(line.slice(start + before.length, end));
  }
  return names;
}

// The marks a row must carry, from the report's figures, the data's values,
// the console's notices, the row's intervals and the sites the variable lost.
function expectedMarks(variable, nonpositive, unsettled, cells, sites, staggered, thousands) {
  const marks = [];
  if (unsettled) marks.push("↻");
  if (nonpositive) marks.push("≤0");
  const robust = Number(variable.fields[2]), classical = Number(variable.fields[3]);
  if (Number.isFinite(robust) && Number.isFinite(classical)) {
    const [lo, hi] = [Math.abs(robust), Math.abs(classical)].sort((a, b) => a - b);
    if (hi > 1.5 * lo) marks.push("≠");
  }
  // The robust interval of measurement beyond twice its point value.
  const [lower, upper] = [Number(cells[6]), Number(cells[7])];
  if (Number.isFinite(robust) && Number.isFinite(lower) && Number.isFinite(upper) &&
      Math.max(Math.abs(lower), Math.abs(upper)) > 2 * Math.abs(robust)) marks.push("↔");
  // The figures of the report on the page: the shares of the measurement
  // variance, which no report prints, do not count.
  const figures = [...variable.fields.map((f, k) => (nonpositive && factorColumns.includes(k) ? null : f)),
                   ...Object.values(variable.shares)];
  if (figures.some((f) => f !== null && !f.includes("*") && !Number.isFinite(Number(f))))
    marks.push("NaN");
  if (sites !== null) marks.push(sites);
  if (staggered) marks.push("◐");
  if (thousands) marks.push("χιλ.");
  return marks.join(" ");
}

// Every variable of the work file ANOV.TXT, which holds every value as the
// program read it, four to a site, a missing value as the null 1*: its name
// (as the page shows it), its place, its sites with a missing value, its
// complete sites, its design (staggered when its sites with one value
// missing outnumber the complete ones), the sites it is analysed on, and
// whether one of the values it uses is zero or below (a complete site of
// the staggered design uses its first three).
function workVariables(workFile, variables, sites) {
  const lines = fs.readFileSync(workFile).toString("latin1").split("\r\n");
  const found = [];
  for (let v = 0; v < variables; ++v) {
    const name = decode1253(Buffer.from(lines[v * (sites + 1)].slice(0, 18), "latin1")).replace(/ +$/, "");
    const records = lines.slice(v * (sites + 1) + 1, (v + 1) * (sites + 1)).map((r) => r.split(" ").filter((x) => x !== ""));
    const complete = records.filter((r) => !r.includes("1*"));
    const single = records.filter((r) => r.filter((x) => x === "1*").length === 1);
    const staggered = single.length > complete.length;
    const usedValues = staggered ? [...complete.map((r) => r.slice(0, 3)), ...single.map((r) => r.filter((x) => x !== "1*"))]
                                 : complete;
    found.push({ name, shownName: shown(name), number: v + 1, lost: sites - complete.length, complete: complete.length,
                 staggered, unused: staggered ? complete.length : 0,
                 used: staggered ? complete.length + single.length : complete.length,
                 nonpositive: usedValues.some((r) => r.some((x) => Number(x) <= 0)) });
  }
  return found;
}

// The file names that the control file FILETP.CTL gives each variable, in
// order: its report and its variance-share file.
function controlNames(file, variables) {
  const lines = fs.readFileSync(file).toString("latin1").split("\r\n");
  return Array.from({ length: variables }, (_, v) =>
    [lines[2 * v], lines[2 * v + 1]].map((l) => shown(decode1253(Buffer.from(l, "latin1")))));
}

// The page lists the files of every analysed variable whose file stem took
// a number beside an earlier one's: the '_' that no stem of a name holds.
function checkNumberedFiles(name, page, shown, files) {
  const expected = shown.filter((w) => files[w.number - 1][1].includes("_"))
    .map((w) => `${w.shownName}: ${files[w.number - 1][0]}, ${files[w.number - 1][1]}`);
  check(page.numbered.map(inReports).join("\n") === expected.join("\n"), `${name}: numbered files ${page.numbered.join("; ")} for ${expected.join("; ")}`);
}

// Whether a variable is analysed: one that lost sites needs two sites of its
// design.
const analysed = (w) => w.lost === 0 || w.used >= 2;

// --- checks ------------------------------------------------------------------------

let passed = 0, failed = 0;
function check(condition, what) {
  if (condition) {
    ++passed;
  } else {
    ++failed;
    console.log(`FAILED: ${what}`);
  }
}

// The page's own reading of its table and charts.
const readPage = `(() => {
  const text = (e) => e.textContent;
  const rows = Array.from(document.querySelectorAll("#t tbody tr"), (tr) =>
    Array.from(tr.cells, (td, k) => k === 2
      ? Array.from(td.querySelectorAll(".mk"), text).join(" ") : text(td)));
  const skipped = Array.from(document.querySelectorAll("#na li"), text);
  const numbered = Array.from(document.querySelectorAll("#nf li"), text);
  const run = Array.from(document.querySelectorAll("dl dd"), text);
  const chart = document.getElementById("c");
  if (!chart) return { rows, skipped, numbered, run, bars: [], table: !!document.getElementById("t") };
  const bars = Array.from(chart.querySelectorAll("g.v"), (g) => ({
    y: g.transform.baseVal.getItem(0).matrix.f,
    name: text(g.querySelector("text.nm")),
    rects: Array.from(g.querySelectorAll("rect:not(.o)"), (r) => ({
      cls: r.getAttribute("class"), x: r.x.baseVal.value, width: r.width.baseVal.value,
      drawn: r.getBBox().width, title: text(r.querySelector("title")) })),
    marks: Array.from(g.querySelectorAll("path.k"), (p) => ({
      x: p.getBBox().x + p.getBBox().width / 2, title: text(p.querySelector("title")) })),
    unshown: Array.from(g.querySelectorAll("text.na"), (t) => text(t.querySelector("title"))),
    whiskers: Array.from(g.querySelectorAll("path.w, path.wk"), (p) => ({
      cls: p.getAttribute("class"), x: p.getBBox().x, width: p.getBBox().width,
      title: text(p.querySelector("title")) })),
  }));
  return { rows, skipped, numbered, bars, run, top: Number(chart.dataset.top), x: chart.dataset.x.split(" ").map(Number),
           w: Number(chart.dataset.w), table: true };
})()`;

const valueOf = (title) => Number(title.slice(title.lastIndexOf(" ") + 1).replace("%", ""));
const labelOf = (title) => title.slice(0, title.lastIndexOf(" "));
const near = (a, b) => Math.abs(a - b) <= 0.011;

// The run's figures on the page: every analysed variable (shown) a row with
// the figures of its report, numbered by its place in the data file, and
// every variable not analysed in the list of those.
function checkFigures(name, page, report, shown, skipped, counts, unsettled, thousands, dataName) {
  check(page.rows.length === report.length, `${name}: ${page.rows.length} table rows for ${report.length} variables`);
  check(page.bars.length === report.length, `${name}: ${page.bars.length} chart rows for ${report.length} variables`);
  check(report.length === shown.length, `${name}: ${report.length} reports for ${shown.length} analysed variables`);
  check(page.run[0] === dataName, `${name}: data file ${page.run[0]}`);
  check(page.run[1] === String(counts.sites), `${name}: sites ${page.run[1]} for ${counts.sites}`);
  check(page.run[2] === String(counts.variables), `${name}: variables ${page.run[2]}`);
  check(page.skipped.length === skipped.length &&
        skipped.every((w, i) => inReports(page.skipped[i]) === `${w.shownName}: πλήρεις θέσεις ${w.complete} από ${counts.sites}`),
        `${name}: not analysed ${page.skipped.join("; ")}`);
  check(page.table === report.length > 0, `${name}: a table ${page.table} for ${report.length} variables`);
  const first = report[0] ?? { cf: page.run[3], cl: page.run[4].replace("%", "") };
  for (const [k, label] of [[3, "cf"], [4, "cl"]]) {
    const fromReport = first[label];
    const onPage = page.run[k].replace("%", "");
    check(fromReport.includes("*") || Number(onPage) === Number(fromReport),
          `${name}: ${label} ${onPage} for ${fromReport}`);
  }
  report.forEach((variable, i) => {
    const cells = page.rows[i];
    const where = `${name}, row ${i + 1}`;
    const work = shown[i];
    check(cells[0] === String(work.number), `${where}: number ${cells[0]} for ${work.number}`);
    check(inReports(cells[1]) === variable.name && work.shownName === variable.name, `${where}: name ${cells[1]} for ${variable.name}`);
    check(variable.sites === String(work.used), `${where}: the report's sites ${variable.sites} for ${work.used}`);
    check(cells.length === 31, `${where}: ${cells.length} cells`);
    checkSharesOfMeasurement(where, cells, variable);
    variable.fields.forEach((field, k) => {
      const column = fieldColumns[k], cell = cells[column];
      if (field === null) return;
      if (/^\*+$/.test(field)) {
        check(/^-?\d+\.\d+$/.test(cell) && cell.length > field.length,
              `${where}, column ${column}: ${cell} where the report overflows`);
      } else {
        check(cell === field.trim(), `${where}, column ${column}: ${cell} for ${field.trim()}`);
      }
    });
    const marks = expectedMarks(variable, work.nonpositive, unsettled.has(onConsole(work.name)), cells,
                                work.used < counts.sites ? `${work.used}/${counts.sites}` : null, work.staggered,
                                thousands.has(onConsole(work.name)));
    check(cells[2] === marks, `${where}: marks "${cells[2]}" for "${marks}"`);
  });
}

// Every bar as long as its value on the scale, every classical mark where its
// value lies; the values in the titles are those of the table, and for the
// shares of the total variance those of the report's R6.
function checkCharts(name, page, report, shown) {
  if (report.length === 0) return;
  const { top, x: panelX, w } = page;
  check(top > 0 && w > 0 && panelX.length === 4, `${name}: chart scale ${top}, ${w}, ${panelX}`);
  const at = (v, scale) => (v <= 0 ? 0 : v >= scale ? w : (v / scale) * w);
  const robustCell = { "Μέτρησης": 5, "Δειγματοληπτική": 15, "Αναλυτική": 23 };
  const panelOf = { "Μέτρησης": 1, "Δειγματοληπτική": 2, "Αναλυτική": 3 };
  page.bars.forEach((bar, i) => {
    const cells = page.rows.find((r) => r[0] === String(shown[i].number));
    const where = `${name}, chart row ${i + 1}`;
    check(bar.name === cells[1], `${where}: name ${bar.name}`);
    let shareX = panelX[0];
    for (const r of bar.rects) {
      const label = labelOf(r.title), v = valueOf(r.title);
      if (r.cls.startsWith("s")) {
        check(r.title.endsWith(` ${report[i].shares[label].trim()}%`), `${where}: share title ${r.title}`);
        check(near(r.x, shareX) && near(r.width, at(v, 100)) && near(r.drawn, r.width),
              `${where}: share ${label} ${v} at ${r.x} width ${r.width}`);
        shareX += r.width;
      } else {
        const [level, analysis] = label.split(" ");
        check(analysis === "RANOVA" && r.title.endsWith(`${cells[robustCell[level]]}%`), `${where}: bar title ${r.title}`);
        check(near(r.x, panelX[panelOf[level]]) && near(r.width, at(v, top)) && near(r.drawn, r.width),
              `${where}: bar ${label} ${v} at ${r.x} width ${r.width} on a scale to ${top}`);
      }
    }
    for (const m of bar.marks) {
      const label = labelOf(m.title), v = valueOf(m.title);
      const [level, analysis] = label.split(" ");
      check(analysis === "ANOVA" && m.title.endsWith(`${cells[robustCell[level] + 3]}%`), `${where}: mark title ${m.title}`);
      check(near(m.x, panelX[panelOf[level]] + at(v, top)), `${where}: mark ${label} ${v} at ${m.x}`);
    }
    // Every robust value is a bar or, when no bar can show it, its word.
    const robustShown = bar.rects.filter((r) => r.cls.startsWith("u")).length +
                        bar.unshown.filter((t) => t.includes("RANOVA")).length;
    check(robustShown === 3, `${where}: ${robustShown} robust uncertainties shown`);
    for (const t of bar.unshown) check(!(valueOf(t) >= 0), `${where}: ${t} not drawn`);
  });
}

// The console names every variable that lost sites, after the verdict, in
// the data file's order: with the sites it is analysed on and its design,
// or as not analysed with its complete sites.
function design(w) {
  if (!w.staggered) return "ΙΣΟΡΡΟΠΗΜΕΝΟΣ ΣΧΕΔΙΑΣΜΟΣ";
  const unused = w.unused === 0 ? "" : w.unused === 1 ? " (ΔΕΝ ΧΡΗΣΙΜΟΠΟΙΕΙΤΑΙ 1 ΤΙΜΗ)" : ` (ΔΕΝ ΧΡΗΣΙΜΟΠΟΙΟΥΝΤΑΙ ${w.unused} ΤΙΜΕΣ)`;
  return "ΜΗ ΙΣΟΡΡΟΠΗΜΕΝΟΣ ΣΧΕΔΙΑΣΜΟΣ" + unused;
}

function checkNotices(name, lines, work, counts) {
  const notices = lines.filter((l) => l.startsWith("ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ ") && l.includes(" ΕΧΕΙ ΚΕΝΑ ΚΕΛΙΑ - "));
  const expected = work.filter((w) => w.lost > 0).map((w) =>
    `ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ ${onConsole(w.name)} ΕΧΕΙ ΚΕΝΑ ΚΕΛΙΑ - ` +
    (analysed(w) ? `ΑΝΑΛΥΕΤΑΙ ΣΕ ${w.used} ΑΠΟ ΤΙΣ ${counts.sites} ΘΕΣΕΙΣ, ` + design(w)
                 : `ΔΕΝ ΑΝΑΛΥΕΤΑΙ (ΠΛΗΡΕΙΣ ΘΕΣΕΙΣ: ${w.complete} ΑΠΟ ${counts.sites})`));
  check(notices.join("\n") === expected.join("\n"), `${name}: notices ${notices.join("; ")} for ${expected.join("; ")}`);
}

// --- the results table and the intervals -------------------------------------------

// The fields of a line of resultsX.csv: semicolons between them, a quoted
// field's doubled quotes as one.
function csvFields(line) {
  const fields = [];
  for (let i = 0; ; ++i) {
    let field = "";
    if (line[i] === '"') {
      for (++i; i < line.length; ++i) {
        if (line[i] === '"' && line[i + 1] === '"') field += line[i++];
        else if (line[i] === '"') { ++i; break; }
        else field += line[i];
      }
    } else {
      for (; i < line.length && line[i] !== ";"; ++i) field += line[i];
    }
    fields.push(field);
    if (i >= line.length) return fields;
  }
}

function readTable(file) {
  const bytes = fs.readFileSync(file);
  check(bytes.subarray(0, 3).equals(Buffer.from([0xEF, 0xBB, 0xBF])), `${file}: the byte-order mark`);
  const text = bytes.subarray(3).toString("utf8");
  check(text.endsWith("\r\n") && text.split("\n").length === text.split("\r\n").length,
        `${file}: every line ends with CR LF`);
  return text.split("\r\n").slice(0, -1).map(csvFields);
}

// A table field as the page shows it.
const asOnPage = (field) =>
  field === "" ? "—" : field === "inf" ? "Infinity" : field === "-inf" ? "-Infinity" : field.replace(",", ".");

// A name of the table as the page shows it: no formula guard, control
// characters as their pictures.
const nameOnPage = (field) => shown(/^'[=+\-@\t]/.test(field) ? field.slice(1) : field);

// Every row of the table holds the page's row: number, name, sites, the 28
// figures and the marks; then the shares of the report's R6, the coverage
// factor and the confidence level.
function checkTable(name, page, table, report, shown) {
  check(table.length === page.rows.length + 1, `${name}: ${table.length - 1} table rows`);
  check(table[0].length === 38 && table[0][0] === "α/α" && table[0][12] === "k_ν", `${name}: table header ${table[0]}`);
  table.slice(1).forEach((fields, i) => {
    const cells = page.rows[i], where = `${name}, table row ${i + 1}`;
    check(fields.length === 38, `${where}: ${fields.length} fields`);
    check(fields[0] === cells[0] && nameOnPage(fields[1]) === cells[1], `${where}: ${fields[0]} ${fields[1]}`);
    check(fields[2] === String(shown[i].used), `${where}: sites ${fields[2]} for ${shown[i].used}`);
    for (let c = 3; c < 31; ++c)
      check(asOnPage(fields[c]) === cells[c], `${where}, column ${c}: ${fields[c]} for the page's ${cells[c]}`);
    check(fields[31] === "" ? cells[12] === "—" : Number(fields[31].replace(",", ".")) > 0, `${where}: nu_eff ${fields[31]}`);
    Object.values(report[i].shares).forEach((share, k) =>
      check(share.includes("*") || asOnPage(fields[32 + k]) === share.trim(), `${where}: share ${fields[32 + k]}`));
    check(asOnPage(fields[35]) === page.run[3] && `${asOnPage(fields[36])}%` === page.run[4], `${where}: cf and cl`);
    check(fields[37] === cells[2], `${where}: marks "${fields[37]}" for "${cells[2]}"`);
  });
}

// Every interval of the table with both bounds a number has its whisker
// from bound to bound on the scale, robust solid and classical dashed; no
// other has one. The scale reaches the upper bounds, up to 100 %.
function checkWhiskers(name, page, shown) {
  if (shown.length === 0) return;
  const { top, w } = page;
  const at = (v) => (v <= 0 ? 0 : v >= top ? w : (v / top) * w);
  const bounds = { "Μέτρησης": [6, 9], "Δειγματοληπτική": [16, 19], "Αναλυτική": [24, 27] };
  const panelOf = { "Μέτρησης": 1, "Δειγματοληπτική": 2, "Αναλυτική": 3 };
  let largest = 0;
  page.bars.forEach((bar, i) => {
    const cells = page.rows.find((r) => r[0] === String(shown[i].number)), where = `${name}, chart row ${i + 1}`;
    let expected = 0;
    for (const [level, columns] of Object.entries(bounds))
      columns.forEach((c, k) => {
        const [lo, hi] = [Number(cells[c]), Number(cells[c + 1])];
        for (const v of [lo, hi]) if (Number.isFinite(v)) largest = Math.max(largest, v);
        if (Number.isNaN(lo) || Number.isNaN(hi)) return;
        ++expected;
        const cls = k === 0 ? "w" : "wk", analysis = k === 0 ? "RANOVA" : "ANOVA";
        const found = bar.whiskers.filter((x) => x.cls === cls && x.title.startsWith(`${level} ${analysis} `));
        check(found.length === 1 && found[0].title.endsWith(` ${cells[c]} – ${cells[c + 1]}%`),
              `${where}: the ${analysis} whisker of ${level} ${found.map((x) => x.title)}`);
        if (found.length !== 1) return;
        const x0 = page.x[panelOf[level]], [a, b] = [Math.min(lo, hi), Math.max(lo, hi)];
        check(near(found[0].x, x0 + at(a)) && near(found[0].width, at(b) - at(a)),
              `${where}: ${level} ${analysis} whisker at ${found[0].x} width ${found[0].width} for ${a} – ${b}`);
      });
    check(bar.whiskers.length === expected, `${where}: ${bar.whiskers.length} whiskers for ${expected}`);
  });
  check(top >= Math.min(largest, 100) - 1e-6, `${name}: scale to ${top} below the bound ${largest}`);
}

// A numeric column sorted one way, NaN last, equal values in header order,
// and the chart rows in the same order.
function sortedRight(page, column, direction, numbers) {
  const rows = page.rows;
  for (let i = 1; i < rows.length; ++i) {
    const a = Number(rows[i - 1][column]), b = Number(rows[i][column]);
    const na = Number(rows[i - 1][0]), nb = Number(rows[i][0]);
    if (Number.isNaN(a) && !Number.isNaN(b)) return false;
    if (Number.isNaN(a) || Number.isNaN(b) || a === b) {
      if ((Number.isNaN(a) === Number.isNaN(b)) && na > nb) return false;
      continue;
    }
    if ((b - a) * direction < 0) return false;
  }
  return rows.every((r, place) => page.bars[numbers.indexOf(Number(r[0]))].y === place * 16);
}

async function checkSorting(name, tab, numbers) {
  for (const column of [5, 12, 22]) {
    await tab.click(`#t thead button[data-c="${column}"]`);
    check(sortedRight(await tab.evaluate(readPage), column, 1, numbers), `${name}: ascending by column ${column}`);
    await tab.click(`#t thead button[data-c="${column}"]`);
    check(sortedRight(await tab.evaluate(readPage), column, -1, numbers), `${name}: descending by column ${column}`);
  }
  await tab.click('#t thead button[data-c="1"]');
  const names = (await tab.evaluate(readPage)).rows.map((r) => r[1]);
  check(names.every((n, i) => i === 0 || names[i - 1].localeCompare(n, "el") <= 0), `${name}: by name`);
  await tab.click('#t thead button[data-c="0"]');
  const back = await tab.evaluate(readPage);
  check(back.rows.every((r, i) => r[0] === String(numbers[i])) && sortedRight(back, 0, 1, numbers),
        `${name}: back in header order`);
}

// --- the cases -----------------------------------------------------------------------

// The example data, and every fixture whose run leaves a results page.
const fixtures = option("fixtures");
const screenshots = {
  "results-page-marks": "results-page-marks.png",
  "499-variables-and-header-beyond-10501-characters": "results-page-499.png",
};
const cases = [
  { name: "example data", given: [path.join(option("examples"), "example.csv")],
    input: "example.csv\n2\n95\n\n", screenshot: "results-page.png" },
  ...fs.readdirSync(fixtures).sort()
    .filter((f) => fs.existsSync(path.join(fixtures, f, "expected", "files", "resultsX.html")) &&
                   !fs.existsSync(path.join(fixtures, f, "given", "resultsX.html")) &&
                   fs.readFileSync(path.join(fixtures, f, "expected", "status"), "latin1").trim() === "0")
    .map((fixture) => ({
      name: fixture,
      given: fs.readdirSync(path.join(fixtures, fixture, "given")).map((f) => path.join(fixtures, fixture, "given", f)),
      input: fs.readFileSync(path.join(fixtures, fixture, "console.in"), "latin1"),
      screenshot: screenshots[fixture],
    })),
];
for (const needed of Object.keys(screenshots))
  check(cases.some((c) => c.name === needed), `the fixture ${needed} has a results page`);

const chromium = findChromium();
if (!chromium) {
  console.log("SKIP: no chromium installed");
  process.exit(skipped);
}
const program = path.resolve(option("program"));
const out = path.resolve(option("out"));
fs.mkdirSync(out, { recursive: true });

const browser = await Browser.launch(chromium);
try {
  for (const c of cases) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "results-page-"));
    try {
      for (const file of c.given) fs.copyFileSync(file, path.join(dir, path.basename(file)));
      const run = spawnSync(program, [], { cwd: dir, input: Buffer.from(c.input, "latin1") });
      check(run.status === 0, `${c.name}: the program ended with ${run.status}`);
      const dataName = c.input.split("\n")[0].slice(0, 40).replace(/ +$/, "");
      const report = readReport(path.join(dir, "resultsX.txt"));
      const lines = consoleLines(run.stdout);
      const unsettled = unsettledNames(lines);
      const thousands = new Set(lines.map((l) => /^ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ (.*) ΕΧΕΙ \d+ ΤΙΜΕΣ? ΜΕ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ/.exec(l))
                                           .filter((m) => m !== null).map((m) => m[1]));
      const counts = consoleCounts(lines);
      const work = workVariables(path.join(dir, "ANOV.TXT"), counts.variables, counts.sites);
      const shown = work.filter(analysed), skipped = work.filter((w) => !analysed(w));
      checkNotices(c.name, lines, work, counts);

      const tab = await browser.newPage(1300, 900);
      const url = pathToFileURL(path.join(dir, "resultsX.html")).href;
      await tab.open(url);
      const page = await tab.evaluate(readPage);
      checkFigures(c.name, page, report, shown, skipped, counts, unsettled, thousands, dataName);
      checkCharts(c.name, page, report, shown);
      checkTable(c.name, page, readTable(path.join(dir, "resultsX.csv")), report, shown);
      checkWhiskers(c.name, page, shown);
      checkNumberedFiles(c.name, page, shown, controlNames(path.join(dir, "FILETP.CTL"), counts.variables));
      if (c.screenshot) await tab.screenshot(path.join(out, c.screenshot), 1600);
      if (shown.length > 0) await checkSorting(c.name, tab, shown.map((w) => w.number));
      check(tab.errors.length === 0, `${c.name}: ${tab.errors.join("; ")}`);
      check(tab.requests.every((r) => r === url), `${c.name}: requests ${tab.requests.join(", ")}`);
      await tab.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
} finally {
  await browser.close();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
