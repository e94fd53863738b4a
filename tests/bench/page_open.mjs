// Times how long headless Chromium takes to open a results page: from the
// request to the load event and two frames drawn after it, each time in a
// fresh tab. Prints the page's size and the median of RUNS openings.
//
// usage: node tests/bench/page_open.mjs PAGE [RUNS]   (RUNS defaults to 7)
// The page of the largest file: run the program on
//   python3 tests/bench/make_data.py 2000 499 data.csv
// with the answers data.csv, 2 and 95, then time its resultsX.html.
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { Browser } from "../summary/browser.mjs";

const page = path.resolve(process.argv[2]);
const runs = Number(process.argv[3] ?? 7);
const url = pathToFileURL(page).href;
const browser = await Browser.launch(process.env.CHROMIUM ?? "/usr/bin/chromium");
const times = [];
try {
  for (let run = 0; run < runs; ++run) {
    const tab = await browser.newPage(1300, 900);
    const start = process.hrtime.bigint();
    await tab.open(url);
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
    if (tab.errors.length > 0) throw new Error(tab.errors.join("; "));
    await tab.close();
  }
} finally {
  await browser.close();
}
times.sort((a, b) => a - b);
const median = times.length % 2 ? times[(times.length - 1) / 2] : (times[times.length / 2 - 1] + times[times.length / 2]) / 2;
console.log(`${path.basename(page)}: ${(fs.statSync(page).size / 1e6).toFixed(3)} MB, opened in ${median.toFixed(3)} s ` +
            `(median of ${runs}; ${times.map((t) => t.toFixed(3)).join(" ")})`);
