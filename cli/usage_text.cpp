// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/usage_text.h"

#include "cli/cli_options.h"
#include "output/message_language.h"

namespace modalsynth::cli {
namespace {

// kUsage, line for line, in Russian; the options and commands keep their names.
constexpr const char* kUsageRussian =
    "Использование: modalsynth-cli [--params ФАЙЛ] [--form ИМЯ] coefficients ALFA\n"
    "       modalsynth-cli [--params ФАЙЛ] [--csv ФАЙЛ] [--json ФАЙЛ] [--png ФАЙЛ] [--svg ФАЙЛ] sweep\n"
    "       modalsynth-cli [--params ФАЙЛ] [--csv ФАЙЛ] [--json ФАЙЛ] [--png ФАЙЛ] [--svg ФАЙЛ] [--saturate]\n"
    "                      [--spread P [--samples N] [--seed S] [--envelope-csv ФАЙЛ]] response ALFA\n"
    "       modalsynth-cli [--params ФАЙЛ] [--csv ФАЙЛ] margins\n"
    "       modalsynth-cli [--params ФАЙЛ] (--pdf ФАЙЛ | --html ФАЙЛ)... [--saturate] [--spread P [--samples N]\n"
    "                      [--seed S]] [--student ИМЯ] [--group G] [--variant V] [--designs ФАЙЛ] report [ALFA]\n"
    "       modalsynth-cli [--params ФАЙЛ] [--csv ФАЙЛ] [--json ФАЙЛ] forms\n"
    "       modalsynth-cli [--strict] --csv ФАЙЛ [--json ФАЙЛ] answers ФАЙЛ|ПАПКА...\n"
    "       modalsynth-cli --template ФАЙЛ --count N --seed S --out ПАПКА variants\n"
    "       modalsynth-cli verify ОТЧЕТ...\n"
    "       modalsynth-cli verify --answers ТАБЛИЦА ОТЧЕТ...\n"
    "       modalsynth-cli --help\n"
    "       modalsynth-cli --version\n"
    "\n"
    "Синтезирует регулятор модальным методом, как окно modalsynth,\n"
    "и печатает строки журнала окна в стандартный вывод.\n"
    "  coefficients ALFA  коэффициенты регулятора Ke, b2, b1 для степени устойчивости ALFA\n"
    "                     (с точкой или десятичным разделителем региональных настроек)\n"
    "  sweep              перебор alfa от alfa1 до alfa2 и выбор оптимальной степени устойчивости\n"
    "  response ALFA      переходный процесс системы для ALFA: показатели, истинные полюсы,\n"
    "                     граница устойчивости и проверка моделирования\n"
    "  margins            запасы устойчивости по значениям alfa перебора и e контура,\n"
    "                     в котором исполнительный механизм ограничивает u уровнем +-u0\n"
    "  report [ALFA]      отчёт по лабораторной работе: перебор и система для ALFA (по умолчанию\n"
    "                     оптимум перебора; если его нет, в отчёте только перебор)\n"
    "  forms              распределения полюсов (биномиальное, Баттерворта, ITAE, Бесселя и своё\n"
    "                     из файла) рядом: у каждого оптимум перебора, точная граница u0,\n"
    "                     а там e, umax, перерегулирование, время регулирования 5 %, истинная\n"
    "                     степень устойчивости\n"
    "  answers ФАЙЛ|ПАПКА...  по строке CSV (и объекту JSON) ответов на файл параметров (папка: её *.txt)\n"
    "  variants           N файлов параметров variant-01.txt... по шаблону, значения которого\n"
    "                     могут быть диапазонами\n"
    "  verify ОТЧЕТ...    проверка отчетов (PDF или HTML команды report) по вложенным в них файлу\n"
    "                     параметров и design.json: проект и перебор рассчитываются заново и каждое\n"
    "                     показанное число сравнивается; в стандартный вывод по строке на отчет\n"
    "                     (файл;итог;чисел;не совпадает;студент;группа;вариант), в стандартный поток\n"
    "                     ошибок каждое расхождение\n"
    "  --answers ТАБЛИЦА  verify: еще и сверка каждого отчета с таблицей ответов (answers --csv):\n"
    "                     вариант вложенного файла параметров (по SHA-256) против варианта на\n"
    "                     титульном листе и числа таблицы против чисел отчета; по строке на отчет\n"
    "                     (файл;итог;вариант по таблице;вариант на титуле;студент;группа;чисел;\n"
    "                     не совпадает;не совпадает с таблицей;причины), код 1, если хоть один\n"
    "                     отчет не своего варианта\n"
    "  --form ИМЯ         coefficients, sweep, response, report: распределение полюсов (binomial,\n"
    "                     butterworth, itae, bessel, custom) вместо form из [Design] файла\n"
    "  --params ФАЙЛ      файл параметров (по умолчанию modalsynth.txt рядом с программой, иначе\n"
    "                     $XDG_CONFIG_HOME/modalsynth/modalsynth.txt, иначе поставляемый пример)\n"
    "  --csv ФАЙЛ         sweep: точки графика строками alfa,e,umax,u0;\n"
    "                     response: траектория строками t,y,z2,u; margins, forms: таблица\n"
    "  --json ФАЙЛ        sweep: точки, оптимум, граница u0 и проверка Эйлера одним объектом JSON;\n"
    "                     response: весь отчёт одним объектом JSON (оба с прочитанными параметрами);\n"
    "                     forms: по объекту на распределение\n"
    "  --saturate         response, report: ещё и контур, где исполнительный механизм ограничивает u\n"
    "                     уровнем +-u0 (--csv тогда содержит его траекторию с u самого регулятора)\n"
    "  --spread P         response, report: a2, a1, Ku и part меняются на +-P % (0 <= P < 100):\n"
    "                     16 углов и N случайных образцов (--samples, по умолчанию 200) из зерна S\n"
    "                     (--seed, по умолчанию 17); --envelope-csv ФАЙЛ пишет t,y_min,y_max,u_min,u_max\n"
    "  --strict           любая команда: значение, взятое не из файла параметров (не прочитано, без\n"
    "                     значения, на пропущенной строке), — ошибка (код 2)\n"
    "  --template ФАЙЛ, --count N, --seed S, --out ПАПКА  variants: шаблон, N, зерно, папка\n"
    "  --png ФАЙЛ         график рисунком PNG (sweep: 742 x 337)\n"
    "  --svg ФАЙЛ         график рисунком SVG\n"
    "  --pdf ФАЙЛ         report: отчёт в PDF (A4, с вложенными файлом параметров и JSON)\n"
    "  --html ФАЙЛ        report: отчёт одним файлом HTML\n"
    "                     (report без --saturate и --spread содержит оба, разброс 10 %)\n"
    "  --student ИМЯ, --group G, --variant V\n"
    "                     report: поля титульного блока вместо полей из [Report] файла\n"
    "  --designs ФАЙЛ     report: сохраненные варианты (JSON, который сохраняет окно) рядом\n"
    "  --help             эта справка (по-русски, если язык сообщений русский)\n"
    "  --version          версия программы\n"
    "Код завершения: 0 успех (включая расходящийся процесс response), 1 сообщение пользователю,\n"
    "2 ошибка, 64 неверная командная строка; verify: 0 все числа совпадают, 1 есть расхождения,\n"
    "2 отчет без вложений или не читается.\n";

}  // namespace

// Chooses the whole help text by the language of messages, asking RussianMessages anew on each
// call, so the language has to be settled before the first call that matters. The two texts are
// kept separately: an option, default or exit code changed in one has to be changed by hand in the
// other, as nothing here compares them.
std::string_view UsageText()
{
    // The Russian text is a string literal, so a view of it stays valid for the whole run and
    // nothing is copied or freed. It already ends with a newline, so a caller that prints it need
    // not add one.
    return RussianMessages() ? kUsageRussian : kUsage;
}

}  // namespace modalsynth::cli
