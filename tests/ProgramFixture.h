#pragma once

#include "ScriptedPrompts.h"
#include "core/SettingsStore.h"
#include "ui/Program.h"
#include "ui/TMainForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The whole program as main() builds it, on a data folder of its own
// (XDG_DATA_HOME points into a temporary folder while the test runs) and
// with scripted answers.
class ProgramFixture : public ::testing::Test
{
protected:
    ProgramFixture() : m_oldData(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        folder = m_home.filePath(QStringLiteral("Gildora 2012"));
    }
    ~ProgramFixture() override { qputenv("XDG_DATA_HOME", m_oldData); }

    QString settingsPath() const { return m_home.filePath(QStringLiteral("einstellungen.reg")); }
    QString dataFile(const QString &name) const { return QDir(folder).filePath(name); }

    // One run of the program: build, show, let the start-up run.
    std::unique_ptr<Program> start(SettingsStore &settings)
    {
        auto p = std::make_unique<Program>(settings, prompts);
        QObject::connect(p->mainForm.get(), &TMainForm::endProgram, [this]() { ++endSignals; });
        p->mainForm->show();
        QCoreApplication::processEvents();
        return p;
    }

    // A second start after the first one created the tables.
    std::unique_ptr<Program> initialisedStart(SettingsStore &settings)
    {
        {
            auto first = start(settings);
            EXPECT_TRUE(first->mainForm->endRequested());
            QString error;
            EXPECT_TRUE(first->finish(&error)) << error.toStdString();
        }
        prompts.informations.clear();
        return start(settings);
    }

    QTemporaryDir m_home;
    QByteArray m_oldData;
    QString folder;
    ScriptedPrompts prompts;
    int endSignals = 0;
};
