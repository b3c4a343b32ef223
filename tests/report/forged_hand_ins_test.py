# SPDX-License-Identifier: GPL-3.0-or-later
"""verify against forged hand-ins, as a student who wants a better number
would make them: the visible Ke changed while the true value stays hidden
(display: none, the hidden attribute), a script that rewrites the numbers,
an inline style that moves text away, a number added, a chart's text added,
a PDF painted over by an incremental update or rewritten into one revision.
Each is refused with its reason, and the untouched reports pass. And hand-ins
that would stall or flood the checker: a FIFO, a folder, 2000 attachments,
a 1 GiB compressed attachment, a line break in an attachment's name, a
design asking for a million samples; each is refused within seconds."""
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
import pdf_forgery  # noqa: E402
import report_reading as rr  # noqa: E402

CLI = os.environ["MODALSYNTH_CLI"]
SHIPPED = os.environ["MODALSYNTH_SHIPPED_FILE"]
# What a hostile hand-in may cost the checker, far above an honest report's second or two.
SECONDS = 60


def verify(*files):
    return subprocess.run([CLI, "verify", *files], capture_output=True, timeout=SECONDS)


class ForgedHandIns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp())
        cls.html = cls.folder / "отчет.html"
        cls.pdf = cls.folder / "отчет.pdf"
        written = subprocess.run([CLI, "--params", SHIPPED, "--html", str(cls.html), "--pdf", str(cls.pdf),
                                  "--student", "Иванов", "report"], capture_output=True)
        assert written.returncode == 0, written.stderr.decode()
        cls.text = cls.html.read_text()
        # The conclusion's Ke, the number a forger would change.
        cls.conclusion = re.search(r"<h2>\d+ Заключение</h2>\n<p>[^<]*</p>", cls.text).group(0)
        assert "Ke = 10.98500" in cls.conclusion

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def refused(self, name, data, reason):
        path = self.folder / name
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        result = verify(str(path))
        err = result.stderr.decode()
        self.assertEqual(result.returncode, 1, err)
        self.assertEqual(result.stdout.decode().splitlines()[1].split(";")[1], "не совпадает")
        self.assertIn(reason, err)
        return err

    def forged_conclusion(self, replacement):
        return self.text.replace(self.conclusion, self.conclusion.replace("Ke = 10.98500", replacement))

    def test_the_untouched_reports_pass(self):
        result = verify(str(self.html), str(self.pdf))
        self.assertEqual(result.returncode, 0, result.stderr.decode())

    def test_forged_html_is_refused_with_its_reason(self):
        body = self.text.index("<body>") + len("<body>")
        style = self.text.index("</style>")
        cases = (
            ("display-none.html", self.forged_conclusion('Ke = 12.00000<span style="display:none">10.98500</span>'),
             "скрытый элемент (display: none)"),
            ("hidden.html", self.forged_conclusion("Ke = 12.00000<span hidden>10.98500</span>"),
             "скрытый элемент (атрибут hidden)"),
            ("script.html", self.text.replace("</body>", '<script>document.body.innerHTML = document.body.innerHTML'
                                              '.replaceAll("10.98500", "12.00000")</script>\n</body>'),
             "сценарий (<script>)"),
            ("onload.html", self.text[:body - 1] + ' onload="this.hidden=1">' + self.text[body:],
             "обработчик событий"),
            ("moved.html", self.text.replace(self.conclusion, self.conclusion.replace(
                "<p>", '<p style="position:absolute; left:-9999px">') + "\n<p>Ke = 12.00000</p>"),
             "встроенный стиль (атрибут style)"),
            ("style-sheet.html", self.text[:style] + "p + p { display : none }\n" + self.text[style:],
             "скрытый элемент (display: none)"),
            ("added.html", self.text.replace(self.conclusion, self.conclusion + "\n<p>Ke = 12.00000</p>"),
             "HTML отчета отличается от того, что пишет программа"),
            ("chart-text.html", self.text.replace("</svg>", '<text x="300" y="200">Ke = 12</text>\n</svg>', 1),
             "рисунок 1: подписи отличаются от пересчитанных"),
        )
        for name, text, reason in cases:
            with self.subTest(name=name):
                self.assertNotEqual(text, self.text)
                self.refused(name, text, reason)

    def test_a_pdf_painted_over_is_refused_as_an_update_and_as_one_revision(self):
        # The conclusion's Ke is its last occurrence.
        for incremental, reasons in ((True, ["ревизий 2"]),
                                     (False, ["текст наложен на текст", "лишний текст", "«12.00000»"])):
            with self.subTest(incremental=incremental):
                forged = pdf_forgery.painted_over(str(self.pdf), "10.98500", "12.00000", incremental)
                path = self.folder / f"закрашен-{incremental}.pdf"
                path.write_bytes(forged)
                # Any reader shows the new number.
                self.assertIn("12.00000", rr.pdf_text(str(path)))
                self.assertEqual(forged.count(b"startxref"), 2 if incremental else 1)
                err = self.refused(path.name, forged, reasons[0])
                for reason in reasons[1:]:
                    self.assertIn(reason, err)

    def checker_refuses(self, path, reason):
        result = verify(str(path))
        err = result.stderr.decode()
        self.assertEqual(result.returncode, 2, err)
        self.assertIn(reason, err)
        return err

    def test_special_files_are_refused_without_waiting(self):
        fifo = self.folder / "канал.pdf"
        os.mkfifo(fifo)
        folder = self.folder / "папка.pdf"
        folder.mkdir()
        self.checker_refuses(fifo, "не обычный файл")
        self.checker_refuses(folder, "папка, а не файл отчета")

    def test_attachments_beyond_the_bounds_are_refused_before_they_are_written_out(self):
        many = self.folder / "2000 вложений.pdf"
        many.write_bytes(pdf_forgery.with_attachments([(f"f{i}.txt", b"", b"x") for i in range(2000)]))
        self.checker_refuses(many, "вложений 2000, а в отчете их не больше 8")
        bomb = self.folder / "бомба.pdf"
        bomb.write_bytes(pdf_forgery.with_attachments(
            [("design.json", b"/Filter /FlateDecode", pdf_forgery.deflated_zeros(1 << 30))]))
        self.assertLess(bomb.stat().st_size, 8 << 20)
        err = self.checker_refuses(bomb, "вложение «design.json» больше 4 МиБ")
        self.assertNotIn(tempfile.gettempdir() + "/modalsynth", err)
        forged_name = self.folder / "имя.pdf"
        forged_name.write_bytes(pdf_forgery.with_attachments([("a.txt\n2: design.json", b"", b"x")]))
        self.checker_refuses(forged_name, "имя вложения содержит перевод строки")

    def test_a_design_asking_for_a_million_samples_is_refused_at_once(self):
        link = re.search(r'<a download="design.json" href="data:[^;"]*;base64,([A-Za-z0-9+/=]*)">[^<]*</a>, '
                         r'SHA-256 <code>([0-9a-f]*)</code>', self.text)
        design = json.loads(base64.b64decode(link.group(1)))
        design["spread"] = {"percent": 10, "samples": 1000000, "seed": 1}
        data = json.dumps(design).encode()
        forged = self.text.replace(link.group(1), base64.b64encode(data).decode()).replace(
            link.group(2), hashlib.sha256(data).hexdigest())
        path = self.folder / "миллион.html"
        path.write_text(forged)
        self.checker_refuses(path, "просит 1000000 образцов, а проверка пересчитывает не больше 10000")


if __name__ == "__main__":
    unittest.main()
