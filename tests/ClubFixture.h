#pragma once

#include "ScriptedPrompts.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"

#include <QTemporaryDir>

// The program's tables and settings in a temporary folder, a fixed "now",
// scripted answers and the member rules in force.
struct ClubData
{
    explicit ClubData(const QDateTime &now)
        : clock(now)
        , dm(dir.path())
        , settings(dir.filePath(QStringLiteral("einstellungen.reg")))
        , rules(dm, settings, prompts)
    {
        Clock::setCurrent(&clock);
        rules.attach();
    }
    ~ClubData() { Clock::setCurrent(nullptr); }

    QTemporaryDir dir;
    FixedClock clock;
    TDataModule1 dm;
    SettingsStore settings;
    ScriptedPrompts prompts;
    MemberRules rules;
};
