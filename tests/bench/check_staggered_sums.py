#!/usr/bin/python3
"""An independent check of the sums of squares of the classical analysis,
above all in the staggered design (a site's first sample analysed twice,
its second once).

The script writes data files of its own (fixed seeds) with empty cells in
several patterns, runs the program on each (command line, no resamples), and
reads from each variable's report <name>X.TXT the number of sites and the
row of the three sums of squares. Its own figures come from the nested
linear model, sites / samples within sites / analyses within samples, fitted
by least squares in exact rational arithmetic: the residual sum of squares
of a model is the Schur complement of y'y in the Gram matrix of its design
columns and y, and the sequential sums of squares are the drops of the
residual sum of squares as the sites' and then the samples' columns join
the model (the last one, that of the analyses, is the full model's
residual). The values are taken as the program reads them, 32-bit floats.

Which values a variable is analysed on follows the program's rule for
empty cells: a site with two or more empty cells of the variable is left
out; when the sites with exactly one empty cell outnumber the complete
ones, the variable is analysed in the staggered design on those sites
(their three values) and on the complete ones (their first three values:
sample 1 twice, sample 2's first analysis); otherwise in the balanced
design on the complete sites, and with fewer than two of those it is not
analysed and gets no report. Most data files hold variables of both designs.

The program's figures are printed with six decimals: a figure agrees when
|program - own| <= 1e-5 |own| + 5e-7. The values lie on binary grids and
the site levels vary much more than the values within a site, so that the
program's 32-bit sums lose less than that.

usage: tests/bench/check_staggered_sums.py [PROGRAM]   (default build/talvero4a_gr)
Exits 1 when a figure differs, a run fails or a report is missing.
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/talvero4a_gr")

SUMS_ROW = "Άθροισμα τετραγώνων".encode("cp1253")
SITES_ROW = "Αριθμός θέσεων".encode("cp1253")


def as_float32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


# --- least squares in exact arithmetic ---------------------------------------

def residual_ss(columns, y):
    """The residual sum of squares of y after its least-squares fit on the
    columns (each a dict row -> Fraction, sparse): symmetric Gaussian
    elimination of the Gram matrix of [columns | y], last column first (few
    fill-ins for nested indicator columns); a column that depends on the
    earlier ones leaves a zero pivot and is skipped."""
    k = len(columns)
    vectors = columns + [{r: v for r, v in enumerate(y)}]
    gram = [dict() for _ in range(k + 1)]
    for a in range(k + 1):
        for b in range(a, k + 1):
            va, vb = vectors[a], vectors[b]
            if len(va) > len(vb):
                va, vb = vb, va
            s = sum((v * vb[r] for r, v in va.items() if r in vb), Fraction(0))
            if s:
                gram[a][b] = s
                gram[b][a] = s
    for p in range(k - 1, -1, -1):
        pivot = gram[p].get(p, Fraction(0))
        row = {c: v for c, v in gram[p].items() if c < p or c == k}
        if pivot == 0:
            continue
        for a, va in row.items():
            factor = va / pivot
            target = gram[a]
            for b, vb in row.items():
                value = target.get(b, Fraction(0)) - factor * vb
                if value:
                    target[b] = value
                else:
                    target.pop(b, None)
        for a in row:
            gram[a].pop(p, None)
    return gram[k].get(k, Fraction(0))


def sequential_sums(sites):
    """Sequential sums of squares (sites, samples within sites, analyses
    within samples) of sites given as lists of samples, each a list of its
    values."""
    y, site_of, sample_of = [], [], []
    samples = 0
    for i, site in enumerate(sites):
        for sample in site:
            for value in sample:
                y.append(value)
                site_of.append(i)
                sample_of.append(samples)
            samples += 1
    rows = range(len(y))
    ones = [{r: Fraction(1) for r in rows}]
    # An indicator for every site and every sample: the intercept and each
    # site's first sample make some of them dependent, which the fit skips.
    site_columns = [{r: Fraction(1) for r in rows if site_of[r] == i} for i in range(len(sites))]
    sample_columns = [{r: Fraction(1) for r in rows if sample_of[r] == j} for j in range(samples)]
    mean_only = residual_ss(ones, y)
    with_sites = residual_ss(ones + site_columns, y)
    full = residual_ss(ones + site_columns + sample_columns, y)
    return mean_only - with_sites, with_sites - full, full


# --- data sets ----------------------------------------------------------------

class Variable:
    def __init__(self, name, values, gaps):
        self.name = name
        self.values = values  # per site, its four values (floats)
        self.gaps = gaps      # per site, the rows (0..3) left empty

    def design(self):
        """The sites the program analyses the variable on, each as its samples'
        values (exact), and whether the design is staggered."""
        one = sum(1 for g in self.gaps if len(g) == 1)
        complete = sum(1 for g in self.gaps if not g)
        staggered = one > complete
        sites = []
        for values, gaps in zip(self.values, self.gaps):
            v = [Fraction(as_float32(x)) for x in values]
            if not gaps:
                sites.append([[v[0], v[1]], [v[2]]] if staggered else [[v[0], v[1]], [v[2], v[3]]])
            elif staggered and len(gaps) == 1:
                first = [v[r] for r in (0, 1) if r not in gaps]
                second = [v[r] for r in (2, 3) if r not in gaps]
                sites.append([first, second])
        return sites, staggered


def quantise(x, step):
    return round(x / step) * step


def simulate(rnd, n, level, s_t, s_s, s_a, step):
    """n sites of four values: normal site, sample and analysis effects, on a
    grid of the given (binary) step."""
    sites = []
    for _ in range(n):
        site = level + rnd.gauss(0, s_t)
        values = []
        for _sample in range(2):
            sample = site + rnd.gauss(0, s_s)
            values += [quantise(sample + rnd.gauss(0, s_a), step) for _ in range(2)]
        sites.append(values)
    return sites


def gap_pattern(rnd, n, one, two, positions):
    """Empty rows per site: `one` sites with one empty row (taken from the
    positions), `two` sites with two, the rest complete, in random order."""
    gaps = [[rnd.choice(positions)] for _ in range(one)] + \
           [sorted(rnd.sample(range(4), 2)) for _ in range(two)] + [[] for _ in range(n - one - two)]
    rnd.shuffle(gaps)
    return gaps


SECOND = [2, 3]        # the second sample lost an analysis
FIRST = [0, 1]         # the first sample lost one: the samples swap
ANY = [0, 1, 2, 3]


def data_sets():
    """(name, variables) of every data file: Cu and Pb staggered, Zn complete,
    Ni with more complete sites than sites with one empty cell, As with as
    many of each (balanced, as the former do not outnumber the latter)."""
    sets = []
    worked = [[10, 12, 15, 0], [20, 21, 25, 0], [30, 33, 29, 0]]
    sets.append(("worked-example", [Variable("Cu", worked, [[3], [3], [3]])]))
    cases = [
        # name, sites, level, s_t, s_s, s_a, step, (one, two, positions) for Cu and for Pb
        ("two-sites", 2, 50, 10, 1, 2, 1 / 64, (2, 0, SECOND), (2, 0, FIRST)),
        ("two-sites-swapped", 2, 8, 3, 0.5, 0.5, 1 / 1024, (2, 0, FIRST), (2, 0, ANY)),
        ("five-sites-any-row", 5, 120, 30, 4, 2, 1 / 32, (5, 0, ANY), (4, 0, ANY)),
        ("eight-sites-mixed", 8, 35, 8, 1, 1.5, 1 / 128, (5, 0, ANY), (5, 1, FIRST)),
        ("twelve-with-two-gaps", 14, 60, 12, 3, 1, 1 / 64, (7, 2, ANY), (8, 3, SECOND)),
        ("small-values", 20, 3, 1, 0.25, 0.2, 1 / 8192, (12, 0, ANY), (15, 2, ANY)),
        ("large-values", 20, 2000, 300, 40, 25, 1 / 16, (11, 0, ANY), (20, 0, FIRST)),
        ("forty-three-value-sites", 40, 200, 40, 5, 3, 1 / 64, (40, 0, ANY), (30, 5, ANY)),
        ("forty-barely-staggered", 40, 75, 15, 2, 2, 1 / 128, (21, 0, ANY), (20, 1, ANY)),
        ("negative-values", 30, 2, 3, 0.4, 0.3, 1 / 4096, (25, 1, ANY), (18, 0, SECOND)),
        ("no-sampling-variance", 15, 40, 10, 0, 1.5, 1 / 128, (10, 0, ANY), (15, 0, ANY)),
        ("sampling-dominates", 25, 500, 120, 30, 1, 1 / 32, (14, 3, ANY), (25, 0, ANY)),
        ("three-sites-first-sample-short", 3, 15, 5, 1, 0.5, 1 / 512, (3, 0, FIRST), (2, 0, SECOND)),
    ]
    for k, (name, n, level, s_t, s_s, s_a, step, cu, pb) in enumerate(cases):
        rnd = random.Random(7001 + k)
        variables = [Variable("Cu", simulate(rnd, n, level, s_t, s_s, s_a, step), gap_pattern(rnd, n, *cu)),
                     Variable("Pb", simulate(rnd, n, level / 2, s_t / 2, s_s, s_a, step),
                              gap_pattern(rnd, n, *pb)),
                     Variable("Zn", simulate(rnd, n, level * 2, s_t * 2, s_s, s_a, step), [[] for _ in range(n)])]
        if n >= 5:
            one = (n - 1) // 2  # fewer than the complete sites
            variables.append(Variable("Ni", simulate(rnd, n, level, s_t, s_s, s_a, step),
                                      gap_pattern(rnd, n, one, 0, ANY)))
        if n % 2 == 0:
            variables.append(Variable("As", simulate(rnd, n, level, s_t, s_s, s_a, step),
                                      gap_pattern(rnd, n, n // 2, 0, ANY)))
        sets.append((name, variables))
    # Every analysis of a single value at one site: y11 = y12 leaves no
    # analytical sum of squares.
    rnd = random.Random(7100)
    same = [[a, a, b, c] for a, b, c in ((quantise(rnd.gauss(20, 5), 1 / 8), quantise(rnd.gauss(20, 5), 1 / 8),
                                         quantise(rnd.gauss(20, 5), 1 / 8)) for _ in range(6))]
    sets.append(("equal-first-analyses", [Variable("Cu", same, [[3]] * 6)]))
    return sets


def write_data_file(path, variables):
    n = len(variables[0].values)
    with open(path, "w", newline="") as f:
        f.write(",".join(v.name for v in variables) + ",SITE,\r\n")
        for i in range(n):
            for r in range(4):
                fields = ["" if r in v.gaps[i] else repr(float(v.values[i][r])) for v in variables]
                f.write(",".join(fields) + f",{i + 1}\r\n")


# --- the program's figures ------------------------------------------------------

def report_figures(path):
    """The number of sites and the classical sums of squares of a report."""
    lines = open(path, "rb").read().split(b"\r\n")
    sites = next(int(line.split(b'"')[-1]) for line in lines if line.startswith(SITES_ROW))
    sums = next(line for line in lines if line.startswith(SUMS_ROW))
    return sites, [float(x) for x in sums.split(b'"')[1:4]]


def agrees(got, want):
    return abs(got - want) <= 1e-5 * abs(want) + 5e-7


def main():
    failures = []
    rows = []
    work = tempfile.mkdtemp()
    try:
        for name, variables in data_sets():
            data = os.path.join(work, name + ".csv")
            write_data_file(data, variables)
            out = os.path.join(work, name)
            run = subprocess.run([program, "--resamples", "0", "-o", out, data],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            if run.returncode != 0:
                failures.append(f"{name}: exit status {run.returncode}: {run.stderr.decode(errors='replace')}")
                continue
            for v in variables:
                sites, staggered = v.design()
                own = [float(s) for s in sequential_sums(sites)]
                report = os.path.join(out, v.name + "X.TXT")
                if len(sites) < 2:
                    # Too few sites: the variable is not analysed and has no report.
                    if os.path.exists(report):
                        failures.append(f"{name} {v.name}: a report of {len(sites)} site(s)")
                    rows.append((name, v.name, "none", len(sites), None, None, None, None, True))
                    continue
                if not os.path.exists(report):
                    failures.append(f"{name} {v.name}: no report")
                    continue
                n, got = report_figures(report)
                ok = n == len(sites) and all(agrees(g, w) for g, w in zip(got, own))
                worst = max(abs(g - w) / abs(w) if w else abs(g) for g, w in zip(got, own))
                rows.append((name, v.name, "staggered" if staggered else "balanced", len(sites), n,
                             own, got, worst, ok))
                if not ok:
                    failures.append(f"{name} {v.name}: sites {n} for {len(sites)}, sums {got} for {own}")
    finally:
        shutil.rmtree(work)

    print(f"{'data set':32} {'var':3} {'design':9} {'sites':>5}  {'SS sites':>16} {'SS samples':>14} "
          f"{'SS analyses':>14}  {'rel. diff':>9}")
    for name, var, design, n, n_got, own, got, worst, ok in rows:
        if own is None:
            print(f"{name:32} {var:3} {design:9} {n:5}  not analysed, no report{'' if ok else '  DIFFERS'}")
            continue
        print(f"{name:32} {var:3} {design:9} {n:5}  {own[0]:16.6f} {own[1]:14.6f} {own[2]:14.6f}  "
              f"{worst:9.1e}{'' if ok else '  DIFFERS'}")
    for failure in failures:
        print("DIFFERS:", failure)
    staggered = sum(1 for r in rows if r[2] == "staggered")
    print(f"{len(rows)} variables checked ({staggered} staggered), {len(failures)} differ")
    sys.exit(1 if failures or staggered < 12 else 0)


if __name__ == "__main__":
    main()
