// Fitness for purpose in the browser. On every page the panel's script, run
// again with the panel as the program left it, writes exactly the rows the
// program wrote. On the pages of a few data files analysed without options,
// typing targets and costs into the panel shows the figures that the run of
// the same data file with the same --target and --costs wrote into
// resultsX.csv, to the digits shown, and the very rows that run's page holds;
// an entry that is no positive number is marked and taken as empty.
// Hostile variable names stay text in the panel and the section.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

// The rows of the fitness section as the page holds them now.
const readFitness = `(() => Array.from(document.querySelectorAll("#f tbody tr"), (tr) => ({
  html: tr.innerHTML, cells: Array.from(tr.cells, (td) => td.textContent) })))()`;

// On a page just opened: the script writes the program's rows again.
export async function checkScriptAgrees(name, tab, check) {
  const before = await tab.evaluate(readFitness);
  if (before.length === 0) return;
  await tab.evaluate("window.fitnessUpdate()");
  const after = await tab.evaluate(readFitness);
  const differing = before.filter((row, k) => row.html !== after[k].html);
  check(differing.length === 0, `${name}: the panel's script rewrites the fitness rows as ${JSON.stringify(differing.slice(0, 1))}`);
}

// The verdicts of the table as the page words them.
const verdictWords = {
  "κατάλληλη": "✓ κατάλληλη",
  "ακατάλληλη": "✗ ακατάλληλη",
  "αδιευκρίνιστη, κάτω από τον στόχο": "? αδιευκρίνιστη: κάτω από τον στόχο",
  "αδιευκρίνιστη, πάνω από τον στόχο": "? αδιευκρίνιστη: πάνω από τον στόχο",
  "κάτω από τον στόχο (χωρίς διάστημα)": "κάτω από τον στόχο, μόνο η εκτίμηση",
  "πάνω από τον στόχο (χωρίς διάστημα)": "πάνω από τον στόχο, μόνο η εκτίμηση",
};

// The table's first fitness column, found by its name (a larger design
// has two columns before it).
const firstOf = (header) => header.indexOf("Στόχος eu (%)");

// Types text into the panel's field as a user does: focus, select all, type.
async function type(tab, selector, text) {
  await tab.evaluate(`(() => { const e = document.querySelector(${JSON.stringify(selector)}); e.focus(); e.select(); })()`);
  if (text === "") await tab.send("Input.dispatchKeyEvent", { type: "keyDown", key: "Delete", code: "Delete", windowsVirtualKeyCode: 46 });
  else await tab.send("Input.insertText", { text });
}

// The numbers a cell of a split shows: "A", "A / B", "A (εξοικονόμηση B %)"
// or "A (+B %)".
function numbersOf(cell) {
  if (cell.includes(" / ")) return cell.split(" / ");
  const m = /^(\S+) \((?:εξοικονόμηση )?\+?(\S+)\u00A0%\)$/.exec(cell);
  return m ? [m[1], m[2]] : [cell];
}

const noSplitWords = {
  "δειγματοληπτική διασπορά 0": "χωρίς κατανομή: η δειγματοληπτική διασπορά είναι 0",
  "αναλυτική διασπορά 0": "χωρίς κατανομή: η αναλυτική διασπορά είναι 0",
  "διασπορές που δεν είναι αριθμοί": "χωρίς κατανομή: οι διασπορές δεν είναι αριθμοί",
};

export async function checkPanel({ browser, program, check, agrees, readTable, cases }) {
  for (const c of cases) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "fitness-page-"));
    try {
      fs.copyFileSync(c.data, path.join(dir, path.basename(c.data)));
      const stem = path.basename(c.data).replace(/\.[^.]*$/, "");
      const plain = spawnSync(program, ["-o", "plain", path.basename(c.data)], { cwd: dir });
      const fit = spawnSync(program, ["-o", "fit", ...c.options, path.basename(c.data)], { cwd: dir });
      check(plain.status === 0 && fit.status === 0, `${c.name}: the runs ended with ${plain.status} and ${fit.status}`);
      const table = readTable(path.join(dir, "fit", "resultsX.csv"));
      const tab = await browser.newPage(1300, 900);
      const fitUrl = pathToFileURL(path.join(dir, "fit", "resultsX.html")).href;
      await tab.open(fitUrl);
      const written = await tab.evaluate(readFitness);
      const url = pathToFileURL(path.join(dir, "plain", "resultsX.html")).href;
      await tab.open(url);
      await tab.click("#fp summary");  // opens the targets of the variables
      for (const [selector, text] of c.typed) await type(tab, selector, text);
      const shown = await tab.evaluate(readFitness);
      check(shown.length === table.length - 1 && shown.length > 0, `${c.name}: ${shown.length} rows`);
      check(shown.every((row, k) => row.html === written[k].html),
            `${c.name}: the typed panel shows ${JSON.stringify(shown.map((r) => r.cells))}, the run wrote ${JSON.stringify(written.map((r) => r.cells))}`);
      for (const [k, fields] of table.slice(1).entries()) {
        const cells = shown[k].cells.slice(3), f = fields.slice(firstOf(table[0])), where = `${c.name}, ${fields[1]}`;
        check(cells[0] === (f[0] === "" ? "—" : f[0]), `${where}: target ${cells[0]} for ${f[0]}`);
        check(f[1] === "" ? !Object.values(verdictWords).some((w) => cells[1].startsWith(w)) : cells[1].startsWith(verdictWords[f[1]]),
              `${where}: verdict ${cells[1]} for ${f[1]}`);
        check(agrees(cells[4], f[2], 3) && agrees(cells[6], f[3], 3), `${where}: shares ${cells[4]}, ${cells[6]}`);
        check(cells[5] === (f[4] === "ναι" ? "✓ ναι" : f[4] === "όχι" ? "✗ όχι" : "—"), `${where}: survey ${cells[5]}`);
        check(agrees(cells[8], f[5], 3), `${where}: today ${cells[8]} for ${f[5]}`);
        if (f[19] !== "") {
          check(cells[9] === noSplitWords[f[19]], `${where}: no split ${cells[9]} for ${f[19]}`);
          continue;
        }
        const splits = [[9, [f[6], f[7]]], [10, [f[8], f[9]]], [11, [f[10]]], [12, [f[11]]], [13, [f[12]]],
                        [14, [f[13], f[14]]], [15, [f[15], f[16]]], [16, [f[17]]], [17, [f[18]]]];
        for (const [cell, wanted] of splits)
          check(wanted.every((w) => w === "") ? cells[cell] === "—"
                : numbersOf(cells[cell]).length === wanted.length &&
                  numbersOf(cells[cell]).every((n, i) => agrees(n, wanted[i], 3)),
                `${where}: cell ${cell} shows ${cells[cell]} for ${wanted}`);
      }
      // A typed entry that is no positive number is marked and taken as empty.
      await type(tab, "#fp-cs", "-3");
      const marked = await tab.evaluate(`document.getElementById("fp-cs").getAttribute("aria-invalid")`);
      const costless = await tab.evaluate(readFitness);
      check(marked === "true" && costless.every((row) => row.cells[11] === "—"), `${c.name}: a cost of -3 is taken`);
      // Names stay text: no element, handler or script but the page's own.
      const inert = await tab.evaluate(`(() => ({
        foreign: document.querySelectorAll("#fp label *:not(span):not(input), #f td.nm *").length,
        handlers: Array.from(document.querySelectorAll("*")).filter((e) =>
          Array.from(e.attributes).some((a) => a.name.startsWith("on"))).length,
        names: Array.from(document.querySelectorAll("#fp label span.nm"), (s) => s.textContent) }))()`);
      check(inert.foreign === 0 && inert.handlers === 0, `${c.name}: names made elements ${JSON.stringify(inert)}`);
      check(JSON.stringify(inert.names) === JSON.stringify(table.slice(1).map((f) => f[1].replace(/^'/, ""))),
            `${c.name}: the panel's names ${JSON.stringify(inert.names)}`);
      check(tab.errors.length === 0, `${c.name}: ${tab.errors.join("; ")}`);
      check(tab.requests.every((r) => r === url || r === fitUrl), `${c.name}: requests ${tab.requests.join(", ")}`);
      await tab.close();
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
}

// A data file of hostile names over the example data's values: markup,
// handlers and quotes that must stay text.
export function hostileNames(file, example) {
  const lines = fs.readFileSync(example, "latin1").split(/\r?\n/).filter((l) => l !== "");
  lines[0] = "<b onclick=x>B</b>,\"><svg onload=x>,Cu',Site,";
  fs.writeFileSync(file, lines.join("\r\n") + "\r\n", "latin1");
}
