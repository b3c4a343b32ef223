// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_reading.h"

#include "params/escaped_text.h"
#include "params/system_reason.h"
#include "report/report_sections.h"

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace modalsynth::report {
namespace {

// The page's lines from top to bottom put a table cell's second line after
// the row's other cells: some tens of tokens away at most.
constexpr std::size_t kPdfReorderWindow = 60;

// A report is some megabytes; anything much larger is not one.
constexpr off_t kMostReportBytes = off_t{256} << 20;

// A poppler tool that runs longer than this on one report is stopped.
constexpr int kToolMilliseconds = 60000;

// Error messages name the file through this one helper, so a path reaches them only after
// EscapedText, never raw.
std::string Shown(const std::filesystem::path& file)
{
    return "«" + EscapedText(file.string(), 200) + "»";
}

// The file's bytes; only a regular file is read. The file is opened without
// waiting, so a FIFO without a writer does not block the check.
std::string ReadReportBytes(const std::filesystem::path& file)
{
    // O_CLOEXEC keeps the descriptor from the poppler tools ToolOutput starts, and O_NOCTTY keeps
    // a terminal opened by mistake from becoming the controlling one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw std::runtime_error("файл " + Shown(file) + " не открывается: " + SystemReason(errno));
    // Closes the descriptor on each way out, the throws below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    // Asked of the open descriptor, not of the path, so the type and size checked belong to the
    // very file that is read below.
    if (::fstat(fd, &info) != 0)
        throw std::runtime_error("файл " + Shown(file) + " не читается: " + SystemReason(errno));
    if (S_ISDIR(info.st_mode))
        throw std::runtime_error(Shown(file) + " — папка, а не файл отчета");
    if (!S_ISREG(info.st_mode))
        throw std::runtime_error(Shown(file) + " — не обычный файл (канал, устройство или сокет): это не отчет");
    if (info.st_size > kMostReportBytes)
        throw std::runtime_error("файл " + Shown(file) + " больше 256 МиБ: это не отчет");
    // The size seen now is the most that is read: a file that grows meanwhile is cut there, and
    // one that shrinks ends the loop with a read of 0.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // One read may return fewer bytes than asked for, so `done` moves on by what came until the
    // buffer is full.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the read before any byte came: nothing is lost, so it is tried
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error("файл " + Shown(file) + " не читается: " + SystemReason(errno));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    // Drops the zero bytes left at the end when the file gave less than its size promised.
    bytes.resize(done);
    return bytes;
}

// The standard output of a poppler tool run on the report; its failure is an
// error naming the report (the tool's own English words are left out).
// `fileLimit` bounds each file the tool writes: a write past it fails.
QByteArray ToolOutput(const QString& tool, const QStringList& arguments, const std::filesystem::path& report,
                      std::size_t fileLimit = 0)
{
    QProcess process;
    // Runs in the child between fork and exec, so the limit binds the tool and not this process.
    // An ignored signal stays ignored across exec: a write past the limit then fails with an error
    // the tool can report, where SIGXFSZ would by default kill it.
    if (fileLimit > 0)
        process.setChildProcessModifier([fileLimit] {
            const struct rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_IGN);
        });
    process.start(tool, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(tool.toStdString() + " не запускается: нужен пакет poppler-utils");
    // The tool gets nothing on its standard input; closing it makes a read there end at once
    // instead of waiting.
    process.closeWriteChannel();
    // On a timeout the tool is killed and then waited for, so that it is gone before the QProcess
    // is destroyed and the error is thrown.
    if (!process.waitForFinished(kToolMilliseconds)) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("файл " + Shown(report) + " не прочитан как PDF: " + tool.toStdString() +
                                 " не закончил за 60 с");
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("файл " + Shown(report) + " не читается как PDF (" + tool.toStdString() +
                                 " завершился с ошибкой)");
    return process.readAllStandardOutput();
}

// A field of the title block, as the text shows it in one line "name value".
std::string TitleField(const QString& text, const QString& name)
{
    // The gap after the name takes spaces, tabs and no-break spaces but no line break, so a name
    // with an empty value does not take the next line for it. With the name "Group", the line "
    // Group    A-12 " gives "A-12". The name is escaped, so its punctuation is matched literally.
    const QRegularExpression field(QStringLiteral("^[ \\t]*%1[ \\t\\x{a0}]+(.+)$").arg(QRegularExpression::escape(name)),
                                   QRegularExpression::MultilineOption);
    // The first matching line wins; without one the capture is empty, and so is the result.
    return field.match(text).captured(1).trimmed().toStdString();
}

// The title block's hash of the parameter file: 64 hex digits, which a
// narrow column may have broken over lines.
std::optional<std::string> PrintedParameterHash(const QString& text)
{
    const QString label = QString::fromUtf8(kParameterHashLabel);
    const qsizetype at = text.indexOf(label);
    if (at < 0)
        return std::nullopt;
    std::string hash;
    // White space is stepped over, so 40 digits on one line and 24 on the next join into 64. The
    // first other character that is not a lower-case hex digit ends the scan, and so does the 64th
    // digit.
    for (qsizetype i = at + label.size(); i < text.size() && hash.size() < 64; ++i) {
        const QChar c = text[i];
        if (c.isSpace())
            continue;
        if (!QStringLiteral("0123456789abcdef").contains(c))
            break;
        hash += static_cast<char>(c.unicode());
    }
    // A shorter run counts as no hash at all, not as a partial one.
    return hash.size() == 64 ? std::optional(hash) : std::nullopt;
}

// The title block: the text before the first numbered section (a table
// further on may have a column of the same name).
void TakeTitleBlock(const QString& whole, ShownReport& report)
{
    // Matches a line such as "1 Title": the number 1, one space, then text. Without such a line
    // the whole text is searched.
    static const QRegularExpression firstSection(QStringLiteral("^[ \\t]*1 \\S"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch section = firstSection.match(whole);
    const QString text = section.hasMatch() ? whole.left(section.capturedStart()) : whole;
    // Only labels with a value are stored by this loop.
    for (const char* label : {kVariantLabel, kStudentLabel, kGroupLabel, kTeacherLabel, kCreatedAtLabel, kProgramLabel,
                              kParameterFileLabel})
        if (std::string value = TitleField(text, QString::fromUtf8(label)); !value.empty())
            report.titleFields[label] = std::move(value);
    // An absent label reads as an empty string here, and operator[] leaves an empty entry for it
    // in titleFields.
    report.student = report.titleFields[kStudentLabel];
    report.group = report.titleFields[kGroupLabel];
    report.variant = report.titleFields[kVariantLabel];
    report.parameterSha256 = PrintedParameterHash(text);
    // The line must begin with the one fixed text and end with the other; what stands between them
    // is the course, kept untrimmed, unlike the fields above.
    const QRegularExpression course(QStringLiteral("^[ \\t]*%1(.*)%2[ \\t]*$")
                                        .arg(QRegularExpression::escape(QString::fromUtf8(kCourseBefore)),
                                             QRegularExpression::escape(QString::fromUtf8(kCourseAfter))),
                                    QRegularExpression::MultilineOption);
    report.course = course.match(text).captured(1).toStdString();
}

// Undoes the escaping of the four characters the HTML output escapes. The ampersand comes last:
// "&amp;lt;" must become "&lt;", and would end as "<" if it were replaced first.
QString HtmlUnescaped(QString text)
{
    return text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The attachments of the PDF: listed first, each then saved under its
// number, so that no name written in the file chooses where it goes, and no
// attachment is written out past kMostAttachmentBytes.
std::vector<ReportAttachment> PdfAttachments(const std::filesystem::path& file)
{
    const QString path = QString::fromStdString(file.string());
    const QString list = QString::fromUtf8(
        ToolOutput(QStringLiteral("pdfdetach"), {QStringLiteral("-list"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path},
                   file));
    // "N embedded files", then "i: name" for i = 1..N; a line break in a name
    // would make lines of its own.
    QStringList lines = list.split(QChar('\n'));
    // The output's final line break leaves an empty last element, which would upset the line count
    // compared below.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    static const QRegularExpression header(QStringLiteral("^(\\d+) embedded files?$"));
    const QRegularExpressionMatch counted = lines.isEmpty() ? QRegularExpressionMatch() : header.match(lines.front());
    if (!counted.hasMatch())
        return {};
    const qsizetype count = counted.captured(1).toLongLong();
    // Checked before anything is saved, so the number written in the PDF cannot make the loop
    // start the tool more than kMostAttachments times.
    if (count > static_cast<qsizetype>(kMostAttachments))
        throw std::runtime_error("в файле " + Shown(file) + " вложений " + std::to_string(count) + ", а в отчете их не больше " +
                                 std::to_string(kMostAttachments) + ": это не отчет этой программы");
    // Two attachments must give exactly three lines, the header and one for each; otherwise names
    // and numbers could not be matched reliably.
    if (lines.size() != count + 1)
        throw std::runtime_error("в файле " + Shown(file) +
                                 " имя вложения содержит перевод строки: отчет этой программы таких имен не пишет");
    // The folder and what was saved in it are removed when the function returns or throws.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("нет временной папки для вложений: " + folder.errorString().toStdString());
    std::vector<ReportAttachment> attachments;
    for (qsizetype i = 1; i <= count; ++i) {
        const QString prefix = QString::number(i) + QStringLiteral(": ");
        if (!lines[i].startsWith(prefix))
            throw std::runtime_error("в файле " + Shown(file) + " список вложений не читается");
        const std::string name = lines[i].mid(prefix.size()).toStdString();
        const QString saved = folder.filePath(QString::number(i));
        try {
            // The limit is one byte above the cap: a file of exactly the cap is saved whole, while
            // a larger one stops at cap + 1 and so shows that it was too large.
            ToolOutput(QStringLiteral("pdfdetach"), {QStringLiteral("-save"), QString::number(i), QStringLiteral("-o"), saved, path},
                       file, kMostAttachmentBytes + 1);
        } catch (const std::runtime_error&) {
            // Tells the two failures apart: a file within the cap, or none at all (size 0), means
            // the tool failed for another reason, and that error goes on. A larger one falls
            // through to the size check below, which names the attachment.
            if (QFileInfo(saved).size() <= static_cast<qint64>(kMostAttachmentBytes))
                throw;
        }
        std::string bytes = ReadReportBytes(saved.toStdString());
        if (bytes.size() > kMostAttachmentBytes)
            throw std::runtime_error("в файле " + Shown(file) + " вложение «" + EscapedText(name, 200) +
                                     "» больше 4 МиБ: это не файл отчета этой программы");
        // No hash is printed beside a PDF's attachment, so the last member stays empty; ReadHtml
        // fills it.
        attachments.push_back({name, std::move(bytes), std::nullopt});
    }
    return attachments;
}

// The bytes are only kept in the result. The tools open the file by its path, so it must still be
// there while this runs.
ShownReport ReadPdf(const std::filesystem::path& file, std::string bytes)
{
    const QString path = QString::fromStdString(file.string());
    ShownReport report;
    report.pdf = true;
    report.bytes = std::move(bytes);
    // The layout mode keeps a table row's cells on one line, which TitleField needs to find "name
    // value". The last "-" sends the text to standard output.
    const QString text = QString::fromUtf8(
        ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                 QStringLiteral("-")},
                   file));
    report.tokens = PlainTokens(text.toStdString());
    report.reorderWindow = kPdfReorderWindow;
    TakeTitleBlock(text, report);
    report.words = PdfWords(file);
    report.attachments = PdfAttachments(file);
    return report;
}

// Works on the bytes alone, without a tool or the file. It rebuilds the title block as plain lines
// so that TakeTitleBlock serves both formats.
ShownReport ReadHtml(std::string bytes)
{
    ShownReport report;
    report.tokens = HtmlTokens(bytes);
    // The title block as lines "name value".
    const QString html = QString::fromUtf8(bytes);
    // Moved only now: the tokens and `html` are both made from `bytes` first.
    report.bytes = std::move(bytes);
    // Takes rows of exactly two cells that hold no tags. Such rows of other tables are collected
    // too, in the document's order.
    const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td></tr>"));
    QString fields;
    for (auto match = row.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        fields += HtmlUnescaped(found.captured(1)) + QChar(' ') + HtmlUnescaped(found.captured(2)) + QChar('\n');
    }
    // The capture includes the fixed texts on both sides, since TakeTitleBlock looks for them
    // again to cut the course out. Without a match an empty line is passed.
    const QRegularExpression course(QStringLiteral("<p>(%1[^<]*%2)</p>")
                                        .arg(QRegularExpression::escape(QString::fromUtf8(kCourseBefore)),
                                             QRegularExpression::escape(QString::fromUtf8(kCourseAfter))));
    TakeTitleBlock(HtmlUnescaped(course.match(html).captured(1)) + QChar('\n') + fields, report);
    // Follows the markup AttachmentsHtml writes, character by character. The two must change
    // together: a link that no longer matches is passed over without an error.
    const QRegularExpression link(QStringLiteral(
        "<a download=\"([^\"]*)\" href=\"data:[^;\"]*;base64,([A-Za-z0-9+/=]*)\">[^<]*</a>, SHA-256 <code>([0-9a-f]*)</code>"));
    for (auto match = link.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const std::string name = HtmlUnescaped(found.captured(1)).toStdString();
        if (report.attachments.size() == kMostAttachments)
            throw std::runtime_error("в отчете больше " + std::to_string(kMostAttachments) +
                                     " вложений: это не отчет этой программы");
        // Judges the size before decoding. Four base64 characters stand for three bytes, and
        // padding can make the estimate up to 2 too high: 4 bytes take 8 characters, estimated as
        // 6, hence the 2 added to the cap.
        if (static_cast<std::size_t>(found.capturedLength(2)) / 4 * 3 > kMostAttachmentBytes + 2)
            throw std::runtime_error("вложение «" + EscapedText(name, 200) + "» больше 4 МиБ: это не файл отчета этой программы");
        // Strict decoding: by default Qt skips invalid characters, and damaged data would pass as
        // other bytes.
        const auto decoded = QByteArray::fromBase64Encoding(found.captured(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            throw std::runtime_error("вложение «" + EscapedText(name, 200) + "» повреждено (не base64)");
        // The printed hash is stored as it stands; it is not compared with the decoded bytes here.
        report.attachments.push_back({name, decoded.decoded.toStdString(), found.captured(3).toStdString()});
    }
    return report;
}

}  // namespace

std::vector<PdfWord> PdfWords(const std::filesystem::path& file)
{
    const QString xhtml = QString::fromUtf8(ToolOutput(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QString::fromStdString(file.string()), QStringLiteral("-")},
        file));
    // One pattern finds both page starts and words, so the matches come in the document's order
    // and a word belongs to the last page start before it. Pages count from 1.
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    int page = 0;
    for (auto match = item.globalMatch(xhtml); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.captured(0) == QStringLiteral("<page ")) {
            ++page;
            continue;
        }
        words.push_back({HtmlUnescaped(found.captured(5)).toStdString(), page, found.captured(1).toDouble(),
                         found.captured(2).toDouble(), found.captured(3).toDouble(), found.captured(4).toDouble()});
    }
    return words;
}

// Maps a page's number to how many images are listed on it; a page without images has no entry.
std::map<int, int> PdfImages(const std::filesystem::path& file)
{
    const QString list = QString::fromUtf8(ToolOutput(QStringLiteral("pdfimages"),
                                                      {QStringLiteral("-list"), QString::fromStdString(file.string())}, file));
    // Two lines of heading, then "page num type ..." for each image.
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+\\d+\\s"), QRegularExpression::MultilineOption);
    std::map<int, int> images;
    // The heading lines do not start with a number and so do not match. Each matching row counts,
    // whatever its type: two rows for page 3 give 3 -> 2.
    for (auto match = row.globalMatch(list); match.hasNext();)
        ++images[match.next().captured(1).toInt()];
    return images;
}

// The content decides the format, not the file's extension.
ShownReport ReadShownReport(const std::filesystem::path& file)
{
    std::string bytes = ReadReportBytes(file);
    // The signature must be the very first bytes.
    if (bytes.starts_with("%PDF-"))
        return ReadPdf(file, std::move(bytes));
    // Searches only the first 4096 bytes, in lower case as ReportHtml writes the tag. An empty
    // file matches neither test and ends in the error below.
    if (std::string_view(bytes).substr(0, 4096).find("<html") != std::string_view::npos)
        return ReadHtml(std::move(bytes));
    throw std::runtime_error("файл " + Shown(file) + " не отчет: ни PDF, ни HTML");
}

}  // namespace modalsynth::report
