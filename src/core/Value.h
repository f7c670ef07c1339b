#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

enum class FieldType { Integer, String, Date, Boolean, Currency };

// One field value of a record: empty (null) or one typed value. Money is kept
// as whole ten-thousandths of a euro, dates as a day number.
class Value
{
public:
    enum class Kind : quint8 { Null, Integer, Text, Date, Boolean, Money };

    Value() = default;
    static Value integer(qint32 v) { return Value(Kind::Integer, v); }
    static Value text(const QString &s);
    static Value text(QString &&s);
    static Value date(const QDate &d);
    static Value boolean(bool b) { return Value(Kind::Boolean, b ? 1 : 0); }
    static Value money(qint64 tenThousandths) { return Value(Kind::Money, tenThousandths); }

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }

    // Readers convert where a user of the field would expect it to and give the
    // type's empty value otherwise (0, "", invalid date, false).
    qint32 toInt() const;
    QString toText() const;
    QDate toDate() const;
    bool toBool() const;
    qint64 toMoney() const;
    qint64 rawNumber() const { return m_num; }
    const QString &rawText() const { return m_text; }

    // Converts to the storage kind of a field type; ok is false when it does not convert.
    Value convertedTo(FieldType type, bool *ok = nullptr) const;

    bool operator==(const Value &o) const
    {
        return m_kind == o.m_kind && m_num == o.m_num && m_text == o.m_text;
    }
    bool operator!=(const Value &o) const { return !(*this == o); }

private:
    Value(Kind k, qint64 n) : m_kind(k), m_num(n) {}

    Kind m_kind = Kind::Null;
    qint64 m_num = 0;
    QString m_text;
};

Value::Kind kindForFieldType(FieldType type);
