// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/engine_interfaces.h"

#include <QString>
#include <QWidget>

// The application title: the caption of every message and error box.
inline const QString kApplicationTitle = QStringLiteral("Модальный метод синтеза");

// Shows the tool's modal boxes. Tests substitute one that records the texts.
class MessagePresenter : public modalsynth::MessageSink {
public:
    // The error box: a stop icon and an OK button.
    virtual void ShowError(const std::string& text) = 0;
};

// Real boxes, application modal, centred on the screen, captioned with the
// application title.
class BoxPresenter : public MessagePresenter {
public:
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
};

// An error box over `parent`, its text shown as written (never as markup).
void ShowErrorBox(QWidget* parent, const QString& text);
