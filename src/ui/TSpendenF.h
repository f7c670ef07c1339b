#pragma once

#include "printing/DonationReceipt.h"

#include <QDialog>

#include <functional>
#include <memory>

class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QTabWidget;
class SettingsStore;
class TDataModule1;

// "Spendenquittung drucken": prints a donation receipt for money or a
// non-cash donation and prepares the matching income booking.
class TSpendenF : public QDialog
{
    Q_OBJECT
public:
    TSpendenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);
    ~TSpendenF() override;

    // Opens the booking window on the prepared booking; set once it exists.
    std::function<void()> openBookingWindow;

    // What the receipt would print now.
    DonationReceipt::Data receiptData() const;
    int copies() const;

    // "Drucken": on the printer (into a PDF file the user names when none is
    // installed); "Als PDF speichern": into a PDF file. Then the booking and
    // closing. False when nothing was printed.
    bool printReceipt();
    bool saveReceiptAsPdf();

    // Every closing stores the club data.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildDonorGroup();
    QWidget *buildClubGroup();
    QWidget *buildTabs();
    QWidget *buildPrinterGroup();
    void onMemberChosen(const QString &entry);
    // The amount the booking will get; false (and the message shown) when
    // booking is asked for and the amount is none.
    bool checkAmount(qint64 *amount);
    bool finishPrinted(bool printed, qint64 amount);
    void prepareBooking(qint64 amount);
    void storeClubData();
    QString askPdfName();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    std::unique_ptr<QPrinter> m_printer;
    bool m_filling = false;

    QComboBox *m_member = nullptr;
    QCheckBox *m_booking = nullptr;
    QLineEdit *m_amount = nullptr;
    QLineEdit *m_date = nullptr;
    QLineEdit *m_donorName = nullptr;
    QLineEdit *m_donorStreet = nullptr;
    QLineEdit *m_donorTown = nullptr;

    QLineEdit *m_clubName = nullptr;
    QLineEdit *m_clubStreet = nullptr;
    QLineEdit *m_clubTown = nullptr;
    QLineEdit *m_finanzamt = nullptr;
    QLineEdit *m_steuernummer = nullptr;
    QLineEdit *m_bescheiddatum = nullptr;
    QLineEdit *m_gueltigAb = nullptr;
    QLineEdit *m_zweck = nullptr;
    QCheckBox *m_vorlaeufig = nullptr;

    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_verzicht = nullptr;
    QCheckBox *m_nichtMitgliedsbeitrag = nullptr;
    QLineEdit *m_description = nullptr;
    QCheckBox *m_business = nullptr;
    QCheckBox *m_private = nullptr;
    QCheckBox *m_noOrigin = nullptr;
    QCheckBox *m_documents = nullptr;

    QLabel *m_printerLabel = nullptr;
    QSpinBox *m_copies = nullptr;
};
