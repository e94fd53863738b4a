#!/usr/bin/env python3
"""The Windows program in a console window of its own, as a double click in
Explorer starts it: run under Wine in a pseudo-terminal, which Wine makes a
console that only this program is attached to.

- A data file name typed with letters that code page 737 lacks (the Greek
  ΐ of πρωτεΐνη.csv) opens the file of that name; at the end the window says
  where the results are, opens the results page and waits for Enter.
- On the way, the verdict names the results page the run is about to write.
- A data file name that names no file is asked again, and nothing created;
  the run-time error ending (here: a text in a cell of the data file typed
  next) waits for Enter before the window closes, so that its message can
  be read; Enter then ends the program with status 2.
- Data files dropped on the program (their full paths as its arguments, the
  working directory elsewhere), with Greek letters and blanks in their
  names and folders, are analysed each into its folder; the window then
  shows the summary lines, opens the page of a single data file, and waits
  for Enter. A data file whose run ends in the run-time error ending (a
  text in a cell: status 1, its line naming the cell) does not hold the
  window: the others are analysed, and the program waits once, at its end.

The results page is opened through the shell, which under Wine hands it to
the browser that Wine's registry names: the test names a script that notes
what it was given.

Usage: windows_console_test.py PROGRAM.exe EMULATOR [ARGS...]
"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

PROGRAM = os.path.abspath(sys.argv[1])
EMULATOR = sys.argv[2:]
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "example.csv")

# Wine's first start in a fresh prefix takes a while.
PATIENCE = 120


def flat(text):
    """The text without the terminal's control sequences and line breaks."""
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|[\r\n]", "", text)


def windows_path(path):
    """A path of this machine as the Windows program sees it (drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Console:
    """The program in a pseudo-terminal: what it shows, what is typed."""

    def __init__(self, folder, arguments=()):
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDEBUG="-all")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execvpe(EMULATOR[0], EMULATOR + [PROGRAM] + list(arguments), env)
        self.shown = b""
        self.status = None

    def read(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if not ready:
                continue
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return
            if not data:
                return
            self.shown += data

    def wait_for(self, text):
        """Waits until the console has shown text (its lines may be wrapped
        at the window's width)."""
        end = time.time() + PATIENCE
        while flat(text) not in flat(self.text()):
            if time.time() > end or self.ended():
                raise AssertionError("never shown: %r\n--- the console showed:\n%s" % (text, self.text()))
            self.read(0.5)

    def type(self, line):
        os.write(self.fd, line.encode() + b"\r")

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def exit_status(self):
        end = time.time() + PATIENCE
        while not self.ended():
            if time.time() > end:
                raise AssertionError("the program did not end\n--- the console showed:\n%s" % self.text())
            self.read(0.2)
        return self.status

    def text(self):
        return self.shown.decode("utf-8", "replace")


def typed_greek_name(folder):
    name = "πρωτεΐνη.csv"
    shutil.copyfile(EXAMPLE, os.path.join(folder, name))
    console = Console(folder)
    console.wait_for("ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER")
    console.type(name)
    console.wait_for("ΔΩΣΤΕ ΤΟΝ ΣΥΝΤΕΛΕΣΤΗ ΚΑΛΥΨΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER")
    console.type("2")
    console.wait_for("ΔΩΣΤΕ ΤΟ ΕΠΙΠΕΔΟ ΕΜΠΙΣΤΟΣΥΝΗΣ ΚΑΙ ΠΑΤΗΣΤΕ ENTER")
    console.type("95")
    console.wait_for("Η ΜΟΡΦΗ ΤΟΥ ΑΡΧΕΙΟΥ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΕΙΝΑΙ ΟΡΘΗ")
    console.wait_for("ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΘΑ ΓΡΑΦΤΟΥΝ ΣΤΗ ΣΕΛΙΔΑ " + windows_path(os.path.join(folder, "resultsX.html")))
    console.type("")
    console.wait_for("ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ " + windows_path(folder))
    waits_for_enter(console, 0)
    files = set(os.listdir(folder))
    assert {name, "resultsX.txt", "CuX.TXT", "ZnP.DAT"} <= files, files
    assert not any("?" in f for f in files), files
    pages = opened_pages()
    assert pages == [windows_path(os.path.join(folder, "resultsX.html"))], pages


def waits_for_enter(console, status):
    """The window waits for Enter, and then the program ends with status."""
    console.wait_for(".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΚΛΕΙΣΕΙ ΤΟ ΠΑΡΑΘΥΡΟ.....")
    console.read(2)
    assert not console.ended(), "the window closed before Enter:\n" + console.text()
    console.type("")
    assert console.exit_status() == status, console.text()


def dropped_data_file(folder):
    lab = os.path.join(folder, "lab data")
    os.mkdir(lab)
    name = "πρωτεΐνη.csv"
    shutil.copyfile(EXAMPLE, os.path.join(lab, name))
    elsewhere = os.path.join(folder, "elsewhere")
    os.mkdir(elsewhere)
    console = Console(elsewhere, [windows_path(os.path.join(lab, name))])
    results = os.path.join(lab, "πρωτεΐνη")
    console.wait_for(windows_path(os.path.join(lab, "πρωτε?νη.csv")) + ": ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ " +
                     windows_path(os.path.join(lab, "πρωτε?νη")))
    waits_for_enter(console, 0)
    assert {"resultsX.txt", "resultsX.html", "CuX.TXT", "ZnP.DAT"} <= set(os.listdir(results))
    assert os.listdir(elsewhere) == []
    pages = opened_pages()
    assert pages == [windows_path(os.path.join(results, "resultsX.html"))], pages


def dropped_data_files_one_failing(folder):
    with open(os.path.join(folder, "text.csv"), "w") as f:
        f.write("Cu,Site,\n10,1\n12,1\nAu,1\n16,1\n")
    shutil.copyfile(EXAMPLE, os.path.join(folder, "good.csv"))
    console = Console(folder, [windows_path(os.path.join(folder, n)) for n in ("text.csv", "good.csv")])
    console.wait_for("Run-time error: Bad real number in item 1 of list input")
    console.wait_for("text.csv: ΣΤΑΜΑΤΗΣΕ: ΣΦΑΛΜΑ ΔΕΔΟΜΕΝΩΝ ΣΤΗ ΓΡΑΜΜΗ 4, ΣΤΗΛΗ 1")
    console.wait_for("good.csv: ΤΑ ΑΠΟΤΕΛΕΣΜΑΤΑ ΕΙΝΑΙ ΣΤΟ ΦΑΚΕΛΟ")
    waits_for_enter(console, 1)
    assert flat(console.text()).count("ΠΑΤΗΣΤΕ ENTER") == 1, console.text()
    assert "resultsX.html" in os.listdir(os.path.join(folder, "good"))
    pages = opened_pages(0)
    assert pages == [], pages


def error_ending_waits_for_enter(folder):
    with open(os.path.join(folder, "text.csv"), "w") as f:
        f.write("Cu,Site,\n10,1\n12,1\nAu,1\n16,1\n")
    console = Console(folder)
    console.wait_for("ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER")
    console.type("missing.csv")
    console.wait_for("ΤΟ ΑΡΧΕΙΟ missing.csv ΔΕΝ ΥΠΑΡΧΕΙ")
    console.type("text.csv")
    console.type("2")
    console.type("95")
    console.wait_for("Run-time error: Bad real number in item 1 of list input")
    assert "missing.csv" not in os.listdir(folder), os.listdir(folder)
    console.wait_for(".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΚΛΕΙΣΕΙ ΤΟ ΠΑΡΑΘΥΡΟ.....")
    console.read(2)
    assert not console.ended(), "the window closed before Enter:\n" + console.text()
    console.type("")
    assert console.exit_status() == 2, console.text()


OPENED = os.path.join(tempfile.gettempdir(), "talvero-console-opened-%d" % os.getpid())


def opened_pages(expected=1):
    """The pages handed to the browser since the last look (the shell opens
    them on its own time: a few seconds are given for the expected ones)."""
    end = time.time() + 10
    while expected > 0 and not os.path.exists(OPENED) and time.time() < end:
        time.sleep(0.2)
    if not os.path.exists(OPENED):
        return []
    with open(OPENED, encoding="utf-8") as f:
        pages = [line.rstrip("\n") for line in f]
    os.remove(OPENED)
    # Wine hands the browser a file: URL of the page.
    return [windows_path(urllib.parse.unquote(p[len("file://"):]) if p.startswith("file://") else p)
            for p in pages]


def wine_registry(*arguments):
    subprocess.run(EMULATOR + ["reg"] + list(arguments), env=dict(os.environ, WINEDEBUG="-all"),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def main():
    # The browser that Wine's shell opens pages with: a script that notes
    # the page it is given.
    browser = os.path.join(tempfile.mkdtemp(prefix="talvero-browser-"), "browser")
    with open(browser, "w") as f:
        f.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % OPENED)
    os.chmod(browser, 0o755)
    key = "HKCU\\Software\\Wine\\WineBrowser"
    wine_registry("add", key, "/v", "Browsers", "/d", browser, "/f")
    try:
        for case in (typed_greek_name, error_ending_waits_for_enter, dropped_data_file,
                     dropped_data_files_one_failing):
            folder = tempfile.mkdtemp(prefix="talvero-console-")
            try:
                case(folder)
                print("ok", case.__name__)
            finally:
                shutil.rmtree(folder, ignore_errors=True)
    finally:
        wine_registry("delete", key, "/v", "Browsers", "/f")
        shutil.rmtree(os.path.dirname(browser), ignore_errors=True)


if __name__ == "__main__":
    main()
