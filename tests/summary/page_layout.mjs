// The results page as a reader meets it: in a window of a laptop or a
// phone, and printed on A4 by Chromium.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromiumFlags } from "./browser.mjs";

// What a window of the tab's size shows: the widths of the document, of
// every element that reaches beyond the window outside the boxes of the
// full table and of the fitness table, of every element that scrolls sideways, the right edge of the
// summary's last column, and where the full table's first name cell stands
// once its box has scrolled to its right end.
export const readWindow = `(() => {
  const width = window.innerWidth, wide = document.querySelector(".wide");
  const boxes = Array.from(document.querySelectorAll(".wide"));
  const outside = (e) => !boxes.some((box) => box.contains(e) && e !== box);
  const beyond = [], scrolling = [];
  const named = (e) => {
    const cls = typeof e.className === "string" ? e.className : e.className.baseVal;
    return e.tagName.toLowerCase() + (cls ? "." + cls : "") + (e.id ? "#" + e.id : "");
  };
  for (const e of document.body.querySelectorAll("*")) {
    const r = e.getBoundingClientRect();
    if (outside(e) && r.width > 0 && r.right > width + 0.5) beyond.push(named(e));
    const style = getComputedStyle(e);
    if ((style.overflowX === "auto" || style.overflowX === "scroll") && e.scrollWidth > e.clientWidth + 1)
      scrolling.push(named(e));
  }
  const last = document.querySelector("#s thead th:last-child");
  const lastCell = document.querySelector("#s tbody tr td:last-child");
  let name = null;
  if (wide) {
    window.scrollTo(0, wide.getBoundingClientRect().top + window.scrollY);
    wide.scrollLeft = wide.scrollWidth;
    const cell = document.querySelector("#t tbody td.nm"), box = wide.getBoundingClientRect();
    const r = cell.getBoundingClientRect();
    const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    name = { scrolled: wide.scrollLeft, left: r.left, boxLeft: box.left, right: r.right, boxRight: box.right,
             seen: !!at && cell.contains(at) };
    wide.scrollLeft = 0;
    window.scrollTo(0, 0);
  }
  return { width, document: document.documentElement.scrollWidth, beyond, scrolling,
           summaryRight: last && last.offsetParent ? last.getBoundingClientRect().right : null,
           lastCellRight: lastCell ? lastCell.getBoundingClientRect().right : null, name };
})()`;

// Prints the page at url to a PDF as a reader would with Chromium, without
// the browser's header and footer lines.
export function printToPdf(chromium, url, pdf) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "results-page-print-"));
  try {
    const flags = chromiumFlags.filter((f) => f !== "--remote-debugging-pipe");
    const run = spawnSync(chromium, [...flags, `--user-data-dir=${profile}`, "--no-pdf-header-footer",
                                     `--print-to-pdf=${pdf}`, url], { timeout: 120000 });
    if (run.status !== 0 || !fs.existsSync(pdf)) throw new Error(`printing ${url}: ${run.stderr}`);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

// Whether poppler's pdfinfo and pdftotext are installed.
export const havePoppler = () => spawnSync("pdfinfo", ["-v"]).status === 0;

export function pdfPages(pdf) {
  const info = spawnSync("pdfinfo", [pdf], { encoding: "utf8" }).stdout;
  return Number(info.match(/^Pages:\s+(\d+)/m)[1]);
}

// The words of a PDF that reach into the right margin (a table wider than
// the page): each page's words whose right edge lies within `margin` points
// of the page's right edge or beyond it, as pdftotext places them.
export function pdfWordsInTheRightMargin(pdf, margin = 20) {
  const boxes = spawnSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8", maxBuffer: 1 << 28 }).stdout;
  const found = [];
  let width = Infinity;
  for (const line of boxes.split("\n")) {
    const page = line.match(/<page width="([\d.]+)"/);
    if (page) width = Number(page[1]);
    const word = line.match(/xMax="([\d.]+)"[^>]*>(.*)<\/word>/);
    if (word && Number(word[1]) > width - margin) found.push(word[2]);
  }
  return found;
}

// The text of each page, laid out as printed.
export function pdfPageTexts(pdf) {
  return Array.from({ length: pdfPages(pdf) }, (_, i) =>
    spawnSync("pdftotext", ["-layout", "-f", String(i + 1), "-l", String(i + 1), pdf, "-"], { encoding: "utf8" }).stdout);
}
