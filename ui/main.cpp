// modalsynth: the window of the modal synthesis tool.
#include "TForm1.h"

#include "error_text.h"
#include "parameter_file.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>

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
    if (!DisplayAvailable()) {
        std::cerr << "modalsynth needs a graphical display (X11 or Wayland); "
                     "without one, use modalsynth-cli.\n";
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("modalsynth"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/modalsynth-32.png")));
    // A window that could not be built is a failed start: the box says why,
    // and the exit status says so to whoever started it.
    constexpr int kExitStartupFailed = 1;
    try {
        TForm1 form(modalsynth::ParameterFilePath(modalsynth::RunningExecutablePath()));
        Form1 = &form;
        form.show();
        QApplication::exec();
        Form1 = nullptr;
    } catch (const std::exception& error) {
        Form1 = nullptr;
        BoxPresenter().ShowError(modalsynth::ErrorBoxText(error.what()));
        return kExitStartupFailed;
    }
    return 0;
}
