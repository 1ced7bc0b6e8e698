/*
 * Drives the payment list page through its widgets over a local service filled with generated
 * payments. A world object ties together the service, the stored list state, the controller and
 * the page; the cases find filters, buttons and dialogs by object name, act on them, and then
 * check the widgets, the controller's query and the requests the service received. Stored state,
 * replies and faults meant for the first load have to be in place before open(). Loads and dialogs
 * finish later than the click that starts them, so the checks wait for idle() or poll with
 * waitUntil().
 */
#include "features/approvals/pages/desktop_approval_section.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_section.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list_page/desktop_list_detail_content.h"
#include "kit/list_page/desktop_list_total_card.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "project_payment_list_page_world.h"

#include "service/fault.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace {

// Id of the first generated payment. Cases also name 880002 to 880004, whose method, stage and
// status differ, so they depend on what the generator gives each position.
const QString firstPaymentId = QStringLiteral("880001");

// The default range follows the machine's clock here, so the expected start is built from the
// current date instead of being written down.
QString year()
{
    return QString::number(QDate::currentDate().year());
}

// The shown delete question.
DesktopModalDialog *deleteDialog(ProjectPaymentListPageWorld &world)
{
    // Gives null as long as no such dialog is shown, which the polling in deleteFromTheDetail()
    // relies on.
    return world.shownDialog(QStringLiteral("project-payment-delete-dialog"));
}

} // namespace

// Each case builds its own world, so no stored state, fault or deleted payment carries over to the
// next.
class TestDesktopProjectPaymentListPage final : public QObject
{
    Q_OBJECT

private slots:
    void firstOpening_data();
    void firstOpening();
    void hiddenApprovalStatusIsAbsent();
    void restoresTheStoredState_data();
    void restoresTheStoredState();
    void draftsWaitForTheSearch();
    void selectionFollowsThePage();
    void noTicksWithoutEditOrDelete();
    void findShowsAndFocusesTheFilters();
    void failedTotalOffersARetry();
    void totalFollowsTheDomain_data();
    void totalFollowsTheDomain();
    void detailShowsThePayment_data();
    void detailShowsThePayment();
    void detailFallsBackToTheRow();
    void deleteFromTheDetail();
    void refusedDeleteKeepsTheQuestion();
    void policyThatHidesTheStatusCleansTheQuery();
};

void TestDesktopProjectPaymentListPage::firstOpening_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("total");
    // 23 payments of 1000.50 + 25 × i: 29336.50; the av service sends its own text.
    QTest::newRow("factory") << false << "29336.50";
    QTest::newRow("av") << true << "29336.50";
}

void TestDesktopProjectPaymentListPage::firstOpening()
{
    QFETCH(bool, av);
    QFETCH(QString, total);
    ProjectPaymentListPageWorld world(av);
    QVERIFY(world.open());
    const DesktopProjectPaymentListQuery &query = world.controller->query();
    QCOMPARE(query.pageNum, 1);
    QCOMPARE(query.pageSize, 10);
    QCOMPARE(query.orderByColumn, QStringLiteral("submitDate"));
    QCOMPARE(query.isAsc, QStringLiteral("descending"));
    QCOMPARE(world.page->timeScope().mode(), DesktopTimeScope::modeYear);
    // The last list request as the service received it, which shows that the default range is
    // really sent and not just held in the query.
    const ServiceRequest request = world.listRequests().back();
    QCOMPARE(request.queryValue("params[beginTime]"),
             std::optional((year() + "-01-01 00:00:00").toStdString()));
    QCOMPARE(world.columnTitles(),
             (QStringList{"项目名称", "项目负责人", "收款人", "付款提交日期", "付款金额", "付款方式",
                          "付款类型", "发票情况", "申请人", "审批状态", "操作"}));
    QVERIFY(world.column(QStringLiteral("projectNameSnapshot"))->emphasized);
    // A column that cannot be sorted has no sort handler, so its header can never ask the
    // controller for a sort it would refuse.
    QVERIFY(!world.column(QStringLiteral("paymentMethod"))->onSort);
    QVERIFY(world.column(QStringLiteral("approveStatus"))->onSort);
    // The rows carry codes and the cells show their labels: the first payment and the third differ
    // in stage, so both label texts are checked.
    QCOMPARE(world.cell(firstPaymentId, QStringLiteral("paymentStage")), QStringLiteral("预付款"));
    QCOMPARE(world.cell(QStringLiteral("880003"), QStringLiteral("paymentStage")), QStringLiteral("尾款"));
    QCOMPARE(world.cell(firstPaymentId, QStringLiteral("paymentMethod")), QStringLiteral("电汇"));
    // Tags toned by their label.
    const auto toneOf = [&world](const QString &id, const QString &key) {
        const DesktopTableColumn *shown = world.column(key);
        const std::optional<DesktopTableCell> cell = shown->cellBuilder(world.row(id), *shown->cellIndex);
        return cell && !cell->tags.isEmpty() ? cell->tags[0].colors.text : QColor();
    };
    // Takes the expected colour from a throwaway tag of the same tone, so no colour value is
    // written into the test and a change of palette does not break it.
    const auto colors = [](DesktopTagTone tone) {
        return DesktopTableCellTag::tone(QStringLiteral("x"), tone).colors.text;
    };
    QCOMPARE(toneOf(firstPaymentId, QStringLiteral("paymentMethod")), colors(DesktopTagTone::Primary));
    QCOMPARE(toneOf(QStringLiteral("880002"), QStringLiteral("paymentMethod")),
             colors(DesktopTagTone::Warning));
    QCOMPARE(toneOf(QStringLiteral("880003"), QStringLiteral("paymentMethod")), colors(DesktopTagTone::Info));
    QCOMPARE(toneOf(QStringLiteral("880004"), QStringLiteral("paymentStage")),
             colors(DesktopTagTone::Danger));
    QCOMPARE(toneOf(firstPaymentId, QStringLiteral("paymentStage")), colors(DesktopTagTone::Warning));
    QCOMPARE(toneOf(firstPaymentId, QStringLiteral("approveStatus")), colors(DesktopTagTone::Success));
    QCOMPARE(toneOf(QStringLiteral("880002"), QStringLiteral("approveStatus")),
             colors(DesktopTagTone::Warning));
    QCOMPARE(toneOf(QStringLiteral("880003"), QStringLiteral("approveStatus")),
             colors(DesktopTagTone::Danger));
    // With nothing stored the filters start out shown.
    QVERIFY(world.page->filtersShown());

    auto *summary = world.find<DesktopListTotalCard>(QStringLiteral("project-payment-summary"));
    QVERIFY(summary);
    QCOMPARE(summary->valueText(), total);
    // The notice exists from the start and is only hidden, so its visibility is checked and not
    // its presence.
    QVERIFY(!world.find<DesktopErrorNotice>(QStringLiteral("project-payment-summary-error"))->isVisible());
    // The final instalment is filtered by the code its labels know.
    QVERIFY(chooseOption(world.selectFilter("project-payment-stage-filter"), QStringLiteral("final")));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.listRequests().back().queryValue("paymentStage"), std::optional<std::string>("final"));
    // Six of the 23 generated payments are final instalments.
    QCOMPARE(world.controller->total(), 6);

    // Nothing matches: the table's empty text.
    world.textFilter("project-payment-payee-filter")->setText(QStringLiteral("无此人"));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.page->table()->rows().size(), 0);
    // The total comes by its own request, so it is waited for separately. An empty result shows as
    // 0.00 and not as a dash, which stands for a failure.
    QVERIFY(waitUntil([&] { return summary->valueText() == QStringLiteral("0.00"); }));
}

void TestDesktopProjectPaymentListPage::hiddenApprovalStatusIsAbsent()
{
    ProjectPaymentListPageWorld world(true);
    // Stored before the page opens, so the page has to restore a filter and a sort that its policy
    // does not allow.
    storeListState(world.context, {{QStringLiteral("approveStatus"), QStringLiteral("approved")}}, 1,
                   QStringLiteral("approveStatus"), QStringLiteral("descending"));
    DesktopProjectPaymentListPageInputs inputs = world.inputs();
    inputs.policy = DesktopPaymentListPolicy::avReadOnly(false);
    QVERIFY(world.open(inputs));
    QVERIFY(!world.column(QStringLiteral("approveStatus")));
    // One fewer than the eleven titles of the first opening.
    QCOMPARE(world.columnTitles().size(), 10);
    QVERIFY(!world.selectFilter("project-payment-approve-filter")->isVisible());
    const ServiceRequest request = world.listRequests().back();
    QCOMPARE(request.queryValue("approveStatus"), std::optional<std::string>());
    // normalize() alone would leave the query unsorted; the page puts its default sort in place of
    // the one dropped.
    QCOMPARE(request.queryValue("orderByColumn"), std::optional<std::string>("submitDate"));
    auto *settings =
        world.find<DesktopColumnSettings>(QStringLiteral("project-payment-list-column-settings"));
    QVERIFY(settings);
    // The column must be missing here as well, or it could be switched on again by hand.
    for (const auto &column : settings->columns()) {
        QVERIFY(column.second != QStringLiteral("审批状态"));
    }
    QVERIFY(openListDetail(world, firstPaymentId));
    // The fields come as texts of the form label=value, so an empty value still leaves its label
    // and equals sign.
    const QStringList fields = detailFieldTexts(world.page->detailDialog());
    QVERIFY(!fields.join(',').contains(QStringLiteral("审批状态")));
    // The av detail has no payment status.
    QVERIFY(fields.contains(QStringLiteral("付款状态=-")));
}

void TestDesktopProjectPaymentListPage::restoresTheStoredState_data()
{
    QTest::addColumn<QString>("visibleColumns");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("shownColumns");
    // One column stays whatever is stored, so no stored names give 1. Empty bounds mean no time
    // limit.
    QTest::newRow("no columns, unlimited") << ""
                                           << ""
                                           << "" << DesktopTimeScope::modeAll << 1;
    // No mode is stored; it is worked out from the bounds, and a range from the first to the last
    // second of 2025 is a year. The unknown name is skipped, leaving 1 + 1 columns.
    QTest::newRow("a year without its mode") << "payeeName,nonsense"
                                             << "2025-01-01 00:00:00"
                                             << "2025-12-31 23:59:59" << DesktopTimeScope::modeYear << 2;
    // These bounds do not span a full year, so the range counts as custom. Two known names make 2
    // + 1 columns.
    QTest::newRow("a custom range") << "payeeName,paymentAmount"
                                    << "2025-03-02 00:00:00"
                                    << "2025-05-31 23:59:59" << DesktopTimeScope::modeCustom << 3;
}

void TestDesktopProjectPaymentListPage::restoresTheStoredState()
{
    QFETCH(QString, visibleColumns);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, mode);
    QFETCH(int, shownColumns);
    ProjectPaymentListPageWorld world;
    // The page size is no number and the width is too small on purpose, to show that one bad entry
    // does not stop the others from being restored.
    storeListState(world.context, {{QStringLiteral("visibleColumns"), visibleColumns},
                                   {QStringLiteral("beginTime"), begin},
                                   {QStringLiteral("endTime"), end},
                                   {QStringLiteral("pageSize"), QStringLiteral("many")},
                                   {QStringLiteral("showFilters"), QStringLiteral("false")},
                                   {QStringLiteral("columnWidth.payeeName"), QStringLiteral("30")}});
    QVERIFY(world.open());
    QCOMPARE(world.page->table()->columns().size(), shownColumns);
    QCOMPARE(world.page->timeScope().mode(), mode);
    // An empty stored bound becomes no bound at all, not an empty text.
    QCOMPARE(world.controller->query().beginTime,
             begin.isEmpty() ? std::nullopt : std::optional<QString>(begin));
    // An unreadable page size keeps the controller's; an empty stored sort is the default one.
    QCOMPARE(world.controller->query().pageSize, 10);
    QCOMPARE(world.controller->query().orderByColumn, QStringLiteral("submitDate"));
    QCOMPARE(world.controller->query().isAsc, QStringLiteral("descending"));
    QVERIFY(!world.page->filtersShown());
    // Opening the page leaves the stored choice as it was.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("showFilters")),
             QStringLiteral("false"));
    // The next save keeps no width under 48.
    world.find<QAbstractButton>(QStringLiteral("project-payment-list-toggle-filters"))->click();
    QVERIFY(world.page->filtersShown());
    QVERIFY(!world.context.snapshot().filters().contains(QStringLiteral("columnWidth.payeeName")));
}

void TestDesktopProjectPaymentListPage::draftsWaitForTheSearch()
{
    ProjectPaymentListPageWorld world;
    QVERIFY(world.open());
    // Kept for comparison: choosing an option must not reload the table.
    const QList<DesktopTableRowData> before = world.page->table()->rows();
    QVERIFY(chooseOption(world.selectFilter("project-payment-method-filter"), QStringLiteral("cash")));
    QVERIFY(world.idle());
    QCOMPARE(world.page->table()->rows().size(), before.size());
    QCOMPARE(world.controller->query().paymentMethod, QString());
    // A draft is stored under its own "draft." key, apart from the filter that has been applied.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.paymentMethod")),
             QStringLiteral("cash"));

    // Destroys the page but keeps the stored state, so the next open() must bring the draft back
    // from there.
    world.page.reset();
    QVERIFY(world.open());
    QCOMPARE(world.selectFilter("project-payment-method-filter")->value(), QStringLiteral("cash"));
    // The restored draft fills the filter box only; the query stays unfiltered until the user
    // searches.
    QCOMPARE(world.controller->query().paymentMethod, QString());
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.listRequests().back().queryValue("paymentMethod"), std::optional<std::string>("cash"));
}

void TestDesktopProjectPaymentListPage::selectionFollowsThePage()
{
    ProjectPaymentListPageWorld world;
    QVERIFY(world.open());
    auto *edit = world.find<DesktopButton>(QStringLiteral("project-payment-list-edit"));
    const QList<DesktopTableRowData> rows = world.page->table()->rows();
    world.tick(rows[0].id);
    // Editing needs exactly one ticked row: active with one, inactive again with two.
    QVERIFY(edit->isActive());
    world.tick(rows[1].id);
    QVERIFY(!edit->isActive());
    world.tick(rows[2].id);
    // The button's label counts the ticked rows.
    QCOMPARE(world.find<DesktopButton>(QStringLiteral("project-payment-list-batch-delete"))->text(),
             QStringLiteral("批量删除（3）"));
    // Changing the page through the controller, not the pager, must clear the ticks as well, since
    // they belong to rows that are no longer shown.
    QVERIFY(awaitOutcome(world.controller->changePage(2, 10)).done);
    QVERIFY(world.page->selectedIds().isEmpty());
    QCOMPARE(world.controller->query().pageNum, 2);

    world.tick(world.page->table()->rows()[0].id);
    // Clicking hands the ticked payment to the edit callback, which the world records in its
    // edited list.
    edit->click();
    QCOMPARE(world.edited.size(), 1);
    QCOMPARE(world.edited[0].paymentId, world.page->table()->rows()[0].id);
}

void TestDesktopProjectPaymentListPage::noTicksWithoutEditOrDelete()
{
    ProjectPaymentListPageWorld world;
    // Neither editing nor deleting is offered, so a ticked row could serve no purpose and the
    // table turns its selection off.
    QVERIFY(world.open(world.inputs(false, false, true, false)));
    QVERIFY(!world.page->table()->selection().enabled);
    QVERIFY(!world.find<QWidget>(QStringLiteral("project-payment-list-export"))->isVisible());
    // On the list, actions without a right are hidden but still exist, so each one is found first
    // and then checked for visibility.
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("project-payment-list-edit"))->isVisible());
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("project-payment-list-batch-delete"))->isVisible());
}

void TestDesktopProjectPaymentListPage::findShowsAndFocusesTheFilters()
{
    ProjectPaymentListPageWorld world;
    QVERIFY(world.open());
    world.find<QAbstractButton>(QStringLiteral("project-payment-list-toggle-filters"))->click();
    QVERIFY(!world.page->filtersShown());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("showFilters")),
             QStringLiteral("false"));
    // Focus is needed for the shortcut; it is put on the table so that the key press starts away
    // from the filters.
    world.page->activateWindow();
    world.page->table()->setFocus();
    // Sent to the widget with the focus, or to the page itself when there is none, so the case
    // does not depend on the platform granting the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : world.page.get(), Qt::Key_F,
                    Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return world.page->filtersShown(); }));
    QVERIFY(waitUntil([&] {
        QWidget *focused = QApplication::focusWidget();
        // The focus may land on the input inside the filter, so the filter is checked as an
        // ancestor of the focused widget.
        return focused && world.textFilter("project-payment-project-filter")->isAncestorOf(focused);
    }));
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("showFilters")), QStringLiteral("true"));
    // The snapshot has to name the project filter as the focused element; it may be written after
    // the focus moves, so it is polled.
    QVERIFY(waitUntil([&] {
        return world.context.snapshot().focusedElementKey() == DesktopProjectPaymentListPage::projectFocusKey;
    }));
}

void TestDesktopProjectPaymentListPage::failedTotalOffersARetry()
{
    ProjectPaymentListPageWorld world;
    // Only the total's address fails; the list request is answered as usual, so the two outcomes
    // can be told apart.
    world.fixture.service.fault("GET", "/erp/project/payment/amount-summary",
                                Fault::envelopeCode(500, "汇总服务不可用"));
    QVERIFY(world.open());
    auto *summary = world.find<DesktopListTotalCard>(QStringLiteral("project-payment-summary"));
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("project-payment-summary-error"));
    // A failed total is shown twice: the card falls back to a dash, and the notice gives the
    // message with its button.
    QVERIFY(summary->isFailed());
    QCOMPARE(summary->valueText(), QStringLiteral("-"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->message(), QStringLiteral("项目付款合计加载失败"));
    // The rows came all the same.
    QCOMPARE(world.page->table()->rows().size(), 10);

    // Cleared before the click, because the retry sends its request straight away.
    world.fixture.service.clearFaults();
    notice->findChild<DesktopButton *>()->click();
    // Both conditions are needed: the failed mark may already be gone while the new request is
    // still running.
    QVERIFY(waitUntil([&] { return !summary->isFailed() && !summary->isLoading(); }));
    QCOMPARE(summary->valueText(), QStringLiteral("29336.50"));
    QVERIFY(!notice->isVisible());
}

void TestDesktopProjectPaymentListPage::totalFollowsTheDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");
    // The factory reply is a JSON number, 1200, which the page formats as "1200.00".
    QTest::newRow("factory: the number with two decimals") << false << R"({"code":200,"data":1200})"
                                                           << "1200.00";
    // The av reply is a JSON text and is shown exactly as sent, without added decimals.
    QTest::newRow("av: the service's text") << true << R"({"code":200,"data":"1200"})"
                                            << "1200";
}

void TestDesktopProjectPaymentListPage::totalFollowsTheDomain()
{
    QFETCH(bool, av);
    QFETCH(QString, reply);
    QFETCH(QString, shown);
    ProjectPaymentListPageWorld world(av);
    // Replaces the reply of one route, keyed by method and path. It has to be set before open(),
    // since opening already asks for the total.
    world.routes->change([&](ProjectPaymentRoutesSeed &seed) {
        seed.replies["GET " + world.base() + "/amount-summary"] =
            ProjectPaymentListPageWorld::Json::parse(reply.toStdString());
    });
    QVERIFY(world.open());
    auto *summary = world.find<DesktopListTotalCard>(QStringLiteral("project-payment-summary"));
    QCOMPARE(summary->valueText(), shown);
}

void TestDesktopProjectPaymentListPage::detailShowsThePayment_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopProjectPaymentListPage::detailShowsThePayment()
{
    QFETCH(bool, av);
    ProjectPaymentListPageWorld world(av);
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, firstPaymentId));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("project-payment-detail-dialog"));
    QStringList sections;
    for (const DesktopDetailSection *section : dialog->findChildren<DesktopDetailSection *>()) {
        sections.append(section->title());
    }
    // The order counts too: the sections are compared as one list, so a moved section fails as a
    // missing one does.
    QCOMPARE(sections, (QStringList{"项目基础信息", "付款与收款信息", "票据与附件信息", "备注信息"}));
    const QStringList fields = detailFieldTexts(dialog);
    QVERIFY2(fields.contains(QStringLiteral("项目名称=滨江花园二期景观改造")), qPrintable(fields.join(',')));
    QVERIFY(fields.contains(QStringLiteral("付款方式=电汇")));
    QVERIFY(fields.contains(QStringLiteral("付款类型=预付款")));
    QVERIFY(fields.contains(QStringLiteral("税点=13%")));
    QVERIFY(fields.contains(QStringLiteral("发票类型=专票")));
    QVERIFY(fields.contains(QStringLiteral("审批状态=已通过")));
    // The two domains differ here: a payment status comes only with the factory detail, so av
    // shows a dash.
    QVERIFY(fields.contains(av ? QStringLiteral("付款状态=-") : QStringLiteral("付款状态=未支付")));
    QVERIFY(world.idle());
    auto *attachments = dialog->findChild<DesktopListDetailAttachments *>();
    QVERIFY(attachments);
    // The files are read after the detail and may come later than the dialog, so the names are
    // waited for.
    QVERIFY(waitUntil([&] { return attachments->fileNames().size() == 2; }));
    QCOMPARE(attachments->fileNames(), (QStringList{"付款合同.pdf", "发票照片.png"}));
    // The approval of the payment under its business key.
    QVERIFY(waitUntil([&] { return world.historyReads(firstPaymentId) == 1; }));
    auto *section = dialog->findChild<DesktopApprovalSection *>();
    QVERIFY(waitUntil([&] { return section->state() == DesktopApprovalSection::State::Timeline; }));
    QVERIFY(world.find<DesktopButton>(QStringLiteral("project-payment-detail-delete")));
    QVERIFY(world.find<DesktopButton>(QStringLiteral("project-payment-detail-edit")));

    // A second activation while it is open does nothing.
    world.page->openDetail(QStringLiteral("880002"));
    // The highlighted row tells which payment the dialog belongs to, so the ignored call must not
    // move it to 880002.
    QCOMPARE(world.page->highlightedRow(), std::optional(firstPaymentId));

    // Editing closes the dialog and hands over the payment that was shown in it.
    world.find<DesktopButton>(QStringLiteral("project-payment-detail-edit"))->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QCOMPARE(world.edited.size(), 1);
    QCOMPARE(world.edited[0].paymentId, firstPaymentId);
}

void TestDesktopProjectPaymentListPage::detailFallsBackToTheRow()
{
    using Json = ProjectPaymentListPageWorld::Json;
    std::vector<Json> payments = ProjectPaymentListPageWorld::generatePayments(2);
    // The detail lacks these; the row keeps the project name.
    payments[0]["clientNameSnapshot"] = nullptr;
    payments[0]["taxRate"] = "none";
    payments[0].erase("attachmentUrl");
    ProjectPaymentListPageWorld world(false, payments);
    world.routes->change([](ProjectPaymentRoutesSeed &seed) {
        // A copy, so the project name is missing from the detail reply only. The list still sends
        // it, and the dialog can take it from the row.
        Json detail = seed.payments[0];
        detail.erase("projectNameSnapshot");
        seed.replies["GET /erp/project/payment/880001"] =
            Json{{"code", 200}, {"msg", "ok"}, {"data", detail}};
    });
    QVERIFY(world.open(world.inputs(false, false)));
    QVERIFY(openListDetail(world, firstPaymentId));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    const QStringList fields = detailFieldTexts(dialog);
    QVERIFY2(fields.contains(QStringLiteral("项目名称=滨江花园二期景观改造")), qPrintable(fields.join(',')));
    QVERIFY(fields.contains(QStringLiteral("客户名称=")));
    QVERIFY(fields.contains(QStringLiteral("税点=无")));
    // The text for no attachments appears only once the detail has been handled, so it is polled
    // for.
    QVERIFY(waitUntil([&] {
        return dialog->findChild<QLabel *>(QStringLiteral("list-detail-attachments-none")) != nullptr;
    }));
    // These are the ids the generated payments otherwise carry; a request for them would mean that
    // files were read for a payment that names none.
    QCOMPARE(world.fixture.service.requestCount("GET", "/resource/oss/listByIds/501,502"), std::size_t(0));
    // Without the rights the dialog offers neither change.
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("project-payment-detail-delete")));
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("project-payment-detail-edit")));
}

void TestDesktopProjectPaymentListPage::deleteFromTheDetail()
{
    ProjectPaymentListPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, firstPaymentId));
    world.find<DesktopButton>(QStringLiteral("project-payment-detail-delete"))->click();
    // The question names the project of this payment; the one opened from the list gives a number
    // of rows instead.
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("project-payment-delete-dialog"));
    QVERIFY(dialog);
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("确定删除“滨江花园二期景观改造”的项目付款吗？"));
    // Cancelling leaves the detail open.
    QPointer<DesktopModalDialog> cancelled(dialog);
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !cancelled || !cancelled->isVisible(); }));
    QVERIFY(world.page->isDetailOpen());

    // The question closes after its fade; then the detail asks again.
    QVERIFY(waitUntil([&] {
        world.find<DesktopButton>(QStringLiteral("project-payment-detail-delete"))->click();
        return deleteDialog(world) != nullptr;
    }));
    dialog = deleteDialog(world);
    QPointer<DesktopModalDialog> confirmed(dialog);
    // Emptied just before confirming, so the counts below cover only the delete and what follows
    // it.
    world.fixture.service.clearRequests();
    dialog->confirmButton()->click();
    // Confirming closes both dialogs, as the payment shown behind the question no longer exists.
    QVERIFY(
        waitUntil([&] { return (!confirmed || !confirmed->isVisible()) && !world.page->isDetailOpen(); }));
    QVERIFY(world.idle());
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/erp/project/payment/880001"), std::size_t(1));
    // The delete causes one reload of the list and no more.
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    // One of the 23 generated payments is gone.
    QCOMPARE(world.controller->total(), 22);
    // The highlight belonged to the deleted row and must not be left pointing at it.
    QVERIFY(!world.page->highlightedRow());
}

void TestDesktopProjectPaymentListPage::refusedDeleteKeepsTheQuestion()
{
    ProjectPaymentListPageWorld world;
    QVERIFY(world.open());
    const QList<DesktopTableRowData> rows = world.page->table()->rows();
    world.tick(rows[0].id);
    world.tick(rows[1].id);
    world.find<DesktopButton>(QStringLiteral("project-payment-list-batch-delete"))->click();
    auto *dialog = world.find<DesktopModalDialog>(QStringLiteral("project-payment-delete-dialog"));
    QVERIFY(dialog);
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("确定删除当前页选中的 2 条项目付款吗？"));
    // The path ends in a wildcard, so the fault applies whichever ids the batch sends.
    world.fixture.service.fault("DELETE", "/erp/project/payment/*", Fault::envelopeCode(500, "付款单已审批"));
    dialog->confirmButton()->click();
    // The question stays open and its text gives way to the error.
    QVERIFY(waitUntil(
        [&] { return listDialogMessage(dialog).startsWith(QStringLiteral("ApiException: 付款单已审批")); }));
    // It has to leave its busy state as well, or it could not be confirmed a second time.
    QVERIFY(!dialog->isBusy());
    QCOMPARE(world.controller->total(), 23);
    // Confirming again retries.
    world.fixture.service.clearFaults();
    // This time the dialog closes and may be deleted, so the plain pointer must not be used after
    // the click.
    QPointer<DesktopModalDialog> guarded(dialog);
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !guarded || !guarded->isVisible(); }));
    QVERIFY(world.idle());
    // Both ticks survived the refusal, so the retry deletes both rows: 23 - 2 = 21.
    QCOMPARE(world.controller->total(), 21);
}

void TestDesktopProjectPaymentListPage::policyThatHidesTheStatusCleansTheQuery()
{
    ProjectPaymentListPageWorld world(true);
    QVERIFY(world.open());
    // The status has to be applied by a search first, so that there is a running filter for the
    // new policy to remove.
    QVERIFY(chooseOption(world.selectFilter("project-payment-approve-filter"), QStringLiteral("pending")));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().approveStatus, QStringLiteral("pending"));
    DesktopProjectPaymentListPageInputs inputs = world.inputs();
    inputs.policy = DesktopPaymentListPolicy::avReadOnly(false);
    // The policy changes on a page that is already open, so the cleaning cannot rely on the
    // restore that runs at opening.
    world.page->setInputs(inputs);
    QVERIFY(waitUntil([&] { return world.controller->query().approveStatus.isEmpty(); }));
    QVERIFY(world.idle());
    // Cleaning the query also sends a new list request; otherwise the table would go on showing
    // rows chosen by a filter nobody can see.
    QCOMPARE(world.listRequests().back().queryValue("approveStatus"), std::optional<std::string>());
    // The draft and the stored state are cleaned too, or the next search or opening would bring
    // the hidden filter back.
    QCOMPARE(world.page->selectDraft(QStringLiteral("approveStatus")), QString());
    QVERIFY(!world.selectFilter("project-payment-approve-filter")->isVisible());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("approveStatus")), QString());
}

// Widgets need a full application object, so this uses the GUI variant of the test main.
APP_TEST_MAIN(TestDesktopProjectPaymentListPage)
#include "test_desktop_project_payment_list_page.moc"
