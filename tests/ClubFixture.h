#pragma once

#include "ScopedClock.h"
#include "ScriptedPrompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"

#include <QTemporaryDir>

// The program's tables and settings in a temporary folder, a fixed "now" and
// scripted answers: what every test of rules and windows starts from.
struct ClubFiles
{
    explicit ClubFiles(const QDateTime &now)
        : clock(now), dm(dir.path()), settings(dir.filePath(QStringLiteral("einstellungen.reg")))
    {
    }

    QTemporaryDir dir;
    ScopedClock clock;
    TDataModule1 dm;
    SettingsStore settings;
    ScriptedPrompts prompts;
};

// The same with the member rules in force.
struct ClubData : ClubFiles
{
    explicit ClubData(const QDateTime &now) : ClubFiles(now), rules(dm, settings, prompts) { rules.attach(); }

    MemberRules rules;
};
