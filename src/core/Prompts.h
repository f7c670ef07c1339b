#pragma once

#include <QString>
#include <QStringList>

// Everything that asks the user something or hands a file to the desktop goes
// through here, so rules and windows can be driven by tests.
class Prompts
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;

    virtual void information(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // Yes/No with a confirmation icon.
    virtual bool confirm(const QString &text) = 0;
    // Yes/No/Cancel.
    virtual Answer question(const QString &text) = 0;
    // Empty when the user cancels. filter as Qt file dialogs take it ("XML-Dateien (*.xml)").
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString folder(const QString &caption, const QString &dir) = 0;
    // Opens a file or URL with the desktop's default program; false when that failed.
    virtual bool openWithDesktop(const QString &fileOrUrl) = 0;
};
