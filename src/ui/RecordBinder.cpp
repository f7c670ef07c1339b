/*
 * Ties line edits, combo boxes and check boxes to fields of a Table's current record. User edits
 * are parsed by kind and written through write(), which first puts the table into editing, or
 * starts a new record when there is none. load() copies the record back into the widgets and can
 * skip the widget being typed in. Text that does not parse stays in its input. checkPendingInput,
 * checkField and the Enter-key filter report it and move focus there. mayClose asks about unsaved
 * changes before a window closes.
 */
#include "ui/RecordBinder.h"

#include "core/Money.h"
#include "core/Prompts.h"
#include "core/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Builds the default text for input that does not parse, chosen by kind; %1 receives the trimmed
// text. Only converted kinds reach this, so the last branch serves Money.
QString generalInvalidMessage(RecordBinder::Kind kind, const QString &text)
{
    switch (kind) {
    case RecordBinder::Kind::Integer:
        return QStringLiteral("„%1“ ist keine gültige Zahl. Bitte eine ganze Zahl eingeben.").arg(text);
    case RecordBinder::Kind::Date:
        return QStringLiteral(
                   "„%1“ ist kein gültiges Datum. Bitte das Datum als TT.MM.JJJJ eingeben, z. B. 24.12.1970.")
            .arg(text);
    default:
        return QStringLiteral("„%1“ ist kein gültiger Betrag. Bitte den Betrag ohne Währung eingeben, z. B. 1.234,50.")
            .arg(text);
    }
}

// Only these kinds can hold text that fails to parse. Text, combo, choice and check bindings are
// never invalid.
bool isConverted(RecordBinder::Kind kind)
{
    return kind == RecordBinder::Kind::Integer || kind == RecordBinder::Kind::Date || kind == RecordBinder::Kind::Money;
}

// Brings the page of a tab widget that holds `w` to the front.
void showPageOf(QWidget *w)
{
    for (QWidget *page = w; page && page->parentWidget(); page = page->parentWidget()) {
        QWidget *stack = page->parentWidget();
        // A tab page's parent is the tab widget's internal stack, so the tab widget is the
        // grandparent. Every enclosing tab widget along the chain is switched, so nested tabs all
        // end up showing the field.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) {
            const int i = tabs->indexOf(page);
            if (i >= 0)
                tabs->setCurrentIndex(i);
        }
    }
}

} // namespace

RecordBinder::RecordBinder(Table &table, Prompts &prompts, QObject *parent)
    : QObject(parent), m_table(table), m_prompts(prompts)
{
}

void RecordBinder::bind(QLineEdit *edit, const QString &field, Kind kind, const QString &invalidMessage)
{
    const int f = m_table.fieldIndex(field);
    // Caps text input at the string field's stored size. An unknown field (f < 0) gets no limit.
    if (kind == Kind::Text && f >= 0 && m_table.fields()[size_t(f)].type == FieldType::String)
        edit->setMaxLength(m_table.fields()[size_t(f)].size);
    if (kind == Kind::Date && edit->placeholderText().isEmpty())
        edit->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    // The handler captures the index rather than a reference, because later push_backs may
    // reallocate m_bindings.
    const size_t index = m_bindings.size();
    m_bindings.push_back({edit, field, kind, invalidMessage, false, QString()});
    connect(edit, &QLineEdit::textEdited, this,
            [this, index](const QString &text) { onLineEdited(m_bindings[index], text); });
}

void RecordBinder::bind(QComboBox *combo, const QString &field, Kind kind)
{
    m_bindings.push_back({combo, field, kind, QString(), false, QString()});
    // activated fires only on user choice, so load()'s setCurrentIndex writes nothing.
    // editTextChanged also fires for setEditText, hence the m_loading check.
    if (kind == Kind::Choice) {
        connect(combo, &QComboBox::activated, this,
                [this, combo, field](int) { write(combo, field, Value::text(combo->currentText())); });
    } else {
        connect(combo, &QComboBox::editTextChanged, this, [this, combo, field](const QString &text) {
            if (!m_loading)
                write(combo, field, Value::text(text));
        });
    }
}

void RecordBinder::bind(QCheckBox *box, const QString &field)
{
    m_bindings.push_back({box, field, Kind::Check, QString(), false, QString()});
    // clicked comes only from the user, so setChecked in load() does not write back.
    connect(box, &QCheckBox::clicked, this, [this, box, field](bool on) { write(box, field, Value::boolean(on)); });
}

void RecordBinder::checkOnLeave(QLineEdit *edit, const QString &emptyMessage)
{
    // Only a line edit bound earlier is marked; otherwise the call does nothing.
    for (Binding &b : m_bindings) {
        if (b.widget != edit)
            continue;
        b.leaveCheck = true;
        b.emptyMessage = emptyMessage;
        edit->installEventFilter(this); // Enter on a value that is not whole yet
        connect(edit, &QLineEdit::editingFinished, this, [this, edit]() {
            // m_checking skips the editingFinished that can follow when a report's message box
            // takes focus, so one bad entry is reported once.
            if (m_checking || m_loading)
                return;
            if (const Binding *b = bindingOf(edit))
                checkField(*b);
        });
        return;
    }
}

const RecordBinder::Binding *RecordBinder::bindingOf(const QObject *widget) const
{
    for (const Binding &b : m_bindings) {
        if (b.widget == widget)
            return &b;
    }
    return nullptr;
}

// Blank input parses as a null value for every kind, so clearing a field is always accepted. The
// value is set even when parsing fails. Text-like kinds keep the typed text untrimmed.
bool RecordBinder::parse(const Binding &b, const QString &typed, Value *out)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        *out = Value();
        return true;
    }
    bool ok = false;
    switch (b.kind) {
    case Kind::Integer:
        *out = Value::text(text).convertedTo(FieldType::Integer, &ok);
        return ok;
    case Kind::Date:
        *out = Value::text(text).convertedTo(FieldType::Date, &ok);
        return ok;
    case Kind::Money: {
        qint64 amount = 0;
        ok = Money::parseGerman(text, &amount);
        *out = Value::money(amount);
        return ok;
    }
    default:
        *out = Value::text(typed);
        return true;
    }
}

void RecordBinder::onLineEdited(const Binding &b, const QString &text)
{
    if (m_loading)
        return;
    Value v;
    if (parse(b, text, &v)) {
        write(b.widget, b.field, v);
        return;
    }
    // kept in the input until it is corrected; saving and closing then meet the check
    if (!startEditing(b.widget))
        return;
    // With this flag, the field's current value is written back unchanged, so the table receives a
    // write although the stored value stays as it was.
    if (invalidInputIsChange)
        m_table.setValue(b.field, m_table.value(b.field));
}

bool RecordBinder::startEditing(QWidget *source)
{
    if (m_table.isEditing())
        return true;
    // recNo() < 0 means there is no current record.
    if (m_table.isEmpty() || m_table.recNo() < 0) {
        // typing into an empty window starts a new record around what is typed
        if (appendWhenStarting ? m_table.append() : m_table.insert()) {
            // This refreshes the other inputs from the new record but leaves the source's typed
            // text alone.
            load(source);
            return true;
        }
    } else if (m_table.edit()) {
        return true;
    }
    load(); // refused: the inputs show the record as it stays
    return false;
}

bool RecordBinder::write(QWidget *source, const QString &field, const Value &v)
{
    // Writes nothing while widgets are being loaded or when the table refuses to edit.
    if (m_loading || !startEditing(source))
        return false;
    return m_table.setValue(field, v);
}

void RecordBinder::load(QWidget *keep)
{
    {
        Quiet quiet(*this);
        for (const Binding &b : m_bindings) {
            if (b.widget == keep)
                continue;
            const Value v = m_table.value(b.field);
            switch (b.kind) {
            case Kind::Text:
            case Kind::Integer:
            case Kind::Date:
                // These casts rely on each kind having been bound through the overload for its
                // widget type.
                static_cast<QLineEdit *>(b.widget)->setText(v.toText());
                break;
            case Kind::Money:
                static_cast<QLineEdit *>(b.widget)->setText(
                    v.isNull() ? QString() : Money::formatPlain(v.toMoney(), moneyThousands));
                break;
            case Kind::Combo:
                static_cast<QComboBox *>(b.widget)->setEditText(v.toText());
                break;
            case Kind::Choice: {
                auto *combo = static_cast<QComboBox *>(b.widget);
                int i = combo->findText(v.toText());
                if (i < 0) {
                    combo->addItem(v.toText()); // an imported value the choices do not know stays visible
                    i = combo->count() - 1;
                }
                combo->setCurrentIndex(i);
                break;
            }
            case Kind::Check:
                static_cast<QCheckBox *>(b.widget)->setChecked(v.toBool());
                break;
            }
        }
    }
    // afterLoad runs after every widget is filled and gets the same skipped widget.
    if (afterLoad)
        afterLoad(keep);
}

bool RecordBinder::isInvalid(const Binding &b) const
{
    if (!isConverted(b.kind))
        return false;
    Value v;
    // Re-parses the text on screen, so the result reflects unsaved typing rather than the record.
    return !parse(b, static_cast<QLineEdit *>(b.widget)->text(), &v);
}

bool RecordBinder::hasInvalidInput() const
{
    for (const Binding &b : m_bindings) {
        if (isInvalid(b))
            return true;
    }
    return false;
}

QString RecordBinder::invalidMessage(const Binding &b, const QString &text) const
{
    return b.invalidMessage.isEmpty() ? generalInvalidMessage(b.kind, text) : b.invalidMessage.arg(text);
}

void RecordBinder::report(const Binding &b, const QString &message)
{
    // The binding plays no part. invalidInputIsError chooses an error box over an information box.
    Q_UNUSED(b)
    if (invalidInputIsError)
        m_prompts.error(message);
    else
        m_prompts.information(message);
}

bool RecordBinder::checkPendingInput()
{
    // Stops at the first invalid binding in binding order: one message per call, and false so the
    // caller halts its save or close.
    for (const Binding &b : m_bindings) {
        if (!isInvalid(b))
            continue;
        auto *edit = static_cast<QLineEdit *>(b.widget);
        // Held around the message box so that the Enter filter and editingFinished do not report
        // the field again while focus moves.
        m_checking = true;
        report(b, invalidMessage(b, edit->text().trimmed()));
        showPageOf(edit);
        edit->setFocus();
        edit->selectAll();
        m_checking = false;
        return false;
    }
    return true;
}

bool RecordBinder::checkField(const Binding &b)
{
    auto *edit = static_cast<QLineEdit *>(b.widget);
    const QString text = edit->text().trimmed();
    QString message;
    // A blank field is reported with its empty-message. Without one, it passes.
    if (text.isEmpty())
        message = b.emptyMessage;
    else if (isInvalid(b))
        message = invalidMessage(b, text);
    if (message.isEmpty())
        return true;
    m_checking = true;
    report(b, message);
    edit->setFocus();
    m_checking = false;
    return false;
}

bool RecordBinder::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows Enter on a rejected field, so nothing else reacts to that key. Valid
    // fields let the key through.
    if (event->type() == QEvent::KeyPress && !m_checking) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // reported once by the field's own check, and nothing is saved
            if (const Binding *b = bindingOf(watched); b && b->leaveCheck)
                return !checkField(*b);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool RecordBinder::mayClose(bool changed, const std::function<bool()> &save)
{
    if (!changed)
        return true;
    // Cancel keeps the window open. Yes closes only if save() succeeds. No discards the pending
    // edit through cancel() and closes.
    switch (m_prompts.question(QStringLiteral("Änderungen speichern beim aktuellen Datensatz?"))) {
    case Prompts::Answer::Cancel:
        return false;
    case Prompts::Answer::Yes:
        return save(); // refused: the window stays open with everything entered
    case Prompts::Answer::No:
        m_table.cancel();
        return true;
    }
    return false;
}
