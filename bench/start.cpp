// The program's start as main() does it, up to the main window shown with its
// tables loaded; then it ends at once (the end-of-run saves are no part of a
// start). Run by gildora_bench, which takes its CPU time.
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/Program.h"
#include "ui/TMainForm.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <unistd.h>

namespace {

// A message at start would wait for a click: say it on stderr instead.
class NoPrompts : public Prompts
{
public:
    void information(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void error(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        failed = true;
    }
    bool confirm(const QString &) override { return false; }
    Answer question(const QString &) override { return Answer::Cancel; }
    QString openFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    QString folder(const QString &, const QString &) override { return QString(); }
    bool openWithDesktop(const QString &) override { return false; }
    bool failed = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SettingsStore settings;
    NoPrompts prompts;
    Program program(settings, prompts);
    program.mainForm->show(); // loads the tables on its first showing
    QApplication::processEvents();
    if (prompts.failed)
        _exit(1);
    std::printf("%d\n", program.dm ? program.dm->ClientDataSet1->recordCount() : -1);
    std::fflush(stdout);
    _exit(0);
}
