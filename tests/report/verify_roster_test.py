# SPDX-License-Identifier: GPL-3.0-or-later
"""verify --answers --roster: a class of six students and six hand-ins —
honest ones (two of them of one variant the roster gives both), one of
another variant than the roster's, one whose name is not on the roster, a
classmate's report handed in under another name (a pair) — and a student
with no hand-in, each with the flags expected; the grades
file in the form of Moodle's gradebook import (compared with a fixture of
that form), the feedback texts, a course file's [Grading], a roster in
Windows-1251 with ";", and hostile rosters refused with a clear reason. The
expected flags and points are worked out here from the roster and from which
variant's file each report was made of."""
import csv
import io
import os
from pathlib import Path
import re
import shutil
import subprocess
import tempfile
import time
import unittest

CLI = os.environ["MODALSYNTH_CLI"]
FIXTURE = Path(__file__).parent / "fixtures" / "moodle_grade_import.csv"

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
"""

# id, name, group, variant
ROSTER = [
    ("101", "Иванов  Пётр Сергеевич", "АУ-21", "01"),
    ("102", "Смирнов Олег", "АУ-21", "02"),
    ("103", "Попов Илья", "АУ-22", "02"),
    ("104", "Лебедев Максим", "АУ-22", "03"),
    ("105", "Кузнецова Анна", "АУ-21", "04"),
    ("106", "Орлова Вера", "АУ-22", "04"),
]
# file, the variant whose file it is made of, the title block's name
HAND_INS = [
    ("иванов.html", 1, "иванов петр   сергеевич"),
    ("смирнов.html", 3, "Смирнов Олег"),
    ("попов.html", 1, "Попов Илья"),
    ("кузнецова.html", 4, "Кузнецова Анна"),
    ("сидоров.html", 5, "Сидоров Антон"),
    ("орлова.html", 4, "Орлова Вера"),
]
# The default points of the groups, in the order the feedback names them.
POINTS = {"identity": 20, "coefficients": 25, "sweep": 20, "design_metrics": 15, "margins": 10, "completeness": 10}


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


def normalised(name):
    return " ".join(name.lower().replace("ё", "е").split())


def expected_flags():
    """The flags of each hand-in, from the roster and the variants of the files."""
    by_name = {normalised(r[1]): r for r in ROSTER}
    flags = {}
    for file, variant, name in HAND_INS:
        student = by_name.get(normalised(name))
        flags[file] = []
        if student is None:
            flags[file].append("нет в списке группы")
            continue
        if int(student[3]) != variant:
            flags[file].append(f"вариант {student[3]}, а сдан вариант {variant:02d}")
    # Two hand-ins of one variant's file under different names, not both given that variant.
    for i, (a, va, na) in enumerate(HAND_INS):
        for b, vb, nb in HAND_INS[i + 1:]:
            ra, rb = by_name.get(normalised(na)), by_name.get(normalised(nb))
            shared = ra and rb and ra[3] == rb[3]
            if va == vb and normalised(na) != normalised(nb) and not shared:
                flags[a].append(f"пара с {b}")
                flags[b].append(f"пара с {a}")
    return flags


class VerifyWithRoster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp())
        (cls.folder / "template.txt").write_text(TEMPLATE)
        made = run("--template", str(cls.folder / "template.txt"), "--count", "5", "--seed", "5", "--out",
                   str(cls.folder / "v"), "variants")
        assert made.returncode == 0, made.stderr.decode()
        cls.table = str(cls.folder / "answers.csv")
        answered = run("--csv", cls.table, "answers", str(cls.folder / "v"))
        assert answered.returncode == 0, answered.stderr.decode()
        cls.reports = []
        for file, variant, name in HAND_INS:
            report = str(cls.folder / file)
            written = run("--params", str(cls.folder / "v" / f"variant-{variant:02d}.txt"), "--html", report,
                          "--student", name, "report")
            assert written.returncode == 0, written.stderr.decode()
            cls.reports.append(report)
        cls.roster = cls.folder / "список.csv"
        cls.roster.write_text("Номер;ФИО;Группа;Вариант\n" + "".join(";".join(r) + "\n" for r in ROSTER))
        cls.grades = cls.folder / "moodle.csv"
        cls.feedback = cls.folder / "отзывы"
        cls.result = run("verify", "--answers", cls.table, "--roster", str(cls.roster), "--grades", str(cls.grades),
                         "--feedback", str(cls.feedback), *cls.reports)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def rows(self, result):
        lines = result.stdout.decode().splitlines()
        self.assertTrue(lines[0].endswith(";сверено с;номер студента;замечания по списку"), lines[0])
        return [next(csv.reader([line], delimiter=";")) for line in lines[1:]]

    def test_each_hand_in_gets_the_expected_flags_and_the_missing_student_a_line(self):
        err = self.result.stderr.decode()
        self.assertEqual(self.result.returncode, 1, err)
        self.assertIn("кодировка UTF-8, разделитель «;», студентов 6", err)
        rows = self.rows(self.result)
        self.assertEqual(len(rows), len(HAND_INS) + 1)
        flags = expected_flags()
        ids = {normalised(r[1]): r[0] for r in ROSTER}
        for row, report, (file, _, name) in zip(rows, self.reports, HAND_INS):
            with self.subTest(file=file):
                self.assertEqual(row[0], report)
                self.assertEqual(row[1], "совпадает")  # each is its own variant's answer
                self.assertEqual(row[11], ids.get(normalised(name), ""))
                shown = [f for f in row[12].split("; ") if f]
                self.assertEqual(len(shown), len(flags[file]), shown)
                for want, got in zip(flags[file], shown):
                    self.assertIn(want.replace(f"пара с ", f"пара с {self.folder}/"), got)
                    self.assertIn(f"{report}: {got}", err)
        self.assertEqual(rows[-1][:2], ["", "нет отчета"])
        self.assertEqual(rows[-1][4:6], ["Лебедев Максим", "АУ-22"])
        self.assertEqual(rows[-1][11:], ["104", "нет отчета"])
        self.assertIn("Нет отчета студента «Лебедев Максим» (номер 104, вариант 03)", err)

    def test_the_grades_file_has_the_form_of_moodles_gradebook_import(self):
        got, fixture = self.grades.read_bytes(), FIXTURE.read_bytes()
        bom = b"\xef\xbb\xbf"
        self.assertTrue(fixture.startswith(bom) and got.startswith(bom))
        expected_header = next(csv.reader(io.StringIO(fixture[3:].decode())))
        records = list(csv.reader(io.StringIO(got[3:].decode("utf-8"), newline="")))
        self.assertEqual(records[0], expected_header)
        flags = expected_flags()
        # A student's points: every group's but identity's when the hand-in has a flag.
        points = {}
        for file, _, name in HAND_INS:
            student = next((r for r in ROSTER if normalised(r[1]) == normalised(name)), None)
            if student:
                points[student[0]] = sum(POINTS.values()) - (POINTS["identity"] if flags[file] else 0)
        self.assertEqual([r[0] for r in records[1:]], [r[0] for r in ROSTER])
        for record in records[1:]:
            with self.subTest(id=record[0]):
                self.assertEqual(len(record), len(expected_header))
                self.assertEqual(float(record[1]), points.get(record[0], 0))
                self.assertEqual(record[2], (self.feedback / f"{record[0]}.txt").read_text())

    def test_the_feedback_says_what_matched_and_what_did_not(self):
        honest = (self.feedback / "105.txt").read_text()
        self.assertIn("Студент: Кузнецова Анна, группа АУ-21, вариант по списку 04", honest)
        self.assertIn("Баллы: 100 из 100", honest)
        self.assertIn("Не совпало:\n  ничего\n", honest)
        other_variant = (self.feedback / "102.txt").read_text()
        self.assertIn("Баллы: 80 из 100", other_variant)
        self.assertIn("  - вариант и автор отчета: 0 из 20\n", other_variant)
        self.assertIn("вариант 02, а сдан вариант 03", other_variant)
        self.assertIn("  + коэффициенты регулятора (Ke, b2, b1) и alfa проекта: 25 из 25\n", other_variant)
        self.assertIn("Отчет не сдан.\nБаллы: 0 из 100\n", (self.feedback / "104.txt").read_text())
        self.assertEqual(sorted(p.name for p in self.feedback.iterdir()), [f"{r[0]}.txt" for r in ROSTER])

    def test_a_number_edited_costs_the_design_metrics_not_the_identity(self):
        html = Path(self.reports[3]).read_text()
        cell = re.search(r"<tr><td>umax</td><td>(\d+\.\d+)</td>", html)
        edited = self.folder / "кузнецова-правка.html"
        edited.write_text(html.replace(cell.group(0), cell.group(0).replace(cell.group(1), "1.00000")))
        feedback = self.folder / "отзывы-правка"
        result = run("verify", "--answers", self.table, "--roster", str(self.roster), "--feedback", str(feedback),
                     str(edited))
        self.assertEqual(result.returncode, 1, result.stderr.decode())
        text = (feedback / "105.txt").read_text()
        self.assertIn("  + вариант и автор отчета: 20 из 20\n", text)
        metrics = text.split("  - показатели проекта (числа отчета, граница устойчивости): 0 из 15\n")
        self.assertEqual(len(metrics), 2, text)
        self.assertIn(f"в отчете 1.00000, при пересчете {cell.group(1)}", metrics[1].split("  - ")[0])

    def test_a_course_file_sets_the_points_and_the_item(self):
        course = self.folder / "курс.ini"
        course.write_text("[Report]\ncourse=ТАУ\n[Grading]\nidentity=10\ncoefficients=30\nitem=ЛР 3\n")
        grades = self.folder / "курс.csv"
        result = run("verify", "--answers", self.table, "--roster", str(self.roster), "--course", str(course),
                     "--grades", str(grades), self.reports[0], self.reports[3])
        self.assertEqual(result.returncode, 1, result.stderr.decode())
        records = list(csv.reader(io.StringIO(grades.read_bytes()[3:].decode())))
        self.assertEqual(records[0], ["ID number", "ЛР 3", "Отзыв"])
        # Without popov.html no pair: both hand-ins whole, 10 + 30 + 20 + 15 + 10 + 10.
        self.assertEqual({r[0]: r[1] for r in records[1:]}, {"101": "95", "102": "0", "103": "0", "104": "0", "105": "95", "106": "0"})

    def test_a_roster_in_windows_1251_with_semicolons(self):
        roster = self.folder / "cp1251.csv"
        roster.write_bytes("Номер;ФИО;Группа;Вариант\r\n".encode("cp1251") +
                           b"".join(";".join(r).encode("cp1251") + b"\r\n" for r in ROSTER))
        result = run("verify", "--answers", self.table, "--roster", str(roster), self.reports[3])
        err = result.stderr.decode()
        self.assertIn("кодировка Windows-1251, разделитель «;», студентов 6", err)
        rows = self.rows(result)
        self.assertEqual(rows[0][11:], ["105", ""])
        self.assertEqual([r[4] for r in rows[1:]], [r[1] for r in ROSTER if r[0] != "105"])

    def test_hostile_rosters_are_refused_with_the_reason(self):
        huge = self.folder / "huge.csv"
        huge.write_bytes(b"id,name,group,variant\n" + b"1,a,b,01\n" * 300000)
        fifo = self.folder / "fifo.csv"
        os.mkfifo(fifo)
        short = self.folder / "short.csv"
        short.write_text("id,name,group,variant\n1,Иванов\n")
        twice = self.folder / "twice.csv"
        twice.write_text("id,name,group,variant\n1,Иванов Иван,A,01\n2,ИВАНОВ  иван,A,02\n")
        for roster, reason in ((huge, "больше 1 МиБ"), (fifo, "это не обычный файл"), (short, "строка 2: полей 2"),
                               (twice, "строка 3: студент «ИВАНОВ  иван» уже есть в строке 2")):
            with self.subTest(roster=roster.name):
                started = time.monotonic()
                result = run("verify", "--answers", self.table, "--roster", str(roster), self.reports[0])
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(reason, result.stderr.decode())

    def test_a_course_file_that_is_a_fifo_or_wrong_is_refused(self):
        fifo = self.folder / "course-fifo.ini"
        os.mkfifo(fifo)
        wrong = self.folder / "course-wrong.ini"
        wrong.write_text("[Grading]\nmargins=-5\n")
        for course, reason in ((fifo, "это не обычный файл"), (wrong, "[Grading] margins=-5 — нужно число баллов")):
            with self.subTest(course=course.name):
                started = time.monotonic()
                result = run("verify", "--answers", self.table, "--roster", str(self.roster), "--course", str(course),
                             self.reports[0])
                self.assertLess(time.monotonic() - started, 10)
                self.assertEqual(result.returncode, 2)
                self.assertIn(reason, result.stderr.decode())

    def test_formula_like_names_are_kept_from_running(self):
        roster = self.folder / "formula.csv"
        roster.write_text('id,name,group,variant\n"=HYPERLINK(""x"")",=1+1,@g,01\n')
        grades = self.folder / "formula-grades.csv"
        result = run("verify", "--answers", self.table, "--roster", str(roster), "--grades", str(grades),
                     self.reports[3])
        self.assertEqual(result.returncode, 1)
        missing = result.stdout.decode().splitlines()[-1]
        self.assertIn(";'=1+1;'@g;", missing)
        for record in csv.reader(io.StringIO(grades.read_bytes()[3:].decode())):
            for field in record:
                self.assertFalse(field[:1] in ("=", "+", "-", "@"), field)

    def test_the_worker_processes_print_what_the_one_by_one_check_prints(self):
        # One core: every report checked in this process, one after another.
        reports = [*self.reports, str(self.folder / "нет такого.pdf")]
        for args in (("--answers", self.table), ("--answers", self.table, "--roster", str(self.roster)), ()):
            with self.subTest(args=args):
                one = subprocess.run([CLI, "verify", *args, *reports], capture_output=True,
                                     preexec_fn=lambda: os.sched_setaffinity(0, {min(os.sched_getaffinity(0))}))
                parallel = run("verify", *args, *reports)
                self.assertEqual((parallel.returncode, parallel.stdout, parallel.stderr),
                                 (one.returncode, one.stdout, one.stderr))
                self.assertEqual(len(one.stdout.decode().splitlines()), 1 + len(reports) + (1 if args[2:] else 0))

    def test_no_output_replaces_an_input(self):
        result = run("verify", "--answers", self.table, "--roster", str(self.roster), "--grades", str(self.roster),
                     self.reports[0])
        self.assertEqual(result.returncode, 64)
        self.assertIn("это входной файл", result.stderr.decode())

    def test_the_roster_needs_a_table_and_the_grades_a_roster(self):
        for args in (("--roster", str(self.roster)), ("--answers", self.table, "--grades", "g.csv")):
            with self.subTest(args=args):
                result = run("verify", *args, self.reports[0])
                self.assertEqual(result.returncode, 64)


if __name__ == "__main__":
    unittest.main()
