// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/report_content.h"
#include "report/report_document.h"

namespace modalsynth::report {

// The report of the content: every section in its order. A section is one
// function that appends its part; a new one is added to the list in
// report_sections.cpp.
ReportDocument BuildReport(const ReportContent& content);

// The report's title, also the PDF's.
inline constexpr const char* kReportTitle = "Модальный синтез регулятора";

// The title block's names, which the report writes and `verify` reads back.
inline constexpr const char* kVariantLabel = "Вариант";
inline constexpr const char* kStudentLabel = "Выполнил(а)";
inline constexpr const char* kGroupLabel = "Группа";
inline constexpr const char* kTeacherLabel = "Проверил(а)";
inline constexpr const char* kCreatedAtLabel = "Дата и время";
inline constexpr const char* kProgramLabel = "Программа";
inline constexpr const char* kParameterFileLabel = "Файл параметров";
inline constexpr const char* kParameterHashLabel = "SHA-256 файла";
// The line that names the course, its name between the two.
inline constexpr const char* kCourseBefore = "Отчет о лабораторной работе по дисциплине «";
inline constexpr const char* kCourseAfter = "»";

}  // namespace modalsynth::report
