// The grid adapter: a well-behaved model, German formats, cursor and selection in step.
#include "TableFixture.h"
#include "ui/DataGrid.h"
#include "ui/TableModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

TEST(Grid, ModelFollowsTheTableAndFormatsGerman)
{
    Table t;
    fillSmallMembers(t);
    // The first list is the fields shown and the second is their headers, so a header may differ
    // from its field name.
    TableModel model(t, {QStringLiteral("ID"), QStringLiteral("EintrittDatum"), QStringLiteral("DTAUS"), QStringLiteral("Betrag")},
                     {QStringLiteral("ID"), QStringLiteral("Eintrittsdatum"), QStringLiteral("DTAUS-Teilnahme"), QStringLiteral("Betrag")});
    // In Fatal mode the tester aborts on any break of the model contract, including during the
    // table changes made later.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 5);
    // Dates show as dd.MM.yyyy, true flags as "Wahr" and money with a decimal comma and " €",
    // negative amounts with a leading minus.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("01.03.2017"));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("Wahr"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("12,50 €"));
    EXPECT_EQ(model.data(model.index(3, 3), Qt::DisplayRole).toString(), QStringLiteral("-3,25 €"));
    // A flag with no value shows as empty text.
    EXPECT_EQ(model.data(model.index(2, 2), Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Eintrittsdatum"));

    t.setIndexFieldNames(QStringLiteral("ID"));
    // Once the table is sorted by ID, the model's row 0 is member 1.
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("1"));
    ASSERT_TRUE(t.setFilter(QStringLiteral("DTAUS = wahr")));
    t.setFiltered(true);
    // With the filter on, only the flagged members are rows, and appends and deletes then change
    // the row count.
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
    DataGrid grid(t, {QStringLiteral("ID"), QStringLiteral("Nachname")}, {QStringLiteral("ID"), QStringLiteral("Nachname")},
                  QStringLiteral("BreiteTest"), {40, 120});
    grid.show();
    t.first();
    t.next();
    // Moving the table cursor moves the grid's current row.
    EXPECT_EQ(grid.currentIndex().row(), 1);
    grid.selectRow(3);
    // Selecting a row in the grid moves the table cursor to that record.
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_EQ(t.asInteger(u"ID"), 5);
    // Bit 0 stands for column 0, so mask 0b01 keeps the ID column and hides the surname column.
    grid.applyMask(0b01);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_FALSE(grid.isColumnHidden(0));
    // With nothing stored under "BreiteTest", the widths given to the grid are used.
    EXPECT_EQ(grid.widths().widths, std::vector<int>({40, 120}));
}
