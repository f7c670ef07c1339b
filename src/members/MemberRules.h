#pragma once

#include <QDate>
#include <QStringList>

class Prompts;
class SettingsStore;
class TDataModule1;
class Table;

// The rules every change of the member table obeys, whichever window makes it:
// numbering, number checks, learning forms of address and the computed
// columns. Windows follow the table's signals; the rules never call them.
class MemberRules
{
public:
    MemberRules(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts);
    ~MemberRules();

    // Installs the handlers on the member table.
    void attach();

    int lastMitgliedsID() const { return m_lastId; }
    void setLastMitgliedsID(int id) { m_lastId = id; }

    // While a migration runs the rules are off.
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool suspended() const { return m_suspended; }

    // "22-jähriges Vereinsjubiläum und 52-jährigen Geburtstag" for the given year.
    static QString jubilaeum(const QDate &eintritt, const QDate &geburt, int year);

    // The forms of address offered before any is stored.
    static const QStringList kDefaultAnreden;
    // The forms of address offered: the stored list, else the defaults.
    static QStringList offeredAnreden(const SettingsStore &settings);

private:
    void afterInsert(Table &t);
    bool beforePost(Table &t);
    void afterPost(Table &t);
    bool beforeDelete(Table &t);

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    int m_lastId = 0;
    bool m_suspended = false;
    int m_fId = -1, m_fEintritt = -1, m_fGeburt = -1, m_fJubi = -1, m_fBezahlt = -1;
};
