/*
 * Draws a German donation confirmation onto a page from a Data record and attaches it to a print
 * job. Every text sits at a design position, vertical value first, which xOf and yOf scale to the
 * page; the caption functions give the check-box texts, and amountInWords spells out the amount.
 * Money and non-cash receipts share the header, donor block, exemption section and footer, and
 * differ in the middle block and the membership-fee note. attach draws the same receipt on every
 * page, one page per copy.
 */
#include "printing/DonationReceipt.h"

#include "printing/Canvas.h"
#include "printing/PrintJob.h"

namespace DonationReceipt {

QString moneyCaption()
{
    return QStringLiteral("Geldzuwendungen/Mitgliedsbeitrag");
}

QString nonCashCaption()
{
    return QStringLiteral("Sachzuwendungen");
}

QString businessAssetsCaption()
{
    return QStringLiteral("Die Sachzuwendung stammt nach den Angaben des Zuwendenden aus dem Betriebsvermögen und ist "
                          "mit dem Entnahmewert (ggf. mit dem niedrigeren gemeinen Wert) bewertet.");
}

QString privateAssetsCaption()
{
    return QStringLiteral("Die Sachzuwendung stammt nach den Angaben des Zuwendenden aus dem Privatvermögen.");
}

QString noOriginCaption()
{
    return QStringLiteral(
        "Der Zuwendende hat trotz Aufforderung keine Angaben zur Herkunft der Sachzuwendung gemacht.");
}

QString documentsCaption()
{
    return QStringLiteral(
        "Geeignete Unterlagen, die zur Wertermittlung gedient haben, z. B. Rechnung, Gutachten, liegen vor.");
}

// Spells the amount out character by character, each word followed by '*', and stops at the first
// character that is not a digit, ',' or '.'. "12,50" gives "eins*zwei*Komma*fuenf*null*", "12,50
// €" gives the same, and an amount starting with a space gives an empty text.
QString amountInWords(const QString &amount)
{
    static const char *const digits[] = {"null",  "eins",  "zwei",   "drei", "vier",
                                         "fuenf", "sechs", "sieben", "acht", "neun"};
    QString words;
    for (const QChar c : amount) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            words += QLatin1String(digits[c.unicode() - '0']);
        else if (c == QLatin1Char(','))
            words += QLatin1String("Komma");
        else if (c == QLatin1Char('.'))
            words += QLatin1String("Punkt");
        else
            break;
        words += QLatin1Char('*');
    }
    return words;
}

// h is scaled by the page height over 3892 and rounded through roundEven.
int xOf(int h, QSize page)
{
    return roundEven(double(h) * page.height() / 3892.0);
}

// v is scaled by the page width over 2880 and rounded through roundEven.
int yOf(int v, QSize page)
{
    return roundEven(double(v) * page.width() / 2880.0);
}

namespace {

QString box(bool ticked)
{
    return ticked ? QStringLiteral("[X]") : QStringLiteral("[   ]");
}

} // namespace

void draw(QSize page, Canvas &canvas, const Data &d)
{
    canvas.setFontName(QStringLiteral("Arial"));
    canvas.setBold(false);
    canvas.setUnderline(false);
    // text takes the vertical position before the horizontal one and sets the point size on every
    // call, so no line inherits the previous size. boxLine puts the box at 400 and its text at
    // 500.
    const auto text = [&](int v, int h, int points, const QString &s) {
        canvas.setFontPoints(points);
        canvas.textOut(xOf(h, page), yOf(v, page), s);
    };
    const auto boxLine = [&](int v, int points, bool ticked, const QString &s) {
        text(v, 400, points, box(ticked));
        text(v, 500, points, s);
    };

    canvas.setTextAlign(Canvas::HAlign::Left, Canvas::VAlign::Baseline);
    text(300, 420, 13, d.clubName);
    text(400, 420, 13, d.clubStreet);
    text(500, 420, 13, d.clubTown);

    // The title and its two subtitle lines are centred on 1440; the texts after them return to
    // left alignment.
    canvas.setTextAlign(Canvas::HAlign::Center, Canvas::VAlign::Baseline);
    text(800, 1440, 16, QStringLiteral("Bestätigung über ") + (d.nonCash ? nonCashCaption() : moneyCaption()));
    text(900, 1440, 8,
         QStringLiteral(
             "im Sinne des § 10b des Einkommensteuergesetzes an eine der in § 5 Abs. 1 Nr. 9 des Körperschaft-"));
    text(950, 1440, 8,
         QStringLiteral("steuergesetzes bezeichneten Körperschaften, Personenvereinigungen oder Vermögensmassen"));

    canvas.setTextAlign(Canvas::HAlign::Left, Canvas::VAlign::Baseline);
    text(1125, 400, 10, QStringLiteral("Name und Anschrift des Zuwendenden:"));
    text(1200, 600, 12, d.donorName);
    text(1275, 600, 12, d.donorStreet);
    text(1350, 600, 12, d.donorTown);
    text(1500, 400, 10, QStringLiteral("Betrag der Zuwendung:"));
    text(1575, 600, 12, d.amount + QStringLiteral(" € (") + amountInWords(d.amount) + QLatin1Char(')'));
    text(1700, 400, 10, QStringLiteral("Tag der Zuwendung:"));
    text(1775, 600, 12, d.date);

    // Non-cash receipts show the description and four boxes, each ticked from its own flag. The
    // business-assets text is split over 2100 and 2150 rather than drawn from
    // businessAssetsCaption.
    if (d.nonCash) {
        text(1900, 400, 10, QStringLiteral("Genaue Bezeichnung der Sachzuwendung mit Alter, Zustand, Kaufpreis usw.:"));
        text(2000, 500, 12, d.description);
        boxLine(2100, 9, d.businessAssets,
                QStringLiteral("Die Sachzuwendung stammt nach den Angaben des Zuwendenden aus dem Betriebsvermögen"));
        text(2150, 500, 9,
             QStringLiteral("und ist mit dem Entnahmewert (ggf. mit dem niedrigeren gemeinen Wert) bewertet."));
        boxLine(2250, 9, d.privateAssets, privateAssetsCaption());
        boxLine(2350, 9, d.noOrigin, noOriginCaption());
        boxLine(2450, 9, d.documents, documentsCaption());
    } else {
        // Money receipts print the expense-waiver line instead, with JA or Nein marked according
        // to verzicht.
        text(2200, 400, 10, QStringLiteral("Es handelt sich um den Verzicht auf Erstattung von Aufwendungen"));
        text(2200, 2000, 10,
             d.verzicht ? QStringLiteral("JA  [X]     Nein [   ]") : QStringLiteral("JA  [   ]     Nein [X]"));
    }

    const QString foerderung =
        QStringLiteral("Wir sind wegen Förderung (Angabe des begünstigten Zwecks / der begünstigten Zwecke) ");
    // vorlaeufig decides which one of the two exemption boxes (2600 or 2800) is ticked. Only the
    // first quotes the purpose.
    boxLine(2600, 8, !d.vorlaeufig, foerderung + QLatin1Char('"') + d.zweck + QLatin1Char('"'));
    text(2650, 500, 8,
         QStringLiteral("nach dem letzten uns zugegangenen Freistellungsbescheid bzw. nach der Anlage zum "
                        "Körperschaftsteuerbescheid"));
    text(2700, 500, 8,
         QStringLiteral("des Finanzamtes ") + d.finanzamt + QStringLiteral(", StNr. ") + d.steuernummer +
             QStringLiteral(" vom ") + d.bescheiddatum +
             QStringLiteral(" nach § 5 Abs. 1 Nr. 9 des Körperschaftsteuergesetzes"));
    text(2750, 500, 8,
         QStringLiteral("von der Körperschaftsteuer und nach § 3 Nr. 6 des Gewerbesteuergesetzes von der Gewerbesteuer "
                        "befreit."));
    boxLine(2800, 8, d.vorlaeufig, foerderung + d.zweck);
    text(2850, 500, 8,
         QStringLiteral("durch vorläufige Bescheinigung des Finanzamtes ") + d.finanzamt + QStringLiteral(", StNr. ") +
             d.steuernummer + QStringLiteral(") vom ") + d.bescheiddatum + QStringLiteral(" ab "));
    text(2900, 500, 8, d.gueltigAb + QStringLiteral(" als steuerbegünstigten Zwecken dienend anerkannt."));
    text(3000, 400, 9,
         QStringLiteral("Es wird bestätigt, dass die Zuwendung nur zur Förderung (Angabe des begünstigten Zwecks / der "
                        "begünstigten Zwecke)"));
    text(3075, 600, 12, d.zweck);
    text(3150, 400, 9, QStringLiteral("verwendet wird."));

    // The membership-fee note appears on money receipts only.
    if (!d.nonCash) {
        text(3225, 400, 9,
             QStringLiteral("Nur für steuerbegünstigte Einrichtungen, bei denen die Mitgliedsbeiträge steuerlich nicht "
                            "abziehbar sind:"));
        text(3300, 400, 9, d.nichtMitgliedsbeitrag ? QStringLiteral("[X]") : QStringLiteral("[  ]"));
        text(3300, 500, 9,
             QStringLiteral("Es wird bestätigt, dass es sich nicht um einen Mitgliedsbeitrag i.S.v § 10b Abs. 1 Satz 2 "
                            "EStG handelt)."));
    }

    // Place and printDate, the date written with leading zeros.
    text(3400, 400, 9, d.clubTown + QStringLiteral(", den ") + d.printDate.toString(QStringLiteral("dd.MM.yyyy")));
    // 87 underlined spaces form the signature line; underline is then switched off so the texts
    // after it are plain.
    canvas.setUnderline(true);
    text(3550, 400, 9, QString(87, QLatin1Char(' ')));
    canvas.setUnderline(false);
    text(3600, 400, 9, QStringLiteral("(Unterschrift des Zuwendungsempfängers)"));
    text(3700, 400, 7,
         QStringLiteral("Hinweis: Wer vorsätzlich oder grob fahrlässig eine unrichtige Zuwendungsbestätigung erstellt "
                        "oder wer veranlasst, dass Zuwendungen"));
    text(3750, 400, 7,
         QStringLiteral("nicht zu den in der Zuwendungsbestätigung angegebenen steuerbegünstigten Zwecken verwendet "
                        "werden, haftet für die Steuer, die dem "));
    text(3800, 400, 7,
         QStringLiteral("Fiskus durch einen etwaigen Abzug der Zuwendungen beim Zuwendenden entgeht (§10b Abs. 4 EStG, "
                        "§9 Abs. 3 KStG, §9 Nr. 5 GewStG)."));
    text(3900, 400, 7,
         QStringLiteral("Diese Bestätigung wird nicht als Nachweis für die steuerliche Berücksichtigung der Zuwendung "
                        "anerkannt, wenn das Datum des "));
    text(
        3950, 400, 7,
        QStringLiteral("Freistellungsbescheides länger als 5 Jahre bzw. das Datum der vorläufigen Bescheinigung länger "
                       "als 3 Jahre seit Ausstellung"));
    text(4000, 400, 7, QStringLiteral("der Bestätigung zurückliegt (BMF vom 15.12.1994 - BStBl I S. 884)."));
}

void attach(PrintJob &job, const Data &data, int copies)
{
    // A copy count outside 1..20, such as 0 or 25, prints a single page.
    if (copies < 1 || copies > 20)
        copies = 1;
    job.setOrientation(PrintJob::Orientation::Portrait);
    job.setPageCount(copies);
    // data is copied into the lambda, so the caller's Data need not outlive it. The page number is
    // ignored, so every copy is the same receipt.
    job.onDraw = [&job, data](int, Canvas &canvas) { draw(job.pageSize(), canvas, data); };
}

} // namespace DonationReceipt
