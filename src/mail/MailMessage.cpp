/*
 * Turns a MailMessage into the bytes handed to the server. build writes the headers in a fixed
 * order: the subject through encodeHeaderText, the sender through mailbox and the recipient list
 * with its own folding. After an empty line it appends the body from quotedPrintable. Header
 * helpers take the length of the header name in front so they can fold at 76 characters. Plain
 * ASCII is folded at blanks, and anything else becomes base64 encoded words of whole UTF-8
 * characters.
 */
#include "mail/MailMessage.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace MailText {

namespace {

// 76 characters per line, not counting CRLF; quoted-printable keeps one of them for the soft-break
// "=".
constexpr int kLineLimit = 76;
const char kHex[] = "0123456789ABCDEF";

bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        // Control characters and anything outside ASCII force encoded words.
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // would be read as the start of an encoded word
    return !text.contains(QLatin1String("=?"));
}

// Plain ASCII header text, folded at blanks where a line would grow too long.
QByteArray foldPlain(const QString &text, int headerLength)
{
    const QByteArray bytes = text.toLatin1();
    // If the text fits on one line together with its header name, it is returned unfolded.
    if (headerLength + bytes.size() <= kLineLimit)
        return bytes;
    QByteArray out;
    int lineLength = headerLength;
    const QList<QByteArray> words = bytes.split(' ');
    for (int i = 0; i < words.size(); ++i) {
        const QByteArray &w = words[i];
        if (i == 0) {
            out += w;
            lineLength += int(w.size());
        } else if (lineLength + 1 + w.size() > kLineLimit && lineLength > 1) {
            out += "\r\n " + w;
            lineLength = 1 + int(w.size());
        } else {
            out += ' ' + w;
            lineLength += 1 + int(w.size());
        }
    }
    return out;
}

// Length of the last line of a header value that starts after headerLength characters.
int lastLineLength(const QByteArray &value, int headerLength)
{
    const int nl = int(value.lastIndexOf('\n'));
    // Example: "abc\r\n def" has its last newline at index 4, giving 9 - 4 - 1 = 4, the fold's
    // blank included.
    return nl < 0 ? headerLength + int(value.size()) : int(value.size()) - nl - 1;
}

QByteArray quotedString(const QString &text)
{
    // The RFC 5322 specials; a name with any of them goes in double quotes with quote and
    // backslash escaped, e.g. Meier, Hans becomes "Meier, Hans".
    static const QRegularExpression special(QStringLiteral("[()<>@,;:\\\\\".\\[\\]]"));
    if (!text.contains(special))
        return text.toLatin1();
    QByteArray out = "\"";
    for (QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += '\\';
        out += char(c.unicode());
    }
    return out + '"';
}

// Uppercase hex digits: byte 0xC3 becomes =C3.
void appendEncoded(QByteArray &line, unsigned char b)
{
    line += '=';
    line += kHex[b >> 4];
    line += kHex[b & 0x0f];
}

} // namespace

QStringList splitAddresses(const QString &field)
{
    static const QRegularExpression separator(QStringLiteral("[,;]"));
    QStringList out;
    for (const QString &part : field.split(separator)) {
        const QString a = part.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

bool isUsableAddress(const QString &address)
{
    const int at = int(address.lastIndexOf(u'@'));
    // Exactly one @, neither first nor last: "a@b" passes, while "@b", "a@" and "a@b@c" do not.
    if (at <= 0 || at == address.size() - 1 || address.indexOf(u'@') != at)
        return false;
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>' || c == u',' || c == u';' ||
            c == u'"' || c == u'\\')
            return false;
    }
    return true;
}

QByteArray encodeHeaderText(const QString &text, int headerLength)
{
    if (isPlainAscii(text))
        return foldPlain(text, headerLength);
    // base64 words of whole UTF-8 characters: =?UTF-8?B?...?= adds 12 characters
    const int overhead = 12;
    // Example for a subject (headerLength 9): room 67 gives (67 - 12) / 4 * 3 = 39 bytes, which is
    // 52 base64 characters plus 12 = 64. Later lines have room 75, so 45 bytes and 72 characters
    // plus the leading blank. A word never allows fewer than 3 bytes.
    const auto maxBytes = [overhead](int room) { return std::max(3, (room - overhead) / 4 * 3); };
    QByteArray out;
    int room = kLineLimit - headerLength;
    QByteArray chunk;
    const auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
        room = kLineLimit - 1;
    };
    for (int i = 0; i < text.size(); ++i) {
        int len = 1;
        // A surrogate pair is taken whole, so one character's UTF-8 bytes never land in two words.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            len = 2;
        const QByteArray ch = text.mid(i, len).toUtf8();
        i += len - 1;
        if (!chunk.isEmpty() && chunk.size() + ch.size() > maxBytes(room))
            flush();
        chunk += ch;
    }
    flush();
    return out;
}

QByteArray mailbox(const QString &name, const QString &address)
{
    const QByteArray addr = address.toUtf8();
    if (name.trimmed().isEmpty())
        return addr;
    const QByteArray phrase = isPlainAscii(name) ? quotedString(name) : encodeHeaderText(name, 6);
    // "From: " is the longest header a mailbox starts after here
    if (lastLineLength(phrase, 6) + 3 + addr.size() > kLineLimit)
        return phrase + "\r\n <" + addr + '>';
    return phrase + " <" + addr + '>';
}

QByteArray quotedPrintable(const QString &text)
{
    QString normal = text;
    // CRLF is replaced first, so CRLF does not become two line ends, and any lone CR left
    // afterwards ends a line of its own.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(u'\r', u'\n');
    QByteArray out;
    for (const QString &line : normal.split(u'\n')) {
        const QByteArray bytes = line.toUtf8();
        QByteArray physical;
        for (int i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            QByteArray token;
            const bool lastOfLine = i == bytes.size() - 1;
            // A trailing space or tab is encoded because transports may strip whitespace at line
            // ends.
            if ((b == ' ' || b == '\t') && lastOfLine)
                appendEncoded(token, b);
            else if ((b >= 33 && b <= 126 && b != '=') || b == ' ' || b == '\t')
                token += char(b);
            else
                appendEncoded(token, b);
            // a soft break keeps every line at most 76 characters with its "="
            if (physical.size() + token.size() > kLineLimit - 1) {
                // Tokens are added whole, so an =XX sequence is never split by a soft break.
                out += physical + "=\r\n";
                physical.clear();
            }
            // This also catches a dot that begins a line after a soft break, not only at the start
            // of a source line.
            if (physical.isEmpty() && token == ".") {
                token.clear();
                appendEncoded(token, b);
            }
            if (physical.isEmpty() && i == 0 && token == "F" && bytes.startsWith("From ")) {
                token.clear();
                appendEncoded(token, b);
            }
            physical += token;
        }
        // Every source line, the last one included, ends with CRLF: "a" becomes "a\r\n".
        out += physical + "\r\n";
    }
    return out;
}

QByteArray dateText(const QDateTime &when)
{
    // The C locale gives English day and month names whatever the system language.
    const QLocale c = QLocale::c();
    // Example: an offset of 7200 seconds gives 120 minutes, written +0200; -5400 gives -0130.
    const int offset = when.offsetFromUtc() / 60;
    const int a = std::abs(offset);
    return c.toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
        QStringLiteral(" %1%2%3")
            .arg(QChar(offset < 0 ? u'-' : u'+'))
            .arg(a / 60, 2, 10, QLatin1Char('0'))
            .arg(a % 60, 2, 10, QLatin1Char('0'))
            .toLatin1();
}

QString newMessageId(const QString &fromAddress)
{
    static const QRegularExpression domainForm(QStringLiteral("^[A-Za-z0-9.-]+$"));
    QString domain = fromAddress.mid(fromAddress.lastIndexOf(u'@') + 1);
    // Without an @ the mid call would return the whole address, hence the separate check; an empty
    // or odd domain falls back to a fixed one.
    if (!fromAddress.contains(u'@') || !domainForm.match(domain).hasMatch())
        domain = QStringLiteral("gildora.invalid");
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'@' + domain;
}

QByteArray build(const MailMessage &m)
{
    QByteArray to;
    int lineLength = 4;
    for (const QString &a : m.to) {
        const QByteArray addr = a.toUtf8();
        if (!to.isEmpty()) {
            to += ',';
            if (lineLength + 2 + addr.size() > kLineLimit) {
                to += "\r\n";
                // The continuation line then starts with the blank added next.
                lineLength = 0;
            }
            to += ' ';
            lineLength += 2;
        }
        to += addr;
        lineLength += int(addr.size());
    }
    // A missing date or identifier is filled in here, so a bare MailMessage still yields complete
    // headers.
    const QDateTime date = m.date.isValid() ? m.date : QDateTime::currentDateTime();
    const QString id = m.messageId.isEmpty() ? newMessageId(m.fromAddress) : m.messageId;
    QByteArray out;
    out += "Date: " + dateText(date) + "\r\n";
    out += "From: " + mailbox(m.fromName, m.fromAddress) + "\r\n";
    out += "To: " + to + "\r\n";
    out += "Subject: " + encodeHeaderText(m.subject, 9) + "\r\n";
    out += "Message-ID: <" + id.toUtf8() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The empty line ends the headers; the body follows.
    out += "\r\n";
    out += quotedPrintable(m.body);
    return out;
}

} // namespace MailText
