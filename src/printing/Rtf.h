#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Letters as RTF files, both ways between RTF and a QTextDocument: paragraphs
// with alignment and indents, fonts, sizes, bold, italic, underline, colours,
// line breaks and tabs. Text is Windows-1252 with \'hh escapes and \uN for the
// rest. What other word processors add (styles, pictures, fields, \* groups,
// binary data) is skipped; their text is kept.
namespace Rtf {

// Indents are kept in the document in points; RTF counts twips (1/20 point).
QByteArray write(const QTextDocument &document);

// Replaces the document's contents. False with a German message when the data
// is no RTF (it must begin with "{\rtf"); the document then stays as it was.
bool read(const QByteArray &rtf, QTextDocument *document, QString *error = nullptr);

} // namespace Rtf
