// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/parameter_document.h"

#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

// The questions and notices of the parameter editor; tests substitute
// answers for the real dialogs.
class EditorDialogs {
public:
    virtual ~EditorDialogs() = default;
    // A yes/no question; true for yes.
    virtual bool Ask(const QString& question) = 0;
    // What to do with unsaved edits before they would be lost.
    enum class UnsavedChoice { Save, Discard, Cancel };
    virtual UnsavedChoice AskAboutUnsaved(const QString& question) = 0;
    virtual void ShowError(const QString& text) = 0;
    // Where to save instead of `current`; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> AskSavePath(const std::filesystem::path& current) = 0;
};

// The real dialogs, captioned with the application title.
class BoxEditorDialogs : public EditorDialogs {
public:
    explicit BoxEditorDialogs(QWidget* parent) : parent_(parent) {}
    bool Ask(const QString& question) override;
    UnsavedChoice AskAboutUnsaved(const QString& question) override;
    void ShowError(const QString& text) override;
    std::optional<std::filesystem::path> AskSavePath(const std::filesystem::path& current) override;

private:
    QWidget* parent_;
};

// The window "Параметры": the thirteen values of the parameter file grouped
// by section, each checked as it is typed; Save, Save as, Reload and Open in
// the desktop's text editor. What it shows takes effect when it is saved.
class ParameterEditor : public QWidget {
    Q_OBJECT

public:
    // `dialogs` asks and tells the user; the real dialogs when null.
    explicit ParameterEditor(modalsynth::ParameterLocation location, QWidget* parent = nullptr,
                             std::unique_ptr<EditorDialogs> dialogs = nullptr);
    ~ParameterEditor() override;

    const modalsynth::ParameterDocument& Document() const { return document_; }

public slots:
    void Save();
    void SaveAs();
    void Reload();
    void OpenInTextEditor();
    void RewriteInRegionalFormat();

signals:
    // The commands read this file from now on.
    void FileSaved(const std::filesystem::path& file);

protected:
    // Unsaved edits are saved, discarded or kept open, as the user answers.
    void closeEvent(QCloseEvent* event) override;

private:
    bool SaveChanges();
    void ShowDocument();
    void ShowProblems();
    // Shows the document's text of a key in its field.
    void ShowText(std::size_t index);
    QWidget* Field(std::size_t index) const;
    bool Write(const std::optional<std::filesystem::path>& elsewhere);

    modalsynth::ParameterDocument document_;
    std::unique_ptr<EditorDialogs> dialogs_;
    QLabel* fileLabel_;
    QLabel* fileNotice_;
    QPushButton* rewriteButton_;
    QLabel* status_;
    // One field per key: a line for a number, a choice box for a choice.
    std::array<QLineEdit*, modalsynth::ParameterDocument::kCount> edits_{};
    std::array<QComboBox*, modalsynth::ParameterDocument::kCount> choiceBoxes_{};
    std::array<QLabel*, modalsynth::ParameterDocument::kCount> problems_{};
};
