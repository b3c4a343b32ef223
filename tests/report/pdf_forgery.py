# SPDX-License-Identifier: GPL-3.0-or-later
"""PDFs as a student who wants a better number would make them from a report
this program wrote: a number painted over (a white box and new text on top)
as an incremental update or rewritten into one revision, and PDFs with
attachments of any number, size and name. Written here byte by byte, with
no PDF library: the report's objects are plain dictionaries."""
import re
import subprocess
import zlib


def word_box(pdf_path, word):
    """The page (from 1) and the box (points from the top left) of the word's last occurrence."""
    xhtml = subprocess.run(["pdftotext", "-bbox", "-enc", "UTF-8", pdf_path, "-"], check=True,
                           capture_output=True).stdout.decode()
    found = None
    for page, body in enumerate(xhtml.split("<page ")[1:], 1):
        for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', body):
            if m.group(5) == word:
                found = page, tuple(float(v) for v in m.groups()[:4])
    assert found, word
    return found


def _object(pdf, number):
    start = re.search(rb"(?:^|\n)%d 0 obj\b" % number, pdf).end()
    return pdf[start:pdf.index(b"endobj", start)].strip()


def _xref(pdf):
    """The offsets of the objects, the trailer's text and where the xref table starts."""
    start = int(re.findall(rb"startxref\s+(\d+)", pdf)[-1])
    table, _, rest = pdf[start:].partition(b"trailer")
    lines = table.split(b"\n")[1:]
    first, count = map(int, lines[0].split())
    offsets = {first + i: int(line[:10]) for i, line in enumerate(lines[1:1 + count]) if line.endswith((b"n", b"n "))}
    return offsets, rest[:rest.index(b"startxref")], start


def painted_over(pdf_path, word, new_text, incremental, cover=True, dx=0.0):
    """The PDF with the word covered by a white box and `new_text` drawn over
    it; with `cover` false, only `new_text`, `dx` points right of the word."""
    pdf = open(pdf_path, "rb").read()
    page_number, (x0, y0, x1, y1) = word_box(pdf_path, word)
    offsets, trailer, xref_start = _xref(pdf)
    size = int(re.search(rb"/Size (\d+)", trailer).group(1))
    kids = re.findall(rb"(\d+) 0 R", re.search(rb"/Kids\s*\[(.*?)\]", pdf, re.S).group(1))
    page = int(kids[page_number - 1])
    page_dict = _object(pdf, page)
    contents = int(re.search(rb"/Contents (\d+) 0 R", page_dict).group(1))
    resources = int(re.search(rb"/Resources (\d+) 0 R", page_dict).group(1))
    height = float(re.search(rb"/MediaBox \[0 0 [\d.]+ ([\d.]+)\]", page_dict).group(1))
    # The page's own drawing leaves its transformation in force: it goes
    # between "q" and "Q", as tools that stamp a page do.
    font, stream, new_resources, save, restore = size, size + 1, size + 2, size + 3, size + 4
    bottom = height - y1
    box = f"q 1 1 1 rg {x0 - 1:.2f} {bottom - 1:.2f} {x1 - x0 + 2:.2f} {y1 - y0 + 2:.2f} re f Q " if cover else ""
    drawing = (box + f"BT 0 0 0 rg /FZ {(y1 - y0) * 0.8:.2f} Tf {x0 + dx:.2f} {bottom + 2:.2f} Td ({new_text}) Tj ET"
               ).encode()
    packed = zlib.compress(drawing)
    objects = {
        font: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream: b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(packed) + packed + b"\nendstream",
        save: b"<< /Length 1 >>\nstream\nq\nendstream",
        restore: b"<< /Length 1 >>\nstream\nQ\nendstream",
        new_resources: _object(pdf, resources).replace(b"/Font <<", b"/Font <<\n/FZ %d 0 R" % font, 1),
        page: page_dict.replace(b"/Contents %d 0 R" % contents,
                                b"/Contents [%d 0 R %d 0 R %d 0 R %d 0 R]" % (save, contents, restore, stream))
                       .replace(b"/Resources %d 0 R" % resources, b"/Resources %d 0 R" % new_resources),
    }
    # An incremental update keeps the file and appends; one revision drops
    # the old table and writes one for every object.
    out = bytearray(pdf if incremental else pdf[:xref_start])
    new_offsets = {} if incremental else dict(offsets)
    for number, body in objects.items():
        new_offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n"
    if not incremental:
        out += b"0 1\n0000000000 65535 f \n"
    for number in sorted(new_offsets):
        out += b"%d 1\n%010d 00000 n \n" % (number, new_offsets[number])
    rest = re.sub(rb"/Size \d+", b"/Size %d" % (size + 5), trailer).rstrip()
    if incremental:
        rest = rest[:rest.rindex(b">>")] + b"/Prev %d\n>>" % xref_start
    out += b"trailer\n" + rest + b"\nstartxref\n%d\n%%%%EOF\n" % xref
    return bytes(out)


def with_attachments(files):
    """A one-page PDF whose EmbeddedFiles name tree holds (name, stream
    dictionary extras, stream bytes) for each file."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 4 0 R >> >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
               None]
    names = []
    for name, extras, data in files:
        stream = len(objects) + 1
        objects.append(b"<< /Type /EmbeddedFile /Length %d %s >>\nstream\n" % (len(data), extras) + data + b"\nendstream")
        spec = len(objects) + 1
        escaped = name.encode().replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)")
        objects.append(b"<< /Type /Filespec /F (%s) /UF (%s) /EF << /F %d 0 R >> >>" % (escaped, escaped, stream))
        names.append(b"(%08d) %d 0 R" % (len(names), spec))
    objects[3] = b"<< /Names [" + b" ".join(names) + b"] >>"
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def deflated_zeros(size):
    """`size` zero bytes compressed with FlateDecode, made a piece at a time."""
    packer = zlib.compressobj(9)
    piece = bytes(1 << 20)
    parts = [packer.compress(piece) for _ in range(size >> 20)]
    return b"".join(parts) + packer.flush()
