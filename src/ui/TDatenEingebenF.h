#pragma once

#include <QDialog>

#include <functional>

class MemberColumns;
class RecordBinder;
class Prompts;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class SettingsStore;
class TDataModule1;
class Table;

// "Mitglieder eingeben/ändern": enters, changes, finds and deletes members on
// the current record of the shared member table.
class TDatenEingebenF : public QDialog
{
    Q_OBJECT
public:
    TDatenEingebenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, MemberColumns &columns,
                    QWidget *parent = nullptr);
    ~TDatenEingebenF() override;

    // Windows reached from here; set once they exist.
    std::function<void()> openClasses; // the "Hand"
    std::function<void(int memberId)> deletePayments; // "Eintrag löschen"
    std::function<void(const QString &entry)> bookContribution; // "Beitrag buchen"

    // Find: the chooser names the field, the text must equal it exactly. Returns
    // false (with a German message in *error when the text cannot be such a value).
    static bool find(Table &members, const QString &chooser, const QString &text, QString *error);

    bool beitragBuchenWanted() const { return m_beitragBuchenWanted; }
    void reloadClasses();
    void lookUpTown();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPersonalPage();
    void buildAccountPage();
    void buildPaidPage();
    QHBoxLayout *buildFindRow();
    QHBoxLayout *buildButtons();
    QLineEdit *addLine(QWidget *page, const QString &objectName, const QString &field);
    QComboBox *addCombo(QWidget *page, const QString &objectName, const QString &field, bool editable,
                        const QStringList &items = {});
    // What the window shows beside the inputs, after every load.
    void afterLoad();
    // The paid periods, "Beitrag buchen" and the class amount of the current member.
    void refreshPaid();
    void setBeitragBuchenEnabled(bool enabled);
    void setOfferedAnreden(const QStringList &list);
    bool checkClass();
    bool save();

    void onBNeuClicked();
    void onBSpeichernClicked();
    void onBLoeschenClicked();
    void onBFindenClicked();
    void onBEmailClicked();
    void onBBeitragsklassenClicked();
    void onBEintragLoeschenClicked();
    void onBBeitragBuchenClicked();
    void onClassTextChanged(const QString &text);

    TDataModule1 &m_dm;
    Table &m_members;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    MemberColumns &m_columns;
    RecordBinder *m_binder = nullptr;

    bool m_checking = false;
    bool m_beitragBuchenWanted = false;

    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_id = nullptr;
    QComboBox *m_anrede = nullptr;
    QLineEdit *m_plz = nullptr;
    QComboBox *m_ort = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_kontoinhaber = nullptr;
    QComboBox *m_klasse = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_classHint = nullptr;
    QLabel *m_freeLabels[4] = {};
    QListWidget *m_paid = nullptr;
    QComboBox *m_searchField = nullptr;
    QLineEdit *m_searchText = nullptr;
    QPushButton *m_bSpeichern = nullptr;
    QPushButton *m_bBeitragBuchen = nullptr;
    QPushButton *m_bBeitragsklassen = nullptr;
    QPushButton *m_bEintragLoeschen = nullptr;
};
