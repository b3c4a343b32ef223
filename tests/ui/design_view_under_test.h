// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The design view opened on a parameter file of the test's own, and its
// children by name: what every test of the design view starts from.
#include "ui/response_window.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QtTest/QtTest>

#include <memory>
#include <string>

class DesignViewUnderTest {
protected:
    ResponseWindow& Open(const std::string& parameters, float alfa)
    {
        dir = std::make_unique<modalsynth::test::TempDir>();
        window = std::make_unique<ResponseWindow>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the design view was not exposed");
        window->ShowDesign(dir->Write("modalsynth.txt", parameters), alfa);
        return *window;
    }
    template <typename T>
    T* Child(const char* name) const
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr)
            qFatal("no child %s", name);
        return child;
    }
    // Types `text` into the alfa field and presses Enter.
    void Type(const QString& text)
    {
        auto* field = Child<QLineEdit>("alfaEdit");
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    std::unique_ptr<modalsynth::test::TempDir> dir;
    std::unique_ptr<ResponseWindow> window;
};
