#include "core/ValueText.h"

#include "core/Money.h"

namespace ValueText {

QString display(const Value &v)
{
    if (v.kind() == Value::Kind::Money)
        return Money::format(v.rawNumber());
    return v.toText();
}

QString plain(const Value &v)
{
    return v.toText();
}

QString packet(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Date: {
        const QDate d = v.toDate();
        return QString::number(d.year()).rightJustified(4, QLatin1Char('0'))
               + QString::number(d.month()).rightJustified(2, QLatin1Char('0'))
               + QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
    }
    case Value::Kind::Boolean:
        return v.rawNumber() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::Money:
        return Money::toPacketText(v.rawNumber());
    default:
        return v.toText();
    }
}

QString cli(const Value &v)
{
    if (v.kind() == Value::Kind::Money)
        return Money::toPacketText(v.rawNumber());
    if (v.kind() != Value::Kind::Text)
        return v.toText();
    QString out;
    const QString &t = v.rawText();
    out.reserve(t.size());
    for (QChar c : t) {
        switch (c.unicode()) {
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace ValueText
