#pragma once

#include "ui/TExportF.h"

// "Mitglieder exportieren": "Daten exportieren" with the fourth format "Excel",
// which writes every member field into a workbook.
class TMitgliederExportierenF : public TExportF
{
    Q_OBJECT
public:
    TMitgliederExportierenF(TDataModule1 &dm, const MemberColumns &columns, Prompts &prompts,
                            QWidget *parent = nullptr);
};
