// The program's start as main() does it, up to the main window painted with
// its tables loaded (the bookings are taken right after the paint, and still
// checked here); then it ends at once (the end-of-run saves are no part of a
// start). Run by gildora_bench, which takes its CPU time.
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "ui/FontWarmUp.h"
#include "ui/Program.h"
#include "ui/TMainForm.h"

#include <QApplication>
#include <QLocale>
#include <QWindow>

#include <cstdio>
#include <ctime>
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

// CPU ms of the process so far and clock ms since main(); with GILDORA_START_STEPS set each step is
// told on stderr, to see where a start spends its time.
void step(const char *name)
{
    static const bool tell = !qEnvironmentVariableIsEmpty("GILDORA_START_STEPS");
    if (!tell)
        return;
    static timespec first{};
    timespec cpu{}, own{}, wall{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own);
    clock_gettime(CLOCK_MONOTONIC, &wall);
    if (first.tv_sec == 0 && first.tv_nsec == 0)
        first = wall;
    const auto ms = [](const timespec &t) { return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6; };
    std::fprintf(stderr, "%8.1f ms CPU (%6.1f ms of it this thread) %8.1f ms on the clock  %s\n", ms(cpu), ms(own),
                 ms(wall) - ms(first), name);
}

// Marks the moment the main window's first expose is painted and on the
// screen: the work the window queues after it is no part of the wait.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : m_window(window) {}
    bool done = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (done || event->type() != QEvent::Expose || watched != m_window->windowHandle())
            return false;
        watched->event(event); // the paint, and the flush to the screen
        if (m_window->isVisible()) {
            done = true;
            step("main window painted");
        }
        return true;
    }

private:
    QWidget *m_window;
};

} // namespace

int main(int argc, char **argv)
{
    step("process started");
    FontWarmUp fonts;
    QApplication app(argc, argv);
    step("QApplication");
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SettingsStore settings;
    NoPrompts prompts;
    step("settings");
    Program program(settings, prompts);
    step("windows made");
    FirstPaint painted(program.mainForm.get());
    app.installEventFilter(&painted);
    program.mainForm->setBookingsAfterShowing(true); // as main() does
    program.mainForm->show(); // loads the tables on its first showing
    step("main window shown");
    for (int turn = 0; turn < 100 && !painted.done; ++turn)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    app.removeEventFilter(&painted);
    step("events");
    // the moment the window is up, for the measuring process (the end of a
    // large process takes its time too, but no user waits for it)
    if (const QByteArray at = qgetenv("GILDORA_SHOWN_AT"); !at.isEmpty()) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (FILE *f = std::fopen(at.constData(), "w")) {
            std::fprintf(f, "%.3f\n", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
            std::fclose(f);
        }
    }
    // the bookings follow the first paint (no user waits for them); a file
    // that cannot be read still fails the run
    if (program.dm) {
        if (QString error; !program.dm->finishLoading(&error))
            prompts.error(error);
    }
    step("all tables in");
    if (prompts.failed)
        _exit(1);
    std::printf("%d\n", program.dm ? program.dm->ClientDataSet1->recordCount() : -1);
    std::fflush(stdout);
    _exit(0);
}
