# SPDX-License-Identifier: GPL-3.0-or-later
"""A variant is its values, not its bytes: the answer table's values_sha256
is the SHA-256 of the values the reader takes (computed here from the file's
text with Python's own float32 rounding and exact decimals), the same for a
copy with CRLF line ends, comments, a filled [Report], keys in another order
or numbers spelled another way, and another for one changed digit. verify
--answers finds a hand-in made from such a copy; a table without the
column is still matched by the file's bytes. Which alfa a report's design
may have (--accept): the rule's optimum or the admissible alfa by default,
one of them, or any swept alfa; the table's text fields cannot run as
spreadsheet formulas."""
import csv
from decimal import Decimal
import hashlib
import os
from pathlib import Path
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

CLI = os.environ["MODALSYNTH_CLI"]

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

# The reader's keys in its order: (section, key, kind, default); the
# [Design] keys may be absent and count only when they differ from their default.
KEYS = [("Data", "x1", "real", 0.1), ("Data", "f0", "real", 0.1), ("Data", "Ku", "real", 0.1),
        ("Data", "Kf", "real", 0.1), ("Data", "part", "real", 0.1), ("Data", "u0", "real", 0.1),
        ("L1P", "a2", "real", 0.1), ("L1P", "a1", "real", 0.1), ("alfa", "alfa1", "real", 0.1),
        ("alfa", "alfa2", "real", 0.1), ("alfa", "alfastep", "real", 0.1), ("Model", "factor", "integer", 10),
        ("Model", "tfinite", "real", 10), ("Design", "form", "choice", "binomial"), ("Design", "c2", "real", 3),
        ("Design", "c1", "real", 3)]


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


def ini_values(text):
    """The first value of each key of each section, as text."""
    values, section = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif "=" in line and not line.startswith(";") and section:
            key, _, value = line.partition("=")
            values.setdefault((section, key.strip()), value.strip())
    return values


def exact_decimal(value):
    """A float's exact value in scientific form: the mantissa's trailing
    zeros dropped, the exponent with a sign and at least two digits."""
    mantissa, _, exponent = format(Decimal(value), "e").partition("e")
    if "." in mantissa:
        mantissa = mantissa.rstrip("0").rstrip(".")
    sign = "-" if exponent.startswith("-") else "+"
    return f"{mantissa}e{sign}{abs(int(exponent)):02d}"


def float32(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def values_sha256(text):
    values = ini_values(text)
    custom = values.get(("Design", "form"), "binomial") == "custom"
    lines = []
    for section, key, kind, default in KEYS:
        given = values.get((section, key))
        if kind == "choice":
            shown, is_default = given or default, (given or default) == default
        elif kind == "integer":
            shown = str(int(given) if given else default)
            is_default = shown == str(default)
        else:
            taken = float32(given if given is not None and (section != "Design" or custom) else default)
            shown, is_default = exact_decimal(taken), taken == float32(default)
        if section != "Design" or not is_default:
            lines.append(f"[{section}] {key}={shown}\n")
    return hashlib.sha256("".join(lines).encode()).hexdigest()


def reordered(text):
    """The sections in reverse order, each with its keys reversed."""
    sections = [s for s in re.split(r"(?m)^(?=\[)", text.strip()) if s]
    return "\n".join(s.splitlines()[0] + "\n" + "\n".join(reversed(s.splitlines()[1:])) for s in reversed(sections)) + "\n"


def plain_spelling(text):
    """Each number written with an exponent written without: 1e-2 as 0.01."""
    return re.sub(r"(?m)^(\w+)=(\d+e-?\d+)$", lambda m: f"{m.group(1)}={Decimal(m.group(2)):f}", text)


class VariantIdentity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp())
        (cls.folder / "template.txt").write_text(TEMPLATE)
        cls.variants = cls.folder / "variants"
        made = run("--template", str(cls.folder / "template.txt"), "--count", "3", "--seed", "26", "--out",
                   str(cls.variants), "variants")
        assert made.returncode == 0, made.stderr.decode()
        cls.files = sorted(cls.variants.iterdir())
        cls.table = cls.folder / "answers.csv"
        answered = run("--csv", str(cls.table), "answers", str(cls.variants))
        assert answered.returncode == 0, answered.stderr.decode()
        with open(cls.table, newline="") as table:
            cls.rows = list(csv.DictReader(table))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def answers_of(self, files):
        folder = Path(tempfile.mkdtemp(dir=self.folder))
        for name, text in files.items():
            (folder / name).write_bytes(text if isinstance(text, bytes) else text.encode())
        table = folder / "answers.csv"
        result = run("--csv", str(table), "answers", str(folder))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        with open(table, newline="") as opened:
            return {Path(row["file"]).name: row for row in csv.DictReader(opened)}

    def test_the_identity_is_the_hash_of_the_values_the_reader_takes(self):
        for path, row in zip(self.files, self.rows):
            with self.subTest(file=path.name):
                self.assertEqual(row["values_sha256"], values_sha256(path.read_text()))
                self.assertEqual(row["sha256"], hashlib.sha256(path.read_bytes()).hexdigest())

    def test_spelling_line_ends_comments_and_the_title_fields_keep_the_identity_a_changed_digit_does_not(self):
        original = self.files[0].read_text()
        u0 = ini_values(original)[("Data", "u0")]
        changed_u0 = u0[:-1] + str((int(u0[-1]) + 1) % 10)
        copies = {
            "crlf.txt": original.replace("\n", "\r\n").encode(),
            "comments.txt": "; мой вариант\n" + original.replace("[L1P]", "; объект\n[L1P]"),
            "report.txt": original + "student=Иванов И. И.\ngroup=АУ-21\n",
            "reordered.txt": reordered(original),
            "plain.txt": plain_spelling(original),
            "binomial.txt": original + "[Design]\nform=binomial\nc2=5\n",
            "u0.txt": re.sub(r"(?m)^u0=.*$", "u0=" + changed_u0, original),
            "itae.txt": original + "[Design]\nform=itae\n",
        }
        self.assertNotEqual(copies["plain.txt"], original)
        rows = self.answers_of(copies)
        for name in copies:
            with self.subTest(copy=name):
                expected = self.rows[0]["values_sha256"]
                self.assertNotEqual(rows[name]["sha256"], self.rows[0]["sha256"])
                if name in ("u0.txt", "itae.txt"):
                    self.assertNotEqual(rows[name]["values_sha256"], expected)
                    self.assertEqual(rows[name]["values_sha256"], values_sha256(copies[name]))
                else:
                    self.assertEqual(rows[name]["values_sha256"], expected)

    def verify(self, *args):
        result = run("verify", "--answers", *args)
        lines = result.stdout.decode().splitlines()
        return result, [next(csv.reader([line], delimiter=";")) for line in lines[1:]], result.stderr.decode()

    def report(self, params, name, *options, alfa=None):
        path = str(self.folder / name)
        written = run("--params", str(params), "--html" if name.endswith(".html") else "--pdf", path, *options, "report",
                      *([repr(alfa)] if alfa is not None else []))
        self.assertEqual(written.returncode, 0, written.stderr.decode())
        return path

    def test_a_hand_in_from_an_edited_copy_of_the_variant_is_found_by_its_values(self):
        copy = self.folder / "мой вариант.txt"
        self.assertTrue(self.files[1].read_text().rstrip().splitlines()[-1].startswith("variant="))
        copy.write_bytes((self.files[1].read_text() + "student=Петров\ngroup=АУ-21\n").replace("\n", "\r\n").encode())
        report = self.report(copy, "копия.pdf")
        result, rows, err = self.verify(str(self.table), report)
        self.assertEqual(result.returncode, 0, err)
        self.assertEqual(rows[0][1:5], ["совпадает", "02", "02", "Петров"])
        self.assertEqual(rows[0][10], "оптимум")

    def test_a_table_without_the_values_column_matches_by_the_files_bytes(self):
        old = self.folder / "старая таблица.csv"
        with open(old, "w", newline="") as table:
            keys = [k for k in self.rows[0] if k not in ("values_sha256", "admissible_Ke", "admissible_b2",
                                                         "admissible_b1")]
            writer = csv.DictWriter(table, fieldnames=keys, extrasaction="ignore", lineterminator="\n")
            writer.writeheader()
            writer.writerows(self.rows)
        untouched = self.report(self.files[2], "как выдан.html")
        copy = self.folder / "копия 3.txt"
        copy.write_text(self.files[2].read_text().replace("\n", "\r\n"))
        edited = self.report(copy, "копия 3.html")
        result, rows, err = self.verify(str(old), untouched, edited)
        self.assertEqual([r[1] for r in rows], ["совпадает", "не совпадает"], err)
        self.assertIn("файл изменен или не из этого набора", rows[1][9])

    def test_which_alfa_counts_is_the_teachers_choice(self):
        row = self.rows[0]
        admissible = float(row["admissible_alfa"])
        optimum = float(row["optimum_alfa"])
        self.assertNotEqual(admissible, optimum, "the case needs an admissible alfa below the optimum")
        swept = next(a / 2 for a in range(10, 30) if a / 2 not in (admissible, optimum))
        at_optimum = self.report(self.files[0], "оптимум.html")
        at_admissible = self.report(self.files[0], "допустимая.html", alfa=admissible)
        at_swept = self.report(self.files[0], "перебор.html", alfa=swept)
        cases = (
            ([], ["совпадает", "совпадает", "не совпадает"], ["оптимум", "допустимая alfa", ""]),
            (["--accept", "optimum"], ["совпадает", "не совпадает", "не совпадает"], ["оптимум", "", ""]),
            (["--accept", "admissible"], ["не совпадает", "совпадает", "не совпадает"], ["", "допустимая alfa", ""]),
            (["--accept", "any-swept"], ["совпадает", "совпадает", "совпадает"],
             ["оптимум", "допустимая alfa", "alfa перебора"]),
        )
        for accept, results, matched in cases:
            with self.subTest(accept=accept):
                result, rows, err = self.verify(str(self.table), *accept, at_optimum, at_admissible, at_swept)
                self.assertEqual([r[1] for r in rows], results, err)
                self.assertEqual([r[10] for r in rows], matched)
                self.assertEqual(result.returncode, 0 if "не совпадает" not in results else 1)
        # The admissible design's coefficients are the table's admissible ones.
        shown = re.search(r"Ke = (\d+\.\d+), b2 = (\d+\.\d+), b1 = (\d+\.\d+)", Path(at_admissible).read_text())
        for key, printed in zip(("Ke", "b2", "b1"), shown.groups()):
            self.assertAlmostEqual(float(printed), float(row["admissible_" + key]), delta=1e-5 * float(printed), msg=key)
        result, rows, err = self.verify(str(self.table), at_swept)
        self.assertIn(f"alfa проекта в отчете {swept:g} — не оптимум {row['optimum_alfa']} и не допустимая alfa "
                      f"{row['admissible_alfa']} таблицы ответов", rows[0][9])

    def test_accept_needs_a_table_and_a_known_choice(self):
        for args, reason in ((["verify", "--accept", "optimum", "r.pdf"], "--accept бывает только вместе с --answers"),
                             (["verify", "--answers", "t.csv", "--accept", "best", "r.pdf"],
                              "--accept: нужно одно из optimum, admissible, any-swept, а не «best»")):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 64)
                self.assertIn(reason, result.stderr.decode())

    def test_answers_names_every_file_of_a_folder_it_cannot_read_and_says_which_it_follows(self):
        folder = Path(tempfile.mkdtemp(dir=self.folder))
        (folder / "вариант.txt").write_text(self.files[0].read_text())
        (folder / "ссылка.txt").symlink_to(self.files[1])
        (folder / "старые.txt").mkdir()
        result = run("--csv", str(folder / "a.csv"), "answers", str(folder))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        err = result.stderr.decode()
        self.assertIn("ссылка.txt — символическая ссылка, прочитан файл", err)
        self.assertIn("старые.txt — папка, а не файл параметров: пропущена", err)
        with open(folder / "a.csv", newline="") as table:
            self.assertEqual([r["values_sha256"] for r in csv.DictReader(table)],
                             [self.rows[0]["values_sha256"], self.rows[1]["values_sha256"]])
        for name, make, reason in (("битая.txt", lambda p: p.symlink_to(folder / "нет такого"), "битая.txt"),
                                   ("канал.txt", os.mkfifo, "это не обычный файл")):
            with self.subTest(name=name):
                bad = Path(tempfile.mkdtemp(dir=self.folder))
                (bad / "вариант.txt").write_text(self.files[0].read_text())
                make(bad / name)
                result = subprocess.run([CLI, "--csv", str(bad / "a.csv"), "answers", str(bad)], capture_output=True,
                                        timeout=60)
                self.assertEqual(result.returncode, 2, result.stderr.decode())
                self.assertIn(reason, result.stderr.decode())
                self.assertFalse((bad / "a.csv").exists())

    def test_text_fields_cannot_run_as_spreadsheet_formulas(self):
        folder = Path(tempfile.mkdtemp(dir=self.folder))
        formula = folder / "=HYPERLINK(1).txt"
        formula.write_text(self.files[0].read_text())
        table = folder / "answers.csv"
        result = subprocess.run([CLI, "--csv", "answers.csv", "answers", formula.name], capture_output=True,
                                cwd=folder)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        self.assertIn("\n'=HYPERLINK(1).txt,", table.read_text())
        report = self.report(self.files[0], "формула.html", "--student", "=1+1", "--group", "@SUM(A1)",
                             "--variant", "01")
        result, rows, err = self.verify(str(table), report)
        line = result.stdout.decode().splitlines()[1]
        self.assertIn(";'=1+1;'@SUM(A1);", line)
        # Read back, the table's file name is the file's own.
        self.assertEqual(rows[0][2], "01")


if __name__ == "__main__":
    unittest.main()
