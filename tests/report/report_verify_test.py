# SPDX-License-Identifier: GPL-3.0-or-later
"""verify: a report handed in as it was written passes (PDF and HTML), one
with a number edited or an attachment replaced fails naming what differs,
one without attachments or that is no report is an error; one line per
report on standard output."""
import base64
import hashlib
import json
import os
from pathlib import Path
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import report_reading as rr  # noqa: E402

CLI = os.environ["MODALSYNTH_CLI"]
SHIPPED = os.environ["MODALSYNTH_SHIPPED_FILE"]
HEADER = "файл;итог;чисел;не совпадает;студент;группа;вариант"


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


def attachment_link(html, name):
    """The match of the attachment's link: its base64 text and its printed hash."""
    return re.search(r'<a download="' + re.escape(name) + r'" href="data:[^;"]*;base64,([A-Za-z0-9+/=]*)">[^<]*</a>, '
                     r'SHA-256 <code>([0-9a-f]*)</code>', html)


class VerifyReports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.params = os.path.join(cls.folder, "вариант 7.txt")
        Path(cls.params).write_text(Path(SHIPPED).read_text() + "\n[Report]\ngroup=АУ-21\n")
        cls.pdf = os.path.join(cls.folder, "report.pdf")
        cls.html = os.path.join(cls.folder, "report.html")
        written = run("--params", cls.params, "--pdf", cls.pdf, "--html", cls.html, "--student", "Петров; П.",
                      "--variant", "7", "report")
        assert written.returncode == 0, written.stderr.decode()
        cls.html_text = Path(cls.html).read_text()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        Path(path).write_text(text)
        return path

    def verify(self, *files):
        result = run("verify", *files)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[0], HEADER)
        self.assertEqual(len(lines), 1 + len(files), lines)
        return result, [line.split(";") for line in lines[1:]], result.stderr.decode()

    def test_an_untouched_report_passes_in_both_formats(self):
        for path in (self.pdf, self.html):
            with self.subTest(path=path):
                result, rows, err = self.verify(path)
                self.assertEqual(result.returncode, 0, err)
                file, outcome, numbers, differences = rows[0][:4]
                self.assertEqual((file, outcome, differences), (path, "совпадает", "0"))
                # The sweep table alone has four numbers a row.
                self.assertGreater(int(numbers), 4 * self.html_text.count("<tr><td>"))
                self.assertIn("совпадают", err)

    def test_the_table_line_has_the_title_blocks_fields_quoted_where_needed(self):
        for path in (self.pdf, self.html):
            with self.subTest(path=path):
                out = run("verify", path).stdout.decode().splitlines()[1]
                self.assertTrue(out.endswith(';"Петров; П.";АУ-21;7'), out)

    def test_an_edited_number_of_the_html_fails_naming_it(self):
        # The overshoot of the metrics table, one digit up.
        row = re.search(r"<tr><td>Перерегулирование</td><td>(\d+\.\d\d)</td>", self.html_text)
        shown = row.group(1)
        edited = f"{float(shown) + 0.01:.2f}"
        path = self.write("edited.html", self.html_text.replace(row.group(0), row.group(0).replace(shown, edited)))
        result, rows, err = self.verify(path)
        self.assertEqual(result.returncode, 1, err)
        self.assertEqual(rows[0][1:4], ["не совпадает", rows[0][2], "1"])
        self.assertIn("Таблица", err)
        self.assertIn(f"строка «Перерегулирование»: в отчете {edited}, при пересчете {shown}", err)

    def test_a_replaced_attachment_fails_on_its_hash_and_its_numbers(self):
        link = attachment_link(self.html_text, "вариант 7.txt")
        original = base64.b64decode(link.group(1)).decode()
        self.assertEqual(original, Path(self.params).read_text())
        other = re.sub(r"(?m)^u0=.*$", "u0=25", original) if re.search(r"(?m)^u0=", original) else original + "\n[Plant]\nu0=25\n"
        encoded = base64.b64encode(other.encode()).decode()
        digest = hashlib.sha256(other.encode()).hexdigest()
        replaced = link.group(0).replace(link.group(1), encoded)
        # The list's own line: the hash printed beside the attachment against the attachment's.
        listed = f"вложение «вариант 7.txt»: SHA-256 в отчете {link.group(2)}, у вложения {digest}"
        cases = (("replaced.html", self.html_text.replace(link.group(0), replaced), [listed]),
                 # The list's hash made to fit: the title block's still tells.
                 ("replaced-hash.html", self.html_text.replace(link.group(0), replaced.replace(link.group(2), digest)),
                  ["титульный лист"]))
        for name, text, named in cases:
            with self.subTest(name=name):
                result, rows, err = self.verify(self.write(name, text))
                self.assertEqual(result.returncode, 1, err)
                self.assertEqual(rows[0][1], "не совпадает")
                for word in named:
                    self.assertIn(word, err)
                self.assertIn("при пересчете", err)  # u0 is in the report's numbers

    def test_a_report_without_attachments_or_no_report_is_status_2(self):
        start = self.html_text.index('<div class="attachments">')
        end = self.html_text.index("</div>", start) + len("</div>")
        cases = (("bare.html", self.html_text[:start] + self.html_text[end:], "нет вложений", "в файле нет вложений"),
                 ("notes.txt", "просто текст\n", "ошибка", "не отчет"),
                 ("broken.pdf", "%PDF-1.4\nобрывок\n", "ошибка", "pdf"))
        for name, text, outcome, reason in cases:
            with self.subTest(name=name):
                result, rows, err = self.verify(self.write(name, text))
                self.assertEqual(result.returncode, 2, err)
                self.assertEqual(rows[0][1], outcome)
                self.assertIn(reason, err.lower() if reason == "pdf" else err)
        missing = run("verify", os.path.join(self.folder, "нет такого.pdf"))
        self.assertEqual(missing.returncode, 2)
        self.assertIn("не открывается", missing.stderr.decode())

    def test_many_reports_give_a_line_each_and_the_worst_status(self):
        row = re.search(r"<tr><td>umax</td><td>(\d+\.\d+)</td>", self.html_text)
        edited = self.write("umax.html", self.html_text.replace(row.group(0), row.group(0).replace(row.group(1), "1.00000")))
        result, rows, err = self.verify(self.pdf, edited, self.html)
        self.assertEqual(result.returncode, 1, err)
        self.assertEqual([r[1] for r in rows], ["совпадает", "не совпадает", "совпадает"])

    def test_the_designs_pattern_and_settings_come_from_its_json(self):
        pdf = os.path.join(self.folder, "butterworth.pdf")
        written = run("--params", self.params, "--pdf", pdf, "--form", "butterworth", "--saturate", "--spread", "15",
                      "--samples", "12", "--seed", "4", "report", "9.5")
        self.assertEqual(written.returncode, 0, written.stderr.decode())
        self.assertIn("design.json", rr.pdf_attachments(pdf))
        result, rows, err = self.verify(pdf)
        self.assertEqual(result.returncode, 0, err)

    def test_the_stored_designs_stand_in_the_report_and_pass_over_in_verify(self):
        designs = self.write("designs.json", json.dumps({"stored_designs": [
            {"name": "Мой вариант", "form": "binomial", "c2": 3, "c1": 3, "alfa": 9.5, "visible": True, "e": 0.31234,
             "umax": 7.25, "overshoot_percent": 4.5, "settling_time_5": 0.61, "true_degree_of_stability": 8.4,
             "design_poles": [[-9.5, 0]], "true_poles": [[-9.1, 0]], "y": [[0, 0], [0.5, 0.9], [2, 1]],
             "u": [[0, 0], [0.5, 7], [2, 0.5]]}]}))
        pdf = os.path.join(self.folder, "designs.pdf")
        html = os.path.join(self.folder, "designs.html")
        written = run("--params", self.params, "--pdf", pdf, "--html", html, "--designs", designs, "report")
        self.assertEqual(written.returncode, 0, written.stderr.decode())
        text = rr.squeezed(rr.html_text(rr.parsed_html(Path(html).read_bytes())))
        self.assertRegex(text, r"\d+ Сохраненные варианты")
        self.assertRegex(text, r"Мой вариант биномиальное 9.5 0.31234 7.25000 4.50 0.6100 8.4000")
        self.assertRegex(text, r"Рисунок \d+ — Переходные процессы сохраненных вариантов")
        self.assertIn("Рисунок", rr.squeezed(rr.pdf_text(pdf)))
        result, rows, err = self.verify(pdf, html)
        self.assertEqual(result.returncode, 0, err)
        self.assertEqual([row[6] for row in rows], ["", ""])  # no variant in the title block; the table's column is not one
        refused = run("--params", self.params, "--html", designs, "--designs", designs, "report")
        self.assertEqual(refused.returncode, 64)
        self.assertIn("--designs", refused.stderr.decode())

    def test_verify_takes_only_report_files(self):
        for args in (["verify"], ["--params", self.params, "verify", self.pdf], ["--csv", "x.csv", "verify", self.pdf]):
            with self.subTest(args=args):
                self.assertEqual(run(*args).returncode, 64)


if __name__ == "__main__":
    unittest.main()
