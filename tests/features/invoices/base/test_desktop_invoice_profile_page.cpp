/*
 * Checks the customer invoice profile page through its widgets, its controller and the requests
 * that a service fixture records. The world object keeps context, rights and service while pages
 * are closed and opened again, so list state, scroll offsets and focus can be followed from one
 * page to the next. Rights are changed in two ways: grant() informs the open page, whereas writing
 * to live is noticed only when an action checks it. Deletes, saves and exports are each run both
 * to success and to failure, with a wait for the page to settle before the outcome is compared.
 */
#include "core/base_data/desktop_base_data_export.h"
#include "features/invoices/base/pages/desktop_invoice_profile_form_fields.h"
#include "invoice_base_page_world.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_filter_visibility.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/table/desktop_table_column_state.h"

#include "service/fault.h"
#include "service/service_reply.h"
#include "support/list_page_world.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

using Fields = DesktopBaseDataFieldForm;
using StoredFilters = QMap<QString, QString>;

// Object name of the create and edit dialog. noticeOf() derives the name of the failure notice
// from it by adding "-failure".
const QString formDialogName = QStringLiteral("desktop-invoice-profile-form-dialog");
const QString discardDialogName = QStringLiteral("desktop-base-data-discard-dialog");

// Pads to two digits, 7 to "07", so that texts sort like the numbers in them. This holds up to 99;
// "100" would sort before "12".
QString numbered(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Customers numbered from 1, their titles, short names and tax numbers sorting as their ids.
BaseDataRoutesSeed manyProfiles(int count)
{
    // The number itself is the id, so with rows sorted by id, page 2 of 20 holds the ids 21 to 40.
    BaseDataRoutesSeed seed;
    for (int number = 1; number <= count; ++number) {
        const std::string digits = numbered(number).toStdString();
        // No company type is given here, so the record helper's default applies.
        // stateComesBackOnReopening relies on it being customer when it filters by that type and
        // still expects a full second page.
        seed.profiles.push_back(invoiceProfileRecord(number, {.invoiceTitle = "抬头 " + digits,
                                                              .customerShortName = "客户 " + digits,
                                                              .taxNo = "TAX" + digits,
                                                              .phone = "0571-" + digits,
                                                              .bankName = "银行 " + digits}));
    }
    return seed;
}

// The failure the form dialog shows under its fields.
QString noticeOf(const InvoiceProfilePageWorld &world)
{
    // More than one widget may carry this name, so hidden ones and those without the notice
    // property are passed over. An empty text means that no failure is showing.
    for (const QWidget *notice : world.page->window()->findChildren<QWidget *>(formDialogName + "-failure")) {
        if (shown(notice) && notice->property("desktopNoticeText").isValid()) {
            return notice->property("desktopNoticeText").toString();
        }
    }
    return QString();
}

// Types (ASCII) into a form box as the user does.
void type(Fields *fields, const QString &key, const QString &text)
{
    // Keys go to the inner editor and add to the text already there; use clear() first where the
    // old text must go.
    QTest::keyClicks(fields->textInput(key)->editor(), text);
}

// Empties a box key by key, so the form sees the same edits as from a user. End comes before each
// Backspace because the cursor may stand elsewhere. The loop ends when the text is empty, so the
// box has to accept keys.
void clear(Fields *fields, const QString &key)
{
    QWidget *editor = fields->textInput(key)->editor();
    while (!fields->textInput(key)->text().isEmpty()) {
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_Backspace);
    }
}

// Finds a radio by its option value, not by its label. The result is null if there is no such
// option, so callers that click it directly must name an existing value.
DesktopOptionRadio *radio(DesktopOptionRadios *radios, const QString &value)
{
    for (DesktopOptionRadio *candidate : radios->radios()) {
        if (candidate->optionValue() == value) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace

// Lets Rights be used as a column of a Qt Test data table, which stores its values as QVariant.
// The macro has to stand at global scope and before the first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(InvoiceProfilePageWorld::Rights)

class TestDesktopInvoiceProfilePage final : public QObject
{
    Q_OBJECT

private slots:
    // Slots ending in _data fill the table of the slot with the same name, which then runs once
    // for each row.
    void stateComesBackOnReopening();
    void storedStateEdges_data();
    void storedStateEdges();
    void ticksFollowTheRights_data();
    void ticksFollowTheRights();
    void editNeedsExactlyOneTick();
    void deleteQuestions();
    void batchDeleteOfTheLastPageStepsBack();
    void detailShowsTheAddress();
    void detailScrollComesBack();
    void newFormEnablesWithTheRequiredFields();
    void unknownStatusGetsItsOwnRadio();
    void dirtyFormAsksBeforeClosing();
    void saveFailuresStayInTheDialog_data();
    void saveFailuresStayInTheDialog();
    void losingTheEditRightClosesTheForm();
    void exportToasts_data();
    void exportToasts();
};

// Takes one page through filters, drafts, sorting, paging, columns, selection, scrolling and
// focus, closes it, checks the stored snapshot, and expects a new page in the same world to show
// it all again.
void TestDesktopInvoiceProfilePage::stateComesBackOnReopening()
{
    // 45 records leave a full second page of 20 later on, which includes id 25 and is long enough
    // to scroll.
    InvoiceProfilePageWorld world(manyProfiles(45));
    QVERIFY(world.open());
    // A first opening loads page 1 of ten without filters.
    QCOMPARE(world.rowIds().size(), 10);
    QCOMPARE(world.listRequests(), std::size_t(1));

    QVERIFY(chooseOption(world.part<DesktopSelectFilter>("-companyType"), QStringLiteral("customer")));
    world.part<DesktopTextFilter>("-name")->setText(QStringLiteral("抬头"));
    // The search takes over the type and title entered so far. What is entered after it stays a
    // draft until another search.
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().companyType, QStringLiteral("customer"));
    QCOMPARE(world.controller->query().invoiceTitle, QStringLiteral("抬头"));
    // Typed and chosen, not searched: drafts only.
    world.part<DesktopTextFilter>("-principal")->setText(QStringLiteral("客户 0"));
    world.part<DesktopTextFilter>("-taxNo")->setText(QStringLiteral("TAX"));
    world.part<DesktopTextFilter>("-phone")->setText(QStringLiteral("0571"));
    QVERIFY(chooseOption(world.part<DesktopSelectFilter>("-status"), QStringLiteral("disabled")));
    // Sorting and paging load the list again but build on the searched query, so they are a test
    // that the drafts above do not slip into it.
    QVERIFY(!awaitOutcome(world.controller->toggleSort(QStringLiteral("taxNo"))).error);
    // Page 2 with 20 rows holds the records 21 to 40 in ascending order of tax number, so row 25
    // can be opened below.
    QVERIFY(!awaitOutcome(world.controller->changePage(2, 20)).error);
    QCOMPARE(world.rowIds().size(), 20);
    // Still empty after two more loads, although the box for it holds "客户 0".
    QCOMPARE(world.controller->query().customerShortName, QString());
    // Hides one column by taking its key out of the visible ones; the order of the rest is kept
    // and is stored that way.
    QStringList visible = world.page->columnState()->visibleKeys();
    visible.removeAll(QStringLiteral("bankName"));
    world.page->columnState()->setVisibleKeys(visible);
    world.page->columnState()->setColumnWidths({{QStringLiteral("taxNo"), 222}});
    // Opening the detail selects row 25, and the selection remains when the dialog closes.
    QVERIFY(openListDetail(world, QStringLiteral("25")));
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    // Waits until the table rests at the top, so that the offset set next is the one that remains
    // to be stored.
    QVERIFY(waitUntil([&] { return world.page->table()->scrollOffset() == 0; }));
    world.page->table()->setScrollOffset(120);
    // Reads the offset back, since a table can't scroll past its content and may stop short of
    // 120. Later checks compare with this value.
    const int scrolled = world.page->table()->scrollOffset();
    QVERIFY(scrolled > 0);
    // A widget gets keyboard focus only in an active window, so the page is activated before the
    // focus is set, and again after reopening.
    world.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world.page.get()));
    world.part<DesktopTextFilter>("-phone")->input()->editor()->setFocus(Qt::OtherFocusReason);
    // The context learns of the focus while the page is open, so this has to be reached before
    // close().
    QVERIFY(
        waitUntil([&] { return world.context.snapshot().focusedElementKey() == QStringLiteral("phone"); }));
    world.close();

    // The snapshot holds searched values under their field names and box contents under draft
    // keys. The two agree for type and title, which were searched, and differ for the short name,
    // which was only typed.
    const DesktopWorkspaceContextSnapshot stored = world.context.snapshot();
    const StoredFilters filters = stored.filters();
    QCOMPARE(filters.value(QStringLiteral("pageSize")), QStringLiteral("20"));
    QCOMPARE(filters.value(QStringLiteral("companyType")), QStringLiteral("customer"));
    QCOMPARE(filters.value(QStringLiteral("invoiceTitle")), QStringLiteral("抬头"));
    QCOMPARE(filters.value(QStringLiteral("customerShortName")), QString());
    QCOMPARE(filters.value(QStringLiteral("draftCompanyType")), QStringLiteral("customer"));
    QCOMPARE(filters.value(QStringLiteral("draftName")), QStringLiteral("抬头"));
    QCOMPARE(filters.value(QStringLiteral("draftPrincipal")), QStringLiteral("客户 0"));
    QCOMPARE(filters.value(QStringLiteral("draftTaxNo")), QStringLiteral("TAX"));
    QCOMPARE(filters.value(QStringLiteral("draftPhone")), QStringLiteral("0571"));
    QCOMPARE(filters.value(QStringLiteral("draftStatus")), QStringLiteral("disabled"));
    QCOMPARE(filters.value(QStringLiteral("showFilters")), QStringLiteral("true"));
    // Keys are stored in column order, without the hidden bankName and without the actions column.
    QCOMPARE(
        filters.value(QStringLiteral("visibleColumns")),
        QStringLiteral("companyType,customerShortName,invoiceTitle,taxNo,bankAccount,phone,status,remark"));
    // Filters are stored as text, so the width is turned back into a number before it is compared.
    QCOMPARE(filters.value(QStringLiteral("columnWidth.taxNo")).toDouble(), 222.0);
    QCOMPARE(stored.page(), 2);
    QCOMPARE(stored.sortColumn(), QStringLiteral("taxNo"));
    QCOMPARE(stored.sortDirection(), QStringLiteral("ascending"));
    QCOMPARE(stored.selectedRowId(), std::optional(QStringLiteral("25")));
    QCOMPARE(int(stored.tableScrollOffset()), scrolled);
    QCOMPARE(stored.focusedElementKey(), std::optional(QStringLiteral("phone")));

    // A new page on the old context. The checks that follow cover the boxes first, then the
    // request, then the table.
    QVERIFY(world.open());
    QCOMPARE(world.part<DesktopSelectFilter>("-companyType")->value(), QStringLiteral("customer"));
    QCOMPARE(world.part<DesktopTextFilter>("-name")->text(), QStringLiteral("抬头"));
    QCOMPARE(world.part<DesktopTextFilter>("-principal")->text(), QStringLiteral("客户 0"));
    QCOMPARE(world.part<DesktopTextFilter>("-taxNo")->text(), QStringLiteral("TAX"));
    QCOMPARE(world.part<DesktopTextFilter>("-phone")->text(), QStringLiteral("0571"));
    QCOMPARE(world.part<DesktopSelectFilter>("-status")->value(), QStringLiteral("disabled"));
    // The list keeps what was searched, not the drafts.
    const std::vector<ServiceRequest> reads =
        world.fixture.service.requests("GET", "/erp/base/invoice-profile/list");
    // The last recorded list read is the one made by the reopened page.
    const ServiceRequest &last = reads.back();
    QCOMPARE(last.queryValue("pageNum").value_or(""), std::string("2"));
    QCOMPARE(last.queryValue("pageSize").value_or(""), std::string("20"));
    QCOMPARE(last.queryValue("companyType").value_or(""), std::string("customer"));
    QCOMPARE(last.queryValue("invoiceTitle").value_or(""), std::string("抬头"));
    // No value at all means that the field was not sent, which is stricter than finding it empty.
    // The drafts for short name and status are back in their boxes but not in the query.
    QCOMPARE(last.queryValue("customerShortName"), std::nullopt);
    QCOMPARE(last.queryValue("status"), std::nullopt);
    QCOMPARE(last.queryValue("orderByColumn").value_or(""), std::string("taxNo"));
    QCOMPARE(last.queryValue("isAsc").value_or(""), std::string("ascending"));
    QVERIFY(!world.columnKeys().contains(QStringLiteral("bankName")));
    QCOMPARE(world.page->table()->columnWidths().value(QStringLiteral("taxNo")), 222.0);
    QCOMPARE(world.page->highlightedRow(), std::optional(QStringLiteral("25")));
    // The controller has the selected record too, not just the table its highlight.
    QVERIFY(world.controller->selected());
    // The table can take the offset only once its rows are there to scroll over, so the value is
    // waited for.
    QVERIFY(waitUntil([&] { return world.page->table()->scrollOffset() == scrolled; }));
    world.page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(world.page.get()));
    QVERIFY(
        waitUntil([&] { return world.part<DesktopTextFilter>("-phone")->input()->editor()->hasFocus(); }));

    // Reset empties every filter and drops the sort.
    world.page->reset();
    // The checks below also show that the page size of 20 outlasts a reset and that unsearched
    // drafts are emptied along with the searched filters.
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().companyType, QString());
    QCOMPARE(world.controller->query().orderByColumn, QString());
    QCOMPARE(world.controller->query().pageSize, 20);
    QCOMPARE(world.part<DesktopTextFilter>("-principal")->text(), QString());
    QCOMPARE(world.part<DesktopSelectFilter>("-status")->value(), QString());
}

// Stored values that are empty, unusable or out of date, each with the state the page must settle
// on. The highlighted column is an optional, so a row can also expect no highlight.
void TestDesktopInvoiceProfilePage::storedStateEdges_data()
{
    QTest::addColumn<StoredFilters>("filters");
    QTest::addColumn<QString>("selectedRow");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<std::optional<QString>>("highlighted");
    QTest::addColumn<bool>("filtersShown");
    // The full set of columns in display order, expected wherever visibleColumns is not stored.
    const QStringList all{"companyType",  "customerShortName",
                          "invoiceTitle", "taxNo",
                          "bankName",     "bankAccount",
                          "phone",        "status",
                          "remark",       "actions"};
    // An empty list of visible columns is a valid choice that leaves just the actions column; it
    // does not mean that the default set applies.
    QTest::newRow("no data column") << StoredFilters{{"pageSize", "10"}, {"visibleColumns", ""}} << "3"
                                    << QStringList{"actions"} << std::optional<QString>("3") << true;
    // Text that is no number, zero and a negative number are all treated as no width.
    for (const char *width : {"abc", "0", "-5"}) {
        QTest::newRow(width) << StoredFilters{{"pageSize", "10"}, {"columnWidth.taxNo", width}} << "3" << all
                             << std::optional<QString>("3") << true;
    }
    QTest::newRow("filters hidden") << StoredFilters{{"pageSize", "10"}, {"showFilters", "false"}} << "3"
                                    << all << std::optional<QString>("3") << false;
    // Id 999 is not among the 12 seeded records, so the stored selection has nothing to point to.
    // The unknown key beside it must do no harm.
    QTest::newRow("row no longer on the page") << StoredFilters{{"pageSize", "10"}, {"unknownKey", "x"}}
                                               << "999" << all << std::optional<QString>() << true;
}

void TestDesktopInvoiceProfilePage::storedStateEdges()
{
    QFETCH(StoredFilters, filters);
    QFETCH(QString, selectedRow);
    QFETCH(QStringList, columns);
    QFETCH(std::optional<QString>, highlighted);
    QFETCH(bool, filtersShown);
    // Ids run from 1 to 12 and the page takes ten, so row 3 is found on the first page.
    InvoiceProfilePageWorld world(manyProfiles(12));
    // Filters and selection go into the context before open(), as the page reads them while it
    // opens.
    storeListState(world.context, filters);
    world.context.setSelectedRow(selectedRow);
    QVERIFY(world.open());
    QVERIFY(world.idle());
    QCOMPARE(world.columnKeys(), columns);
    // -1 is the fallback for a missing key, so this shows that no width is kept at all. A zero
    // that had been taken over would come back as 0 and fail.
    QCOMPARE(world.page->table()->columnWidths().value(QStringLiteral("taxNo"), -1), -1.0);
    QCOMPARE(world.page->highlightedRow(), highlighted);
    // A selection that can't be restored is also removed from the context, so it does not turn up
    // again at the next opening.
    QCOMPARE(world.context.snapshot().selectedRowId(), highlighted);
    QCOMPARE(world.controller->selected().has_value(), highlighted.has_value());
    QCOMPARE(world.page->filterVisibility()->isShown(), filtersShown);
    // Checks the filter area itself as well as the flag, since the two could drift apart.
    QCOMPARE(shown(world.part<QWidget>("-filters")), filtersShown);
}

// Rows can be ticked if the user may edit or delete, as those are the actions that work on ticks.
// The flags are create, edit, delete and export, in that order.
void TestDesktopInvoiceProfilePage::ticksFollowTheRights_data()
{
    QTest::addColumn<InvoiceProfilePageWorld::Rights>("rights");
    QTest::addColumn<bool>("ticks");
    QTest::addColumn<QStringList>("operations");
    QTest::newRow("all rights") << InvoiceProfilePageWorld::Rights{} << true
                                << QStringList{"查看", "编辑", "删除"};
    QTest::newRow("edit only") << InvoiceProfilePageWorld::Rights{false, true, false, false} << true
                               << QStringList{"查看", "编辑"};
    QTest::newRow("delete only") << InvoiceProfilePageWorld::Rights{false, false, true, false} << true
                                 << QStringList{"查看", "删除"};
    // Create and export are on here, which shows that they do not make rows selectable. Viewing
    // needs none of the four rights.
    QTest::newRow("neither edit nor delete")
        << InvoiceProfilePageWorld::Rights{true, false, false, true} << false << QStringList{"查看"};
}

void TestDesktopInvoiceProfilePage::ticksFollowTheRights()
{
    QFETCH(InvoiceProfilePageWorld::Rights, rights);
    QFETCH(bool, ticks);
    QFETCH(QStringList, operations);
    InvoiceProfilePageWorld world;
    QVERIFY(world.open(rights));
    const DesktopTableRowData row = world.page->table()->rows().front();
    QCOMPARE(world.page->table()->selection().selectable(row), ticks);
    // Each tool depends on its own right alone, so the expected state is taken straight from the
    // rights of the data row.
    QCOMPARE(shown(world.part<DesktopButton>("-edit")), rights.edit);
    QCOMPARE(shown(world.part<DesktopButton>("-delete")), rights.remove);
    QCOMPARE(shown(world.part<QWidget>("-create")), rights.create);
    QCOMPARE(shown(world.part<QWidget>("-export")), rights.exportList);
    QCOMPARE(world.operations(row.id), operations);
}

// Counts ticks up and down again: edit is active at one, off at two, and back when the second tick
// is removed. Delete only needs one or more.
void TestDesktopInvoiceProfilePage::editNeedsExactlyOneTick()
{
    InvoiceProfilePageWorld world;
    QVERIFY(world.open());
    auto *edit = world.part<DesktopButton>("-edit");
    auto *remove = world.part<DesktopButton>("-delete");
    QVERIFY(!edit->isActive() && !remove->isActive());
    world.page->toggleRow(QStringLiteral("3301"));
    QVERIFY(edit->isActive() && remove->isActive());
    world.page->toggleRow(QStringLiteral("3302"));
    QVERIFY(!edit->isActive());
    QVERIFY(remove->isActive());
    world.page->toggleRow(QStringLiteral("3302"));
    QVERIFY(edit->isActive());
    // A reload drops the ticks.
    world.page->refresh();
    // The new rows arrive without ticks, and the buttons have to follow, or edit would stay active
    // with no row to work on.
    QVERIFY(world.idle());
    QVERIFY(world.page->selectedIds().isEmpty());
    QVERIFY(!edit->isActive());
}

// Sends one question through three confirmations: the service refuses the first, the missing right
// stops the second, and the third deletes the record. The same dialog stays open until then.
void TestDesktopInvoiceProfilePage::deleteQuestions()
{
    InvoiceProfilePageWorld world;
    QVERIFY(world.open());
    QVERIFY(world.runOperation(QStringLiteral("3303"), QStringLiteral("删除")));
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("删除客户开票信息"));
    QCOMPARE(InvoiceProfilePageWorld::dialogMessage(question),
             QStringLiteral("确定删除“恒通机电工程有限公司”吗？"));
    // A refused delete shows its text form; the question stays for another try.
    world.fixture.service.fault("DELETE", "/erp/base/invoice-profile/*",
                                Fault::envelopeCode(500, "已被引用"));
    // The fault set above matches a delete of whatever id, by its wildcard, and is used up by this
    // first try.
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return InvoiceProfilePageWorld::dialogMessage(question).contains(QStringLiteral("已被引用"));
    }));
    // The second argument prints the actual message if the prefix is not there.
    QVERIFY2(InvoiceProfilePageWorld::dialogMessage(question).startsWith(QStringLiteral("ApiException: ")),
             qPrintable(InvoiceProfilePageWorld::dialogMessage(question)));
    QVERIFY(world.page->isDialogOpen());
    // Without the delete right now, nothing is sent.
    world.live.remove = false;
    // Counted after the refused try, so that only a request sent by the next confirmation could
    // change the number.
    const std::size_t deletes =
        world.fixture.service.requestCount("DELETE", "/erp/base/invoice-profile/3303");
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return InvoiceProfilePageWorld::dialogMessage(question) == QStringLiteral("当前无删除权限");
    }));
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/erp/base/invoice-profile/3303"), deletes);
    // The right is read on each confirmation, so giving it back is enough for the open question to
    // work again.
    world.live.remove = true;
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    // The sample seed has four profiles, so three are left.
    QCOMPARE(world.routes->records(BaseDataRouteState::Family::profiles).size(), std::size_t(3));
    QVERIFY(!world.rowIds().contains(QStringLiteral("3303")));
}

// Deletes all rows of the last page. Of 12 records ten remain, page 2 no longer exists, and the
// page must go back to page 1 instead of showing an empty list.
void TestDesktopInvoiceProfilePage::batchDeleteOfTheLastPageStepsBack()
{
    InvoiceProfilePageWorld world(manyProfiles(12));
    QVERIFY(world.open());
    QVERIFY(!awaitOutcome(world.controller->changePage(2, 10)).error);
    QCOMPARE(world.rowIds(), (QStringList{"11", "12"}));
    // Ticked in reverse on purpose: the request below must name them as 11,12, following the rows
    // and not the order of ticking.
    world.page->toggleRow(QStringLiteral("12"));
    world.page->toggleRow(QStringLiteral("11"));
    world.part<DesktopButton>("-delete")->click();
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("批量删除客户开票信息"));
    QCOMPARE(InvoiceProfilePageWorld::dialogMessage(question),
             QStringLiteral("确定删除当前页选中的 2 条客户开票信息吗？"));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    const std::vector<ServiceRequest> deletes =
        world.fixture.service.requests("DELETE", "/erp/base/invoice-profile/11,12");
    // One request for both rows; the path alone would not rule out a second one.
    QCOMPARE(deletes.size(), std::size_t(1));
    QCOMPARE(world.controller->query().pageNum, 1);
    QCOMPARE(world.rowIds().size(), 10);
}

void TestDesktopInvoiceProfilePage::detailShowsTheAddress()
{
    BaseDataRoutesSeed seed = sampleInvoiceBaseSeed();
    // Someone moved the customer since the list was read: the detail shows the fresh record.
    nlohmann::ordered_json fresh = seed.profiles[0];
    // Only this copy gets the new address. The seeded record stays as it is, so the list and the
    // single read give different answers.
    fresh["address"] = "上海市静安区南京西路1号";
    // Sets the reply for exactly this method and path. It belongs to the seed, so it must be there
    // before the world is built from it.
    seed.replies["GET /erp/base/invoice-profile/3301"] = ServiceBody::ok(fresh);
    InvoiceProfilePageWorld world(seed);
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("3301")));
    DesktopDetailDialog *detail = world.page->detailDialog();
    QCOMPARE(detail->title(), QStringLiteral("客户开票信息详情"));
    QCOMPARE(detail->closeAction()->text(), QStringLiteral("取消"));
    QStringList titles;
    // Collects the section names so that their number can be checked.
    for (const DesktopFormSection *section : detail->findChildren<DesktopFormSection *>()) {
        titles.append(section->accessibleName());
    }
    QCOMPARE(titles.size(), 3);
    auto *address =
        detail->findChild<DesktopReadonlyInput *>(QStringLiteral("invoice-profile-detail-address"));
    QVERIFY(address);
    // Looks the field up again on each pass, so a field that is rebuilt when the fresh record
    // arrives is found as well.
    QVERIFY(waitUntil([&] {
        address = detail->findChild<DesktopReadonlyInput *>(QStringLiteral("invoice-profile-detail-address"));
        return address && address->value() == QStringLiteral("上海市静安区南京西路1号");
    }));
    // The status radios carry no "detail" in their object name, unlike the address field; the
    // search is therefore limited to the children of the detail dialog.
    auto *status = detail->findChild<DesktopOptionRadios *>(QStringLiteral("invoice-profile-status"));
    QVERIFY(status);
    QCOMPARE(status->value(), QStringLiteral("enabled"));
    QVERIFY(!status->hasAction());
    // The detail was read fresh, the id as one path segment.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/base/invoice-profile/3301"), std::size_t(1));
}

// The scroll offset of a detail belongs to its row: it comes back for the same row on a new page,
// and another row does not inherit it.
void TestDesktopInvoiceProfilePage::detailScrollComesBack()
{
    InvoiceProfilePageWorld world;
    QVERIFY(world.open());
    // Short enough for the detail to scroll.
    world.page->resize(1400, 480);
    QVERIFY(openListDetail(world, QStringLiteral("3302")));
    // The bar belongs to this dialog and is gone with it, so it is fetched again for the detail
    // opened later.
    QScrollBar *bar = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    // A scroll bar cuts a value down to its range, so setting 40 makes sense only once the range
    // is larger.
    QVERIFY(waitUntil([&] { return bar->maximum() > 40; }));
    // The dialog first takes the stored offset after the frame.
    QTest::qWait(50);
    bar->setValue(40);
    // The offset has to be in the context before the dialog and the page are closed, as the next
    // page reads it from there.
    QVERIFY(waitUntil([&] { return int(world.context.snapshot().detailScrollOffset()) == 40; }));
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    world.close();

    QVERIFY(world.open());
    // The new page needs the low height as well; at a larger size the detail might not scroll and
    // 40 could not be reached.
    world.page->resize(1400, 480);
    QVERIFY(openListDetail(world, QStringLiteral("3302")));
    bar = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    QVERIFY(waitUntil([&] { return bar->value() == 40; }));
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));

    // Another row's detail starts at the top.
    QVERIFY(openListDetail(world, QStringLiteral("3301")));
    // Leaves time for a stored offset to be applied, so that the zero below is the final position
    // and not just the first one.
    QTest::qWait(50);
    QCOMPARE(world.page->detailDialog()->contentScrollArea()->verticalScrollBar()->value(), 0);
}

// Short name and title are required, so saving is enabled only while both hold more than blanks.
// The second half shows that a form brought back to its starting values is clean.
void TestDesktopInvoiceProfilePage::newFormEnablesWithTheRequiredFields()
{
    InvoiceProfilePageWorld world;
    QVERIFY(world.open());
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("新增客户开票信息"));
    Fields *fields = world.fields<Fields>();
    QVERIFY(fields);
    // A new profile starts as an enabled customer, and these defaults do not count as changes.
    QCOMPARE(fields->radios("companyType")->value(), QStringLiteral("customer"));
    QCOMPARE(fields->radios("status")->value(), QStringLiteral("enabled"));
    QCOMPARE(fields->radios("status")->radios().size(), 2);
    QVERIFY(!dialog->confirmButton()->isEnabled());
    type(fields, QStringLiteral("customerShortName"), QStringLiteral("Nova"));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    // Two blanks fill the box but do not count as a title. The next input is added behind them,
    // which gives "  Nova Ltd".
    type(fields, QStringLiteral("invoiceTitle"), QStringLiteral("  "));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    type(fields, QStringLiteral("invoiceTitle"), QStringLiteral("Nova Ltd"));
    QVERIFY(dialog->confirmButton()->isEnabled());
    // With the title still filled in, this shows that the short name is required on its own.
    clear(fields, QStringLiteral("customerShortName"));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    // Empties the title too, so that both boxes are as they were at the start before the dirty
    // checks begin.
    clear(fields, QStringLiteral("invoiceTitle"));

    // Typed and deleted again, 同行 and back to 客户: clean, so cancel closes without a question.
    type(fields, QStringLiteral("taxNo"), QStringLiteral("9"));
    QVERIFY(fields->isDirty());
    clear(fields, QStringLiteral("taxNo"));
    radio(fields->radios("companyType"), QStringLiteral("peer"))->click();
    QCOMPARE(fields->radios("companyType")->value(), QStringLiteral("peer"));
    QVERIFY(fields->isDirty());
    radio(fields->radios("companyType"), QStringLiteral("customer"))->click();
    // Choosing another type and returning leaves no trace, since the form compares values and not
    // clicks.
    QVERIFY(!fields->isDirty());
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    // Makes sure that the dialog closed directly and not by way of the discard question.
    QVERIFY(!world.dialogShown(discardDialogName));
}

// A status outside the known ones is shown as it is, gets a third radio behind the two usual ones,
// and is saved unchanged, so that editing another field does not alter it.
void TestDesktopInvoiceProfilePage::unknownStatusGetsItsOwnRadio()
{
    BaseDataRoutesSeed seed = sampleInvoiceBaseSeed();
    // profiles[0] is the sample record 3301. It is changed before the world takes the seed.
    seed.profiles[0]["status"] = "paused";
    InvoiceProfilePageWorld world(seed);
    QVERIFY(world.open());
    // Index 7 is the status, counting from companyType at 0 in the default column order.
    QCOMPARE(world.cellsOf(QStringLiteral("3301")).value(7), QStringLiteral("paused"));
    QVERIFY(world.runOperation(QStringLiteral("3301"), QStringLiteral("编辑")));
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("修改客户开票信息"));
    Fields *fields = world.fields<Fields>();
    QVERIFY(fields);
    const QList<DesktopOptionRadio *> radios = fields->radios("status")->radios();
    QCOMPARE(radios.size(), 3);
    QCOMPARE(radios.back()->text(), QStringLiteral("paused"));
    QVERIFY(radios.back()->isChosen());
    QCOMPARE(fields->textInput(QStringLiteral("address"))->text(),
             QStringLiteral("上海市浦东新区世纪大道100号"));
    // Saving is possible without a change, because the stored record already fills the required
    // fields.
    QVERIFY(dialog->confirmButton()->isEnabled());
    // Saved as it stands, the unknown status included; the record was read fresh first.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    const std::vector<ServiceRequest> puts =
        world.fixture.service.requests("PUT", "/erp/base/invoice-profile");
    QCOMPARE(puts.size(), std::size_t(1));
    // The body carries the raw code from the radio, and the id as a string.
    QCOMPARE(puts.front().json()["status"], "paused");
    QCOMPARE(puts.front().json()["profileId"], "3301");
    // The record was read once in all, on opening the form; saving did not read it again.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/base/invoice-profile/3301"), std::size_t(1));
}

// Answers the discard question both ways: declining keeps the form and the typed text, confirming
// closes it without saving.
void TestDesktopInvoiceProfilePage::dirtyFormAsksBeforeClosing()
{
    InvoiceProfilePageWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3302"));
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(dialog);
    Fields *fields = world.fields<Fields>();
    QVERIFY(fields);
    type(fields, QStringLiteral("remark"), QStringLiteral("x"));
    dialog->cancelButton()->click();
    // The question is looked up each time it is asked, as the pointer from the first round belongs
    // to a dialog that has closed.
    DesktopModalDialog *question = world.dialog(discardDialogName);
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃客户开票信息修改？"));
    QCOMPARE(InvoiceProfilePageWorld::dialogMessage(question),
             QStringLiteral("存在未保存修改，关闭后将丢失这些内容。"));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改"));
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialogShown(discardDialogName); }));
    QVERIFY(world.page->isDialogOpen());
    QCOMPARE(fields->textInput(QStringLiteral("remark"))->text(), QStringLiteral("x"));

    dialog->cancelButton()->click();
    question = world.dialog(discardDialogName);
    QVERIFY(question);
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/base/invoice-profile"), std::size_t(0));
}

// Pairs the source of the failure with the text expected in the dialog: a refusal by the service,
// or a missing right noticed before a request is sent.
void TestDesktopInvoiceProfilePage::saveFailuresStayInTheDialog_data()
{
    QTest::addColumn<bool>("serviceRefuses");
    QTest::addColumn<QString>("failure");
    QTest::newRow("service refusal") << true << "开票抬头已存在";
    QTest::newRow("save right gone") << false << "Bad state: 当前无保存权限";
}

// The form is the same in both rows up to the confirmation. After the failure it is confirmed
// again, so the entries must have survived.
void TestDesktopInvoiceProfilePage::saveFailuresStayInTheDialog()
{
    QFETCH(bool, serviceRefuses);
    QFETCH(QString, failure);
    InvoiceProfilePageWorld world;
    QVERIFY(world.open());
    world.page->openForm();
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(dialog);
    Fields *fields = world.fields<Fields>();
    QVERIFY(fields);
    type(fields, QStringLiteral("customerShortName"), QStringLiteral("Nova"));
    type(fields, QStringLiteral("invoiceTitle"), QStringLiteral("Nova Ltd"));
    // The leading zeros matter: a tax number handled as a number anywhere on the way would come
    // out as 12.
    type(fields, QStringLiteral("taxNo"), QStringLiteral("0012"));
    // Either the service answers with an error or the create right is withdrawn behind the page's
    // back. In the second case the form stays open, since the page is not told.
    if (serviceRefuses) {
        world.fixture.service.fault("POST", "/erp/base/invoice-profile",
                                    Fault::envelopeCode(500, "开票抬头已存在"));
    } else {
        world.live.create = false;
    }
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return noticeOf(world).contains(failure); }));
    // The service's text comes with an exception prefix and more around it, so only its start is
    // checked. The local refusal is compared in full.
    if (serviceRefuses) {
        QVERIFY2(noticeOf(world).startsWith(QStringLiteral("ApiException: ")), qPrintable(noticeOf(world)));
    } else {
        QCOMPARE(noticeOf(world), failure);
    }
    QVERIFY(world.page->isDialogOpen());
    QCOMPARE(fields->textInput(QStringLiteral("taxNo"))->text(), QStringLiteral("0012"));
    // One request if the service refused it, none if the right was missing.
    QCOMPARE(world.fixture.service.requestCount("POST", "/erp/base/invoice-profile"),
             std::size_t(serviceRefuses ? 1 : 0));

    // Confirmed again, it is sent again.
    world.live.create = true;
    // The fault is used up and the right is back, so the same entries now go through in both rows.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    const std::vector<ServiceRequest> posts =
        world.fixture.service.requests("POST", "/erp/base/invoice-profile");
    // The last request is the accepted one; in the first row the refused one comes before it.
    QCOMPARE(posts.back().json()["taxNo"], "0012");
    QCOMPARE(posts.back().json()["companyType"], "customer");
    // Four sample profiles and the new one. The refused try must not have added a record.
    QCOMPARE(world.routes->records(BaseDataRouteState::Family::profiles).size(), std::size_t(5));
}

// Unlike a change to live, grant() reaches the open page, which then takes the edit form away by
// itself. Both the page's own flag and the dialog on screen are checked.
void TestDesktopInvoiceProfilePage::losingTheEditRightClosesTheForm()
{
    InvoiceProfilePageWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3301"));
    QVERIFY(world.formDialog());
    QVERIFY(world.fields<Fields>());
    world.grant(InvoiceProfilePageWorld::Rights{true, false, true, true});
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && !world.dialogShown(formDialogName); }));
}

// The failure toast puts its own words before the exception text. Only the beginning of that text
// is given, as the test looks for a toast that contains it.
void TestDesktopInvoiceProfilePage::exportToasts_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("toast");
    QTest::newRow("saved") << false << "客户开票信息已导出";
    QTest::newRow("list refused") << true << "导出失败：ApiException: 服务繁忙";
}

// Runs the export to its end and compares toast, file, save dialog, number of reads and progress
// texts, for a good run and for one whose first read fails.
void TestDesktopInvoiceProfilePage::exportToasts()
{
    QFETCH(bool, fails);
    QFETCH(QString, toast);
    // 25 records are read ten at a time, which makes three reads with running totals of 10, 20 and
    // 25.
    InvoiceProfilePageWorld world(manyProfiles(25));
    QTemporaryDir folder;
    // The path answers the save dialog. It lies in a temporary folder that is removed when the
    // test ends.
    world.savePath = folder.filePath(QStringLiteral("profiles.xlsx"));
    QVERIFY(world.open());
    // Set after open(), so that the fault meets the first read of the export and not the page's
    // own list read.
    if (fails) {
        world.fixture.service.fault("GET", "/erp/base/invoice-profile/list",
                                    Fault::envelopeCode(500, "服务繁忙"));
    }
    QCOMPARE(world.part<DesktopListToolButton>("-export")->tooltipText(), QStringLiteral("导出客户开票信息"));
    QStringList progress;
    // Recording has to start before the click, or the first progress text would be lost.
    InvoiceProfilePageWorld::recordProgress(world.page->exportRun(), &progress);
    // The page has read the list already, so the reads of the export are counted from here.
    const std::size_t before = world.listRequests();
    world.part<QAbstractButton>("-export")->click();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning(); }));
    QVERIFY(waitUntil([&] { return world.toastContaining(toast); }));
    QCOMPARE(QFile::exists(*world.savePath), !fails);
    // The place to save is asked for after the records were read, so a failed read brings up no
    // dialog and leaves no file.
    QCOMPARE(world.saveDialogs, fails ? 0 : 1);
    // A failed first read ends the run at one request; otherwise it takes one for each of the
    // three pages.
    QCOMPARE(world.listRequests(), before + (fails ? 1 : 3));
    const QStringList read{"正在导出", "已读取 10 / 25 条", "已读取 20 / 25 条", "已读取 25 / 25 条"};
    // Compares only the texts up to the end of reading: the first one after a failure, all four
    // after success. Later progress texts are left open.
    QCOMPARE(progress.mid(0, fails ? 1 : 4), read.mid(0, fails ? 1 : 4));
}

// As the class is declared in this .cpp, the moc output must be included behind it to supply its
// meta-object code.
APP_TEST_MAIN(TestDesktopInvoiceProfilePage)
#include "test_desktop_invoice_profile_page.moc"
