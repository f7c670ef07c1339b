/*
 * Turns values into text for each output form. Every form falls back to Value::toText; only money,
 * dates, yes/no and texts for gildora-cli are written otherwise.
 */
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
        // Each part is zero-padded, so 5 March 2024 gives 20240305.
        return QString::number(d.year()).rightJustified(4, QLatin1Char('0')) +
            QString::number(d.month()).rightJustified(2, QLatin1Char('0')) +
            QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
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
    // Other kinds are written as toText gives them, without escaping.
    if (v.kind() != Value::Kind::Text)
        return v.toText();
    QString out;
    appendCli(out, v.rawText());
    return out;
}

void appendCli(QString &out, QStringView text)
{
    // from marks the start of the run not yet copied. Whole runs go out between escaped
    // characters, so "a\tb" appends "a", then "\t", then "b" after the loop.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char *escaped = c == '\t' ? "\\t" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : nullptr;
        if (!escaped)
            continue;
        out += text.mid(from, i - from);
        out += QLatin1String(escaped);
        from = i + 1;
    }
    // The rest after the last escape, or the whole text when nothing needed escaping.
    out += text.mid(from);
}

} // namespace ValueText
