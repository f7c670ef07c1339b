// The grid adapter: a well-behaved model, German formats, cursor and selection in step.
#include "TableFixture.h"
#include "ui/DataGrid.h"
#include "ui/TableModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

TEST(Grid, ModelFollowsTheTableAndFormatsGerman)
{
    Table t;
    // fillSmallMembers gives five rows, as the first count check shows.
    fillSmallMembers(t);
    // Field names and column titles are passed apart, so header text can differ from the field
    // name.
    TableModel model(
        t, {QStringLiteral("ID"), QStringLiteral("EintrittDatum"), QStringLiteral("DTAUS"), QStringLiteral("Betrag")},
        {QStringLiteral("ID"), QStringLiteral("Eintrittsdatum"), QStringLiteral("DTAUS-Teilnahme"),
         QStringLiteral("Betrag")});
    // The tester watches the model for the rest of the test and aborts at the first broken model
    // rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("01.03.2017"));
    // A true boolean reads Wahr, while row 2's DTAUS cell reads empty.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("Wahr"));
    // Money gets a decimal comma and a euro sign, and a negative amount a leading minus.
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("12,50 €"));
    EXPECT_EQ(model.data(model.index(3, 3), Qt::DisplayRole).toString(), QStringLiteral("-3,25 €"));
    EXPECT_EQ(model.data(model.index(2, 2), Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Eintrittsdatum"));

    t.setIndexFieldNames(QStringLiteral("ID"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("1"));
    // The filter keeps three rows; the appended record with DTAUS true makes four, and deleting
    // the first makes three again.
    ASSERT_TRUE(t.setFilter(QStringLiteral("DTAUS = wahr")));
    t.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(t.append());
    t.setInteger(u"ID", 50);
    t.setBool(u"DTAUS", true);
    ASSERT_TRUE(t.post());
    EXPECT_EQ(model.rowCount(), 4);
    t.first();
    ASSERT_TRUE(t.deleteRecord());
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(Grid, SelectionAndCursorFollowEachOther)
{
    Table t;
    fillSmallMembers(t);
    t.setIndexFieldNames(QStringLiteral("ID"));
    DataGrid grid(t, {QStringLiteral("ID"), QStringLiteral("Nachname")},
                  {QStringLiteral("ID"), QStringLiteral("Nachname")}, QStringLiteral("BreiteTest"), {90, 120});
    grid.show();
    t.first();
    // Moving the table cursor moves the grid's current row with it.
    t.next();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    grid.selectRow(3);
    // Selecting a row moves the cursor the other way; recNo matches the grid row, which counts
    // from zero.
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_EQ(t.asInteger(u"ID"), 5);
    // Bit 0 keeps column 0 and the missing bit 1 hides column 1.
    grid.applyMask(0b01);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_FALSE(grid.isColumnHidden(0));
    // Hiding a column leaves its stored width unchanged.
    EXPECT_EQ(grid.widths().widths, std::vector<int>({90, 120}));
}

TEST(Grid, DefaultWidthsMakeRoomForTheTitles)
{
    Table t;
    fillSmallMembers(t);
    const QStringList titles = {QStringLiteral("ID"), QStringLiteral("DTAUS-Teilnahme"), QStringLiteral("Nachname")};
    DataGrid grid(t, {QStringLiteral("ID"), QStringLiteral("DTAUS"), QStringLiteral("Nachname")}, titles,
                  QStringLiteral("BreiteTest"), {40, 40, 300});
    grid.show();
    QHeaderView *header = grid.horizontalHeader();
    header->setSortIndicatorShown(true);
    const int textWidth = header->fontMetrics().horizontalAdvance(titles.at(1));
    // The default 40 is too narrow for the title, so the column grows to at least the text width
    // plus 16 and the header's size hint, which counts the sort arrow shown above.
    EXPECT_GE(grid.columnWidth(1), textWidth + 16);
    EXPECT_GE(grid.columnWidth(1), header->sectionSizeHint(1)); // title and sort arrow
    EXPECT_EQ(grid.columnWidth(2), 300); // wide enough already: as designed
    // widths() reports the grown width, not the default that was passed in.
    EXPECT_EQ(grid.widths().widths.at(1), grid.columnWidth(1));

    // a longer title widens a column still at its default, not one the user has set
    grid.setColumnWidth(0, 70);
    const QString longer = QStringLiteral("Teilnahme am Lastschriftverfahren");
    grid.setTitles({longer, longer, QStringLiteral("Nachname")});
    // Column 0 keeps the user's 70 though its new title is longer.
    EXPECT_EQ(grid.columnWidth(0), 70);
    EXPECT_GE(grid.columnWidth(1), header->fontMetrics().horizontalAdvance(longer) + 16);
    EXPECT_EQ(grid.widths().widths.at(1), grid.columnWidth(1));
}

TEST(Grid, AClickWhileEditingGoesToTheClickedRecordThoughThePostReorders)
{
    Table t;
    fillSmallMembers(t);
    t.setIndexFieldNames(QStringLiteral("Nachname")); // Ähler, Meier, mülheim, Müller, Schmidt
    DataGrid grid(t, {QStringLiteral("ID"), QStringLiteral("Nachname")},
                  {QStringLiteral("ID"), QStringLiteral("Nachname")}, QStringLiteral("BreiteTest"), {40, 120});
    grid.resize(400, 300);
    grid.show();
    struct Case
    {
        bool doubleClick;
        int clickedRow;
        int expectedId;
    } cases[] = {{false, 1, 1}, {true, 2, 3}}; // the second starts on Meier: Meier, mülheim, Müller, ...
    for (const Case &c : cases) {
        SCOPED_TRACE(c.doubleClick);
        t.first();
        // Renaming the first record moves it to the end on posting, so every row below it moves up
        // by one.
        ASSERT_TRUE(t.edit());
        t.setString(u"Nachname",
                    QStringLiteral("Zander") + QString::number(c.clickedRow)); // moves to the end on posting
        // The cell centre is taken before the click while the rows still hold their order from
        // before the post; the click must land on the record that was under the mouse, not the one
        // that takes that row afterwards.
        const QPoint at = grid.visualRect(grid.model()->index(c.clickedRow, 1)).center();
        if (c.doubleClick)
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        // The click ends the edit by posting it.
        EXPECT_EQ(t.state(), Table::State::Browse);
        EXPECT_EQ(t.asInteger(u"ID"), c.expectedId);
        EXPECT_EQ(grid.currentIndex().row(), t.recNo());
    }
}

TEST(Grid, TheModelHearsOfAChangeBeforeItAndOfTheNewRecordAfterIt)
{
    Table t;
    fillSmallMembers(t);
    TableModel model(t, {QStringLiteral("ID")}, {QStringLiteral("ID")});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Each entry notes the signal and the record count at that moment, so the log shows whether
    // the model heard before or after the change.
    QStringList log;
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset,
                     [&]() { log << QStringLiteral("vorher %1").arg(t.recordCount()); });
    QObject::connect(&model, &QAbstractItemModel::modelReset,
                     [&]() { log << QStringLiteral("nachher %1").arg(t.recordCount()); });
    QObject::connect(&t, &Table::currentChanged, [&](int) { log << QStringLiteral("aktuell"); });
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QStringList expected;
    } cases[] = {
        {"filter on",
         [&] {
             ASSERT_TRUE(t.setFilter(QStringLiteral("DTAUS = wahr")));
             t.setFiltered(true);
         },
         {"vorher 5", "nachher 3", "aktuell"}},
        {"other filter",
         [&] { ASSERT_TRUE(t.setFilter(QStringLiteral("DTAUS = falsch"))); },
         {"vorher 3", "nachher 1", "aktuell"}},
        {"case switch", [&] { t.setFilterCaseInsensitive(true); }, {"vorher 1", "nachher 1", "aktuell"}},
        {"filter off", [&] { t.setFiltered(false); }, {"vorher 1", "nachher 5", "aktuell"}},
        {"order", [&] { t.setIndexFieldNames(QStringLiteral("ID")); }, {"vorher 5", "nachher 5", "aktuell"}},
        {"post",
         [&] {
             ASSERT_TRUE(t.append());
             t.setInteger(u"ID", 50);
             ASSERT_TRUE(t.post());
         },
         {"vorher 5", "nachher 6", "aktuell"}},
        {"delete", [&] { ASSERT_TRUE(t.deleteRecord()); }, {"vorher 6", "nachher 5", "aktuell"}},
    };
    // The log is cleared for each case, but the cases run in order and build on each other, so
    // each starts from the count the previous one left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        c.change();
        EXPECT_EQ(log, c.expected);
    }
}
