#include "core/TDataModule1.h"

#include "core/Datapacket.h"
#include "core/FileErrors.h"
#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char *kMemberFile = "mitglieder20.xml";
constexpr const char *kBookingFile = "buchung23.xml";
constexpr const char *kPaymentFile = "betrag2.xml";

} // namespace

TDataModule1::TDataModule1(const QString &dataFolder, QObject *parent)
    : QObject(parent),
      ClientDataSet1(new Table(QStringLiteral("ClientDataSet1"), this)),
      ClientDataSet5(new Table(QStringLiteral("ClientDataSet5"), this)),
      ClientDataBetrag2(new Table(QStringLiteral("ClientDataBetrag2"), this)),
      DataSetBeitragsklassen(new Table(QStringLiteral("DataSetBeitragsklassen"), this)),
      ClientDataSet4(new Table(QStringLiteral("ClientDataSet4"), this)),
      ClientDataSet1Alt(new Table(QStringLiteral("ClientDataSet1Alt"), this)),
      m_folder(dataFolder)
{
    defineMembers();
    defineLegacyMembers();
    defineBookings();
    definePayments();
    defineClasses();
    ClientDataSet4->setFields(postalCodeFields());
    ClientDataSet4->open();
    // the paid column of the members reads the payments
    ClientDataSet1->dependOn(*ClientDataBetrag2);

    ClientDataSet1->setFileName(path(kMemberFile));
    ClientDataSet1Alt->setFileName(path("mitglieder18.xml"));
    ClientDataBetrag2->setFileName(path(kPaymentFile));
    ClientDataSet4->setFileName(path("plz.xml"));
    ClientDataSet5->setFileName(path(kBookingFile));
    DataSetBeitragsklassen->setFileName(path("beitragsklassen.xml"));
}

TDataModule1::~TDataModule1() = default;

Table *TDataModule1::postalCodes() const
{
    if (!m_postalCodesFilled) {
        m_postalCodesFilled = true;
        ClientDataSet4->setRows(builtInPostalCodes());
        ClientDataSet4->setModified(false);
    }
    return ClientDataSet4;
}

QString TDataModule1::defaultDataFolder()
{
    // this place only: another one chosen on our own would start an empty club elsewhere
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty())
        return QString();
    return QDir(root).filePath(QStringLiteral("Gildora 2012"));
}

bool TDataModule1::ensureDataFolder(const QString &folder, QString *error)
{
    auto fail = [&](const QString &what, const QString &reason) {
        if (error)
            *error = tr("Der Datenordner „%1“ %2: %3\nGildora wird beendet.")
                         .arg(QDir::toNativeSeparators(folder), what, reason);
        return false;
    };
    if (folder.isEmpty()) {
        if (error)
            *error = tr("Es lässt sich kein Ordner für die Daten bestimmen (weder XDG_DATA_HOME noch HOME ist "
                        "gesetzt).\nGildora wird beendet.");
        return false;
    }
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return fail(tr("kann nicht benutzt werden"), FileErrors::fromErrno(ENOTDIR));
    if (info.isDir()) {
        // every table and the settings are written here
        if (::access(QFile::encodeName(folder).constData(), R_OK | W_OK | X_OK) != 0) {
            const int code = errno;
            return fail(tr("kann nicht benutzt werden"), FileErrors::fromErrno(code));
        }
        return true;
    }
    // the common folder above may be missing on a new account: create the path down to ours
    QStringList missing;
    for (QString p = info.absoluteFilePath(); !QFileInfo::exists(p);) {
        missing.prepend(p);
        const QString up = QFileInfo(p).absolutePath();
        if (up == p)
            break;
        p = up;
    }
    for (const QString &p : missing) {
        if (::mkdir(QFile::encodeName(p).constData(), 0777) != 0 && errno != EEXIST) {
            const int code = errno;
            return fail(tr("kann nicht angelegt werden"), FileErrors::fromErrno(code));
        }
    }
    return true;
}

QString TDataModule1::path(const char *file) const
{
    return QDir(m_folder).filePath(QString::fromLatin1(file));
}

std::vector<FieldDef> TDataModule1::memberFields()
{
    auto s = FieldDef::string;
    return {
        FieldDef::integer(QStringLiteral("ID")),
        s(QStringLiteral("Anrede"), 20),
        s(QStringLiteral("Vorname"), 50),
        s(QStringLiteral("Nachname"), 50),
        s(QStringLiteral("Strasse"), 50),
        s(QStringLiteral("Land"), 5),
        s(QStringLiteral("PLZ"), 6),
        s(QStringLiteral("Ort"), 50),
        s(QStringLiteral("Telefon1"), 20),
        s(QStringLiteral("Telefon2"), 20),
        s(QStringLiteral("Telefax"), 20),
        s(QStringLiteral("Email"), 50),
        FieldDef::date(QStringLiteral("Geburtsdatum")),
        FieldDef::date(QStringLiteral("EintrittDatum")),
        FieldDef::date(QStringLiteral("AustrittDatum")),
        s(QStringLiteral("Geschlecht"), 20),
        s(QStringLiteral("Status"), 20),
        s(QStringLiteral("Kontonummer"), 10),
        s(QStringLiteral("IBAN"), 34),
        s(QStringLiteral("BIC"), 13),
        s(QStringLiteral("Mandatsreferenz"), 100),
        s(QStringLiteral("Kontoinhaber"), 50),
        FieldDef::integer(QStringLiteral("Bankleitzahl")),
        s(QStringLiteral("Bank"), 30),
        s(QStringLiteral("Betrag"), 50),
        FieldDef::boolean(QStringLiteral("DTAUS")),
        s(QStringLiteral("Sonstiges1"), 50),
        s(QStringLiteral("Sonstiges2"), 50),
        s(QStringLiteral("Sonstiges3"), 50),
        s(QStringLiteral("Sonstiges4"), 50),
        s(QStringLiteral("Leer1"), 50),
        s(QStringLiteral("Leer2"), 50),
        s(QStringLiteral("Leer3"), 50),
        s(QStringLiteral("Leer4"), 50),
        // computed for display; the file keeps empty columns of these types
        FieldDef::computedField(QStringLiteral("Jubilaeum"), FieldType::String, 50, FieldType::Integer),
        FieldDef::computedField(QStringLiteral("BeitragAktuellBezahlt"), FieldType::Boolean, 0, FieldType::Boolean),
    };
}

std::vector<FieldDef> TDataModule1::legacyMemberFields()
{
    // the previous version's member record: no SEPA fields, no reserves, and
    // the two display columns were plain stored fields
    std::vector<FieldDef> out;
    for (const FieldDef &f : memberFields()) {
        const QString &n = f.name;
        if (n == u"IBAN" || n == u"BIC" || n == u"Mandatsreferenz" || n.startsWith(u"Leer"))
            continue;
        out.push_back(f.computed ? FieldDef{f.name, f.fileType, 0, false, f.fileType} : f);
    }
    return out;
}

std::vector<FieldDef> TDataModule1::bookingFields()
{
    // record order; the file has Betrag before SollHaben (see bookingFileOrder)
    return {
        FieldDef::integer(QStringLiteral("Buchungsnummer")),
        FieldDef::date(QStringLiteral("Datum")),
        FieldDef::string(QStringLiteral("Empfaenger/Absender"), 50),
        FieldDef::string(QStringLiteral("Buchungstext"), 50),
        FieldDef::string(QStringLiteral("SollHaben"), 1),
        FieldDef::currency(QStringLiteral("Betrag")),
        FieldDef::string(QStringLiteral("Kategorie"), 50),
        FieldDef::string(QStringLiteral("Bestandskonto"), 50),
    };
}

std::vector<int> TDataModule1::bookingFileOrder()
{
    return {0, 1, 2, 3, 5, 4, 6, 7};
}

std::vector<FieldDef> TDataModule1::paymentFields()
{
    return {
        FieldDef::integer(QStringLiteral("Mitgliedsnummer")),
        FieldDef::integer(QStringLiteral("Jahr")),
        FieldDef::integer(QStringLiteral("Monat")),
        FieldDef::integer(QStringLiteral("Quartal")),
    };
}

std::vector<int> TDataModule1::paymentFileOrder()
{
    return {1, 0, 2, 3};
}

std::vector<FieldDef> TDataModule1::classFields()
{
    return {FieldDef::string(QStringLiteral("Name"), 50), FieldDef::currency(QStringLiteral("Beitrag"))};
}

std::vector<FieldDef> TDataModule1::postalCodeFields()
{
    return {FieldDef::string(QStringLiteral("PLZ"), 5), FieldDef::string(QStringLiteral("Ort"), 100)};
}

std::vector<Row> TDataModule1::builtInPostalCodes()
{
    std::vector<Row> rows;
    QFile file(QStringLiteral(":/data/plz/plz_de.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QByteArray all = file.readAll();
    rows.reserve(size_t(all.count('\n')));
    qsizetype pos = all.indexOf('\n') + 1; // header "PLZ;Ort"
    while (pos > 0 && pos < all.size()) {
        qsizetype end = all.indexOf('\n', pos);
        if (end < 0)
            end = all.size();
        const QByteArray line = all.mid(pos, end - pos).trimmed();
        pos = end + 1;
        const qsizetype semi = line.indexOf(';');
        if (semi <= 0)
            continue;
        rows.push_back(
            {Value::text(QString::fromLatin1(line.left(semi))), Value::text(QString::fromUtf8(line.mid(semi + 1)))});
    }
    return rows;
}

void TDataModule1::defineMembers()
{
    ClientDataSet1->setFields(memberFields());
    ClientDataSet1->setUniqueKey(0);
    ClientDataSet1->setDefaultOrder({0});
    ClientDataSet1->setIndexFieldNames(QStringLiteral("ID"));
    ClientDataSet1->open();
}

void TDataModule1::defineLegacyMembers()
{
    ClientDataSet1Alt->setFields(legacyMemberFields());
    ClientDataSet1Alt->setUniqueKey(0);
    ClientDataSet1Alt->setDefaultOrder({0});
    ClientDataSet1Alt->setIndexFieldNames(QStringLiteral("ID"));
    ClientDataSet1Alt->open();
}

void TDataModule1::defineBookings()
{
    ClientDataSet5->setFields(bookingFields(), bookingFileOrder());
    ClientDataSet5->setIndexFieldNames(QStringLiteral("Buchungsnummer"));
    ClientDataSet5->open();
}

void TDataModule1::definePayments()
{
    ClientDataBetrag2->setFields(paymentFields(), paymentFileOrder());
    ClientDataBetrag2->open();
}

void TDataModule1::defineClasses()
{
    DataSetBeitragsklassen->setFields(classFields());
    DataSetBeitragsklassen->open();
}

namespace {

// read(path) on a thread of its own; no future when no thread is to be had
// (DatenLaden() then reads the file itself). The reader touches no table:
// only the path goes to the other thread.
template<typename Read> std::future<Datapacket::ReadFile> startRead(Read read, const QString &path)
{
    try {
        return std::async(std::launch::async, std::move(read), path);
    } catch (const std::system_error &) {
        return {};
    }
}

std::future<Datapacket::ReadFile> readInBackground(const QString &path)
{
    return startRead([](const QString &file) { return Datapacket::read(file, true); }, path);
}

// Holds one read back until others are done.
class Gate
{
public:
    explicit Gate(int others) : m_left(others) {}
    void pass()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            --m_left;
        }
        m_done.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this]() { return m_left <= 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_left;
};

} // namespace

TDataModule1::ReadAhead TDataModule1::readAhead(const QString &dataFolder, bool bookingsLast)
{
    const QDir folder(dataFolder);
    const QString members = folder.filePath(QLatin1String(kMemberFile));
    const QString bookings = folder.filePath(QLatin1String(kBookingFile));
    const QString payments = folder.filePath(QLatin1String(kPaymentFile));
    if (!bookingsLast)
        return {readInBackground(members), readInBackground(bookings), readInBackground(payments)};
    // the window waits for members and payments only: on few cores the
    // bookings would take their share of the processor meanwhile
    auto gate = std::make_shared<Gate>(2);
    const auto first = [gate](const QString &path) {
        struct Pass
        {
            Gate &gate;
            ~Pass() { gate.pass(); } // whatever the read does
        } pass{*gate};
        return Datapacket::read(path, true);
    };
    ReadAhead ahead;
    ahead[0] = startRead(first, members);
    ahead[2] = startRead(first, payments);
    for (size_t i : {size_t(0), size_t(2)}) {
        if (!ahead[i].valid())
            gate->pass(); // read by DatenLaden() itself
    }
    ahead[1] = startRead(
        [gate](const QString &path) {
            gate->wait();
            return Datapacket::read(path, true);
        },
        bookings);
    return ahead;
}

void TDataModule1::startReading()
{
    startReading(ReadAhead());
}

void TDataModule1::startReading(ReadAhead &&ahead)
{
    const Table *tables[] = {ClientDataSet1, ClientDataSet5, ClientDataBetrag2};
    for (size_t i = 0; i < m_reading.size(); ++i) {
        if (m_reading[i].valid())
            continue;
        m_reading[i] = ahead[i].valid() ? std::move(ahead[i]) : readInBackground(tables[i]->fileName());
    }
}

bool TDataModule1::DatenLaden(QString *error, bool bookingsLater)
{
    // a load still pending from before belongs to this one
    m_bookingsPending = false;
    startReading();
    // one broken file must not keep the others from being read (an unread
    // table stays closed and is never written)
    std::array<QString, 3> messages;
    // each file is taken as soon as it is read, not in turn: the last one
    // read is then the only one still to take
    std::array<bool, 3> taken{};
    for (size_t left = taken.size(); left > 0; --left) {
        // the first one ready, else the first one left (its wait is as good as
        // any), the bookings last when they may be left for later
        size_t i = 0;
        while (taken[i] || (bookingsLater && i == kBookings && left > 1))
            ++i;
        for (size_t k = 0; k < taken.size(); ++k) {
            if (!taken[k] && readDone(k)) {
                i = k;
                break;
            }
        }
        // the bookings last of all, when the others are in and without fault;
        // closed meanwhile, as an unread table is, so nothing reads or writes
        // them (a close that fails is said by the load at once)
        if (left == 1 && i == kBookings && bookingsLater && !readDone(i) && messages[0].isEmpty() &&
            messages[2].isEmpty() && Datapacket::close(*ClientDataSet5, nullptr)) {
            m_bookingsPending = true;
            m_bookingsFirstLoad = !m_loadedOnce;
            break;
        }
        taken[i] = true;
        takeRead(i, !m_loadedOnce, &messages[i]);
    }
    m_loadedOnce = true;
    QStringList failed;
    for (const QString &m : messages) {
        if (!m.isEmpty())
            failed << m;
    }
    if (error)
        *error = failed.join(QLatin1Char('\n'));
    return failed.isEmpty();
}

bool TDataModule1::finishLoading(QString *error)
{
    if (error)
        error->clear();
    if (!m_bookingsPending)
        return true;
    m_bookingsPending = false;
    QString message;
    takeRead(kBookings, m_bookingsFirstLoad, &message);
    if (error)
        *error = message;
    return message.isEmpty();
}

bool TDataModule1::readDone(size_t i) const
{
    return !m_reading[i].valid() || m_reading[i].wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void TDataModule1::takeRead(size_t i, bool firstLoad, QString *message)
{
    Table *tables[] = {ClientDataSet1, ClientDataSet5, ClientDataBetrag2};
    Table *t = tables[i];
    Datapacket::ReadFile read;
    if (m_reading[i].valid())
        read = m_reading[i].get();
    const FirstLoad first{read.stamp, read.digest};
    const bool wasRead = read.ok;
    if (!Datapacket::load(*t, std::move(read), message))
        return;
    // the file is still the one read ahead, so that is what was loaded
    if (firstLoad && wasRead && first.stamp.exists && first.stamp == FileStamp::of(t->fileName()))
        m_firstLoad[i] = first;
    if (t == ClientDataSet1)
        NummernListeAufbauen();
}

bool TDataModule1::DatenSpeichern(QString *error)
{
    QStringList messages;
    if (QString message; !finishLoading(&message))
        messages << message;
    for (Table *t : {ClientDataSet1, ClientDataSet5, ClientDataBetrag2}) {
        if (!t->isActive())
            continue; // a table that could not be read is never written over
        QString message;
        if (!Datapacket::save(*t, &message))
            messages << message;
    }
    if (error)
        *error = messages.join(QLatin1Char('\n'));
    return messages.isEmpty();
}

bool TDataModule1::DBErstellen(SettingsStore &settings, QString *error)
{
    struct Step
    {
        Table *table;
        void (TDataModule1::*define)();
    };
    const Step steps[] = {
        {ClientDataSet1, &TDataModule1::defineMembers},
        {ClientDataBetrag2, &TDataModule1::definePayments},
        {DataSetBeitragsklassen, &TDataModule1::defineClasses},
        {ClientDataSet5, &TDataModule1::defineBookings},
    };
    for (const Step &step : steps) {
        // an existing table file is somebody's data: never replace it with an empty one
        if (QFileInfo::exists(step.table->fileName()))
            continue;
        step.table->closeWithoutSaving();
        (this->*step.define)();
        if (!Datapacket::save(*step.table, error))
            return false;
    }
    if (!settings.setAnrede({QStringLiteral("Herrn"), QStringLiteral("Frau")})) {
        if (error)
            *error = settings.lastError();
        return false;
    }
    return true;
}

void TDataModule1::DisconnectDB()
{
    for (Table *t : {ClientDataSet1, ClientDataSet4, ClientDataSet5, ClientDataBetrag2})
        t->disableControls();
}

void TDataModule1::ConnectDB()
{
    for (Table *t : {ClientDataSet1, ClientDataSet4, ClientDataSet5, ClientDataBetrag2})
        t->enableControls();
}

void TDataModule1::NummernListeAufbauen()
{
    Table &t = *ClientDataSet1;
    const QString order = t.indexFieldNames();
    DisconnectDB();
    t.setIndexFieldNames(QStringLiteral("ID"));
    t.first();
    Nummern.Clear();
    const int id = t.fieldIndex(u"ID");
    for (int pos = 0; pos < t.recordCount(); ++pos) {
        const Value v = t.valueAt(pos, id);
        if (!v.isNull())
            Nummern.Add(v.toInt());
    }
    ConnectDB();
    t.setIndexFieldNames(order);
}

int TDataModule1::FreieNummer(int n)
{
    if (Nummern.Find(n) < 0)
        return n;
    Nummern.Sort();
    return Nummern.at(Nummern.Count() - 1) + 1;
}

bool TDataModule1::closeAll(QString *error)
{
    QStringList messages;
    // a table that cannot be read is not written either, but is named
    if (QString message; !finishLoading(&message))
        messages << message;
    // the directory is written when its file is missing, so it must be there then
    if (!QFileInfo::exists(ClientDataSet4->fileName()))
        postalCodes();
    for (Table *t : {ClientDataSet1, ClientDataSet5, ClientDataBetrag2, DataSetBeitragsklassen, ClientDataSet4,
                     ClientDataSet1Alt}) {
        QString message;
        if (!Datapacket::close(*t, &message))
            messages << message;
    }
    if (error)
        *error = messages.join(QLatin1Char('\n'));
    return messages.isEmpty();
}
