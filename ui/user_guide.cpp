// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/user_guide.h"

#include "params/parameter_file.h"
#include "ui/window_paths.h"

#include <QDesktopServices>
#include <QUrl>

// Lists the places of the guide's page in order of preference, opens the first that is a regular
// file, or names every place tried in an error. The action's handler builds the list anew at each
// trigger and passes it to OpenUserGuide, which reports through the given presenter.
std::vector<std::filesystem::path> UserGuidePages(const std::optional<std::filesystem::path>& executable)
{
    const std::filesystem::path page = "index.html";
    std::vector<std::filesystem::path> pages;
    if (executable)
        pages.push_back((executable->parent_path() / MODALSYNTH_GUIDE_FROM_BINDIR / page).lexically_normal());
    const std::filesystem::path installed = std::filesystem::path(MODALSYNTH_GUIDE_INSTALLED) / page;
    // The first path was normalised as text, so a/bin/../share has become a/share and can equal
    // the installed one, which is then not listed twice.
    if (pages.empty() || pages.front() != installed)
        pages.push_back(installed);
    return pages;
}

std::vector<std::filesystem::path> UserGuidePages()
{
    std::error_code error;
    const std::filesystem::path executable = modalsynth::RunningExecutablePath(error);
    return UserGuidePages(error ? std::nullopt : std::optional(executable));
}

void OpenUserGuide(const std::vector<std::filesystem::path>& pages, MessagePresenter& presenter)
{
    std::error_code error;
    for (const std::filesystem::path& page : pages) {
        // The error_code overload does not throw; a place that cannot be examined counts as absent
        // and the next is tried.
        if (!std::filesystem::is_regular_file(page, error))
            continue;
        // The URL carries the path's bytes as they are.
        const QByteArray bytes = QByteArray::fromStdString(page.native());
        // "/" is left unencoded to keep the path's separators; a space becomes %20 and a byte FF
        // becomes %FF.
        if (!QDesktopServices::openUrl(QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))))
            presenter.ShowError("Не удалось открыть руководство пользователя «" + ShownPath(page).toStdString() +
                                "» в браузере.");
        // Reached after a browser failure too: the page was found, so neither the later places nor
        // the not-found error apply.
        return;
    }
    std::string places;
    for (const std::filesystem::path& page : pages)
        places += (places.empty() ? "«" : ", «") + ShownPath(page).toStdString() + "»";
    presenter.ShowError("Руководство пользователя не найдено (искали " + places +
                        "). Оно устанавливается вместе с программой; в дереве сборки его собирает цель "
                        "modalsynth_guide.");
}

QAction* AddUserGuideAction(QWidget* window, MessagePresenter* presenter)
{
    auto* action = new QAction(QStringLiteral("Справка"), window);
    action->setObjectName(QStringLiteral("GuideItem"));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    action->setShortcutContext(Qt::WindowShortcut);
    // With window as the context object, the connection ends when the window is destroyed. The
    // presenter is held as a plain pointer and must outlive it.
    QObject::connect(action, &QAction::triggered, window, [presenter] {
        // Made at the first trigger and kept for later ones.
        static BoxPresenter boxes;
        OpenUserGuide(UserGuidePages(), presenter ? *presenter : boxes);
    });
    // The shortcut works only once the action belongs to a widget; being its child is not enough.
    window->addAction(action);
    return action;
}
