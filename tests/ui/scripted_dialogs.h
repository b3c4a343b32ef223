// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/parameter_editor.h"

#include <QList>
#include <QStringList>

#include <filesystem>
#include <optional>

// Answers the parameter editor's questions from a script and records what it said.
class ScriptedDialogs : public EditorDialogs {
public:
    struct Script {
        QList<bool> answers;  // to the questions, in order; "no" when they run out
        QList<UnsavedChoice> unsavedChoices;  // to the unsaved-edits questions; "cancel" when they run out
        QList<std::filesystem::path> savePaths;  // the places chosen, in order
        QStringList questions, errors;
    };
    explicit ScriptedDialogs(Script& script) : script_(script) {}
    bool Ask(const QString& question) override
    {
        script_.questions << question;
        return !script_.answers.isEmpty() && script_.answers.takeFirst();
    }
    UnsavedChoice AskAboutUnsaved(const QString& question) override
    {
        script_.questions << question;
        return script_.unsavedChoices.isEmpty() ? UnsavedChoice::Cancel : script_.unsavedChoices.takeFirst();
    }
    void ShowError(const QString& text) override { script_.errors << text; }
    std::optional<std::filesystem::path> AskSavePath(const std::filesystem::path&) override
    {
        if (script_.savePaths.isEmpty())
            return std::nullopt;
        return script_.savePaths.takeFirst();
    }

private:
    Script& script_;
};
