/*
 * Fills the bank's accompanying sheet from a direct-debit run and draws it as one page of label
 * and value pairs at fixed positions. takeRun copies the run's message identifier, count and sum
 * only when the run passed its checks. draw lays out every item in tenths of a millimetre and
 * converts each position to device pixels.
 */
#include "printing/SepaSheet.h"

#include "core/Money.h"
#include "printing/Canvas.h"
#include "printing/PrintJob.h"
#include "sepa/SepaRun.h"

namespace SepaSheet {

void Data::takeRun(const SepaRun::Outcome &run)
{
    // An unchecked run resets all three fields, so the sheet shows no figures from a run that
    // failed its checks.
    if (run.checked) {
        messageId = run.messageId;
        count = run.count;
        sum = run.sum;
    } else {
        messageId.clear();
        count = 0;
        sum = 0;
    }
}

// The page size is not used. At 600 dpi the 4.8 mm font height u(48) is 48 × 600 / 254 ≈ 113.4,
// which roundEven turns into 113 pixels.
void draw(QSize, Canvas &canvas, const Data &data, int dpi)
{
    // 0.1 mm to device pixels
    auto u = [dpi](int tenths) { return roundEven(tenths * double(dpi) / 254.0); };
    canvas.setFontName(QStringLiteral("Times New Roman"));
    canvas.setFontHeight(u(48));
    canvas.setTextAlign(Canvas::HAlign::Left, Canvas::VAlign::Top);
    canvas.setPenWidth(u(2));
    auto text = [&](int x, int y, const QString &s) { canvas.textOut(u(x), u(y), s); };
    // Labels start 30 mm from the left and their values 90 mm from the left, on the same line.
    auto pair = [&](int y, const QString &label, const QString &value) {
        text(300, y, label);
        text(900, y, value);
    };
    text(300, 200, QStringLiteral("Begleitzettel vom ") + data.printDate.toString(QStringLiteral("dd.MM.yyyy")));
    text(300, 260, QStringLiteral("Datei ") + data.fileName + QStringLiteral(" für Sepa-Lastschriften"));
    canvas.line(u(250), u(400), u(1600), u(400));
    pair(440, QStringLiteral("Übermittlungsnummer:"), data.messageId);
    pair(500, QStringLiteral("Anzahl Datensätze:"), QString::number(data.count));
    pair(560, QStringLiteral("Summe Datensätze:"), Money::formatPlain(data.sum, false));
    pair(800, QStringLiteral("BIC Absenderbank:"), data.bic);
    pair(860, QStringLiteral("IBAN Absender:"), data.iban);
    pair(920, QStringLiteral("Absender:"), data.sender);
    // The signature line runs from 50 to 110 mm across, 120 mm down, with a smaller caption just
    // beneath it.
    canvas.line(u(500), u(1200), u(1100), u(1200));
    canvas.setFontHeight(u(24));
    text(700, 1210, QStringLiteral("Unterschrift"));
}

} // namespace SepaSheet
