// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_presenter.h"

#include <QMessageBox>

namespace {

void ShowBox(QMessageBox::Icon icon, const std::string& text)
{
    QMessageBox box(icon, kApplicationTitle, QString::fromStdString(text), QMessageBox::Ok);
    // Without this Qt guesses the format, and a text that looks like markup would lose its tags.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

// No icon sets plain messages apart from errors.
void BoxPresenter::ShowMessage(const std::string& text)
{
    ShowBox(QMessageBox::NoIcon, text);
}

void BoxPresenter::ShowError(const std::string& text)
{
    ShowBox(QMessageBox::Critical, text);
}

void ShowErrorBox(QWidget* parent, const QString& text)
{
    // Unlike the boxes above, this one has a parent and opens over that window.
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
