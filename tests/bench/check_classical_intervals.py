#!/usr/bin/python3
"""An independent check of the classical intervals and k_nu of the results
table: every end-to-end fixture that leaves resultsX.csv is run again, each
variable's mean squares are formed from the values of its work file
ANOV.TXT in double precision, and the intervals of the variances and k_nu
are computed here with SciPy's quantiles (Debian's python3-scipy), turned
into expanded relative uncertainties with the table's coverage factor and
classical mean, and compared with the table's figures.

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


def intervals(values, p):
    """The classical intervals of the sampling, analytical and measurement
    variances, nu_eff and k_nu of one variable's values (four a site)."""
    n = len(values)
    batch = [((a + b) / 2, (c + d) / 2) for a, b, c, d in values]
    ms_s = sum(2 * (b1 - (b1 + b2) / 2) ** 2 + 2 * (b2 - (b1 + b2) / 2) ** 2 for b1, b2 in batch) / n
    ms_a = sum((a - b[0]) ** 2 + (bb - b[0]) ** 2 + (c - b[1]) ** 2 + (d - b[1]) ** 2
               for (a, bb, c, d), b in zip(values, batch)) / (2 * n)
    a = (1 - p / 100) / 2
    nu_s, nu_a, w = n, 2 * n, 0.5
    chi = lambda q, nu: stats.chi2.ppf(q, nu)
    g_s, h_s = 1 - nu_s / chi(1 - a, nu_s), nu_s / chi(a, nu_s) - 1
    g_a, h_a = 1 - nu_a / chi(1 - a, nu_a), nu_a / chi(a, nu_a) - 1
    f1, f2 = stats.f.ppf(1 - a, nu_s, nu_a), stats.f.ppf(a, nu_s, nu_a)
    g12 = ((f1 - 1) ** 2 - g_s ** 2 * f1 ** 2 - h_a ** 2) / f1
    h12 = ((1 - f2) ** 2 - h_s ** 2 * f2 ** 2 - g_a ** 2) / f2
    ws, wa = w * ms_s, w * ms_a
    clip = lambda x: max(x, 0.0)
    d, s = ws - wa, ws + wa
    sampling = (clip(d - math.sqrt(g_s ** 2 * ws ** 2 + h_a ** 2 * wa ** 2 + g12 * w * w * ms_s * ms_a)),
                clip(d + math.sqrt(h_s ** 2 * ws ** 2 + g_a ** 2 * wa ** 2 + h12 * w * w * ms_s * ms_a)))
    analytical = (nu_a * ms_a / chi(1 - a, nu_a), nu_a * ms_a / chi(a, nu_a))
    measurement = (s - math.sqrt(g_s ** 2 * ws ** 2 + g_a ** 2 * wa ** 2),
                   s + math.sqrt(h_s ** 2 * ws ** 2 + h_a ** 2 * wa ** 2))
    nu_eff = s * s / (ws ** 2 / nu_s + wa ** 2 / nu_a) if s > 0 else math.nan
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
            subprocess.run([program], cwd=work, stdin=console, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        table = open(os.path.join(work, "resultsX.csv"), encoding="utf-8-sig", newline="").read().split("\r\n")[1:-1]
        lines = open(os.path.join(work, "ANOV.TXT"), "rb").read().split(b"\r\n")
    finally:
        shutil.rmtree(work)
    checked = 0
    at = 0
    for f in csv.reader(table, delimiter=";"):
        sites = int(f[2])
        values = [[float(x) for x in lines[at + 1 + i].split()] for i in range(sites)]
        at += 1 + sites
        cf, p, ybar = number(f[35]), number(f[36]), number(f[4])
        if sites < 2 or not all(math.isfinite(v) for s in values for v in s) or not (0 < p < 100):
            continue
        if not math.isfinite(ybar) or ybar == 0:
            continue
        mine = intervals(values, p)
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
        if os.path.exists(expected):
            n = check_fixture(name, failures)
            total += n
            print(f"{name}: {n} variables checked")
    for failure in failures:
        print("DIFFERS:", failure)
    print(f"{total} variables checked, {len(failures)} figures differ")
    sys.exit(1 if failures or total < 20 else 0)


if __name__ == "__main__":
    main()
