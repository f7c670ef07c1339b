/*
 * Carries out the program's prompts through real Qt dialogs. Code that takes a Prompts reference
 * can be given this class in the running program and another Prompts implementation elsewhere.
 */
#pragma once

#include "core/Prompts.h"

// Message boxes, file choosers and the desktop, as the user sees them.
class QtPrompts : public Prompts
{
public:
    void information(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    Answer question(const QString &text) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString folder(const QString &caption, const QString &dir) override;
    // Returns whether the desktop accepted the file or address for opening.
    bool openWithDesktop(const QString &fileOrUrl) override;
};
