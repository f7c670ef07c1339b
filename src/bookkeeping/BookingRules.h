#pragma once

#include "bookkeeping/Balances.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class Prompts;
class SettingsStore;
class TDataModule1;
class Table;

// The rules every change of the booking table obeys, whichever window makes
// it: numbering, defaults, the stock account that must be given, listing new
// category and account names, and keeping the balances in step.
class BookingRules
{
public:
    static const QString kNoStockAccountMessage;

    BookingRules(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts);
    ~BookingRules();
    BookingRules(const BookingRules &) = delete;
    BookingRules &operator=(const BookingRules &) = delete;

    // Installs the handlers on the booking table; the destructor removes them.
    void attach();
    void detach();

    // The last booking number, held for the whole run; a new booking is
    // proposed this plus one. The main window reads it from LastBuchungsID at
    // start-up and stores it there when it closes.
    int lastBuchungsID() const { return m_lastId; }
    void setLastBuchungsID(int id) { m_lastId = id; }

    Balances &balances() { return m_balances; }

private:
    struct Effect
    {
        QString account;
        QString marker;
        qint64 amount = 0;
    };
    static Effect effectOf(const Table &t);

    void afterInsert(Table &t);
    bool beforeEdit(Table &t);
    bool beforePost(Table &t);
    void afterPost(Table &t);
    void afterCancel(Table &t);
    bool beforeDelete(Table &t);
    void report(bool ok, const QString &error);

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    Balances m_balances;
    int m_lastId = 0;
    bool m_attached = false;
    // The effect taken off when the booking being edited entered editing.
    std::optional<Effect> m_takenOff;
    // The record being saved, as it goes in; after the save the cursor may
    // stand elsewhere (a record can leave a filtered view).
    std::optional<Effect> m_saving;
    std::optional<qint32> m_savingNumber;
    QString m_savingCategory;
    QString m_firstError;
};
