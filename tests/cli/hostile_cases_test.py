# SPDX-License-Identifier: GPL-3.0-or-later
"""Hostile inputs of the command line, one table: each case's parameter file
has the same SHA-256 before and after, its exit status and standard error
line are the ones given, every text output is valid UTF-8, and what the case
is about holds (a value that does not count changes nothing, a fault is named,
an alfa of 0 or less is refused, numbers show what is used). Then the paths
with a byte that is not UTF-8, the progress line on a terminal (a pty) and a
SIGKILL that leaves no temporary name behind."""
import hashlib
import json
import os
from pathlib import Path
import pty
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

CLI = os.path.abspath(os.environ["MODALSYNTH_CLI"])
SHIPPED = Path(os.environ["MODALSYNTH_SHIPPED_FILE"]).read_text(encoding="utf-8")


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def run(args, cwd=None):
    return subprocess.run([CLI, *args], capture_output=True, cwd=cwd)


def with_lines(text, section, lines):
    """The parameter text with `lines` added at the end of `section`."""
    head, marker, tail = text.partition(f"[{section}]\n")
    if not marker:
        return text + f"\n[{section}]\n" + "".join(line + "\n" for line in lines)
    return head + marker + "".join(line + "\n" for line in lines) + tail


def replaced(text, key, value):
    return re.sub(rf"^{key}=.*$", f"{key}={value}", text, flags=re.M)


DESIGN = lambda *lines: with_lines(SHIPPED, "Design", list(lines))  # noqa: E731

# name, parameter text, arguments, exit status, a text standard error holds
# (or None for an empty one), a text standard output holds (or None).
CASES = [
    ("c1_beyond_float_binomial", DESIGN("c1=1e39"), ["coefficients", "10"], 0, None,
     "alfa=10.00000 Ke=5.00000 b2=0.01000 b1=0.20000"),
    ("c2_beyond_float_binomial", DESIGN("c2=3.5e38", "c1=-1e39"), ["coefficients", "10"], 0, None, None),
    ("c2_beyond_float_butterworth", DESIGN("form=butterworth", "c2=3.5e38"), ["coefficients", "10"], 0, None, None),
    ("custom_c2_beyond_float", DESIGN("form=custom", "c2=3.5e38"), ["coefficients", "10"], 2,
     "[Design] c2=3.5e38", None),
    ("custom_at_the_stability_edge", DESIGN("form=custom", "c2=1", "c1=1.0000001"), ["coefficients", "10"], 0,
     "слишком близка к границе устойчивости", "alfa=10.00000 Ke=5.00000 b2=0.01000 b1=0.20000"),
    ("x1_beyond_float", replaced(SHIPPED, "x1", "1e39"), ["coefficients", "10"], 2, "[Data] x1=1e39", None),
    ("Kf_beyond_float", replaced(SHIPPED, "Kf", "-1e39"), ["sweep"], 2, "[Data] Kf=-1e39", None),
    ("a2_zero_margins", replaced(SHIPPED, "a2", "0"), ["margins"], 2, "Ни одна alfa не рассчитана", None),
    ("a2_zero_forms", replaced(SHIPPED, "a2", "0"), ["forms"], 2, "деление на ноль", None),
    ("Ku_zero_margins", replaced(SHIPPED, "Ku", "0"), ["margins"], 2, "Ku=0", None),
    ("Ku_zero_sweep", replaced(SHIPPED, "Ku", "0"), ["sweep"], 2, "Floating point division by zero.", None),
    ("tfinite_zero_sweep", replaced(SHIPPED, "tfinite", "0"), ["sweep"], 0, "tfinite=0", None),
    ("tfinite_negative_forms", replaced(SHIPPED, "tfinite", "-5"), ["forms"], 0, "tfinite=-5", None),
    ("tfinite_zero_response", replaced(SHIPPED, "tfinite", "0"), ["response", "13"], 0, "tfinite=0", None),
    ("alfa_negative_response", SHIPPED, ["response", "-5"], 1, "alfa должна быть больше 0", None),
    ("alfa_zero_response", SHIPPED, ["response", "0"], 1, "alfa должна быть больше 0", None),
    ("spread_almost_100", SHIPPED, ["--spread", "99.99999", "--samples", "0", "response", "13"], 0, None,
     "Разброс ±99.99999 %"),
    ("spread_20_keeps_one_decimal", SHIPPED, ["--spread", "20", "--samples", "0", "response", "13"], 0, None,
     "Разброс ±20.0 %"),
    ("seed_beyond_64_bits", SHIPPED, ["--spread", "10", "--seed", "18446744073709551616", "response", "13"], 64,
     "от 0 до 18446744073709551615", None),
    ("command_not_utf8", SHIPPED, ["\udcff\n"], 64, "неизвестная команда «\\xFF\\x0A»", None),
]


class HostileCases(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())

    def tearDown(self):
        shutil.rmtree(self.folder)

    def test_table(self):
        for name, text, args, status, err, out in CASES:
            with self.subTest(case=name):
                params = self.folder / (name + ".txt")
                params.write_text(text, encoding="utf-8")
                before = sha256(params)
                result = run(["--params", str(params), *[os.fsencode(a) for a in args]])
                self.assertEqual(sha256(params), before)
                self.assertEqual(result.returncode, status, result.stderr.decode("utf-8", "replace"))
                stderr = result.stderr.decode("utf-8")  # valid UTF-8, or this raises
                stdout = result.stdout.decode("utf-8")
                if err is None:
                    self.assertEqual(stderr, "")
                else:
                    self.assertIn(err, stderr)
                if out is not None:
                    self.assertIn(out, stdout)

    def test_a_value_that_does_not_count_changes_nothing(self):
        plain = self.folder / "plain.txt"
        plain.write_text(SHIPPED, encoding="utf-8")
        for lines in (["c1=1e39"], ["c2=3.5e38"], ["c1=-1e39"], ["form=itae", "c2=1e39"]):
            with self.subTest(lines=lines):
                hostile = self.folder / "hostile.txt"
                hostile.write_text(DESIGN(*lines), encoding="utf-8")
                form = [line for line in lines if line.startswith("form=")]
                base = self.folder / "base.txt"
                base.write_text(DESIGN(*form) if form else SHIPPED, encoding="utf-8")
                for args in (["coefficients", "10"], ["response", "13"]):
                    expected = run(["--params", str(base), *args])
                    got = run(["--params", str(hostile), *args])
                    self.assertEqual(got.returncode, 0, got.stderr.decode())
                    self.assertEqual(got.stdout, expected.stdout)

    def test_the_overflow_line_names_the_file(self):
        params = self.folder / "x.txt"
        params.write_text(replaced(SHIPPED, "u0", "1e39"), encoding="utf-8")
        result = run(["--params", str(params), "coefficients", "10"])
        self.assertEqual(result.returncode, 2)
        self.assertIn(f"[Data] u0=1e39 в файле «{params}»", result.stderr.decode())
        self.assertIn("Floating point overflow.", result.stderr.decode())

    def test_report_refuses_alfa_not_above_0_and_writes_nothing(self):
        params = self.folder / "p.txt"
        params.write_text(SHIPPED, encoding="utf-8")
        html = self.folder / "r.html"
        html.write_bytes(b"old")
        result = run(["--params", str(params), "--html", str(html), "report", "-5"])
        self.assertEqual(result.returncode, 1)
        self.assertIn("alfa должна быть больше 0 (дано -5)", result.stderr.decode())
        self.assertEqual(html.read_bytes(), b"old")

    def test_spread_minus_zero_is_zero(self):
        params = self.folder / "p.txt"
        params.write_text(SHIPPED, encoding="utf-8")
        out = self.folder / "r.json"
        result = run(["--params", str(params), "--json", str(out), "--spread", "-0", "--samples", "0",
                      "response", "13"])
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn(b'"percent": 0.0', out.read_bytes())
        self.assertNotIn(b"-0.0", out.read_bytes())

    def test_worst_cases_show_the_plant_values_used(self):
        params = self.folder / "p.txt"
        params.write_text(SHIPPED, encoding="utf-8")
        out = self.folder / "r.json"
        result = run(["--params", str(params), "--json", str(out), "--spread", "99.99999", "--samples", "0",
                      "response", "13"])
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        spread = json.loads(out.read_text())["spread"]
        # The corner of the least a2 is 0.01·(1 − 0.9999999) as a 32-bit value: shown with its digits, not 0.000000.
        self.assertNotIn("a2=0.000000", result.stdout.decode())
        self.assertIn("a2=1e-09", result.stdout.decode())
        self.assertEqual(spread["percent"], 99.99999)


class PathsNotUtf8(unittest.TestCase):
    """A parameter file in a folder whose name holds the byte 0xFF."""

    def setUp(self):
        self.root = Path(tempfile.mkdtemp())
        self.folder = os.path.join(os.fsencode(self.root), b"dir\xff")
        os.mkdir(self.folder)
        self.params = os.path.join(self.folder, b"p.txt")
        with open(self.params, "wb") as file:
            file.write(SHIPPED.replace("Ku=2", "Ku=2.5").encode("utf-8"))

    def tearDown(self):
        shutil.rmtree(self.root)

    def check(self, cwd, params):
        before = sha256(self.params)
        json_out = os.path.join(self.folder, b"r.json")
        html_out = os.path.join(self.folder, b"r.html")
        for args, out in (([b"--json", json_out, b"response", b"13"], json_out),
                          ([b"--html", html_out, b"report", b"13"], html_out)):
            result = subprocess.run([CLI, b"--params", params, *args], capture_output=True, cwd=cwd)
            self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace"))
            with open(out, "rb") as file:
                text = file.read().decode("utf-8")  # valid UTF-8, or this raises
            if out == json_out:
                self.assertTrue(json.loads(text)["parameter_file"].endswith("dir\\xFF/p.txt"))
                self.assertEqual(json.loads(text)["parameters"]["Ku"], 2.5)  # the file was read
            else:
                self.assertIn("dir\\xFF/p.txt", text)
                # The parameter table's row of Ku with the file's value.
                self.assertRegex(text, r"<tr><td>Data</td><td>Ku</td>.*?<td>2\.5</td></tr>")
        self.assertEqual(sha256(self.params), before)

    def test_absolute_path(self):
        self.check(None, self.params)

    def test_relative_path(self):
        self.check(os.fsencode(self.root), b"dir\xff/p.txt")


class SizeZeroFiles(unittest.TestCase):
    def test_proc_file_is_read_to_its_end(self):
        # /proc/self/status reports size 0; the report's SHA-256 line shows it was read.
        folder = Path(tempfile.mkdtemp())
        try:
            html = folder / "r.html"
            result = run(["--params", "/proc/self/status", "--html", str(html), "report"])
            self.assertEqual(result.returncode, 0, result.stderr.decode())
            self.assertNotIn("файла нет", html.read_text(encoding="utf-8"))
        finally:
            shutil.rmtree(folder)


def long_sweep(folder, tfinite, alfastep="0.1"):
    """The shipped file with 100 alfa values (alfastep 0.1) of tfinite seconds each."""
    params = folder / "long.txt"
    text = replaced(replaced(SHIPPED, "tfinite", str(tfinite)), "alfastep", alfastep)
    params.write_text(text, encoding="utf-8")
    return params


class Progress(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())

    def tearDown(self):
        shutil.rmtree(self.folder)

    def run_on_pty(self, args, until=None, seconds=120):
        """Runs with standard error on a terminal (a pty) and standard output
        in a pipe; what the terminal got, and the exit status (None when
        stopped with SIGTERM once `until` was seen)."""
        master, slave = pty.openpty()
        process = subprocess.Popen([CLI, *args], stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        seen = b""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 1)
            if not ready:
                if process.poll() is not None:
                    break
                continue
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
            if until is not None and until in seen:
                process.send_signal(signal.SIGTERM)
                break
        process.communicate()
        os.close(master)
        return seen.decode("utf-8"), process.returncode

    def test_a_sweep_on_a_terminal_shows_its_progress(self):
        params = long_sweep(self.folder, tfinite=500)
        seen, status = self.run_on_pty(["--params", str(params), "sweep"])
        self.assertEqual(status, 0)
        self.assertRegex(seen, r"\rРасчетов: \d+/100 \(\d+ %\), прошло \d+:\d\d, осталось")
        self.assertIn("\r\x1b[KВнимание", seen)  # erased before the next line

    def test_without_a_terminal_nothing_is_shown(self):
        params = long_sweep(self.folder, tfinite=500)
        result = run(["--params", str(params), "sweep"])
        self.assertEqual(result.returncode, 0)
        self.assertNotIn("Расчетов".encode(), result.stderr)
        self.assertNotIn(b"\r", result.stderr)

    def test_margins_forms_and_spread_show_progress(self):
        params = long_sweep(self.folder, tfinite=500)
        for args in (["margins"], ["forms"], ["--spread", "10", "--samples", "100", "response", "13"]):
            with self.subTest(args=args):
                seen, status = self.run_on_pty(["--params", str(params), *args])
                self.assertEqual(status, 0)
                self.assertIn("Расчетов: ", seen)

    def test_a_run_estimated_over_10_minutes_says_so_first(self):
        params = long_sweep(self.folder, tfinite=2000000, alfastep="0.001")
        seen, status = self.run_on_pty(["--params", str(params), "sweep"], until="мин".encode())
        self.assertTrue(seen.startswith("Предупреждение: по оценке расчет займет около "), seen[:200])


class SigkillLeavesNoName(unittest.TestCase):
    def test_killed_during_a_sweep(self):
        folder = Path(tempfile.mkdtemp())
        try:
            params = long_sweep(folder, tfinite=5000)
            csv = folder / "points.csv"
            csv.write_bytes(b"old")
            process = subprocess.Popen([CLI, "--params", str(params), "--csv", str(csv), "sweep"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
            process.send_signal(signal.SIGKILL)
            process.wait()
            self.assertEqual(process.returncode, -signal.SIGKILL)
            self.assertEqual(sorted(p.name for p in folder.iterdir()), ["long.txt", "points.csv"])
            self.assertEqual(csv.read_bytes(), b"old")
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()
