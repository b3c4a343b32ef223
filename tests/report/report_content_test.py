# SPDX-License-Identifier: GPL-3.0-or-later
"""What the lab report holds beyond the numbers of one design: the title
block from the file's [Report] keys and the command line, the author in the
metadata, where the limit u0 stands (the sentence when the optimum breaks
it), the switches of the clipped loop, the spread and the pattern, each
distinct pole once, the conclusion, and the attachments of the HTML."""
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


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


class ReportContent(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.params = os.path.join(self.folder, "modalsynth.txt")
        shutil.copyfile(SHIPPED, self.params)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def html_report(self, *args, params=None):
        html = self.path("r.html")
        result = run("--params", params or self.params, "--html", html, *args)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        data = Path(html).read_bytes()
        return rr.parsed_html(data), data

    def sweep(self, params):
        out = self.path("s.json")
        result = run("--params", params, "--json", out, "sweep")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return json.loads(Path(out).read_text())

    def test_the_title_block_takes_the_files_report_keys_and_the_command_line_over_them(self):
        Path(self.params).write_text(Path(SHIPPED).read_text() + "\n[Report]\nstudent=Иванов И. И.\ngroup=АУ-21\n"
                                     "variant=7\nteacher=Петров П. П.\ncourse=Теория управления\n")
        pdf = self.path("r.pdf")
        result = run("--params", self.params, "--pdf", pdf, "--variant", "12", "--student", "Сидорова А. Б.",
                     "report", "9")
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        text = rr.squeezed(rr.pdf_text(pdf))
        for shown in ("по дисциплине «Теория управления»", "Вариант 12", "Выполнил(а) Сидорова А. Б.",
                      "Группа АУ-21", "Проверил(а) Петров П. П."):
            with self.subTest(shown=shown):
                self.assertIn(shown, text)
        self.assertNotIn("Иванов", text)
        self.assertLess(text.index("Сидорова"), text.index("1 Объект"))  # on page 1, before the sections
        self.assertIn("<rdf:li>Сидорова А. Б.</rdf:li>", rr.pdf_metadata(pdf))

    def test_a_field_given_on_the_command_line_is_escaped_as_the_files_are(self):
        # A tab in a given name is shown as \x09, as the same byte in the file's [Report] keys is.
        _, data = self.html_report("--student", "Сидорова\tА. Б.", "--group", "АУ-22", "report", "9")
        html = data.decode()
        self.assertIn("<td>Выполнил(а)</td><td>Сидорова\\x09А. Б.</td>", html)
        self.assertIn("<td>Группа</td><td>АУ-22</td>", html)

    def test_fields_left_empty_are_left_out(self):
        tree, _ = self.html_report("report", "9")
        text = rr.squeezed(rr.html_text(tree))
        for absent in ("Вариант", "Выполнил", "Проверил", "по дисциплине"):
            self.assertNotIn(absent, text)
        self.assertIn("Отчет о лабораторной работе", text)

    def test_the_limit_sentence_stands_exactly_when_the_optimum_breaks_u0(self):
        points = self.sweep(self.params)["points"]
        # u0 between the umax of the middle swept alfa and the next: the
        # optimum (the last alfa, where e is smallest) breaks it.
        middle = len(points) // 2
        u0 = (points[middle]["umax"] + points[middle + 1]["umax"]) / 2
        for name, limit in (("broken", u0), ("kept", 1e6)):
            with self.subTest(case=name):
                params = self.path(name + ".txt")
                Path(params).write_text(Path(SHIPPED).read_text().replace("u0=10", f"u0={limit!r}"))
                swept = self.sweep(params)
                tree, _ = self.html_report("report", params=params)
                text = rr.squeezed(rr.html_text(tree))
                breaks = swept["optimum_umax"] > limit
                self.assertEqual(breaks, name == "broken")
                self.assertEqual("Оптимум перебора нарушает ограничение" in text, breaks)
                if breaks:
                    admissible = swept["admissible"]
                    self.assertIn(f"umax ≤ u0 до нее включительно): alfa = {admissible['alfa']:g} "
                                  f"(e = {admissible['e']:.5f}, umax = {admissible['umax']:.5f})", text)
                    self.assertIn(f"umax = {swept['optimum_umax']:.5f}) umax > u0", text)

    def test_each_distinct_pole_once_with_its_multiplicity(self):
        tree, _ = self.html_report("report", "10")
        table = next(t for t in tree.iter("table") if t.find("thead/tr/th") is not None
                     and "".join(t.find("thead").itertext()).startswith("Полюс"))
        rows = [["".join(td.itertext()) for td in tr.findall("td")] for tr in table.findall("tbody/tr")]
        design = [row for row in rows if row[0] == "по замыслу"]
        # The binomial pattern: one pole at -alfa, three times.
        self.assertEqual(design, [["по замыслу", "-10.0000", "0.0000", "3", "1.000", "10.000"]])
        true_poles = [(row[1], row[2]) for row in rows if row[0] != "по замыслу"]
        self.assertEqual(len(true_poles), len(set(true_poles)))

    def test_the_switches_choose_the_sections_and_the_spread(self):
        cases = (([], True, "±10.0 %"), (["--saturate"], True, None),
                 (["--spread", "20", "--samples", "30", "--seed", "5"], False, "±20.0 %"))
        for args, clipped, spread in cases:
            with self.subTest(args=args):
                tree, _ = self.html_report(*args, "report", "9")
                text = rr.squeezed(rr.html_text(tree))
                self.assertEqual("Объект получает u, ограниченное" in text, clipped)
                self.assertEqual("Разброс параметров объекта" in text, spread is not None)
                clipped_figure = re.search(r"Рисунок (\d+) — Переходный процесс без ограничения и с ограничением "
                                           r"\|u\| ≤ 10\.000, alfa = 9", text)
                self.assertEqual(clipped_figure is not None, clipped)
                envelope = re.search(r"Рисунок (\d+) — Переходный процесс и его область при разбросе ±(\S+ %), "
                                     r"alfa = 9", text)
                self.assertEqual(envelope is not None, spread is not None)
                svgs = [e for e in tree.iter() if isinstance(e.tag, str) and e.tag.endswith("svg")]
                self.assertEqual(len(svgs), 6 + clipped + (spread is not None))
                # The overlays' legend entries: "y (u ограничено)", "y: разброс".
                legends = [" ".join(svg.itertext()) for svg in svgs]
                self.assertEqual(any("ограничено)" in legend for legend in legends), clipped)
                self.assertEqual(any("разброс" in legend for legend in legends), spread is not None)
                if clipped:
                    self.assertIn("переходные процессы — на рисунке " + clipped_figure.group(1), text)
                if spread:
                    self.assertIn("Разброс " + spread, text)
                    self.assertEqual("±" + envelope.group(2), spread)
                    self.assertIn("при разбросе, — на рисунке " + envelope.group(1), text)
                if args[:1] == ["--spread"]:
                    self.assertIn("16 углов и 30 выборок (seed 5)", text)

    def test_the_form_option_designs_with_the_pattern_over_the_files(self):
        tree, _ = self.html_report("--form", "butterworth", "report", "10")
        text = rr.squeezed(rr.html_text(tree))
        # Butterworth: s^3 + 2s^2 + 2s + 1, so c2 = c1 = 2 and w = 2 alfa.
        self.assertIn("c2 = 2.0000, c1 = 2.0000", text)
        self.assertIn("Для alfa = 10: ω = 20.0000 1/с", text)
        coefficients = run("--params", self.params, "--form", "butterworth", "coefficients", "10")
        plain = run("--params", self.params, "coefficients", "10")
        self.assertEqual(coefficients.returncode, 0)
        self.assertNotEqual(coefficients.stdout, plain.stdout)
        bad = run("--params", self.params, "--form", "chebyshev", "sweep")
        self.assertEqual(bad.returncode, 64)
        self.assertIn("--form", bad.stderr.decode())

    def test_the_conclusion_names_the_choice_the_limit_and_the_margins(self):
        tree, _ = self.html_report("report")
        text = rr.squeezed(rr.html_text(tree))
        conclusion = text[text.index("Заключение"):]
        sentences = [s for s in re.split(r"(?<=[.])\s+(?=[А-ЯA-Z])", conclusion.split("Заключение", 1)[1]) if s]
        self.assertGreaterEqual(len(sentences), 4)
        self.assertLessEqual(len(sentences), 8)
        self.assertIn("Выбран регулятор со степенью устойчивости alfa =", conclusion)
        self.assertIn("ограничение u0 = 10", conclusion)
        self.assertIn("обычные ориентиры", conclusion)

    def test_the_patterns_at_their_u0_limit_match_the_forms_command_and_keep_within_u0(self):
        tree, _ = self.html_report("report")
        text = rr.squeezed(rr.html_text(tree))
        forms_json = self.path("f.json")
        self.assertEqual(run("--params", self.params, "--json", forms_json, "forms").returncode, 0)
        forms = json.loads(Path(forms_json).read_text())
        names = {"binomial": "биномиальное", "butterworth": "Баттерворта", "itae": "ITAE", "bessel": "Бесселя"}
        section = text[text.index("Распределения полюсов на границе u0"):text.index("Заключение")]
        table = next(t for t in tree.iter("table") if t.find("thead") is not None
                     and "".join(t.find("thead").itertext()).startswith("Показатель")
                     and "Бесселя" in "".join(t.find("thead").itertext()))
        header = ["".join(th.itertext()) for th in table.findall("thead/tr/th")]
        rows = {r[0]: r[1:] for r in (["".join(td.itertext()) for td in tr.findall("td")]
                                      for tr in table.findall("tbody/tr"))}
        self.assertEqual(header[1:], [names[f["form"]] for f in forms])
        self.assertEqual(rows["alfa (umax = u0)"], [f"{f['u0_limit_alfa']:.4f}" for f in forms])
        self.assertEqual(rows["Место по e"], [str(f["u0_limit_rank"]) for f in forms])
        for form, e, umax in zip(forms, rows["e при umax = u0"], rows["umax при umax = u0"]):
            with self.subTest(form=form["form"]):
                self.assertEqual(e, f"{form['u0_limit_e']:.5f}")
                self.assertLessEqual(float(umax), 10)   # the shipped file's u0
                self.assertGreater(float(umax), 9.9)
        # The smallest e at the limit is the pattern placed first, and the conclusion names it.
        es = [float(e) for e in rows["e при umax = u0"]]
        best = header[1 + es.index(min(es))]
        self.assertEqual(rows["Место по e"][es.index(min(es))], "1")
        self.assertIn(f"дает распределение {best} (alfa =", text[text.index("Заключение"):])
        figure = re.search(r"Рисунок (\d+) — Переходные процессы распределений при umax = u0", text)
        self.assertIsNotNone(figure)
        self.assertIn("на рисунке " + figure.group(1), section)

    def test_formulas_are_set_with_italic_variables_and_subscripts(self):
        tree, data = self.html_report("report", "9")
        formulas = [f for f in tree.iter("p") if f.get("class") == "formula"]
        # The plant and the control law; the lags' formula has a fraction.
        self.assertEqual(len(formulas), 2)
        plant = formulas[0]
        self.assertEqual([i.text for i in plant.findall("i")][:4], ["a", "y", "a", "y"])
        self.assertEqual([s.text for s in plant.findall("sub")][:3], ["2", "1", "u"])
        self.assertIn("0.01·", "".join(plant.itertext()))  # the file's a2
        fractions = [t for t in tree.iter("table") if t.get("class") == "formula"]
        self.assertEqual(len(fractions), 1)
        cells = fractions[0].findall("tbody/tr/td") or fractions[0].findall("tr/td")
        self.assertEqual(len(cells), 3)
        fraction = cells[1]
        self.assertEqual(fraction.get("class"), "fraction")
        self.assertEqual(fraction.text, "1")  # the numerator, then the bar, then the denominator
        bar = fraction.find("hr")
        self.assertIsNotNone(bar)
        self.assertEqual(rr.squeezed("".join(fraction.itertext())), "1T·s + 1")
        self.assertEqual([i.text for i in fraction.findall("i")], ["T", "s"])
        self.assertTrue("".join(cells[0].itertext()).endswith(") = "))
        self.assertIn("= part.", "".join(cells[2].itertext()))

    def test_the_html_attaches_the_parameter_file_and_the_design_json_with_their_sha256(self):
        tree, data = self.html_report("report", "9")
        links = {a.get("download"): a for a in tree.iter("a") if a.get("download")}
        self.assertEqual(set(links), {"modalsynth.txt", "design.json"})
        files = {}
        for name, link in links.items():
            head, _, payload = link.get("href").partition(",")
            self.assertTrue(head.startswith("data:") and head.endswith(";base64"), head)
            files[name] = base64.b64decode(payload)
            self.assertIn(hashlib.sha256(files[name]).hexdigest(), rr.html_text(tree))
        self.assertEqual(files["modalsynth.txt"], Path(self.params).read_bytes())
        design = json.loads(files["design.json"])
        self.assertEqual(design["alfa"], 9)


if __name__ == "__main__":
    unittest.main()
