// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_help.h"

#include "output/message_language.h"
#include "output/program_version.h"

#include <string_view>

namespace {

// Holds the same help in two languages and picks the text that a command line with a single
// argument asks for, or none. The function only returns the text; it neither prints nor exits, so
// an empty result leaves the arguments to the caller.
constexpr const char* kHelpEnglish =
    "Usage: modalsynth [--params FILE]\n"
    "       modalsynth --help\n"
    "       modalsynth --version\n"
    "\n"
    "The window of the modal synthesis tool: sweeps the degree of stability alfa,\n"
    "chooses the optimum, shows the controller's coefficients, the step response,\n"
    "the frequency response and the margins, compares the pole patterns and saves\n"
    "the lab report. Press F1 in the window for the user guide.\n"
    "  --params FILE  parameter file (default: modalsynth.txt beside this program, else\n"
    "                 $XDG_CONFIG_HOME/modalsynth/modalsynth.txt, else the shipped example)\n"
    "  --help         this help (in Russian when the language of messages is Russian)\n"
    "  --version      the program's version\n"
    "Exit status: 0 the window was closed, 1 it could not start, 64 bad usage.\n";

// Mirrors the English text entry by entry: a change to an option, a default path or an exit status
// belongs in both.
constexpr const char* kHelpRussian =
    "Использование: modalsynth [--params ФАЙЛ]\n"
    "       modalsynth --help\n"
    "       modalsynth --version\n"
    "\n"
    "Окно программы модального синтеза: перебирает степень устойчивости alfa,\n"
    "выбирает оптимум, показывает коэффициенты регулятора, переходный процесс,\n"
    "частотные характеристики и запасы устойчивости, сравнивает распределения\n"
    "полюсов и сохраняет отчёт по лабораторной работе. Руководство — F1 в окне.\n"
    "  --params ФАЙЛ  файл параметров (по умолчанию modalsynth.txt рядом с программой, иначе\n"
    "                 $XDG_CONFIG_HOME/modalsynth/modalsynth.txt, иначе поставляемый пример)\n"
    "  --help         эта справка (по-русски, если язык сообщений русский)\n"
    "  --version      версия программы\n"
    "Код завершения: 0 окно закрыто, 1 окно не удалось открыть, 64 неверная командная строка.\n";

}  // namespace

std::optional<std::string> WindowHelpOrVersion(int argc, const char* const* argv)
{
    // argc counts the program's name, so 2 means exactly one argument. This also guards argv[1]
    // below, and "--help" combined with other arguments, as in "--params FILE --help" (argc 4),
    // gives nothing.
    if (argc != 2)
        return std::nullopt;
    // A string_view makes the comparisons below compare characters, not pointers.
    const std::string_view option = argv[1];
    // The language is looked up only when help is asked for; the version line is the same in both.
    if (option == "--help" || option == "-h")
        return modalsynth::RussianMessages() ? kHelpRussian : kHelpEnglish;
    if (option == "--version")
        return "modalsynth " + std::string(modalsynth::ProgramVersion()) + "\n";
    // A lone unknown argument, such as "--params" without its file, ends here and is not reported
    // as an error.
    return std::nullopt;
}
