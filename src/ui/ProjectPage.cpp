/*
 * Returns the web page address set at build time, trimmed, and opens it in the desktop browser;
 * when no address is set, the manual is opened instead.
 */
#include "ui/ProjectPage.h"

#include "core/Prompts.h"
#include "ui/Manual.h"

#include <QString>

#ifndef GILDORA_HOMEPAGE
#define GILDORA_HOMEPAGE ""
#endif

QString projectPage()
{
    return QString::fromUtf8(GILDORA_HOMEPAGE).trimmed();
}

void openProjectPage(Prompts &prompts, const QString &page)
{
    if (page.isEmpty()) {
        openManual(prompts);
        return;
    }
    // A failure here is reported as no browser being set up, whatever the desktop's actual reason
    // was.
    if (!prompts.openWithDesktop(page))
        prompts.error(
            QStringLiteral("Die Internetseite %1 konnte nicht geöffnet werden: Es ist kein Browser eingerichtet.")
                .arg(page));
}
