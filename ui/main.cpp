// SPDX-License-Identifier: GPL-3.0-or-later
// modalsynth: the window of the modal synthesis tool.
#include "ui/TForm1.h"

#include "engine/error_text.h"
#include "output/exit_error.h"
#include "ui/given_parameter_file.h"
#include "params/parameter_location.h"
#include "ui/qt_translations.h"
#include "ui/window_help.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace {

// Qt aborts when it finds no display; say so plainly instead.
bool DisplayAvailable()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}


}  // namespace

int main(int argc, char** argv)
{
    // Help and version need no display.
    if (const std::optional<std::string> text = WindowHelpOrVersion(argc, argv)) {
        std::cout << *text << std::flush;
        return std::cout ? 0 : modalsynth::kExitError;
    }
    if (!DisplayAvailable()) {
        std::cerr << "modalsynth needs a graphical display (X11 or Wayland); "
                     "without one, use modalsynth-cli.\n";
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("modalsynth"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/modalsynth-32.png")));
    LoadQtTranslations(application);
    // A window that could not be built is a failed start: the box says why,
    // and the exit status says so to whoever started it.
    constexpr int kExitStartupFailed = 1;
    std::optional<std::filesystem::path> given;
    try {
        given = GivenParameterFile(argc, argv);
    } catch (const std::invalid_argument& usage) {
        std::cerr << "modalsynth: " << usage.what() << "\nUsage: modalsynth [--params FILE]\n";
        return modalsynth::kExitUsage;
    }
    try {
        TForm1 form(given ? modalsynth::ParameterLocation(*given) : modalsynth::DefaultParameterLocation());
        form.show();
        // A given file that cannot be read is said once; the window opens as
        // usual. A missing one is no problem: the editor's first save creates it.
        if (given)
            if (const std::optional<std::string> problem = GivenParameterFileProblem(*given))
                BoxPresenter().ShowError(modalsynth::ErrorBoxText(*problem));
        QApplication::exec();
    } catch (const std::exception& error) {
        BoxPresenter().ShowError(modalsynth::ErrorBoxText(error.what()));
        return kExitStartupFailed;
    }
    return 0;
}
