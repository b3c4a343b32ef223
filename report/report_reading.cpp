// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_reading.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace modalsynth::report {
namespace {

// The page's lines from top to bottom put a table cell's second line after
// the row's other cells: some tens of tokens away at most.
constexpr std::size_t kPdfReorderWindow = 60;

// A report is some megabytes; anything much larger is not one.
constexpr qint64 kMostReportBytes = 256LL << 20;

std::string Shown(const std::filesystem::path& file)
{
    return "«" + file.string() + "»";
}

QByteArray ReadReportBytes(const std::filesystem::path& file)
{
    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly))
        throw std::runtime_error("файл " + Shown(file) + " не открывается: " + input.errorString().toStdString());
    if (input.size() > kMostReportBytes)
        throw std::runtime_error("файл " + Shown(file) + " больше 256 МиБ: это не отчет");
    QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw std::runtime_error("файл " + Shown(file) + " не читается: " + input.errorString().toStdString());
    return bytes;
}

// The standard output of a poppler tool run on the file; its failure is an error naming it.
QByteArray ToolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(tool.toStdString() + " не запускается: нужен пакет poppler-utils");
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error(tool.toStdString() + " не прочел PDF: " +
                                 QString::fromUtf8(process.readAllStandardError()).trimmed().toStdString());
    }
    return process.readAllStandardOutput();
}

// A field of the title block, as the text shows it in one line "name value".
std::string TitleField(const QString& text, const QString& name)
{
    const QRegularExpression field(QStringLiteral("^[ \\t]*%1[ \\t\\x{a0}]+(.+)$").arg(QRegularExpression::escape(name)),
                                   QRegularExpression::MultilineOption);
    return field.match(text).captured(1).trimmed().toStdString();
}

// The title block's hash of the parameter file: 64 hex digits, which a
// narrow column may have broken over lines.
std::optional<std::string> PrintedParameterHash(const QString& text)
{
    const qsizetype at = text.indexOf(QStringLiteral("SHA-256 файла"));
    if (at < 0)
        return std::nullopt;
    std::string hash;
    for (qsizetype i = at + 13; i < text.size() && hash.size() < 64; ++i) {
        const QChar c = text[i];
        if (c.isSpace())
            continue;
        if (!QStringLiteral("0123456789abcdef").contains(c))
            break;
        hash += static_cast<char>(c.unicode());
    }
    return hash.size() == 64 ? std::optional(hash) : std::nullopt;
}

// The title block: the text before the first numbered section (a table
// further on may have a column of the same name).
void TakeTitleBlock(const QString& whole, ShownReport& report)
{
    static const QRegularExpression firstSection(QStringLiteral("^[ \\t]*1 \\S"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch section = firstSection.match(whole);
    const QString text = section.hasMatch() ? whole.left(section.capturedStart()) : whole;
    report.student = TitleField(text, QStringLiteral("Выполнил(а)"));
    report.group = TitleField(text, QStringLiteral("Группа"));
    report.variant = TitleField(text, QStringLiteral("Вариант"));
    report.parameterSha256 = PrintedParameterHash(text);
}

ShownReport ReadPdf(const std::filesystem::path& file)
{
    const QString path = QString::fromStdString(file.string());
    ShownReport report;
    const QString text = QString::fromUtf8(
        ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                 QStringLiteral("-")}));
    report.tokens = PlainTokens(text.toStdString());
    report.reorderWindow = kPdfReorderWindow;
    TakeTitleBlock(text, report);
    // "N: name" per attached file; each is saved under its number, so that no
    // name written in the file chooses where it goes.
    const QString list = QString::fromUtf8(
        ToolOutput(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path}));
    const QRegularExpression entry(QStringLiteral("^(\\d+): (.*)$"), QRegularExpression::MultilineOption);
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("нет временной папки для вложений: " + folder.errorString().toStdString());
    for (auto match = entry.globalMatch(list); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString saved = folder.filePath(found.captured(1));
        ToolOutput(QStringLiteral("pdfdetach"), {QStringLiteral("-save"), found.captured(1), QStringLiteral("-o"), saved, path});
        const QByteArray bytes = ReadReportBytes(saved.toStdString());
        report.attachments.push_back({found.captured(2).toStdString(), bytes.toStdString(), std::nullopt});
    }
    return report;
}

QString HtmlUnescaped(QString text)
{
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

ShownReport ReadHtml(const QByteArray& bytes)
{
    ShownReport report;
    report.tokens = HtmlTokens(bytes.toStdString());
    // The title block as lines "name value".
    const QString html = QString::fromUtf8(bytes);
    const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td></tr>"));
    QString fields;
    for (auto match = row.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        fields += HtmlUnescaped(found.captured(1)) + QChar(' ') + HtmlUnescaped(found.captured(2)) + QChar('\n');
    }
    TakeTitleBlock(fields, report);
    const QRegularExpression link(QStringLiteral(
        "<a download=\"([^\"]*)\" href=\"data:[^;\"]*;base64,([A-Za-z0-9+/=]*)\">[^<]*</a>, SHA-256 <code>([0-9a-f]*)</code>"));
    for (auto match = link.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const auto decoded = QByteArray::fromBase64Encoding(found.captured(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            throw std::runtime_error("вложение «" + HtmlUnescaped(found.captured(1)).toStdString() + "» повреждено (не base64)");
        report.attachments.push_back(
            {HtmlUnescaped(found.captured(1)).toStdString(), decoded.decoded.toStdString(), found.captured(3).toStdString()});
    }
    return report;
}

}  // namespace

ShownReport ReadShownReport(const std::filesystem::path& file)
{
    const QByteArray bytes = ReadReportBytes(file);
    if (bytes.startsWith("%PDF-"))
        return ReadPdf(file);
    if (bytes.left(4096).contains("<html"))
        return ReadHtml(bytes);
    throw std::runtime_error("файл " + Shown(file) + " не отчет: ни PDF, ни HTML");
}

}  // namespace modalsynth::report
