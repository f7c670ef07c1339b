#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <new>
#include <utility>

enum class FieldType { Integer, String, Date, Boolean, Currency };

// One field value of a record: empty (null) or one typed value. Money is kept
// as whole ten-thousandths of a euro, dates as a day number. A text and a
// number share their storage: a table holds millions of values.
class Value
{
public:
    enum class Kind : quint8 { Null, Integer, Text, Date, Boolean, Money };

    Value() : m_num(0) {}
    Value(const Value &o) : m_kind(o.m_kind)
    {
        if (m_kind == Kind::Text)
            new (&m_text) QString(o.m_text);
        else
            m_num = o.m_num;
    }
    Value(Value &&o) noexcept : m_kind(o.m_kind)
    {
        if (m_kind == Kind::Text)
            new (&m_text) QString(std::move(o.m_text));
        else
            m_num = o.m_num;
    }
    Value &operator=(const Value &o)
    {
        if (this != &o) {
            if (m_kind == Kind::Text && o.m_kind == Kind::Text) {
                m_text = o.m_text;
            } else {
                this->~Value();
                new (this) Value(o);
            }
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            if (m_kind == Kind::Text && o.m_kind == Kind::Text) {
                m_text = std::move(o.m_text);
            } else {
                this->~Value();
                new (this) Value(std::move(o));
            }
        }
        return *this;
    }
    ~Value()
    {
        if (m_kind == Kind::Text)
            m_text.~QString();
    }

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
    qint64 rawNumber() const { return m_kind == Kind::Text ? 0 : m_num; }
    const QString &rawText() const { return m_kind == Kind::Text ? m_text : emptyText(); }

    // Converts to the storage kind of a field type; ok is false when it does not convert.
    Value convertedTo(FieldType type, bool *ok = nullptr) const;

    bool operator==(const Value &o) const
    {
        if (m_kind != o.m_kind)
            return false;
        return m_kind == Kind::Text ? m_text == o.m_text : m_num == o.m_num;
    }
    bool operator!=(const Value &o) const { return !(*this == o); }

private:
    Value(Kind k, qint64 n) : m_num(n), m_kind(k) {}
    explicit Value(QString &&s) : m_text(std::move(s)), m_kind(Kind::Text) {}
    static const QString &emptyText();

    union {
        qint64 m_num; // every kind but Text (0 when Null)
        QString m_text; // Text only
    };
    Kind m_kind = Kind::Null;
};

Value::Kind kindForFieldType(FieldType type);
