#include "report_files.h"

#include "escaped_text.h"
#include "report_sections.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <map>

namespace modalsynth::report {
namespace {

constexpr ReportChart kCharts[] = {ReportChart::Sweep, ReportChart::Response};

const QByteArray& Svg(const ReportCharts& charts, ReportChart chart)
{
    return chart == ReportChart::Sweep ? charts.sweepSvg : charts.responseSvg;
}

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
pre { white-space: pre-wrap; }
svg { max-width: 100%; height: auto; }
@media print {
  body { max-width: none; margin: 0; font-size: 10pt; }
  h2 { break-after: avoid; }
  .chart, table { break-inside: avoid; }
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
        for (const ReportChart chart : kCharts)
            if (!Svg(charts, chart).isEmpty())
                renderers_[QString::fromStdString(ReportDocument::Name(chart))] =
                    std::make_unique<QSvgRenderer>(Svg(charts, chart));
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

QString Author()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("modalsynth") : user;
}

}  // namespace

QByteArray ReportHtml(const ReportDocument& document, const ReportCharts& charts)
{
    QByteArray body = QByteArray::fromStdString(document.Html());
    for (const ReportChart chart : kCharts)
        body.replace(QByteArray::fromStdString(ReportDocument::Placeholder(chart)), InlineSvg(Svg(charts, chart)));
    return QByteArray("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
           QByteArray(kReportTitle) + "</title>\n<style>\n" + kStyle + "</style>\n</head>\n<body>\n" + body +
           "</body>\n</html>\n";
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
    writer.setDocumentXmpMetadata(XmpMetadata(title, Author()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 20), QPageLayout::Millimeter);
    writer.setResolution(300);
    if (content.parameterBytes)
        writer.addFileAttachment(QString::fromStdString(EscapedText(content.parameterFile.filename().string())),
                                 QByteArray::fromStdString(*content.parameterBytes), QStringLiteral("text/plain"));
    if (content.design)
        writer.addFileAttachment(QStringLiteral("design.json"), QByteArray::fromStdString(content.design->json),
                                 QStringLiteral("application/json"));

    QTextDocument text;
    text.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.5);
    text.setDefaultFont(font);
    text.setDefaultStyleSheet(QStringLiteral("pre { font-family: 'DejaVu Sans Mono'; font-size: 8.5pt; white-space: pre-wrap; }"));
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    text.setPageSize(page.size());
    text.setDocumentMargin(0);
    SvgObjects objects(charts, writer.resolution() / 96.0);
    text.documentLayout()->registerHandler(QTextFormat::ImageObject, &objects);
    text.setHtml(QString::fromStdString(document.Html()));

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
        context.clip = shown;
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
