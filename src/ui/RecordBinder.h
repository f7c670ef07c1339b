#pragma once

#include "core/Value.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class Prompts;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;
class Table;

// Binds the inputs of an edit window to the fields of the current record of
// one table: loads the record into them, writes what is typed back as the
// field's type, starts editing on the first keystroke (a new record when the
// table is empty), keeps text that is no value yet in the input and reports
// it once, with the field shown and focused, before the record is left, and
// asks the Yes/No/Cancel question when the window closes on a changed record.
//
// An edit window with it (TBeitragsklassenF is the shortest example):
// - make the binder on the table, bind each input to its field;
// - load() when shown, and when the table's currentChanged or stateChanged
//   (not editing) arrives while the window is visible;
// - NEU: insert or append, then load(); navigation and grid clicks call
//   checkPendingInput() first (DataGrid::canLeaveRecord);
// - Speichern: checkPendingInput(), then post and show its error;
// - done(): mayClose(table.isEditing(), save).
class RecordBinder : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        Text, // line edit, any text
        Integer, // line edit, a whole number
        Date, // line edit, dd.mm.yyyy
        Money, // line edit, a German amount ("1.234,50")
        Combo, // editable combo box, its text
        Choice, // fixed combo box, the chosen item
        Check, // check box
    };

    RecordBinder(Table &table, Prompts &prompts, QObject *parent = nullptr);

    Table &table() const { return m_table; }

    // invalidMessage: "%1" is the text that is no such value; empty takes a general one.
    void bind(QLineEdit *edit, const QString &field, Kind kind = Kind::Text, const QString &invalidMessage = QString());
    void bind(QComboBox *combo, const QString &field, Kind kind = Kind::Combo);
    void bind(QCheckBox *box, const QString &field);
    // The value is also checked when the input is left or Enter is pressed
    // in it (Enter then does nothing else); an empty input is refused with
    // emptyMessage when that is given.
    void checkOnLeave(QLineEdit *edit, const QString &emptyMessage = QString());

    // Fills every input from the current record, except `keep`.
    void load(QWidget *keep = nullptr);
    // Called after every load, for what the window shows beside the inputs;
    // `keep` is the input that was left as typed.
    std::function<void(QWidget *keep)> afterLoad;

    // True while the inputs are being filled: their signals are no typing.
    bool loading() const { return m_loading; }
    // True while a check shows its message.
    bool checking() const { return m_checking; }
    // Widget changes the window makes itself, not written back.
    class Quiet
    {
    public:
        explicit Quiet(RecordBinder &binder) : m_binder(binder), m_was(binder.m_loading) { binder.m_loading = true; }
        ~Quiet() { m_binder.m_loading = m_was; }
        Quiet(const Quiet &) = delete;
        Quiet &operator=(const Quiet &) = delete;

    private:
        RecordBinder &m_binder;
        bool m_was;
    };

    // Puts the record into edit state, or starts a new one in an empty table
    // (its number and date shown around `source`, the input being typed in).
    bool startEditing(QWidget *source = nullptr);
    bool write(QWidget *source, const QString &field, const Value &v);

    // False, with one German message and the input shown and focused, when a
    // number, date or amount input holds text that is no such value.
    bool checkPendingInput();
    // True when some input holds such text.
    bool hasInvalidInput() const;

    // The closing question for a record with changes: true when the window may
    // close (saved, or the changes dropped), false to stay open.
    bool mayClose(bool changed, const std::function<bool()> &save);

    // A new record goes at the end instead of before the current one.
    bool appendWhenStarting = false;
    // Text that is no value yet counts as a change of the record, so that
    // leaving it tries to save it (and is refused) instead of dropping it.
    bool invalidInputIsChange = false;
    // Invalid input is reported as an error, not as an information.
    bool invalidInputIsError = false;
    // Amounts are shown with the thousands separator.
    bool moneyThousands = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding
    {
        QWidget *widget;
        QString field;
        Kind kind;
        QString invalidMessage;
        bool leaveCheck = false;
        QString emptyMessage;
    };

    const Binding *bindingOf(const QObject *widget) const;
    // The text parsed as the binding's kind; false when it is no such value.
    static bool parse(const Binding &b, const QString &text, Value *out);
    bool isInvalid(const Binding &b) const;
    void report(const Binding &b, const QString &message);
    QString invalidMessage(const Binding &b, const QString &text) const;
    bool checkField(const Binding &b);
    void onLineEdited(const Binding &b, const QString &text);

    Table &m_table;
    Prompts &m_prompts;
    std::vector<Binding> m_bindings;
    bool m_loading = false;
    bool m_checking = false;
};
