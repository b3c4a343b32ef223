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

// First ties each hand-in to a student by matched name, then compares hand-ins of one design in
// pairs, then lists the students left without one. `files` runs parallel to `handIns`: the same
// index means the same hand-in, and it must be at least as long.
RosterVerdict CheckRoster(const Roster& roster, const std::vector<HandIn>& handIns,
                          const std::vector<std::string>& files)
{
    RosterVerdict verdict;
    verdict.studentOf.resize(handIns.size());
    verdict.flags.resize(handIns.size());
    std::map<std::string, std::size_t> byName;
    // ReadRoster refuses repeated keys, so each student of a roster it read gets an entry.
    for (std::size_t s = 0; s < roster.students.size(); ++s)
        byName.emplace(roster.students[s].key, s);
    std::map<std::size_t, std::size_t> firstOf;  // a student's first hand-in
    std::vector<std::string> names;                // each hand-in's name as matched
    for (std::size_t h = 0; h < handIns.size(); ++h) {
        const HandIn& handIn = handIns[h];
        // Pushed before any `continue`, so that names[h] belongs to handIns[h] in the pair loop
        // below.
        names.push_back(MatchedName(handIn.student));
        const auto found = byName.find(names.back());
        if (handIn.student.empty()) {
            verdict.flags[h].push_back("на титульном листе нет ФИО студента");
            continue;
        }
        if (found == byName.end()) {
            verdict.flags[h].push_back("студента «" + Shown(handIn.student) + "» с титульного листа нет в списке группы");
            continue;
        }
        const RosterStudent& student = roster.students[found->second];
        // Set before the variant is compared: a hand-in with the wrong variant still counts as
        // this student's, and the student is not listed as missing.
        verdict.studentOf[h] = found->second;
        if (!SameVariant(handIn.variant, student.variant))
            verdict.flags[h].push_back("по списку группы у студента «" + Shown(student.name) + "» вариант " +
                                       Shown(student.variant) + ", а сдан вариант " +
                                       (handIn.variant.empty() ? "без номера" : Shown(handIn.variant)));
        // The first hand-in is kept and not flagged. If hand-ins 0, 3 and 5 are one student's, 3
        // and 5 are flagged and both messages name the file of 0.
        if (const auto [first, added] = firstOf.emplace(found->second, h); !added)
            verdict.flags[h].push_back("второй отчет студента «" + Shown(student.name) + "»; первый — " +
                                       ShownPath(files[first->second]));
    }
    // Two hand-ins under different names that share what only a copy shares.
    const auto sameVariantByRoster = [&](std::size_t a, std::size_t b) {
        // False when either hand-in has no student on the roster, so the exemption needs both to
        // be matched.
        return verdict.studentOf[a] && verdict.studentOf[b] &&
               SameVariant(roster.students[*verdict.studentOf[a]].variant, roster.students[*verdict.studentOf[b]].variant);
    };
    // Only hand-ins of one design can be a pair (the same attachments are the same design too).
    std::map<std::string, std::vector<std::size_t>> byDesign;
    for (std::size_t h = 0; h < handIns.size(); ++h)
        if (!handIns[h].designKey.empty())
            byDesign[handIns[h].designKey].push_back(h);
    // Starting j after i visits each pair once; three hand-ins of one design make three pairs.
    for (const auto& [design, sharing] : byDesign)
        for (std::size_t i = 0; i < sharing.size(); ++i)
            for (std::size_t j = i + 1; j < sharing.size(); ++j) {
                const std::size_t a = sharing[i], b = sharing[j];
                // Equal matched names are not a pair of different students; repeats by a listed
                // student were flagged above. Two hand-ins without a name also compare equal here
                // and are skipped.
                if (names[a] == names[b] || sameVariantByRoster(a, b))
                    continue;
                const char* what = handIns[a].bodyKey == handIns[b].bodyKey
                                       ? "те же вложения и alfa проекта"
                                       : "тот же вариант по значениям и та же alfa проекта";
                // Both sides are flagged, each message naming the other, so either hand-in read
                // alone leads to its pair.
                verdict.flags[a].push_back(std::string("пара с ") + Whose(files[b], handIns[b]) + ": " + what);
                verdict.flags[b].push_back(std::string("пара с ") + Whose(files[a], handIns[a]) + ": " + what);
            }
    // firstOf holds exactly the students matched to some hand-in, so those absent from it have
    // none.
    for (std::size_t s = 0; s < roster.students.size(); ++s)
        if (!firstOf.contains(s))
            verdict.missing.push_back(s);
    return verdict;
}

}  // namespace modalsynth::cli
