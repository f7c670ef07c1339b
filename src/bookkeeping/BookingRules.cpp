/*
 * Keeps stock balances and the three name lists in step with the booking table by hooking
 * ClientDataSet5's events; attach installs the hooks and detach, also called by the destructor,
 * removes them. Starting an edit takes the old effect off the balance and remembers it, and a
 * cancel puts it back. beforePost validates the record and captures its effect, number and
 * category. afterPost then updates the lists, continues the numbering and puts the new effect on,
 * all in one settings batch, showing only the first error. A delete takes the effect off.
 */
#include "bookkeeping/BookingRules.h"

#include "bookkeeping/BookingAccounts.h"
#include "core/Clock.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

const QString BookingRules::kNoStockAccountMessage =
    QStringLiteral("Bitte ein Bestandskonto eingeben, ansonsten kann die Buchung nicht gespeichert werden.");

BookingRules::BookingRules(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts)
    : m_dm(dm), m_settings(settings), m_prompts(prompts), m_balances(settings)
{
}

BookingRules::~BookingRules()
{
    detach();
}

void BookingRules::attach()
{
    Table &t = *m_dm.ClientDataSet5;
    // The hooks capture this, so they must be removed before this object is destroyed.
    t.afterInsert = [this](Table &tab) { afterInsert(tab); };
    t.beforeEdit = [this](Table &tab) { return beforeEdit(tab); };
    t.beforePost = [this](Table &tab) { return beforePost(tab); };
    t.afterPost = [this](Table &tab) { afterPost(tab); };
    t.afterCancel = [this](Table &tab) { afterCancel(tab); };
    t.beforeDelete = [this](Table &tab) { return beforeDelete(tab); };
    m_attached = true;
}

void BookingRules::detach()
{
    // Without this guard, detach without attach would clear hooks installed by someone else.
    if (!m_attached)
        return;
    Table &t = *m_dm.ClientDataSet5;
    t.afterInsert = nullptr;
    t.beforeEdit = nullptr;
    t.beforePost = nullptr;
    t.afterPost = nullptr;
    t.afterCancel = nullptr;
    t.beforeDelete = nullptr;
    m_attached = false;
}

BookingRules::Effect BookingRules::effectOf(const Table &t)
{
    return {t.asString(u"Bestandskonto"), t.asString(u"SollHaben"), t.asMoney(u"Betrag")};
}

void BookingRules::report(bool ok, const QString &error)
{
    // Only the first failure is kept; an empty message falls back to the settings store's error.
    if (!ok && m_firstError.isEmpty())
        m_firstError = error.isEmpty() ? m_settings.lastError() : error;
}

void BookingRules::afterInsert(Table &t)
{
    // A new record has nothing taken off, so cancelling it puts nothing back.
    m_takenOff.reset();
    // m_lastId is updated only by a saved numbered booking, so consecutive inserts without saving
    // propose the same number.
    t.setInteger(u"Buchungsnummer", m_lastId + 1);
    t.setDate(u"Datum", Clock::current().today());
    t.setString(u"SollHaben", QStringLiteral("E"));
}

bool BookingRules::beforeEdit(Table &t)
{
    const Effect e = effectOf(t);
    m_takenOff.reset();
    // When takeOff fails, nothing is remembered, so a cancel cannot put on an effect that never
    // came off; the edit still proceeds.
    if (m_balances.takeOff(e.account, e.marker, e.amount))
        m_takenOff = e;
    else
        m_prompts.error(m_balances.lastError());
    return true;
}

bool BookingRules::beforePost(Table &t)
{
    m_saving.reset();
    // Returning false stops the post, and m_saving stays empty, so afterPost changes nothing.
    if (t.asString(u"Bestandskonto").isEmpty()) {
        m_prompts.information(kNoStockAccountMessage);
        return false;
    }
    // category and account go into the name lists, which cannot hold every character
    for (const char16_t *field : {u"Kategorie", u"Bestandskonto"}) {
        const QString refused = BookingAccounts::refusal(t.asString(QStringView(field)));
        if (!refused.isEmpty()) {
            m_prompts.information(refused);
            return false;
        }
    }
    // afterPost reads these saved values, not the table.
    m_saving = effectOf(t);
    const Value number = t.value(u"Buchungsnummer");
    // A null number leaves m_lastId unchanged in afterPost.
    m_savingNumber = number.isNull() ? std::nullopt : std::optional<qint32>(number.toInt());
    m_savingCategory = t.asString(u"Kategorie");
    return true;
}

void BookingRules::afterPost(Table &)
{
    // A saved edit keeps the old effect off, so the remembered one is discarded rather than put
    // back.
    m_takenOff.reset();
    if (!m_saving)
        return;
    const Effect e = *m_saving;
    m_saving.reset();
    m_firstError.clear();
    using BookingAccounts::List;

    // the lists and the balance go into the settings file in one write
    m_settings.beginBatch();

    // 1. the lists as they are stored now
    QStringList income = BookingAccounts::load(m_settings, List::Income);
    QStringList expense = BookingAccounts::load(m_settings, List::Expense);

    // 2. numbering continues from the booking saved last
    if (m_savingNumber)
        m_lastId = *m_savingNumber;

    // 3. a new category joins the list of its marker; a booking without one adds
    //    no empty entry
    if (const auto list = BookingAccounts::listingOfMarker(e.marker); list && !m_savingCategory.isEmpty()) {
        // Both lists are stored even though only one changed; because report keeps only the first
        // failure, reusing error is harmless.
        QStringList &names = *list == List::Income ? income : expense;
        if (!BookingAccounts::isListed(names, m_savingCategory)) {
            names.append(m_savingCategory);
            QString error;
            report(BookingAccounts::store(m_settings, List::Income, income, &error), error);
            report(BookingAccounts::store(m_settings, List::Expense, expense, &error), error);
        }
    }

    // 4. so does a new stock account
    if (!BookingAccounts::isListed(BookingAccounts::load(m_settings, List::Stock), e.account)) {
        QString error;
        report(BookingAccounts::append(m_settings, List::Stock, e.account, &error), error);
    }

    // 5. the new effect
    report(m_balances.putOn(e.account, e.marker, e.amount), m_balances.lastError());
    // The batch write is reported with an empty message, so its failure shows the settings store's
    // error.
    report(m_settings.endBatch(), QString());

    if (!m_firstError.isEmpty())
        m_prompts.error(m_firstError);
}

void BookingRules::afterCancel(Table &)
{
    // A discarded edit puts back what its start took off, or the balance would
    // stay wrong until the next recomputation.
    if (!m_takenOff)
        return;
    const Effect e = *m_takenOff;
    m_takenOff.reset();
    // Uses the saved effect, not the table, whose fields may already hold the discarded edit.
    if (!m_balances.putOn(e.account, e.marker, e.amount))
        m_prompts.error(m_balances.lastError());
}

bool BookingRules::beforeDelete(Table &t)
{
    const Effect e = effectOf(t);
    // The delete goes ahead even when the balance could not be adjusted; only the error is shown.
    if (!m_balances.takeOff(e.account, e.marker, e.amount))
        m_prompts.error(m_balances.lastError());
    return true;
}
