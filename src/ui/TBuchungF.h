#pragma once

#include "bookkeeping/BookingRules.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class DataGrid;
class Prompts;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordBinder;
class SettingsStore;
class TDataModule1;
class Table;

// "Buchungen editieren": enters and changes bookings on the current record of
// the shared booking table. The booking rules do the numbering, listing and
// balances; this window adds the capital-letter match at Speichern.
class TBuchungF : public QDialog
{
    Q_OBJECT
public:
    TBuchungF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, BookingRules &rules,
              QWidget *parent = nullptr);
    ~TBuchungF() override;

    DataGrid *grid() const { return m_grid; }

    // "Buchungskonten bearbeiten"; set once that window exists.
    std::function<void()> openAccounts;

    // The category choices for the marker of the booking.
    void reloadCategoryChoices();
    // The stock accounts (and categories): after a save the lists may have grown.
    void reloadAccountChoices();

    // Closing (button, frame, Escape) asks about a new or changed booking first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFormLayout *buildRecordGroup();
    void buildCategoryRow(QFormLayout *form);
    void buildStockRow(QFormLayout *form);
    QHBoxLayout *buildButtons();
    QLineEdit *addEdit(const QString &objectName, const QString &field);
    void afterLoad(QWidget *keep);
    void showMarker();
    void refreshBalance();
    void showTransferInputs();
    // What Speichern needs beyond that: an amount, and names the lists can hold.
    bool checkBeforeSaving();
    bool save();

    void onBNeuClicked();
    void onBSpeichernClicked();
    void onBLoeschenClicked();
    void onBBuchungskontenClicked();
    void onMarkerClicked(const QString &marker);

    Table &m_bookings;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    BookingRules &m_rules;
    RecordBinder *m_binder;

    QLineEdit *m_number = nullptr;
    QLineEdit *m_betrag = nullptr;
    QLineEdit *m_partner = nullptr;
    QLabel *m_partnerLabel = nullptr;
    QRadioButton *m_ausgabe = nullptr;
    QRadioButton *m_einnahme = nullptr;
    QComboBox *m_kategorie = nullptr;
    QLabel *m_kategorieLabel = nullptr;
    QComboBox *m_bestand = nullptr;
    QLabel *m_bestandLabel = nullptr;
    QLabel *m_balance = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_speichern = nullptr;
};
