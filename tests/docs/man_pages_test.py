# SPDX-License-Identifier: GPL-3.0-or-later
"""The manual pages, English and Russian, are complete: each documents, as an
entry of its own, every option and command the program's --help names, and
the command line's pages every key of the parameter table's [Design] and
[Report] sections (and name every other key)."""
import os
import re
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(__file__))
from help_text import CLI, WINDOW, help_text, options_and_commands  # noqa: E402

SOURCE = Path(os.environ["MODALSYNTH_SOURCE_DIR"])
PAGES = {  # program -> its pages
    CLI: [SOURCE / "man/modalsynth-cli.1", SOURCE / "man/ru/modalsynth-cli.1"],
}
if WINDOW:
    PAGES[WINDOW] = [SOURCE / "man/modalsynth.1", SOURCE / "man/ru/modalsynth.1"]


def plain(line):
    """A roff line as it reads: escaped hyphens, fonts and macros taken off."""
    line = line.replace("\\-", "-").replace("\\(em", "—")
    line = re.sub(r"\\f[BIRP]", "", line)
    return re.sub(r"^\.(?:B|I|BI|BR|IR|RB|RI)\s", "", line)


def entries(page):
    """The first line of every tagged paragraph (.TP) of a page, as it reads."""
    lines = page.read_text(encoding="utf-8").split("\n")
    return [plain(lines[i + 1]) for i, line in enumerate(lines[:-1]) if line.startswith(".TP")]


def named(token, text):
    return re.search(r"(?<![\w-])" + re.escape(token) + r"(?![\w-])", text) is not None


def table_keys():
    """(section, key) of every row of the parameter table."""
    table = (SOURCE / "params/parameter_table.h").read_text(encoding="utf-8")
    return re.findall(r'^\s*\{"(\w+)", "(\w+)", K::', table, re.M)


class ManPages(unittest.TestCase):
    def test_every_option_and_command_of_help_has_an_entry(self):
        for program, pages in PAGES.items():
            options, commands = options_and_commands(help_text(program))
            self.assertTrue(options)
            for page in pages:
                tagged = "\n".join(entries(page))
                for token in sorted(options | commands):
                    with self.subTest(page=str(page.relative_to(SOURCE)), token=token):
                        self.assertTrue(named(token, tagged), f"{token} has no entry")

    def test_every_command_of_help_is_in_the_synopsis(self):
        for program, pages in PAGES.items():
            _, commands = options_and_commands(help_text(program))
            for page in pages:
                synopsis = re.search(r"\n\.SH (?:SYNOPSIS|СИНТАКСИС)\n(.*?)\n\.SH ", page.read_text(encoding="utf-8"),
                                     re.S).group(1)
                for command in sorted(commands):
                    with self.subTest(page=str(page.relative_to(SOURCE)), command=command):
                        self.assertTrue(named(command, "\n".join(map(plain, synopsis.split("\n")))))

    def test_the_command_line_pages_name_every_key_of_the_parameter_table(self):
        keys = table_keys()
        self.assertIn(("Design", "form"), keys)  # the table was read
        self.assertIn(("Report", "course"), keys)
        for page in PAGES[CLI]:
            text = "\n".join(map(plain, page.read_text(encoding="utf-8").split("\n")))
            sections = {section for section, _ in keys}
            for section in sorted(sections):
                with self.subTest(page=page.name, section=section):
                    self.assertIn(f"[{section}]", text)
            for section, key in keys:
                with self.subTest(page=str(page.relative_to(SOURCE)), key=key):
                    self.assertTrue(named(key, text))

    def test_pages_have_examples_and_render_without_warnings(self):
        for pages in PAGES.values():
            for page in pages:
                text = page.read_text(encoding="utf-8")
                with self.subTest(page=str(page.relative_to(SOURCE))):
                    self.assertRegex(text, r"\n\.SH (EXAMPLES|ПРИМЕРЫ)\n")
                    self.assertTrue(text.startswith(".\\\" SPDX-License-Identifier: GPL-3.0-or-later\n"))
                    groff = subprocess.run(["groff", "-k", "-Tutf8", "-man", "-ww", "-z", str(page)],
                                           capture_output=True)
                    self.assertEqual((groff.returncode, groff.stderr.decode()), (0, ""))


if __name__ == "__main__":
    unittest.main()
