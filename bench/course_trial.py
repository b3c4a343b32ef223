# SPDX-License-Identifier: GPL-3.0-or-later
"""A course tried end to end as a teacher runs it, with three commands:
`variants` from two templates, `answers`, and `verify --answers --roster
--grades --feedback` over the hand-ins. 60 students hand in honestly (PDF
and HTML; copies of their file with CRLF line ends, a byte-order mark and a
filled [Report]; reports at the optimum and at the admissible alfa), six
cheat (a classmate's file under one's own variant, an edited u0, a hidden
element, a number added, a PDF painted over, a classmate's report under
one's own name). Prints what was accepted and flagged and the time of each
command; exits non-zero when an honest hand-in is refused or a cheat passes.
Usage: python3 bench/course_trial.py [path/to/modalsynth-cli]"""
import csv
import os
from pathlib import Path
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "report"))
import pdf_forgery  # noqa: E402

CLI = sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).resolve().parent.parent / "build" / "bin" / "modalsynth-cli")
HONEST, CHEATS = 60, 6

TEMPLATES = ("""[Data]
x1=1
f0=0.5
Ku=1..3 step 0.25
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
""", """[Data]
x1=1
Ku=1..5 step 0.5
part=1e-2
u0=8..25
[L1P]
a2=5e-2
a1=6e-1
[alfa]
alfa1=1
alfa2=14
alfastep=5e-1
[Model]
factor=10
tfinite=8
[Design]
form=binomial|itae
[Report]
course=ТАУ
""")


def run(*args, **kwargs):
    return subprocess.run([CLI, *args], capture_output=True, env={**os.environ, "LC_ALL": "C.UTF-8"}, **kwargs)


def timed(*args):
    start = time.monotonic()
    result = run(*args)
    return result, time.monotonic() - start


def main():
    folder = Path(tempfile.mkdtemp())
    try:
        return trial(folder)
    finally:
        shutil.rmtree(folder)


def trial(folder):
    students = HONEST + CHEATS
    for number, text in enumerate(TEMPLATES, 1):
        (folder / f"lab{number}.txt").write_text(text)
    made, made_time = timed("--template", str(folder / "lab1.txt"), "--template", str(folder / "lab2.txt"),
                            "--count", str(students // 2), "--seed", "36", "--out", str(folder / "variants"), "variants")
    assert made.returncode == 0, made.stderr.decode()
    files = sorted((folder / "variants").iterdir())
    answered, answers_time = timed("--csv", str(folder / "answers.csv"), "answers", str(folder / "variants"))
    assert answered.returncode == 0, answered.stderr.decode()
    with open(folder / "answers.csv", newline="") as table:
        rows = {row["variant"]: row for row in csv.DictReader(table)}
    roster = ["Номер;ФИО;Группа;Вариант"]
    hand_ins = folder / "hand-ins"
    hand_ins.mkdir()
    expected = {}
    for i, path in enumerate(files):
        variant = re.search(r"variant-(\d+)", path.name).group(1)
        name = f"Студент{i:02d} И. И."
        roster.append(f"s{i:02d};{name};АУ-21;{variant}")
        params = path
        extra = []
        if i % 4 == 1:  # the student's own copy: CRLF, a byte-order mark, [Report] filled
            params = folder / f"копия-{variant}.txt"
            params.write_bytes(b"\xef\xbb\xbf" + (path.read_text() + f"student={name}\ngroup=АУ-21\n")
                               .replace("\n", "\r\n").encode())
        if i % 4 == 2 and rows[variant]["admissible_alfa"] not in ("", rows[variant]["optimum_alfa"]):
            extra = [rows[variant]["admissible_alfa"]]
        kind = "--pdf" if i % 2 == 0 else "--html"
        report = hand_ins / f"{variant}-{i:02d}.{kind[2:]}"
        written = run("--params", str(params), kind, str(report), "--student", name, "--group", "АУ-21", "--variant",
                      variant, "report", *extra)
        assert written.returncode == 0, written.stderr.decode()
        expected[report.name] = "honest"
    # The cheats: the last six students.
    cheats = [p for p in sorted(hand_ins.iterdir()) if int(p.stem.split("-")[1]) >= HONEST]
    html = [p for p in cheats if p.suffix == ".html"]
    pdf = [p for p in cheats if p.suffix == ".pdf"]
    classmate = files[0]
    victim = cheats[0]
    victim_variant = victim.stem.split("-")[0]
    victim_name = f"Студент{int(victim.stem.split('-')[1]):02d} И. И."
    run("--params", str(classmate), victim.suffix.replace(".", "--"), str(victim), "--student", victim_name,
        "--group", "АУ-21", "--variant", victim_variant, "report")
    edited = folder / "u0.txt"
    target = cheats[1]
    edited.write_text(re.sub(r"(?m)^u0=.*$", "u0=30", files[int(target.stem.split("-")[1])].read_text()))
    run("--params", str(edited), target.suffix.replace(".", "--"), str(target), "--student",
        f"Студент{int(target.stem.split('-')[1]):02d} И. И.", "--group", "АУ-21", "--variant", target.stem.split("-")[0],
        "report")
    text = html[1].read_text()
    conclusion = re.search(r"Ke = (\d+\.\d+)", text.split("Заключение")[1])
    html[1].write_text(text.replace(conclusion.group(0), f"Ke = 1.00000<span hidden>{conclusion.group(1)}</span>", 1))
    text = html[2].read_text()
    html[2].write_text(text.replace("</body>", "<p>Ke = 1.00000</p>\n</body>"))
    word = re.findall(r"Ke = (\d+\.\d+)", subprocess.run(["pdftotext", str(pdf[1]), "-"], capture_output=True)
                      .stdout.decode())[-1]
    pdf[1].write_bytes(pdf_forgery.painted_over(str(pdf[1]), word + ",", "1.00000,", True))
    copied = pdf[2]
    shutil.copy(hand_ins / sorted(expected)[0], copied)
    for p in (victim, target, html[1], html[2], pdf[1], copied):
        expected[p.name] = "cheat"
    (folder / "roster.csv").write_text("\n".join(roster) + "\n")

    result, verify_time = timed("verify", "--answers", str(folder / "answers.csv"), "--roster", str(folder / "roster.csv"),
                                "--grades", str(folder / "moodle.csv"), "--feedback", str(folder / "feedback"),
                                *[str(p) for p in sorted(hand_ins.iterdir())])
    lines = result.stdout.decode().splitlines()
    verdicts = {}
    for fields in csv.reader(lines[1:], delimiter=";"):
        if fields and fields[0].startswith(str(hand_ins)):
            verdicts[Path(fields[0]).name] = fields
    refused_honest = [n for n, kind in expected.items() if kind == "honest" and verdicts[n][1] != "совпадает"]
    passed_cheats = [n for n, kind in expected.items()
                     if kind == "cheat" and verdicts[n][1] == "совпадает" and not verdicts[n][-1]]
    grades = (folder / "moodle.csv").read_bytes()
    grade_lines = len(list(csv.reader(grades.decode("utf-8-sig").splitlines(keepends=True)))) - 1
    with_bom = grades.startswith(b"\xef\xbb\xbf")
    feedback = list((folder / "feedback").iterdir())
    print(f"variants: {len(files)} files in {made_time:.1f} s; answers: {answers_time:.1f} s; "
          f"verify --answers --roster: {len(verdicts)} hand-ins in {verify_time:.1f} s (status {result.returncode})")
    print(f"honest accepted: {HONEST - len(refused_honest)} of {HONEST}; cheats flagged: "
          f"{CHEATS - len(passed_cheats)} of {CHEATS}; grades: {grade_lines} lines, BOM {with_bom}; "
          f"feedback texts: {len(feedback)}")
    for name in refused_honest:
        print("honest refused:", verdicts[name])
    for name in passed_cheats:
        print("cheat passed:", verdicts[name])
    return 1 if refused_honest or passed_cheats else 0


if __name__ == "__main__":
    sys.exit(main())
