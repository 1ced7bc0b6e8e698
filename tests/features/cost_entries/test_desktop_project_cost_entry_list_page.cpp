/*
 * Opens the cost entry page against a test service and works its filters, table and dialogs the
 * way a user would. The checks look at both ends: what the widgets show and which requests the
 * service received. The world object holds the service, the controller, the page and the workspace
 * context; the context and the controller outlive the page, which is how closing and reopening is
 * tested. An action that loads must be followed by world.idle() or waitUntil() before its result
 * is read, and clearRequests() comes just before an action whose requests are counted. Many tests
 * run in both the factory and the av layout, which differ in labels, order and available actions.
 */
#include "core/async/ignoring_failure.h"
#include "cost_entry_list_page_world.h"
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/cost_entries/pages/desktop_project_cost_entry_list_summary.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/list/desktop_workspace_header.h"
#include "kit/time/desktop_date_range_filter.h"
#include "kit/time/desktop_time_scope_filter.h"

#include "service/fault.h"
#include "support/chosen_save_path.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace {

using Json = nlohmann::ordered_json;

// Entry 500002 of the generated list: a paid supplier-credit entry. Entry 500003: a cost of the
// company without a project.
const QString lockedId = QStringLiteral("500002");
const QString companyId = QStringLiteral("500003");

// The page opens on the real current year, so the expected dates have to be worked out from
// today's date as well.
QString year()
{
    return QString::number(QDate::currentDate().year());
}

// Matches the type of queryValue(), where an empty optional means that the parameter was not sent.
// Tests compare with text() for a parameter that must be present.
std::optional<std::string> text(const QString &value)
{
    return value.toStdString();
}

// Gives null when no such widget exists, so a button that depends on a right needs a check before
// it is used.
DesktopButton *button(CostEntryListPageWorld &world, const QString &name)
{
    return world.find<DesktopButton>(name);
}

// Gives one "label=value" string for each field in the order of the dialog. Without the fields
// widget the list is empty, so a check fails instead of reading through a null pointer.
QStringList fieldTexts(DesktopDetailDialog *dialog)
{
    QStringList texts;
    if (auto *fields = dialog->findChild<DesktopDetailFields *>(QStringLiteral("cost-entry-detail-fields"))) {
        for (const DesktopDetailField *field : fields->fields()) {
            texts.append(field->label() + QLatin1Char('=') + field->value());
        }
    }
    return texts;
}

} // namespace

class TestDesktopProjectCostEntryListPage final : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsThePolicy_data();
    void layoutFollowsThePolicy();
    void avStatusCellsAreTags();
    void failuresShowTheirTextForm();
    void draftsReachTheQueryOnSearch_data();
    void draftsReachTheQueryOnSearch();
    void clearingTheRangeSearchesAtOnce();
    void sortCyclesThroughUnsorted();
    void entryTypeDropsCostTypesThatNoLongerFit();
    void reopeningRestoresThePage_data();
    void reopeningRestoresThePage();
    void resetGoesBackToTheOpeningRange();
    void actionsFollowTheInputs_data();
    void actionsFollowTheInputs();
    void lockedCreditEntryCannotBeTickedOrChanged();
    void detailShowsTheEntryAndItsApproval();
    void companyCostHeadingAndQuestion();
    void deleteFromDetailClosesBoth();
    void refusedDeleteKeepsTheQuestion_data();
    void refusedDeleteKeepsTheQuestion();
    void exportTakesTheTypedFilters();
};

void TestDesktopProjectCostEntryListPage::layoutFollowsThePolicy_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("leading");
    QTest::addColumn<QString>("summaryTitle");
    QTest::addColumn<QString>("createLabel");
    QTest::addColumn<int>("rowHeight");
    // The two layouts swap the first two columns and differ in the summary title, the create label
    // and the row height.
    QTest::newRow("factory") << false << QStringList{QStringLiteral("关联项目"), QStringLiteral("录入类型")}
                             << QStringLiteral("个人成本录入合计") << QStringLiteral("新增成本") << 65;
    QTest::newRow("av") << true << QStringList{QStringLiteral("录入类型"), QStringLiteral("关联项目")}
                        << QStringLiteral("成本录入合计") << QStringLiteral("新增") << 41;
}

void TestDesktopProjectCostEntryListPage::layoutFollowsThePolicy()
{
    QFETCH(bool, av);
    QFETCH(QStringList, leading);
    QFETCH(QString, summaryTitle);
    QFETCH(QString, createLabel);
    QFETCH(int, rowHeight);
    CostEntryListPageWorld world(av);
    QVERIFY(world.open());
    QCOMPARE(world.page->isAvLayout(), av);
    QCOMPARE(world.columnTitles().mid(0, 2), leading);
    // Both layouts have ten columns and end with the actions, so only the order of the leading
    // ones moves.
    QCOMPARE(world.columnTitles().size(), 10);
    QCOMPARE(world.columnTitles().last(), QStringLiteral("操作"));
    QCOMPARE(world.column(QStringLiteral("projectNameSnapshot"))->emphasized, av);
    QCOMPARE(world.page->table()->rowHeight(), rowHeight);
    QCOMPARE(button(world, QStringLiteral("cost-entry-list-create"))->text(), createLabel);

    auto *summary = world.find<DesktopProjectCostEntryListSummary>(QStringLiteral("cost-entry-summary"));
    QVERIFY(summary);
    QCOMPARE(summary->title(), summaryTitle);
    QVERIFY(!summary->isLoading() && !summary->isFailed());
    QCOMPARE(summary->valueText(), world.controller->summaryText());
    // Equality with the controller would also hold for a badly formatted text, so the form is
    // checked too: digits, a point and exactly two decimals, without separators between thousands.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d$")).match(summary->valueText()).hasMatch(),
             qPrintable(summary->valueText()));
    QWidget *filters = world.find<QWidget>(QStringLiteral("cost-entry-list-filters"));
    QVERIFY(filters);
    // Both positions are mapped to the page, because y values relative to different parents could
    // not be compared. The av layout has the summary above the filters, the factory layout below
    // them.
    const int summaryTop = summary->mapTo(world.page.get(), QPoint(0, 0)).y();
    const int filtersTop = filters->mapTo(world.page.get(), QPoint(0, 0)).y();
    // The first opening shows the current year.
    const auto range = DesktopDateRange{QDate(year().toInt(), 1, 1), QDate(year().toInt(), 12, 31)};
    QCOMPARE(world.controller->query().beginTime, std::optional(year() + QStringLiteral("-01-01 00:00:00")));

    if (av) {
        QVERIFY(!world.page->header());
        QVERIFY(world.find<DesktopListToolbar>(QStringLiteral("cost-entry-list-toolbar")));
        QVERIFY(summaryTop < filtersTop);
        // The av summary leaves the count out, while the factory one shows all 23 entries of the
        // generated list.
        QCOMPARE(summary->countText(), QString());
        // No kind of period chosen yet: the opening year shows as its range.
        QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeCustom);
        QCOMPARE(world.page->timeScope().range(), std::optional(range));
        QVERIFY(world.find<QWidget>(QStringLiteral("cost-entry-list-toggle-filters")));
        // The av layout offers no export, whatever the shell hands over.
        QVERIFY(!world.find<QWidget>(QStringLiteral("cost-entry-list-export"))->isVisible());
        // A chosen 年度 is what the filter shows while the page lives.
        QTest::mouseClick(world.find<QWidget>(QStringLiteral("desktop-time-scope-segment-year")),
                          Qt::LeftButton);
        QVERIFY(world.idle());
        // The opening range was this year already, so choosing the year changes the mode but not
        // the dates.
        QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
        QCOMPARE(world.page->timeScope().range(), std::optional(range));
    } else {
        QVERIFY(world.page->header());
        QCOMPARE(world.page->header()
                     ->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-workspace-header-title"))
                     ->text(),
                 QStringLiteral("成本录入"));
        QVERIFY(!world.find<DesktopListToolbar>(QStringLiteral("cost-entry-list-toolbar")));
        QVERIFY(summaryTop > filtersTop);
        QCOMPARE(summary->countText(), QStringLiteral("共 23 条"));
        QCOMPARE(world.page->dateRangeFilter()->label(),
                 year() + QStringLiteral("-01-01 至 ") + year() + QStringLiteral("-12-31"));
        // The draft holds the same year as the label, so a search without touching the filter
        // keeps the opening range.
        QCOMPARE(world.page->rangeDraft(), std::optional(range));
        QVERIFY(!world.find<QWidget>(QStringLiteral("cost-entry-list-toggle-filters")));
        QVERIFY(world.find<QWidget>(QStringLiteral("cost-entry-list-export"))->isVisible());
    }
}

void TestDesktopProjectCostEntryListPage::avStatusCellsAreTags()
{
    CostEntryListPageWorld world(true);
    QVERIFY(world.open());
    // Builds the status cell of a row with the column's own builder and gives the text colour of
    // its first tag. A cell of another kind gives an empty optional, so the comparison fails
    // without reading a tag that is not there.
    const auto toneOf = [&world](const char *id) -> std::optional<QColor> {
        const DesktopTableColumn *column = world.column(QStringLiteral("approveStatus"));
        const std::optional<DesktopTableCell> cell =
            column->cellBuilder(world.row(QString::fromLatin1(id)), *column->cellIndex);
        if (!cell || cell->kind != DesktopTableCell::Kind::Tags) {
            return std::nullopt;
        }
        return cell->tags.front().colors.text;
    };
    // Takes the expected colour from a tag of the same tone, so a change of palette does not break
    // the test.
    const auto colorOf = [](DesktopTagTone tone) {
        return DesktopTableCellTag::tone(QString(), tone).colors.text;
    };
    // The text and the tone are checked apart: entry 500004 reads 审批中 and has the warning colour
    // below.
    QCOMPARE(world.cell(QStringLiteral("500004"), QStringLiteral("approveStatus")), QStringLiteral("审批中"));
    QCOMPARE(toneOf("500000"), std::optional(colorOf(DesktopTagTone::Success)));
    QCOMPARE(toneOf("500002"), std::optional(colorOf(DesktopTagTone::Danger)));
    QCOMPARE(toneOf("500004"), std::optional(colorOf(DesktopTagTone::Warning)));
    QCOMPARE(toneOf("500001"), std::optional(colorOf(DesktopTagTone::Info)));
}

void TestDesktopProjectCostEntryListPage::failuresShowTheirTextForm()
{
    CostEntryListPageWorld world;
    // Set before the page opens, so that the first summary request fails while the list request
    // succeeds.
    world.fixture.service.fault("GET", world.summaryPath(), Fault::envelopeCode(500, "汇总服务不可用"));
    QVERIFY(world.open());
    auto *summary = world.find<DesktopProjectCostEntryListSummary>(QStringLiteral("cost-entry-summary"));
    QVERIFY(summary->isFailed());
    QCOMPARE(summary->valueText(), QStringLiteral("个人汇总加载失败"));
    // The list is not held back by the failed summary: the first ten of the 23 entries are there.
    QCOMPARE(world.page->table()->rows().size(), 10);

    // A failed reload keeps the rows under a line with the failure's text form.
    world.fixture.service.fault("GET", world.listPath(), Fault::envelopeCode(500, "列表服务不可用"));
    world.find<QAbstractButton>(QStringLiteral("cost-entry-list-refresh"))->click();
    // The click starts a reload of both the list and the summary, so the page has to settle before
    // either is read.
    QVERIFY(world.idle());
    QCOMPARE(world.page->table()->rows().size(), 10);
    // The summary recovers in the very reload in which the list fails, so neither result may
    // overwrite the state of the other.
    QVERIFY(!summary->isFailed());
    auto *notice = world.page->findChild<DesktopErrorNotice *>();
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->message(),
             QStringLiteral("列表刷新失败：ApiException: 列表服务不可用 (statusCode: null, code: 500)"));
}

void TestDesktopProjectCostEntryListPage::draftsReachTheQueryOnSearch_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("approving");
    // The two layouts use different values for the same choice, "approving" here and "pending" in
    // the av layout.
    QTest::newRow("factory") << false << QStringLiteral("approving");
    QTest::newRow("av") << true << QStringLiteral("pending");
}

void TestDesktopProjectCostEntryListPage::draftsReachTheQueryOnSearch()
{
    QFETCH(bool, av);
    QFETCH(QString, approving);
    CostEntryListPageWorld world(av);
    QVERIFY(world.open());
    // The requests of the opening are removed, so the checks below count only what the choices and
    // the search send.
    world.fixture.service.clearRequests();

    // The blanks are typed on purpose: the request carries the trimmed name, while the context
    // keeps the text as typed.
    world.textFilter("cost-entry-project-filter")->setText(QStringLiteral("  项目 100004 "));
    QVERIFY(
        chooseOption(world.selectFilter("cost-entry-entry-type-filter"), QStringLiteral("project_payment")));
    QVERIFY(chooseOption(world.selectFilter("cost-entry-approve-status-filter"), approving));
    QVERIFY(chooseOption(world.selectFilter("cost-entry-payment-method-filter"),
                         QStringLiteral("bank_transfer")));
    // Choices are drafts until the search.
    QTest::qWait(50);
    QVERIFY(world.listRequests().empty());
    // A choice is written to the context at once under a "draft." key, so it survives closing the
    // page before a search.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.approveStatus")), approving);

    world.page->search();
    QVERIFY(world.idle());
    // Four changed filters still make a single list request.
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    // The list and the summary must carry the same filters, or the amount would not belong to the
    // rows shown.
    for (const ServiceRequest &request : {world.listRequests().back(), world.summaryRequests().back()}) {
        QCOMPARE(request.queryValue("pageNum"), text(QStringLiteral("1")));
        QCOMPARE(request.queryValue("pageSize"), text(QStringLiteral("10")));
        QCOMPARE(request.queryValue("projectNameSnapshot"), text(QStringLiteral("项目 100004")));
        QCOMPARE(request.queryValue("entryType"), text(QStringLiteral("project_payment")));
        QCOMPARE(request.queryValue("approveStatus"), text(approving));
        QCOMPARE(request.queryValue("paymentMethod"), text(QStringLiteral("bank_transfer")));
        // A filter left alone is not sent at all, which is different from sending it empty.
        QCOMPARE(request.queryValue("payeeName"), std::optional<std::string>());
        QCOMPARE(request.queryValue("params[beginTime]"), text(year() + QStringLiteral("-01-01 00:00:00")));
        QCOMPARE(request.queryValue("params[endTime]"), text(year() + QStringLiteral("-12-31 23:59:59")));
    }
    // Searching also stores the applied values under their plain keys, beside the "draft." ones.
    const DesktopWorkspaceContextSnapshot::Filters stored = world.context.snapshot().filters();
    QCOMPARE(stored.value(QStringLiteral("approveStatus")), approving);
    QCOMPARE(stored.value(QStringLiteral("projectName")), QStringLiteral("  项目 100004 "));
    QCOMPARE(stored.value(QStringLiteral("pageSize")), QStringLiteral("10"));
}

void TestDesktopProjectCostEntryListPage::clearingTheRangeSearchesAtOnce()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    // Typed but not searched, to see whether the clear button takes it along.
    world.textFilter("cost-entry-project-filter")->setText(QStringLiteral("项目 100004"));
    world.fixture.service.clearRequests();
    DesktopDateRangeFilter *range = world.page->dateRangeFilter();
    QVERIFY(range->clearButton()->isVisible());
    // This click is the whole action: no call to search() follows, and one list request must still
    // go out.
    range->clearButton()->click();
    QVERIFY(world.idle());
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    const ServiceRequest request = world.listRequests().back();
    // A cleared range leaves both bounds out of the request, so entries of other years come back
    // too.
    QCOMPARE(request.queryValue("params[beginTime]"), std::optional<std::string>());
    QCOMPARE(request.queryValue("params[endTime]"), std::optional<std::string>());
    // The other drafts go with it.
    QCOMPARE(request.queryValue("projectNameSnapshot"), text(QStringLiteral("项目 100004")));
    QCOMPARE(range->label(), QStringLiteral("发生日期：全部"));
    QVERIFY(!range->clearButton()->isVisible());
    // The applied value and the draft must both be gone, or reopening the page would bring the
    // range back. value() gives an empty string for a missing key too, so the check holds whether
    // the key is removed or stored blank.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("beginTime")), QString());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.endTime")), QString());
}

void TestDesktopProjectCostEntryListPage::sortCyclesThroughUnsorted()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    // One row is ticked first, so that the reload has a selection to clear.
    world.tick(QStringLiteral("500000"));
    QCOMPARE(world.page->selectedIds().size(), 1);
    // The empty optional is the third step, in which neither sort parameter is sent.
    const QList<std::optional<std::string>> directions{text(QStringLiteral("ascending")),
                                                       text(QStringLiteral("descending")), std::nullopt};
    for (const std::optional<std::string> &direction : directions) {
        world.fixture.service.clearRequests();
        // Calls the column's callback directly, so the test does not depend on where the header is
        // drawn.
        world.column(QStringLiteral("costAmount"))->onSort();
        QVERIFY(world.idle());
        QCOMPARE(world.listRequests().size(), std::size_t(1));
        const ServiceRequest request = world.listRequests().back();
        QCOMPARE(request.queryValue("isAsc"), direction);
        QCOMPARE(request.queryValue("orderByColumn"),
                 direction ? text(QStringLiteral("costAmount")) : std::optional<std::string>());
        QCOMPARE(request.queryValue("pageNum"), text(QStringLiteral("1")));
        // A reload clears the checks.
        QVERIFY(world.page->selectedIds().isEmpty());
    }
    // After the third step the header shows no direction either, in line with the request.
    QVERIFY(!world.column(QStringLiteral("costAmount"))->sortDirection);
    // A column without a callback cannot be sorted. The controller refuses payeeName as a sort
    // column, so offering it here would only lead to an error.
    QVERIFY(!world.column(QStringLiteral("payeeName"))->onSort);
    QVERIFY(!world.column(QStringLiteral("createByName"))->onSort);
}

void TestDesktopProjectCostEntryListPage::entryTypeDropsCostTypesThatNoLongerFit()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    DesktopSelectFilter *costType = world.selectFilter("cost-entry-cost-type-filter");
    // The cost types are loaded apart from the list, so the filter may still be empty after
    // open(). Choosing an option has to wait until the seven are there.
    QVERIFY(waitUntil([&] { return costType->options().size() == 7; }));
    QVERIFY(costType->isVisible());
    DesktopSelectFilter *entryType = world.selectFilter("cost-entry-entry-type-filter");

    // Type 4 is not among the types left for project_payment, so choosing that entry type must
    // drop it.
    QVERIFY(chooseOption(costType, QStringLiteral("4")));
    QVERIFY(chooseOption(entryType, QStringLiteral("project_payment")));
    // The page's draft and the widget are checked separately; if only one were cleared, a search
    // would send something other than what is shown.
    QCOMPARE(world.page->selectDraft(QStringLiteral("costType")), QString());
    QCOMPARE(costType->value(), QString());
    QStringList offered;
    for (const DesktopSelectFilter::Option &option : costType->options()) {
        offered.append(option.first);
    }
    // The reserve-fund loan stays under either entry type.
    QCOMPARE(offered, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("9")}));

    // Type 9 is offered under both entry types, so the change to admin_payment has to keep it in
    // the draft and in the context.
    QVERIFY(chooseOption(costType, QStringLiteral("9")));
    QVERIFY(chooseOption(entryType, QStringLiteral("admin_payment")));
    QCOMPARE(world.page->selectDraft(QStringLiteral("costType")), QStringLiteral("9"));
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.costType")), QStringLiteral("9"));
}

void TestDesktopProjectCostEntryListPage::reopeningRestoresThePage_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopProjectCostEntryListPage::reopeningRestoresThePage()
{
    QFETCH(bool, av);
    CostEntryListPageWorld world(av);
    QVERIFY(world.open());
    // This choice is searched, so it becomes part of the applied query, unlike the drafts made
    // further down.
    QVERIFY(chooseOption(world.selectFilter("cost-entry-approve-status-filter"), QStringLiteral("approved")));
    world.page->search();
    QVERIFY(world.idle());
    world.column(QStringLiteral("costDate"))->onSort();
    QVERIFY(world.idle());
    // The id is read from the table, because the filter and the sort decide which entry stands
    // second.
    const QString opened = world.page->table()->rows().at(1).id;
    // Opening a detail marks its row, and the mark has to outlast both the dialog and the page.
    QVERIFY(openListDetail(world, opened));
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    // Drafts nobody searched for yet.
    world.textFilter("cost-entry-payee-filter")->setText(QStringLiteral("收款人 1"));
    QVERIFY(
        chooseOption(world.selectFilter("cost-entry-entry-type-filter"), QStringLiteral("admin_payment")));
    // The focus is kept in the context under a key of its own. Focus changes arrive through the
    // event loop, so the test waits for the key before it closes the page.
    world.textFilter("cost-entry-payee-filter")->input()->setFocus();
    QVERIFY(waitUntil([&] {
        return world.context.snapshot().focusedElementKey() == DesktopProjectCostEntryListPage::payeeFocusKey;
    }));
    if (av) {
        // Hides the filter panel, to see below that this is not carried over to the next page.
        world.find<QAbstractButton>(QStringLiteral("cost-entry-list-toggle-filters"))->click();
        QVERIFY(!world.page->filtersShown());
    }

    // Destroys the page but not the context, from which the next open() restores the drafts, the
    // mark and the focus.
    world.page.reset();
    world.fixture.service.clearRequests();
    QVERIFY(world.open());
    // Three filters are compared: two drafts that were never searched and the status that was.
    QCOMPARE(world.textFilter("cost-entry-payee-filter")->text(), QStringLiteral("收款人 1"));
    QCOMPARE(world.selectFilter("cost-entry-entry-type-filter")->value(), QStringLiteral("admin_payment"));
    QCOMPARE(world.selectFilter("cost-entry-approve-status-filter")->value(), QStringLiteral("approved"));
    QCOMPARE(world.page->highlightedRow(), std::optional(opened));
    // The table shows the applied query, not the drafts.
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    const ServiceRequest request = world.listRequests().back();
    QCOMPARE(request.queryValue("approveStatus"), text(QStringLiteral("approved")));
    // The entry type shows in its filter but is missing from the request, because it was never
    // applied.
    QCOMPARE(request.queryValue("entryType"), std::optional<std::string>());
    QCOMPARE(request.queryValue("orderByColumn"), text(QStringLiteral("costDate")));
    QCOMPARE(request.queryValue("isAsc"), text(QStringLiteral("ascending")));
    // The focus is given back after the page is shown. It sits on the input inside the filter, so
    // the check asks for an ancestor and not for the filter itself.
    QVERIFY(waitUntil([&] {
        QWidget *focused = QApplication::focusWidget();
        return focused && world.textFilter("cost-entry-payee-filter")->isAncestorOf(focused);
    }));
    if (av) {
        // The panel and the kind of period are the page's own: shown again, and the year as a range.
        QVERIFY(world.page->filtersShown());
        QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeCustom);
        QVERIFY(!world.context.snapshot().filters().contains(DesktopTimeScope::modeKey));
    }
}

void TestDesktopProjectCostEntryListPage::resetGoesBackToTheOpeningRange()
{
    CostEntryListPageWorld world;
    const QString march = year() + QStringLiteral("-03-01 00:00:00");
    const QString marchEnd = year() + QStringLiteral("-03-31 23:59:59");
    // Prepares what an earlier search for March with 50 rows a page would have left in the
    // context.
    DesktopWorkspaceContextSnapshot::Changes stored;
    stored.filters = DesktopWorkspaceContextSnapshot::Filters{
        {QStringLiteral("beginTime"), march},
        {QStringLiteral("endTime"), marchEnd},
        {QStringLiteral("pageSize"), QStringLiteral("50")},
    };
    world.context.update(world.context.snapshot().copyWith(stored));
    QVERIFY(world.open());
    // The stored values win over the controller's opening query when the page is restored.
    QCOMPARE(world.controller->query().pageSize, 50);
    QCOMPARE(world.controller->query().beginTime, std::optional(march));
    QCOMPARE(world.page->dateRangeFilter()->label(),
             year() + QStringLiteral("-03-01 至 ") + year() + QStringLiteral("-03-31"));

    // This page was built on the current year.
    world.page->reset();
    QVERIFY(world.idle());
    // Reset returns to ten rows and to the range the page was built on, here the current year, not
    // to the March range it restored.
    QCOMPARE(world.controller->query().pageSize, 10);
    QCOMPARE(world.controller->query().beginTime, std::optional(year() + QStringLiteral("-01-01 00:00:00")));

    // A page built after the search for March resets to March.
    world.page.reset();
    // Stored again, because the reset above went back to the current year.
    world.context.update(world.context.snapshot().copyWith(stored));
    QVERIFY(world.open());
    // Destroys the page; page->reset() with an arrow is the page's own filter reset. The page just
    // closed brought March from the context into the controller, so the next one is built on March
    // and takes that as its opening range.
    world.page.reset();
    QVERIFY(world.open());
    QCOMPARE(world.controller->query().pageSize, 50);
    QCOMPARE(world.controller->query().beginTime, std::optional(march));
    world.page->reset();
    QVERIFY(world.idle());
    // The page size goes back to ten as before, but the range stays March, which shows that the
    // two are reset to different sources.
    QCOMPARE(world.controller->query().pageSize, 10);
    QCOMPARE(world.controller->query().beginTime, std::optional(march));
    QCOMPARE(world.controller->query().endTime, std::optional(marchEnd));
    QCOMPARE(world.page->rangeDraft(),
             std::optional(DesktopDateRange{QDate(year().toInt(), 3, 1), QDate(year().toInt(), 3, 31)}));
}

void TestDesktopProjectCostEntryListPage::actionsFollowTheInputs_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("mayCreate");
    QTest::addColumn<bool>("mayEdit");
    QTest::addColumn<bool>("mayDelete");
    QTest::addColumn<bool>("mayExport");
    QTest::newRow("factory, everything") << false << true << true << true << true;
    QTest::newRow("factory, nothing") << false << false << false << false << false;
    // One right at a time, as either the delete or the edit right alone has to bring the
    // checkboxes.
    QTest::newRow("factory, delete only") << false << false << false << true << false;
    QTest::newRow("factory, edit and export") << false << false << true << false << true;
    // The export right is granted here too, yet the av layout must not show the button.
    QTest::newRow("av, everything") << true << true << true << true << true;
    QTest::newRow("av, create only") << true << true << false << false << false;
}

void TestDesktopProjectCostEntryListPage::actionsFollowTheInputs()
{
    QFETCH(bool, av);
    QFETCH(bool, mayCreate);
    QFETCH(bool, mayEdit);
    QFETCH(bool, mayDelete);
    QFETCH(bool, mayExport);
    CostEntryListPageWorld world(av);
    // The arguments of inputs() run delete, edit, create, export, which is not the order of the
    // data columns. They are all bool, so a mix-up would still compile.
    QVERIFY(world.open(world.inputs(mayDelete, mayEdit, mayCreate, mayExport)));
    // A widget that does not exist counts as not shown, just like a hidden one, so the checks do
    // not care which way the page leaves an action out.
    const auto shown = [&world](const char *name) {
        QWidget *widget = world.find<QWidget>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    };
    QCOMPARE(shown("cost-entry-list-create"), mayCreate);
    QCOMPARE(shown("cost-entry-list-edit"), mayEdit);
    QCOMPARE(shown("cost-entry-list-export"), mayExport && !av);
    // Ticking serves the edit and the batch delete, so without both rights there is nothing to
    // tick for.
    QCOMPARE(world.page->table()->selection().showsCheckboxes(), mayEdit || mayDelete);
    if (mayCreate) {
        button(world, QStringLiteral("cost-entry-list-create"))->click();
        QCOMPARE(world.created, 1);
    }
    world.tick(QStringLiteral("500000"));
    // The batch delete is looked for after a row was ticked, so its absence can be put down to the
    // missing right.
    QCOMPARE(shown("cost-entry-list-batch-delete"), mayDelete);
    if (mayEdit) {
        // Editing needs exactly one ticked row: active with 500000, inactive once 500001 joins it,
        // and active again when the second tick on 500001 takes that row out.
        QVERIFY(button(world, QStringLiteral("cost-entry-list-edit"))->isActive());
        world.tick(QStringLiteral("500001"));
        QVERIFY(!button(world, QStringLiteral("cost-entry-list-edit"))->isActive());
        world.tick(QStringLiteral("500001"));
        button(world, QStringLiteral("cost-entry-list-edit"))->click();
        QCOMPARE(world.edited.size(), 1);
        QCOMPARE(world.edited.front().costEntryId, QStringLiteral("500000"));
    }

    QVERIFY(openListDetail(world, QStringLiteral("500000")));
    // In the detail dialog the mere existence of the button is checked, since an action without
    // its right is not created there at all.
    QCOMPARE(bool(world.find<DesktopButton>(QStringLiteral("cost-entry-detail-edit"))), mayEdit);
    QCOMPARE(bool(world.find<DesktopButton>(QStringLiteral("cost-entry-detail-delete"))), mayDelete);
    if (mayEdit && mayDelete) {
        // The footer offers the delete first, then the edit, then "关闭".
        const auto *remove = world.find<DesktopButton>(QStringLiteral("cost-entry-detail-delete"));
        const auto *edit = world.find<DesktopButton>(QStringLiteral("cost-entry-detail-edit"));
        // The buttons get their places when the layout runs, so the comparison is repeated until
        // it holds or times out.
        QTRY_VERIFY(remove->x() < edit->x());
    }
}

void TestDesktopProjectCostEntryListPage::lockedCreditEntryCannotBeTickedOrChanged()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    const DesktopTableSelection &selection = world.page->table()->selection();
    QVERIFY(!selection.isSelectable(world.row(lockedId)));
    // The neighbouring entry can be selected, so it is the entry's own state that blocks the row
    // and not a missing right.
    QVERIFY(selection.isSelectable(world.row(QStringLiteral("500001"))));
    // Ticking a locked row must do nothing, or a batch delete could include an entry the
    // controller then refuses.
    world.tick(lockedId);
    QVERIFY(world.page->selectedIds().isEmpty());

    // The lock stops changes but not reading, so the detail still opens.
    QVERIFY(openListDetail(world, lockedId));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->title(), QStringLiteral("成本录入详情"));
    auto *notice = dialog->findChild<QLabel *>(QStringLiteral("desktop-form-notice-message"));
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("该挂账成本已进入付款链路，不能再编辑。"));
    // The same inputs give other entries both buttons, so here they are missing because of the
    // lock that the notice explains.
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("cost-entry-detail-edit")));
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("cost-entry-detail-delete")));
    QCOMPARE(dialog->closeAction()->text(), QStringLiteral("关闭"));
}

void TestDesktopProjectCostEntryListPage::detailShowsTheEntryAndItsApproval()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    const QString id = QStringLiteral("500000");
    QVERIFY(openListDetail(world, id));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    // The counterpart of the locked entry: no notice above the fields.
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("desktop-form-notice")));
    auto *heading = dialog->findChild<QLabel *>(QStringLiteral("cost-entry-detail-heading"));
    QCOMPARE(heading->text(), QStringLiteral("项目 100000"));
    const QStringList fields = fieldTexts(dialog);
    // The count guards against fields that are dropped or added unnoticed, as only some of them
    // are compared by text.
    QCOMPARE(fields.size(), 17);
    QCOMPARE(fields.mid(0, 2),
             (QStringList{QStringLiteral("录入类型=项目付款"), QStringLiteral("关联项目=项目 100000")}));
    QVERIFY2(fields.contains(QStringLiteral("成本金额=100.00")), qPrintable(fields.join(QLatin1Char('|'))));
    QVERIFY(fields.contains(QStringLiteral("付款方式=电汇")));
    // Empty values are shown by a placeholder: "-" for a missing text and 无 for missing
    // attachments.
    QVERIFY(fields.contains(QStringLiteral("供应商=-")));
    QVERIFY(fields.contains(QStringLiteral("附件=无")));
    QCOMPARE(fields.last(), QStringLiteral("备注=-"));
    QVERIFY(world.find<DesktopButton>(QStringLiteral("cost-entry-detail-edit")));

    DesktopApprovalSection *section = nullptr;
    // The approval history is loaded after the dialog opens, so the test waits for the timeline
    // state and for a first item in it. On a timeout the message gives the error of the approval
    // controller.
    QVERIFY2(waitUntil([&] {
                 section =
                     dialog->findChild<DesktopApprovalSection *>(QStringLiteral("desktop-approval-section"));
                 return section && section->state() == DesktopApprovalSection::State::Timeline &&
                        section->findChild<DesktopApprovalCommentTimelineItem *>();
             }),
             qPrintable(world.approval->error().value_or(QStringLiteral("no error"))));
    QCOMPARE(section->findChild<QLabel *>(QStringLiteral("desktop-approval-section-heading"))->text(),
             QStringLiteral("审批流程"));
    // The history is looked up by the id of the cost entry together with the business type, so the
    // same id of another kind of record cannot match.
    QCOMPARE(world.approval->currentEntry(),
             std::optional(ApprovalDetailEntry::business(id, QStringLiteral("project_cost_entry"), true)));
    // One opening may read the history only once, even though the dialog is updated while its
    // parts arrive.
    QCOMPARE(world.historyReads(id), std::size_t(1));

    // A second row while the dialog is up opens nothing.
    world.page->openDetail(QStringLiteral("500001"));
    // The mark stays on the first entry; if it moved, the table would point at another entry than
    // the open dialog.
    QCOMPARE(world.page->highlightedRow(), std::optional(id));

    // The edit closes the dialog and hands the row over.
    world.find<DesktopButton>(QStringLiteral("cost-entry-detail-edit"))->click();
    // The dialog closes in its own time, so the test waits before it looks at the row handed over.
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QCOMPARE(world.edited.size(), 1);
    QCOMPARE(world.edited.front().costEntryId, id);
}

void TestDesktopProjectCostEntryListPage::companyCostHeadingAndQuestion()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    // The list and the heading name an entry without a project 综合付款成本.
    QCOMPARE(world.cell(companyId, QStringLiteral("projectNameSnapshot")), QStringLiteral("综合付款成本"));
    QVERIFY(openListDetail(world, companyId));
    QCOMPARE(
        world.page->detailDialog()->findChild<QLabel *>(QStringLiteral("cost-entry-detail-heading"))->text(),
        QStringLiteral("综合付款成本"));
    world.find<DesktopButton>(QStringLiteral("cost-entry-detail-delete"))->click();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("cost-entry-delete-dialog"));
    QVERIFY(dialog);
    // The question quotes the stored project name, which is empty here, and does not use the
    // substitute shown in the heading.
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("确定删除成本录入“”吗？"));
    // A cancelled question leaves the detail open.
    dialog->cancelButton()->click();
    // The closed route's layer goes at the next deferred deletion.
    QTRY_VERIFY(!world.find<DesktopModalDialog>(QStringLiteral("cost-entry-delete-dialog")));
    QVERIFY(world.page->isDetailOpen());
}

void TestDesktopProjectCostEntryListPage::deleteFromDetailClosesBoth()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    const QString id = QStringLiteral("500001");
    QVERIFY(openListDetail(world, id));
    world.find<DesktopButton>(QStringLiteral("cost-entry-detail-delete"))->click();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("cost-entry-delete-dialog"));
    QVERIFY(dialog);
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("确定删除成本录入“项目 100001”吗？"));
    // The opening and the detail have made their requests by now, so the counts below belong to
    // the confirmed delete.
    world.fixture.service.clearRequests();
    dialog->confirmButton()->click();
    // Both layers have to go: the question first answered and the detail below it, whose entry no
    // longer exists.
    QVERIFY(waitUntil([&] {
        return !world.find<DesktopModalDialog>(QStringLiteral("cost-entry-delete-dialog")) &&
               !world.page->isDetailOpen();
    }));
    QVERIFY(world.idle());
    QCOMPARE(world.fixture.service.requestCount("DELETE", world.entryPath(id)), std::size_t(1));
    // One delete leads to a single reload, although two dialogs close along the way.
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    // 23 entries less the deleted one.
    QCOMPARE(world.controller->total(), 22);
    // The mark is removed from the page and from the context, so a reopened page does not look for
    // the deleted row.
    QVERIFY(!world.page->highlightedRow());
    QVERIFY(!world.context.snapshot().selectedRowId());
}

void TestDesktopProjectCostEntryListPage::refusedDeleteKeepsTheQuestion_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("shown");
    // The three cases are stopped at different points: by the service's answer, by the
    // controller's check of the rows, and by the check of the right at the time of confirming.
    QTest::newRow("service refuses") << false << QStringLiteral("service")
                                     << QStringLiteral("ApiException: 成本录入已被付款引用");
    QTest::newRow("locked meanwhile")
        << false << QStringLiteral("locked") << QStringLiteral("Bad state: 当前无法删除，请刷新后重试");
    QTest::newRow("av right lost") << true << QStringLiteral("right")
                                   << QStringLiteral("Bad state: 当前无删除权限");
}

void TestDesktopProjectCostEntryListPage::refusedDeleteKeepsTheQuestion()
{
    QFETCH(bool, av);
    QFETCH(QString, refusal);
    QFETCH(QString, shown);
    CostEntryListPageWorld world(av);
    QVERIFY(world.open());
    // Three entries that may all be deleted when the question is asked; what changes comes
    // afterwards.
    const QStringList ids{QStringLiteral("500000"), QStringLiteral("500001"), QStringLiteral("500004")};
    for (const QString &id : ids) {
        world.tick(id);
    }
    button(world, QStringLiteral("cost-entry-list-batch-delete"))->click();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("cost-entry-delete-dialog"));
    QVERIFY(dialog);
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("确定删除当前页选中的 3 条成本录入吗？"));
    if (refusal == QLatin1String("service")) {
        // The ids are joined into the last part of the path, so the wildcard has to match the
        // whole list of them.
        world.fixture.service.fault("DELETE", "/erp/project/cost-entry/*",
                                    Fault::envelopeCode(500, "成本录入已被付款引用"));
    } else if (refusal == QLatin1String("locked")) {
        // A reload during the question shows one of the ticked entries paid on credit.
        world.routes->change(av, [](CostEntryRoutesSeed &seed) {
            for (Json &entry : seed.entries) {
                // Only one of the three ticked entries is changed, and that has to stop the delete
                // for all three.
                if (entry["costEntryId"] == "500001") {
                    entry["paymentMethod"] = "credit";
                    entry["paymentStatus"] = "paid";
                }
            }
        });
        // The task is not awaited here; the following idle() waits until the changed entry has
        // reached the table.
        ignoringFailure(world.controller->load());
        QVERIFY(world.idle());
    } else {
        // The right is withdrawn while the button is already used and the question open, so it has
        // to be asked for again on confirming.
        world.mayDeleteOnService = false;
    }
    world.fixture.service.clearRequests();
    dialog->confirmButton()->click();
    // Not being busy is not enough, as this is also true before the delete has begun. The changed
    // text shows that the refusal has arrived.
    QVERIFY(waitUntil([&] {
        return !dialog->isBusy() &&
               listDialogMessage(dialog) != QStringLiteral("确定删除当前页选中的 3 条成本录入吗？");
    }));
    // Compared by its beginning, because the text of a service failure goes on with its status and
    // code.
    QVERIFY2(listDialogMessage(dialog).startsWith(shown), qPrintable(listDialogMessage(dialog)));
    QVERIFY(world.find<DesktopModalDialog>(QStringLiteral("cost-entry-delete-dialog")));
    // A delete that fails on the page or in the controller must not reach the service; only the
    // service's own refusal comes after a request.
    QCOMPARE(world.fixture.service.requestCount("DELETE", world.entryPath(ids.join(QLatin1Char(',')))),
             std::size_t(refusal == QLatin1String("service") ? 1 : 0));
    // The total stays 23, as nothing may be counted down before the service agrees.
    QCOMPARE(world.controller->total(), 23);
}

void TestDesktopProjectCostEntryListPage::exportTakesTheTypedFilters()
{
    CostEntryListPageWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cost-entries.xlsx"));
    QList<DesktopSaveDialogRequest> asked;
    // Replaces the save dialog, records the request and answers with a path in the temporary
    // directory.
    world.page->setSaveLocationChooser([&asked, path](DesktopSaveDialogRequest request) {
        asked.append(request);
        return chosenPath(path);
    });
    // Typed, never searched.
    world.textFilter("cost-entry-project-filter")->setText(QStringLiteral("项目 100001"));
    world.fixture.service.clearRequests();
    auto *exportButton = world.find<QAbstractButton>(QStringLiteral("cost-entry-list-export"));
    exportButton->click();
    // The click only starts the export. It is still running when click() returns, so the file can
    // be looked for only after the wait below.
    QVERIFY(world.page->isExporting());
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.front().title, QStringLiteral("保存成本录入"));
    QVERIFY(QFile::exists(path));
    // Without this check the loop below would pass with no request at all.
    QVERIFY(!world.listRequests().empty());
    // Each page the export reads has to carry the typed filter, or the file would mix filtered and
    // unfiltered rows.
    for (const ServiceRequest &request : world.listRequests()) {
        QCOMPARE(request.queryValue("projectNameSnapshot"), text(QStringLiteral("项目 100001")));
    }
    // The table still shows the applied query.
    QCOMPARE(world.controller->query().projectName, QString());
}

APP_TEST_MAIN(TestDesktopProjectCostEntryListPage)
#include "test_desktop_project_cost_entry_list_page.moc"
