#pragma once

// Driving windows in widget tests the way a user does: controls found by
// their object names, typing, and modal windows run until a body is done.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace Drive {

// The control of that object name inside `in`; a test failure when there is none.
template<typename T> T *child(const QObject *in, const char *name)
{
    T *c = in->findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(c) << name;
    return c;
}

// Replaces the text as typing does (textEdited is emitted); works with ß and umlauts.
inline void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    edit->del();
    edit->insert(text);
}

// Replaces the text key by key.
inline void keyIn(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

inline QStringList items(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Runs body while the dialog is open modally; closes it afterwards if still open.
inline int run(QDialog *dialog, const std::function<void()> &body)
{
    QTimer::singleShot(0, dialog, [dialog, body]() {
        body();
        if (dialog->isVisible())
            dialog->reject();
    });
    return dialog->exec();
}

// Runs body once the modal window that trigger opens is up; closes it
// afterwards if still open.
inline void whileOpen(QDialog *window, QAction *trigger, const std::function<void()> &body)
{
    bool ran = false;
    QTimer::singleShot(0, window, [&]() {
        ran = true;
        body();
        if (window->isVisible())
            window->reject();
    });
    trigger->trigger();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(window->isVisible());
}

} // namespace Drive
