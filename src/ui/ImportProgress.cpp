/*
 * Wraps a window-modal QProgressDialog that the import drives through the returned callback; its
 * return value tells the import whether to go on.
 */
#include "ui/ImportProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

ImportProgress::ImportProgress(QWidget *parent)
    : m_dialog(new QProgressDialog(QStringLiteral("Mitglieder werden importiert …"), QStringLiteral("Abbrechen"), 0, 0,
                                   parent))
{
    m_dialog->setObjectName(QStringLiteral("ImportFortschritt"));
    m_dialog->setWindowTitle(QStringLiteral("Daten importieren"));
    m_dialog->setWindowModality(Qt::WindowModal);
    // The range 0 to 0 shows a busy bar until the first callback sets the maximum. The dialog
    // appears only when the run looks to take over 800 ms.
    m_dialog->setMinimumDuration(800);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // dialog; finish() hides it.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

ImportProgress::~ImportProgress()
{
    delete m_dialog;
}

std::function<bool(int, int)> ImportProgress::callback()
{
    return [this](int done, int total) {
        if (m_dialog->maximum() != total)
            m_dialog->setMaximum(total);
        m_dialog->setValue(done);
        // The events let the dialog paint and see the "Abbrechen" click during an import running
        // on this thread.
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    };
}

void ImportProgress::finish()
{
    m_dialog->hide();
}
