# SPDX-License-Identifier: GPL-3.0-or-later
"""Both programs' --version (the project's version) and --help: Russian when
the language of messages is Russian, English otherwise; the two languages
name the same options and commands; neither needs a display."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from help_text import CLI, PROGRAMS, WINDOW, help_text, options_and_commands, run  # noqa: E402

VERSION = os.environ["MODALSYNTH_VERSION"]

# The environment's locale variables, and whether help is then Russian.
LOCALES = [
    ({"LC_ALL": "C.UTF-8"}, False),
    ({"LC_ALL": "ru_RU.UTF-8"}, True),
    ({"LANG": "ru_RU.UTF-8"}, True),
    ({"LC_MESSAGES": "ru_RU.UTF-8", "LANG": "C.UTF-8"}, True),
    ({"LC_ALL": "C.UTF-8", "LANG": "ru_RU.UTF-8"}, False),     # LC_ALL comes first
    ({"LC_ALL": "", "LC_MESSAGES": "ru", "LANG": "en_US.UTF-8"}, True),  # empty means unset
    ({"LANG": "en_GB.UTF-8"}, False),
    ({"LANG": "rue_UA.UTF-8"}, False),  # Rusyn, not Russian
    ({}, False),
]


class Version(unittest.TestCase):
    def test_each_program_prints_its_name_and_the_project_version(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                result = run(program, "--version", env={"LC_ALL": "C.UTF-8"})
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout.decode(), f"{os.path.basename(program)} {VERSION}\n")
                self.assertEqual(result.stderr, b"")

    def test_version_is_the_same_under_a_russian_locale(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                self.assertEqual(run(program, "--version", env={"LC_ALL": "ru_RU.UTF-8"}).stdout,
                                 run(program, "--version", env={"LC_ALL": "C.UTF-8"}).stdout)


class Help(unittest.TestCase):
    def test_language_follows_the_locale_variables(self):
        for program in PROGRAMS:
            for env, russian in LOCALES:
                with self.subTest(program=os.path.basename(program), env=env):
                    result = run(program, "--help", env=env)
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(result.stderr, b"")
                    out = result.stdout.decode("utf-8")
                    self.assertEqual(out.startswith("Использование: "), russian, out[:80])
                    self.assertEqual(out.startswith("Usage: "), not russian, out[:80])
                    self.assertIn("--version", out)

    def test_both_languages_name_the_same_options_and_commands(self):
        for program in PROGRAMS:
            with self.subTest(program=os.path.basename(program)):
                english = help_text(program)
                russian = help_text(program, "ru_RU.UTF-8")
                self.assertEqual(options_and_commands(russian), options_and_commands(english))
                self.assertGreater(len(options_and_commands(english)[0]), 2)

    def test_russian_help_is_in_russian_beyond_its_first_word(self):
        russian = help_text(CLI, "ru_RU.UTF-8")
        for phrase in ("степень устойчивости", "Код завершения", "файл параметров"):
            self.assertIn(phrase, russian)
        self.assertNotIn("Exit status", russian)

    def test_a_bad_command_line_shows_the_usage_in_the_locale_language(self):
        for env, russian in LOCALES[:2]:
            with self.subTest(env=env):
                result = run(CLI, "sweep", "extra", env=env)
                self.assertEqual(result.returncode, 64)
                self.assertEqual(result.stdout, b"")
                err = result.stderr.decode()
                self.assertTrue(err.startswith("modalsynth-cli: лишний аргумент «extra»\n"), err)
                self.assertIn("\nИспользование: " if russian else "\nUsage: ", err)

    def test_the_first_of_a_bad_option_help_or_version_decides(self):
        result = run(CLI, "--bogus", "--help", env={"LC_ALL": "C.UTF-8"})
        # The first unknown option is refused before --help is seen.
        self.assertEqual(result.returncode, 64)
        self.assertEqual(run(CLI, "sweep", "--version", env={"LC_ALL": "C.UTF-8"}).stdout,
                         f"modalsynth-cli {VERSION}\n".encode())

    @unittest.skipUnless(WINDOW, "built without the window")
    def test_window_refuses_help_with_other_arguments(self):
        result = run(WINDOW, "--help", "x", env={"LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "offscreen"})
        self.assertEqual(result.returncode, 64)
        self.assertIn("Usage: modalsynth [--params FILE]", result.stderr.decode())


if __name__ == "__main__":
    unittest.main()
