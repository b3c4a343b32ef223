// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kept_inputs.h"

#include "ui/message_presenter.h"
#include "params/parameter_location.h"
#include "params/same_file.h"
#include "ui/window_paths.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>

#include <map>

namespace {

// One map for all windows, made at first use. The reader's address is only a key and is never
// followed.
std::map<const QObject*, std::vector<std::filesystem::path>>& Readers()
{
    static std::map<const QObject*, std::vector<std::filesystem::path>> readers;
    return readers;
}

}  // namespace

void KeepInputs(QObject* reader, std::vector<std::filesystem::path> files)
{
    auto& readers = Readers();
    // Connected only at the reader's first call, before its entry is made, so later calls replace
    // the list without adding connections. Erasing on destruction also keeps a later object at the
    // same address from inheriting the files.
    if (readers.find(reader) == readers.end())
        QObject::connect(reader, &QObject::destroyed, [reader] { Readers().erase(reader); });
    readers[reader] = std::move(files);
}

std::optional<QString> OutputRefusal(const std::filesystem::path& output,
                                     const std::optional<std::filesystem::path>& own)
{
    const modalsynth::FileIdentity target = modalsynth::IdentityOf(output);
    // This must come before the search below: the file being saved may itself be among the inputs,
    // and a save of the parameters would then be refused.
    if (own && target.SameFileAs(modalsynth::IdentityOf(*own)))
        return std::nullopt;
    std::vector<std::filesystem::path> inputs = modalsynth::LookedUpParameterFiles();
    for (const auto& [reader, files] : Readers())
        inputs.insert(inputs.end(), files.begin(), files.end());
    // Identities are taken anew at each call, so a link changed since KeepInputs is judged by
    // where it leads now.
    for (const std::filesystem::path& input : inputs)
        if (target.SameFileAs(modalsynth::IdentityOf(input)))
            return QStringLiteral("«%1» — это файл параметров; он не будет перезаписан").arg(ShownPath(output));
    return std::nullopt;
}

std::optional<std::filesystem::path> AskSaveFile(QWidget* parent, const QString& caption, const QString& suggested,
                                                 const QString& filter, const std::optional<std::filesystem::path>& own)
{
    // With Qt's question off, a refused path is turned down before the user is asked about
    // replacing it.
    const QString chosen =
        QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return std::nullopt;
    const std::filesystem::path path = PathFromQt(chosen);
    if (const std::optional<QString> refusal = OutputRefusal(path, own)) {
        ShowErrorBox(parent, QStringLiteral("Не сохранено: ") + *refusal);
        return std::nullopt;
    }
    std::error_code error;
    // The overload with an error code does not throw; when the check fails it returns false and no
    // question is asked.
    if (std::filesystem::exists(path, error)) {
        QMessageBox box(QMessageBox::Question, kApplicationTitle,
                        QStringLiteral("Файл «%1» уже есть. Заменить его?").arg(ShownPath(path)),
                        QMessageBox::Yes | QMessageBox::No, parent);
        // Plain text keeps Qt from reading markup into a file name that contains such characters.
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Заменить"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Отмена"));
        box.setDefaultButton(QMessageBox::No);
        // Only an explicit Yes goes on. Enter falls on No by default, and closing the box does not
        // count as consent either. Nothing is written here; the caller gets the path.
        if (box.exec() != QMessageBox::Yes)
            return std::nullopt;
    }
    return path;
}
