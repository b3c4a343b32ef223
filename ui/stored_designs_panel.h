// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analysis/stored_designs.h"

#include <QColor>
#include <QLabel>
#include <QTableWidget>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

// The table of the stored designs of the design view: each one's name
// (edited in place), whether it is drawn, its pattern, alfa and figures; it
// removes, reopens, saves and loads them. A file that does not load leaves
// the designs as they were and says why in the panel.
class StoredDesignsPanel : public QWidget {
    Q_OBJECT

public:
    explicit StoredDesignsPanel(QWidget* parent = nullptr);

    // The longest name a design takes; a longer one is cut, with a note.
    static constexpr int kMostNameCharacters =
        static_cast<int>(modalsynth::analysis::StoredDesigns::kMostNameCharacters);

    const modalsynth::analysis::StoredDesigns& Designs() const { return designs_; }
    // Keeps a design; says in the panel when kMost are kept already.
    bool Add(modalsynth::analysis::StoredDesign design);
    void Remove(std::size_t index);
    void Rename(std::size_t index, const QString& name);
    void SetVisible(std::size_t index, bool visible);
    // Writes the designs atomically; the reason when it fails or the file is
    // one of the inputs (OutputRefusal).
    std::optional<std::string> SaveTo(const std::filesystem::path& file);
    // Replaces the designs by the file's; the reason when it does not load.
    std::optional<std::string> LoadFrom(const std::filesystem::path& file);

    // The colour the stored design at `index` is drawn in.
    static QColor Colour(std::size_t index);
    QTableWidget* Table() const { return table_; }
    QString StatusText() const { return status_->text(); }

signals:
    // The designs, or their names or visibility, changed.
    void Changed();
    // The user asks to show this design as the current one.
    void Reopen(const modalsynth::analysis::StoredDesign& design);

private:
    void ShowTable();
    std::optional<std::size_t> SelectedRow() const;

    modalsynth::analysis::StoredDesigns designs_;
    QTableWidget* table_;
    QLabel* status_;
    bool filling_ = false;  // the table is being filled, not edited
};
