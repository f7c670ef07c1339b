#pragma once

#include "printing/PrintFields.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class MemberColumns;
class PrinterSetup;
class Prompts;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStore;
class TDataModule1;

// The print dialog: in member mode the member fields, title and printer of
// the member list and its "Druckvorschau"; in booking mode the booking fields
// and title, handed over to the booking list. Made once for the whole run;
// it keeps its boxes, title and printer between openings.
class TDruckerDialogF : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Members, Bookings };

    TDruckerDialogF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, MemberColumns &columns,
                    QWidget *parent = nullptr);
    ~TDruckerDialogF() override;

    // Opens modally in member mode. With offerNarrowing the button
    // "Mitglieder eingrenzen/sortieren" is shown; pressed, it closes the
    // dialog and then calls narrowMembers.
    void openMembers(bool offerNarrowing = false);
    // Opens modally in booking mode ("Daten eingrenzen/sortieren" calls narrowBookings).
    void openBookings(bool offerNarrowing = false);
    // The member list with these boxes ticked, straight into the preview (no dialog).
    void printMemberList(const std::array<bool, PrintFields::kMemberBoxes> &ticked);
    // The SEPA debit list: number, names, bank data and class; "Status" as it was.
    void printDebitList();

    std::function<void()> narrowMembers;
    // The booking list's preview with the fields of the ticked boxes and the title.
    std::function<void(const QStringList &bookingFieldNames, const QString &title)> previewBookings;
    std::function<void()> narrowBookings;

    Mode mode() const { return m_mode; }
    std::array<bool, PrintFields::kMemberBoxes> memberTicks() const;
    void setMemberTicks(const std::array<bool, PrintFields::kMemberBoxes> &ticked);
    QStringList bookingFieldNames() const;
    QString title() const;
    bool evaluationRequested() const { return m_evaluationRequest; }
    PrinterSetup &printer() { return *m_printer; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setMode(Mode mode);
    void onVorschau();
    void onEingrenzen();
    void onAendern();
    void showMemberPreview();

    TDataModule1 &m_dm;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    MemberColumns &m_columns;
    std::unique_ptr<PrinterSetup> m_printer;
    Mode m_mode = Mode::Members;
    bool m_evaluationRequest = false;
    // one flag for the whole run: the next member preview lays its list out anew
    bool m_layoutRequest = true;

    QGroupBox *m_memberGroup = nullptr;
    QGroupBox *m_bookingGroup = nullptr;
    QGroupBox *m_rangeGroup = nullptr;
    std::array<QCheckBox *, PrintFields::kMemberBoxes> m_memberBoxes{};
    std::array<QCheckBox *, PrintFields::kBookingBoxes> m_bookingBoxes{};
    QLineEdit *m_title = nullptr;
    QLabel *m_printerLabel = nullptr;
    QPushButton *m_narrow = nullptr;
};
