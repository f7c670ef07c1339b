/*
 * Keeps format, separator and qualifier consistent: CSV forces comma and double quote, and only
 * TXT lets them change. The getters turn the choices into the characters, filters and names that
 * the writers and the save dialog use.
 */
#include "exchange/ExportChoices.h"

void ExportChoices::setFormat(Format f)
{
    m_format = f;
    // Other formats keep the current separator and qualifier, so going from TXT to HTML and back
    // leaves them as they were.
    if (f == Format::Csv) {
        m_separator = Separator::Komma;
        m_qualifier = Qualifier::Doppelt;
    }
}

void ExportChoices::setSeparator(Separator s)
{
    // Outside TXT the call changes nothing, so CSV stays at comma and double quote.
    if (separatorChoicesEnabled())
        m_separator = s;
}

void ExportChoices::setQualifier(Qualifier q)
{
    if (qualifierChoicesEnabled())
        m_qualifier = q;
}

QChar ExportChoices::separatorChar() const
{
    switch (m_separator) {
    case Separator::Tabulator:
        return QLatin1Char('\t');
    case Separator::Semikolon:
        return QLatin1Char(';');
    case Separator::Komma:
        break;
    }
    // Komma, and any value outside the enum, gives a comma.
    return QLatin1Char(',');
}

QString ExportChoices::qualifierText() const
{
    switch (m_qualifier) {
    case Qualifier::Doppelt:
        return QStringLiteral("\"");
    case Qualifier::Einfach:
        return QStringLiteral("'");
    case Qualifier::Keine:
        break;
    }
    // Keine gives an empty text, which the writers take as no qualifier.
    return QString();
}

QString ExportChoices::fileFilter(Format f)
{
    switch (f) {
    case Format::Csv:
        return QStringLiteral("CSV-Dateien (*.csv)");
    case Format::Html:
        return QStringLiteral("HTML-Dateien (*.html)");
    case Format::Txt:
        return QStringLiteral("Text-Dateien (*.txt)");
    case Format::Excel:
        break;
    }
    return QStringLiteral("Excel-Dateien (*.xls)");
}

QString ExportChoices::defaultSuffix(Format f)
{
    return f == Format::Excel ? QStringLiteral("xls") : cliName(f);
}

QString ExportChoices::cliName(Format f)
{
    switch (f) {
    case Format::Csv:
        return QStringLiteral("csv");
    case Format::Html:
        return QStringLiteral("html");
    case Format::Txt:
        return QStringLiteral("txt");
    case Format::Excel:
        break;
    }
    return QStringLiteral("xls");
}
