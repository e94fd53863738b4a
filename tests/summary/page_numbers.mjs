// The page's rounding rule written again, apart from the page's script and
// from the program, by exact integer arithmetic on the value of the double
// (a float is exact as one): significant digits but never fewer than the
// integer part's, half away from zero, a decimal comma; NaN —, ∞, -∞, 0.
// And the table of floats and their texts that the program's rule and the
// page script's rule must both give (fixtures/page_numbers.txt).
import fs from "node:fs";

const f64 = new Float64Array(1), bits64 = new BigUint64Array(f64.buffer);

// The digits of x > 0 without trailing zeros, and the place of the first
// (x = 0.d1d2... x 10^(exponent + 1)).
function exactDecimal(x) {
  f64[0] = x;
  const bits = bits64[0], biased = Number((bits >> 52n) & 0x7FFn);
  const m = (bits & ((1n << 52n) - 1n)) | (biased > 0 ? 1n << 52n : 0n);
  const e = Math.max(biased, 1) - 1075;  // x = m x 2^e
  const [n, scale] = e >= 0 ? [m << BigInt(e), 0] : [m * 5n ** BigInt(-e), -e];
  const digits = n.toString();
  return { digits: digits.replace(/0+$/, ""), exponent: digits.length - 1 - scale };
}

export function referenceNumber(v, digits) {
  if (Number.isNaN(v)) return "—";
  if (!Number.isFinite(v)) return v > 0 ? "∞" : "-∞";
  if (v === 0) return "0";
  const exact = exactDecimal(Math.abs(v));
  let exponent = exact.exponent, keep = Math.max(digits, exponent + 1);
  let kept = exact.digits.slice(0, keep).padEnd(keep, "0");
  if (exact.digits.length > keep && exact.digits[keep] >= "5") {
    let up = (BigInt(kept) + 1n).toString();
    if (up.length > keep) {
      exponent += 1;
      keep = Math.max(digits, exponent + 1);
      up = up.padEnd(keep, "0").slice(0, keep);
    }
    kept = up;
  }
  let text;
  if (exponent < 0) {
    text = "0," + "0".repeat(-exponent - 1) + kept;
  } else {
    const fraction = kept.slice(exponent + 1);
    text = kept.slice(0, exponent + 1) + (fraction ? "," + fraction : "");
  }
  return (v < 0 ? "-" : "") + text;
}

// The lines of the table: the float, the digits (0: the shortest form) and
// the text.
export function readNumberTable(file) {
  const special = { nan: NaN, inf: Infinity, "-inf": -Infinity };
  return fs.readFileSync(file, "utf8").split("\n").filter((l) => l && !l.startsWith("#")).map((line) => {
    const [written, digits, text] = line.split("\t");
    return { v: written in special ? special[written] : Math.fround(Number(written)), digits: Number(digits), text };
  });
}
