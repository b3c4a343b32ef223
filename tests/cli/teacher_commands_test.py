# SPDX-License-Identifier: GPL-3.0-or-later
"""The teacher's commands end to end: variants drawn from a template with a
seed, then the answer table of those files, each row checked against what the
single commands (sweep --json, margins --csv, response --json, forms --json)
print for the same file, and against hashlib's SHA-256. The same seed gives
the same files, and the files give the same answers under a decimal point and
a decimal comma. Drawn variants keep the template's promise, re-checked with
sweep --json: no sweep diverges or is cut short, each crosses u0, no two
print the same reported figures."""
import csv
import hashlib
import json
import os
from pathlib import Path
import re
import subprocess
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor

CLI = os.path.abspath(os.environ["MODALSYNTH_CLI"])
COMMA = "ru_RU.UTF-8"

TEMPLATE = """; a lab's template
[Data]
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
[Design]
form=binomial|itae
[Report]
course=ТАУ
"""

# About half of these draws diverge: alfa2 reaches beyond 28.5, where the
# Euler simulation of these plants diverges, and a sweep over such alfa values
# often still completes or stops on its umax bound, with no run that failed.
DIVERGING = """[Data]
x1=1
Ku=1..5
part=1e-2
u0=8..25
[L1P]
a2=5e-2
a1=4e-1..8e-1
[alfa]
alfa1=1
alfa2=20..32 step 1
alfastep=5e-1
[Model]
factor=10
tfinite=8
[Design]
form=binomial|itae
"""

# Only u0 is drawn: a handful of sets print different answers, the others
# repeat one of them (umax crosses u0 between the same two swept alfa values).
U0_ONLY = """[Data]
x1=1
Ku=2
part=1e-2
u0=8..25
[L1P]
a2=5e-2
a1=6e-1
[alfa]
alfa1=1
alfa2=25
alfastep=5e-1
[Model]
factor=10
tfinite=8
"""

# Fast to sweep (two swept alfa values, one second), a thousand sets of
# different answers.
FAST = """[Data]
x1=1
Ku=1..100 step 1e-3
part=1e-2
u0=10
[L1P]
a2=5e-2
a1=6e-1
[alfa]
alfa1=5
alfa2=6
alfastep=5e-1
[Model]
factor=10
tfinite=1
[Variants]
allow_no_u0_crossing=yes
"""

# The shipped plant swept to 35 with 40 steps per part: e is smallest at
# alfa=31 and umax crosses both u0 after it, so both have that optimum, with
# the admissible alfa 31.5 and 32.
ADMISSIBLE_ONLY = """[Data]
x1=1
Ku=2
part=1e-2
u0=160|170
[L1P]
a2=1e-2
a1=2e-1
[alfa]
alfa1=5
alfa2=35
alfastep=5e-1
[Model]
factor=40
tfinite=5
"""

REAL_KEYS = {"x1", "f0", "Ku", "Kf", "part", "u0", "a2", "a1", "alfa1", "alfa2", "alfastep", "c2", "c1"}


def run(args, locale="C.UTF-8"):
    return subprocess.run([CLI, *args], capture_output=True, env={**os.environ, "LC_ALL": locale})


def close(a, b):
    if a is None or b is None:
        return a is None and b is None
    return abs(a - b) <= 1e-7 * max(1.0, abs(a), abs(b))


class TeacherCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.root = Path(cls.dir.name)
        cls.template = cls.root / "template.txt"
        cls.template.write_text(TEMPLATE, encoding="utf-8")
        cls.variants = cls.root / "variants"
        made = run(["--template", str(cls.template), "--count", "10", "--seed", "29", "--out", str(cls.variants),
                    "variants"])
        assert made.returncode == 0, made.stderr.decode()
        cls.files = sorted(cls.variants.iterdir())

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_variant_files_are_named_numbered_and_separator_free(self):
        self.assertEqual([f.name for f in self.files], [f"variant-{n:02d}.txt" for n in range(1, 11)])
        for number, path in enumerate(self.files, 1):
            text = path.read_text(encoding="utf-8")
            self.assertIn(f"[Report]\ncourse=ТАУ\nvariant={number:02d}\n", text)
            self.assertIn("; a lab's template\n", text)  # comments stay
            for key, value in re.findall(r"^(\w+)=(.*)$", text, re.M):
                if key in REAL_KEYS:
                    self.assertRegex(value, r"^-?\d+(e-?\d+)?$", f"{path.name}: {key}={value}")
            # Drawn from the template's values: Ku on its grid, u0 within its range.
            ku = float(re.search(r"^Ku=(.*)$", text, re.M).group(1))
            self.assertIn(ku, [1, 1.5, 2, 2.5, 3])
            self.assertTrue(8 <= float(re.search(r"^u0=(.*)$", text, re.M).group(1)) <= 25)
            self.assertRegex(text, r"\nform=(binomial|itae)\n")
        # Ten draws are not all the same.
        self.assertGreater(len({f.read_text(encoding="utf-8").split("[Report]")[0] for f in self.files}), 1)

    def test_same_seed_same_files_under_every_locale(self):
        for locale in ("C.UTF-8", COMMA):
            again = self.root / f"again-{locale}"
            made = run(["--template", str(self.template), "--count", "10", "--seed", "29", "--out", str(again),
                        "variants"], locale)
            self.assertEqual(made.returncode, 0, made.stderr.decode())
            self.assertEqual([f.read_bytes() for f in sorted(again.iterdir())], [f.read_bytes() for f in self.files])
        other = self.root / "other-seed"
        self.assertEqual(run(["--template", str(self.template), "--count", "10", "--seed", "30", "--out", str(other),
                              "variants"]).returncode, 0)
        self.assertNotEqual([f.read_bytes() for f in sorted(other.iterdir())], [f.read_bytes() for f in self.files])

    def answers(self, locale, name):
        table = self.root / f"{name}.csv"
        listing = self.root / f"{name}.json"
        done = run(["--strict", "--csv", str(table), "--json", str(listing), "answers", str(self.variants)], locale)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        self.assertEqual(done.stderr, b"")
        return table.read_bytes(), json.loads(listing.read_text(encoding="utf-8"))

    def test_answers_match_the_single_commands(self):
        table, rows = self.answers("C.UTF-8", "answers")
        self.assertEqual(len(rows), 10)
        csv_rows = list(csv.DictReader(table.decode("utf-8").splitlines()))
        for path, row, csv_row in zip(self.files, rows, csv_rows):
            with self.subTest(path.name):
                self.assertEqual(row["file"], str(path))
                self.assertEqual(csv_row["file"], str(path))
                self.assertEqual(row["sha256"], hashlib.sha256(path.read_bytes()).hexdigest())
                self.assertEqual(row["variant"], path.stem[-2:])
                for key, value in row.items():
                    if isinstance(value, float):
                        self.assertTrue(close(float(csv_row[key]), value), key)
                self.check_against_single_commands(path, row)

    def check_against_single_commands(self, path, row):
        sweep_json = self.root / "sweep.json"
        self.assertEqual(run(["--params", str(path), "--json", str(sweep_json), "sweep"]).returncode, 0)
        sweep = json.loads(sweep_json.read_text(encoding="utf-8"))
        optimum = sweep["optimum"]
        self.assertIsNotNone(optimum)
        for key in ("Ke", "b2", "b1"):
            self.assertEqual(row[key], optimum[key], key)
        self.assertEqual(row["optimum_alfa"], optimum["alfa"])
        point = next(p for p in sweep["points"] if p["alfa"] == optimum["alfa"])
        self.assertEqual((row["e"], row["umax"]), (point["e"], point["umax"]))
        admissible = sweep["admissible"] or {"alfa": None, "e": None, "umax": None}
        self.assertEqual((row["admissible_alfa"], row["admissible_e"], row["admissible_umax"]),
                         (admissible["alfa"], admissible["e"], admissible["umax"]))
        self.assertEqual(row["u0_limit_alfa"], sweep["u0_limit_alfa"])
        self.assertEqual(row["euler_divergence_alfa"], sweep["euler_divergence_alfa"])

        margins_csv = self.root / "margins.csv"
        self.assertEqual(run(["--params", str(path), "--csv", str(margins_csv), "margins"]).returncode, 0)
        margins = {float(m["alfa"]): m for m in csv.DictReader(margins_csv.read_text().splitlines())}
        for prefix, alfa in (("", row["optimum_alfa"]), ("admissible_", row["admissible_alfa"])):
            if alfa is None:
                continue
            at = margins[float(f"{alfa:.9g}")]
            for key in ("gain_margin_db", "phase_margin_deg", "delay_margin", "sensitivity_peak"):
                expected = float(at[key]) if at[key] else None
                self.assertTrue(close(row[prefix + key], expected), f"{prefix}{key}: {row[prefix + key]} {expected}")

        response_json = self.root / "response.json"
        alfa_text = repr(row["optimum_alfa"])
        self.assertEqual(run(["--params", str(path), "--json", str(response_json), "response", alfa_text]).returncode, 0)
        response = json.loads(response_json.read_text(encoding="utf-8"))
        self.assertEqual(row["stability_boundary_alfa"], response["stability_boundary_alfa"])

        forms_json = self.root / "forms.json"
        self.assertEqual(run(["--params", str(path), "--json", str(forms_json), "forms"]).returncode, 0)
        forms = json.loads(forms_json.read_text(encoding="utf-8"))
        limited = [f for f in forms if f["u0_limit_e"] is not None]
        if not limited:
            self.assertEqual((row["best_form"], row["best_form_e"]), ("", None))
            return
        smallest = min(f["u0_limit_e"] for f in limited)
        best = next(f for f in forms if f["u0_limit_e"] == smallest)
        self.assertTrue(best["best_at_u0_limit"])
        self.assertEqual((row["best_form"], row["best_form_e"]), (best["form"], smallest))

    def test_same_answers_under_a_decimal_comma(self):
        self.assertEqual(self.answers(COMMA, "comma"), self.answers("C.UTF-8", "point"))

    def test_a_template_whose_sweep_never_crosses_u0_is_refused_unless_allowed(self):
        never = self.root / "never.txt"
        never.write_text(TEMPLATE.replace("u0=8..25", "u0=1e6"), encoding="utf-8")
        out = self.root / "never-out"
        refused = run(["--template", str(never), "--count", "2", "--seed", "1", "--out", str(out), "variants"])
        self.assertEqual(refused.returncode, 2)
        self.assertIn("umax перебора не пересекает u0", refused.stderr.decode())
        self.assertFalse(out.exists())
        never.write_text(TEMPLATE.replace("u0=8..25", "u0=1e6") + "[Variants]\nallow_no_u0_crossing=yes\n",
                         encoding="utf-8")
        allowed = run(["--template", str(never), "--count", "2", "--seed", "1", "--out", str(out), "variants"])
        self.assertEqual(allowed.returncode, 0, allowed.stderr.decode())
        self.assertNotIn("[Variants]", (out / "variant-01.txt").read_text(encoding="utf-8"))

    def test_bad_templates_and_inputs_are_refused_with_the_reason(self):
        cases = [("Ku=3..1", "диапазон пуст"), ("Ku=1..x", "границы диапазона не числа"),
                 ("Ku=1..2 step 0", "шаг диапазона должен быть больше 0"), ("Ku=1|zwei", "«zwei» — не число")]
        for line, reason in cases:
            with self.subTest(line):
                bad = self.root / "bad.txt"
                bad.write_text(TEMPLATE.replace("Ku=1..3 step 0.5", line), encoding="utf-8")
                done = run(["--template", str(bad), "--count", "1", "--seed", "1", "--out", str(self.root / "bad"),
                            "variants"])
                self.assertEqual(done.returncode, 2)
                self.assertIn(reason, done.stderr.decode())
        # The template is never written over, nor an answers input.
        inside = self.root / "inside"
        inside.mkdir()
        kept = inside / "variant-01.txt"
        kept.write_text(TEMPLATE, encoding="utf-8")
        done = run(["--template", str(kept), "--count", "1", "--seed", "1", "--out", str(inside), "variants"])
        self.assertEqual(done.returncode, 64)
        self.assertEqual(kept.read_text(encoding="utf-8"), TEMPLATE)
        done = run(["--csv", str(self.files[0]), "answers", str(self.variants)])
        self.assertEqual(done.returncode, 64)
        self.assertIn("variant=01", self.files[0].read_text(encoding="utf-8"))


def sweep_of(path, out):
    """sweep --json of a parameter file."""
    done = run(["--params", str(path), "--json", str(out), "sweep"])
    assert done.returncode == 0, done.stderr.decode()
    return json.loads(out.read_text(encoding="utf-8"))


def reported_figures(sweep):
    """What a student reports, printed with the answer table's 9 significant
    digits: optimum alfa, Ke, b2, b1, e and umax there, admissible alfa."""
    optimum = sweep["optimum"]
    point = next(p for p in sweep["points"] if p["alfa"] == optimum["alfa"])
    admissible = sweep["admissible"]
    figures = (optimum["alfa"], optimum["Ke"], optimum["b2"], optimum["b1"], point["e"], point["umax"],
               admissible["alfa"] if admissible else None)
    return tuple("" if f is None else f"{f:.9g}" for f in figures)


class VariantsKeepTheirPromise(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.root = Path(cls.dir.name)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def template(self, name, text):
        path = self.root / name
        path.write_text(text, encoding="utf-8")
        return path

    def variants(self, templates, count, seed, out, first=None):
        args = [a for t in templates for a in ("--template", str(t))]
        args += ["--count", str(count), "--seed", str(seed), "--out", str(out)]
        return run(args + (["--first", str(first)] if first else []) + ["variants"])

    def sweeps(self, folder):
        """sweep --json of every file of the folder, two at a time."""
        files = sorted(folder.iterdir())
        sweeps_dir = self.root / f"sweeps-{folder.name}"
        sweeps_dir.mkdir()
        with ThreadPoolExecutor(2) as pool:
            return files, list(pool.map(lambda f: sweep_of(f, sweeps_dir / (f.stem + ".json")), files))

    def test_two_hundred_variants_neither_diverge_nor_are_cut_short_nor_repeat(self):
        out = self.root / "two-hundred"
        made = self.variants([self.template("diverging.txt", DIVERGING)], 200, 3, out)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        files, sweeps = self.sweeps(out)
        self.assertEqual([f.name for f in files], [f"variant-{n:03d}.txt" for n in range(1, 201)])
        for path, sweep in zip(files, sweeps):
            with self.subTest(path.name):
                self.assertIsNone(sweep["euler_divergence_alfa"])
                self.assertIsNone(sweep["failed_run"])
                self.assertTrue(all(p["completed"] for p in sweep["points"]))
                self.assertTrue(sweep["u0_exceeded"])
                self.assertIsNotNone(sweep["u0_limit_alfa"])
        figures = [reported_figures(s) for s in sweeps]
        self.assertEqual(len(set(figures)), 200)

        # Allowed, the same template gives sweeps whose simulation diverges
        # with no run that ended them: the sets refused above.
        allowed = self.root / "allowed"
        made = self.variants([self.template("allowed.txt", DIVERGING + "[Variants]\nallow_divergence=yes\n")], 40, 3,
                             allowed)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        _, sweeps = self.sweeps(allowed)
        self.assertTrue(any(s["euler_divergence_alfa"] is not None and s["failed_run"] is None for s in sweeps))

    def test_variants_differing_only_in_u0_print_different_answers(self):
        u0_only = self.template("u0-only.txt", U0_ONLY)
        out = self.root / "u0-only"
        made = self.variants([u0_only], 6, 1, out)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        files, sweeps = self.sweeps(out)
        self.assertEqual(len({f.read_text(encoding="utf-8").split("[Report]")[0] for f in files}), 6)
        self.assertEqual(len({reported_figures(s) for s in sweeps}), 6)
        # Forty cannot all differ: refused, nothing written, no [Variants] key offered.
        many = self.root / "u0-only-many"
        refused = self.variants([u0_only], 40, 1, many)
        self.assertEqual(refused.returncode, 2)
        message = refused.stderr.decode()
        self.assertRegex(message, r"Вариант \d\d: 100 наборов из шаблона .*u0-only\.txt отклонены, последний — "
                                  r"ответы .* те же, что у варианта \d\d\n")
        self.assertNotIn("allow_", message)
        self.assertFalse(many.exists())

    def test_variants_differing_only_in_the_admissible_alfa_are_both_kept(self):
        out = self.root / "admissible-only"
        made = self.variants([self.template("admissible-only.txt", ADMISSIBLE_ONLY)], 2, 1, out)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        _, sweeps = self.sweeps(out)
        figures = sorted(reported_figures(s) for s in sweeps)
        self.assertEqual(figures[0][:6], figures[1][:6])
        self.assertEqual([f[6] for f in figures], ["31.5", "32"])

    def test_the_refusal_names_only_the_key_that_applies(self):
        never = self.template("never.txt", TEMPLATE.replace("u0=8..25", "u0=1e6"))
        diverging = DIVERGING.replace("alfa2=20..32 step 1", "alfa2=32").replace("a1=4e-1..8e-1", "a1=6e-1")
        # Its sweeps complete or stop on their umax bound: only the Euler check refuses them.
        slowly = self.template("always-diverging.txt", diverging)
        # With three steps per part a run that diverges ends every sweep.
        cut = self.template("always-cut.txt", diverging.replace("factor=10", "factor=3"))
        for path, allowing, other, reason in (
                (never, "allow_no_u0_crossing", "allow_divergence", "umax перебора не пересекает u0"),
                (slowly, "allow_divergence", "allow_no_u0_crossing",
                 "моделирование расходится с alfa=28.500: спектральный радиус шага Эйлера больше 1"),
                (cut, "allow_divergence", "allow_no_u0_crossing",
                 "перебор оборван при alfa=21.000 — контур устойчив, расходится моделирование")):
            with self.subTest(path.name):
                out = self.root / f"refused-{path.stem}"
                refused = self.variants([path], 2, 1, out)
                self.assertEqual(refused.returncode, 2)
                message = refused.stderr.decode()
                self.assertIn(f"последний — {reason}", message)
                self.assertIn(f"(разрешить: [Variants] {allowing}=yes)\n", message)
                self.assertNotIn(other, message)
                self.assertFalse(out.exists())

    def test_first_number_and_several_templates_number_on(self):
        first = self.template("first.txt", TEMPLATE)
        second = self.template("second.txt", TEMPLATE.replace("; a lab's template", "; the second template"))
        alone = self.root / "alone"
        self.assertEqual(self.variants([first], 3, 29, alone).returncode, 0)
        both = self.root / "both"
        made = self.variants([first, second], 3, 29, both, first=8)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        self.assertEqual(made.stdout.decode(), f"Записано вариантов: 6 в папку {both}\n")
        files = sorted(both.iterdir())
        self.assertEqual([f.name for f in files], [f"variant-{n:02d}.txt" for n in range(8, 14)])
        for number, path in enumerate(files, 8):
            text = path.read_text(encoding="utf-8")
            self.assertIn(f"\nvariant={number:02d}\n", text)
            self.assertIn("; a lab's template\n" if number < 11 else "; the second template\n", text)
        # The first template's draws are those it makes alone from 01, but for the number.
        for number, (path, alone_path) in enumerate(zip(files[:3], sorted(alone.iterdir())), 1):
            self.assertEqual(path.read_text(encoding="utf-8"),
                             alone_path.read_text(encoding="utf-8").replace(f"variant={number:02d}\n",
                                                                             f"variant={number + 7:02d}\n"))
        # A set is written whole or not at all: the second template refused, nothing of the first written.
        never = self.template("never-second.txt", TEMPLATE.replace("u0=8..25", "u0=1e6"))
        nothing = self.root / "nothing"
        self.assertEqual(self.variants([first, never], 3, 29, nothing).returncode, 2)
        self.assertFalse(nothing.exists())

    def test_numbers_are_zero_padded_to_the_largest(self):
        fast = self.template("fast.txt", FAST)
        out = self.root / "three-digits"
        made = self.variants([fast], 3, 1, out, first=98)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        self.assertEqual(sorted(f.name for f in out.iterdir()),
                         ["variant-098.txt", "variant-099.txt", "variant-100.txt"])
        self.assertIn("[Report]\nvariant=098\n", (out / "variant-098.txt").read_text(encoding="utf-8"))
        most = self.root / "most"
        made = self.variants([fast], 999, 1, most)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        files = sorted(most.iterdir())
        self.assertEqual([f.name for f in files], [f"variant-{n:03d}.txt" for n in range(1, 1000)])
        self.assertTrue(files[-1].read_text(encoding="utf-8").endswith("[Report]\nvariant=999\n"))
        # Among 999 draws of 99001 values of Ku two are almost surely equal (the
        # birthday bound), and so are their answers: one of them was drawn again.
        ku = [re.search(r"^Ku=(.*)$", f.read_text(encoding="utf-8"), re.M).group(1) for f in files]
        self.assertEqual(len(set(ku)), 999)
        refused = self.variants([fast], 1000, 1, self.root / "too-many")
        self.assertEqual(refused.returncode, 64)
        self.assertIn("--count: нужно целое число от 1 до 999, а не «1000»", refused.stderr.decode())


if __name__ == "__main__":
    unittest.main()
