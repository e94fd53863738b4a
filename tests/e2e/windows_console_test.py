#!/usr/bin/env python3
"""The Windows program in a console window of its own, as a double click in
Explorer starts it: run under Wine in a pseudo-terminal, which Wine makes a
console that only this program is attached to.

- A data file name typed with letters that code page 737 lacks (the Greek
  ΐ of πρωτεΐνη.csv) opens the file of that name.
- The run-time error ending waits for Enter before the window closes, so
  that its message can be read; Enter then ends the program with status 2.

Usage: windows_console_test.py PROGRAM.exe EMULATOR [ARGS...]
"""
import os
import pty
import select
import shutil
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
EMULATOR = sys.argv[2:]
EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", "example.csv")

# Wine's first start in a fresh prefix takes a while.
PATIENCE = 120


class Console:
    """The program in a pseudo-terminal: what it shows, what is typed."""

    def __init__(self, folder):
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDEBUG="-all")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execvpe(EMULATOR[0], EMULATOR + [PROGRAM], env)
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
        end = time.time() + PATIENCE
        while text.encode() not in self.shown:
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
    console.type("")
    assert console.exit_status() == 0, console.text()
    files = set(os.listdir(folder))
    assert {name, "resultsX.txt", "CuX.TXT", "ZnP.DAT"} <= files, files
    assert not any("?" in f for f in files), files


def error_ending_waits_for_enter(folder):
    console = Console(folder)
    console.wait_for("ΔΩΣΤΕ ΤΟ ΑΡΧΕΙΟ ΤΩΝ ΔΕΔΟΜΕΝΩΝ ΚΑΙ ΠΑΤΗΣΤΕ ENTER")
    console.type("missing.csv")
    console.type("2")
    console.type("95")
    console.wait_for("Run-time error: End of file")
    console.wait_for(".....ΠΑΤΗΣΤΕ ENTER ΓΙΑ ΝΑ ΚΛΕΙΣΕΙ ΤΟ ΠΑΡΑΘΥΡΟ.....")
    console.read(2)
    assert not console.ended(), "the window closed before Enter:\n" + console.text()
    console.type("")
    assert console.exit_status() == 2, console.text()


def main():
    for case in (typed_greek_name, error_ending_waits_for_enter):
        folder = tempfile.mkdtemp(prefix="talvero-console-")
        try:
            case(folder)
            print("ok", case.__name__)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
