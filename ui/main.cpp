// modalsynth: the window of the modal synthesis tool.
#include "TForm1.h"

#include "error_text.h"
#include "given_parameter_file.h"
#include "parameter_location.h"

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

constexpr int kExitUsage = 64;

// The parameter file given as --params FILE; nothing when none is given.
std::optional<std::filesystem::path> GivenParameterFile(const QStringList& arguments)
{
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("--params"))
        return std::filesystem::path(arguments[2].toStdString());
    if (arguments.size() == 1)
        return std::nullopt;
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--params"))
        throw std::invalid_argument("у параметра --params нет значения");
    throw std::invalid_argument("лишний аргумент «" + arguments.last().toStdString() + "»");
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
    std::optional<std::filesystem::path> given;
    try {
        given = GivenParameterFile(QCoreApplication::arguments());
    } catch (const std::invalid_argument& usage) {
        std::cerr << "modalsynth: " << usage.what() << "\nUsage: modalsynth [--params FILE]\n";
        return kExitUsage;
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
