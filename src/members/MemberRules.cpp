/*
 * Enforces the member-table rules through handlers installed on the table. A new record gets the
 * number after the highest one seen and today's entry date. A post is refused when
 * Cp1252::refusalMessage objects to the form of address, or when an inserted number is taken. A
 * posted form of address joins the stored list, and numbers are kept in Nummern on post and
 * released on delete. attach must run once the table's fields exist; the destructor clears every
 * handler so the table never calls into a destroyed object.
 */
#include "members/MemberRules.h"

#include "contributions/PaymentPeriods.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"

MemberRules::MemberRules(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts)
    : m_dm(dm), m_settings(settings), m_prompts(prompts)
{
}

MemberRules::~MemberRules()
{
    Table &t = *m_dm.ClientDataSet1;
    t.afterInsert = nullptr;
    t.beforePost = nullptr;
    t.afterPost = nullptr;
    t.beforeDelete = nullptr;
    t.calcField = nullptr;
}

void MemberRules::attach()
{
    Table &t = *m_dm.ClientDataSet1;
    // the program's own fields keep their places across loads
    m_fId = t.fieldIndex(u"ID");
    m_fEintritt = t.fieldIndex(u"EintrittDatum");
    m_fGeburt = t.fieldIndex(u"Geburtsdatum");
    m_fJubi = t.fieldIndex(u"Jubilaeum");
    m_fBezahlt = t.fieldIndex(u"BeitragAktuellBezahlt");

    t.afterInsert = [this](Table &tab) { afterInsert(tab); };
    t.beforePost = [this](Table &tab) { return beforePost(tab); };
    t.afterPost = [this](Table &tab) { afterPost(tab); };
    t.beforeDelete = [this](Table &tab) { return beforeDelete(tab); };
    // Only the anniversary and paid columns get a value; any other field, or a suspended state,
    // gets an empty Value. A member without an ID counts as unpaid, and the payment mode is read
    // from the settings on each call.
    t.calcField = [this](const Table &, const RecordRef &rec, int field) -> Value {
        if (m_suspended)
            return Value();
        const QDate today = Clock::current().today();
        if (field == m_fJubi)
            return Value::text(jubilaeum(rec.value(m_fEintritt).toDate(), rec.value(m_fGeburt).toDate(), today.year()));
        if (field == m_fBezahlt) {
            if (rec.isNull(m_fId))
                return Value::boolean(false);
            const auto mode = PaymentPeriods::modeFromSetting(m_settings.zahlungszeitraum());
            return Value::boolean(
                PaymentPeriods::currentPeriodPaid(*m_dm.ClientDataBetrag2, qint32(rec.number(m_fId)), mode, today));
        }
        return Value();
    };
}

// Each part appears only for a valid date in an earlier year. With only a birth date ten years
// before year the text is "10-jähriges" absent and reads "10-jährigen Geburtstag". With neither
// date the text is empty.
QString MemberRules::jubilaeum(const QDate &eintritt, const QDate &geburt, int year)
{
    QString text;
    if (eintritt.isValid() && eintritt.year() < year)
        text = QString::number(year - eintritt.year()) + QStringLiteral("-jähriges Vereinsjubiläum");
    if (geburt.isValid() && geburt.year() < year) {
        const QString birthday = QString::number(year - geburt.year()) + QStringLiteral("-jährigen Geburtstag");
        text = text.isEmpty() ? birthday : text + QStringLiteral(" und ") + birthday;
    }
    return text;
}

void MemberRules::afterInsert(Table &t)
{
    if (m_suspended)
        return;
    // m_lastId is raised only by afterPost and setLastMitgliedsID, so with 41 as the highest
    // posted number the new record gets 42.
    t.setInteger(u"ID", m_lastId + 1);
    t.setDate(u"EintrittDatum", Clock::current().today());
}

bool MemberRules::beforePost(Table &t)
{
    if (m_suspended)
        return true;
    // the forms of address are kept as a Windows-1252 list
    if (const QString refused = Cp1252::refusalMessage(t.asString(u"Anrede")); !refused.isEmpty()) {
        m_prompts.information(refused);
        return false;
    }
    // An empty number is reported and then set to 0, so the post goes on and, on insert, 0 goes
    // through the number check below.
    if (t.isNull(u"ID")) {
        m_prompts.information(QStringLiteral("Bitte eine Mitgliedsnummer eingeben! Das Feld darf nicht leer bleiben."));
        t.setInteger(u"ID", 0);
    }
    // Only new records are checked against the numbers in use.
    if (t.state() == Table::State::Insert) {
        const int id = t.asInteger(u"ID");
        // A result other than id means the number is taken; the post is refused and the suggested
        // number only appears in the message.
        const int free = m_dm.FreieNummer(id);
        if (free != id) {
            m_prompts.information(
                QStringLiteral(
                    "Die Mitgliedsnummer ist bereits in der Datenbank vorhanden.\rNächste freie Nummer ist ") +
                QString::number(free) + QLatin1Char('.'));
            return false;
        }
    }
    return true;
}

void MemberRules::afterPost(Table &t)
{
    if (m_suspended)
        return;
    const QString anrede = t.asString(u"Anrede");
    if (!anrede.isEmpty()) {
        // The list starts from the defaults when nothing is stored yet, so the first learned form
        // is stored together with "Herrn", "Frau" and "Familie".
        QStringList offered = offeredAnreden(m_settings);
        if (!offered.contains(anrede)) {
            offered << anrede;
            m_settings.setAnrede(offered);
        }
    }
    const int id = t.asInteger(u"ID");
    // Raising the highest number here makes the next insert continue above any number typed by
    // hand.
    if (id > m_lastId)
        m_lastId = id;
    // The Find check keeps each number in Nummern only once, even when a record is posted again.
    if (m_dm.Nummern.Find(id) < 0)
        m_dm.Nummern.Add(id);
}

bool MemberRules::beforeDelete(Table &t)
{
    // The number is released before the record goes; the delete itself is never refused.
    if (!m_suspended)
        m_dm.Nummern.Discard(t.asInteger(u"ID"));
    return true;
}

const QStringList MemberRules::kDefaultAnreden = {QStringLiteral("Herrn"), QStringLiteral("Frau"),
                                                  QStringLiteral("Familie")};

// An empty stored list counts as nothing stored.
QStringList MemberRules::offeredAnreden(const SettingsStore &settings)
{
    const QStringList stored = settings.anrede();
    return stored.isEmpty() ? kDefaultAnreden : stored;
}
