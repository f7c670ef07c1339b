// The member and booking grids: their columns, widths, order and context menus.
#include "ui/TMainForm.h"

#include "bookkeeping/BookingRules.h"
#include "core/ColumnWidths.h"
#include "core/MemberColumns.h"
#include "core/Prompts.h"
#include "core/SettingsStore.h"
#include "core/TDataModule1.h"
#include "members/MemberRules.h"
#include "ui/DataGrid.h"
#include "ui/TableModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>

namespace {

// Turns per-column character counts into pixel widths for the booking grid: each count times the
// font's average character width, plus 8 pixels, capped at 260. With an average width of 7, Datum
// gets 12*7+8 = 92, while a 60-character text column would give 428 and is capped at 260.
std::vector<int> bookingDesignWidths(const QFontMetrics &fm)
{
    // display widths in characters: Nr. 6, Datum 12, texts 60, E/A 10, Betrag 12
    const int chars[] = {6, 12, 60, 60, 10, 12, 60, 60};
    std::vector<int> w;
    for (int c : chars)
        w.push_back(std::min(c * fm.averageCharWidth() + 8, 260));
    return w;
}

} // namespace

// Each grid gets its own width prefix ("BreiteMain", "BreiteMainB"), which widthGrids later
// matches by name. The menus must already exist, because the "Bearbeiten" actions looked up here
// through action() are dereferenced without a null check.
void TMainForm::buildGrids(TDataModule1 &dm)
{
    m_memberGrid = new DataGrid(*dm.members(), MemberColumns::fields(), m_columns.titles(),
                                QStringLiteral("BreiteMain"), DataGrid::memberDesignWidths(fontMetrics()), m_tabs);
    m_memberGrid->setObjectName(QStringLiteral("DBGrid1"));
    m_bookingGrid = new DataGrid(*dm.bookings(), MemberColumns::bookingFields(), MemberColumns::bookingTitles(),
                                 QStringLiteral("BreiteMainB"), bookingDesignWidths(fontMetrics()), m_tabs);
    m_bookingGrid->setObjectName(QStringLiteral("DBGrid2"));
    m_tabs->addTab(m_memberGrid, QStringLiteral("Mitglieder"));
    m_tabs->addTab(m_bookingGrid, QStringLiteral("Buchungen"));

    m_memberGrid->horizontalHeader()->setSectionsClickable(true);
    m_memberGrid->horizontalHeader()->setSortIndicatorShown(true);
    // Section -1 shows no arrow until a sort field is known. showSortIndicator later moves it to
    // the real column.
    m_memberGrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(m_memberGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainForm::onMemberTitleClicked);
    // Booking header clicks are off, so only the member grid can be re-sorted by clicking a title.
    m_bookingGrid->horizontalHeader()->setSectionsClickable(false);

    auto *memberMenu = new QMenu(m_memberGrid);
    memberMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *spalten = memberMenu->addAction(QStringLiteral("Spalten anpassen"));
    connect(spalten, &QAction::triggered, this, &TMainForm::onSpaltenAnpassen);
    memberMenu->addSeparator();
    QAction *bearbeiten = memberMenu->addAction(QStringLiteral("Mitglied bearbeiten"));
    QAction *menuBearbeiten = action(QStringLiteral("Mitglieder"), QStringLiteral("Bearbeiten"));
    // The context entry copies the menu entry's enabled state only once, here. Unlike the tool bar
    // buttons, it is not tied to QAction::changed.
    bearbeiten->setEnabled(menuBearbeiten->isEnabled());
    connect(bearbeiten, &QAction::triggered, menuBearbeiten, &QAction::trigger);
    QAction *loeschen = memberMenu->addAction(QStringLiteral("Mitglied löschen"));
    connect(loeschen, &QAction::triggered, this, &TMainForm::onMitgliedLoeschen);
    m_memberGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport and not from the grid itself.
    connect(m_memberGrid, &QWidget::customContextMenuRequested, this,
            [this, memberMenu](const QPoint &p) { memberMenu->popup(m_memberGrid->viewport()->mapToGlobal(p)); });
    // Activating a record runs the same action as the menu's "Bearbeiten" entry.
    connect(m_memberGrid, &DataGrid::recordActivated, menuBearbeiten, &QAction::trigger);

    auto *bookingMenu = new QMenu(m_bookingGrid);
    bookingMenu->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *bBearbeiten = bookingMenu->addAction(QStringLiteral("Buchung bearbeiten"));
    QAction *menuBBearbeiten = action(QStringLiteral("Buchungen"), QStringLiteral("Bearbeiten"));
    bBearbeiten->setEnabled(menuBBearbeiten->isEnabled());
    connect(bBearbeiten, &QAction::triggered, menuBBearbeiten, &QAction::trigger);
    QAction *bLoeschen = bookingMenu->addAction(QStringLiteral("Buchung löschen"));
    connect(bLoeschen, &QAction::triggered, this, &TMainForm::onBuchungLoeschen);
    m_bookingGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_bookingGrid, &QWidget::customContextMenuRequested, this,
            [this, bookingMenu](const QPoint &p) { bookingMenu->popup(m_bookingGrid->viewport()->mapToGlobal(p)); });
    connect(m_bookingGrid, &DataGrid::recordActivated, menuBBearbeiten, &QAction::trigger);
}

// Before buildGrids has run there are no grids to update. Booking titles are fixed; only the
// member titles and the visible-column mask come from m_columns.
void TMainForm::applyColumns()
{
    if (!m_memberGrid)
        return;
    m_memberGrid->setTitles(m_columns.titles());
    m_bookingGrid->setTitles(MemberColumns::bookingTitles());
    m_memberGrid->applyMask(m_columns.mask());
}

// The order of steps matters. Columns and mask are set first, so the member grid has its final
// columns before widths are restored and applied. The sort indicator comes after
// setIndexFieldNames, because it reads the sort back from the table.
void TMainForm::settingsRestored()
{
    if (!m_memberGrid)
        return;
    m_columns.SonstigesFelderSetzen(m_settings);
    m_columns.setMask(m_settings.spaltenMitglieder());
    applyColumns();
    ColumnWidths::restore(m_settings, widthGrids());
    applyGridWidths();
    // Booking rules may be absent and are checked first; member rules are used without a check.
    if (m_open.bookingRules)
        m_open.bookingRules->setLastBuchungsID(m_settings.lastBuchungsID());
    m_rules->setLastMitgliedsID(m_settings.lastMitgliedsID());
    m_dm->members()->setIndexFieldNames(m_settings.sort());
    showSortIndicator();
    if (m_open.restorePaymentMode)
        m_open.restorePaymentMode(m_settings.zahlungszeitraum());
}

// Grids in the order their widths are restored; the first width that cannot
// be read stops the restore for everything after it.
std::vector<GridWidths *> TMainForm::widthGrids()
{
    // These are the prefixes in restore order. A grid whose prefix is not listed is left out. A
    // prefix held by several grids yields all of them, in the order they were collected.
    static const char *const order[] = {
        "BreiteMain",          "BreiteJubi",    "BreiteMitgliederAuswerten", "BreiteBeitragssaum",
        "BreiteMainB",         "BreiteBuchung", "BreiteBuchungenAuswerten",  "BreiteAustritte",
        "BreiteSammelloeschen"};
    std::vector<GridWidths *> all;
    for (DataGrid *g : {m_memberGrid, m_bookingGrid}) {
        if (g)
            all.push_back(&g->widths());
    }
    // A kept grid whose window is not made yet contributes m_keptWidths[i] instead, so its widths
    // can be restored early. This needs m_keptWidths to have at least as many entries as
    // m_open.grids, matched by index.
    for (size_t i = 0; i < m_open.grids.size(); ++i) {
        DataGrid *g = m_open.grids[i].made();
        all.push_back(g ? &g->widths() : &m_keptWidths[i]);
    }
    std::vector<GridWidths *> out;
    for (const char *prefix : order) {
        for (GridWidths *w : all) {
            if (w->prefix == QLatin1String(prefix))
                out.push_back(w);
        }
    }
    return out;
}

// Only grids that already exist apply their widths; the kept widths of the others wait for
// keptGridMade. Unlike applyColumns, this does not check whether buildGrids has run.
void TMainForm::applyGridWidths()
{
    m_memberGrid->applyWidths();
    m_bookingGrid->applyWidths();
    for (const Actions::KeptGrid &g : m_open.grids) {
        if (DataGrid *grid = g.made())
            grid->applyWidths();
    }
}

// Copies kept widths onto a freshly made grid with the same prefix. A negative kept entry keeps
// the grid's default, and extra entries on either side are ignored. Kept {120,-1,80} over defaults
// {50,60,70,90} gives {120,60,80,90}.
void TMainForm::keptGridMade(DataGrid *grid)
{
    for (GridWidths &kept : m_keptWidths) {
        if (kept.prefix != grid->widthPrefix())
            continue;
        std::vector<int> &widths = grid->widths().widths;
        for (size_t c = 0; c < kept.widths.size() && c < widths.size(); ++c) {
            if (kept.widths[c] >= 0)
                widths[c] = kept.widths[c];
        }
        grid->applyWidths();
    }
}

void TMainForm::onMitgliedLoeschen()
{
    Table &t = *m_dm->members();
    // Nothing is deleted when the table is empty or has no current record.
    if (t.isEmpty() || t.recNo() < 0)
        return;
    // The prompt names the member by first and last name; declining leaves the record untouched.
    if (!m_prompts.confirm(QStringLiteral("Mitglied ") + t.asString(u"Vorname") + QLatin1Char(' ') +
                           t.asString(u"Nachname") + QStringLiteral(" wirklich löschen?")))
        return;
    t.deleteRecord();
}

void TMainForm::onBuchungLoeschen()
{
    Table &t = *m_dm->bookings();
    if (t.isEmpty() || t.recNo() < 0)
        return;
    if (!m_prompts.confirm(QStringLiteral("Buchung ") + t.asString(u"Buchungsnummer") + QLatin1Char(' ') +
                           t.asString(u"Buchungstext") + QStringLiteral(" wirklich löschen?")))
        return;
    t.deleteRecord();
}

void TMainForm::onMemberTitleClicked(int column)
{
    // A column without a field leaves the sort as it is. The arrow is still set again, because the
    // header toggles it by itself on every click.
    const QString field = m_memberGrid->tableModel()->fieldOfColumn(column);
    if (!field.isEmpty())
        m_dm->members()->setIndexFieldNames(field);
    showSortIndicator();
}

void TMainForm::showSortIndicator()
{
    // the header flips the arrow on each click; the order is always ascending
    const QString order = m_dm->members()->indexFieldNames();
    int column = -1;
    // The search is case-insensitive against the whole index string. When the sort has several
    // fields, or a field with no column, nothing matches and -1 hides the arrow.
    for (int c = 0; c < m_memberGrid->tableModel()->columnCount(); ++c) {
        if (m_memberGrid->tableModel()->fieldOfColumn(c).compare(order, Qt::CaseInsensitive) == 0) {
            column = c;
            break;
        }
    }
    m_memberGrid->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}
