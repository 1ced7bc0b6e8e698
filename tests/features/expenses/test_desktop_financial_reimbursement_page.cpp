/*
 * Works the review page the way a user does, through ticks, cards, buttons and dialogs, and
 * compares the widgets with the controller and the service's records.
 * FinancialReimbursementPageWorld owns the service, the controller and the workspace context,
 * while the page comes from its base class and holds pointers to them. A test sets the rights,
 * calls open(), acts, and waits with idle() before it reads anything that a reload changes.
 * Pictures are saved at the states worth seeing. The last test builds the same parts by hand for
 * an av session.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/expenses/pages/desktop_financial_reimbursement_page.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/table/desktop_data_table.h"

#include "features/expenses/financial_reimbursement_world.h"
#include "service/fault.h"
#include "support/list_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <memory>

namespace {

// The financial review page over the world's factory routes, with switchable rights.
struct FinancialReimbursementPageWorld : ListPageWorldSupport<DesktopFinancialReimbursementPage>
{
    // Declared before the controller and so destroyed after it, since the controller's repository
    // works on this service.
    FinancialReimbursementWorld service;
    std::unique_ptr<DesktopFinancialReimbursementController> controller;
    // Outlives the page, so filters and drafts are still there when a test closes the page and
    // opens it again.
    DesktopWorkspaceContextController context;
    // Both rights are read when open() calls inputs(), so a test has to set them before that.
    bool mayDelete = true;
    bool mayPay = true;

    FinancialReimbursementPageWorld()
    {
        controller = std::make_unique<DesktopFinancialReimbursementController>(
            nullptr, service.repository(), [] { return QDateTime(QDate(2026, 12, 19), QTime(10, 0)); });
    }
    // The page belongs to the base class, which is destroyed after this struct's members.
    // Resetting it here takes it down while the controller and the context it points to still
    // exist.
    ~FinancialReimbursementPageWorld() { page.reset(); }

    // Hands out plain pointers; ownership stays with this struct, which has to outlive the page.
    DesktopFinancialReimbursementPageInputs inputs()
    {
        DesktopFinancialReimbursementPageInputs result;
        result.controller = controller.get();
        result.context = &context;
        result.mayExport = true;
        result.mayDeleteDetail = mayDelete;
        result.mayPay = mayPay;
        return result;
    }

    // Waits for the rows, the summary and the select-all walk, which have a flag each. Gives false
    // if they do not all come to rest in time, so callers wrap it in QVERIFY.
    bool idle()
    {
        return waitUntil([this] {
            return !controller->isBusy() && !controller->isSummaryLoading() && !controller->isSelectingAll();
        });
    }

    // Shows a new page and waits for its first rows and summary. It can be called again after
    // page.reset(), with the same controller and context.
    bool open()
    {
        return showPage(inputs(),
                        [this] { return !controller->isBusy() && !controller->isSummaryLoading(); });
    }

    QAbstractButton *button(const QString &name) const { return find<QAbstractButton>(name); }

    QString cardValue(const char *name) const
    {
        auto *card =
            find<DesktopMetricCard>(QStringLiteral("financial-reimbursement-card-") + QLatin1String(name));
        // A missing card reads "none", so a comparison fails with a readable text instead of a
        // null pointer.
        return card ? card->valueText() : QStringLiteral("none");
    }

    QString selectionText() const
    {
        auto *note = find<QLabel>(QStringLiteral("financial-reimbursement-selection"));
        // A label that is absent and one that is merely invisible both read "hidden".
        return note && note->isVisible() ? note->text() : QStringLiteral("hidden");
    }

    // The tool tips of the actions cell of a row.
    QStringList actionsOf(const QString &id) const
    {
        const DesktopTableColumn *actions = column(QStringLiteral("actions"));
        QStringList tips;
        // Without the delete right there is no such column, and the list is empty, just as for a
        // row that offers no action.
        if (!actions || !actions->cellBuilder) {
            return tips;
        }
        // Asks the column's builder for the cell and does not search for painted widgets, so the
        // row need not be scrolled into view.
        const std::optional<DesktopTableCell> cell = actions->cellBuilder(row(id), 0);
        for (const DesktopTableCellAction &action : cell ? cell->actions : QList<DesktopTableCellAction>()) {
            tips.append(action.tooltip);
        }
        return tips;
    }

    // Calls the first action's handler directly instead of clicking. The column, the cell and an
    // action have to exist, as nothing is checked here; use it for a row where actionsOf() is not
    // empty.
    void pressAction(const QString &id)
    {
        const DesktopTableColumn *actions = column(QStringLiteral("actions"));
        const std::optional<DesktopTableCell> cell = actions->cellBuilder(row(id), 0);
        cell->actions.first().onPressed();
    }

    // Searches from the window, so a toast that is not a child of the page is found too. Only the
    // end of the accessible name is compared, which leaves room for words in front of the message.
    bool toasted(const QString &text) const
    {
        for (const QWidget *toast :
             page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            if (toast->accessibleName().endsWith(text)) {
                return true;
            }
        }
        return false;
    }

    // The first dialog on show, or null. Hidden dialogs that still exist are passed over, and
    // tests poll this until one appears.
    DesktopModalDialog *visibleDialog() const
    {
        for (DesktopModalDialog *dialog : page->window()->findChildren<DesktopModalDialog *>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
};

} // namespace

// The financial review page: the cards that filter by payment status, the ticks across pages with
// the select-all walk, the batch payment, the delete of a general reimbursement, the detail and the
// upper area of a low window, with the shots of what users see.
class TestDesktopFinancialReimbursementPage final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheReviewWithItsCards();
    void aCardFiltersByPaymentStatus();
    void ticksAcrossPagesAndSelectsAll();
    void paysTheSelectionThroughTheBatchPayment();
    void deletesAnUnpaidGeneralReimbursement();
    void showsTheDetail();
    void withoutRightsOffersNoTicksOrDelete();
    void aLowWindowScrollsTheUpperArea();
    void aReopenedTabComesBackAsItWas();
    void readsTheAvTwinsThroughTheAdapter();
};

void TestDesktopFinancialReimbursementPage::showsTheReviewWithItsCards()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    // The cards agree with each other: 1458.30 paid and 4346.50 unpaid make 5804.80.
    QCOMPARE(world.cardValue("total"), QStringLiteral("5804.80"));
    QCOMPARE(world.cardValue("count"), QStringLiteral("25"));
    QCOMPARE(world.cardValue("paid"), QStringLiteral("1458.30"));
    QCOMPARE(world.cardValue("unpaid"), QStringLiteral("4346.50"));
    QCOMPARE(DesktopFinancialReimbursementPage::columnKeys().size(), 10);
    QCOMPARE(world.cell(QStringLiteral("7201"), QStringLiteral("reimbursementType")),
             QStringLiteral("项目报销"));
    QCOMPARE(world.cell(QStringLiteral("7202"), QStringLiteral("reimbursementDate")),
             QStringLiteral("2026-12-13"));
    // A general reimbursement has no project, and the table shows a dash for it.
    QCOMPARE(world.cell(QStringLiteral("7203"), QStringLiteral("projectNameSnapshot")), QStringLiteral("-"));
    QCOMPARE(world.cell(QStringLiteral("7204"), QStringLiteral("invoiceStatus")),
             QStringLiteral("未开/无需"));
    QCOMPARE(world.cell(QStringLiteral("7204"), QStringLiteral("paymentStatus")), QStringLiteral("已付"));
    QCOMPARE(world.cell(QStringLiteral("7202"), QStringLiteral("reimbursementAmount")),
             QStringLiteral("111.50"));
    QCOMPARE(world.selectionText(), QStringLiteral("已选 0 条"));
    // With nothing ticked the payment cannot be started.
    QVERIFY(!world.button(QStringLiteral("financial-reimbursement-pay"))->isEnabled());
    QVERIFY(world.idle());
}

void TestDesktopFinancialReimbursementPage::aCardFiltersByPaymentStatus()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    // Ticked only so that the empty selection further down shows that the card's filter cleared
    // it.
    world.tick(QStringLiteral("7201"));
    world.find<DesktopMetricCard>(QStringLiteral("financial-reimbursement-card-paid"))->click();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().paymentStatus, QStringLiteral("paid"));
    QCOMPARE(world.controller->total(), qint64(6));
    // The card also sets the payment choice in the filter form, so the form and the applied query
    // do not drift apart.
    QCOMPARE(world.page->selectDraft(QStringLiteral("payment")), QStringLiteral("paid"));
    QVERIFY(world.controller->selection().isEmpty());
    QVERIFY(world.find<DesktopMetricCard>(QStringLiteral("financial-reimbursement-card-paid"))->isSelected());
    // Again: the filter goes.
    world.find<DesktopMetricCard>(QStringLiteral("financial-reimbursement-card-paid"))->click();
    QVERIFY(world.idle());
    // An empty status means no filter, and the total is back to all 25 rows.
    QCOMPARE(world.controller->query().paymentStatus, QString());
    QCOMPARE(world.controller->total(), qint64(25));
}

void TestDesktopFinancialReimbursementPage::ticksAcrossPagesAndSelectsAll()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("7201"));
    world.tick(QStringLiteral("7202"));
    // A paid row cannot be ticked.
    world.tick(QStringLiteral("7204"));
    QCOMPARE(world.selectionText(), QStringLiteral("已选 2 条"));
    // The page is changed through the controller and the task's outcome is dropped; idle() then
    // waits for the rows, because 7211 can be ticked only once page 2 is there.
    ignoringFailure(world.controller->changePage(2, 10));
    QVERIFY(world.idle());
    world.tick(QStringLiteral("7211"));
    // The selection keeps the order of ticking and carries the first page's ids along.
    QCOMPARE(world.controller->selection(),
             (QStringList{QStringLiteral("7201"), QStringLiteral("7202"), QStringLiteral("7211")}));
    QCOMPARE(world.selectionText(), QStringLiteral("已选 3 条"));
    QVERIFY(world.button(QStringLiteral("financial-reimbursement-pay"))->isEnabled());
    // Ticks are for the payment alone: there is no batch delete.
    for (QAbstractButton *button : world.page->findChildren<QAbstractButton *>()) {
        // Hidden buttons pass; only a visible one whose text begins with the batch delete wording
        // fails.
        QVERIFY2(!button->isVisible() || !button->text().startsWith(QStringLiteral("批量删除")),
                 qPrintable(button->text()));
    }
    QVERIFY(saveScreenArtifact(world.page.get(),
                               QStringLiteral("financial_reimbursement_cross_page_selection.png")));

    // Slows the list reads, so that the state during the walk lasts long enough to be checked and
    // pictured. It is set after the page change, which therefore runs at normal speed.
    world.service.fixture.service.fault("GET", "/erp/reimbursement/list", Fault::delay(800));
    world.button(QStringLiteral("financial-reimbursement-select-all"))->click();
    // The walk has to be seen running first. Otherwise idle() below could succeed before it had
    // begun.
    QVERIFY(waitUntil([&] { return world.controller->isSelectingAll(); }));
    QVERIFY(waitUntil([&] {
        return world.button(QStringLiteral("financial-reimbursement-select-all"))->text() ==
               QStringLiteral("正在全选");
    }));
    QVERIFY(
        saveScreenArtifact(world.page.get(), QStringLiteral("financial_reimbursement_selecting_all.png")));
    QVERIFY(world.idle());
    // The 18 are the 25 rows less six paid and one bound. The three ticked before are included and
    // not counted twice.
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("已全选 18 条可付款报销明细")); }));
    QCOMPARE(world.selectionText(), QStringLiteral("已选 18 条"));
    // "清空" empties it.
    world.button(QStringLiteral("financial-reimbursement-clear"))->click();
    QVERIFY(waitUntil([&] { return world.selectionText() == QStringLiteral("已选 0 条"); }));
}

void TestDesktopFinancialReimbursementPage::paysTheSelectionThroughTheBatchPayment()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    world.tick(QStringLiteral("7201"));
    world.tick(QStringLiteral("7202"));
    world.button(QStringLiteral("financial-reimbursement-pay"))->click();
    DesktopModalDialog *dialog = nullptr;
    // The dialog need not be there right after the click, so its pointer is picked up inside the
    // polled condition.
    QVERIFY(waitUntil([&] { return (dialog = world.visibleDialog()) != nullptr; }));
    QCOMPARE(dialog->title(), QStringLiteral("发起付款"));
    // The button may be disabled at first, and a click on it then would do nothing.
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    QVERIFY(
        saveScreenArtifact(world.page.get(), QStringLiteral("financial_reimbursement_batch_payment.png")));
    dialog->confirmButton()->click();
    // The first confirmation sends nothing yet: the same dialog turns into a second question, and
    // only the next click submits.
    QCOMPARE(dialog->title(), QStringLiteral("确认报销付款"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("发起付款成功")); }));
    QVERIFY(world.idle());
    QVERIFY(world.controller->selection().isEmpty());
    QCOMPARE(world.cell(QStringLiteral("7201"), QStringLiteral("paymentStatus")), QStringLiteral("已付"));
    // 100.00 and 111.50 were paid.
    QCOMPARE(world.cardValue("unpaid"), QStringLiteral("4135.00"));
    // Two rows go out in one save request, not one request each.
    QCOMPARE(world.service.payments->bodies("save").size(), std::size_t(1));
}

void TestDesktopFinancialReimbursementPage::deletesAnUnpaidGeneralReimbursement()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    // Three cases side by side: 7203 is general and unpaid, 7201 belongs to a project, and 7206 is
    // general but bound to a payment application. Only the first may be deleted.
    QCOMPARE(world.actionsOf(QStringLiteral("7203")), QStringList{QStringLiteral("删除")});
    QVERIFY(world.actionsOf(QStringLiteral("7201")).isEmpty());
    QVERIFY(world.actionsOf(QStringLiteral("7206")).isEmpty());
    world.pressAction(QStringLiteral("7203"));
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = world.visibleDialog()) != nullptr; }));
    QCOMPARE(dialog->title(), QStringLiteral("删除综合报销明细"));
    QCOMPARE(listDialogMessage(dialog), QStringLiteral("是否确认删除该综合报销明细？"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("删除"));
    QVERIFY(
        saveScreenArtifact(world.page.get(), QStringLiteral("financial_reimbursement_delete_question.png")));
    // A refusal of the service stays in the dialog.
    world.service.fixture.service.fault(
        "DELETE", "/erp/reimbursement/detail/*",
        Fault::reply(ServiceReply::raw(R"({"code":500,"msg":"明细已关联付款"})")));
    dialog->confirmButton()->click();
    // The dialog stays open with the service's message, and the record checked next is still
    // there.
    QVERIFY(waitUntil([&] { return listDialogMessage(dialog).contains(QStringLiteral("明细已关联付款")); }));
    QVERIFY(world.service.routes->record(false, "7203"));
    // The same dialog tries again. The fault was used up by the first request, so this one gets
    // through.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasted(QStringLiteral("综合报销明细已删除")); }));
    QVERIFY(world.idle());
    QVERIFY(!world.service.routes->record(false, "7203"));
    QCOMPARE(world.controller->total(), qint64(24));
}

void TestDesktopFinancialReimbursementPage::showsTheDetail()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    QVERIFY(openListDetail(world, QStringLiteral("7206")));
    DesktopDetailDialog *dialog = world.page->detailDialog();
    QCOMPARE(dialog->title(), QStringLiteral("报销明细查看"));
    // The ten headings of the export in the same order, then the remark. The four fields about
    // project and customer show a dash for this general row.
    QCOMPARE(detailFieldTexts(dialog),
             (QStringList{QStringLiteral("报销类型=综合报销"), QStringLiteral("项目名称=-"),
                          QStringLiteral("客户名称=-"), QStringLiteral("客户负责人=-"),
                          QStringLiteral("项目负责人=-"), QStringLiteral("报销人=李娜"),
                          QStringLiteral("报销日期=2026-11-23"), QStringLiteral("报销金额=155.50"),
                          QStringLiteral("发票情况=已开"), QStringLiteral("发放状态=未付"),
                          QStringLiteral("备注=办公用品")}));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("financial_reimbursement_detail.png")));
}

void TestDesktopFinancialReimbursementPage::withoutRightsOffersNoTicksOrDelete()
{
    FinancialReimbursementPageWorld world;
    // Set before open(), since the page takes its rights from inputs().
    world.mayDelete = false;
    world.mayPay = false;
    QVERIFY(world.open());
    QVERIFY(!world.column(QStringLiteral("actions")));
    // Either no button or an invisible one will do.
    QVERIFY(!world.button(QStringLiteral("financial-reimbursement-pay")) ||
            !world.button(QStringLiteral("financial-reimbursement-pay"))->isVisible());
    QCOMPARE(world.selectionText(), QStringLiteral("hidden"));
    // The tick has to have no effect without the payment right, even though 7201 itself is
    // payable.
    world.tick(QStringLiteral("7201"));
    QVERIFY(world.controller->selection().isEmpty());
}

void TestDesktopFinancialReimbursementPage::aLowWindowScrollsTheUpperArea()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    world.page->resize(900, 620);
    auto *upper = world.find<QScrollArea>(QStringLiteral("financial-reimbursement-upper-area"));
    QVERIFY(upper);
    // The layout follows the resize with a delay, so the test waits until there is something to
    // scroll.
    QVERIFY(waitUntil([&] { return upper->verticalScrollBar()->maximum() > 0; }));
    // The upper area may take 55 percent of the height at most: 620 * 0.55 = 341, with one pixel
    // more for rounding.
    QVERIFY(upper->height() <= 620 * 0.55 + 1);
    upper->verticalScrollBar()->setValue(upper->verticalScrollBar()->maximum());
    QVERIFY(
        saveScreenArtifact(world.page.get(), QStringLiteral("financial_reimbursement_narrow_scrolled.png")));
}

void TestDesktopFinancialReimbursementPage::aReopenedTabComesBackAsItWas()
{
    FinancialReimbursementPageWorld world;
    QVERIFY(world.open());
    world.textFilter("financial-reimbursement-user")->setText(QStringLiteral("李娜"));
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->total(), qint64(12));
    // Typed and not searched: a draft only.
    DesktopTextInput *project = world.textFilter("financial-reimbursement-project")->input();
    project->setText(QStringLiteral("临港物流仓库钢结构"));
    // In Qt's line edits textEdited comes from typing and not from setText(), so it is emitted by
    // hand to make this count as a user's draft.
    emit project->textEdited(project->text());
    // Closing the tab keeps the applied filters and the drafts.
    world.page.reset();
    // Read after the page is gone, so these values come from the context alone. Applied filters
    // stand under their own key and unsearched text under "draft.".
    const DesktopWorkspaceContextSnapshot::Filters kept = world.context.snapshot().filters();
    QCOMPARE(kept.value(QStringLiteral("user")), QStringLiteral("李娜"));
    QCOMPARE(kept.value(QStringLiteral("draft.project")), QStringLiteral("临港物流仓库钢结构"));
    QCOMPARE(kept.value(QStringLiteral("project")), QString());
    // A new page on the same controller and context. The old input was destroyed with its page, so
    // the project name below has been restored.
    QVERIFY(world.open());
    QCOMPARE(world.controller->query().reimbursementUserName, QStringLiteral("李娜"));
    // The restored draft fills only the input. It is not applied to the query, and the total stays
    // at 12.
    QCOMPARE(world.controller->query().projectNameSnapshot, QString());
    QCOMPARE(world.textFilter("financial-reimbursement-project")->text(),
             QStringLiteral("临港物流仓库钢结构"));
    QCOMPARE(world.controller->total(), qint64(12));
}

// In an av session the review reads the av twins through the finance details' adapter, every right
// granted, and ticks across pages as in the factory domain.
void TestDesktopFinancialReimbursementPage::readsTheAvTwinsThroughTheAdapter()
{
    ExpenseApplyRoutesSeed seed = FinancialReimbursementWorld::reviewSample();
    // Puts the sample rows on the av side. Done before the seed is moved into the world.
    std::swap(seed.factory.records, seed.av.records);
    FinancialReimbursementWorld service(std::move(seed));
    // Signing in comes first, because the adapter below is built from the session's scope.
    QVERIFY(service.fixture.signIn(QStringLiteral("access-av"), ManagementBusinessDomain::av));
    const auto granted = [](const QString &) { return true; };
    AvFinancialDetailRepositories adapter(AvFinancialDetailChecks{granted, granted, granted, granted},
                                          *service.fixture.scope(), *service.fixture.registry,
                                          service.fixture.client.get());
    const QString code = AvFinancialDetailCodes::reimbursement;
    using Repository = DesktopFinancialReimbursementRepository;
    // The first repository is null in the factory tests; here both are given, each with its own
    // operations from the adapter.
    DesktopFinancialReimbursementController controller(
        std::make_shared<const Repository>(
            DesktopFinancialReimbursementApi(adapter.operationsFor(code, true))),
        std::make_shared<const Repository>(DesktopFinancialReimbursementApi(adapter.operationsFor(code))),
        [] { return QDateTime(QDate(2026, 12, 19), QTime(10, 0)); });
    DesktopWorkspaceContextController context;
    DesktopFinancialReimbursementPageInputs inputs;
    inputs.controller = &controller;
    inputs.context = &context;
    inputs.mayExport = true;
    inputs.mayPay = true;
    const auto type = DesktopFinancialBatchPaymentType::reimbursement;
    // Payments go through the adapter's functions too, so the page does not fall back on the
    // factory ones.
    inputs.paymentRepository = std::make_shared<const DesktopFinancialBatchPaymentRepository>(
        type, DesktopFinancialBatchPaymentApi(type, adapter.paymentPostFunction(),
                                              adapter.paymentDownloadFunction()));
    // Declared after the controller and the context, so it is destroyed before them, also when a
    // failed check returns early.
    ListPageWorldSupport<DesktopFinancialReimbursementPage> shown;
    const auto idle = [&controller] {
        return waitUntil([&controller] {
            return !controller.isBusy() && !controller.isSummaryLoading() && !controller.isSelectingAll();
        });
    };
    // The first wait covers the rows only; idle() then adds the summary and the walk.
    QVERIFY(shown.showPage(inputs, [&controller] { return !controller.isBusy(); }) && idle());
    QCOMPARE(controller.total(), qint64(25));
    shown.tick(QStringLiteral("7201"));
    ignoringFailure(controller.changePage(2, 10));
    QVERIFY(idle());
    shown.tick(QStringLiteral("7211"));
    QCOMPARE(controller.selection(), (QStringList{QStringLiteral("7201"), QStringLiteral("7211")}));
    bool readAv = false;
    for (const ServiceRequest &request : service.fixture.service.requests()) {
        if (request.path.find("/reimbursement/") != std::string::npos) {
            // rfind() with position 0 matches only at the start, so each reimbursement request has
            // to begin with "/av/".
            QVERIFY2(request.path.rfind("/av/", 0) == 0, request.path.c_str());
            readAv = true;
        }
    }
    // Without this the loop would also pass if no reimbursement request had been recorded.
    QVERIFY(readAv);
    QVERIFY(saveScreenArtifact(shown.page.get(),
                               QStringLiteral("financial_reimbursement_av_cross_page_selection.png")));
    // Closes the page while the controller, the context and the adapter are still alive.
    shown.page.reset();
}

APP_TEST_MAIN(TestDesktopFinancialReimbursementPage)
#include "test_desktop_financial_reimbursement_page.moc"
