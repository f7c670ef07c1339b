/*
 * Fills form letters with member data and turns them into print jobs of A4 pages at 600 dpi.
 * Placeholders of the form #FIELD# are replaced field by field in replacementOrder, each taking
 * the formatting of the placeholder's first character, with text from fieldText. membersInRange
 * picks member slots by number from the table's current order and filter. Run::prepare makes one
 * filled document per member from an RTF round trip of the letter. Run::attach or attachLetter
 * then clones and paginates each document against a 600 dpi layout device and fills a shared Pages
 * list, which the job's draw callback reads by page number.
 */
#include "printing/FormLetter.h"

#include "contributions/ContributionClasses.h"
#include "core/Table.h"
#include "core/ValueText.h"
#include "printing/Canvas.h"
#include "printing/MemberChoice.h"
#include "printing/PrintJob.h"
#include "printing/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace FormLetter {

QStringList fieldList()
{
    // Sixteen fields in the order the editor offers them; replacementOrder holds the same sixteen
    // names in a different order.
    return {QStringLiteral("ID"),          QStringLiteral("Anrede"),        QStringLiteral("Vorname"),
            QStringLiteral("Nachname"),    QStringLiteral("Strasse"),       QStringLiteral("Land"),
            QStringLiteral("PLZ"),         QStringLiteral("Ort"),           QStringLiteral("Telefon1"),
            QStringLiteral("Telefon2"),    QStringLiteral("Telefax"),       QStringLiteral("eMail"),
            QStringLiteral("Betrag"),      QStringLiteral("EintrittDatum"), QStringLiteral("AustrittDatum"),
            QStringLiteral("Geburtsdatum")};
}

QStringList replacementOrder()
{
    return {QStringLiteral("Anrede"),        QStringLiteral("Vorname"),      QStringLiteral("Nachname"),
            QStringLiteral("Strasse"),       QStringLiteral("Land"),         QStringLiteral("PLZ"),
            QStringLiteral("Ort"),           QStringLiteral("ID"),           QStringLiteral("EintrittDatum"),
            QStringLiteral("AustrittDatum"), QStringLiteral("Geburtsdatum"), QStringLiteral("Telefon1"),
            QStringLiteral("Telefon2"),      QStringLiteral("Telefax"),      QStringLiteral("eMail"),
            QStringLiteral("Betrag")};
}

QString placeholder(const QString &field)
{
    // For example "Vorname" gives "#VORNAME#"; replace searches case-sensitively, so a letter must
    // carry the capitalised form.
    return QLatin1Char('#') + field.toUpper() + QLatin1Char('#');
}

int replace(QTextDocument &document, const QString &ph, const QString &value)
{
    // An empty placeholder gives 0 replacements without any search.
    if (ph.isEmpty())
        return 0;
    int count = 0;
    QTextCursor hit = document.find(ph, 0, QTextDocument::FindCaseSensitively);
    while (!hit.isNull()) {
        // the format of the placeholder's first character
        QTextCursor first(&document);
        // QTextCursor::charFormat reads the character just before the cursor, so position start +
        // 1 yields the format of the placeholder's first character, the '#'.
        first.setPosition(hit.selectionStart() + 1);
        const QTextCharFormat format = first.charFormat();
        // Inserting over the selection removes the placeholder and leaves hit just after the
        // inserted value.
        hit.insertText(value, format);
        ++count;
        // The next search starts after the inserted value, so text already inserted is not
        // searched again.
        hit = document.find(ph, hit.position(), QTextDocument::FindCaseSensitively);
    }
    return count;
}

QString fieldText(const Table &members, int slot, const QString &field, const Table *classes)
{
    // A field the member table lacks gives empty text, so its placeholder is removed from the
    // letter.
    const int f = members.fieldIndex(field);
    if (f < 0)
        return QString();
    const Value v = members.record(slot).value(f);
    // Betrag is not shown as stored: the member's value is taken as a class name and looked up in
    // the classes table, and that class's amount is shown as money; no classes table or no
    // matching class gives empty text.
    if (field == QLatin1String("Betrag")) {
        if (!classes)
            return QString();
        const auto amount = ContributionClasses::amountOf(*classes, v.toText());
        return amount ? ValueText::display(Value::money(*amount)) : QString();
    }
    return ValueText::display(v);
}

void fill(QTextDocument &document, const Table &members, int slot, const Table *classes)
{
    // Each field is replaced throughout the whole document before the next field in
    // replacementOrder.
    for (const QString &field : replacementOrder())
        replace(document, placeholder(field), fieldText(members, slot, field, classes));
}

std::vector<int> membersInRange(const Table &members, int from, int to)
{
    // Swapping makes from 10, to 3 select the same numbers as 3 to 10.
    if (from > to)
        std::swap(from, to);
    RecordView view(members);
    MemberChoice::followSelection(view, members);
    const int fId = members.fieldIndex(u"ID");
    std::vector<int> out;
    for (int i = 0; i < view.count(); ++i) {
        const RecordRef r = view.record(i);
        // Members without a number are skipped; the result holds table slots in the view's order,
        // not member numbers.
        if (r.isNull(fId))
            continue;
        const qint64 id = r.number(fId);
        if (id >= from && id <= to)
            out.push_back(view.slot(i));
    }
    return out;
}

// --- pages -----------------------------------------------------------------------

namespace {

// A4 at 600 dpi: 25 mm left, 20 mm right, top and bottom.
const QSize kPage(4961, 7016);
constexpr int kLeft = 591, kRight = 472, kTop = 472, kBottom = 472;

// The device letters are laid out for: point sizes become 600 dpi pixels.
QPaintDevice *layoutDevice()
{
    // Made once and shared by every paginated letter: a 1x1 image whose dots-per-metre setting
    // gives the layout its resolution.
    static QImage device = []() {
        QImage image(1, 1, QImage::Format_RGB32);
        // Dots per inch over 0.0254 gives dots per metre, rounded; at 600 dpi that is 23622.
        const int dpm = int(PrintJob::kDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

// A letter's own laid-out copy with its page count; the document is owned here so the print
// callback can draw from it later.
struct Paged
{
    std::unique_ptr<QTextDocument> document;
    int pages = 1;
};

// A copy laid out on the sheet's body; indents, kept in points, become pixels.
Paged paginate(const QTextDocument &letter)
{
    Paged p;
    // The clone is what gets laid out and reformatted, so the caller's letter keeps its formats
    // and layout.
    p.document.reset(letter.clone());
    QTextDocument &d = *p.document;
    d.setUndoRedoEnabled(false);
    d.documentLayout()->setPaintDevice(layoutDevice());
    // No document margin: drawPage adds the page margins by translating instead.
    d.setDocumentMargin(0);
    // Point values times 600 / 72 become pixels; a 36 pt left margin becomes 300 pixels.
    const double scale = PrintJob::kDpi / 72.0;
    QTextCursor cursor(&d);
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        f.setLeftMargin(f.leftMargin() * scale);
        f.setRightMargin(f.rightMargin() * scale);
        f.setTextIndent(f.textIndent() * scale);
        cursor.setPosition(b.position());
        cursor.setBlockFormat(f);
    }
    // The body is 4961 - 591 - 472 = 3898 by 7016 - 472 - 472 = 6072 pixels, and each document
    // page is one such body.
    d.setPageSize(QSizeF(kPage.width() - kLeft - kRight, kPage.height() - kTop - kBottom));
    // An empty document still counts as one page.
    p.pages = std::max(1, d.pageCount());
    return p;
}

void drawPage(const QTextDocument &d, int pageInDocument, Canvas &canvas)
{
    QPainter *painter = canvas.painter();
    if (!painter)
        return;
    const QSizeF body = d.pageSize();
    // Document page n is the band from n * height to (n + 1) * height of the continuous layout;
    // page 1 starts at y 6072.
    const QRectF clip(0, pageInDocument * body.height(), body.width(), body.height());
    painter->save();
    // Shifting by kTop - clip.top() moves that band to the top margin and kLeft sets the left
    // margin, while the clip keeps lines of neighbouring pages off this sheet.
    painter->translate(kLeft, kTop - clip.top());
    painter->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    // Text without a colour of its own prints black.
    context.palette.setColor(QPalette::Text, Qt::black);
    d.documentLayout()->draw(painter, context);
    painter->restore();
}

// All pages of a job in print order: each entry names a letter in letters and a page within it, so
// job page k is pages[k - 1].
struct Pages
{
    std::vector<Paged> letters;
    std::vector<std::pair<int, int>> pages; // letter, page within it
};

void attachPages(PrintJob &job, std::shared_ptr<Pages> pages)
{
    job.setOrientation(PrintJob::Orientation::Portrait);
    // The job is given at least one page, even when no page exists.
    job.setPageCount(std::max<int>(1, int(pages->pages.size())));
    // The callback holds the Pages by shared_ptr, so the paginated documents live as long as the
    // callback does.
    job.onDraw = [&job, pages](int page, Canvas &canvas) {
        // Reaching the last listed page stops the job; that page is still drawn below.
        if (page >= int(pages->pages.size()))
            job.stop();
        // Job pages count from 1; a page outside 1 to size draws nothing.
        if (page < 1 || page > int(pages->pages.size()))
            return;
        const auto [letter, inLetter] = pages->pages[size_t(page - 1)];
        drawPage(*pages->letters[size_t(letter)].document, inLetter, canvas);
    };
}

} // namespace

void attachLetter(PrintJob &job, const QTextDocument &letter)
{
    auto pages = std::make_shared<Pages>();
    pages->letters.push_back(paginate(letter));
    // The single letter is letter 0 with its pages 0 to n - 1.
    for (int j = 0; j < pages->letters[0].pages; ++j)
        pages->pages.emplace_back(0, j);
    attachPages(job, pages);
}

bool Run::prepare(const QTextDocument &letter, const Table &members, const std::vector<int> &memberSlots,
                  const Table *classes, QString *error)
{
    // A failed run keeps no letters from an earlier run.
    m_letters.clear();
    QTemporaryDir dir;
    // The work file lies in a folder that is deleted with dir on return; if the folder could not
    // be made, the path is empty and the write error follows.
    const QString work = dir.isValid() ? dir.filePath(QStringLiteral("temp")) : QString();
    QFile out(work);
    // Failing to open, write or flush all give the same write message.
    if (work.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(Rtf::write(letter)) < 0 || !out.flush()) {
        if (error)
            *error = QStringLiteral("Die Arbeitsdatei des Serienbriefs kann nicht geschrieben werden.");
        return false;
    }
    out.close();
    for (const int slot : memberSlots) {
        // The file is read again for each member, so every letter starts from the same saved RTF
        // and never from an already filled copy.
        QFile in(work);
        if (!in.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Die Arbeitsdatei des Serienbriefs kann nicht gelesen werden.");
            m_letters.clear();
            return false;
        }
        auto copy = std::make_unique<QTextDocument>();
        // The copy takes the letter's default font before Rtf::read fills it.
        copy->setDefaultFont(letter.defaultFont());
        // error is passed to Rtf::read; a failed read drops every letter made so far.
        if (!Rtf::read(in.readAll(), copy.get(), error)) {
            m_letters.clear();
            return false;
        }
        fill(*copy, members, slot, classes);
        m_letters.push_back(std::move(copy));
    }
    return true; // the temporary folder goes with dir
}

void Run::attach(PrintJob &job)
{
    auto pages = std::make_shared<Pages>();
    // Letters keep the order of memberSlots, and each starts on a new page because each is
    // paginated on its own; letters of 2 and 1 pages give (0,0), (0,1), (1,0).
    for (const auto &letter : m_letters) {
        pages->letters.push_back(paginate(*letter));
        const int n = pages->letters.back().pages;
        for (int j = 0; j < n; ++j)
            pages->pages.emplace_back(int(pages->letters.size()) - 1, j);
    }
    attachPages(job, pages);
}

} // namespace FormLetter
