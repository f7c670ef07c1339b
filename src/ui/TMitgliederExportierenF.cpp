/*
 * Builds the member export window on the shared export dialog, passing true to its base, and gives
 * it its own object name and title.
 */
#include "ui/TMitgliederExportierenF.h"

TMitgliederExportierenF::TMitgliederExportierenF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts,
                                                 QWidget *parent)
    : TExportF(dm, columns, prompts, true, parent)
{
    setObjectName(QStringLiteral("MitgliederExportierenF"));
    setWindowTitle(QStringLiteral("Mitglieder exportieren"));
}
