# SPDX-License-Identifier: GPL-3.0-or-later
"""verify --answers: hand-ins of three variants checked against the answer
table. An untouched report of each variant passes; a report made from a
classmate's file under one's own variant, one made from a file with u0
edited, and an HTML report with a number edited are refused, each with its
reason; a report at another alfa and a table that disagrees with the report
are refused naming the figure. The variant is found by the attached file's
SHA-256 (computed here with hashlib), and the figures the table holds are the
ones the report prints (read here from the report's text)."""
import csv
import hashlib
import math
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
HEADER = ("файл;итог;вариант по таблице;вариант на титуле;студент;группа;чисел;не совпадает;"
          "не совпадает с таблицей;причины;сверено с")

TEMPLATE = """[Data]
x1=1
f0=0.5
Ku=1..3 step 0.5
Kf=1
part=0.01
u0=8..25
[L1P]
a2=0.01
a1=0.15|0.2|0.25
[alfa]
alfa1=5
alfa2=15
alfastep=0.5
[Model]
factor=10
tfinite=5
[Report]
course=ТАУ
"""


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


class VerifyAgainstAnswers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp())
        (cls.folder / "template.txt").write_text(TEMPLATE)
        # A comma in the folder's name: the table quotes the file's field.
        variants = cls.folder / "варианты, АУ-21"
        made = run("--template", str(cls.folder / "template.txt"), "--count", "3", "--seed", "26", "--out",
                   str(variants), "variants")
        assert made.returncode == 0, made.stderr.decode()
        cls.files = sorted(variants.iterdir())
        cls.table = str(cls.folder / "answers.csv")
        answered = run("--csv", cls.table, "answers", str(variants))
        assert answered.returncode == 0, answered.stderr.decode()
        with open(cls.table, newline="") as table:
            cls.rows = list(csv.DictReader(table))
        cls.reports = []
        for number, path in enumerate(cls.files, 1):
            # PDF for the first, HTML for the others: both are read.
            report = str(cls.folder / (f"отчет {number}." + ("pdf" if number == 1 else "html")))
            cls.write_report(path, report, "--student", f"Студент {number}")
            cls.reports.append(report)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    @classmethod
    def write_report(cls, params, report, *extra):
        kind = "--pdf" if report.endswith(".pdf") else "--html"
        written = run("--params", str(params), kind, report, *extra, "report")
        assert written.returncode == 0, written.stderr.decode()

    def verify(self, *reports, table=None):
        result = run("verify", "--answers", table or self.table, *reports)
        lines = result.stdout.decode().splitlines()
        self.assertEqual(lines[0], HEADER)
        self.assertEqual(len(lines), 1 + len(reports), lines)
        return result, [next(csv.reader([line], delimiter=";")) for line in lines[1:]], result.stderr.decode()

    def test_the_table_names_each_file_by_its_hash_and_holds_what_its_report_prints(self):
        self.assertEqual([r["variant"] for r in self.rows], ["01", "02", "03"])
        self.assertIn('"', Path(self.table).read_text().splitlines()[1])
        for path, row, report in zip(self.files, self.rows, self.reports):
            with self.subTest(path=path.name):
                self.assertEqual(row["sha256"], hashlib.sha256(path.read_bytes()).hexdigest())
                text = rr.squeezed(rr.pdf_text(report) if report.endswith(".pdf")
                                   else rr.html_text(rr.parsed_html(Path(report).read_bytes())))
                shown = re.search(r"alfaопт=(\S+) Ke=(\S+) b2=(\S+) b1=(\S+)", text)
                self.assertIsNotNone(shown, text[:2000])
                for key, printed in zip(("optimum_alfa", "Ke", "b2", "b1"), shown.groups()):
                    # Each rounded: the report to its decimals, the table to 9 significant digits.
                    decimals = len(printed.split(".")[1]) if "." in printed else 0
                    exponent = math.floor(math.log10(abs(float(row[key]))))
                    delta = 0.51 * 10 ** -decimals + 0.51 * 10 ** (exponent - 8)
                    self.assertAlmostEqual(float(row[key]), float(printed), delta=delta, msg=key)

    def test_an_untouched_report_of_each_variant_passes(self):
        result, rows, err = self.verify(*self.reports)
        self.assertEqual(result.returncode, 0, err)
        for number, (row, report) in enumerate(zip(rows, self.reports), 1):
            variant = f"{number:02d}"
            self.assertEqual(row[:6], [report, "совпадает", variant, variant, f"Студент {number}", ""])
            self.assertGreater(int(row[6]), 100)
            self.assertEqual(row[7:], ["0", "0", "", "оптимум"])
            self.assertIn(f"{report}: вариант {variant}, числа отчета совпадают с таблицей ответов", err)

    def test_the_title_blocks_variant_may_be_written_without_its_leading_zero(self):
        report = str(self.folder / "вариант 2.html")
        self.write_report(self.files[1], report, "--variant", "2")
        result, rows, err = self.verify(report)
        self.assertEqual(result.returncode, 0, err)
        self.assertEqual(rows[0][1:4], ["совпадает", "02", "2"])

    def test_a_hand_in_that_is_not_its_variants_answer_is_refused_with_the_reason(self):
        # A classmate's file (variant 02) reported under one's own variant 01:
        # the file's hash is variant 02's, the title block says 01.
        classmate = str(self.folder / "чужой.html")
        self.write_report(self.files[1], classmate, "--variant", "01", "--student", "Студент 1")
        # One's own file with u0 edited: its hash is no variant's.
        edited_params = self.folder / "u0.txt"
        own = self.files[0].read_text()
        edited_params.write_text(re.sub(r"(?m)^u0=.*$", "u0=30", own))
        self.assertNotEqual(own, edited_params.read_text())
        edited_u0 = str(self.folder / "u0.html")
        self.write_report(edited_params, edited_u0)
        # An untouched HTML report with the umax of its metrics table edited.
        html = Path(self.reports[2]).read_text()
        cell = re.search(r"<tr><td>umax</td><td>(\d+\.\d+)</td>", html)
        edited_number = str(self.folder / "число.html")
        Path(edited_number).write_text(html.replace(cell.group(0), cell.group(0).replace(cell.group(1), "1.00000")))
        digest = hashlib.sha256(edited_params.read_bytes()).hexdigest()
        cases = (
            (classmate, "02", "01", "вложен файл варианта 02, а на титульном листе вариант 01"),
            (edited_u0, "", "01", f"вложенного файла параметров (SHA-256 {digest}) нет в таблице ответов"),
            (edited_number, "03", "03", "с пересчетом по вложенному файлу параметров не совпадают числа и вложения"),
        )
        result, rows, err = self.verify(*[case[0] for case in cases])
        self.assertEqual(result.returncode, 1, err)
        for row, (report, table_variant, title_variant, reason) in zip(rows, cases):
            with self.subTest(report=os.path.basename(report)):
                self.assertEqual(row[:4], [report, "не совпадает", table_variant, title_variant])
                self.assertIn(reason, row[9])
                self.assertIn(f"{report}: ", err)
        self.assertIn(f"в отчете 1.00000, при пересчете {cell.group(1)}", err)

    def test_a_report_at_another_alfa_differs_from_the_table_by_its_coefficients(self):
        other = str(self.folder / "другая alfa.html")
        optimum = float(self.rows[0]["optimum_alfa"])
        written = run("--params", str(self.files[0]), "--html", other, "report", str(optimum - 1))
        self.assertEqual(written.returncode, 0, written.stderr.decode())
        result, rows, err = self.verify(other)
        self.assertEqual(result.returncode, 1, err)
        self.assertEqual(rows[0][1:4], ["не совпадает", "01", "01"])
        self.assertEqual(rows[0][7], "0")  # the report is its own recomputation
        self.assertIn(f"Ke: в таблице {self.rows[0]['Ke']}, в отчете ", err)

    def test_a_table_that_disagrees_names_the_figure(self):
        rows = [dict(r) for r in self.rows]
        rows[1]["b1"] = f"{float(rows[1]['b1']) * 1.001:.9g}"
        changed = self.folder / "другая таблица.csv"
        with open(changed, "w", newline="") as table:
            writer = csv.DictWriter(table, fieldnames=list(rows[0]), lineterminator="\n")
            writer.writeheader()
            writer.writerows(rows)
        result, verdicts, err = self.verify(*self.reports, table=str(changed))
        self.assertEqual(result.returncode, 1, err)
        self.assertEqual([v[1] for v in verdicts], ["совпадает", "не совпадает", "совпадает"])
        self.assertEqual(verdicts[1][8], "1")
        self.assertIn(f"не совпадает с таблицей ответов: b1: в таблице {rows[1]['b1']}, в отчете {self.rows[1]['b1']}",
                      err)

    def test_a_table_that_cannot_be_read_is_an_error_before_any_report(self):
        not_a_table = self.folder / "заметки.csv"
        not_a_table.write_text("file,variant\nv.txt,01\n")
        short_row = self.folder / "обрезанная.csv"
        short_row.write_text(Path(self.table).read_text().splitlines()[0] + "\nv.txt,abc\n")
        cases = ((str(self.folder / "нет.csv"), "не читается"),
                 (str(not_a_table), "нет столбца sha256"),
                 (str(short_row), "в строке 2 полей 2"))
        for table, reason in cases:
            with self.subTest(table=os.path.basename(table)):
                result = run("verify", "--answers", table, self.reports[0])
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(reason, result.stderr.decode())

    def test_answers_is_an_option_of_verify_alone(self):
        for args in (("--answers", self.table, "sweep"), ("--answers", self.table, "--csv", "x.csv", "answers", "v")):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 64)
                self.assertIn("--answers бывает только у команды verify", result.stderr.decode())

    def test_a_report_without_attachments_keeps_status_2_and_its_reason(self):
        html = Path(self.reports[1]).read_text()
        start = html.index('<div class="attachments">')
        end = html.index("</div>", start) + len("</div>")
        bare = self.folder / "без вложений.html"
        bare.write_text(html[:start] + html[end:])
        result, rows, err = self.verify(str(bare), self.reports[2])
        self.assertEqual(result.returncode, 2, err)
        self.assertEqual([r[1] for r in rows], ["нет вложений", "совпадает"])
        self.assertIn("в файле нет вложений", rows[0][9])


if __name__ == "__main__":
    unittest.main()
