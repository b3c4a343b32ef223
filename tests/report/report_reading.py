# SPDX-License-Identifier: GPL-3.0-or-later
"""Reading a lab report back with the standard tools: pdftotext, pdfinfo,
pdfdetach and pdftoppm of poppler-utils for the PDF, html5lib for the HTML.
Shared by the tests of the command line's and of the window's reports."""
import html5lib
import os
from pathlib import Path
import re
import subprocess
import tempfile

TITLE = "Модальный синтез регулятора"


def fixed(value, decimals):
    """A number as the log writes it: `decimals` decimals, no minus sign on
    a value that rounds to zero."""
    text = f"{value:.{decimals}f}"
    if text.startswith("-") and set(text[1:]) <= set("0."):
        text = text[1:]
    return text


def squeezed(text):
    """Text with every run of white space made one space."""
    return re.sub(r"\s+", " ", text).strip()


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", path, "-"], check=True,
                          capture_output=True).stdout.decode("utf-8")


def pdf_info(path):
    out = subprocess.run(["pdfinfo", "-enc", "UTF-8", path], check=True, capture_output=True).stdout.decode("utf-8")
    return {key.strip(): value.strip() for key, _, value in (line.partition(":") for line in out.splitlines())}


def pdf_metadata(path):
    return subprocess.run(["pdfinfo", "-meta", path], check=True, capture_output=True).stdout.decode("utf-8")


def pdf_attachments(path):
    """{name: bytes} of every file attached to the PDF."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["pdfdetach", "-saveall", "-o", folder, path], check=True, capture_output=True)
        return {name: Path(os.path.join(folder, name)).read_bytes() for name in os.listdir(folder)}


def pgm_pixels(data):
    """The pixel bytes of a binary PGM (P5) file with 8-bit samples."""
    fields, position = [], 0
    while len(fields) < 4:
        match = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(data, position)
        fields.append(match.group(2))
        position = match.end()
    assert fields[0] == b"P5" and fields[3] == b"255", fields
    return data[position + 1:]


def rendered_pages(path):
    """Each page drawn in grey at 20 dpi: a list of the pixel bytes per page."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["pdftoppm", "-gray", "-r", "20", path, os.path.join(folder, "page")], check=True,
                       capture_output=True)
        names = sorted(os.listdir(folder), key=lambda n: int(re.search(r"(\d+)\.pgm$", n).group(1)))
        return [pgm_pixels(Path(os.path.join(folder, name)).read_bytes()) for name in names]


def parsed_html(data):
    """The HTML parsed strictly (a parse error raises), elements without namespaces."""
    return html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(data)


def external_references(tree):
    """Every attribute that names something outside the file."""
    found = []
    for element in tree.iter():
        if not isinstance(element.tag, str):
            continue
        name = element.tag.split("}")[-1]
        if name in ("script", "link", "iframe", "object", "embed"):
            found.append(name)
        for attribute, value in element.attrib.items():
            local = attribute.split("}")[-1] if isinstance(attribute, str) else attribute[1]
            if local in ("src", "href", "srcset", "data", "action", "poster") and not value.startswith(("data:", "#")):
                found.append(f"{name} {local}={value}")
            if local == "style" and "url(" in value:
                found.append(f"{name} style={value}")
    return found


def html_text(tree):
    """The text of the body, a space between the texts of its elements."""
    return " ".join(tree.find("body").itertext())


def design_numbers(response):
    """The texts the report must show for a design, from `response --json`."""
    metrics = response["metrics"]
    decimals = {"rise_time": 4, "settling_time_2": 4, "settling_time_5": 4, "overshoot_percent": 2,
                "undershoot_percent": 2, "peak": 5, "peak_time": 4, "final_error": 5, "iae": 5, "e": 5,
                "ise": 5, "itae": 5, "umax": 5, "umin": 5}
    texts = [f"alfa={response['alfa']:.5f} Ke={response['Ke']:.5f} b2={response['b2']:.10f} b1={response['b1']:.10f}"]
    texts += [fixed(metrics[key], d) for key, d in decimals.items() if metrics[key] is not None]
    for pole in response["closed_loop_poles"] + response["design_poles"]:
        texts.append(f"{fixed(pole['re'], 4)} {fixed(pole['im'], 4)}")
    if response["true_degree_of_stability"] is not None:
        texts.append(fixed(response["true_degree_of_stability"], 4) + " 1/с")
    return texts
