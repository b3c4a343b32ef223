// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/stored_designs_panel.h"

#include "output/stored_designs_file.h"

#include "charts/stored_design_curves.h"
#include "ui/kept_inputs.h"
#include "ui/window_paths.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using modalsynth::analysis::StoredDesign;
using modalsynth::analysis::StoredDesigns;

// Row r of the table stands for design r of designs_, and these values are the columns in the
// order of the constructor's header labels, the last one being their number. Only kShown and kName
// take edits; itemChanged passes those to SetVisible and Rename. Changes to the list itself go
// through ShowTable, which fills the rows anew, and then Changed tells the listeners.
enum Column { kShown, kName, kForm, kAlfa, kE, kUmax, kOvershoot, kSettling, kTrueDegree, kColumnCount };

// A figure the design does not have reads "нет" rather than 0; 2.5 with two decimals reads "2.50".
QString Optional(const std::optional<double>& value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QStringLiteral("нет");
}

// Passes the length along, because a string_view need not end in a null character.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The first `most` characters of `name` (whole characters, not UTF-16 units).
QString FirstCharacters(const QString& name, qsizetype most)
{
    // end counts UTF-16 units while count counts characters, so a surrogate pair is never split.
    // For a letter, an emoji and a letter with most = 2, end goes 0, 1, 3 and three units are
    // kept. A high surrogate in the last place counts as one unit, which keeps end within the
    // string.
    qsizetype end = 0;
    for (qsizetype count = 0; end < name.size() && count < most; ++count)
        end += name.at(end).isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
    return name.left(end);
}

}  // namespace

StoredDesignsPanel::StoredDesignsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("storedDesigns"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableWidget(0, kColumnCount, this);
    table_->setObjectName(QStringLiteral("storedTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Показать"), QStringLiteral("Название"), QStringLiteral("Форма"),
                                       QStringLiteral("alfa"), QStringLiteral("e"), QStringLiteral("umax"),
                                       QStringLiteral("Перерегулирование, %"), QStringLiteral("t(5 %), с"),
                                       QStringLiteral("Истинная степень")});
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for the whole header, which would set this column back to fitting its
    // contents.
    table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setMaximumHeight(170);
    layout->addWidget(table_);
    // The table emits itemChanged for changes made by code as well as by the user; filling_ marks
    // the former, so that filling the table is not taken for an edit.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_)
            return;
        const auto index = static_cast<std::size_t>(item->row());
        if (item->column() == kShown)
            SetVisible(index, item->checkState() == Qt::Checked);
        else if (item->column() == kName)
            Rename(index, item->text());
    });

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Inside a QDialog push buttons are auto-default, and Enter could then press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // The row is looked up at the click, so with nothing selected this button and the next do
    // nothing.
    connect(button(QStringLiteral("Открыть как текущий"), "reopenStored"), &QPushButton::clicked, this, [this] {
        if (const std::optional<std::size_t> row = SelectedRow())
            emit Reopen(designs_.All()[*row]);
    });
    connect(button(QStringLiteral("Удалить"), "removeStored"), &QPushButton::clicked, this, [this] {
        if (const std::optional<std::size_t> row = SelectedRow())
            Remove(*row);
    });
    connect(button(QStringLiteral("Сохранить…"), "saveStored"), &QPushButton::clicked, this, [this] {
        if (const std::optional<std::filesystem::path> path =
                AskSaveFile(this, QString(), QStringLiteral("designs.json"), QStringLiteral("JSON (*.json)")))
            SaveTo(*path);
    });
    connect(button(QStringLiteral("Загрузить…"), "loadStored"), &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("JSON (*.json)"));
        // Cancelling the dialog gives an empty path and leaves the designs alone.
        if (!path.isEmpty())
            LoadFrom(PathFromQt(path));
    });
    buttons->addStretch(1);
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("storedStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_);
}

// The name in the table and the overlays of the charts both take their colour from here, which
// lets the table serve as the legend.
QColor StoredDesignsPanel::Colour(std::size_t index)
{
    return StoredDesignColour(index);
}

bool StoredDesignsPanel::Add(StoredDesign design)
{
    // Taken before the design is moved away, since both messages below need it.
    const QString name = QString::fromStdString(design.name);
    if (!designs_.Add(std::move(design))) {
        status_->setText(QStringLiteral("Запомнено уже %1 расчетов: удалите один, чтобы запомнить «%2»")
                             .arg(StoredDesigns::kMost)
                             .arg(name));
        return false;
    }
    status_->setText(QStringLiteral("Запомнено: %1").arg(name));
    ShowTable();
    // Emitted after the table is filled, so a listener finds the rows and the designs in step. A
    // refused design emits nothing.
    emit Changed();
    return true;
}

// Later designs move up one index, and their colours follow: after removing 1, the former design 2
// is drawn in colour 1. The table is therefore filled whole instead of losing one row.
void StoredDesignsPanel::Remove(std::size_t index)
{
    designs_.Remove(index);
    status_->clear();
    ShowTable();
    emit Changed();
}

// The two edits change their cell in place: they may come from that cell's
// own signal, which must not see it replaced.
void StoredDesignsPanel::Rename(std::size_t index, const QString& name)
{
    // The cut comes before storing, so the design and the cell hold the same text. It only ever
    // shortens, so a smaller size below means that something was cut.
    const QString kept = FirstCharacters(name, kMostNameCharacters);
    if (kept.size() < name.size())
        status_->setText(QStringLiteral("Название сокращено до %1 символов").arg(kMostNameCharacters));
    designs_.Rename(index, kept.toStdString());
    // Without the flag, writing the shortened text would emit itemChanged and enter Rename again.
    // The cell must already exist, so index has to be a row ShowTable has filled.
    filling_ = true;
    table_->item(static_cast<int>(index), kName)->setText(kept);
    filling_ = false;
    emit Changed();
}

void StoredDesignsPanel::SetVisible(std::size_t index, bool visible)
{
    designs_.SetVisible(index, visible);
    filling_ = true;
    // Changes nothing when the click on the box brought us here, but brings the box into line when
    // other code calls SetVisible.
    table_->item(static_cast<int>(index), kShown)->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    emit Changed();
}

// An empty result means success; otherwise it holds the reason, which the status line shows too.
// The refusal is checked before anything is written, so a refused file is left untouched.
std::optional<std::string> StoredDesignsPanel::SaveTo(const std::filesystem::path& file)
{
    if (const std::optional<QString> refusal = OutputRefusal(file)) {
        status_->setText(QStringLiteral("Не сохранено: ") + *refusal);
        return refusal->toStdString();
    }
    try {
        modalsynth::SaveStoredDesigns(designs_, file);
    } catch (const std::exception& error) {
        status_->setText(QStringLiteral("Не сохранено: ") + QString::fromStdString(error.what()));
        return error.what();
    }
    status_->setText(QStringLiteral("Сохранено в %1").arg(ShownPath(file)));
    return std::nullopt;
}

std::optional<std::string> StoredDesignsPanel::LoadFrom(const std::filesystem::path& file)
{
    // As in SaveTo, a value here is the reason for failure, not success. On failure the table is
    // not refilled and Changed is not emitted.
    std::optional<std::string> reason = modalsynth::LoadStoredDesigns(file, designs_);
    if (reason) {
        status_->setText(QStringLiteral("Файл %1 не загружен: %2")
                             .arg(ShownPath(file), QString::fromStdString(*reason)));
        return reason;
    }
    status_->setText(QStringLiteral("Загружено из %1").arg(ShownPath(file)));
    ShowTable();
    emit Changed();
    return std::nullopt;
}

std::optional<std::size_t> StoredDesignsPanel::SelectedRow() const
{
    // currentRow is -1 when no cell is current; the bound against the designs keeps the result
    // usable as an index into All().
    const int row = table_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= designs_.All().size())
        return std::nullopt;
    return static_cast<std::size_t>(row);
}

// Replaces every item, and setItem deletes the one it replaces. That is why the edits, which may
// run inside a cell's own signal, do not call it.
void StoredDesignsPanel::ShowTable()
{
    filling_ = true;
    const std::vector<StoredDesign>& all = designs_.All();
    table_->setRowCount(static_cast<int>(all.size()));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const StoredDesign& d = all[i];
        const int r = static_cast<int>(i);
        auto* shown = new QTableWidgetItem;
        // Leaves out the editable flag, so the cell offers a check box but no text editing. The
        // name item below keeps the default flags, which allow editing.
        shown->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        shown->setCheckState(d.visible ? Qt::Checked : Qt::Unchecked);
        table_->setItem(r, kShown, shown);
        auto* name = new QTableWidgetItem(QString::fromStdString(d.name));
        name->setForeground(Colour(i));
        table_->setItem(r, kName, name);
        const auto fixed = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table_->setItem(r, column, item);
        };
        fixed(kForm, FromUtf8(modalsynth::kPoleFormNames[static_cast<std::size_t>(d.form)]));
        // Seven significant digits hide the noise of widening a float: 0.1f becomes 0.10000000149
        // as a double but reads "0.1".
        fixed(kAlfa, QString::number(static_cast<double>(d.alfa), 'g', 7));
        fixed(kE, Optional(d.e, 5));
        fixed(kUmax, Optional(d.umax, 3));
        fixed(kOvershoot, Optional(d.overshootPercent, 2));
        fixed(kSettling, Optional(d.settlingTime5, 4));
        fixed(kTrueDegree, Optional(d.trueDegreeOfStability, 3));
    }
    // From here on, itemChanged counts as the user's edit again.
    filling_ = false;
}
