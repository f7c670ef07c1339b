#pragma once

#include <QString>

// What the export windows let the user choose besides the fields, and how the
// choices depend on each other: CSV always means comma and double quotes,
// HTML and the workbook use neither separator nor qualifier.
class ExportChoices
{
public:
    enum class Format { Csv, Html, Txt, Excel };
    enum class Separator { Tabulator, Semikolon, Komma };
    enum class Qualifier { Doppelt, Einfach, Keine };

    Format format() const { return m_format; }
    Separator separator() const { return m_separator; }
    Qualifier qualifier() const { return m_qualifier; }
    bool titleLine = true;

    // Choosing CSV sets comma and double quote; TXT keeps the current ones.
    void setFormat(Format f);
    // Ignored while the format fixes them (CSV) or does not use them.
    void setSeparator(Separator s);
    void setQualifier(Qualifier q);

    bool separatorChoicesEnabled() const { return m_format == Format::Txt; }
    bool qualifierChoicesEnabled() const { return m_format == Format::Txt; }
    // HTML and the workbook grey out both groups; CSV every choice but its own.
    bool groupsEnabled() const { return delimited(); }
    bool choiceEnabled(Separator s) const { return separatorChoicesEnabled() || (delimited() && s == m_separator); }
    bool choiceEnabled(Qualifier q) const { return qualifierChoicesEnabled() || (delimited() && q == m_qualifier); }
    bool delimited() const { return m_format == Format::Csv || m_format == Format::Txt; }

    QChar separatorChar() const;
    // One character or empty.
    QString qualifierText() const;

    // The save dialog's filter ("CSV-Dateien (*.csv)") and the extension
    // given to a name typed without one.
    static QString fileFilter(Format f);
    static QString defaultSuffix(Format f);
    // The format's name as gildora-cli takes it: csv, html, txt, xls.
    static QString cliName(Format f);

private:
    Format m_format = Format::Csv;
    Separator m_separator = Separator::Komma;
    Qualifier m_qualifier = Qualifier::Doppelt;
};
