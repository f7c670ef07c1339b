#pragma once

#include "core/Datapacket.h"
#include "core/FileDigest.h"
#include "core/TIntList.h"
#include "core/Table.h"

#include <QObject>
#include <QString>

#include <array>
#include <future>

class SettingsStore;

// The program's tables, held in memory for the whole run, and the operations
// on all of them together.
class TDataModule1 : public QObject
{
    Q_OBJECT
public:
    // dataFolder: where the table files live (see dataFolder()).
    explicit TDataModule1(const QString &dataFolder, QObject *parent = nullptr);
    ~TDataModule1() override;

    // <generic data location ($XDG_DATA_HOME or its default)>/Gildora 2012; empty when there is none.
    static QString defaultDataFolder();
    // Creates the folder when it is missing and checks that it can be read and
    // written; false with a German message naming the folder otherwise.
    static bool ensureDataFolder(const QString &folder, QString *error);

    QString dataFolder() const { return m_folder; }

    Table *ClientDataSet1; // members, "mitglieder20.xml"
    Table *ClientDataSet5; // bookings, "buchung23.xml"
    Table *ClientDataBetrag2; // paid periods, "betrag2.xml"
    Table *DataSetBeitragsklassen; // contribution classes, "beitragsklassen.xml"
    Table *ClientDataSet4; // postal codes, "plz.xml" (built in, never read back; filled by postalCodes())
    Table *ClientDataSet1Alt; // members of the previous data version, "mitglieder18.xml"

    // The same tables by what they hold.
    Table *members() const { return ClientDataSet1; }
    Table *bookings() const { return ClientDataSet5; }
    Table *payments() const { return ClientDataBetrag2; }
    Table *classes() const { return DataSetBeitragsklassen; }
    // Filled on first use: building the directory took a tenth of the start.
    Table *postalCodes() const;

    TIntList Nummern;

    // Loads members, bookings and payments; a table that cannot be read stays
    // closed (never written) and the others are still loaded. The messages of
    // all failures, one a line. The three files are read side by side.
    // With bookingsLater, a bookings file still being read when the other two
    // are in (without fault) is left to finishLoading(): the program's start
    // shows its window without waiting for the largest file. Saving, closing
    // and loading again finish it first.
    bool DatenLaden(QString *error, bool bookingsLater = false);
    bool bookingsPending() const { return m_bookingsPending; }
    // Takes the bookings DatenLaden() left (waiting for their read); false
    // with the message when they cannot be loaded. True when none are left.
    bool finishLoading(QString *error);
    // Starts reading the three files in the background, so DatenLaden() finds
    // them read (a file replaced meanwhile is read again there).
    void startReading();
    // The same reading started before the module exists (the start does it
    // before making the main window): members, bookings, payments of the
    // folder. startReading() takes them; a read of a file that is not the
    // table's file when it is loaded is read anew then.
    // With bookingsLast the bookings are read once the other two are (for
    // DatenLaden() with bookingsLater).
    using ReadAhead = std::array<std::future<Datapacket::ReadFile>, 3>;
    static ReadAhead readAhead(const QString &dataFolder, bool bookingsLast = false);
    void startReading(ReadAhead &&ahead);
    // The file DatenLaden() first took for members (0), bookings (1) or
    // payments (2): which file it was and the digest of its bytes; an empty
    // digest when that table was not loaded from a file.
    struct FirstLoad
    {
        FileStamp stamp;
        QByteArray digest;
    };
    const FirstLoad &firstLoad(int table) const { return m_firstLoad[size_t(table)]; }
    // Writes members, bookings and payments; every table is tried, every failure named (one a line).
    bool DatenSpeichern(QString *error);
    // Creates the four working tables empty, writes their files and stores the
    // forms of address. The caller shows the restart message and ends the program.
    bool DBErstellen(SettingsStore &settings, QString *error);
    void DisconnectDB();
    void ConnectDB();
    void NummernListeAufbauen();
    int FreieNummer(int n);
    // End of the program: every table with a file name that has unwritten
    // changes or no file yet is written. Returns every failure, one a line.
    bool closeAll(QString *error);

    // Field definitions of each table, in record order, with the file's column order.
    static std::vector<FieldDef> memberFields();
    static std::vector<FieldDef> legacyMemberFields();
    static std::vector<FieldDef> bookingFields();
    static std::vector<int> bookingFileOrder();
    static std::vector<FieldDef> paymentFields();
    static std::vector<int> paymentFileOrder();
    static std::vector<FieldDef> classFields();
    static std::vector<FieldDef> postalCodeFields();
    // The built-in postal-code directory: (PLZ, Ort) rows.
    static std::vector<Row> builtInPostalCodes();

private:
    void defineMembers();
    void defineLegacyMembers();
    void defineBookings();
    void definePayments();
    void defineClasses();
    QString path(const char *file) const;
    static constexpr size_t kBookings = 1; // in m_reading and m_firstLoad
    bool readDone(size_t i) const;
    void takeRead(size_t i, bool firstLoad, QString *message);

    QString m_folder;
    std::array<std::future<Datapacket::ReadFile>, 3> m_reading;
    std::array<FirstLoad, 3> m_firstLoad;
    bool m_loadedOnce = false;
    bool m_bookingsPending = false;
    bool m_bookingsFirstLoad = false; // the pending take is part of the first load
    mutable bool m_postalCodesFilled = false;
};
