/*
 * Builds and converts field values. The factories turn an empty text or an invalid date into null.
 * The readers coerce any kind to a wanted C++ type and give that type's empty value when it does
 * not convert. convertedTo turns a value into the storage kind of a FieldType and reports through
 * ok whether that worked. toBool on a text goes through convertedTo, so both accept the same
 * yes/no spellings.
 */
#include "core/Value.h"

#include "core/Money.h"

// A function-local static, so rawText can return a reference for non-text values without a
// temporary.
const QString &Value::emptyText()
{
    static const QString empty;
    return empty;
}

Value Value::text(const QString &s)
{
    // An empty text and an empty field are the same thing to the program.
    if (s.isEmpty())
        return Value();
    return Value(QString(s));
}

// The same empty-text rule; this overload moves the buffer of a non-empty string into the value.
Value Value::text(QString &&s)
{
    if (s.isEmpty())
        return Value();
    return Value(std::move(s));
}

// A valid date is stored as its Julian day, which toDate turns back into a QDate.
Value Value::date(const QDate &d)
{
    if (!d.isValid())
        return Value();
    return Value(Kind::Date, d.toJulianDay());
}

qint32 Value::toInt() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Boolean:
        return qint32(m_num);
    case Kind::Money:
        // Integer division truncates toward zero, so an amount of 1.9 units reads 1 and one of
        // -1.9 reads -1.
        return qint32(m_num / Money::kScale);
    case Kind::Text: {
        bool ok = false;
        // Whitespace around the number is ignored; a text that is not a whole number in int range
        // reads 0.
        const int v = m_text.trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    // A date reads 0, not its day number.
    case Kind::Null:
    case Kind::Date:
        break;
    }
    return 0;
}

QString Value::toText() const
{
    switch (m_kind) {
    case Kind::Null:
        return QString();
    case Kind::Integer:
        return QString::number(m_num);
    case Kind::Text:
        return m_text;
    case Kind::Date:
        return GermanDate::format(toDate());
    case Kind::Boolean:
        // Yes/no is written in German, and convertedTo accepts these words back.
        return m_num ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case Kind::Money:
        return Money::formatPlain(m_num, false);
    }
    return QString();
}

QDate Value::toDate() const
{
    if (m_kind == Kind::Date)
        return QDate::fromJulianDay(m_num);
    // Only a text is parsed as a date; a number never becomes one.
    if (m_kind == Kind::Text) {
        QDate d;
        if (GermanDate::parse(m_text, &d))
            return d;
    }
    return QDate();
}

bool Value::toBool() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Boolean:
    case Kind::Money:
        return m_num != 0;
    case Kind::Text: {
        bool ok = false;
        // "wahr", "true" and "1" in any case and with surrounding blanks read true; any
        // unrecognised text reads false.
        const Value v = convertedTo(FieldType::Boolean, &ok);
        return ok && v.m_num != 0;
    }
    case Kind::Null:
    case Kind::Date:
        break;
    }
    return false;
}

qint64 Value::toMoney() const
{
    switch (m_kind) {
    case Kind::Money:
        return m_num;
    case Kind::Integer:
        return m_num * Money::kScale;
    case Kind::Text: {
        qint64 v = 0;
        // A text that is not a German amount reads 0; unlike convertedTo, the datapacket form is
        // not tried.
        if (Money::parseGerman(m_text, &v))
            return v;
        return 0;
    }
    case Kind::Null:
    case Kind::Date:
    case Kind::Boolean:
        break;
    }
    return 0;
}

Value::Kind kindForFieldType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
        return Value::Kind::Integer;
    case FieldType::String:
        return Value::Kind::Text;
    case FieldType::Date:
        return Value::Kind::Date;
    case FieldType::Boolean:
        return Value::Kind::Boolean;
    case FieldType::Currency:
        return Value::Kind::Money;
    }
    // Reached only for a value outside the five listed field types.
    return Value::Kind::Null;
}

Value Value::convertedTo(FieldType type, bool *ok) const
{
    // ok starts true, so every early return below counts as a success.
    if (ok)
        *ok = true;
    // A null stays null for every target type and counts as converted.
    if (isNull() || m_kind == kindForFieldType(type))
        return *this;
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return Value();
    };
    switch (type) {
    case FieldType::String:
        // Goes through toText and text(), so a result that comes out empty becomes null.
        return Value::text(toText());
    case FieldType::Integer: {
        if (m_kind == Kind::Text) {
            bool good = false;
            const qlonglong v = m_text.trimmed().toLongLong(&good);
            // The text is parsed as 64-bit first, so a number beyond 32 bits is refused instead of
            // wrapped. For example, "3000000000" fails.
            if (!good || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                return fail();
            return Value::integer(qint32(v));
        }
        if (m_kind == Kind::Boolean)
            return Value::integer(qint32(m_num));
        // Money converts only without a fraction: a whole amount becomes its integer, and 12.50
        // fails.
        if (m_kind == Kind::Money && m_num % Money::kScale == 0)
            return Value::integer(qint32(m_num / Money::kScale));
        return fail();
    }
    case FieldType::Date: {
        if (m_kind == Kind::Text) {
            QDate d;
            // Unlike toDate, the text is trimmed before it is parsed.
            if (GermanDate::parse(m_text.trimmed(), &d))
                return Value::date(d);
        }
        return fail();
    }
    case FieldType::Boolean: {
        if (m_kind == Kind::Integer)
            return Value::boolean(m_num != 0);
        if (m_kind == Kind::Text) {
            const QString t = m_text.trimmed();
            // The words match in any case, the digits only exactly. A date or an amount never
            // converts to yes/no.
            if (t.compare(QLatin1String("wahr"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
                return Value::boolean(true);
            if (t.compare(QLatin1String("falsch"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
                return Value::boolean(false);
        }
        return fail();
    }
    case FieldType::Currency: {
        if (m_kind == Kind::Integer)
            return Value::money(m_num * Money::kScale);
        if (m_kind == Kind::Text) {
            qint64 v = 0;
            // The German form is tried first, then the datapacket form on the trimmed text.
            if (Money::parseGerman(m_text, &v) || Money::fromPacketText(m_text.trimmed(), &v))
                return Value::money(v);
        }
        return fail();
    }
    }
    return fail();
}
// The union keeps a value at the size of its larger member plus the kind tag.
static_assert(sizeof(Value) <= 32, "a value is a text or a number, not both");
