#!/usr/bin/python3
"""An independent check of the classical intervals and k_nu of the results
table: every end-to-end fixture that leaves resultsX.csv is run again, each
variable's mean squares are formed from the values of its work file
ANOV.TXT in double precision, and the intervals of the variances and k_nu
are computed here with SciPy's quantiles (Debian's python3-scipy), turned
into expanded relative uncertainties with the table's coverage factor and
classical mean, and compared with the table's figures.

A variable with empty cells (the null 1* in the work file) is taken on the
sites of its design: when its sites with one value missing outnumber its
complete sites, the staggered design on both (the sample with two values
first; a complete site gives its first three values), else the balanced
design on its complete sites.

usage: tests/bench/check_classical_intervals.py [PROGRAM]   (default build/talvero4a_gr)
"""
import csv
import math
import os
import shutil
import subprocess
import sys
import tempfile

from scipy import stats

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "e2e", "fixtures")
program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/talvero4a_gr")


def number(field):
    return {"": None, "inf": math.inf, "-inf": -math.inf}.get(field, None) if field in ("", "inf", "-inf") \
        else float(field.replace(",", "."))


def mean_squares(values):
    """MS_S, MS_A, their degrees of freedom and the weights of the balanced
    design (four values a site)."""
    n = len(values)
    batch = [((a + b) / 2, (c + d) / 2) for a, b, c, d in values]
    ms_s = sum(2 * (b1 - (b1 + b2) / 2) ** 2 + 2 * (b2 - (b1 + b2) / 2) ** 2 for b1, b2 in batch) / n
    ms_a = sum((a - b[0]) ** 2 + (bb - b[0]) ** 2 + (c - b[1]) ** 2 + (d - b[1]) ** 2
               for (a, bb, c, d), b in zip(values, batch)) / (2 * n)
    return ms_s, ms_a, n, 2 * n, 0.5, 0.5, 0.5


def staggered_mean_squares(values):
    """The same for the staggered design (y11, y12, y21 a site): sampling
    variance 3/4 (MS_S - MS_A), measurement 3/4 MS_S + 1/4 MS_A."""
    n = len(values)
    ms_s = sum(2 / 3 * ((a + b) / 2 - c) ** 2 for a, b, c in values) / n
    ms_a = sum((a - b) ** 2 / 2 for a, b, c in values) / n
    return ms_s, ms_a, n, n, 0.75, 0.75, 0.25


def design_values(records):
    """The values a variable is analysed on, and whether in the staggered
    design, from its sites' records (None for a missing value)."""
    complete = [r for r in records if None not in r]
    single = [r for r in records if r.count(None) == 1]
    if len(single) <= len(complete):
        return complete, False
    values = [r[:3] for r in complete]
    for r in single:
        gap = r.index(None)
        twice, once = (r[2:], r[:2]) if gap < 2 else (r[:2], r[2:])
        values.append(twice + [x for x in once if x is not None])
    return values, True


def intervals(values, p, staggered=False):
    """The classical intervals of the sampling, analytical and measurement
    variances, nu_eff and k_nu of one variable's values."""
    ms_s, ms_a, nu_s, nu_a, w, w_a, w_a_sum = (staggered_mean_squares if staggered else mean_squares)(values)
    a = (1 - p / 100) / 2
    chi = lambda q, nu: stats.chi2.ppf(q, nu)
    g_s, h_s = 1 - nu_s / chi(1 - a, nu_s), nu_s / chi(a, nu_s) - 1
    g_a, h_a = 1 - nu_a / chi(1 - a, nu_a), nu_a / chi(a, nu_a) - 1
    f1, f2 = stats.f.ppf(1 - a, nu_s, nu_a), stats.f.ppf(a, nu_s, nu_a)
    g12 = ((f1 - 1) ** 2 - g_s ** 2 * f1 ** 2 - h_a ** 2) / f1
    h12 = ((1 - f2) ** 2 - h_s ** 2 * f2 ** 2 - g_a ** 2) / f2
    ws, wa, wm = w * ms_s, w_a * ms_a, w_a_sum * ms_a
    clip = lambda x: max(x, 0.0)
    d, s = ws - wa, ws + wm
    sampling = (clip(d - math.sqrt(g_s ** 2 * ws ** 2 + h_a ** 2 * wa ** 2 + g12 * w * w_a * ms_s * ms_a)),
                clip(d + math.sqrt(h_s ** 2 * ws ** 2 + g_a ** 2 * wa ** 2 + h12 * w * w_a * ms_s * ms_a)))
    analytical = (nu_a * ms_a / chi(1 - a, nu_a), nu_a * ms_a / chi(a, nu_a))
    measurement = (s - math.sqrt(g_s ** 2 * ws ** 2 + g_a ** 2 * wm ** 2),
                   s + math.sqrt(h_s ** 2 * ws ** 2 + h_a ** 2 * wm ** 2))
    nu_eff = s * s / (ws ** 2 / nu_s + wm ** 2 / nu_a) if s > 0 else math.nan
    return {"measurement": measurement, "sampling": sampling, "analytical": analytical,
            "nu_eff": nu_eff, "k_nu": stats.t.ppf(1 - a, nu_eff) if s > 0 else math.nan}


def check_fixture(name, failures):
    fixture = os.path.join(fixtures, name)
    work = tempfile.mkdtemp()
    try:
        given = os.path.join(fixture, "given")
        if os.path.isdir(given):
            for f in os.listdir(given):
                shutil.copy(os.path.join(given, f), work)
        with open(os.path.join(fixture, "console.in"), "rb") as console:
            shown = subprocess.run([program], cwd=work, stdin=console, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL).stdout
        # The run's sites, from the console's count (code page 737).
        count = "Ο ΑΡΙΘΜΟΣ ΘΕΣΕΩΝ ΜΕ ΔΙΠΛΑ ΔΕΙΓΜΑΤΑ ΕΙΝΑΙ:".encode("cp737")
        nsample = int(shown[shown.index(count) + len(count):].split(b"\r\n")[0])
        table = open(os.path.join(work, "resultsX.csv"), encoding="utf-8-sig", newline="").read().split("\r\n")[1:-1]
        lines = open(os.path.join(work, "ANOV.TXT"), "rb").read().split(b"\r\n")
    finally:
        shutil.rmtree(work)
    checked = 0
    for f in csv.reader(table, delimiter=";"):
        # The variable's block of the work file: its name, then a record a site.
        at = (int(f[0]) - 1) * (nsample + 1)
        records = [[None if x == b"1*" else float(x) for x in lines[at + 1 + i].split()] for i in range(nsample)]
        values, staggered = design_values(records)
        sites = len(values)
        if sites != int(f[2]):
            failures.append(f"{name}, row {f[0]}: {sites} sites for the table's {f[2]}")
            continue
        cf, p, ybar = number(f[35]), number(f[36]), number(f[4])
        if sites < 2 or not all(math.isfinite(v) for s in values for v in s) or not (0 < p < 100):
            continue
        if not math.isfinite(ybar) or ybar == 0:
            continue
        mine = intervals(values, p, staggered)
        figures = [("measurement", 9, lambda v: math.sqrt(v) * cf * 100 / ybar),
                   ("sampling", 19, lambda v: math.sqrt(v) * cf * 100 / ybar),
                   ("analytical", 27, lambda v: math.sqrt(v) * cf * 100 / ybar)]
        for level, column, relative in figures:
            for k in (0, 1):
                field = f[column + k]
                if field == "":
                    continue  # no interval: a variance of 0
                got, want = number(field), relative(mine[level][k])
                if abs(got - want) > 2e-5 * abs(want) + 2e-6:
                    failures.append(f"{name}, row {f[0]}, {level} {'lower upper'.split()[k]}: {got} for {want:.6f}")
        if f[12] != "":
            for got, want, what in ((number(f[12]), mine["k_nu"], "k_nu"), (number(f[31]), mine["nu_eff"], "nu_eff")):
                if abs(got - want) > 2e-5 * abs(want) + 2e-6:
                    failures.append(f"{name}, row {f[0]}, {what}: {got} for {want:.6f}")
        checked += 1
    return checked


def main():
    failures = []
    total = 0
    for name in sorted(os.listdir(fixtures)):
        expected = os.path.join(fixtures, name, "expected", "files", "resultsX.csv")
        # A data file named like the table is refused and left as it was.
        given = os.path.join(fixtures, name, "given", "resultsX.csv")
        if os.path.exists(expected) and not os.path.exists(given):
            n = check_fixture(name, failures)
            total += n
            print(f"{name}: {n} variables checked")
    for failure in failures:
        print("DIFFERS:", failure)
    print(f"{total} variables checked, {len(failures)} figures differ")
    sys.exit(1 if failures or total < 20 else 0)


if __name__ == "__main__":
    main()
