# SPDX-License-Identifier: GPL-3.0-or-later
"""The teacher's commands end to end: variants drawn from a template with a
seed, then the answer table of those files, each row checked against what the
single commands (sweep --json, margins --csv, response --json, forms --json)
print for the same file, and against hashlib's SHA-256. The same seed gives
the same files, and the files give the same answers under a decimal point and
a decimal comma."""
import csv
import hashlib
import json
import os
from pathlib import Path
import re
import subprocess
import tempfile
import unittest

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


if __name__ == "__main__":
    unittest.main()
