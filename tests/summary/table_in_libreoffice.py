#!/usr/bin/env python3
"""resultsX.csv as LibreOffice Calc imports it.

The program runs on end-to-end fixtures (one of names that a spreadsheet
would read as numbers, dates, times, truth values and formulas, one of
figures that are not numbers), and headless LibreOffice (Debian's
libreoffice-calc-nogui) imports each results table as a double click would
with the Greek (1032) and with the English (1033) regional settings: UTF-8,
semicolons, "detect special numbers" on, quoted fields not forced to text.
Every text cell (the header, the names, the marks) must stay text in both;
in the Greek import every figure must be a number (a figure that is NaN, inf
or -inf stays text, as it is no number).

usage: table_in_libreoffice.py PROGRAM FIXTURE_DIR...
Exits 77 (skipped) when LibreOffice is not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIPPED = 77
TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
TEXT_COLUMNS = (1, 37)  # the name and the marks
FIGURE_COLUMNS = (0, 2, *range(3, 37), 38)  # the numbers of a row


def import_tables(soffice, tables, locale, out, profile):
    """Each table converted by LibreOffice's CSV import into a flat ODF
    spreadsheet: the rows, each a list of (type, text) per cell."""
    options = "59,34,76,1,,%d,false,true" % locale
    subprocess.run([soffice, "-env:UserInstallation=file://" + profile, "--headless",
                    "--infilter=CSV:" + options, "--convert-to", "fods", "--outdir", out, *tables],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    imported = []
    for table in tables:
        name = os.path.splitext(os.path.basename(table))[0] + ".fods"
        rows = []
        for row in ET.parse(os.path.join(out, name)).iter("{%s}table-row" % TABLE):
            cells = []
            for cell in row.findall("{%s}table-cell" % TABLE):
                repeat = int(cell.get("{%s}number-columns-repeated" % TABLE, "1"))
                kind = cell.get("{%s}value-type" % OFFICE)
                text = "\n".join(p.strip() for p in "".join(cell.itertext()).strip().split("\n"))
                cells += [(kind, text)] * min(repeat, 64)
            rows.append(cells)
        imported.append(rows)
    return imported


def fields(table):
    with open(table, encoding="utf-8-sig", newline="") as f:
        return [line.split(";") for line in f.read().split("\r\n")[:-1]]


def main():
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        print("SKIP: LibreOffice is not installed")
        return SKIPPED
    program, fixtures = os.path.abspath(sys.argv[1]), sys.argv[2:]
    failures = checks = 0

    def check(condition, what):
        nonlocal failures, checks
        checks += 1
        if not condition:
            failures += 1
            print("FAILED: " + what)

    with tempfile.TemporaryDirectory() as work:
        tables = []
        for fixture in fixtures:
            run = os.path.join(work, os.path.basename(fixture))
            shutil.copytree(os.path.join(fixture, "given"), run)
            with open(os.path.join(fixture, "console.in"), "rb") as answers:
                subprocess.run([program], cwd=run, stdin=answers, stdout=subprocess.DEVNULL, check=True)
            tables.append(os.path.join(work, os.path.basename(fixture) + ".csv"))
            shutil.copy(os.path.join(run, "resultsX.csv"), tables[-1])
        for locale in (1032, 1033):
            out = os.path.join(work, "out%d" % locale)
            for table, rows in zip(tables, import_tables(soffice, tables, locale, out, os.path.join(work, "profile"))):
                where = "%s, import %d" % (os.path.basename(table), locale)
                written = fields(table)
                check(len(rows) >= len(written), "%s: %d rows for %d" % (where, len(rows), len(written)))
                check(all(kind == "string" for kind, _ in rows[0][:len(written[0])]), "%s: the header" % where)
                for r, line in enumerate(written[1:], start=1):
                    cells = rows[r] + [(None, "")] * (len(line) - len(rows[r]))
                    for c in TEXT_COLUMNS:
                        kind, text = cells[c]
                        check(line[c] == "" or kind == "string",
                              "%s, row %d, column %d: %s read as %s (%s)" % (where, r, c, line[c], kind, text))
                    if locale != 1032:
                        continue
                    for c in FIGURE_COLUMNS:
                        kind, text = cells[c]
                        number = line[c] not in ("", "NaN", "inf", "-inf")
                        check(kind == ("float" if number else "string" if line[c] else None),
                              "%s, row %d, column %d: %s read as %s (%s)" % (where, r, c, line[c], kind, text))
    print("%d checks, %d failed" % (checks, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
