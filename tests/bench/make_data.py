#!/usr/bin/env python3
"""Writes a data file for timing whole runs: SITES sites x VARIABLES variables.

Each variable has log-normal site levels; every site has two samples with 5 %
sampling noise and two analyses of each with 2 % analytical noise (with
--design JxK, J samples of K analyses each, in the order of the rows of a
site: sample 1's analyses, then sample 2's, ...); 1 % of the values are
outliers (three times the value). Values have five significant
digits; lines end with CR LF. The same arguments always give the same file.
With --semicolons the file is written as a spreadsheet with Greek regional
settings saves it: semicolons between the fields, decimal commas, no comma
after the site-number column; it holds the same table as the comma file.
With --empty 1 % of the values, chosen at random, are left empty (missing
values); the others are those of the file without it.

usage: make_data.py SITES VARIABLES OUTPUT [--semicolons] [--empty] [--design JxK]
"""
import random
import sys


def main():
    sites, variables, output = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    semicolons = "--semicolons" in sys.argv[4:]
    empty = "--empty" in sys.argv[4:]
    samples, analyses = 2, 2
    if "--design" in sys.argv[4:]:
        design = sys.argv[sys.argv.index("--design") + 1]
        samples, analyses = (int(n) for n in design.split("x"))
    rnd = random.Random(sites * 1000003 + variables)
    gaps = random.Random(sites * 7919 + variables)
    levels = [rnd.uniform(0.0, 6.0) for _ in range(variables)]
    rows = []
    header = ",".join("V%03d" % (j + 1) for j in range(variables)) + ",Site,"
    rows.append(header)
    for i in range(1, sites + 1):
        site = [rnd.lognormvariate(levels[j], 0.5) for j in range(variables)]
        for _sample in range(samples):
            sample = [v * (1.0 + rnd.gauss(0.0, 0.05)) for v in site]
            for _analysis in range(analyses):
                values = []
                for v in sample:
                    x = v * (1.0 + rnd.gauss(0.0, 0.02))
                    if rnd.random() < 0.01:
                        x *= 3.0
                    values.append("" if empty and gaps.random() < 0.01 else "%.5g" % x)
                values.append(str(i))
                rows.append(",".join(values))
    text = "\r\n".join(rows) + "\r\n"
    if semicolons:
        text = text.replace(",\r\n", "\r\n", 1)
        text = text.translate(str.maketrans({",": ";", ".": ","}))
    with open(output, "w", newline="") as out:
        out.write(text)


if __name__ == "__main__":
    main()
