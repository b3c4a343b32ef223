// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/unread_values_bar.h"

#include "params/number_text.h"
#include "params/parameter_snapshot.h"
#include "params/parameter_warnings.h"
#include "params/values_not_from_file.h"

#include <QHBoxLayout>

namespace {

// Rereads the watched parameter file and turns what its reader did not take into one summary text
// and a list of warnings. Watch stores the path, starts the watcher and calls Refresh; the
// watcher's Changed signal leads to the same Refresh, which updates warnings_, the label and the
// bar's visibility together. The buttons only pass their clicks on as signals.
QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

UnreadValuesBar::UnreadValuesBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("UnreadValuesBar"));
    setFrameShape(QFrame::StyledPanel);
    // Without this a child widget leaves its background unpainted and the Window colour below
    // would not show.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xC4));
    // The text colour is fixed along with the pale background: a dark desktop theme's light text
    // would be hard to read on it.
    shade.setColor(QPalette::WindowText, Qt::black);
    setPalette(shade);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("UnreadSummary"));
    // The summary quotes the file, and Qt's automatic format would render something like <b> in it
    // as markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    layout->addWidget(summary_, 1);
    fixButton_ = new QPushButton(QStringLiteral("Исправить в файле"), this);
    fixButton_->setObjectName(QStringLiteral("UnreadFixButton"));
    fixButton_->setAutoDefault(false);
    connect(fixButton_, &QPushButton::clicked, this, &UnreadValuesBar::FixRequested);
    layout->addWidget(fixButton_);
    auto* details = new QPushButton(QStringLiteral("Подробнее"), this);
    details->setObjectName(QStringLiteral("UnreadDetailsButton"));
    details->setAutoDefault(false);
    connect(details, &QPushButton::clicked, this, &UnreadValuesBar::DetailsRequested);
    layout->addWidget(details);

    connect(&watcher_, &ParameterFileWatcher::Changed, this, &UnreadValuesBar::Refresh);
    // Hidden explicitly, so that showing the parent does not bring up an empty bar before a file
    // is read.
    hide();
}

void UnreadValuesBar::Watch(const std::filesystem::path& file)
{
    // Stored before the Refresh below, which reads from file_.
    file_ = file;
    watcher_.Watch(file);
    Refresh();
}

void UnreadValuesBar::Refresh()
{
    const std::string separator = modalsynth::DecimalSeparator();
    std::vector<modalsynth::NotFromFile> items;
    // Cleared before the read: if that throws, items is empty too, and nothing of the previous
    // read stays on show.
    warnings_.clear();
    // A file that cannot be read is the commands' error to show, not the bar's.
    try {
        const modalsynth::ParameterSnapshot snapshot = modalsynth::ReadParameterSnapshot(file_);
        items = modalsynth::ValuesNotFromFile(snapshot, separator);
        warnings_ = modalsynth::ParameterWarnings(snapshot, separator);
    } catch (const std::exception&) {
    }
    // The bar names what the file holds and the reader passes over; a key
    // left out reads as its default, which the editor shows.
    std::erase_if(items, [](const modalsynth::NotFromFile& item) {
        return item.kind == modalsynth::NotFromFile::Kind::Absent;
    });
    QString text;
    for (const modalsynth::NotFromFile& item : items) {
        text += (text.isEmpty() ? QString() : QStringLiteral("; ")) + Utf8(item.what) + QStringLiteral(" — ") +
                Utf8(item.reason);
        if (item.kind == modalsynth::NotFromFile::Kind::Skipped)
            warnings_.push_back(item.line);
    }
    summary_->setText(QStringLiteral("Значения файла параметров не прочитаны: ") + text);
    const bool shown = !items.empty();
    // Equal means the state must change: items found while hidden, or none while showing.
    // isHidden() is the bar's own flag; isVisible() would also be false while the parent window is
    // not yet shown. The signal is thus sent only on a real change.
    if (shown == isHidden()) {
        setVisible(shown);
        emit VisibilityChanged();
    }
}
