#pragma once

#include <QDialog>

#include <functional>

class Prompts;
class SettingsStore;
class TDataModule1;

// "Gildora zurücksetzen": deletes all data and settings and ends the program.
class TZuruecksetzenF : public QDialog
{
    Q_OBJECT
public:
    TZuruecksetzenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);

    // Ends the program at once, without the main window's closing work.
    std::function<void()> endProgram;

private:
    void onZuruecksetzen();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
};
