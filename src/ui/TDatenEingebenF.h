#pragma once

#include "core/Value.h"
#include "members/MemberRules.h"

#include <QDialog>

#include <functional>
#include <vector>

class MemberColumns;
class Prompts;
class QCheckBox;
class QComboBox;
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
class TDatenEingebenF : public QDialog, public MemberWindowHooks
{
    Q_OBJECT
public:
    TDatenEingebenF(TDataModule1 &dm, SettingsStore &settings, Prompts &prompts, MemberColumns &columns, MemberRules &rules,
                    QWidget *parent = nullptr);
    ~TDatenEingebenF() override;

    // Windows reached from here; set once they exist.
    std::function<void()> openClasses;                   // the "Hand"
    std::function<void(int memberId)> deletePayments;    // "Eintrag löschen"
    std::function<void(const QString &entry)> bookContribution; // "Beitrag buchen"

    // "17 -  Anna Berg": the member entry the contribution window lists.
    static QString memberEntry(const Table &members);
    // Find: the chooser names the field, the text must equal it exactly. Returns
    // false (with a German message in *error when the text cannot be such a value).
    static bool find(Table &members, const QString &chooser, const QString &text, QString *error);

    // MemberWindowHooks
    bool isShowing() const override { return isVisible(); }
    void setBeitragBuchenEnabled(bool enabled) override;
    void setSpeichernEnabled(bool enabled) override;
    QStringList offeredAnreden() const override;
    void setOfferedAnreden(const QStringList &list) override;
    void setPaidLines(const QStringList &lines) override;
    QString shownClass() const override;
    void setAmountText(const QString &text) override;

    bool beitragBuchenWanted() const { return m_beitragBuchenWanted; }
    void reloadClasses();
    void lookUpTown();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Text, Integer, Date, Combo, Choice, Check };
    struct Binding
    {
        QWidget *widget;
        QString field;
        Kind kind;
    };

    QLineEdit *addLine(const QString &objectName, const QString &field, Kind kind = Kind::Text);
    void bind(QWidget *w, const QString &field, Kind kind);
    // Fills the fields from the current record (all but the field `except`).
    void loadRecord(const QString &except = QString());
    bool writeField(const QString &field, const Value &v);
    bool startEditing();
    bool checkPendingInput();
    // The leave check of a number or date field: false, with the German
    // message, when its text is no such value.
    bool checkTyped(QLineEdit *edit, Kind kind);
    bool checkClass();

    void onBNeuClicked();
    void onBSpeichernClicked();
    void onBLoeschenClicked();
    void onBFindenClicked();
    void onBEmailClicked();
    void onBBeitragsklassenClicked();
    void onBEintragLoeschenClicked();
    void onBBeitragBuchenClicked();
    void onClassTextChanged(const QString &text);
    void onIdEditingFinished();
    void onDateEditingFinished(QLineEdit *edit);

    TDataModule1 &m_dm;
    Table &m_members;
    SettingsStore &m_settings;
    Prompts &m_prompts;
    MemberColumns &m_columns;
    MemberRules &m_rules;

    std::vector<Binding> m_bindings;
    bool m_loading = false;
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
