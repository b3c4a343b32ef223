#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the user guide's HTML: the chapters of doc/ru (NN-*.md, in the
order of their names) as one page, index.html, with the key reference put in
from the parameter table (params/parameter_table.h, its choices from
model/pole_pattern.h), and the pictures the chapters show copied beside it.
Usage: build-guide.py SOURCE_DIR OUT_DIR.
Every file is written under a temporary name and renamed when complete; a
picture a chapter names that does not exist is an error."""
import html
import os
import pathlib
import re
import shutil
import sys
import tempfile

import markdown
from markdown.extensions.toc import slugify_unicode

KEYS_MARK = "<!-- ключи файла параметров -->"
KINDS = {"Real": "дробное", "Integer": "целое", "Choice": "выбор", "Text": "текст"}
ROW = re.compile(r'^\s*\{"(\w+)", "(\w+)", K::(\w+), [^,]+, [^,]+, ([^,]+), "([^"]*)", "([^"]*)"', re.M)
DEFAULTS = {"kDefaultReal": "0,1", "kDefaultInteger": "10"}


def key_rows(table_text):
    """The rows of the parameter table, checked against the table's own size."""
    size = re.search(r"std::array<ParameterSpec, (\d+)> kParameterTable", table_text)
    rows = ROW.findall(table_text)
    if not size or len(rows) != int(size.group(1)):
        raise SystemExit(f"build-guide: read {len(rows)} rows of the parameter table, "
                         f"it has {size.group(1) if size else 'an unknown number of'}")
    return rows


def choices(pattern_text):
    """The names of the pole patterns, the default first."""
    names = re.search(r"kPoleFormKeys = \{([^}]*)\}", pattern_text)
    return re.findall(r'"(\w+)"', names.group(1)) if names else []


def key_reference(table_text, pattern_text):
    """The key reference as a Markdown table, one row per key, in the table's order."""
    names = choices(pattern_text)
    if not names:
        raise SystemExit("build-guide: no names of the pole patterns (kPoleFormKeys)")
    lines = ["| Раздел | Ключ | Вид | По умолчанию | Что задаёт | Единица |", "|---|---|---|---|---|---|"]
    for section, key, kind, default, label, unit in key_rows(table_text):
        if kind == "Choice":
            shown = f"`{names[0]}`"
            label += " (" + ", ".join(f"`{n}`" for n in names) + ")"
        elif kind == "Text":
            shown = "пусто"
        else:
            shown = DEFAULTS.get(default.strip(), default.strip().replace(".", ","))
        lines.append(f"| [{section}] | `{key}` | {KINDS[kind]} | {shown} | {label} | {unit or '—'} |")
    return "\n".join(lines) + "\n"


def page(title, body):
    return f"""<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{html.escape(title)}</title>
<style>
body {{ font-family: "DejaVu Sans", sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; line-height: 1.5; }}
img {{ max-width: 100%; border: 1px solid #ccc; }}
table {{ border-collapse: collapse; margin: 1em 0; }}
th, td {{ border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }}
th {{ background: #eee; }}
code, pre {{ font-family: "DejaVu Sans Mono", monospace; background: #f4f4f4; }}
pre {{ padding: 0.5em; overflow-x: auto; }}
.toc {{ border: 1px solid #ccc; padding: 0 1em; background: #fafafa; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""


def write_whole(path, data):
    """Writes `data` to `path` through a temporary file renamed when complete."""
    handle, temporary = tempfile.mkstemp(dir=path.parent, prefix="." + path.name + ".", suffix=".tmp")
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(data)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source, out = (pathlib.Path(a) for a in sys.argv[1:])
    guide = source / "doc/ru"
    chapters = sorted(guide.glob("[0-9][0-9]-*.md"))
    if not chapters:
        raise SystemExit(f"build-guide: no chapters in {guide}")
    text = "\n\n".join(c.read_text(encoding="utf-8") for c in chapters)
    if KEYS_MARK not in text:
        raise SystemExit(f"build-guide: no chapter has the mark {KEYS_MARK}")
    text = text.replace(KEYS_MARK, key_reference((source / "params/parameter_table.h").read_text(encoding="utf-8"),
                                                 (source / "model/pole_pattern.h").read_text(encoding="utf-8")))
    pictures = sorted(set(re.findall(r"!\[[^\]]*\]\((images/[^)\s]+)\)", text)))
    missing = [p for p in pictures if not (guide / p).is_file()]
    if missing:
        raise SystemExit("build-guide: missing pictures: " + ", ".join(missing))
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"],
                             extension_configs={"toc": {"toc_depth": "2-3", "title": "Содержание",
                                                        "slugify": slugify_unicode}},
                             output_format="html")
    title = re.search(r"^# (.+)$", text, re.M).group(1)
    (out / "images").mkdir(parents=True, exist_ok=True)
    for picture in pictures:
        write_whole(out / picture, (guide / picture).read_bytes())
    for stale in set((out / "images").iterdir()) - {out / p for p in pictures}:
        stale.unlink()  # a picture no chapter shows any more
    write_whole(out / "index.html", page(title, body).encode("utf-8"))


if __name__ == "__main__":
    main()
