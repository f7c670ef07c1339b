#pragma once

#include "sepa/SepaRun.h"

#include <QDialog>

#include <functional>

class DataGrid;
class Prompts;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStore;
class TDataModule1;

// "Datenträgeraustausch": the club's creditor data, the members with the SEPA
// flag and the direct-debit run. While it is open the member table shows only
// those members.
class TdtausF : public QDialog
{
    Q_OBJECT
public:
    TdtausF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    // The last run that passed the checks (for the accompanying sheet).
    const SepaRun::Outcome &lastRun() const { return m_lastRun; }

    // The creditor data as the fields show it.
    SepaRun::CreditorData creditorData() const;

    // "Liste drucken": the member list of the members shown; the button is enabled once set.
    void setPrintList(std::function<void()> f);

    // Closing stores the creditor data and shows every member again.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCreditorData(const SepaRun::CreditorData &c);
    void showBic();
    void onBrowse();
    void onDateiErstellen();
    // "Beiblatt drucken": the sheet for the bank in the preview, from there printed or saved
    void onBeiblatt();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    SepaRun::Outcome m_lastRun;
    SepaRun::Outcome m_writtenRun; // the last run whose file was written

    QLineEdit *m_iban = nullptr;
    QLineEdit *m_holder = nullptr;
    QLineEdit *m_creditorId = nullptr;
    QLineEdit *m_target = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_remittance = nullptr;
    QLineEdit *m_bic = nullptr;
    QLabel *m_bicLabel = nullptr;
    QCheckBox *m_ibanOnly = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_book = nullptr;
    QComboBox *m_year = nullptr;
    QLabel *m_periodLabel = nullptr;
    QComboBox *m_period = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_sheet = nullptr;
    QPushButton *m_list = nullptr;
    std::function<void()> m_printList;
};
