# SPDX-License-Identifier: GPL-3.0-or-later
"""The report command: its PDF and HTML read back with the standard tools
hold the sweep's log lines, the optimum's coefficients, the metrics and the
poles with the digits of `response --json`, the parameter file byte for byte
and the design's JSON; its errors and statuses are the other commands'."""
import hashlib
import json
import os
from pathlib import Path
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import report_reading as rr  # noqa: E402

CLI = os.environ["MODALSYNTH_CLI"]
SHIPPED = os.environ["MODALSYNTH_SHIPPED_FILE"]


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


class ShippedFileReport(unittest.TestCase):
    """One report of the shipped file at its optimum, and the same design from
    the sweep and response commands."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.params = os.path.join(cls.folder, "modalsynth.txt")
        shutil.copyfile(SHIPPED, cls.params)
        cls.pdf = os.path.join(cls.folder, "report.pdf")
        cls.html = os.path.join(cls.folder, "report.html")
        cls.result = run("--params", cls.params, "--pdf", cls.pdf, "--html", cls.html, "report")
        sweep_json = os.path.join(cls.folder, "sweep.json")
        cls.sweep = run("--params", cls.params, "--json", sweep_json, "sweep")
        cls.sweep_json = json.loads(Path(sweep_json).read_text())
        response_json = os.path.join(cls.folder, "response.json")
        alfa = repr(cls.sweep_json["optimum"]["alfa"])
        run("--params", cls.params, "--json", response_json, "--saturate", "--spread", "10", "response", alfa)
        cls.response_bytes = Path(response_json).read_bytes()
        cls.response = json.loads(cls.response_bytes)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_exits_0_with_the_sweeps_log_on_standard_output(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr.decode())
        self.assertEqual(self.result.stdout, self.sweep.stdout)

    def expect_numbers(self, text):
        shown = rr.squeezed(text)
        for line in self.sweep.stdout.decode().splitlines():
            with self.subTest(log_line=line):
                self.assertTrue(rr.squeezed(line) in shown, line)
        for number in rr.design_numbers(self.response):
            with self.subTest(number=number):
                self.assertTrue(number in shown, number)
        self.assertIn(hashlib.sha256(Path(self.params).read_bytes()).hexdigest(), shown)
        self.assertIn(os.path.abspath(self.params), shown)

    def test_pdf_text_holds_the_log_lines_coefficients_metrics_and_poles(self):
        self.expect_numbers(rr.pdf_text(self.pdf))

    def test_pdf_has_the_title_author_and_several_pages(self):
        info = rr.pdf_info(self.pdf)
        self.assertEqual(info["Title"], rr.TITLE)
        self.assertGreaterEqual(int(info["Pages"]), 2)
        self.assertIn("A4", info["Page size"])
        self.assertIn("<dc:creator>", rr.pdf_metadata(self.pdf))

    def test_pdf_attaches_the_parameter_file_and_the_design_json(self):
        attached = rr.pdf_attachments(self.pdf)
        self.assertEqual(attached["modalsynth.txt"], Path(self.params).read_bytes())
        self.assertEqual(attached["design.json"], self.response_bytes)

    def test_every_pdf_page_renders_and_none_is_blank(self):
        pages = rr.rendered_pages(self.pdf)
        self.assertGreaterEqual(len(pages), 2)
        for number, pixels in enumerate(pages, 1):
            with self.subTest(page=number):
                self.assertLess(min(pixels), 128)

    def test_pdf_within_2_mb_and_html_within_1_mb(self):
        self.assertLessEqual(os.path.getsize(self.pdf), 2 * 1024 * 1024)
        self.assertLessEqual(os.path.getsize(self.html), 1024 * 1024)

    def test_html_parses_strictly_refers_to_nothing_outside_and_holds_the_same_numbers(self):
        data = Path(self.html).read_bytes()
        tree = rr.parsed_html(data)
        self.assertEqual(tree.get("lang"), "ru")
        self.assertEqual(tree.find("head/meta").get("charset"), "utf-8")
        self.assertEqual(tree.find("head/title").text, rr.TITLE)
        self.assertIn(b"@media print", data)
        self.assertEqual(rr.external_references(tree), [])
        # The sweep, the response, the pole map, the Bode chart, the margins
        # along alfa, the clipped loop, the spread's envelope and the pole
        # patterns at their u0 limit.
        self.assertEqual(len([e for e in tree.iter() if isinstance(e.tag, str) and e.tag.endswith("svg")]), 8)
        self.expect_numbers(rr.html_text(tree))


class ReportCases(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.params = os.path.join(self.folder, "modalsynth.txt")
        shutil.copyfile(SHIPPED, self.params)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_a_given_alfa_is_the_design_reported(self):
        result = run("--params", self.params, "--html", self.path("r.html"), "report", "7.25")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        run("--params", self.params, "--json", self.path("r.json"), "--saturate", "--spread", "10", "response", "7.25")
        text = rr.squeezed(rr.html_text(rr.parsed_html(Path(self.path("r.html")).read_bytes())))
        self.assertIn("alfa = 7.25 1/с (задана)", text)
        for number in rr.design_numbers(json.loads(Path(self.path("r.json")).read_text())):
            with self.subTest(number=number):
                self.assertTrue(number in text, number)

    def test_without_an_optimum_the_report_holds_the_sweep_and_says_so(self):
        text = Path(self.params).read_text().replace("alfa2=15", "alfa2=5")  # nothing swept
        Path(self.params).write_text(text)
        result = run("--params", self.params, "--pdf", self.path("r.pdf"), "--html", self.path("r.html"), "report")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        for shown in (rr.pdf_text(self.path("r.pdf")), rr.html_text(rr.parsed_html(Path(self.path("r.html")).read_bytes()))):
            self.assertIn("отчет содержит только перебор", rr.squeezed(shown))
        self.assertEqual(set(rr.pdf_attachments(self.path("r.pdf"))), {"modalsynth.txt"})

    def test_a_pole_pattern_is_named_with_its_shape_and_its_key_in_the_parameter_table(self):
        Path(self.params).write_text(Path(SHIPPED).read_text() + "\n[Design]\nform=butterworth\n")
        result = run("--params", self.params, "--html", self.path("r.html"), "report", "10")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = rr.squeezed(rr.html_text(rr.parsed_html(Path(self.path("r.html")).read_bytes())))
        # Butterworth: s^3 + 2s^2 + 2s + 1, slowest roots at -1/2 ± j·sqrt(3)/2, so w = 2·alfa.
        for shown in ("Распределение полюсов: Баттерворта", "c2 = 2.0000, c1 = 2.0000", "σ = 0.5000",
                      "Для alfa = 10: ω = 20.0000 1/с"):
            with self.subTest(shown=shown):
                self.assertIn(shown, text)
        self.assertGreaterEqual(text.count("butterworth"), 2)  # the parameter table's value and the section

    def test_markup_characters_in_the_path_and_unread_values_are_shown_as_text(self):
        folder = self.path("a&b <c>")
        os.mkdir(folder)
        params = os.path.join(folder, "modalsynth.txt")
        Path(params).write_text(Path(SHIPPED).read_text().replace("x1=1", "x1=1 ; не число"))
        result = run("--params", params, "--html", self.path("r.html"), "report", "9")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        warning = result.stderr.decode().splitlines()[0]
        text = rr.squeezed(rr.html_text(rr.parsed_html(Path(self.path("r.html")).read_bytes())))
        self.assertIn(os.path.abspath(params), text)
        self.assertIn(rr.squeezed(warning), text)

    def test_the_pdf_text_keeps_letter_pairs_a_font_could_join(self):
        # "ff", "fi", "fl" drawn as ligatures would read back as one character each.
        folder = self.path("offfile-flow")
        os.mkdir(folder)
        params = os.path.join(folder, "modalsynth.txt")
        shutil.copyfile(SHIPPED, params)
        result = run("--params", params, "--pdf", self.path("r.pdf"), "report", "9")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = rr.pdf_text(self.path("r.pdf"))
        self.assertIn(os.path.abspath(params), text)
        self.assertIn("tfinite", text)

    def test_usage_errors_exit_64_and_write_nothing(self):
        for args in (["report"], ["--csv", self.path("x.csv"), "--pdf", self.path("r.pdf"), "report"],
                     ["--pdf", self.path("r.pdf"), "report", "5", "6"], ["--pdf", self.path("r.pdf"), "sweep"],
                     ["--pdf", self.path("r.pdf"), "--pdf", self.path("s.pdf"), "report"],
                     ["--pdf", self.path("r.pdf"), "--html", self.path("r.pdf"), "report"],
                     ["--pdf", self.params, "report"]):
            with self.subTest(args=args):
                result = run("--params", self.params, *args)
                self.assertEqual(result.returncode, 64, result.stderr.decode())
                self.assertEqual(sorted(os.listdir(self.folder)), ["modalsynth.txt"])
        self.assertEqual(Path(self.params).read_bytes(), Path(SHIPPED).read_bytes())

    def test_a_typed_alfa_that_is_no_number_is_the_message_with_status_1(self):
        result = run("--params", self.params, "--pdf", self.path("r.pdf"), "report", "abc")
        self.assertEqual(result.returncode, 1)
        self.assertIn("Надо указать степень устойчивости", result.stderr.decode())
        self.assertFalse(os.path.exists(self.path("r.pdf")))

    def test_a_folder_that_cannot_be_written_is_an_error_with_status_2(self):
        result = run("--params", self.params, "--pdf", self.path("missing/r.pdf"), "report")
        self.assertEqual(result.returncode, 2)
        self.assertIn("missing/r.pdf", result.stderr.decode())

    def test_an_existing_report_is_replaced_whole(self):
        Path(self.path("r.html")).write_text("old")
        result = run("--params", self.params, "--html", self.path("r.html"), "report", "9")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(Path(self.path("r.html")).read_bytes().startswith(b"<!DOCTYPE html>"))
        self.assertEqual(sorted(os.listdir(self.folder)), ["modalsynth.txt", "r.html"])


if __name__ == "__main__":
    unittest.main()
