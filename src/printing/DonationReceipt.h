#pragma once

#include <QDate>
#include <QSize>
#include <QString>

class Canvas;
class PrintJob;

// The German donation receipt (Zuwendungsbestätigung) for money or a
// non-cash donation: one page, drawn the same for every copy.
namespace DonationReceipt {

// The two kinds, named as the tabs of the window that prints them.
QString moneyCaption(); // "Geldzuwendungen/Mitgliedsbeitrag"
QString nonCashCaption(); // "Sachzuwendungen"

// The captions of the four non-cash tick boxes, also printed beside their boxes.
QString businessAssetsCaption();
QString privateAssetsCaption();
QString noOriginCaption();
QString documentsCaption();

// The amount spelled out digit by digit ("1.250,50" -> "eins*Punkt*zwei*
// fuenf*null*Komma*fuenf*null*"): each digit, comma or point gives its word and
// a "*"; the first other character ends the words.
QString amountInWords(const QString &amount);

struct Data
{
    // club ("Vereinsdaten")
    QString clubName, clubStreet, clubTown;
    QString finanzamt, steuernummer, bescheiddatum, gueltigAb, zweck;
    bool vorlaeufig = false;
    // donor
    QString donorName, donorStreet, donorTown;
    QString amount; // as typed
    QString date; // of the donation, as typed
    // kind
    bool nonCash = true;
    // money tab
    bool verzicht = false;
    bool nichtMitgliedsbeitrag = false;
    // non-cash tab
    QString description;
    bool businessAssets = false;
    bool privateAssets = false;
    bool noOrigin = false;
    bool documents = false;
    // the day of printing, after the club's town
    QDate printDate;
};

// A layout position (h, v) on a page of W x H printer pixels: the horizontal
// factor comes from the page height and the vertical one from the width, so
// that the layout (down to v = 4000) fills an A4 page.
int xOf(int h, QSize page);
int yOf(int v, QSize page);

// Draws the receipt on one page.
void draw(QSize page, Canvas &canvas, const Data &data);

// A print job of copies identical pages (1 to 20; anything else counts as 1).
void attach(PrintJob &job, const Data &data, int copies);

} // namespace DonationReceipt
