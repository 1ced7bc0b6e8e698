/*
 * Checks how the choice of table columns and their widths moves between a settings menu, a table
 * and the filters kept in the workspace context. DesktopTableColumnState sits in the middle: it
 * takes its start from the stored filters, bind() connects it to the table and to a menu if there
 * is one, and later clicks and width changes are written back as text. The tests therefore fill
 * the context before they build the state. Some work on the menu alone, with a callback that hands
 * the reported keys back to it.
 */
#include "core/json.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/list/desktop_list_table_body.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_model.h"
#include "kit/table/table_column_resize_handle.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

using Filters = DesktopWorkspaceContextSnapshot::Filters;

// This order is the table's order, whatever order the keys are chosen in. The "actions" column is
// missing from optionalColumns, so it has no entry in the menu and stays visible.
const QList<DesktopTableColumn> pageColumns{
    DesktopTableColumn{.key = "name", .title = "项目名称", .minWidth = 160},
    DesktopTableColumn{.key = "client", .title = "客户", .minWidth = 120},
    DesktopTableColumn{.key = "amount", .title = "金额", .width = 120},
    DesktopTableColumn{.key = "remark", .title = "备注", .minWidth = 100},
    DesktopTableColumn{.key = "actions", .title = "操作", .width = 140},
};

// The menu's entries follow this order, and the tests pick them by number: 0 is name, 1 client, 2
// amount and 3 remark.
const QList<DesktopTableColumnState::Column> optionalColumns{
    {"name", "项目名称"}, {"client", "客户"}, {"amount", "金额"}, {"remark", "备注"}};

// "remark" is left out on purpose, so there is a column that starts hidden and can be switched on.
const QStringList defaultVisible{"name", "client", "amount"};

QStringList titles(const QList<DesktopTableColumn> &columns)
{
    QStringList result;
    for (const DesktopTableColumn &column : columns) {
        result.append(column.title);
    }
    return result;
}

// Fields left unset in the changes keep their values, so a later update of page or sorting does
// not lose these filters. Call it before building the state that should read them.
void seed(DesktopWorkspaceContextController &context, const Filters &filters)
{
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = filters;
    context.update(context.snapshot().copyWith(changes));
}

} // namespace

class TestDesktopColumnSettings final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuStaysOpenAndReportsEachClick();
    void secondClickRestoresTheFirstSet();
    void uncheckingTheLastColumnShowsTheStateView();
    void choiceAndWidthsAreWrittenToTheContext();
    void restoresFromTheContext_data();
    void restoresFromTheContext();
    void hiddenColumnsVariantAddsToTheDefaultHidden();
    void aListsOwnKeysHoldTheChoiceAndWidths();
    void hiddenColumnsKeepRowsWhole();

private:
    // Parent of the widgets a test makes, and so their owner. A test's local context and state are
    // destroyed when the test returns, while this window lives until cleanup(), so bound tables
    // and menus outlive their state.
    std::unique_ptr<QWidget> m_window;
};

// Runs once before all tests, so the widgets are built with the kit's theme already in place.
void TestDesktopColumnSettings::initTestCase()
{
    applyDesktopTheme(*qApp);
}

// Runs before each test and before each data row, which gives every one of them a new empty
// window.
void TestDesktopColumnSettings::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 600);
}

void TestDesktopColumnSettings::cleanup()
{
    m_window.reset();
    // Objects released with deleteLater() would otherwise wait for an event loop and could last
    // into the next test. The window goes first, so deletions posted while it is torn down are
    // handled here too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The menu is for several clicks in a row, so it closes on Escape and not on a choice. A report
// holds the full list of visible keys.
void TestDesktopColumnSettings::menuStaysOpenAndReportsEachClick()
{
    auto *layout = new QVBoxLayout(m_window.get());
    auto *settings = new DesktopColumnSettings;
    layout->addWidget(settings, 0, Qt::AlignLeft | Qt::AlignTop);
    settings->setColumns(optionalColumns);
    settings->setVisibleColumns(defaultVisible);
    QList<QStringList> reports;
    settings->setOnChanged([&](const QStringList &keys) {
        reports.append(keys);
        // The owner hands the keys back, and the next click starts from them: without client the
        // set is name and amount, and ticking remark then gives name, amount, remark.
        settings->setVisibleColumns(keys);
    });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(settings->button()->tooltipText(), QStringLiteral("列设置"));
    QCOMPARE(settings->button()->iconName(), QStringLiteral("view_column"));
    QTest::mouseClick(settings->button(), Qt::LeftButton);
    QTRY_VERIFY(settings->menu()->isOpen());
    // Opening puts the focus on the first entry. Entries are named after their column key, which
    // is how the two below are found.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("desktop-column-settings-name"));
    auto *client = settings->menu()->panel()->findChild<DesktopColumnSettingsEntry *>(
        QStringLiteral("desktop-column-settings-client"));
    auto *remark = settings->menu()->panel()->findChild<DesktopColumnSettingsEntry *>(
        QStringLiteral("desktop-column-settings-remark"));
    QVERIFY(client && remark);
    QVERIFY(client->isTicked());
    QVERIFY(!remark->isTicked());
    QTest::mouseClick(client, Qt::LeftButton);
    QTest::mouseClick(remark, Qt::LeftButton);
    QVERIFY(settings->menu()->isOpen());
    QCOMPARE(reports, (QList<QStringList>{{"name", "amount"}, {"name", "amount", "remark"}}));
    QVERIFY(!client->isTicked());
    QVERIFY(remark->isTicked());
    // Sent to whichever widget has the focus, as a real key press would be. After closing, the
    // focus must be back on the button so that keyboard users keep their place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!settings->menu()->isOpen());
    QCOMPARE(QApplication::focusWidget(), settings->button());
}

void TestDesktopColumnSettings::secondClickRestoresTheFirstSet()
{
    auto *settings = new DesktopColumnSettings(m_window.get());
    settings->setColumns(optionalColumns);
    settings->setVisibleColumns(defaultVisible);
    QStringList last;
    settings->setOnChanged([&](const QStringList &keys) {
        last = keys;
        settings->setVisibleColumns(keys);
    });
    // The entries can be used without opening the menu or showing the window.
    DesktopColumnSettingsEntry *name = settings->entries().at(0);
    name->click();
    QCOMPARE(last, (QStringList{"client", "amount"}));
    name->click();
    // The key comes back at the end; the table shows columns in the page's order anyway.
    QCOMPARE(last, (QStringList{"client", "amount", "name"}));
}

// Hiding the last optional column leaves a table with nothing but its actions, so the body shows a
// message in its place until a column is chosen again.
void TestDesktopColumnSettings::uncheckingTheLastColumnShowsTheStateView()
{
    DesktopWorkspaceContextController context;
    DesktopTableColumnState state(pageColumns, optionalColumns, {"name"}, &context);
    auto *table = new DesktopDataTable;
    auto *settings = new DesktopColumnSettings;
    auto *body = new DesktopListTableBody(QStringLiteral("项目列表"), settings, table, nullptr);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(body);
    state.bind(table, settings);
    // The state and the body don't know each other; this connection is what makes the body switch
    // views. A page that leaves it out would keep showing the bare table.
    connect(&state, &DesktopTableColumnState::visibleColumnsChanged, body,
            [&] { body->setColumnsEmpty(state.isEmpty()); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(titles(table->columns()), (QStringList{"项目名称", "操作"}));

    settings->entries().at(0)->click();
    QVERIFY(state.isEmpty());
    QVERIFY(body->isColumnsEmpty());
    QVERIFY(body->columnsEmptyView()->isVisible());
    QCOMPARE(body->columnsEmptyView()->message(), QStringLiteral("请选择要显示的列"));
    QVERIFY(!table->isVisible());
    QCOMPARE(context.snapshot().filters().value("visibleColumns"), QString());
    // value() gives an empty string for a missing key too, so this line is what proves that the
    // empty choice was stored. The difference matters on loading, where a missing key means the
    // default columns.
    QVERIFY(context.snapshot().filters().contains("visibleColumns"));

    // Entry 3 is "remark", which was not visible at the start: any column brings the table back,
    // not just the one that was hidden last.
    settings->entries().at(3)->click();
    QVERIFY(!body->isColumnsEmpty());
    QVERIFY(table->isVisible());
    QCOMPARE(titles(table->columns()), (QStringList{"备注", "操作"}));
}

// Writing columns must leave the rest of the context alone. The keyword, page and sort column are
// there to be kept, while the width of "gone", a column this page doesn't have, is there to be
// dropped.
void TestDesktopColumnSettings::choiceAndWidthsAreWrittenToTheContext()
{
    DesktopWorkspaceContextController context;
    seed(context, {{"keyword", "桥梁"}, {"columnWidth.gone", "99"}});
    DesktopWorkspaceContextSnapshot::Changes paging;
    paging.page = 3;
    paging.sortColumn = QStringLiteral("amount");
    context.update(context.snapshot().copyWith(paging));
    DesktopTableColumnState state(pageColumns, optionalColumns, defaultVisible, &context);
    auto *layout = new QVBoxLayout(m_window.get());
    auto *table = new DesktopDataTable;
    auto *settings = new DesktopColumnSettings;
    layout->addWidget(settings);
    layout->addWidget(table);
    state.bind(table, settings);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Created after the seeding and the binding, so it counts only the changes made by the click
    // and the resize.
    QSignalSpy notified(&context, &DesktopWorkspaceContextController::changed);

    settings->entries().at(1)->click();
    Filters filters = context.snapshot().filters();
    QCOMPARE(filters.value("visibleColumns"), QStringLiteral("name,amount"));
    QCOMPARE(filters.value("keyword"), QStringLiteral("桥梁"));
    QVERIFY(!filters.contains("columnWidth.gone"));
    QCOMPARE(context.snapshot().page(), 3);
    QCOMPARE(context.snapshot().sortColumn(), QStringLiteral("amount"));
    // The new choice and the removal of the stale width arrive as one change, so listeners are
    // told once.
    QCOMPARE(notified.count(), 1);

    auto *grip = table->findChild<TableColumnResizeHandle *>(QStringLiteral("desktop-column-resize-name"));
    QVERIFY(grip);
    // "name" has a minimum but no set width, so the test reads the current one instead of assuming
    // a number.
    const qreal before = grip->currentWidth();
    // One step adds 8 to the width. The stored text and the table's own width must both show it.
    grip->increase();
    filters = context.snapshot().filters();
    QCOMPARE(filters.value("columnWidth.name"), JsonText::formatDouble(before + 8));
    // Resizing "name" also stores the width of "amount", the 120 it was given in pageColumns.
    // Widths are written as decimal text, hence "120.0".
    QCOMPARE(filters.value("columnWidth.amount"), QStringLiteral("120.0"));
    QCOMPARE(filters.value("visibleColumns"), QStringLiteral("name,amount"));
    QCOMPARE(table->columnWidths().value("name"), before + 8);
    QCOMPARE(notified.count(), 2);
}

// A row gives the stored filters, the keys that should then be visible and the widths that should
// survive.
void TestDesktopColumnSettings::restoresFromTheContext_data()
{
    QTest::addColumn<Filters>("stored");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<DesktopDataTable::WidthMap>("widths");

    QTest::newRow("nothing stored") << Filters{} << defaultVisible << DesktopDataTable::WidthMap{};
    // Unknown keys are skipped and the stored order is kept, so "remark,deleted,name" becomes
    // remark, name.
    QTest::newRow("unknown keys dropped") << Filters{{"visibleColumns", "remark,deleted,name"}}
                                          << QStringList{"remark", "name"} << DesktopDataTable::WidthMap{};
    QTest::newRow("empty text gives no column")
        << Filters{{"visibleColumns", ""}} << QStringList{} << DesktopDataTable::WidthMap{};
    // A width may be stored for "actions" although it can't be hidden: widths are matched against
    // the page's columns, not the optional ones.
    QTest::newRow("good widths kept")
        << Filters{{"columnWidth.name", "180.5"}, {"columnWidth.actions", "200"}, {"columnWidth.gone", "90"}}
        << defaultVisible << DesktopDataTable::WidthMap{{"name", 180.5}, {"actions", 200}};
    // The first four texts are no number, zero, negative and not-a-number. The last, 30, is a
    // proper positive width and is dropped as well, so being above zero is not enough. The choice
    // of columns is unaffected by bad widths.
    QTest::newRow("bad widths dropped") << Filters{{"columnWidth.name", "abc"},
                                                   {"columnWidth.client", "0"},
                                                   {"columnWidth.amount", "-5"},
                                                   {"columnWidth.remark", "nan"},
                                                   {"columnWidth.actions", "30"}}
                                        << defaultVisible << DesktopDataTable::WidthMap{};
    QTest::newRow("infinite width dropped")
        << Filters{{"columnWidth.name", "inf"}} << defaultVisible << DesktopDataTable::WidthMap{};
}

void TestDesktopColumnSettings::restoresFromTheContext()
{
    QFETCH(Filters, stored);
    QFETCH(QStringList, visible);
    QFETCH(DesktopDataTable::WidthMap, widths);

    DesktopWorkspaceContextController context;
    seed(context, stored);
    DesktopTableColumnState state(pageColumns, optionalColumns, defaultVisible, &context);
    QCOMPARE(state.visibleKeys(), visible);
    QCOMPARE(state.columnWidths(), widths);
    auto *table = new DesktopDataTable(m_window.get());
    // The menu is optional, and a table alone can be bound. Binding must pass the restored widths
    // on, which the next line checks.
    state.bind(table, nullptr);
    QCOMPARE(table->columnWidths(), widths);
}

// In this mode the context holds what is hidden. "client" is hidden by the stored text and
// "remark" by default, which leaves name and amount.
void TestDesktopColumnSettings::hiddenColumnsVariantAddsToTheDefaultHidden()
{
    DesktopWorkspaceContextController context;
    seed(context, {{"hiddenColumns", "client,unknown"}});
    DesktopTableColumnState::Options options;
    options.storage = DesktopColumnStorage::HiddenColumns;
    DesktopTableColumnState state(pageColumns, optionalColumns, defaultVisible, &context, options);
    QCOMPARE(state.visibleKeys(), (QStringList{"name", "amount"}));
    state.setVisibleKeys({"name"});
    // What is written is every optional column that is not visible, in the order of
    // optionalColumns. The default-hidden "remark" is now written out, and the unknown key is
    // gone.
    QCOMPARE(context.snapshot().filters().value("hiddenColumns"), QStringLiteral("client,amount,remark"));
    QVERIFY(!context.snapshot().filters().contains("visibleColumns"));
}

// Several lists can share one context if each has its own choice key and width prefix. The seeded
// "columnWidth." and "stockWidth." entries stand for other lists and must be neither read nor
// cleaned up.
void TestDesktopColumnSettings::aListsOwnKeysHoldTheChoiceAndWidths()
{
    DesktopWorkspaceContextController context;
    seed(context, {{"ledgerColumns", "remark,unknown,name"},
                   {"ledgerWidth.name", "210"},
                   {"ledgerWidth.client", "abc"},
                   {"columnWidth.amount", "150"},
                   {"stockWidth.name", "99"}});
    DesktopTableColumnState::Options options;
    options.choiceKey = QStringLiteral("ledgerColumns");
    options.widthKeyPrefix = QStringLiteral("ledgerWidth.");
    options.noneValue = QStringLiteral("none");
    DesktopTableColumnState state(pageColumns, optionalColumns, defaultVisible, &context, options);
    QCOMPARE(state.visibleKeys(), (QStringList{"remark", "name"}));
    // Just one width is left: "abc" is not a number, and the other two widths don't start with
    // this list's prefix.
    QCOMPARE(state.columnWidths(), (DesktopDataTable::WidthMap{{"name", 210}}));

    // No column chosen is kept as "none", which reads back as no column.
    state.setVisibleKeys({});
    Filters filters = context.snapshot().filters();
    QCOMPARE(filters.value("ledgerColumns"), QStringLiteral("none"));
    QVERIFY(!filters.contains("visibleColumns"));
    // Storing the choice writes this list's widths again too, so the seeded "210" comes back as
    // "210.0", while the "150" of another list keeps its exact text.
    QCOMPARE(filters.value("ledgerWidth.name"), QStringLiteral("210.0"));
    // Other lists' keys stay as they were.
    QCOMPARE(filters.value("columnWidth.amount"), QStringLiteral("150"));
    QCOMPARE(filters.value("stockWidth.name"), QStringLiteral("99"));
    // A second state on the same context shows that the stored text alone is enough to restore the
    // empty choice.
    DesktopTableColumnState again(pageColumns, optionalColumns, defaultVisible, &context, options);
    QVERIFY(again.visibleKeys().isEmpty());
    QVERIFY(again.isEmpty());
}

// A row holds a cell for each of the page's five columns, hidden ones included, and the model
// translates a visible column number into a cell.
void TestDesktopColumnSettings::hiddenColumnsKeepRowsWhole()
{
    DesktopWorkspaceContextController context;
    DesktopTableColumnState state(pageColumns, optionalColumns, {"name", "amount"}, &context);
    auto *table = new DesktopDataTable(m_window.get());
    state.bind(table, nullptr);
    table->setRows({DesktopTableRowData{"p1", {"大桥", "甲公司", "100.00", "备注", ""}, {}}});
    QCOMPARE(titles(table->columns()), (QStringList{"项目名称", "金额", "操作"}));
    DesktopTableModel *model = table->model();
    // With client hidden, visible column 1 is "amount", so the model must skip the cell "甲公司" and
    // give "100.00".
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("100.00"));
    // "client" is named last but is shown second, in the page's order. Column 1 then gives the
    // client's cell, although the rows were not set again.
    state.setVisibleKeys({"name", "amount", "client"});
    QCOMPARE(titles(table->columns()), (QStringList{"项目名称", "客户", "金额", "操作"}));
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("甲公司"));
}

// The .moc file included below holds the meta-object through which Qt Test finds the slots of this
// class.
APP_TEST_MAIN(TestDesktopColumnSettings)
#include "test_desktop_column_settings.moc"
