// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_files.h"

#include "formats/stored_designs_json.h"
#include "params/sha256.h"
#include "report/report_sections.h"
#include "params/escaped_text.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>

#include <cmath>
#include <map>

namespace modalsynth::report {
namespace {


// An SVG file as an element to stand inside HTML: from its <svg> tag on,
// without the XML declaration and the document type.
QByteArray InlineSvg(const QByteArray& svg)
{
    const qsizetype start = svg.indexOf("<svg");
    return start < 0 ? QByteArray() : svg.mid(start);
}

constexpr const char* kStyle = R"(body { font-family: "DejaVu Sans", sans-serif; max-width: 60em; margin: 1em auto; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #888; padding: 2px 6px; text-align: left; }
table.fields td { border: none; }
thead { display: table-header-group; }
pre { white-space: pre-wrap; }
svg { max-width: 100%; height: auto; }
.chart, .figure-caption, .formula { text-align: center; }
.formula { font-family: "DejaVu Serif", serif; }
table.formula { margin: 0.5em auto; }
table.formula td { border: none; padding: 0 2px; }
td.fraction hr { margin: 1px 0; border: 0; border-top: 1px solid #000; }
h1, h2, h3, .table-caption { break-after: avoid; page-break-after: avoid; }
@media print {
  body { max-width: none; margin: 0; font-size: 10pt; }
  .figure, tr { break-inside: avoid; }
}
)";

// Draws the charts of a QTextDocument, which stand as its images, from
// their SVG: vector graphics on any paint device, scaled to the page's width.
class SvgObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    SvgObjects(const ReportCharts& charts, double pixelScale) : scale_(pixelScale)
    {
        for (const auto& [chart, svg] : charts.svg)
            if (!svg.isEmpty())
                renderers_[QString::fromStdString(ReportDocument::Name(chart))] = std::make_unique<QSvgRenderer>(svg);
    }

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        QSizeF size(image.width() * scale_, image.height() * scale_);
        const double width = document->pageSize().width() - 2 * document->documentMargin();
        if (size.width() > width)
            size *= width / size.width();
        return size;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        const auto found = renderers_.find(format.toImageFormat().name());
        if (found != renderers_.end())
            found->second->render(painter, rect);
    }

private:
    double scale_;
    std::map<QString, std::unique_ptr<QSvgRenderer>> renderers_;
};

QByteArray XmpMetadata(const QString& title, const QString& author)
{
    const QString escapedTitle = title.toHtmlEscaped(), escapedAuthor = author.toHtmlEscaped();
    return QStringLiteral(
               "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
               "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
               "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
               "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
               "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>")
        .arg(escapedTitle, escapedAuthor)
        .toUtf8();
}

// A block the next one stays on the same page with: a heading, a table's
// caption, and a figure's picture (its caption comes under it).
bool KeepsWithNext(const QTextBlock& block)
{
    static const QRegularExpression tableCaption(QStringLiteral("^Таблица \\d+ — "));
    if (block.blockFormat().headingLevel() > 0 || tableCaption.match(block.text()).hasMatch())
        return true;
    return block.text().contains(QChar::ObjectReplacementCharacter);
}

// The page a point at height `y` of the paginated document stands on.
int PageAt(const QTextDocument& text, double y)
{
    return static_cast<int>(std::floor(y / text.pageSize().height()));
}

double FirstLineTop(const QTextDocument& text, const QTextBlock& block)
{
    const QRectF rect = text.documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    return layout->lineCount() > 0 ? rect.top() + layout->lineAt(0).y() : rect.top();
}

double LastLineBottom(const QTextDocument& text, const QTextBlock& block)
{
    const QRectF rect = text.documentLayout()->blockBoundingRect(block);
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return rect.bottom();
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return rect.top() + last.y() + last.height();
}

// Keeps every heading, table caption and picture on the page of what follows
// it: where the next block starts on a later page, the run of such blocks
// before it moves to that page. Each move only pushes text down, so the
// passes end.
void KeepWithNext(QTextDocument& text)
{
    for (bool moved = true; moved;) {
        moved = false;
        for (QTextBlock block = text.begin(); block.isValid() && !moved; block = block.next()) {
            const QTextBlock next = block.next();
            if (!KeepsWithNext(block) || !next.isValid() ||
                PageAt(text, LastLineBottom(text, block) - 0.5) == PageAt(text, FirstLineTop(text, next)))
                continue;
            QTextBlock first = block;
            const int page = PageAt(text, FirstLineTop(text, block));
            while (first.previous().isValid() && KeepsWithNext(first.previous()) &&
                   PageAt(text, FirstLineTop(text, first.previous())) == page)
                first = first.previous();
            if (first.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;  // already at a page's top: the run is longer than a page
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(first).mergeBlockFormat(format);
            // The layout redoes only what the change touched: blocks after a
            // table further down kept no lines and were never drawn.
            text.markContentsDirty(0, text.characterCount());
            moved = true;
        }
    }
}

// A table cell that holds one number keeps it on one line: the table's
// layout then widens the column instead of breaking "0.31234" into "0." and
// "31234", which a reader (and the check of a hand-in) would take for two numbers.
void KeepNumbersWhole(QTextDocument& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[-\x{2212}]?\d+(\.\d+)?([eE][-+]?\d+)?$)"));
    // One edit: the layout is redone once at its end, not after every cell.
    QTextCursor edit(&text);
    edit.beginEditBlock();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (!QTextCursor(block).currentTable() || !number.match(block.text().trimmed()).hasMatch())
            continue;
        QTextBlockFormat format;
        format.setNonBreakableLines(true);
        QTextCursor(block).mergeBlockFormat(format);
    }
    edit.endEditBlock();
    text.markContentsDirty(0, text.characterCount());
}

// The student when the title block names one, else the user's login name.
QString Author(const ReportContent& content)
{
    if (!content.identity.student.empty())
        return QString::fromStdString(content.identity.student);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("modalsynth") : user;
}

// The files a report carries: the parameter file as read (when there was
// one), the design's JSON (when there is a design) and the stored designs it
// shows (when there are any), with their types: what `verify` computes the
// report again from.
struct Attachment {
    QString name;
    QByteArray bytes;
    QString type;
};

std::vector<Attachment> Attachments(const ReportContent& content)
{
    std::vector<Attachment> files;
    if (content.parameterBytes)
        files.push_back({QString::fromStdString(EscapedText(content.parameterFile.filename().string())),
                         QByteArray::fromStdString(*content.parameterBytes), QStringLiteral("text/plain")});
    if (content.design)
        files.push_back({QString::fromUtf8(kDesignAttachment), QByteArray::fromStdString(content.design->json),
                         QStringLiteral("application/json")});
    if (!content.storedDesigns.empty()) {
        analysis::StoredDesigns stored;
        stored.Replace(content.storedDesigns);
        files.push_back({QString::fromUtf8(kStoredDesignsAttachment),
                         QByteArray::fromStdString(formats::StoredDesignsJson(stored)), QStringLiteral("application/json")});
    }
    return files;
}

// The attachments as links a browser saves as files.
QByteArray AttachmentsHtml(const ReportContent& content)
{
    const std::vector<Attachment> files = Attachments(content);
    if (files.empty())
        return {};
    QByteArray html = "<div class=\"attachments\">\n<h2>Приложения</h2>\n<ul>\n";
    for (const Attachment& file : files) {
        const QByteArray name = file.name.toHtmlEscaped().toUtf8();
        html += "<li><a download=\"" + name + "\" href=\"data:" + file.type.toUtf8() + ";base64," +
                file.bytes.toBase64() + "\">" + name + "</a>, SHA-256 <code>" +
                QByteArray::fromStdString(Sha256Hex(std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())))) +
                "</code></li>\n";
    }
    return html + "</ul>\n</div>\n";
}

}  // namespace

QByteArray ReportHtml(const ReportDocument& document, const ReportCharts& charts, const ReportContent& content)
{
    QByteArray body = QByteArray::fromStdString(document.Html());
    for (const auto& [chart, svg] : charts.svg)
        body.replace(QByteArray::fromStdString(ReportDocument::Placeholder(chart)), InlineSvg(svg));
    const QByteArray author = Author(content).toHtmlEscaped().toUtf8();
    return QByteArray("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"author\" content=\"") +
           author + "\">\n<title>" + QByteArray(kReportTitle) + "</title>\n<style>\n" + kStyle +
           "</style>\n</head>\n<body>\n" + body + AttachmentsHtml(content) + "</body>\n</html>\n";
}

QByteArray ReportPdf(const ReportDocument& document, const ReportCharts& charts, const ReportContent& content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const QString title = QString::fromUtf8(kReportTitle);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("modalsynth %1").arg(QString::fromStdString(content.version)));
    writer.setDocumentXmpMetadata(XmpMetadata(title, Author(content)));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    for (const Attachment& file : Attachments(content))
        writer.addFileAttachment(file.name, file.bytes, file.type);

    QTextDocument text;
    text.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.5);
    // No ligatures: "fi" and "ff" stay two letters, so the PDF's text (paths,
    // key names) reads back and is found as it was written.
    font.setStyleStrategy(QFont::PreferNoShaping);
    text.setDefaultFont(font);
    text.setDefaultStyleSheet(QStringLiteral("pre { font-family: 'DejaVu Sans Mono'; font-size: 8.5pt; white-space: pre-wrap; }"));
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    text.setPageSize(page.size());
    text.setDocumentMargin(0);
    SvgObjects objects(charts, writer.resolution() / 96.0);
    text.documentLayout()->registerHandler(QTextFormat::ImageObject, &objects);
    text.setHtml(QString::fromStdString(document.Html()));
    KeepNumbersWhole(text);
    KeepWithNext(text);

    QPainter painter(&writer);
    const int pages = text.pageCount();
    QAbstractTextDocumentLayout::PaintContext context;
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        const QRectF shown(0, index * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -shown.top());
        painter.setClipRect(shown);
        // A line that starts exactly where the next page starts is drawn on
        // that page only: clipped away here, its text would still be in this
        // page's text (a reader's copy or search would see it twice).
        context.clip = shown.adjusted(0, 0, 0, -1);
        text.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(font);
        painter.drawText(QRectF(0, page.height(), page.width(), writer.resolution() * 10 / 25.4),
                         Qt::AlignCenter, QStringLiteral("%1 / %2").arg(index + 1).arg(pages));
    }
    painter.end();
    return bytes;
}

}  // namespace modalsynth::report

#include "report_files.moc"
