# SPDX-License-Identifier: GPL-3.0-or-later
"""The layout of the lab report, read back from the PDF with poppler-utils
and from the HTML: numbered sections, figures and tables numbered in order
and referred to from the text, no page that ends with a heading, table
headers repeated on the pages a table spans, no unit apart from its value,
chart titles without gaps, and poppler's tools silent on standard error."""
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

# A section's heading: its number, then a word (a table's row starts with numbers).
HEADING = re.compile(r"^\s*\d+(\.\d+)? [^\W\d_]")
FIGURE_CAPTION = re.compile(r"Рисунок (\d+) — ")
TABLE_CAPTION = re.compile(r"Таблица (\d+) — ")


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True)


def pages_text(pdf):
    """The text of each page as pdftotext -layout gives it."""
    return rr.pdf_text(pdf).split("\f")[:-1]


def last_text_line(page):
    lines = [line for line in page.splitlines() if line.strip()]
    # The page number stands under the text: "3 / 7" (pdftotext may join it: "3/7").
    if lines and re.fullmatch(r"\s*\d+ ?/ ?\d+\s*", lines[-1]):
        lines.pop()
    return lines[-1] if lines else ""


class LayoutOfReports(unittest.TestCase):
    """Reports of the shipped file with a long sweep (so that the sweep's table
    spans pages) at the optimum and at a given alfa."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.params = os.path.join(cls.folder, "modalsynth.txt")
        text = Path(SHIPPED).read_text().replace("alfastep=5e-1", "alfastep=1e-1")
        Path(cls.params).write_text(text)
        cls.reports = {}
        for name, args in (("optimum", []), ("given", ["12.5"])):
            pdf, html = os.path.join(cls.folder, name + ".pdf"), os.path.join(cls.folder, name + ".html")
            result = run("--params", cls.params, "--pdf", pdf, "--html", html, "report", *args)
            assert result.returncode == 0, result.stderr.decode()
            cls.reports[name] = (pdf, html)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def each_pdf(self):
        for name, (pdf, _) in self.reports.items():
            with self.subTest(report=name):
                yield pdf

    def test_poppler_tools_print_nothing_on_standard_error(self):
        for pdf in self.each_pdf():
            with tempfile.TemporaryDirectory() as out:
                for command in (["pdftotext", "-layout", pdf, "-"], ["pdfinfo", pdf],
                                ["pdftoppm", "-r", "30", pdf, os.path.join(out, "p")], ["pdfdetach", "-list", pdf]):
                    result = subprocess.run(command, capture_output=True)
                    self.assertEqual(result.returncode, 0, command)
                    self.assertEqual(result.stderr.decode(), "", command[0])

    def test_figures_and_tables_are_numbered_in_order_and_referred_to_before_they_stand(self):
        for pdf in self.each_pdf():
            text = rr.squeezed(rr.pdf_text(pdf))
            for caption, reference in ((FIGURE_CAPTION, "рисунке"), (TABLE_CAPTION, "таблице")):
                numbers = [int(n) for n in caption.findall(text)]
                self.assertGreaterEqual(len(numbers), 2)
                self.assertEqual(numbers, list(range(1, len(numbers) + 1)))
                for number in numbers:
                    at = caption.pattern.replace(r"(\d+)", str(number))
                    referred = text.find(f"{reference} {number}")
                    self.assertGreaterEqual(referred, 0, f"{reference} {number}")
                    self.assertLess(referred, re.search(at, text).start(), f"{reference} {number}")

    def test_a_figures_caption_stands_under_its_picture_and_a_tables_above_its_header(self):
        tree = rr.parsed_html(Path(self.reports["given"][1]).read_bytes())
        tables = figures = 0
        for parent in tree.iter():
            children = [c for c in parent if isinstance(c.tag, str)]
            for index, element in enumerate(children):
                text = "".join(element.itertext())
                if element.tag == "p" and TABLE_CAPTION.match(text):
                    tables += 1
                    following = children[index + 1]
                    self.assertEqual(following.tag, "table", text)
                    self.assertIsNotNone(following.find("thead/tr/th"), text)
                if element.tag == "p" and FIGURE_CAPTION.match(text):
                    figures += 1
                    picture = children[index - 1]
                    self.assertTrue(any(isinstance(e.tag, str) and e.tag.endswith("svg") for e in picture.iter()), text)
        text = rr.squeezed(rr.html_text(tree))
        self.assertEqual((tables, figures), (len(TABLE_CAPTION.findall(text)), len(FIGURE_CAPTION.findall(text))))
        self.assertIn("Рисунок 2 — Переходный процесс, alfa = 12.5", text)

    def test_sections_are_numbered_in_order(self):
        tree = rr.parsed_html(Path(self.reports["given"][1]).read_bytes())
        numbers = ["".join(h.itertext()).split(" ")[0] for h in tree.find("body").iter() if h.tag in ("h2", "h3")]
        numbers = [n for n in numbers if n != "Приложения"]  # the HTML's attachments, not numbered
        self.assertEqual(numbers[:3], ["1", "2", "3"])
        tops = [int(n) for n in numbers if "." not in n]
        self.assertEqual(tops, list(range(1, len(tops) + 1)))
        for number in numbers:
            if "." in number:
                section, sub = number.split(".")
                self.assertLess(int(section), len(tops) + 1)

    def test_no_page_ends_with_a_heading_or_a_tables_caption(self):
        for pdf in self.each_pdf():
            pages = pages_text(pdf)
            self.assertGreaterEqual(len(pages), 3)
            for number, page in enumerate(pages[:-1], 1):
                last = last_text_line(page)
                # A figure's caption stands under the figure, so it may end a page.
                with self.subTest(page=number, last=last):
                    self.assertFalse(HEADING.match(last))
                    self.assertNotIn("Таблица", last)

    def test_the_sweeps_table_repeats_its_header_on_every_page_it_spans(self):
        pdf = self.reports["optimum"][0]
        pages = pages_text(pdf)
        row = re.compile(r"^\s*\d+(\.\d+)?\s+(\d+\.\d{5}|—)\s+(\d+\.\d{5}|—)\s+\d+\.\d{5}\s*$", re.M)
        spanned = [number for number, page in enumerate(pages, 1) if row.search(page)]
        self.assertGreaterEqual(len(spanned), 2, "the sweep of 100 alfa spans pages")
        for number in spanned:
            with self.subTest(page=number):
                self.assertIn("Спектральный радиус шага Эйлера", pages[number - 1])

    def test_no_unit_stands_apart_from_its_value(self):
        for pdf in self.each_pdf():
            for line in rr.pdf_text(pdf).splitlines():
                with self.subTest(line=line):
                    self.assertFalse(re.fullmatch(r"\s*(%|с|1/с|дБ|°)\s*", line))
                    self.assertFalse(re.match(r"^\s*(%|°)", line))
                    self.assertFalse(re.search(r"Время установления \d\s*$", line))

    def test_chart_titles_keep_the_size_they_were_laid_out_for(self):
        # A title is laid out in pieces (Cyrillic, then Latin), each placed
        # where the one before ends at the chart's font: 9 pt at the view's
        # 96 dpi is 12 px. A picture that gave the pieces 9 px left gaps
        # between them ("Зависимость      e(alfa)").
        data = Path(self.reports["given"][1]).read_text()
        for first, second in (("Зависимость ", "e(alfa)"), ("Переходный процесс, ", "alfa = 12.5")):
            with self.subTest(title=first + second):
                pieces = re.search(r"<text[^>]*font-size=\"([\d.]+)\"[^>]*>" + re.escape(first) + r"</text>.*?"
                                   r"<text[^>]*font-size=\"([\d.]+)\"[^>]*>" + re.escape(second) + r"</text>", data, re.S)
                self.assertIsNotNone(pieces)
                self.assertEqual(pieces.groups(), ("12", "12"))

    def test_no_blank_text_in_the_pictures(self):
        data = Path(self.reports["given"][1]).read_text()
        self.assertIsNone(re.search(r"<text[^>]*>[\s\u00a0]*</text>", data))

    def test_one_decimal_separator_the_point(self):
        for pdf in self.each_pdf():
            self.assertIsNone(re.search(r"\d,\d", rr.pdf_text(pdf)))


if __name__ == "__main__":
    unittest.main()
