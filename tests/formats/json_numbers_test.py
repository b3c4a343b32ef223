# SPDX-License-Identifier: GPL-3.0-or-later
"""Every number `response --json` and `sweep --json` write, on a table of
parameter files: each is the shortest decimal of its double (as Python's
repr, which is the shortest text that reads back to the same double), and
the values the text shows with four significant digits (the stability
boundary, the exact u0 limit) are in the JSON as the very decimal the text
shows, so that "24.99" is not written 24.990000000000002."""
import json
import os
from pathlib import Path
import re
import subprocess
import tempfile
import unittest

CLI = os.path.abspath(os.environ["MODALSYNTH_CLI"])

SHIPPED = """[Data]
x1=1
f0=0.5
Ku=2
Kf=1
part=0.01
u0=10
[L1P]
a2=0.01
a1=0.2
[alfa]
alfa1=5
alfa2=15
alfastep=0.5
[Model]
factor=10
tfinite=5
"""


def with_values(**values):
    text = SHIPPED
    for key, value in values.items():
        text, count = re.subn(rf"^{key}=.*$", f"{key}={value}", text, flags=re.M)
        assert count == 1, key
    return text


# name, parameter text, the alfa of response.
TABLE = [
    ("shipped", SHIPPED, "7.5"),
    ("lab_variant", with_values(Ku="4", u0="20", a2="0.05", a1="0.6", alfa1="1", alfa2="30", tfinite="8"), "12"),
    ("euler_divergent", with_values(Ku="2.5", part="0.015", a2="0.035", a1="0.42", alfa1="2", alfa2="25"), "8"),
    ("diverging", with_values(factor="1", alfa1="20", alfa2="200", alfastep="20"), "120"),
    ("decimal_point", with_values(part="0.02", alfa1="2.5", alfa2="9.5", u0="12.5"), "3.125"),
]


class Token(float):
    """A float that keeps the text it was written as."""

    def __new__(cls, text):
        number = super().__new__(cls, text)
        number.text = text
        return number


def numbers(value, path=""):
    """(path, token) of every non-integer number in a parsed JSON value."""
    if isinstance(value, dict):
        for key, item in value.items():
            yield from numbers(item, f"{path}.{key}")
    elif isinstance(value, list):
        for index, item in enumerate(value):
            yield from numbers(item, f"{path}[{index}]")
    elif isinstance(value, Token):
        yield path, value


def digits(text):
    """The significant digits of a number's text."""
    return text.lower().split("e")[0].lstrip("-").replace(".", "").strip("0")


class JsonNumbers(unittest.TestCase):
    def run_cli(self, folder, params, *args):
        done = subprocess.run([CLI, "--params", str(params), *args], cwd=folder, capture_output=True,
                              env={**os.environ, "LC_ALL": "C.UTF-8"})
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def check_shortest(self, document):
        # As many significant digits as the shortest text that reads back
        # (a tie between two such texts may go either way).
        for path, token in numbers(document):
            self.assertLessEqual(len(digits(token.text)), len(digits(repr(float(token)))), path)

    def test_every_number_is_the_shortest_decimal_of_the_text(self):
        for name, text, alfa in TABLE:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                params = Path(folder) / "p.txt"
                params.write_text(text, encoding="utf-8")

                status, out, err = self.run_cli(folder, params, "--json", "r.json", "response", alfa)
                self.assertIn(status, (0, 2), err)
                if status == 0:
                    response = json.loads((Path(folder) / "r.json").read_text(), parse_float=Token)
                    self.check_shortest(response)
                    boundary = re.search(r"Граница устойчивости: при alfa от (\S+) ", out)
                    if boundary:
                        self.assertEqual(response["stability_boundary_alfa"].text, repr(float(boundary.group(1))))
                    else:
                        self.assertIsNone(response["stability_boundary_alfa"])

                status, out, err = self.run_cli(folder, params, "--json", "s.json", "sweep")
                self.assertIn(status, (0, 2), err)
                if status == 0:
                    sweep = json.loads((Path(folder) / "s.json").read_text(), parse_float=Token)
                    self.check_shortest(sweep)
                    limit = re.search(r"umax = u0 при alfa=(\S+?)\.?$", err, flags=re.M)
                    if limit:
                        self.assertEqual(sweep["u0_limit_alfa"].text, repr(float(limit.group(1))))

    def test_the_table_shows_both_four_digit_values(self):
        # The table is not vacuous: some file has each four-digit value in its text.
        seen = set()
        for name, text, alfa in TABLE:
            with tempfile.TemporaryDirectory() as folder:
                params = Path(folder) / "p.txt"
                params.write_text(text, encoding="utf-8")
                if re.search("Граница устойчивости: при alfa от", self.run_cli(folder, params, "response", alfa)[1]):
                    seen.add("boundary")
                if re.search("umax = u0 при alfa=", self.run_cli(folder, params, "sweep")[2]):
                    seen.add("limit")
        self.assertEqual(seen, {"boundary", "limit"})


if __name__ == "__main__":
    unittest.main()
