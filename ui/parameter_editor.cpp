// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/parameter_editor.h"

#include "params/file_store.h"
#include "ui/message_presenter.h"
#include "ui/user_guide.h"
#include "params/parameter_text.h"
#include "ui/kept_inputs.h"
#include "ui/window_paths.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using modalsynth::kParameterTable;
using modalsynth::ParameterDocument;

// A field's frame: the same width with or without a problem, so the field
// keeps its size when it turns red.
const QString kFieldStyle = QStringLiteral("QLineEdit, QComboBox { border: 1px solid #a0a0a0; padding: 1px; }");
const QString kProblemFieldStyle = QStringLiteral(
    "QLineEdit, QComboBox { border: 1px solid #d00000; padding: 1px; background: #ffe0e0; }");

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// Builds the caption from the table's texts: label "Gain", key "Ku" and unit "V" give "Gain (Ku),
// V:", and without a unit it is "Gain (Ku):".
QString RowLabel(const modalsynth::ParameterSpec& spec)
{
    QString label = FromStd(std::string(spec.label)) + " (" + FromStd(std::string(spec.key)) + ")";
    if (!spec.unit.empty())
        label += ", " + FromStd(std::string(spec.unit));
    return label + ":";
}

}  // namespace

bool BoxEditorDialogs::Ask(const QString& question)
{
    QMessageBox box(QMessageBox::Question, kApplicationTitle, question, QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    // Closing the box without an answer counts as no, so callers go ahead on an explicit yes
    // alone.
    return box.exec() == QMessageBox::Yes;
}

EditorDialogs::UnsavedChoice BoxEditorDialogs::AskAboutUnsaved(const QString& question)
{
    QMessageBox box(QMessageBox::Question, kApplicationTitle, question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    box.setTextFormat(Qt::PlainText);
    // New captions leave the buttons' standard codes as they are, so the switch below still tells
    // them apart.
    box.button(QMessageBox::Save)->setText(QStringLiteral("Сохранить"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Не сохранять"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Save);
    // Escape or closing the box lands in the default branch: an unclear answer cancels and the
    // edits stay.
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    default:
        return UnsavedChoice::Cancel;
    }
}

void BoxEditorDialogs::ShowError(const QString& text)
{
    ShowErrorBox(parent_, text);
}

std::optional<std::filesystem::path> BoxEditorDialogs::AskSavePath(const std::filesystem::path& current)
{
    return AskSaveFile(parent_, QStringLiteral("Сохранить параметры как"), PathToQt(current),
                       QStringLiteral("Параметры (*.txt);;Все файлы (*)"), current);
}

// Qt::Window makes the editor a window of its own even when it has a parent, which still owns it.
// The real dialogs just store the pointer to this editor, so they can be created while it is still
// being constructed.
ParameterEditor::ParameterEditor(modalsynth::ParameterLocation location, QWidget* parent,
                                 std::unique_ptr<EditorDialogs> dialogs)
    : QWidget(parent, Qt::Window),
      document_(std::move(location)),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<BoxEditorDialogs>(this))
{
    setWindowTitle(QStringLiteral("Параметры"));
    setObjectName(QStringLiteral("ParameterEditor"));
    AddUserGuideAction(this);
    auto* layout = new QVBoxLayout(this);

    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName(QStringLiteral("fileLabel"));
    // A path may hold characters that look like markup; it has to appear as it is.
    fileLabel_->setTextFormat(Qt::PlainText);
    fileLabel_->setWordWrap(true);
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(fileLabel_);

    // One grid for all keys, so the fields line up; a heading per section,
    // in the table's order, and under each field the reason it is invalid.
    auto* grid = new QGridLayout;
    // Spare width goes to the fields, while the labels keep the width they need.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 160);
    std::string_view section;
    int row = 0;
    for (std::size_t i = 0; i < ParameterDocument::kCount; ++i) {
        const modalsynth::ParameterSpec& spec = kParameterTable[i];
        // A heading is added whenever the section differs from the previous key's, so the table
        // must keep the keys of a section together, or its heading would appear twice.
        if (spec.section != section) {
            section = spec.section;
            auto* heading = new QLabel(QStringLiteral("<b>[") + FromStd(std::string(section)) + "]</b>", this);
            // The heading spans both columns and takes one row; a key takes two, its field and its
            // problem line. With the heading in row 0, the first two fields land in rows 1 and 3
            // and their problem lines in rows 2 and 4.
            grid->addWidget(heading, row++, 0, 1, 2);
        }
        // For a key exactly one of edits_[i] and choiceBoxes_[i] is set and the other stays null;
        // Field and ShowText rely on that to tell the two kinds apart.
        QWidget* edit = nullptr;
        if (spec.kind == modalsynth::ParameterSpec::Kind::Choice) {
            auto* box = new QComboBox(this);
            // The activated signal comes from the user's choice and not from setCurrentIndex, so
            // filling the box in ShowText does not write back into the document. The index is
            // captured by value because the loop variable is gone when the signal arrives.
            connect(box, &QComboBox::activated, this, [this, i, box] {
                document_.SetText(i, box->currentText().toStdString());
                ShowProblems();
            });
            choiceBoxes_[i] = box;
            edit = box;
        } else {
            auto* line = new QLineEdit(this);
            // The textEdited signal is silent on setText, so ShowText can fill the line without
            // marking the document as edited; textChanged would feed the text back.
            connect(line, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                document_.SetText(i, text.toStdString());
                ShowProblems();
            });
            edits_[i] = line;
            edit = line;
        }
        edit->setObjectName(QStringLiteral("edit_") + FromStd(std::string(spec.key)));
        // The reason's line is reserved whether or not there is one, and a
        // long reason is cut rather than widening the window, so nothing
        // moves while one types; the field's tooltip holds the whole reason.
        edit->setStyleSheet(kFieldStyle);
        auto* problem = new QLabel(this);
        problem->setObjectName(QStringLiteral("problem_") + FromStd(std::string(spec.key)));
        problem->setStyleSheet(QStringLiteral("color: #b00000"));
        problem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        problem->setFixedHeight(problem->fontMetrics().height());
        // sizePolicy returns a copy, so the changed policy has to be set again to take effect.
        QSizePolicy keepPlace = problem->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        problem->setSizePolicy(keepPlace);
        auto* label = new QLabel(RowLabel(spec), this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        grid->addWidget(problem, row++, 1);
        problems_[i] = problem;
    }
    layout->addLayout(grid);

    fileNotice_ = new QLabel(this);
    fileNotice_->setObjectName(QStringLiteral("fileNotice"));
    fileNotice_->setWordWrap(true);
    rewriteButton_ = new QPushButton(QStringLiteral("Переписать в региональном формате"), this);
    rewriteButton_->setObjectName(QStringLiteral("rewriteButton"));
    // ShowProblems may show or hide this button at any keystroke; keeping its room stops the rows
    // below from jumping.
    QSizePolicy keepPlace = rewriteButton_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    rewriteButton_->setSizePolicy(keepPlace);
    connect(rewriteButton_, &QPushButton::clicked, this, &ParameterEditor::RewriteInRegionalFormat);
    layout->addWidget(fileNotice_);
    layout->addWidget(rewriteButton_);

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, void (ParameterEditor::*)()> actions[] = {
        {"Сохранить", &ParameterEditor::Save},
        {"Сохранить как…", &ParameterEditor::SaveAs},
        {"Перечитать", &ParameterEditor::Reload},
        {"Открыть в редакторе", &ParameterEditor::OpenInTextEditor},
    };
    // Object names for the buttons, matched to the actions by position: a new action needs its
    // name at the same index.
    const char* names[] = {"saveButton", "saveAsButton", "reloadButton", "openButton"};
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(actions[i].first), this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, actions[i].second);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    layout->addWidget(status_);

    // Comes last because it writes into the labels, fields and the rewrite button created above.
    ShowDocument();
}

ParameterEditor::~ParameterEditor() = default;

// Brings the whole window in line with the document: header, field texts, file notice and
// problems. It leaves the status line alone, so a message set just before it survives.
void ParameterEditor::ShowDocument()
{
    const modalsynth::ParameterLocation& location = document_.Location();
    QString header = QStringLiteral("Файл параметров: ") + ShownPath(location.file);
    // Differing paths mean the values come from a read-only sample and a save goes elsewhere.
    // Otherwise the file is reported as not there yet only when the check itself succeeded; if the
    // check fails, for example for lack of access, the header makes no claim.
    if (location.saveTo != location.file)
        header += QStringLiteral("\n(образец, только для чтения; «Сохранить» запишет ") + ShownPath(location.saveTo) + ")";
    else if (std::error_code error; !std::filesystem::exists(location.file, error) && !error)
        header += QStringLiteral("\n(файла ещё нет: первое сохранение создаст его)");
    fileLabel_->setText(header);
    for (std::size_t i = 0; i < ParameterDocument::kCount; ++i)
        ShowText(i);

    // Gathers the keys whose values in the file cannot be read, as opposed to problems in the text
    // being typed. The notice is set here alone, so it stays put during edits until the next save
    // or reload.
    QStringList unread;
    for (std::size_t i = 0; i < ParameterDocument::kCount; ++i)
        if (document_.FileProblem(i))
            unread << FromStd(std::string(kParameterTable[i].key));
    fileNotice_->setText(unread.isEmpty() ? QString()
                                          : QStringLiteral("В файле не читаются значения: ") + unread.join(", ") +
                                                QStringLiteral(" (команды берут для них значения по умолчанию)."));
    fileNotice_->setVisible(!unread.isEmpty());
    ShowProblems();
}

// Checks all keys after an edit, not just the one touched, and never sets a field's text, so the
// caret stays where the user is typing.
void ParameterEditor::ShowProblems()
{
    for (std::size_t i = 0; i < ParameterDocument::kCount; ++i) {
        const std::optional<std::string> problem = document_.Problem(i);
        problems_[i]->setText(problem ? FromStd(*problem) : QString());
        problems_[i]->setVisible(problem.has_value());
        Field(i)->setStyleSheet(problem ? kProblemFieldStyle : kFieldStyle);
        // A tooltip guesses between plain and rich text; the conversion escapes characters such as
        // "<" so that the reason reads as written.
        Field(i)->setToolTip(problem ? Qt::convertFromPlainText(FromStd(*problem)) : QString());
    }
    rewriteButton_->setVisible(document_.CanRewriteInRegionalFormat());
}

QWidget* ParameterEditor::Field(std::size_t index) const
{
    // The cast gives both branches a common type; the two pointer types do not convert to each
    // other.
    return edits_[index] != nullptr ? static_cast<QWidget*>(edits_[index]) : choiceBoxes_[index];
}

void ParameterEditor::ShowText(std::size_t index)
{
    const std::string& text = document_.Text(index);
    if (edits_[index] != nullptr) {
        edits_[index]->setText(FromStd(text));
        return;
    }
    // The choices, and a name the file holds that is none of them, last, so
    // that it shows with its problem until another is chosen.
    const modalsynth::ParameterSpec& spec = kParameterTable[index];
    QComboBox* box = choiceBoxes_[index];
    // The box is filled anew on each call; without clearing, the choices would pile up and an old
    // unknown name would linger.
    box->clear();
    for (const std::string_view name : spec.choices)
        box->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // Choices go in by table order, so the index found is also the row in the box. With three
    // choices in rows 0 to 2, an unknown name becomes row 3, which is count() - 1.
    const std::optional<std::size_t> known = modalsynth::ChoiceIndex(spec, text);
    if (!known)
        box->addItem(FromStd(text));
    box->setCurrentIndex(known ? static_cast<int>(*known) : box->count() - 1);
}

// Any of the texts may change, so all fields are filled again before the problems are shown. The
// header, file notice and status line stay as they were.
void ParameterEditor::RewriteInRegionalFormat()
{
    document_.RewriteInRegionalFormat();
    for (std::size_t i = 0; i < ParameterDocument::kCount; ++i)
        ShowText(i);
    ShowProblems();
}

// Saves into the file in use, or `elsewhere`; on a failure offers another place.
bool ParameterEditor::Write(const std::optional<std::filesystem::path>& elsewhere)
{
    // A place the user picked is checked before the document is asked to write; a plain save
    // passes nothing and skips this.
    if (elsewhere)
        if (const std::optional<QString> refusal = OutputRefusal(*elsewhere, document_.Location().saveTo)) {
            dialogs_->ShowError(QStringLiteral("Нельзя сохранить: ") + *refusal);
            return false;
        }
    try {
        // Failure comes in two forms: a returned text is a refusal and ends the attempt, while a
        // thrown FileError leads to the offer of another place.
        const std::optional<std::string> refused = elsewhere ? document_.SaveAs(*elsewhere) : document_.Save();
        if (refused) {
            dialogs_->ShowError(QStringLiteral("Нельзя сохранить: ") + FromStd(*refused));
            return false;
        }
    } catch (const modalsynth::FileError& error) {
        const QString offer = FromStd(error.what()) +
                              QStringLiteral("\n\nИзменения остались в окне. Сохранить их в другое место?");
        if (!dialogs_->Ask(offer))
            return false;
        const std::optional<std::filesystem::path> path = dialogs_->AskSavePath(document_.Location().saveTo);
        // Calls itself with the new path, so a further file error asks again until a save
        // succeeds, is refused, or the user declines. The inner call has already updated the
        // window and emitted FileSaved, so the outer one just passes on the result.
        return path && Write(path);
    }
    // The location is read again after the save, since saving may have changed the file in use.
    // The window is refreshed before FileSaved goes out, so listeners find it up to date.
    status_->setText(QStringLiteral("Сохранено: ") + ShownPath(document_.Location().file));
    ShowDocument();
    emit FileSaved(document_.Location().file);
    return true;
}

void ParameterEditor::Save()
{
    SaveChanges();
}

// Returns true only when the edits were written; closeEvent keeps the window open on false.
bool ParameterEditor::SaveChanges()
{
    try {
        // The order of the tests matters: the disk is checked only when the save goes back into
        // the file that was read, and the question appears only if that file has changed. With a
        // sample in use, neither happens.
        if (document_.Location().saveTo == document_.Location().file && document_.ChangedOnDisk() &&
            !dialogs_->Ask(QStringLiteral("Файл «") + ShownPath(document_.Location().file) +
                           QStringLiteral("» изменился на диске после чтения. Записать в него ваши изменения? "
                                          "Остальное, что в нём изменилось, сохранится.")))
            return false;
    } catch (const modalsynth::FileError& error) {
        // If the file cannot be compared with what was read, nothing is written, as its changes
        // could be overwritten unasked.
        dialogs_->ShowError(FromStd(error.what()));
        return false;
    }
    // Stands outside the try block because Write deals with file errors itself.
    return Write(std::nullopt);
}

void ParameterEditor::closeEvent(QCloseEvent* event)
{
    if (document_.Modified()) {
        switch (dialogs_->AskAboutUnsaved(QStringLiteral("В окне «Параметры» есть несохранённые изменения. "
                                                         "Сохранить их перед закрытием?"))) {
        case EditorDialogs::UnsavedChoice::Save:
            // Covers a failed save as well as a declined question or a cancelled path: ignoring
            // the event keeps the window open with the edits in it.
            if (!SaveChanges()) {
                event->ignore();
                return;
            }
            break;
        case EditorDialogs::UnsavedChoice::Discard:
            break;
        case EditorDialogs::UnsavedChoice::Cancel:
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

void ParameterEditor::SaveAs()
{
    // Cancelling leaves everything as it was. The result of Write is not needed, since it has
    // already told the user about a failure.
    if (const std::optional<std::filesystem::path> path = dialogs_->AskSavePath(document_.Location().saveTo))
        Write(path);
}

void ParameterEditor::Reload()
{
    try {
        // Without edits there is nothing to lose, so the file is loaded unasked; the disk check
        // merely chooses the wording of the question.
        if (document_.Modified()) {
            const QString question = document_.ChangedOnDisk()
                                         ? QStringLiteral("Файл изменился на диске, а в окне есть несохранённые "
                                                          "изменения. Отбросить их и загрузить файл?")
                                         : QStringLiteral("Отбросить несохранённые изменения и загрузить файл?");
            if (!dialogs_->Ask(question))
                return;
        }
        // If this throws, the handler returns before ShowDocument, so the fields keep their texts.
        document_.Reload();
    } catch (const modalsynth::FileError& error) {
        dialogs_->ShowError(FromStd(error.what()));
        return;
    }
    status_->setText(QStringLiteral("Загружено: ") + ShownPath(document_.Location().file));
    ShowDocument();
}

void ParameterEditor::OpenInTextEditor()
{
    const std::filesystem::path& file = document_.Location().file;
    // Opens what is on disk, not the unsaved edits, so a file must exist. When the check itself
    // fails, the desktop still gets a try and the message below reports a failure.
    if (std::error_code error; !std::filesystem::exists(file, error) && !error) {
        dialogs_->ShowError(QStringLiteral("Файла «") + ShownPath(file) +
                            QStringLiteral("» ещё нет: сохраните параметры, и он появится."));
        return;
    }
    // The URL carries the path's bytes as they are.
    const QByteArray absolute = QByteArray::fromStdString(std::filesystem::absolute(file).native());
    if (!QDesktopServices::openUrl(QUrl::fromEncoded("file://" + absolute.toPercentEncoding("/"))))
        dialogs_->ShowError(QStringLiteral("Не удалось открыть «") + ShownPath(file) +
                            QStringLiteral("» в текстовом редакторе."));
}
