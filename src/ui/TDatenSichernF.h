#pragma once

#include <QDialog>

#include <functional>

class Prompts;
class QLineEdit;
class SettingsStore;
class TDataModule1;

// "Datenbank sichern": writes the tables and settings into a folder and reads
// such a folder back.
class TDatenSichernF : public QDialog
{
    Q_OBJECT
public:
    TDatenSichernF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);

    // After a restore: the program takes up the restored settings.
    std::function<void()> restored;

private:
    void onOrdnerSichern();
    void onOrdnerZuruecklesen();
    void onSichern();
    void onZuruecklesen();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    QLineEdit *m_sichern = nullptr;
    QLineEdit *m_zuruecklesen = nullptr;
};
