// Letters as RTF: what the editor writes reopens identically, and letters of
// other word processors open with their text.
#include "Printers.h"
#include "printing/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Everything the letter keeps: per paragraph its alignment and indents, per
// fragment its font, size, style, colour and text.
QStringList describe(const QTextDocument &doc)
{
    // One line per paragraph lets two documents be compared as string lists, and a failing
    // comparison prints both lists so the differing paragraph is easy to find.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Only the horizontal bits count and AlignAbsolute is masked out, so left and absolute
        // left compare equal; in Qt left is 1, right 2, centre 4 and justify 8, which gives the
        // align=4 and align=2 in the expectations further down.
        int align = int(bf.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
        // A paragraph with no alignment and one set explicitly to left must describe the same,
        // because a reader may set what the editor left unset.
        if (align == 0)
            align = Qt::AlignLeft; // not set: left
        QString line = QStringLiteral("¶ align=%1 li=%2 ri=%3 fi=%4")
                           .arg(align)
                           .arg(bf.leftMargin())
                           .arg(bf.rightMargin())
                           .arg(bf.textIndent());
        // Fragments are runs of one character format, so a change of bold within a paragraph shows
        // as a new bracketed entry.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            const QStringList fam = cf.fontFamilies().toStringList();
            // Weights from DemiBold up count as bold, so a reader choosing another heavy weight
            // still matches. A foreground with no brush prints as '-', which keeps the default
            // colour apart from an explicit black. fam.value(0) gives an empty name when no family
            // is set.
            line +=
                QStringLiteral(" [%1 %2%3%4%5 %6]%7")
                    .arg(fam.value(0), QString::number(cf.fontPointSize()),
                         cf.fontWeight() >= QFont::DemiBold ? QStringLiteral(" b") : QString(),
                         cf.fontItalic() ? QStringLiteral(" i") : QString(),
                         cf.fontUnderline() ? QStringLiteral(" u") : QString(),
                         cf.foreground().style() == Qt::NoBrush ? QStringLiteral("-") : cf.foreground().color().name(),
                         f.text());
        }
        out << line;
    }
    return out;
}

// Defaults to regular 12 pt Arial so most cases only spell out what they vary; the weight is
// always set, to Bold or Normal.
QTextCharFormat fmt(const QString &family = QStringLiteral("Arial"), double size = 12, bool b = false, bool i = false,
                    bool u = false)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    f.setFontWeight(b ? QFont::Bold : QFont::Normal);
    f.setFontItalic(i);
    f.setFontUnderline(u);
    return f;
}

// Sets the alignment and all three indents together, so each paragraph states its whole block
// format. li and ri are the left and right margins and fi the first-line indent, which may be
// negative for a hanging indent.
QTextBlockFormat para(Qt::Alignment a, double li = 0, double ri = 0, double fi = 0)
{
    QTextBlockFormat f;
    f.setAlignment(a);
    f.setLeftMargin(li);
    f.setRightMargin(ri);
    f.setTextIndent(fi);
    return f;
}

// The text with its line separators, non-breaking spaces and tabs; paragraphs end in "\n".
QString plain(const QTextDocument &doc)
{
    // toRawText keeps U+2028 line separators and non-breaking spaces, which toPlainText would turn
    // into ordinary characters. Only the separators between paragraphs become newlines, so the
    // expected strings can hold those characters verbatim.
    return doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

} // namespace

// Each case builds a document through a cursor, writes it, reads it back and compares the
// paragraph descriptions, so a case only has to state what it puts into the letter.
TEST(Rtf, WhatIsWrittenReopensIdentically)
{
    using Build = std::function<void(QTextCursor &)>;
    const struct
    {
        const char *name;
        Build build;
    } cases[] = {
        {"plain text", [](QTextCursor &c) { c.insertText(QStringLiteral("Hallo Welt"), fmt()); }},
        {"umlauts, euro and a character outside Windows-1252",
         [](QTextCursor &c) { c.insertText(QStringLiteral("Grüße aus Köln – Maß: 5 € – Łódź “ok”"), fmt()); }},
        {"bold, italic and underline",
         [](QTextCursor &c) {
             // Five runs cover each style alone and all three together; neighbouring runs with
             // different formats must stay separate fragments after reading.
             c.insertText(QStringLiteral("normal "), fmt());
             c.insertText(QStringLiteral("fett"), fmt(QStringLiteral("Arial"), 12, true));
             c.insertText(QStringLiteral(" kursiv"), fmt(QStringLiteral("Arial"), 12, false, true));
             c.insertText(QStringLiteral(" unterstrichen"), fmt(QStringLiteral("Arial"), 12, false, false, true));
             c.insertText(QStringLiteral(" alles"), fmt(QStringLiteral("Arial"), 12, true, true, true));
         }},
        {"fonts and sizes",
         [](QTextCursor &c) {
             // 10.5 checks that a half point survives, since RTF sizes are whole half points and
             // 10.5 pt is \fs21.
             c.insertText(QStringLiteral("Groß "), fmt(QStringLiteral("Times New Roman"), 18));
             c.insertText(QStringLiteral("klein "), fmt(QStringLiteral("Arial"), 8));
             c.insertText(QStringLiteral("halb"), fmt(QStringLiteral("Courier New"), 10.5));
         }},
        {"alignment and indents",
         [](QTextCursor &c) {
             // The first paragraph already exists, so its format is set on it; each later
             // paragraph comes from insertBlock with its own format.
             c.setBlockFormat(para(Qt::AlignHCenter));
             c.insertText(QStringLiteral("Mitte"), fmt());
             c.insertBlock(para(Qt::AlignRight, 0, 36), fmt());
             c.insertText(QStringLiteral("rechts"), fmt());
             // A first-line indent of -18 under a left margin of 72 gives a hanging indent and
             // checks that the sign survives.
             c.insertBlock(para(Qt::AlignJustify, 72, 0, -18), fmt());
             c.insertText(QStringLiteral("Blocksatz mit Einzug"), fmt());
             c.insertBlock(para(Qt::AlignLeft, 10, 20, 30), fmt());
             c.insertText(QStringLiteral("links"), fmt());
         }},
        {"line breaks, tabs, braces and backslashes",
         [](QTextCursor &c) {
             // QChar 0x2028 is Qt's line break inside a paragraph. Braces and backslashes are RTF
             // syntax, so they have to be escaped on writing and unescaped on reading.
             c.insertText(QStringLiteral("Zeile 1") + QChar(0x2028) + QStringLiteral("Zeile 2\tTab {x} C:\\Pfad"),
                          fmt());
         }},
        {"empty paragraphs",
         [](QTextCursor &c) {
             c.insertText(QStringLiteral("oben"), fmt());
             // Two empty paragraphs in a row and a trailing one at the end must come back as empty
             // paragraphs, neither merged nor dropped.
             c.insertBlock(para(Qt::AlignLeft));
             c.insertBlock(para(Qt::AlignLeft));
             c.insertText(QStringLiteral("unten"), fmt());
             c.insertBlock(para(Qt::AlignLeft));
         }},
        {"colours",
         [](QTextCursor &c) {
             QTextCharFormat red = fmt();
             // Red and blue surround an uncoloured run: the middle run has no foreground brush and
             // must read back as '-', not as black.
             red.setForeground(QColor(200, 0, 0));
             c.insertText(QStringLiteral("rot "), red);
             c.insertText(QStringLiteral("schwarz "), fmt());
             QTextCharFormat blue = fmt();
             blue.setForeground(QColor(0, 0, 255));
             c.insertText(QStringLiteral("blau"), blue);
         }},
        {"placeholders", [](QTextCursor &c) { c.insertText(QStringLiteral("Liebe(r) #VORNAME# #NACHNAME#,"), fmt()); }},
        {"nothing", [](QTextCursor &) {}},
    };
    for (const auto &c : cases) {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        c.build(cursor);
        const QByteArray rtf = Rtf::write(doc);
        // Every output starts with the Windows-1252 ANSI header, which the \' escapes of the next
        // test rely on.
        EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << c.name;
        QTextDocument back;
        QString error;
        // ASSERT stops the whole test at the first case that cannot be read, since the comparisons
        // after it would be meaningless.
        ASSERT_TRUE(Rtf::read(rtf, &back, &error)) << c.name << error.toStdString();
        EXPECT_EQ(describe(back), describe(doc)) << c.name << "\n" << rtf.toStdString();
        // Writing what was read must give the same bytes, so nothing the writer emits is lost or
        // altered by the reader.
        EXPECT_EQ(Rtf::write(back), rtf) << c.name;
        // Reading into a document must not leave it flagged as modified.
        EXPECT_FALSE(back.isModified());
    }
}

TEST(Rtf, WindowsCodePageTextIsEscapedAndAsciiOnly)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("ä€Ł"), fmt());
    const QByteArray rtf = Rtf::write(doc);
    EXPECT_TRUE(rtf.contains("\\'e4\\'80\\u321?")) << rtf.toStdString();
    // Every byte must be below 0x80, so the file is plain ASCII whatever the text holds.
    for (const char ch : rtf)
        EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
}

TEST(Rtf, LettersOfOtherWordProcessorsOpenWithTheirText)
{
    // In the \bin cases the stated number of raw bytes follows and must be skipped without being
    // read as braces. \bin5 covers '{}\\x' inside an ignored group, and \bin3 covers the three '{'
    // in the text, so both still give 'AB'.
    const struct
    {
        const char *name;
        const char *rtf;
        const char *text;
    } cases[] = {
        {"destinations, pictures, fields and styles",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New "
         "Roman;}{\\f1\\fswiss{\\*\\panose "
         "020b0604020202020204}Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Riched20 10.0;}"
         "{\\info{\\title Brief}{\\author X}}{\\stylesheet{\\s0 Normal;}}\\viewkind4\\uc1\\pard\\plain\\f1\\fs20 "
         "Sehr geehrte{\\*\\bkmkstart x}{\\*\\bkmkend x} Damen\\par {\\pict\\wmetafile8\\picw100 0102030405}Text nach "
         "Bild\\par{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt Linktext}}\\par \\u8364?uro \\'e4\\'f6\\'fc"
         "\\par{\\*\\unbekannt {verschachtelt {tief}} Müll}Ende}",
         "Sehr geehrte Damen\nText nach Bild\nLinktext\n€uro äöü\nEnde"},
        {"binary data in a skipped group holds braces", "{\\rtf1 A{\\*\\blob\\bin5 {}\\\\x}B}", "AB"},
        {"binary data in the text is left out", "{\\rtf1 A\\bin3 {{{B}", "AB"},
        {"a font table without subgroups", "{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1 Courier;}\\f1 mono}", "mono"},
        {"unicode with two fallback characters", "{\\rtf1\\uc2 x\\u8364??y\\uc0\\u228 z}", "x€yäz"},
        {"negative unicode numbers", "{\\rtf1 \\u-4064?}", "\xef\x80\xa0"},
        {"special characters", "{\\rtf1 a\\~b\\emdash c\\ldblquote d\\rdblquote\\tab e\\line f}",
         "a\xc2\xa0"
         "b\xe2\x80\x94"
         "c\xe2\x80\x9c"
         "d\xe2\x80\x9d\te\xe2\x80\xa8"
         "f"},
        {"a file cut off in the middle", "{\\rtf1 {\\b abc{\\i de", "abcde"},
        {"too many closing braces", "{\\rtf1 abc}}}} def", "abc"},
        {"a broken escape at the end", "{\\rtf1 abc\\'", "abc"},
        {"a broken hex escape", "{\\rtf1 abc\\'zz", "abczz"},
        {"an overlong number", "{\\rtf1\\fs99999999999999999999 x\\li-99999999999999 y}", "xy"},
        {"control characters are no text", "{\\rtf1 a\\u1?b\\'00c\\u65532?d\\u8233?e\\'09f}", "abcde\tf"},
        {"a control word with no end", "{\\rtf1 x\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", "x"},
    };
    // Only the text is checked, in plain() form: paragraphs become '\n', and tabs and line
    // separators stay as characters.
    for (const auto &c : cases) {
        QTextDocument doc;
        QString error;
        // Every case must read successfully, even the truncated and malformed ones; recovering
        // means keeping whatever text is readable.
        ASSERT_TRUE(Rtf::read(QByteArray(c.rtf), &doc, &error)) << c.name;
        EXPECT_EQ(plain(doc), QString::fromUtf8(c.text)) << c.name;
    }
}

// \li567 and \fi-283 are in twips, a twentieth of a point, so they read back as 28.35 and -14.15.
// \fs36 is in half points and gives 18. \cf1 picks the first real entry, because the colour table
// opens with an empty default entry, and 0/128/0 shows as #008000.
TEST(Rtf, FormattingOfAForeignLetterIsRead)
{
    QTextDocument doc;
    ASSERT_TRUE(Rtf::read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                          "{\\colortbl ;\\red0\\green128\\blue0;}"
                          "\\pard\\qc\\li567\\fi-283 {\\f1\\fs36\\b Titel}\\par"
                          "\\pard\\qr \\i kursiv\\i0  \\ul unter\\ulnone  \\cf1 gr\\'fcn\\par}",
                          &doc));
    const QStringList d = describe(doc);
    ASSERT_EQ(d.size(), 2);
    // The \b inside the group ends with the group, so the second paragraph starts unbolded. The
    // font falls back to Arial from \deff0, and the size to 12 when no \fs is given.
    EXPECT_EQ(d[0], QStringLiteral("¶ align=4 li=28.35 ri=0 fi=-14.15 [Times New Roman 18 b -]Titel"));
    EXPECT_EQ(d[1],
              QStringLiteral("¶ align=2 li=0 ri=0 fi=0 [Arial 12 i -]kursiv [Arial 12 -]  [Arial 12 u -]unter "
                             "[Arial 12 -]  [Arial 12 #008000]grün"));
}

TEST(Rtf, DeepNestingAndNonRtfAreHandled)
{
    QTextDocument doc;
    // 200000 nested groups must neither fail the read nor hide the text after them.
    QByteArray deep = "{\\rtf1 ";
    deep += QByteArray(200000, '{');
    deep += "tief";
    deep += QByteArray(200000, '}');
    deep += "ende}";
    EXPECT_TRUE(Rtf::read(deep, &doc));
    EXPECT_TRUE(plain(doc).endsWith(QStringLiteral("ende")));

    QTextDocument kept;
    QTextCursor(&kept).insertText(QStringLiteral("bleibt"));
    QString error;
    // Input without the RTF header is refused with a German message, and the target document keeps
    // its content.
    EXPECT_FALSE(Rtf::read("Hallo, kein RTF", &kept, &error));
    EXPECT_EQ(error, QStringLiteral("Die Datei ist keine RTF-Datei (Richtext-Format)."));
    EXPECT_EQ(plain(kept), QStringLiteral("bleibt"));
}

TEST(Rtf, FontNamesReadBackAsWritten)
{
    // names that once came back changed: with a no-break space, a ';' that
    // would end the entry, control characters around them
    const struct
    {
        QString family;
        // What the family becomes after one write and read: a non-breaking space stays, a ';' is
        // dropped because it would end the font-table entry, and surrounding whitespace and
        // control characters are trimmed.
        QString kept;
    } cases[] = {
        {QStringLiteral("Ti\u00a0mes"), QStringLiteral("Ti\u00a0mes")},
        {QStringLiteral("Arial;Bold"), QStringLiteral("ArialBold")},
        {QStringLiteral("\tArial "), QStringLiteral("Arial")},
        {QString(QChar(0x13)) + QStringLiteral(" Arial"), QStringLiteral("Arial")},
    };
    // Each family is written, read back and checked on the single character, and the rewrite must
    // match the first write byte for byte.
    for (const auto &c : cases) {
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("x"), fmt(c.family));
        const QByteArray rtf = Rtf::write(doc);
        QTextDocument back;
        ASSERT_TRUE(Rtf::read(rtf, &back));
        QTextCursor at(&back);
        // A cursor's char format is that of the character before its position, so position 1 gives
        // the format of 'x'.
        at.setPosition(1);
        EXPECT_EQ(at.charFormat().fontFamilies().toStringList().value(0), c.kept) << rtf.toStdString();
        EXPECT_EQ(Rtf::write(back), rtf);
    }
    // the same from a foreign file
    QTextDocument doc;
    // A foreign font entry has control bytes before the name and a \'a0 inside it. Whatever the
    // first read makes of it, the second write must already be stable.
    ASSERT_TRUE(Rtf::read("{\\rtf1{\\fonttbl{\\f0\\'13\\'00 Ti\\'a0me;}}\\f0 x}", &doc));
    const QByteArray once = Rtf::write(doc);
    QTextDocument again;
    ASSERT_TRUE(Rtf::read(once, &again));
    EXPECT_EQ(Rtf::write(again), once);
}
