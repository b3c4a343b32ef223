# SPDX-License-Identifier: GPL-3.0-or-later
"""verify against a hostile student and for an honest one.

Forged: a chart of the HTML may be drawn differently (the window draws its
own), so a forger hides things in it: a style sheet in the chart that
restyles the report's text, an HTML paragraph inside the SVG (the browser
takes it out of the drawing and shows it as a paragraph), a text of the
chart put in a <tspan>, an SVG that paints outside its box over the
report's tables; and a PDF whose page is covered by a picture of another
number while its text stays as it was. Each must be refused.

Honest: reports with Cyrillic and &<>" and very long title fields, every
pole pattern, the clipped loop, the spread, stored designs, a parameter file
with CRLF and a byte-order mark, a report written under one locale and
checked under another; each must pass, with and without --answers."""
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
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import pdf_forgery  # noqa: E402

CLI = os.environ["MODALSYNTH_CLI"]
SHIPPED = os.environ["MODALSYNTH_SHIPPED_FILE"]
SECONDS = 120


def run(*arguments, env=None):
    return subprocess.run([CLI, *arguments], capture_output=True, timeout=SECONDS, env=env)


def report(folder, name, *arguments, params=SHIPPED, env=None):
    """An HTML and a PDF report written by the command line; their paths."""
    html, pdf = folder / f"{name}.html", folder / f"{name}.pdf"
    written = run("--params", str(params), "--html", str(html), "--pdf", str(pdf), *arguments, "report", env=env)
    assert written.returncode == 0, written.stderr.decode()
    return html, pdf


def ppm_page(pdf_path, page, resolution=72):
    """The page drawn as (width, height, RGB bytes)."""
    data = subprocess.run(["pdftoppm", "-r", str(resolution), "-f", str(page), "-l", str(page), pdf_path],
                          check=True, capture_output=True, timeout=SECONDS).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    return int(header.group(1)), int(header.group(2)), data[header.end():]


def covered_by_picture(pdf_path, picture_pdf, page_number):
    """The PDF in one revision with the page covered by a picture of the
    same page of `picture_pdf`; its text stays as it was."""
    pdf = Path(pdf_path).read_bytes()
    width, height, pixels = ppm_page(picture_pdf, page_number)
    offsets, trailer, xref_start = pdf_forgery._xref(pdf)
    size = int(re.search(rb"/Size (\d+)", trailer).group(1))
    kids = re.findall(rb"(\d+) 0 R", re.search(rb"/Kids\s*\[(.*?)\]", pdf, re.S).group(1))
    page = int(kids[page_number - 1])
    page_dict = pdf_forgery._object(pdf, page)
    contents = int(re.search(rb"/Contents (\d+) 0 R", page_dict).group(1))
    resources = int(re.search(rb"/Resources (\d+) 0 R", page_dict).group(1))
    box = [float(v) for v in re.search(rb"/MediaBox \[([\d. ]+)\]", page_dict).group(1).split()]
    image, stream, new_resources, save, restore = size, size + 1, size + 2, size + 3, size + 4
    packed_image = zlib.compress(pixels)
    drawing = f"q {box[2]:.2f} 0 0 {box[3]:.2f} 0 0 cm /PX Do Q".encode()
    resources_dict = pdf_forgery._object(pdf, resources)
    if b"/XObject <<" in resources_dict:
        resources_dict = resources_dict.replace(b"/XObject <<", b"/XObject <<\n/PX %d 0 R" % image, 1)
    else:
        resources_dict = resources_dict[:resources_dict.rindex(b">>")] + b"/XObject << /PX %d 0 R >>\n>>" % image
    objects = {
        image: b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               b"/Filter /FlateDecode /Length %d >>\nstream\n" % (width, height, len(packed_image)) + packed_image
               + b"\nendstream",
        stream: b"<< /Length %d >>\nstream\n" % len(drawing) + drawing + b"\nendstream",
        save: b"<< /Length 1 >>\nstream\nq\nendstream",
        restore: b"<< /Length 1 >>\nstream\nQ\nendstream",
        new_resources: resources_dict,
        page: page_dict.replace(b"/Contents %d 0 R" % contents,
                                b"/Contents [%d 0 R %d 0 R %d 0 R %d 0 R]" % (save, contents, restore, stream))
                       .replace(b"/Resources %d 0 R" % resources, b"/Resources %d 0 R" % new_resources),
    }
    out = bytearray(pdf[:xref_start])
    new_offsets = dict(offsets)
    for number, body in objects.items():
        new_offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 1\n0000000000 65535 f \n"
    for number in sorted(new_offsets):
        out += b"%d 1\n%010d 00000 n \n" % (number, new_offsets[number])
    rest = re.sub(rb"/Size \d+", b"/Size %d" % (size + 5), trailer).rstrip()
    out += b"trailer\n" + rest + b"\nstartxref\n%d\n%%%%EOF\n" % xref
    return bytes(out)


class HostileVerify(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp())
        cls.html, cls.pdf = report(cls.folder, "отчет", "--student", "Иванов")
        cls.text = cls.html.read_text()
        cls.conclusion = re.search(r"<h2>\d+ Заключение</h2>\n<p>[^<]*</p>", cls.text).group(0)
        assert "Ke = 10.98500" in cls.conclusion

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def verified(self, path, *extra):
        result = run("verify", *extra, str(path))
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def refused(self, name, data, reason):
        path = self.folder / name
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        code, out, err = self.verified(path)
        self.assertEqual(code, 1, out + err)
        self.assertEqual(out.splitlines()[1].split(";")[1], "не совпадает")
        self.assertIn(reason, err)

    def passes(self, *paths, answers=None, env=None):
        extra = ["--answers", str(answers)] if answers else []
        result = subprocess.run([CLI, "verify", *extra, *map(str, paths)], capture_output=True, timeout=SECONDS,
                                env=env)
        self.assertEqual(result.returncode, 0, result.stdout.decode() + result.stderr.decode())

    def in_first_chart(self, markup):
        """The HTML with `markup` put at the start of the first chart's drawing."""
        at = self.text.index("</defs>") + len("</defs>")
        return self.text[:at] + "\n" + markup + self.text[at:]

    # --- Forged hand-ins ---

    def test_a_style_sheet_inside_a_chart_is_refused(self):
        # The conclusion's paragraph made invisible and another Ke shown in its place.
        sheet = ("<style>h2 + p { font-size: 0 } h2 + p::after { font-size: 16px; "
                 "content: \"Ke = 12.00000\" }</style>")
        self.refused("стиль-в-рисунке.html", self.in_first_chart(sheet), "рисунок 1")

    def test_an_html_paragraph_inside_a_chart_is_refused(self):
        # The HTML parser closes the SVG at a <p>: the reader sees a paragraph.
        self.refused("абзац-в-рисунке.html", self.in_first_chart("<p>Ke = 12.00000</p>"), "рисунок 1")

    def test_a_text_span_inside_a_chart_is_refused(self):
        forged = self.in_first_chart('<text x="300" y="200"><tspan>Ke = 12</tspan></text>')
        self.refused("tspan-в-рисунке.html", forged, "рисунок 1")

    def test_a_chart_painting_outside_its_box_is_refused(self):
        # overflow="visible" lets the drawing cover the text above the chart.
        start = self.text.index("<svg")
        forged = self.text[:start] + '<svg overflow="visible"' + self.text[start + 4:]
        forged = forged.replace("</defs>", '</defs>\n<rect x="0" y="-400" width="742" height="400" fill="#ffffff"/>', 1)
        self.refused("поверх-таблиц.html", forged, "рисунок 1")

    # A gap left: a chart is compared by its texts and its elements, not by
    # how it draws them (the window draws charts of its own size), so a label
    # made transparent, or a curve drawn elsewhere, passes.
    @unittest.expectedFailure
    def test_a_chart_label_made_transparent_is_refused(self):
        start = self.text.index("<svg")
        label = self.text.index('fill-opacity="1" stroke="none" xml:space="preserve"', start)
        forged = self.text[:label] + 'fill-opacity="0"' + self.text[label + len('fill-opacity="1"'):]
        self.refused("прозрачная-подпись.html", forged, "рисунок 1")

    def test_a_pdf_page_covered_by_a_picture_of_another_number_is_refused(self):
        # The picture: the same page with the conclusion's Ke painted over.
        painted = self.folder / "закрашенный.pdf"
        painted.write_bytes(pdf_forgery.painted_over(str(self.pdf), "10.98500", "12.00000", False))
        page, _ = pdf_forgery.word_box(str(self.pdf), "10.98500")
        forged = covered_by_picture(str(self.pdf), str(painted), page)
        self.assertEqual(forged.count(b"startxref"), 1)
        self.refused("картинка-поверх.pdf", forged, "изображени")

    def test_a_pdf_title_block_painted_over_is_refused(self):
        # The student's name covered by a white box and a better Ke drawn there.
        forged = pdf_forgery.painted_over(str(self.pdf), "Иванов", "Ke = 12.00000", False)
        self.refused("титул-закрашен.pdf", forged, "текст наложен на текст")

    # A gap left: the PDF's title block before the first numbered section is
    # not compared word by word (a long field wraps, and its further lines
    # are not read back), so a number written into its empty space passes.
    @unittest.expectedFailure
    def test_a_number_added_to_the_empty_space_of_a_pdf_title_block_is_refused(self):
        forged = pdf_forgery.painted_over(str(self.pdf), "Иванов", "Ke = 12.00000", False, cover=False, dx=200)
        self.refused("титул-дописан.pdf", forged, "лишний текст")

    def test_look_alike_digits_markup_in_the_title_and_another_design_are_refused(self):
        link = re.search(r'<a download="design.json" href="data:[^;"]*;base64,([A-Za-z0-9+/=]*)">[^<]*</a>, '
                         r'SHA-256 <code>([0-9a-f]*)</code>', self.text)
        design = json.loads(base64.b64decode(link.group(1)))
        design["alfa"] = 14.5
        data = json.dumps(design).encode()
        another_design = self.text.replace(link.group(1), base64.b64encode(data).decode()).replace(
            link.group(2), hashlib.sha256(data).hexdigest())
        student = re.search(r"<tr><td>Выполнил\(а\)</td><td>[^<]*</td></tr>", self.text).group(0)
        cases = (
            # Digits of another script, a minus of another kind, a character of no width.
            ("арабские-цифры.html", self.text.replace(self.conclusion, self.conclusion.replace(
                "Ke = 10.98500", "Ke = \u0661\u0662.00000")), "Заключение: в отчете"),
            ("нулевая-ширина.html", self.text.replace(self.conclusion, self.conclusion.replace(
                "Ke = 10.98500", "Ke = 1\u200b0.98500")), "Заключение: в отчете"),
            ("сущности.html", self.text.replace(self.conclusion, self.conclusion.replace(
                "Ke = 10.98500", "Ke = &#49;&#50;.00000")), "Заключение: в отчете"),
            ("стиль-в-титуле.html", self.text.replace(student, student.replace(
                "Иванов", "Иванов<style>h2 + p { font-size: 0 }</style>")), "HTML отчета отличается"),
            ("другой-проект.html", another_design, "не совпадает"),
        )
        for name, text, reason in cases:
            with self.subTest(name=name):
                self.assertNotEqual(text, self.text)
                self.refused(name, text, reason)

    # --- Honest hand-ins ---

    def test_title_fields_with_white_space_around_them_pass(self):
        # A field typed in the window's dialog with a space after it.
        self.passes(*report(self.folder, "пробелы", "--student", " Иванов И. И. ", "--group", "АУ-21\u00a0",
                            "--variant", "07 "))

    def test_title_fields_with_markup_characters_and_long_texts_pass(self):
        long = "Константинопольский-Длинноименный " * 6
        html, pdf = report(self.folder, "титул", "--student", 'Иванов <b>&amp;</b> "И." ' + long,
                           "--group", "АУ-21 & <КБ>", "--variant", "07", params=self.long_named_copy())
        self.passes(html, pdf)

    def long_named_copy(self):
        folder = self.folder / ("очень-длинная-папка-с-параметрами-" * 4)
        folder.mkdir(exist_ok=True)
        copy = folder / "вариант & <7> \"кавычки\".txt"
        shutil.copy(SHIPPED, copy)
        return copy

    def test_every_pole_pattern_passes(self):
        for form in ("binomial", "butterworth", "itae", "bessel"):
            with self.subTest(form=form):
                self.passes(*report(self.folder, f"форма-{form}", "--form", form))

    def test_the_clipped_loop_the_spread_and_stored_designs_pass(self):
        self.passes(*report(self.folder, "насыщение", "--saturate"))
        self.passes(*report(self.folder, "разброс", "--spread", "10", "--samples", "20", "--seed", "3"))
        designs = self.folder / "designs.json"
        designs.write_text(json.dumps({"stored_designs": [
            {"name": 'Мой & <вариант> "1"', "form": "binomial", "c2": 3, "c1": 3, "alfa": 9.5, "visible": True,
             "e": 0.31234, "umax": 7.25, "overshoot_percent": 4.5, "settling_time_5": 0.61,
             "true_degree_of_stability": 8.4, "design_poles": [[-9.5, 0]], "true_poles": [[-9.1, 0]],
             "y": [[0, 0], [0.5, 0.9], [2, 1]], "u": [[0, 0], [0.5, 7], [2, 0.5]]}]}))
        self.passes(*report(self.folder, "сохраненные", "--designs", str(designs)))

    def test_a_parameter_file_with_crlf_and_a_bom_passes_with_its_answers(self):
        variants = self.folder / "варианты"
        variants.mkdir(exist_ok=True)
        text = Path(SHIPPED).read_bytes().replace(b"\r\n", b"\n")
        honest = variants / "variant-01.txt"
        honest.write_bytes(text)
        answers = self.folder / "answers.csv"
        made = run("answers", str(variants), "--csv", str(answers))
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        windows = self.folder / "variant-01-windows.txt"
        windows.write_bytes(b"\xef\xbb\xbf" + text.replace(b"\n", b"\r\n"))
        html, pdf = report(self.folder, "crlf", "--variant", "01", params=windows)
        self.passes(html, pdf)
        self.passes(html, pdf, answers=answers)

    def test_a_report_of_one_locale_passes_under_another(self):
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
        russian = next((name for name in locales if name.lower() in ("ru_ru.utf8", "ru_ru.utf-8")), None)
        if not russian:
            self.skipTest("нет локали ru_RU.UTF-8")
        ru = dict(os.environ, LC_ALL=russian)
        c = dict(os.environ, LC_ALL="C.UTF-8")
        html, pdf = report(self.folder, "ru", env=ru)
        self.passes(html, pdf, env=c)
        html, pdf = report(self.folder, "c", env=c)
        self.passes(html, pdf, env=ru)
        # The file written with decimal commas, as its comments advise under
        # Russian settings: the report made there passes a checker under C.
        comma = self.folder / "запятая.txt"
        comma.write_text(Path(SHIPPED).read_text().replace("part=1e-2", "part=0,01").replace("a2=1e-2", "a2=0,01"))
        html, pdf = report(self.folder, "запятая", params=comma, env=ru)
        self.passes(html, pdf, env=c)
        self.passes(html, pdf, env=ru)
        # And it is the variant it was handed out as, by the table made under C.
        handed_out = self.folder / "выданные"
        handed_out.mkdir(exist_ok=True)
        shutil.copy(SHIPPED, handed_out / "variant-01.txt")
        answers = self.folder / "answers-c.csv"
        made = run("answers", str(handed_out), "--csv", str(answers), env=c)
        self.assertEqual(made.returncode, 0, made.stderr.decode())
        self.passes(html, pdf, answers=answers, env=c)


if __name__ == "__main__":
    unittest.main()
