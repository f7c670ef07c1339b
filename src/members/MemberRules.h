#pragma once

#include <QDate>
#include <QStringList>

class Prompts;
class SettingsStore;
class TDataModule1;
class Table;

// What the member rules need of the member window; it implements this once it exists.
class MemberWindowHooks
{
public:
    virtual ~MemberWindowHooks() = default;
    virtual bool isShowing() const = 0;
    virtual void setBeitragBuchenEnabled(bool enabled) = 0;
    virtual void setSpeichernEnabled(bool enabled) = 0;
    // The forms of address the window offers.
    virtual QStringList offeredAnreden() const = 0;
    virtual void setOfferedAnreden(const QStringList &list) = 0;
    // The read-only list of paid periods.
    virtual void setPaidLines(const QStringList &lines) = 0;
    // The contribution class the window shows, and its amount label.
    virtual QString shownClass() const = 0;
    virtual void setAmountText(const QString &text) = 0;
};

// The rules every change of the member table obeys, whichever window makes it:
// numbering, number checks, learning forms of address, the computed columns
// and keeping the member window up to date.
class MemberRules
{
public:
    MemberRules(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts);
    ~MemberRules();

    // Installs the handlers on the member table.
    void attach();

    int lastMitgliedsID() const { return m_lastId; }
    void setLastMitgliedsID(int id) { m_lastId = id; }

    void setHooks(MemberWindowHooks *hooks) { m_hooks = hooks; }
    // While a migration runs only the before-edit rule stays on.
    void setSuspended(bool suspended) { m_suspended = suspended; }
    bool suspended() const { return m_suspended; }

    // "22-jähriges Vereinsjubiläum und 52-jährigen Geburtstag" for the given year.
    static QString jubilaeum(const QDate &eintritt, const QDate &geburt, int year);

    // The after-scroll rule, also for the member window when it opens.
    void refreshMemberWindow();

private:
    void afterInsert(Table &t);
    bool beforePost(Table &t);
    void afterPost(Table &t);
    bool beforeDelete(Table &t);
    bool beforeEdit(Table &t);

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    MemberWindowHooks *m_hooks = nullptr;
    int m_lastId = 0;
    bool m_suspended = false;
    int m_fId = -1, m_fEintritt = -1, m_fGeburt = -1, m_fJubi = -1, m_fBezahlt = -1;
};
