// The results page in a real browser: the program runs on the example data
// and on end-to-end fixtures, and headless Chromium opens each page it
// leaves. Every page must load with no console error, no request for
// anything but itself and no handler or script but its own (names stay
// inert). Its summary and its full table must hold one row per analysed
// variable with the figures of resultsX.txt (read here from the text
// report, code page 1253) by the page's rounding rule, the two shares of the
// measurement variance derived from its variances, the sites, and the marks
// those figures call for; the results table resultsX.csv beside it must hold
// the same rows at the reports' precision, every text kept as text. Every
// bar, mark and whisker of the charts must lie where its value puts it on
// the chart's scale, and every chart row must name its variable, level and
// figures. Clicking a column header must sort both tables and the charts,
// and a second click reverse them. No number a reader sees has a decimal
// point, and the page script's pageNumber gives the texts of the table of
// page numbers (fixtures/page_numbers.txt), as the program does. The
// fitness panel and its script are checked as page_fitness.mjs says.
//
// In windows of 1366 x 900 and 390 x 800 the pages of the example data and
// of a few fixtures must be no wider than the window, with nothing but the
// full table's box scrolling sideways, the summary's last column in view at
// 1366 and the name column in view when the full table's box scrolls; the
// first screen of each is saved as a PNG in the output folder. Printed by
// Chromium (with poppler's pdfinfo and pdftotext, where installed) the
// example's page takes at most 2 A4 pages, and every summary row of a
// 60-variable page lies on one page.
//
// usage: node page_in_browser_test.mjs --program PROGRAM --fixtures DIR --examples DIR --numbers FILE --out DIR
// Exits 77 (skipped) when no Chromium is installed (CHROMIUM names another).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { Browser } from "./browser.mjs";
import { havePoppler, pdfPageTexts, pdfPages, pdfWordsInTheRightMargin, printToPdf, readWindow } from "./page_layout.mjs";
import { readNumberTable, referenceNumber } from "./page_numbers.mjs";
import { checkPanel, checkScriptAgrees, hostileNames } from "./page_fitness.mjs";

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
// derived shares against. A design other than two samples of two analyses
// adds a row after the number of sites, which the other rows follow.
function readReport(file) {
  const lines = decode1253(fs.readFileSync(file)).split("\r\n");
  const variables = [];
  const designRow = lines.length > 2 && lines[2].startsWith("Δείγματα ανά θέση: ") ? 1 : 0;
  const length = 30 + designRow;
  for (let start = 0; start + length <= lines.length; start += length) {
    const row = (n) => lines[start + (n >= 2 ? n + designRow : n)].split('"');
    const [rel, fac, mean, r4, r5, r6, r7, r8, r12] = [10, 11, 12, 17, 18, 19, 20, 21, 25].map(row);
    variables.push({
      name: shown(lines[start].slice(8).replace(/ +$/, "")),
      sites: lines[start + 1].split('"')[1].trim(),
      design: designRow === 1 ? lines[start + 2] : null,
      cf: lines[start + 2 + designRow].split('"')[1].trim(),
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

// The table's columns of the report's figures (variable.fields, in order).
const fieldColumns = [3, 4, 5, 8, 11, 15, 18, 21, 22, 23, 26, 29, 30];

// A name of code page 1253 as the console shows it: a character that code
// page 737 lacks, or a control character, as '?'.
const onConsole = (text) =>
  Array.from(text, (c) => (/[\u0000-\u001F\u007F]/.test(c) || (c > "\u007F" && !upper737.includes(c)) ? "?" : c)).join("");

// The console's lines, decoded.
const consoleLines = (consoleBytes) =>
  consoleBytes.toString("latin1").split("\r\n").map((l) => decode737(Buffer.from(l, "latin1")));

// The run's sites and variables, as the console counts them, and its
// design: samples a site and analyses a sample (a line of its own where
// they are not two of two).
function consoleCounts(lines) {
  const count = (label) => Number(lines.find((l) => l.startsWith(label)).slice(label.length));
  const design = lines.map((l) => /^ΔΕΙΓΜΑΤΑ ΑΝΑ ΘΕΣΗ: (\d+), ΑΝΑΛΥΣΕΙΣ ΑΝΑ ΔΕΙΓΜΑ: (\d+)$/.exec(l)).find((m) => m);
  return { sites: count("Ο ΑΡΙΘΜΟΣ ΘΕΣΕΩΝ ΜΕ ΔΙΠΛΑ ΔΕΙΓΜΑΤΑ ΕΙΝΑΙ:"), variables: count("Ο ΑΡΙΘΜΟΣ ΤΩΝ ΜΕΤΑΒΛΗΤΩΝ ΕΙΝΑΙ:"),
           nbatch: design ? Number(design[1]) : 2, nreps: design ? Number(design[2]) : 2 };
}

const duplicate = (counts) => counts.nbatch === 2 && counts.nreps === 2;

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

// The marks a row must carry, as the table writes their symbols: from the
// report's figures, the data's values, the console's notices, the robust
// interval of measurement (the table's fields, decimal points) and the
// design.
function expectedMarks(variable, nonpositive, unsettled, fields, staggered, thousands) {
  const marks = [];
  if (unsettled) marks.push("↻");
  if (nonpositive) marks.push("≤0");
  const robust = Number(variable.fields[2]), classical = Number(variable.fields[3]);
  if (Number.isFinite(robust) && Number.isFinite(classical)) {
    const [lo, hi] = [Math.abs(robust), Math.abs(classical)].sort((a, b) => a - b);
    if (hi > 1.5 * lo) marks.push("≠");
  }
  // The robust interval of measurement beyond twice its point value.
  const [lower, upper] = [Number(fields[6]), Number(fields[7])];
  if (fields[6] !== "" && Number.isFinite(robust) && Number.isFinite(lower) && Number.isFinite(upper) &&
      Math.max(Math.abs(lower), Math.abs(upper)) > 2 * Math.abs(robust)) marks.push("↔");
  // The figures of the report on the page: the shares of the measurement
  // variance, which no report prints, do not count.
  const figures = [...variable.fields.map((f, k) => (nonpositive && factorColumns.includes(k) ? null : f)),
                   ...Object.values(variable.shares)];
  if (figures.some((f) => f !== null && !f.includes("*") && !Number.isFinite(Number(f))))
    marks.push("NaN");
  if (staggered) marks.push("◐");
  if (thousands) marks.push("χιλ.");
  return marks;
}

// The page's label of each mark, in the page's order: the warnings, then
// the design.
const markLabels = { "↻": "↻ χωρίς σύγκλιση", "≤0": "τιμές ≤ 0", "≠": "≠ RANOVA/ANOVA", "↔": "↔ ευρύ διάστημα",
                     NaN: "μη αριθμοί", "χιλ.": "χιλ. διαχωριστικό", "◐": "◐ μη ισορροπημένος" };

// Every variable of the work file ANOV.TXT, which holds every value as the
// program read it, a record a site, a missing value as the null 1*: its
// name (as the page shows it), its place, its sites with a missing value,
// its complete sites, its design (of two samples of two analyses, staggered
// when its sites with one value missing outnumber the complete ones), the
// sites it is analysed on, and whether one of the values it uses is zero or
// below (a complete site of the staggered design uses its first three).
function workVariables(workFile, variables, sites, twoOfTwo) {
  const lines = fs.readFileSync(workFile).toString("latin1").split("\r\n");
  const found = [];
  for (let v = 0; v < variables; ++v) {
    const name = decode1253(Buffer.from(lines[v * (sites + 1)].slice(0, 18), "latin1")).replace(/ +$/, "");
    const records = lines.slice(v * (sites + 1) + 1, (v + 1) * (sites + 1)).map((r) => r.split(" ").filter((x) => x !== ""));
    const complete = records.filter((r) => !r.includes("1*"));
    const single = records.filter((r) => r.filter((x) => x === "1*").length === 1);
    const staggered = twoOfTwo && single.length > complete.length;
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
// design. The page and the table show it where the file has 2 sites or more.
const analysed = (w) => w.lost === 0 || w.used >= 2;
const onPage = (w, counts) => counts.sites >= 2 && analysed(w);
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

// The page's own reading of its tables and charts. A cell of marks reads as
// its labels separated by " | ".
const readPage = `(() => {
  const text = (e) => e.textContent;
  const cellsOf = (tr) => Array.from(tr.cells, (td) => td.classList.contains("mks")
    ? Array.from(td.querySelectorAll(".mk"), text).join(" | ") : text(td));
  const groups = (svg) => Array.from(svg.children).filter((g) => g.tagName === "g");
  const charts = Array.from(document.querySelectorAll("div.rows"), (chart) => {
    const blocks = Array.from(chart.children), size = groups(blocks[0]).length;
    return {
      id: chart.id, top: Number(chart.dataset.top), x: Number(chart.dataset.x), w: Number(chart.dataset.w),
      rows: blocks.flatMap((block, b) => groups(block).map((g) => ({
        y: b * size * 16 + g.transform.baseVal.getItem(0).matrix.f,
        title: text(g.querySelector("title")),
        name: text(g.querySelector("text:not(.na)")),
        rects: Array.from(g.querySelectorAll("rect:not(.o)"), (r) => ({
          cls: r.getAttribute("class"), x: r.x.baseVal.value, width: r.width.baseVal.value, drawn: r.getBBox().width })),
        marks: Array.from(g.querySelectorAll("path.k"), (p) => p.getBBox().x + p.getBBox().width / 2),
        unshown: Array.from(g.querySelectorAll("text.na"), text),
        whiskers: Array.from(g.querySelectorAll("path.w, path.wk"), (p) => ({
          cls: p.getAttribute("class"), x: p.getBBox().x, width: p.getBBox().width })),
        beyond: g.querySelectorAll("path.x").length,
      }))),
    };
  });
  const handlers = Array.from(document.querySelectorAll("*")).filter((e) =>
    Array.from(e.attributes).some((a) => a.name.startsWith("on"))).length;
  const seen = [document.body.innerText, ...Array.from(document.querySelectorAll("svg text, svg title"), text)];
  return {
    summary: Array.from(document.querySelectorAll("#s tbody tr"), cellsOf),
    links: Array.from(document.querySelectorAll("#s tbody tr"), (tr) => {
      const a = tr.querySelector("td.sp a");
      return a === null ? null : a.getAttribute("href");
    }),
    full: Array.from(document.querySelectorAll("#t tbody tr"), cellsOf),
    skipped: Array.from(document.querySelectorAll("#na li"), text),
    numbered: Array.from(document.querySelectorAll("#nf li"), text),
    run: Array.from(document.querySelectorAll("dl.run dd"), text),
    charts, handlers, scripts: document.scripts.length, seen: seen.join("\\n"),
    explained: Array.from(document.querySelectorAll("ul.marks li"), (li) => li.id),
  };
})()`;

// The order of the rows only, for the sorting: the tables' cells and each
// chart row's tooltip and place.
const readOrder = `(() => {
  const text = (e) => e.textContent;
  const cellsOf = (tr) => Array.from(tr.cells, text);
  const groups = (svg) => Array.from(svg.children).filter((g) => g.tagName === "g");
  return {
    summary: Array.from(document.querySelectorAll("#s tbody tr"), cellsOf),
    full: Array.from(document.querySelectorAll("#t tbody tr"), cellsOf),
    charts: Array.from(document.querySelectorAll("div.rows"), (chart) => {
      const blocks = Array.from(chart.children), size = groups(blocks[0]).length;
      return { rows: blocks.flatMap((block, b) => groups(block).map((g) => ({
        y: b * size * 16 + g.transform.baseVal.getItem(0).matrix.f, title: text(g.querySelector("title")) }))) };
    }),
  };
})()`;

const near = (a, b) => Math.abs(a - b) <= 0.011;
const point = (field) => field.replace(",", ".");
// A field of the table as a number: NaN for NaN and for an empty field.
const num = (field) => (field === "inf" ? Infinity : field === "-inf" ? -Infinity : field === "" ? NaN : Number(point(field)));

// Whether a cell of the page shows, by the page's rule with `digits`
// significant digits, the float that a field of the table stands for (the
// reports' 6 decimals, a decimal comma): exactly where the field names one
// float; else a value within the field's rounding, with the rule's digits.
function agrees(cell, field, digits) {
  if (field === "") return cell === "—";
  const special = { NaN: "—", inf: "∞", "-inf": "-∞" };
  if (field in special) return cell === special[field];
  const text = point(field), v = Number(text), x = Math.fround(v);
  if (fixed(x, 6) === text && fixed(nextFloat(x, false), 6) !== text && fixed(nextFloat(x, true), 6) !== text)
    return cell === referenceNumber(x, digits);
  if (cell === "0") return Math.abs(v) <= 5e-7;
  const [integer, fraction = ""] = cell.replace(/^-/, "").split(",");
  const significant = (integer + fraction).replace(/^0+/, "").length;
  const integerDigits = integer === "0" ? 0 : integer.length;
  return /^-?\d+(,\d+)?$/.test(cell) && significant === Math.max(digits, integerDigits) &&
         Math.abs(Number(point(cell)) - v) <= 5e-7 + 0.5 * 10 ** -fraction.length;
}

// The full table's columns: the table's column of each figure, and its digits.
const csvColumn = (c) => (c <= 12 ? c - 1 : c === 13 ? 31 : c - 2);
const digitsOf = (c) => (c <= 5 ? 4 : 3);

// The levels of the charts: the full table's columns of the robust and the
// classical figure (each followed by its interval's bounds).
const levels = [
  { chart: "c1", word: "μέτρηση", robust: 6, classical: 9 },
  { chart: "c2", word: "δειγματοληψία", robust: 17, classical: 20 },
  { chart: "c3", word: "ανάλυση", robust: 25, classical: 28 },
];

// The run at the top of the page.
// A design other than two of two is named after the sites, as in the
// reports' row after theirs; the rest of the list is every run's.
function checkRun(name, page, report, counts, dataName) {
  if (!duplicate(counts)) {
    const named = `${counts.nbatch} δείγματα ανά θέση, ${counts.nreps} αναλύσεις ανά δείγμα`;
    check(page.run[2] === named, `${name}: the design ${page.run[2]}`);
    const row = `Δείγματα ανά θέση: ${counts.nbatch}, αναλύσεις ανά δείγμα: ${counts.nreps}`;
    check(report.every((v) => v.design === row), `${name}: the reports' design rows`);
    page.run.splice(2, 1);
  }
  check(page.run[0] === dataName, `${name}: data file ${page.run[0]}`);
  check(page.run[1] === String(counts.sites), `${name}: sites ${page.run[1]} for ${counts.sites}`);
  check(page.run[2] === String(counts.variables), `${name}: variables ${page.run[2]}`);
  check(page.run[4].endsWith("\u00A0%"), `${name}: confidence level ${page.run[4]}`);
  if (report.length === 0) return;
  for (const [k, label] of [[3, "cf"], [4, "cl"]]) {
    const fromReport = report[0][label], onPage = Number(point(page.run[k].replace("\u00A0%", "")));
    check(fromReport.includes("*") || Math.abs(onPage - Number(fromReport)) <= 0.005 + 1e-9,
          `${name}: ${label} ${page.run[k]} for ${fromReport}`);
  }
}

// The rows of both tables and of the results table: every variable the
// page shows, numbered by its place in the data file, with the figures of
// its report; every other listed as not analysed with its reason.
function checkRows(name, page, table, report, work, counts, unsettled, thousands) {
  const rows = work.filter((w) => onPage(w, counts));
  const listed = work.filter((w) => !onPage(w, counts));
  check(report.length === work.filter(analysed).length, `${name}: ${report.length} reports`);
  check(page.summary.length === rows.length && page.full.length === rows.length,
        `${name}: ${page.summary.length} and ${page.full.length} rows for ${rows.length} variables`);
  check(table.length === rows.length + 1, `${name}: ${table.length - 1} table rows`);
  const reason = (w) => counts.sites === 0 ? "το αρχείο δεν έχει καμία θέση"
    : counts.sites < 2 ? `το αρχείο έχει μόνο ${counts.sites} θέση`
    : `κενά κελιά, πλήρεις θέσεις ${w.complete} από ${counts.sites}`;
  check(page.skipped.map(inReports).join("\n") === listed.map((w) => `${w.shownName}: ${reason(w)}`).join("\n"),
        `${name}: not analysed ${page.skipped.join("; ")}`);
  // The 20 columns of the fitness for purpose and the six of the variable's
  // page; then, for a design other than two of two, its samples and
  // analyses in two columns more, the same on every row, last.
  const width = 39 + 20 + 6 + (duplicate(counts) ? 0 : 2);
  const last = width - (duplicate(counts) ? 0 : 2);
  check(table[0].length === width && table[0][0] === "α/α" && table[0][12] === "k_ν" && table[0][38] === "Θέσεις αρχείου" &&
        table[0][39] === "Στόχος eu (%)" &&
        table[0][59] === "Σελίδα θέσεων" && table[0][last - 1] === "Προτιμάται ο F_U",
        `${name}: table header ${table[0]}`);
  if (!duplicate(counts))
    check(table[0][width - 2] === "Δείγματα ανά θέση" && table[0][width - 1] === "Αναλύσεις ανά δείγμα" &&
          table.slice(1).every((f) => f[width - 2] === String(counts.nbatch) && f[width - 1] === String(counts.nreps)),
          `${name}: the design's columns`);
  const explained = new Set(page.explained);
  rows.forEach((w, i) => {
    const variable = report[work.filter(analysed).indexOf(w)];
    const cells = page.full[i], summary = page.summary[i], fields = table[i + 1];
    const where = `${name}, row ${i + 1}`;
    check(cells.length === 33 && summary.length === 11 && fields.length === width,
          `${where}: ${cells.length}, ${summary.length} and ${fields.length} cells`);
    check(cells[0] === String(w.number) && fields[0] === cells[0], `${where}: number ${cells[0]} for ${w.number}`);
    check(inReports(cells[1]) === variable.name && w.shownName === variable.name, `${where}: name ${cells[1]} for ${variable.name}`);
    const guarded = fields[1].startsWith("'") && fields[1].slice(1) === shown(cells[1]) &&
                    /^[=+\-@\t]|\d|^(true|false|αληθ[εέ]ς|ψευδ[εέ]ς)$/i.test(cells[1]);
    check(shown(fields[1]) === cells[1] || guarded, `${where}: table name ${fields[1]} for ${cells[1]}`);
    check(variable.sites === String(w.used), `${where}: the report's sites ${variable.sites} for ${w.used}`);
    const sites = w.used < counts.sites ? `${w.used} από ${counts.sites}` : `${w.used}`;
    check(cells[2] === sites && summary[2] === sites, `${where}: sites ${cells[2]} for ${sites}`);
    check(fields[2] === String(w.used) && fields[38] === String(counts.sites), `${where}: table sites ${fields[2]}, ${fields[38]}`);

    // The table at the reports' precision: their figures as they print them,
    // the derived shares from their variances, the shares of the total
    // variance, the coverage factor and the confidence level.
    const pointed = fields.map(point);
    variable.fields.forEach((field, k) => {
      const column = fieldColumns[k];
      if (field === null) return;
      if (/^\*+$/.test(field)) {
        check(/^-?\d+,\d{6}$/.test(fields[column]) && fields[column].length > field.length,
              `${where}, table column ${column}: ${fields[column]} where the report overflows`);
      } else {
        const asReport = { NaN: "NaN", inf: "Infinity", "-inf": "-Infinity" }[fields[column]] ?? pointed[column];
        check(asReport === field.trim(), `${where}, table column ${column}: ${fields[column]} for ${field.trim()}`);
      }
    });
    checkSharesOfMeasurement(where, pointed, variable);
    Object.values(variable.shares).forEach((share, k) =>
      check(share.includes("*") || pointed[32 + k] === share.trim(), `${where}: share ${fields[32 + k]}`));
    check((variable.cf.includes("*") || pointed[35] === variable.cf) && (variable.cl.includes("*") || pointed[36] === variable.cl),
          `${where}: cf and cl ${fields[35]} ${fields[36]}`);
    check(fields[31] === "" ? fields[12] === "" : Number(pointed[31]) > 0, `${where}: nu_eff ${fields[31]}`);

    // The page's cells by the page's rule from the table's fields.
    for (let c = 4; c < 33; ++c)
      check(agrees(cells[c], fields[csvColumn(c)], digitsOf(c)),
            `${where}, column ${c}: ${cells[c]} for ${fields[csvColumn(c)]}`);
    // The summary: eu% and its interval, the sampling and the analytical
    // part, the classical figure, as the full table shows them.
    const interval = fields[6] === "" ? "—" : `${cells[7]} – ${cells[8]}`;
    const expected = [cells[0], cells[1], cells[2], cells[6], interval, cells[17], cells[25], cells[9]];
    check(summary.slice(0, 8).join("|") === expected.join("|"), `${where}: summary ${summary.join("|")}`);

    const marks = expectedMarks(variable, w.nonpositive, unsettled.has(onConsole(w.name)), pointed, w.staggered,
                                thousands.has(onConsole(w.name)));
    check(fields[37] === marks.join(" "), `${where}: table marks "${fields[37]}" for "${marks.join(" ")}"`);
    const labels = Object.keys(markLabels).filter((m) => marks.includes(m)).map((m) => markLabels[m]).join(" | ");
    check(cells[3] === labels && summary[8] === labels, `${where}: marks "${cells[3]}" for "${labels}"`);
  });
  const staggered = rows.some((w) => w.staggered), lost = rows.some((w) => w.used < counts.sites);
  const separated = rows.some((w) => thousands.has(onConsole(w.name)));
  if (rows.length > 0)
    check(["m1", "m2", "m3", "m4", "m5"].every((id) => explained.has(id)) && explained.has("m6") === staggered &&
          explained.has("m7") === lost && explained.has("m8") === separated, `${name}: the legend explains ${page.explained}`);
}

const openedPages = 12;

// A variable's page as the browser reads it.
const readVariablePage = `(() => {
  const text = (e) => e.textContent;
  const handlers = Array.from(document.querySelectorAll("*")).filter((e) =>
    Array.from(e.attributes).some((a) => a.name.startsWith("on"))).length;
  const stated = /(\\d+) τιμ(ή|ές) περιορίστηκ/.exec(document.body.innerText);
  return {
    sites: Array.from(document.querySelectorAll("#sc g.site"), (g) => g.dataset.site),
    bands: document.querySelectorAll("#sc rect.band").length,
    marked: document.querySelectorAll("#sc circle.v.c, #sc path.sl.c, #sc path.lo.c").length,
    stated: stated === null ? NaN : Number(stated[1]),
    outliers: Array.from(document.querySelectorAll("#o tbody tr"), (tr) => Array.from(tr.cells, text)),
    none: document.querySelectorAll("#none").length,
    run: Array.from(document.querySelectorAll("dl.run dd"), text),
    factor: document.querySelectorAll("#fu").length, nofactor: document.querySelectorAll("#nofactor").length,
    handlers, scripts: document.scripts.length,
  };
})()`;

// Each row's page: linked by its name in the table and the same bytes on a
// second run; the first openedPages opened: one group per site (or
// the flagged ones and a band beyond 200 sites), the marked points as many
// as the page says the last passes winsorised, its table of outliers as
// many as the row counts, the factor or the reason why there is none, no
// script and nothing fetched.
async function checkVariablePages(name, browser, dir, page, table, work, counts, again) {
  const rows = work.filter((w) => onPage(w, counts));
  const first = table[0].indexOf("Σελίδα θέσεων");
  for (let i = 0; i < rows.length; ++i) {
    // The page's six fields: its name, the outliers, the factor, its bounds
    // and whether it is the better statement.
    const fields = table[i + 1].slice(first), href = page.links[i], where = `${name}, page of row ${i + 1}`;
    check(href !== null && decodeURIComponent(href) === fields[0] && /^[A-Za-z0-9._~%-]+$/.test(href),
          `${where}: link ${href} for ${fields[0]}`);
    const file = path.join(dir, fields[0]);
    check(fs.existsSync(file), `${where}: ${fields[0]} not written`);
    if (!fs.existsSync(file)) continue;
    check(again === null || fs.readFileSync(path.join(again, fields[0])).equals(fs.readFileSync(file)),
          `${where}: other bytes on a second run`);
    // The browser opens the pages of a case's first rows (a run of 499
    // variables would take minutes).
    if (i >= openedPages) continue;
    const tab = await browser.newPage(1300, 900);
    const url = pathToFileURL(file).href;
    await tab.open(url);
    const v = await tab.evaluate(readVariablePage);
    const used = rows[i].used;
    check(used <= 200 ? v.sites.length === used && v.bands === 0 : v.bands === 1 && v.sites.length < used,
          `${where}: ${v.sites.length} site groups and ${v.bands} bands for ${used} sites`);
    check(v.marked === v.stated, `${where}: ${v.marked} marked points, ${v.stated} said`);
    const outliers = Number(fields[1]);
    check(v.outliers.length === outliers && (outliers > 0) === (v.none === 0),
          `${where}: ${v.outliers.length} outliers listed for ${fields[1]}`);
    const z = v.outliers.map((cells) => (cells[4] === "∞" ? Infinity : Number(cells[4].replace(",", "."))));
    check(z.every((x, k) => x > 3 && (k === 0 || x <= z[k - 1])), `${where}: |z| ${z.join(" ")}`);
    check((fields[2] === "") === (v.factor === 0) && v.factor + v.nofactor === 1,
          `${where}: factor ${fields[2]}, table ${v.factor}, reason ${v.nofactor}`);
    check(v.run[0] === page.run[0], `${where}: data file ${v.run[0]}`);
    check(v.handlers === 0 && v.scripts === 0, `${where}: ${v.handlers} handlers and ${v.scripts} scripts`);
    check(tab.errors.length === 0, `${where}: ${tab.errors.join("; ")}`);
    check(tab.requests.every((r) => r === url), `${where}: requests ${tab.requests.join(", ")}`);
    await tab.close();
  }
}

// Every bar as long as its value on the scale, every classical mark and
// whisker where its values lie (the table's fields), every row naming its
// variable, its level and its figures as the full table shows them.
function checkCharts(name, page, table) {
  if (page.full.length === 0) {
    check(page.charts.length === 0, `${name}: ${page.charts.length} charts without a variable`);
    return;
  }
  check(page.charts.map((c) => c.id).join() === "c0,c1,c2,c3", `${name}: charts ${page.charts.map((c) => c.id)}`);
  const at = (v, top, w) => (v <= 0 ? 0 : v >= top ? w : (v / top) * w);
  const [shares, ...uncertainties] = page.charts;
  check(shares.top === 100 && shares.x === 122 && shares.w === 200, `${name}: shares scale ${shares.top}`);
  const top = uncertainties[0].top;
  check(uncertainties.every((c) => c.top === top && c.x === 122 && c.w === 200), `${name}: one scale ${top}`);
  let largest = 0;
  page.full.forEach((cells, i) => {
    const fields = table[i + 1], where = `${name}, chart row ${i + 1}`;
    for (const chart of page.charts) {
      const row = chart.rows[i];
      check(chart.rows.length === page.full.length && row.name === cells[1] && row.y === i * 16,
            `${where}, ${chart.id}: ${row.name} at ${row.y}`);
    }
    // The shares of the total variance, stacked.
    const row = shares.rows[i], values = [32, 33, 34].map((k) => num(fields[k]));
    const words = Array.from(row.title.matchAll(/(γεωχημική|δειγματοληπτική|αναλυτική) (\S+) %/g), (m) => m[2]);
    check(row.title.startsWith(`${cells[1]}: γεωχημική `) && row.title.endsWith(" % της ολικής διασποράς") &&
          words.length === 3 && words.every((t, k) => agrees(t, fields[32 + k], 3)), `${where}: ${row.title}`);
    if (values.some(Number.isNaN)) {
      check(row.rects.length === 0 && row.unshown.join() === "—", `${where}: shares not drawn`);
    } else {
      let x = 122;
      row.rects.forEach((r, k) => {
        check(r.cls === `s${k + 1}` && near(r.x, x) && near(r.width, at(values[k], 100, 200)) && near(r.drawn, r.width),
              `${where}: share ${k} at ${r.x} width ${r.width} for ${values[k]}`);
        x += r.width;
      });
      check(row.rects.length === 3, `${where}: ${row.rects.length} shares`);
    }
    // The three uncertainties on the common scale.
    levels.forEach((level, k) => {
      const row = uncertainties[k].rows[i], chart = uncertainties[k].id;
      const value = (c) => num(fields[csvColumn(c)]);
      const interval = (c) => (fields[csvColumn(c + 1)] === "" ? "" : ` (διάστημα ${cells[c + 1]} – ${cells[c + 2]} %)`);
      const title = `${cells[1]}, ${level.word}: RANOVA ${cells[level.robust]} %${interval(level.robust)}, ` +
                    `ANOVA ${cells[level.classical]} %${interval(level.classical)}`;
      check(row.title === title, `${where}, ${chart}: ${row.title} for ${title}`);
      const robust = value(level.robust), classical = value(level.classical);
      let beyond = robust > top || classical > top;
      if (Number.isNaN(robust) || robust < 0) {
        check(row.rects.length === 0 && row.unshown.join() === (Number.isNaN(robust) ? "—" : "<0"),
              `${where}, ${chart}: ${robust} not drawn (${row.unshown})`);
      } else {
        const r = row.rects[0];
        check(row.rects.length === 1 && near(r.x, 122) && near(r.width, at(robust, top, 200)) && near(r.drawn, r.width),
              `${where}, ${chart}: bar at ${r?.x} width ${r?.width} for ${robust} on a scale to ${top}`);
      }
      const drawn = Number.isFinite(classical) && classical >= 0 || classical === Infinity;
      check(row.marks.length === (drawn ? 1 : 0) && (!drawn || near(row.marks[0], 122 + at(classical, top, 200))),
            `${where}, ${chart}: classical mark ${row.marks} for ${classical}`);
      let whiskers = 0;
      for (const [c, cls] of [[level.robust, "w"], [level.classical, "wk"]]) {
        const [lo, hi] = [value(c + 1), value(c + 2)];
        if (fields[csvColumn(c + 1)] === "" || Number.isNaN(lo) || Number.isNaN(hi)) continue;
        for (const v of [lo, hi]) if (Number.isFinite(v)) largest = Math.max(largest, v);
        ++whiskers;
        beyond ||= Math.max(lo, hi) > top;
        const found = row.whiskers.filter((x) => x.cls === cls);
        const [a, b] = [Math.min(lo, hi), Math.max(lo, hi)];
        check(found.length === 1 && near(found[0].x, 122 + at(a, top, 200)) &&
              near(found[0].width, at(b, top, 200) - at(a, top, 200)),
              `${where}, ${chart}: ${cls} whisker ${JSON.stringify(found)} for ${a} – ${b}`);
      }
      check(row.whiskers.length === whiskers, `${where}, ${chart}: ${row.whiskers.length} whiskers for ${whiskers}`);
      check(row.beyond === (beyond ? 1 : 0), `${where}, ${chart}: ${row.beyond} marks beyond the scale`);
      for (const v of [robust, classical]) if (Number.isFinite(v)) largest = Math.max(largest, v);
    });
  });
  check(top >= Math.min(largest, 100) - 1e-6, `${name}: scale to ${top} below the value ${largest}`);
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

// No number a reader sees, on the page or in a tooltip, has a decimal
// point; the variables' and the data file's names may.
function checkNoDecimalPoints(name, page, names) {
  let seen = page.seen;
  for (const n of [...names].sort((a, b) => b.length - a.length)) seen = seen.split(n).join("");
  const found = seen.match(/.{0,12}\d\.\d.{0,12}/);
  check(!found, `${name}: a decimal point in "${found?.[0]}"`);
}

// --- the results table ---------------------------------------------------------------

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

// --- sorting -------------------------------------------------------------------------

// A cell's sort key as the page's script takes it: its first number.
function keyOf(text) {
  text = text.trim();
  if (text.startsWith("∞")) return Infinity;
  if (text.startsWith("-∞")) return -Infinity;
  return parseFloat(text.replace(",", "."));
}

// Both tables in the same order, sorted one way by a numeric column (NaN
// last, equal values in header order), and the chart rows in that order:
// each row, known by its tooltip in the page as first read, at its place.
function sortedRight(page, first, table, column, direction) {
  const rows = page[table];
  const numbers = page.full.map((r) => Number(r[0])), inOrder = first.full.map((r) => Number(r[0]));
  if (page.summary.map((r) => Number(r[0])).join() !== numbers.join()) return false;
  for (let i = 1; i < rows.length; ++i) {
    const a = keyOf(rows[i - 1][column]), b = keyOf(rows[i][column]);
    const na = Number(rows[i - 1][0]), nb = Number(rows[i][0]);
    if (Number.isNaN(a) && !Number.isNaN(b)) return false;
    if (Number.isNaN(a) || Number.isNaN(b) || a === b) {
      if (Number.isNaN(a) === Number.isNaN(b) && na > nb) return false;
      continue;
    }
    if ((b - a) * direction < 0) return false;
  }
  return page.charts.every((chart, k) => numbers.every((n, place) => {
    const title = first.charts[k].rows[inOrder.indexOf(n)].title;
    return chart.rows.some((row) => row.title === title && row.y === place * 16);
  }));
}

async function checkSorting(name, tab) {
  const first = await tab.evaluate(readOrder);
  for (const [table, id, column] of [["full", "t", 6], ["full", "t", 14], ["full", "t", 24], ["summary", "s", 3]]) {
    for (const direction of [1, -1]) {
      await tab.click(`#${id} thead button[data-c="${column}"]`);
      check(sortedRight(await tab.evaluate(readOrder), first, table, column, direction),
            `${name}: ${direction > 0 ? "ascending" : "descending"} by column ${column} of #${id}`);
    }
  }
  await tab.click('#t thead button[data-c="1"]');
  const names = (await tab.evaluate(readOrder)).full.map((r) => r[1]);
  check(names.every((n, i) => i === 0 || names[i - 1].localeCompare(n, "el") <= 0), `${name}: by name`);
  await tab.click('#s thead button[data-c="0"]');
  const back = await tab.evaluate(readOrder);
  check(back.full.every((r, i) => i === 0 || Number(back.full[i - 1][0]) < Number(r[0])) &&
        sortedRight(back, first, "full", 0, 1), `${name}: back in header order`);
}

// --- windows and print ---------------------------------------------------------------

const windows = [[1366, 900], [390, 800]];

// The page in a window of each size: nothing wider than it but the full
// table's box, which alone scrolls sideways; the summary's last column in
// view at 1366; the name column in view with the full table scrolled to
// its right end. The first screen of each is kept as a PNG.
async function checkWindows(name, browser, url, picture, out) {
  for (const [width, height] of windows) {
    const tab = await browser.newPage(width, height);
    await tab.open(url);
    const seen = await tab.evaluate(readWindow);
    const where = `${name} at ${width} px`;
    check(seen.document <= width, `${where}: the document is ${seen.document} px wide`);
    check(seen.beyond.length === 0, `${where}: beyond the window ${seen.beyond.slice(0, 5)}`);
    check(seen.scrolling.every((e) => e === "div.wide"), `${where}: scrolling sideways ${seen.scrolling}`);
    if (width >= 1366 && seen.summaryRight !== null)
      check(seen.summaryRight <= width && seen.lastCellRight <= width,
            `${where}: the summary's last column ends at ${seen.summaryRight}`);
    if (seen.name && seen.name.scrolled > 0)
      check(seen.name.seen && seen.name.left >= seen.name.boxLeft - 0.5 && seen.name.right <= seen.name.boxRight,
            `${where}: the name column scrolled to ${JSON.stringify(seen.name)}`);
    await tab.screenshot(path.join(out, `${picture}-${width}.png`), height);
    check(tab.errors.length === 0, `${where}: ${tab.errors.join("; ")}`);
    await tab.close();
  }
}

// A data file of 60 variables over 8 sites, the same every time.
function sixtyVariables(file) {
  let seed = 26;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const lines = [Array.from({ length: 60 }, (_, j) => `V${String(j + 1).padStart(2, "0")}`).join(",") + ",Site,"];
  for (let site = 1; site <= 8; ++site) {
    const levels = Array.from({ length: 60 }, (_, j) => 10 + j + 20 * random());
    for (let row = 0; row < 4; ++row)
      lines.push(levels.map((l, j) => (l * (1 + (0.05 + j / 600) * (random() - 0.5))).toFixed(3)).join(",") + `,${site}`);
  }
  fs.writeFileSync(file, lines.join("\r\n") + "\r\n");
}

// --- the cases -----------------------------------------------------------------------

// The example data, and every fixture whose run leaves a results page.
const fixtures = option("fixtures");
const windowed = {
  "example data": "results-page-example",
  "results-page-marks": "results-page-marks",
  "499-variables-and-header-beyond-10501-characters": "results-page-499",
  "wholly-staggered-study": "results-page-staggered",
};
const cases = [
  { name: "example data", given: [path.join(option("examples"), "example.csv")], input: "example.csv\n2\n95\n\n" },
  ...fs.readdirSync(fixtures).sort()
    .filter((f) => fs.existsSync(path.join(fixtures, f, "expected", "files", "resultsX.html")) &&
                   !fs.existsSync(path.join(fixtures, f, "given", "resultsX.html")) &&
                   fs.readFileSync(path.join(fixtures, f, "expected", "status"), "latin1").trim() === "0")
    .map((fixture) => {
      const file = (name) => path.join(fixtures, fixture, name);
      // A run of the command line: its arguments, one a line, the data file last.
      const args = fs.existsSync(file("arguments")) ? fs.readFileSync(file("arguments"), "utf8").split("\n").filter((a) => a) : [];
      return {
        name: fixture,
        given: fs.readdirSync(file("given")).map((f) => path.join(file("given"), f)),
        input: fs.existsSync(file("console.in")) ? fs.readFileSync(file("console.in"), "latin1") : "",
        args,
      };
    }),
];
for (const needed of Object.keys(windowed))
  check(cases.some((c) => c.name === needed), `the fixture ${needed} has a results page`);

const chromium = findChromium();
if (!chromium) {
  console.log("SKIP: no chromium installed");
  process.exit(skipped);
}
const program = path.resolve(option("program"));
const out = path.resolve(option("out"));
const numberTable = readNumberTable(option("numbers"));
fs.mkdirSync(out, { recursive: true });

// Runs the program on the given files with the given answers in a folder of
// its own; returns the folder.
function run(c) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "results-page-"));
  for (const file of c.given) fs.copyFileSync(file, path.join(dir, path.basename(file)));
  const result = spawnSync(program, c.args ?? [], { cwd: dir, input: Buffer.from(c.input, "latin1"),
                                                   env: { ...process.env, LC_ALL: "C" } });
  check(result.status === 0, `${c.name}: the program ended with ${result.status}`);
  return { dir, stdout: result.stdout };
}

const browser = await Browser.launch(chromium);
try {
  for (const c of cases) {
    const { dir, stdout } = run(c);
    try {
      const dataName = c.args?.length ? c.args[c.args.length - 1]
                                      : c.input.split("\n")[0].slice(0, 40).replace(/ +$/, "");
      const report = readReport(path.join(dir, "resultsX.txt"));
      const lines = consoleLines(stdout);
      const counts = consoleCounts(lines);
      const work = workVariables(path.join(dir, "ANOV.TXT"), counts.variables, counts.sites, duplicate(counts));
      checkNotices(c.name, lines, work, counts);

      const tab = await browser.newPage(1300, 900);
      const url = pathToFileURL(path.join(dir, "resultsX.html")).href;
      await tab.open(url);
      const page = await tab.evaluate(readPage);
      const table = readTable(path.join(dir, "resultsX.csv"));
      checkRun(c.name, page, report, counts, dataName);
      const thousands = new Set(lines.map((l) => /^ΠΡΟΣΟΧΗ: Η ΜΕΤΑΒΛΗΤΗ (.*) ΕΧΕΙ \d+ ΤΙΜΕΣ? ΜΕ ΔΙΑΧΩΡΙΣΤΙΚΟ ΧΙΛΙΑΔΩΝ/.exec(l))
                                           .filter((m) => m !== null).map((m) => m[1]));
      checkRows(c.name, page, table, report, work, counts, unsettledNames(lines), thousands);
      checkCharts(c.name, page, table);
      const again = run(c).dir;
      try {
        await checkVariablePages(c.name, browser, dir, page, table, work, counts, again);
      } finally {
        fs.rmSync(again, { recursive: true, force: true });
      }
      checkNumberedFiles(c.name, page, work.filter(analysed),
                         controlNames(path.join(dir, "FILETP.CTL"), counts.variables));
      checkNoDecimalPoints(c.name, page, [dataName, ...work.map((w) => w.shownName), ...page.full.map((r) => r[1]),
                                          ...page.skipped, ...page.numbered]);
      // The page's script, the fitness panel's, and the figures it reads.
      check(page.handlers === 0 && page.scripts === (page.full.length > 0 ? 4 : 0),
            `${c.name}: ${page.handlers} handlers and ${page.scripts} scripts`);
      if (c.name === "example data") {
        check(page.summary.map((r) => r[3]).join(" ") === "7,07 14,2 23,3", `${c.name}: eu% ${page.summary.map((r) => r[3])}`);
        const written = numberTable.map(({ v, digits }) => [Object.is(v, -0) ? "-0" : String(v), digits]);
        const texts = await tab.evaluate(`(${JSON.stringify(written)}).map(([w, d]) =>
          pageNumber(w === "-0" ? -0 : Math.fround(Number(w)), d))`);
        const wrong = numberTable.filter((n, k) => texts[k] !== n.text || (n.digits > 0 && referenceNumber(n.v, n.digits) !== n.text));
        check(numberTable.length > 2000 && wrong.length === 0,
              `the page's pageNumber and the table of page numbers differ at ${JSON.stringify(wrong.slice(0, 5))}`);
        await tab.screenshot(path.join(out, "results-page.png"), 1600);
      }
      await checkScriptAgrees(c.name, tab, check);
      if (page.full.length > 0) await checkSorting(c.name, tab);
      check(tab.errors.length === 0, `${c.name}: ${tab.errors.join("; ")}`);
      check(tab.requests.every((r) => r === url), `${c.name}: requests ${tab.requests.join(", ")}`);
      await tab.close();
      if (windowed[c.name]) await checkWindows(c.name, browser, url, windowed[c.name], out);
      if (c.name === "example data" && havePoppler()) {
        const pdf = path.join(out, "results-page-example.pdf");
        printToPdf(chromium, url, pdf);
        check(pdfPages(pdf) <= 2, `${c.name}: printed on ${pdfPages(pdf)} pages`);
        const cut = pdfWordsInTheRightMargin(pdf);
        check(cut.length === 0, `${c.name}: printed into the right margin: ${cut.join(" ")}`);
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }

  // The fitness panel typed into, against the runs with the same options.
  const hostile = path.join(os.tmpdir(), `fitness-names-${process.pid}.csv`);
  hostileNames(hostile, path.join(option("examples"), "example.csv"));
  try {
    const given = (fixture, file) => path.join(fixtures, fixture, "given", file);
    await checkPanel({ browser, program, check, agrees, readTable, cases: [
      { name: "fitness of the example data", data: path.join(option("examples"), "example.csv"),
        options: ["--target", "20", "--target", "Zn=5", "--target", "Cu=16,4", "--costs", "100:25"],
        typed: [["#fp-t", "20"], ["#fp-cs", "100"], ["#fp-ca", "25"], ['#fp input[data-r="0"]', "16,4"],
                ['#fp input[data-r="2"]', "5"]] },
      { name: "fitness of hostile names", data: hostile,
        options: ["--target", "12,5", "--target", "<b onclick=x>B</b>=30", "--costs", "2,5:0.75"],
        typed: [["#fp-t", "12.5"], ["#fp-cs", "2,5"], ["#fp-ca", "0.75"], ['#fp input[data-r="0"]', "30"]] },
      { name: "fitness of zero variances", data: given("report-five-sites-outlier-constant-and-site-only", "five.csv"),
        options: ["--target", "10", "--costs", "1:1"], typed: [["#fp-t", "10"], ["#fp-cs", "1"], ["#fp-ca", "1"]] },
      { name: "fitness of means not above 0", data: given("report-zero-and-negative-means", "means.csv"),
        options: ["--target", "10", "--costs", "3:1"], typed: [["#fp-t", "10"], ["#fp-cs", "3"], ["#fp-ca", "1"]] },
    ] });
  } finally {
    fs.rmSync(hostile, { force: true });
  }

  // Printed, every summary row of a page of 60 variables lies on one page.
  if (havePoppler()) {
    const given = path.join(os.tmpdir(), `results-page-60-${process.pid}.csv`);
    sixtyVariables(given);
    const { dir } = run({ name: "60 variables", given: [given], input: `${path.basename(given)}\n2\n95\n\n` });
    try {
      const tab = await browser.newPage(1300, 900);
      const url = pathToFileURL(path.join(dir, "resultsX.html")).href;
      await tab.open(url);
      const rows = (await tab.evaluate(readPage)).summary;
      await tab.close();
      const pdf = path.join(out, "results-page-60.pdf");
      printToPdf(chromium, url, pdf);
      const pages = pdfPageTexts(pdf);
      const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
      const split = rows.filter((cells) => {
        const words = cells.join(" ").replaceAll(" | ", " ").split(/\s+/).filter((w) => w);
        const pattern = new RegExp(words.map(escape).join("\\s+"));
        return !pages.some((text) => pattern.test(text));
      });
      const cut = pdfWordsInTheRightMargin(pdf);
      check(cut.length === 0, `60 variables: printed into the right margin: ${cut.slice(0, 10).join(" ")}`);
      check(rows.length === 60 && split.length === 0,
            `60 variables: ${rows.length} rows, not on one page of ${pages.length}: ${split.map((r) => r[1])}`);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
      fs.rmSync(given, { force: true });
    }
  } else {
    console.log("poppler-utils (pdfinfo, pdftotext) is not installed: the print is not checked");
  }
} finally {
  await browser.close();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
