/*
 * A rich-text letter editor with a menu bar, a formatting toolbar, an indent ruler and a list of
 * form-letter fields. Formatting commands go through mergeFormat to the selection and to the
 * editor's current format. Cursor and format signals come back through showCharFormat and
 * showBlockFormat, which update the toolbar, the alignment actions and the ruler. Files are read
 * and written as RTF through Rtf; m_name holds either the no-name marker or an absolute path.
 * askToSave is asked before new, open and closing drop changes, while printing and the form-letter
 * callback only receive the current document.
 */
#include "ui/TTextNeuF.h"

#include "core/Prompts.h"
#include "printing/FormLetter.h"
#include "printing/PrintJob.h"
#include "printing/Printers.h"
#include "printing/Rtf.h"
#include "ui/Manual.h"
#include "ui/PrintPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The ruler over the text: marks for the first-line, left and right indent of
// the current paragraph, in points from the text's edges, moved with the mouse.
class IndentRuler : public QWidget
{
public:
    explicit IndentRuler(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Lineal"));
        setFixedHeight(24);
        // With tracking off, move events arrive only while a button is held, which is the only
        // time a drag can be active.
        setMouseTracking(false);
    }

    // Called on each drag step with the new first-line, left and right indents; it may be left
    // unset.
    std::function<void(double first, double left, double right)> changed;

    // Only stores the values and repaints, without calling changed, so feeding the block format
    // back in cannot start a loop.
    void setIndents(double first, double left, double right)
    {
        m_first = first;
        m_left = left;
        m_right = right;
        update();
    }
    // The width of the text the marks refer to.
    void setTextWidth(int w)
    {
        // Kept at least 1 so the drag clamp in mouseMoveEvent always has a non-empty range.
        m_width = std::max(1, w);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setPen(palette().text().color());
        const int base = height() - 8;
        // a tick every centimetre (28.35 pt), a longer one every fifth
        for (int i = 0; kOrigin + i * 28.35 < width(); ++i) {
            // Each tick is rounded from its exact multiple so rounding does not add up: tick 10
            // lies at 8 + lround(283.5) = 292.
            const int x = kOrigin + int(std::lround(i * 28.35));
            p.drawLine(x, base, x, base - (i % 5 == 0 ? 8 : 4));
        }
        p.setBrush(palette().text());
        // The first-line mark hangs from the top, placed at left + first because that indent is
        // relative to the left indent. The left and right marks point up from the bottom.
        mark(p, kOrigin + m_left + m_first, 0, true);
        mark(p, kOrigin + m_left, height() - 1, false);
        mark(p, kOrigin + m_width - m_right, height() - 1, false);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        // x is measured from the text's left edge. A press in the upper half can only grab the
        // first-line mark, and one in the lower half grabs the left or right mark within 6 px; the
        // left mark is tested first when both are close.
        const double x = e->position().x() - kOrigin;
        const bool top = e->position().y() < height() / 2.0;
        const double firstX = m_left + m_first, rightX = m_width - m_right;
        m_drag = None;
        if (top && std::abs(x - firstX) <= 6)
            m_drag = First;
        else if (!top && std::abs(x - m_left) <= 6)
            m_drag = Left;
        else if (!top && std::abs(x - rightX) <= 6)
            m_drag = Right;
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (m_drag == None)
            return;
        // Clamped to the text width so no mark can be dragged past either edge.
        const double x = std::clamp(e->position().x() - kOrigin, 0.0, double(m_width));
        if (m_drag == First)
            m_first = x - m_left;
        else if (m_drag == Left)
            m_left = std::min(x, m_width - m_right - 10);
        else
            m_right = std::max(0.0, m_width - std::max(x, m_left + 10));
        update();
        if (changed)
            changed(m_first, m_left, m_right);
    }

    void mouseReleaseEvent(QMouseEvent *) override { m_drag = None; }

private:
    static constexpr int kOrigin = 8;
    enum Drag { None, First, Left, Right };

    static void mark(QPainter &p, double x, int y, bool down)
    {
        // A triangle 10 wide whose tip lies 6 px below y when down is true and 6 px above it
        // otherwise.
        const int dy = down ? 6 : -6;
        const QPointF pts[3] = {QPointF(x - 5, y), QPointF(x + 5, y), QPointF(x, y + dy)};
        p.drawPolygon(pts, 3);
    }

    double m_first = 0, m_left = 0, m_right = 0;
    int m_width = 400;
    Drag m_drag = None;
};

namespace {

QString noName()
{
    // This string is both the title of an unsaved document and the marker in m_name; comparing
    // with it decides whether Save must first ask for a file name.
    return QStringLiteral("ohne Namen");
}

QAction *entry(QMenu *menu, const QString &text, QObject *owner, const std::function<void()> &run,
               const QKeySequence &keys = QKeySequence())
{
    QAction *a = menu->addAction(text);
    // Object names such as "Datei/Neu" give each action a name built from its menu and its text.
    a->setObjectName(menu->title() + QLatin1Char('/') + text);
    if (!keys.isEmpty())
        a->setShortcut(keys);
    QObject::connect(a, &QAction::triggered, owner, [run]() { run(); });
    return a;
}

} // namespace

TTextNeuF::TTextNeuF(Prompts &prompts, QWidget *parent) : QDialog(parent), m_prompts(prompts), m_name(noName())
{
    setObjectName(QStringLiteral("TextNeuF"));
    setWindowTitle(noName());

    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("RichEdit1"));
    // With tabChangesFocus off, Tab inserts a tab character into the letter instead of leaving the
    // editor.
    m_edit->setAcceptRichText(true);
    m_edit->setTabChangesFocus(false);
    m_ruler = new IndentRuler(this);

    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("LBSerienbrieffelder"));
    m_fields->addItems(FormLetter::fieldList());
    m_fields->setMaximumWidth(150);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    buildMenus(layout);
    buildToolBar(layout);
    auto *body = new QHBoxLayout;
    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(0);
    textColumn->addWidget(m_ruler);
    textColumn->addWidget(m_edit, 1);
    body->addLayout(textColumn, 1);
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->addWidget(new QLabel(QStringLiteral("Serienbrieffelder:"), this));
    fieldColumn->addWidget(m_fields, 1);
    body->addLayout(fieldColumn);
    layout->addLayout(body, 1);

    // Both a click and keyboard activation insert the field at the cursor.
    connect(m_fields, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { insertField(item->text()); });
    connect(m_fields, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { insertField(item->text()); });
    // Format changes refresh the toolbar; cursor moves refresh the alignment checks and the ruler.
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &TTextNeuF::showCharFormat);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &TTextNeuF::showBlockFormat);
    m_ruler->changed = [this](double first, double left, double right) { setIndents(first, left, right); };

    // Called here so the toolbar and ruler show a blank document before the first showing.
    startEmpty();
    resize(900, 650);
}

TTextNeuF::~TTextNeuF() = default;

void TTextNeuF::buildMenus(QLayout *layout)
{
    auto *bar = new QMenuBar(this);
    // setMenuBar places the bar above the layout's other contents.
    layout->setMenuBar(bar);

    QMenu *datei = bar->addMenu(QStringLiteral("Datei"));
    entry(
        datei, QStringLiteral("Neu"), this, [this]() { fileNew(); }, QKeySequence::New);
    entry(
        datei, QStringLiteral("Öffnen..."), this, [this]() { fileOpen(); }, QKeySequence::Open);
    entry(
        datei, QStringLiteral("Speichern"), this, [this]() { fileSave(); }, QKeySequence::Save);
    entry(datei, QStringLiteral("Speichern als ..."), this, [this]() { fileSaveAs(); });
    datei->addSeparator();
    entry(
        datei, QStringLiteral("Drucken"), this, [this]() { filePrint(); }, QKeySequence::Print);
    entry(datei, QStringLiteral("Drucker einrichten ..."), this, [this]() {
        QPrinter printer;
        Printers::prepare(printer);
        QPrintDialog dialog(&printer, this);
        dialog.exec();
    });
    datei->addSeparator();
    entry(datei, QStringLiteral("Beenden"), this, [this]() { reject(); });

    QMenu *bearbeiten = bar->addMenu(QStringLiteral("Bearbeiten"));
    entry(
        bearbeiten, QStringLiteral("Ausschneiden"), this, [this]() { m_edit->cut(); }, QKeySequence::Cut);
    entry(
        bearbeiten, QStringLiteral("Kopieren"), this, [this]() { m_edit->copy(); }, QKeySequence::Copy);
    entry(
        bearbeiten, QStringLiteral("Einfügen"), this, [this]() { m_edit->paste(); }, QKeySequence::Paste);
    entry(bearbeiten, QStringLiteral("Löschen"), this, [this]() { m_edit->textCursor().removeSelectedText(); });
    entry(
        bearbeiten, QStringLiteral("Alles auswählen"), this, [this]() { m_edit->selectAll(); },
        QKeySequence::SelectAll);

    QMenu *zeichen = bar->addMenu(QStringLiteral("Zeichen"));
    // The group makes the three alignment actions exclusive, so checking one unchecks the others.
    auto *alignments = new QActionGroup(this);
    m_left = entry(zeichen, QStringLiteral("Links"), this, [this]() { setAlignment(Qt::AlignLeft); });
    m_right = entry(zeichen, QStringLiteral("Rechts"), this, [this]() { setAlignment(Qt::AlignRight); });
    m_center = entry(zeichen, QStringLiteral("Zentriert"), this, [this]() { setAlignment(Qt::AlignHCenter); });
    // m_left, m_center and m_right are also put on the toolbar, so buildMenus must run before
    // buildToolBar.
    for (QAction *a : {m_left, m_right, m_center}) {
        a->setCheckable(true);
        alignments->addAction(a);
    }
    m_left->setChecked(true);
    zeichen->addSeparator();
    // The action is made checkable only after entry creates it, but before anything can trigger
    // it.
    m_wrap = entry(zeichen, QStringLiteral("Zeilenumbruch"), this, [this]() {
        m_edit->setLineWrapMode(m_wrap->isChecked() ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    });
    m_wrap->setCheckable(true);
    m_wrap->setChecked(true);
    entry(zeichen, QStringLiteral("Font ..."), this, [this]() {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, m_edit->currentFont(), this, QStringLiteral("Schriftart"));
        if (!ok)
            return;
        QTextCharFormat f;
        // FontPropertiesSpecifiedOnly merges only the properties the font dialog set.
        f.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
        mergeFormat(f);
    });

    QMenu *serienbrief = bar->addMenu(QStringLiteral("Serienbrief"));
    entry(serienbrief, QStringLiteral("Ersten Brief drucken"), this, [this]() { firstLetter(); });
    entry(serienbrief, QStringLiteral("Alle Briefe drucken"), this, [this]() { allLetters(); });

    QMenu *hilfe = bar->addMenu(QStringLiteral("Hilfe"));
    // All three help entries open the same manual.
    for (const char *e : {"Die Menüleiste", "Text eingeben", "Serienbriefe"})
        entry(hilfe, QString::fromUtf8(e), this, [this]() { openManual(m_prompts); });
}

void TTextNeuF::buildToolBar(QLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    m_fontName = new QComboBox(bar);
    m_fontName->setObjectName(QStringLiteral("CBSchriftart"));
    m_fontName->setEditable(true);
    // NoInsert keeps typed text out of the list, while textActivated still reports it.
    m_fontName->setInsertPolicy(QComboBox::NoInsert);
    m_fontName->setMinimumContentsLength(18);
    bar->addWidget(m_fontName);
    m_fontSize = new QComboBox(bar);
    m_fontSize->setObjectName(QStringLiteral("CBSchriftgroesse"));
    m_fontSize->setEditable(true);
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_fontSize->addItem(QString::number(s));
    bar->addWidget(m_fontSize);
    bar->addSeparator();

    // The lambda captures bar by reference and is only used inside this function.
    const auto toggle = [&](const QString &text, const char *name, const QKeySequence &keys) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        a->setShortcut(keys);
        return a;
    };
    m_bold = toggle(QStringLiteral("Fett"), "Fett", QKeySequence::Bold);
    m_italic = toggle(QStringLiteral("Italic"), "Italic", QKeySequence::Italic);
    m_underline = toggle(QStringLiteral("Unterstreichen"), "Unterstreichen", QKeySequence::Underline);
    // The bold action's own caption is drawn in bold.
    QFont f = m_bold->font();
    f.setBold(true);
    m_bold->setFont(f);
    bar->addSeparator();
    // These are the same action objects as in the menu, so their checked state is shared.
    bar->addAction(m_left);
    bar->addAction(m_center);
    bar->addAction(m_right);

    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(fmt);
    });
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontItalic(on);
        mergeFormat(fmt);
    });
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat fmt;
        fmt.setFontUnderline(on);
        mergeFormat(fmt);
    });
    connect(m_fontName, &QComboBox::textActivated, this, [this](const QString &family) {
        if (family.isEmpty())
            return;
        QTextCharFormat fmt;
        fmt.setFontFamilies({family});
        mergeFormat(fmt);
    });
    connect(m_fontSize, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        // Parsed with the German locale to match showCharFormat, so "10,5" means 10.5; sizes
        // outside (0, 1638] are ignored.
        const double size = QLocale(QLocale::German).toDouble(text, &ok);
        if (!ok || size <= 0 || size > 1638)
            return;
        QTextCharFormat fmt;
        fmt.setFontPointSize(size);
        mergeFormat(fmt);
    });
}

QTextDocument *TTextNeuF::document() const
{
    return m_edit->document();
}

bool TTextNeuF::isModified() const
{
    return m_edit->document()->isModified();
}

void TTextNeuF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    // m_updating is raised while the font list is refilled.
    m_updating = true;
    m_fontName->clear();
    m_fontName->addItems(families);
    m_updating = false;
    // Every showing starts a new blank, unmodified letter.
    startEmpty();
}

void TTextNeuF::startEmpty()
{
    QTextDocument *doc = m_edit->document();
    doc->clear();
    // Arial 12 becomes both the document default and the current char format, so the first typed
    // text uses it and the toolbar shows it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(12);
    m_edit->setCurrentCharFormat(f);
    // Marked unmodified after the clear so a fresh document does not make askToSave ask.
    doc->setModified(false);
    setDocumentName(noName());
    showCharFormat(m_edit->currentCharFormat());
    showBlockFormat();
}

void TTextNeuF::setDocumentName(const QString &name)
{
    m_name = name;
    // The title shows only the file name: "/home/x/brief.rtf" gives "brief.rtf".
    setWindowTitle(name == noName() ? name : QFileInfo(name).fileName());
}

bool TTextNeuF::askToSave()
{
    if (!isModified())
        return true;
    switch (m_prompts.question(QStringLiteral("Änderungen speichern in %1?").arg(m_name))) {
    case Prompts::Answer::Yes:
        // Returning fileSave's result means a cancelled Save As or a failed write stops the caller
        // and keeps the changes.
        return fileSave();
    case Prompts::Answer::No:
        return true;
    case Prompts::Answer::Cancel:
        break;
    }
    return false;
}

void TTextNeuF::fileNew()
{
    if (askToSave())
        startEmpty();
}

bool TTextNeuF::fileOpen()
{
    // Asked before the file is chosen, so a cancelled question leaves the current document
    // untouched.
    if (!askToSave())
        return false;
    const QString path = m_prompts.openFileName(QStringLiteral("Öffnen"), QDir::homePath(),
                                                QStringLiteral("Richtext-Format (*.rtf);;Alle Dateien (*)"));
    if (path.isEmpty())
        return false;
    return openFile(path);
}

bool TTextNeuF::openFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompts.error(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray data = file.readAll();
    QString error;
    QTextDocument *doc = m_edit->document();
    if (!Rtf::read(data, doc, &error)) {
        m_prompts.error(QStringLiteral("„%1“: %2").arg(path, error));
        return false;
    }
    // After loading, the document counts as unmodified and its absolute path becomes the name, so
    // a later Save writes back there.
    doc->setModified(false);
    setDocumentName(QFileInfo(path).absoluteFilePath());
    m_edit->moveCursor(QTextCursor::Start);
    showCharFormat(m_edit->currentCharFormat());
    showBlockFormat();
    return true;
}

bool TTextNeuF::fileSave()
{
    if (m_name == noName())
        return fileSaveAs();
    return saveFile(m_name);
}

bool TTextNeuF::fileSaveAs()
{
    // An unsaved document starts the dialog in the home folder; otherwise it starts at the current
    // path.
    QString path =
        m_prompts.saveFileName(QStringLiteral("Speichern als"), m_name == noName() ? QDir::homePath() : m_name,
                               QStringLiteral("Richtext-Format (*.rtf);;Alle Files (*)"));
    if (path.isEmpty())
        return false;
    // ".rtf" is added only when there is no suffix: "brief" becomes "brief.rtf", while "brief.txt"
    // stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".rtf");
    return saveFile(path);
}

bool TTextNeuF::saveFile(const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    // Open, write and commit are tried in that order; the first failure stops the rest and its
    // errorString is shown.
    if (!file.open(QIODevice::WriteOnly) || file.write(Rtf::write(*m_edit->document())) < 0 || !file.commit()) {
        m_prompts.error(
            QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(path, file.errorString()));
        return false;
    }
    setDocumentName(QFileInfo(path).absoluteFilePath());
    m_edit->document()->setModified(false);
    return true;
}

void TTextNeuF::filePrint()
{
    PrintJob job;
    FormLetter::attachLetter(job, *m_edit->document());
    // The preview is titled with m_name and runs modally while job is still alive.
    PrintPreview preview(job, m_prompts, m_name, this);
    preview.exec();
}

void TTextNeuF::insertField(const QString &field)
{
    // insertText replaces any selected text with the field's placeholder.
    m_edit->textCursor().insertText(FormLetter::placeholder(field));
    m_edit->setFocus();
}

void TTextNeuF::firstLetter()
{
    // Does nothing while the callback is unset.
    if (printFormLetters)
        printFormLetters(*m_edit->document(), true);
}

void TTextNeuF::allLetters()
{
    if (printFormLetters)
        printFormLetters(*m_edit->document(), false);
}

void TTextNeuF::done(int result)
{
    // Closing through accept or reject passes here; Cancel returns before the base done, so the
    // editor stays open.
    if (!askToSave())
        return;
    QDialog::done(result);
}

void TTextNeuF::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = m_edit->textCursor();
    // Merged into the selection and into the editor's current format, so text typed next gets it
    // even when nothing is selected.
    cursor.mergeCharFormat(format);
    m_edit->mergeCurrentCharFormat(format);
    m_edit->setFocus();
}

void TTextNeuF::showCharFormat(const QTextCharFormat &format)
{
    // Calls made while m_updating is raised are ignored.
    if (m_updating)
        return;
    m_updating = true;
    const QFont font = format.font();
    const QStringList families = format.fontFamilies().toStringList();
    // A format with no family falls back to the document's default font.
    m_fontName->setCurrentText(families.isEmpty() ? m_edit->document()->defaultFont().family() : families.first());
    const double size =
        format.fontPointSize() > 0 ? format.fontPointSize() : m_edit->document()->defaultFont().pointSizeF();
    m_fontSize->setCurrentText(QLocale(QLocale::German).toString(size));
    // Weights from DemiBold upward show as bold.
    m_bold->setChecked(format.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
    m_updating = false;
}

void TTextNeuF::showBlockFormat()
{
    const QTextBlockFormat f = m_edit->textCursor().blockFormat();
    // Only the horizontal bits are kept and AlignAbsolute is dropped, so AlignRight|AlignAbsolute
    // counts as right; justified or anything else shows as left.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    if (a == Qt::AlignHCenter)
        m_center->setChecked(true);
    else if (a == Qt::AlignRight)
        m_right->setChecked(true);
    else
        m_left->setChecked(true);
    // The viewport width minus the margin on both sides: a 700 px viewport with margin 4 gives
    // 692.
    m_ruler->setTextWidth(m_edit->viewport()->width() - 2 * int(m_edit->document()->documentMargin()));
    m_ruler->setIndents(f.textIndent(), f.leftMargin(), f.rightMargin());
}

void TTextNeuF::setAlignment(Qt::Alignment alignment)
{
    m_edit->setAlignment(alignment);
    // Changing the alignment does not move the cursor, so this explicit call keeps the checks and
    // the ruler current.
    showBlockFormat();
}

void TTextNeuF::setIndents(double first, double left, double right)
{
    QTextCursor cursor = m_edit->textCursor();
    QTextBlockFormat f = cursor.blockFormat();
    // Indents are rounded to whole points and merged into every block the cursor's selection
    // touches; the ruler already shows the dragged values, so showBlockFormat is not called.
    f.setTextIndent(std::round(first));
    f.setLeftMargin(std::round(left));
    f.setRightMargin(std::round(right));
    cursor.mergeBlockFormat(f);
}
