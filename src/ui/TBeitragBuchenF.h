#pragma once

#include "contributions/PaymentPeriods.h"

#include <QDialog>

#include <functional>

class Prompts;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStore;
class TDataModule1;

// "Mitgliedsbeitrag buchen": records paid periods and prepares the income booking.
class TBeitragBuchenF : public QDialog
{
    Q_OBJECT
public:
    TBeitragBuchenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, QWidget *parent = nullptr);

    // Opens the booking window on the prepared booking; set once it exists.
    std::function<void()> openBookingWindow;

    // Sets the payment-period mode as the radio group does, and stores it.
    void setMode(int mode);
    PaymentPeriods::Mode mode() const { return m_mode; }
    // Opens the window, preselecting the member of that entry when it is listed.
    int openFor(const QString &entry = QString());

    QStringList listedEntries() const;
    // Builds the list for the year and period the boxes show.
    void rebuildForChosenPeriod();

    // Closing switches the name search off.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildOpeningList();
    void fillList(int year, int period);
    void fillYears();
    int chosenPeriod(bool *ok) const;
    int shownPeriod();
    void onNameChanged(const QString &text);
    void onBOKClicked();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    PaymentPeriods::Mode m_mode = PaymentPeriods::Monthly;
    QString m_preselect;
    bool m_filling = false;

    QComboBox *m_members = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_year = nullptr;
    QComboBox *m_period = nullptr;
    QLabel *m_periodLabel = nullptr;
    QCheckBox *m_booking = nullptr;
    QButtonGroup *m_modes = nullptr;
    QPushButton *m_ok = nullptr;
};
