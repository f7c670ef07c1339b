#pragma once

#include <QDialog>

class BookingRules;
class Prompts;
class SettingsStore;
class TDataModule1;

// "Jahresabschluss durchführen": archives the bookings and starts a new booking year.
class TBuchungAbschlF : public QDialog
{
    Q_OBJECT
public:
    TBuchungAbschlF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, BookingRules &rules,
                    QWidget *parent = nullptr);

private:
    void onBJaClicked();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    BookingRules &m_rules;
};
