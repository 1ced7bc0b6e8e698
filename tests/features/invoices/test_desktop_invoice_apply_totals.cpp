/*
 * Exercises the money figures shown over an invoice list: a set of three overall totals and a set
 * of per-issuer cards that also act as a filter. Most tests build a controller over scripted
 * replies, attach the widgets to it, run a load and then read back the shown text, so replies have
 * to be queued before the request that uses them. Leaving a reply out keeps that request pending,
 * which is how the loading states are observed. One test runs the same controller and widgets over
 * a local HTTP service, and the last one checks the card grid's geometry in a shown window.
 */
#include "features/invoices/desktop_invoice_apply_list_controller.h"
#include "features/invoices/pages/desktop_invoice_apply_totals.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/layout/desktop_metric_card.h"
#include "kit/layout/desktop_summary_card.h"

#include "invoice_apply_list_fixture.h"
#include "support/api_fixture.h"
#include "support/fake_list_requests.h"
#include "support/query_values.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString listPath = QStringLiteral("/erp/finance/invoice/list");
const QString summaryPath = QStringLiteral("/erp/finance/invoice/summary");
const QString issuersPath = QStringLiteral("/erp/selector/invoiceIssuers");

Json listReply()
{
    return JsonText::parse(
        R"({"code":200,"total":1,"rows":[{"invoiceApplyId":"1","invoiceTitle":"甲公司"}]})");
}

// Wraps data in the envelope of a successful reply. Failures in these tests are built by hand with
// code 500 and a msg.
Json summaryReply(const Json &data)
{
    return {{"code", 200}, {"data", data}};
}

// Ids are the 1-based positions of the names, as text: the first name gets "1", the second "2".
// The ids given to issuerSummaries and to query.invoiceIssuerId have to match this numbering.
Json issuersReply(const QStringList &names)
{
    Json data = Json::array();
    for (qsizetype index = 0; index < names.size(); ++index) {
        data.push_back(
            {{"issuerId", std::to_string(index + 1)}, {"issuerName", JsonText::toStd(names[index])}});
    }
    return {{"code", 200}, {"data", data}};
}

// The list controller over scripted replies, with its totals on and the issuer options loaded.
struct TotalsWorld
{
    std::shared_ptr<FakeListRequests> fake = FakeListRequests::create();
    std::unique_ptr<DesktopInvoiceApplyListController> controller;

    // The issuer reply is queued before loadIssuers runs, and that load is awaited here, so a test
    // starts with its options in place. Totals are switched on before any list load, as the tests
    // count and answer the summary requests.
    explicit TotalsWorld(const QStringList &issuers = {QStringLiteral("华东开票主体"),
                                                       QStringLiteral("华南开票主体")})
    {
        const ApiOperations operations = fakeListOperations(fake);
        controller = std::make_unique<DesktopInvoiceApplyListController>(
            std::make_shared<DesktopInvoiceApplyListRepository>(
                DesktopInvoiceApplyListApi(operations.rawGet, operations.del)));
        controller->enableSummary();
        fake->queuedGets[issuersPath].append(issuersReply(issuers));
        awaitOutcome(controller->loadIssuers());
    }

    // One load answered at once with the list and these summaries (main, then issuer-wide).
    void load(const QList<Json> &summaries, const DesktopInvoiceApplyListQuery &query = {})
    {
        fake->queuedGets[listPath].append(listReply());
        // Assigned, not appended: summaries left over from an earlier step are dropped, so the
        // first request of this load gets the first entry given here. A query with an issuer needs
        // two entries, one without needs a single entry.
        fake->queuedGets[summaryPath] = summaries;
        QCoro::Task<void> task = controller->applyQuery(query);
        QVERIFY(waitForTask(task));
        // Runs events still pending once the task is done, so callers read the widgets after any
        // deferred update.
        QCoreApplication::processEvents();
    }

    // Counts requests sent so far, including ones still waiting for a reply.
    int summaryRequests() const { return int(fake->getsOf(summaryPath).size()); }
};

// Takes pairs of id and amount and keeps their order. Ids "1" and "2" get the default option names
// of TotalsWorld, any other id a name made from it, so "9" becomes "主体9". The names need not agree
// with a test's own options.
Json issuerSummaries(const std::vector<std::pair<std::string, std::string>> &amounts)
{
    Json list = Json::array();
    for (const auto &[id, amount] : amounts) {
        const std::string name = id == "1" ? "华东开票主体" : id == "2" ? "华南开票主体" : "主体" + id;
        list.push_back({{"invoiceIssuerId", id}, {"invoiceIssuerName", name}, {"invoiceAmount", amount}});
    }
    return list;
}

// One text per card in display order, so a comparison checks order, name, amount and selection at
// once, for example "华南开票主体 开票金额 200.00 [选中]".
QStringList cardTexts(const DesktopInvoiceApplyIssuerOverview &overview)
{
    QStringList texts;
    for (DesktopMetricCard *card : overview.cards()) {
        texts.append(card->accessibleName() + (card->isSelected() ? QStringLiteral(" [选中]") : QString()));
    }
    return texts;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row and reads its values with
// QFETCH.
class TestDesktopInvoiceApplyTotals final : public QObject
{
    Q_OBJECT

private slots:
    void moneyText_data();
    void moneyText();
    void cardsShowTheTotals_data();
    void cardsShowTheTotals();
    void loadingAndFailure();
    void issuerCardsFollowTheOptions();
    void singleIssuerIsNotShown();
    void issuerWideFailureShowsThePanel();
    void clickTogglesTheIssuerFilter();
    void cardsStayWhileTheTotalsReload();
    void overTheLocalService();
    void issuerCardsStandThreeToARow_data();
    void issuerCardsStandThreeToARow();
};

void TestDesktopInvoiceApplyTotals::moneyText_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one place") << "1234.5"
                               << "1234.50";
    // The third decimal is exactly 5 here and in the negative row, so the rounding rule decides
    // the result. Cutting off or rounding half to even would give 2.34, and rounding halves
    // upwards would give -2.34 for the negative amount.
    QTest::newRow("half up") << "2.345"
                             << "2.35";
    QTest::newRow("negative half away from zero") << "-2.345"
                                                  << "-2.35";
    QTest::newRow("whole") << "12"
                           << "12.00";
    QTest::newRow("blank around") << " 7.1 "
                                  << "7.10";
    // Text without a usable number shows a dash instead of 0.00, which keeps an unknown amount
    // apart from a real zero.
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("not a number") << "待定"
                                  << "-";
}

void TestDesktopInvoiceApplyTotals::moneyText()
{
    QFETCH(QString, amount);
    QFETCH(QString, shown);
    QCOMPARE(desktopInvoiceApplyMoneyText(amount), shown);
}

void TestDesktopInvoiceApplyTotals::cardsShowTheTotals_data()
{
    // The values column holds the three shown texts in order: invoiced total, project base,
    // unissued amount.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("values");
    // Amounts may arrive as JSON strings or as JSON numbers. The number 12800.456 goes through the
    // same rounding and shows as 12800.46.
    QTest::newRow("exact unissued")
        << R"({"totalInvoiceAmount":"3000","projectReceivableAmount":12800.456,"unissuedInvoiceAmount":"1234.5",
              "unissuedAmountExact":true})"
        << QStringList{"3000.00", "12800.46", "1234.50"};
    // The amount "99" is sent but must not appear: once the exact flag is false, the third value
    // is the pending text whatever the amount says. The base of "0" is a known amount and shows as
    // 0.00.
    QTest::newRow("unissued not exact")
        << R"({"totalInvoiceAmount":"10.005","projectReceivableAmount":"0","unissuedInvoiceAmount":"99",
              "unissuedAmountExact":false})"
        << QStringList{"10.01", "0.00", "待分摊"};
    // The flag here is the string "true", which does not count as exact. The first amount is null
    // and the second key is missing, and both show as a dash.
    QTest::newRow("exactness only as the boolean true")
        << R"({"totalInvoiceAmount":null,"unissuedInvoiceAmount":"5","unissuedAmountExact":"true"})"
        << QStringList{"-", "-", "待分摊"};
}

void TestDesktopInvoiceApplyTotals::cardsShowTheTotals()
{
    QFETCH(QString, data);
    QFETCH(QStringList, values);
    TotalsWorld world;
    DesktopInvoiceApplyTotalsOverview overview(world.controller.get());
    // Before any totals, none of the three is known.
    QCOMPARE(overview.values(), (QStringList{"-", "-", "-"}));
    world.load({summaryReply(JsonText::parse(data.toUtf8()))});
    QCOMPARE(overview.values(), values);
    // The overview is never shown in this test, so isVisible would be false in any case.
    // isVisibleTo asks whether the notice would appear if the overview were shown.
    QVERIFY(!overview.errorNotice()->isVisibleTo(&overview));
    const QList<DesktopSummaryCard *> cards = overview.findChildren<DesktopSummaryCard *>();
    QCOMPARE(cards.size(), 3);
    const QList<QLabel *> labels = overview.findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : labels) {
        texts.append(label->text());
    }
    // Looks for the captions and the explanatory note among the labels at any depth, so the check
    // does not depend on which card holds them.
    for (const QString &text :
         {QStringLiteral("开票总金额"), QStringLiteral("项目开票基数"), QStringLiteral("未开发票"),
          QStringLiteral("当前筛选关联项目，结算前取初始立项，结算后取最终应收")}) {
        QVERIFY2(texts.contains(text), qPrintable(text));
    }
}

void TestDesktopInvoiceApplyTotals::loadingAndFailure()
{
    TotalsWorld world;
    DesktopInvoiceApplyTotalsOverview overview(world.controller.get());
    // Only the list reply is queued. The summary request finds none and stays open, which holds
    // the load in its loading state until the test answers it below.
    world.fake->queuedGets[listPath].append(listReply());
    QCoro::Task<void> held = world.controller->load();
    // Read straight after load() returns, with no event processing between, so the loading text
    // has to be set by the time the load first suspends.
    QCOMPARE(overview.values(), (QStringList{"加载中…", "加载中…", "加载中…"}));
    QCOMPARE(world.summaryRequests(), 1);
    // Answers the request already held. The failure is the code inside the reply body, and its msg
    // has to reach the notice.
    world.fake->getsOf(summaryPath)[0].reply.setValue(Json{{"code", 500}, {"msg", "汇总服务异常"}});
    QVERIFY(waitForTask(held));
    QCOMPARE(overview.values(), (QStringList{"-", "-", "-"}));
    QVERIFY(overview.errorNotice()->isVisibleTo(&overview));
    QCOMPARE(overview.errorNotice()->message(), *world.controller->summaryError());
    QVERIFY(overview.errorNotice()->message().contains(QStringLiteral("汇总服务异常")));

    // The retry reads the totals again, and only them.
    world.fake->queuedGets[summaryPath].append(summaryReply(JsonText::parse(
        R"({"totalInvoiceAmount":"1","projectReceivableAmount":"2","unissuedInvoiceAmount":"3",
                             "unissuedAmountExact":true})")));
    // Taken before the click so that the later comparison shows the retry sent no list request.
    const qsizetype lists = world.fake->getsOf(listPath).size();
    auto *retry = overview.errorNotice()->findChild<QAbstractButton *>();
    QVERIFY(retry);
    retry->click();
    // The click hands back no task to wait for, so the controller's loading state is polled
    // instead.
    QVERIFY(waitUntil([&] { return !world.controller->isSummaryLoading(); }));
    QCOMPARE(world.summaryRequests(), 2);
    QCOMPARE(world.fake->getsOf(listPath).size(), lists);
    QCOMPARE(overview.values(), (QStringList{"1.00", "2.00", "3.00"}));
    QVERIFY(!overview.errorNotice()->isVisibleTo(&overview));
}

void TestDesktopInvoiceApplyTotals::issuerCardsFollowTheOptions()
{
    TotalsWorld world;
    // The panel needs a parent for isVisibleTo to tell whether it hides itself. The host owns the
    // panel through its layout and is declared after world, so both are destroyed before the
    // controller the panel was given.
    QWidget host;
    auto *overview = new DesktopInvoiceApplyIssuerOverview(world.controller.get());
    (new QVBoxLayout(&host))->addWidget(overview);
    // Only the first option has applications in the period; the service names a third issuer.
    Json data = JsonText::parse(R"({"totalInvoiceAmount":"300"})");
    // The service order is 9 then 1, while the cards follow the options: 1 with 250.50, then 2
    // with no summary and so 0.00, and last 9, which is not among the options.
    data["invoiceIssuerSummaries"] = issuerSummaries({{"9", "50"}, {"1", "250.5"}});
    world.load({summaryReply(data)});
    QVERIFY(overview->isWanted());
    QVERIFY(overview->isVisibleTo(&host));
    QCOMPARE(cardTexts(*overview), (QStringList{"华东开票主体 开票金额 250.50", "华南开票主体 开票金额 0.00",
                                                "主体9 开票金额 50.00"}));
    const QList<QLabel *> labels =
        overview->findChildren<QLabel *>(QStringLiteral("invoice-apply-issuers-heading"));
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(), QStringLiteral("按开票主体统计"));
    for (DesktopMetricCard *card : overview->cards()) {
        // An issuer with a zero amount and one outside the options can still be clicked.
        QVERIFY(card->isEnabled());
    }
}

void TestDesktopInvoiceApplyTotals::singleIssuerIsNotShown()
{
    TotalsWorld world({QStringLiteral("唯一主体")});
    QWidget host;
    auto *overview = new DesktopInvoiceApplyIssuerOverview(world.controller.get());
    (new QVBoxLayout(&host))->addWidget(overview);
    // The summary for id "1" carries another name than the single option. Just one total results,
    // so the two are joined by id and not by name.
    Json data = JsonText::parse(R"({"totalInvoiceAmount":"300"})");
    data["invoiceIssuerSummaries"] = issuerSummaries({{"1", "300"}});
    world.load({summaryReply(data)});
    QCOMPARE(overview->shownTotals().size(), 1);
    // The total is still worked out, but a breakdown into one issuer is not shown, and the hidden
    // state has to reach the widget itself.
    QVERIFY(!overview->isWanted());
    QVERIFY(!overview->isVisibleTo(&host));
}

void TestDesktopInvoiceApplyTotals::issuerWideFailureShowsThePanel()
{
    TotalsWorld world({QStringLiteral("唯一主体")});
    QWidget host;
    auto *overview = new DesktopInvoiceApplyIssuerOverview(world.controller.get());
    (new QVBoxLayout(&host))->addWidget(overview);
    // Filtering by an issuer makes the load ask for two summaries: the filtered one for the
    // totals, then one without the issuer for the cards. Here the first succeeds and the second
    // fails.
    DesktopInvoiceApplyListQuery query;
    query.invoiceIssuerId = QStringLiteral("1");
    Json data = JsonText::parse(R"({"totalInvoiceAmount":"300"})");
    world.load({summaryReply(data), Json{{"code", 500}, {"msg", "主体汇总失败"}}}, query);
    QCOMPARE(world.summaryRequests(), 2);
    // The second request must leave the issuer parameter out altogether, otherwise the cards would
    // cover the chosen issuer alone.
    QCOMPARE(valueOf(world.fake->getsOf(summaryPath)[1].query, "invoiceIssuerId"),
             QStringLiteral("<absent>"));
    // The two failures are kept apart: a failed breakdown does not mark the main totals as failed.
    QVERIFY(!world.controller->summaryError());
    // With one option and no totals the panel would have no cards to show, so it is the error that
    // makes it appear.
    QVERIFY(overview->isWanted());
    QVERIFY(overview->isVisibleTo(&host));
    QVERIFY(overview->errorNotice()->isVisibleTo(overview));
    QVERIFY(overview->errorNotice()->message().contains(QStringLiteral("主体汇总失败")));
    QVERIFY(overview->shownTotals().isEmpty());
}

void TestDesktopInvoiceApplyTotals::clickTogglesTheIssuerFilter()
{
    TotalsWorld world;
    QStringList steps;
    DesktopInvoiceApplyIssuerOverview::Selection selection;
    // Both callbacks write to one list, which makes their order testable. The applied step also
    // records the issuer in the controller's query at that moment, so it shows whether the new
    // filter was already in place.
    selection.choosing = [&steps](const QString &id) { steps.append(QStringLiteral("choosing:") + id); };
    selection.applied = [&steps, &world] {
        steps.append(QStringLiteral("applied:") + world.controller->query().invoiceIssuerId);
    };
    DesktopInvoiceApplyIssuerOverview overview(world.controller.get(), selection);
    Json data = JsonText::parse(R"({"totalInvoiceAmount":"300"})");
    data["invoiceIssuerSummaries"] = issuerSummaries({{"1", "100"}, {"2", "200"}});
    DesktopInvoiceApplyListQuery query;
    // A page other than 1 and a title filter, so that the click can be seen to reset the first and
    // keep the second.
    query.pageNum = 3;
    query.invoiceTitle = QStringLiteral("甲公司");
    world.load({summaryReply(data)}, query);
    QCOMPARE(cardTexts(overview),
             (QStringList{"华东开票主体 开票金额 100.00", "华南开票主体 开票金额 200.00"}));

    // A click filters by that issuer from page 1, the other filters as applied; both cards stay, the
    // chosen one marked.
    world.fake->queuedGets[listPath].append(listReply());
    // The two replies differ in their overall total, 200 for the filtered request and 300 for the
    // issuer-wide one. They are queued in the order in which the requests are sent.
    Json issuerData = data;
    issuerData["totalInvoiceAmount"] = "200";
    world.fake->queuedGets[summaryPath] = {summaryReply(issuerData), summaryReply(data)};
    overview.cards()[1]->click();
    // Checked before any events run: the click itself calls choosing, changes the query and calls
    // applied, without waiting for the replies.
    QCOMPARE(steps, (QStringList{"choosing:2", "applied:2"}));
    QCOMPARE(world.controller->query().pageNum, 1);
    QCOMPARE(world.controller->query().invoiceTitle, QStringLiteral("甲公司"));
    QVERIFY(
        waitUntil([&] { return !world.controller->isLoading() && !world.controller->isSummaryLoading(); }));
    QCoreApplication::processEvents();
    QCOMPARE(cardTexts(overview),
             (QStringList{"华东开票主体 开票金额 100.00", "华南开票主体 开票金额 200.00 [选中]"}));
    const QList<FakeListRequests::Call> summaries = world.fake->getsOf(summaryPath);
    // The filtered click sent two summary requests, so the filtered one is second from the end and
    // the issuer-wide one is last.
    QCOMPARE(valueOf(summaries[summaries.size() - 2].query, "invoiceIssuerId"), QStringLiteral("2"));

    // The marked card lists every issuer again.
    steps.clear();
    world.fake->queuedGets[listPath].append(listReply());
    // One reply is enough now, since without an issuer filter a single summary serves both the
    // totals and the cards.
    world.fake->queuedGets[summaryPath] = {summaryReply(data)};
    overview.cards()[1]->click();
    // Clicking the marked card chooses the empty id, so nothing follows the colon in either step.
    QCOMPARE(steps, (QStringList{"choosing:", "applied:"}));
    QVERIFY(
        waitUntil([&] { return !world.controller->isLoading() && !world.controller->isSummaryLoading(); }));
    QCoreApplication::processEvents();
    QCOMPARE(cardTexts(overview),
             (QStringList{"华东开票主体 开票金额 100.00", "华南开票主体 开票金额 200.00"}));
    QCOMPARE(valueOf(world.fake->getsOf(summaryPath).last().query, "invoiceIssuerId"),
             QStringLiteral("<absent>"));
}

void TestDesktopInvoiceApplyTotals::cardsStayWhileTheTotalsReload()
{
    TotalsWorld world;
    DesktopInvoiceApplyIssuerOverview overview(world.controller.get());
    Json data = JsonText::parse(R"({"totalInvoiceAmount":"300"})");
    data["invoiceIssuerSummaries"] = issuerSummaries({{"1", "100"}, {"2", "200"}});
    world.load({summaryReply(data)});
    const QStringList before = cardTexts(overview);

    // The list answers, the totals are held.
    world.fake->queuedGets[listPath].append(listReply());
    // The earlier load used up its summary reply and no new one is queued, so this request stays
    // open while the list is answered. The task is kept in order to wait for it after the reply is
    // given.
    QCoro::Task<void> held = world.controller->applyQuery(world.controller->query());
    QCoreApplication::processEvents();
    QVERIFY(world.controller->isSummaryLoading());
    // The old amounts stay readable during the reload, but the mask is on and the cards are
    // disabled, so no new filter can be chosen by clicking until the totals are in.
    QCOMPARE(cardTexts(overview), before);
    QVERIFY(overview.mask()->isLoading());
    for (DesktopMetricCard *card : overview.cards()) {
        QVERIFY(!card->isEnabled());
    }
    world.fake->getsOf(summaryPath).last().reply.setValue(summaryReply(data));
    QVERIFY(waitForTask(held));
    QCoreApplication::processEvents();
    QVERIFY(!overview.mask()->isLoading());
    for (DesktopMetricCard *card : overview.cards()) {
        QVERIFY(card->isEnabled());
    }
}

void TestDesktopInvoiceApplyTotals::overTheLocalService()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    InvoiceApplyListFixture::install(fixture.service);
    // Signing in comes before the first request of the controller, which uses the operations of
    // this same client.
    QVERIFY(fixture.signIn());
    const ApiOperations operations = ApiOperations::of(*fixture.client);
    DesktopInvoiceApplyListController controller(std::make_shared<DesktopInvoiceApplyListRepository>(
        DesktopInvoiceApplyListApi(operations.rawGet, operations.del)));
    controller.enableSummary();
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *totals = new DesktopInvoiceApplyTotalsOverview(&controller);
    auto *issuers = new DesktopInvoiceApplyIssuerOverview(&controller);
    layout->addWidget(totals);
    layout->addWidget(issuers);
    awaitOutcome(controller.loadIssuers());
    QVERIFY(!controller.issuersError());
    awaitOutcome(controller.load());
    QCoreApplication::processEvents();
    // Shows the error text if the load failed. value_or supplies an empty text when there is no
    // error to print.
    QVERIFY2(!controller.summaryError(), qPrintable(controller.summaryError().value_or(QString())));
    // Not exact: one application relates to two projects.
    QCOMPARE(totals->values(), (QStringList{"5500.60", "10000.00", "待分摊"}));
    const QString first = QString::fromStdString(InvoiceApplyListFixture::firstIssuerName);
    const QString second = QString::fromStdString(InvoiceApplyListFixture::secondIssuerName);
    const QString disabled = QString::fromStdString(InvoiceApplyListFixture::disabledIssuerName);
    // The cards add up to the overall total: 4700.50 + 800.00 + 0.10 = 5500.60. The disabled
    // issuer keeps its card, and its small amount is needed for that sum.
    QCOMPARE(cardTexts(*issuers), (QStringList{first + " 开票金额 4700.50", second + " 开票金额 800.00",
                                               disabled + " 开票金额 0.10"}));

    // Filtered by the second issuer: its totals above, every issuer still in the cards, it marked.
    issuers->selectIssuer(QStringLiteral("12"));
    QVERIFY(waitUntil([&] { return !controller.isLoading() && !controller.isSummaryLoading(); }));
    QCoreApplication::processEvents();
    QCOMPARE(totals->values()[0], QStringLiteral("800.00"));
    QCOMPARE(cardTexts(*issuers),
             (QStringList{first + " 开票金额 4700.50", second + " 开票金额 800.00 [选中]",
                          disabled + " 开票金额 0.10"}));
    // The filter reaches the rows as well as the totals, leaving a single application.
    QCOMPARE(controller.rowIds(), QStringList{QStringLiteral("102")});
}

void TestDesktopInvoiceApplyTotals::issuerCardsStandThreeToARow_data()
{
    QTest::addColumn<int>("hostWidth");
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<int>("perRow");
    QTest::addColumn<QString>("artifact");
    // A card area width of 0: whatever the window leaves it.
    QTest::newRow("wide window") << 1280 << 0 << 3 << QStringLiteral("invoice-apply-totals.png");
    // This row and the next stand on either side of the switch: 768 is the first width with three
    // to a row, 767 the last with one. An empty artifact name means no picture is saved.
    QTest::newRow("card area of 768") << 1280 << 768 << 3 << QString();
    QTest::newRow("card area of 767") << 1280 << 767 << 1 << QString();
    QTest::newRow("narrow window") << 640 << 0 << 1 << QStringLiteral("invoice-apply-totals-narrow.png");
}

// The issuer cards stand three to a row from a width of 768 up, else one to a row, 12 apart both
// ways, each its share of the row; a fourth issuer starts the next row.
void TestDesktopInvoiceApplyTotals::issuerCardsStandThreeToARow()
{
    QFETCH(int, hostWidth);
    QFETCH(int, areaWidth);
    QFETCH(int, perRow);
    QFETCH(QString, artifact);
    // Four issuers, so that three to a row leaves one card over and the start of a second row can
    // be checked.
    TotalsWorld world({QStringLiteral("华东开票主体"), QStringLiteral("华南开票主体"),
                       QStringLiteral("西南开票主体"), QStringLiteral("北方开票主体")});
    QWidget host;
    host.setObjectName(QStringLiteral("invoice-apply-totals-host"));
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(new DesktopInvoiceApplyTotalsOverview(world.controller.get()));
    auto *issuers = new DesktopInvoiceApplyIssuerOverview(world.controller.get());
    layout->addWidget(issuers);
    layout->addStretch(1);
    Json data = JsonText::parse(R"({"totalInvoiceAmount":"1286500.5","projectReceivableAmount":"2400000",
                                    "unissuedInvoiceAmount":"1113499.5","unissuedAmountExact":true})");
    // The third option has no summary here and still gets its card, so four cards are expected
    // from three summaries.
    data["invoiceIssuerSummaries"] = issuerSummaries({{"1", "800000"}, {"2", "386500.5"}, {"4", "100000"}});
    DesktopInvoiceApplyListQuery query;
    query.invoiceIssuerId = QStringLiteral("2");
    // The query names an issuer, so two summary replies are needed: one for the totals, one for
    // the cards.
    world.load({summaryReply(data), summaryReply(data)}, query);
    host.resize(hostWidth, 560);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    const QList<DesktopMetricCard *> cards = issuers->cards();
    QCOMPARE(cards.size(), 4);
    QVERIFY(cards[1]->isSelected());
    QWidget *area = cards.first()->parentWidget();
    QCOMPARE(area->objectName(), QStringLiteral("invoice-apply-issuer-cards"));
    if (areaWidth > 0) {
        // The host is wider than the card area by its margins and any inner spacing, and that
        // difference is kept. If the area came out 1240 wide in a host of 1280, asking for 768
        // would give a host of 1280 + 768 - 1240 = 808.
        host.resize(hostWidth + areaWidth - area->width(), 560);
        QVERIFY(waitUntil([&] { return area->width() == areaWidth; }));
    }
    if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    const int width = area->width();
    // The row's width less its gaps, shared equally. At 768 with three to a row that is (768 - 24)
    // / 3 = 248, with cards at x 0, 260 and 520. Integer division can drop a remainder, hence the
    // tolerance of one pixel on width and x below.
    const int cardWidth = (width - (perRow - 1) * 12) / perRow;
    const auto arranged = [&] {
        for (qsizetype index = 0; index < cards.size(); ++index) {
            const QRect at = cards[index]->geometry();
            // The first card of the same row. With three to a row, index 3 is its own first card:
            // column 0, row 1, at y equal to one card height plus 12. The row step uses the height
            // of the very first card, so rows have to be equally high.
            const QRect first = cards[index - index % perRow]->geometry();
            const int column = int(index % perRow);
            const int row = int(index / perRow);
            if (qAbs(at.width() - cardWidth) > 1 || qAbs(at.x() - column * (cardWidth + 12)) > 1 ||
                at.y() != first.y() || at.y() != row * (cards.first()->height() + 12)) {
                return false;
            }
        }
        return true;
    };
    // Polled, because the layout may need further events after a resize before the cards reach
    // their places.
    QVERIFY2(waitUntil(arranged), qPrintable(QStringLiteral("card area %1 wide, the second card at %2,%3")
                                                 .arg(width)
                                                 .arg(cards[1]->x())
                                                 .arg(cards[1]->y())));
    if (!artifact.isEmpty()) {
        QVERIFY(saveScreenArtifact(&host, artifact));
    }
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code is included after it, where the class is already known.
APP_TEST_MAIN(TestDesktopInvoiceApplyTotals)
#include "test_desktop_invoice_apply_totals.moc"
