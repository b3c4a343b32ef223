// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/roster_check.h"

#include "cli/answer_table_check.h"
#include "output/system_text.h"
#include "params/escaped_text.h"

#include <map>

namespace modalsynth::cli {
namespace {

// A name as a message shows it: on one line, whatever a title block holds.
std::string Shown(const std::string& name)
{
    return EscapedText(name, 200);
}

// Who a hand-in is, for the messages about a pair.
std::string Whose(const std::string& file, const HandIn& handIn)
{
    return ShownPath(file) + " (" + (handIn.student.empty() ? "без ФИО" : "студент " + Shown(handIn.student)) + ")";
}

}  // namespace

RosterVerdict CheckRoster(const Roster& roster, const std::vector<HandIn>& handIns,
                          const std::vector<std::string>& files)
{
    RosterVerdict verdict;
    verdict.studentOf.resize(handIns.size());
    verdict.flags.resize(handIns.size());
    std::map<std::string, std::size_t> byName;
    for (std::size_t s = 0; s < roster.students.size(); ++s)
        byName.emplace(roster.students[s].key, s);
    std::map<std::size_t, std::size_t> firstOf;  // a student's first hand-in
    for (std::size_t h = 0; h < handIns.size(); ++h) {
        const HandIn& handIn = handIns[h];
        const auto found = byName.find(MatchedName(handIn.student));
        if (handIn.student.empty()) {
            verdict.flags[h].push_back("на титульном листе нет ФИО студента");
            continue;
        }
        if (found == byName.end()) {
            verdict.flags[h].push_back("студента «" + Shown(handIn.student) + "» с титульного листа нет в списке группы");
            continue;
        }
        const RosterStudent& student = roster.students[found->second];
        verdict.studentOf[h] = found->second;
        if (!SameVariant(handIn.variant, student.variant))
            verdict.flags[h].push_back("по списку группы у студента «" + Shown(student.name) + "» вариант " +
                                       Shown(student.variant) + ", а сдан вариант " +
                                       (handIn.variant.empty() ? "без номера" : Shown(handIn.variant)));
        if (const auto [first, added] = firstOf.emplace(found->second, h); !added)
            verdict.flags[h].push_back("второй отчет студента «" + Shown(student.name) + "»; первый — " +
                                       ShownPath(files[first->second]));
    }
    // Two hand-ins under different names that share what only a copy shares.
    const auto sameVariantByRoster = [&](std::size_t a, std::size_t b) {
        return verdict.studentOf[a] && verdict.studentOf[b] &&
               SameVariant(roster.students[*verdict.studentOf[a]].variant, roster.students[*verdict.studentOf[b]].variant);
    };
    for (std::size_t a = 0; a < handIns.size(); ++a)
        for (std::size_t b = a + 1; b < handIns.size(); ++b) {
            if (MatchedName(handIns[a].student) == MatchedName(handIns[b].student) || sameVariantByRoster(a, b))
                continue;
            const char* what = !handIns[a].bodyKey.empty() && handIns[a].bodyKey == handIns[b].bodyKey
                                   ? "те же вложения и alfa проекта"
                               : !handIns[a].designKey.empty() && handIns[a].designKey == handIns[b].designKey
                                   ? "тот же вариант по значениям и та же alfa проекта"
                                   : nullptr;
            if (what == nullptr)
                continue;
            verdict.flags[a].push_back(std::string("пара с ") + Whose(files[b], handIns[b]) + ": " + what);
            verdict.flags[b].push_back(std::string("пара с ") + Whose(files[a], handIns[a]) + ": " + what);
        }
    for (std::size_t s = 0; s < roster.students.size(); ++s)
        if (!firstOf.contains(s))
            verdict.missing.push_back(s);
    return verdict;
}

}  // namespace modalsynth::cli
