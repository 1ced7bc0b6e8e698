/*
 * Checks the stock page's helpers on hand-built rows, and run() against a local HTTP service.
 * Typed text goes through parseTarget, and changesStock compares the parsed target with the row to
 * decide whether anything is sent. run() takes the action and the list controller, reloads the
 * lists and returns a failure as text. Apart from texts(), the tests are table-driven: a _data
 * slot fills the columns its partner fetches, so the two must change together.
 */
#include "features/inventory/av_inventory_repositories.h"
#include "features/inventory/desktop_inventory_stock_actions.h"

#include "service/inventory_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Builds a row in which the stock alone varies between tests. The number goes through fromLatin1,
// so it has to be plain ASCII.
DesktopInventorySummary stockRow(const char *stock)
{
    DesktopInventorySummary row;
    row.materialId = QStringLiteral("55");
    row.materialName = QStringLiteral("C30 商品混凝土");
    row.unitName = QStringLiteral("立方米");
    row.currentStock = Decimal::fromText(QString::fromLatin1(stock));
    return row;
}

// The paths the service received, oldest first.
QStringList stockActionPaths(const LocalService &service)
{
    QStringList paths;
    for (const ServiceRequest &request : service.requests()) {
        paths.append(QString::fromStdString(request.method + " " + request.path));
    }
    return paths;
}

} // namespace

// The av stock adjustment and clearing as the stock page offers them: the adjust dialog's texts and
// what it accepts, when a target is sent, when clearing is offered, and the reloads after either
// action, also when it failed.
class TestInventoryStockActions final : public QObject
{
    Q_OBJECT

private slots:
    void targets_data();
    void targets();
    void whatIsSent_data();
    void whatIsSent();
    void texts();
    void clearingNeedsStock_data();
    void clearingNeedsStock();
    void bothListsReloadAfterTheAction_data();
    void bothListsReloadAfterTheAction();
};

// An empty target column stands for refused text, so "0", which is a valid target, stays distinct
// from it.
void TestInventoryStockActions::targets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    QTest::newRow("-1") << "-1"
                        << "";
    QTest::newRow("abc") << "abc"
                         << "";
    QTest::newRow("1.234") << "1.234"
                           << "";
    QTest::newRow("empty") << "   "
                           << "";
    QTest::newRow("0") << "0"
                       << "0";
    QTest::newRow("12.5") << "12.5"
                          << "12.5";
    QTest::newRow("trimmed") << " 7.25 "
                             << "7.25";
    // 3.500 needs just one decimal place and passes with its zeros kept, while 1.234 above needs
    // three and is refused.
    QTest::newRow("trailing zeros are no places") << "3.500"
                                                  << "3.500";
}

void TestInventoryStockActions::targets()
{
    QFETCH(QString, text);
    const std::optional<Decimal> target = DesktopInventoryStockActions::parseTarget(text);
    QTEST(target ? target->toString() : QString(), "target");
}

void TestInventoryStockActions::whatIsSent_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("prefill");
    QTest::addColumn<QString>("confirmed");
    QTest::addColumn<bool>("sent");
    // The prefill is rounded to two places, so 10.126 opens as 10.13; confirming it untouched is a
    // change of 0.004 and is sent. 10 opens as 10.00, the same amount, and nothing is sent.
    QTest::newRow("10.126 confirmed unchanged") << "10.126"
                                                << "10.13"
                                                << "10.13" << true;
    QTest::newRow("10 confirmed as 10.00") << "10"
                                           << "10.00"
                                           << "10.00" << false;
    QTest::newRow("10 set to 0") << "10"
                                 << "10.00"
                                 << "0" << true;
}

void TestInventoryStockActions::whatIsSent()
{
    QFETCH(QString, stock);
    QFETCH(QString, confirmed);
    // The Latin-1 bytes are a temporary that lives until the end of this statement, long enough
    // for stockRow to read them; a pointer kept in its own variable would dangle.
    const DesktopInventorySummary row = stockRow(stock.toLatin1().constData());
    QTEST(DesktopInventoryStockActions::targetPrefill(row), "prefill");
    const std::optional<Decimal> target = DesktopInventoryStockActions::parseTarget(confirmed);
    QVERIFY(target);
    QTEST(DesktopInventoryStockActions::changesStock(row, *target), "sent");
}

void TestInventoryStockActions::texts()
{
    const DesktopInventorySummary row = stockRow("12.5");
    QCOMPARE(DesktopInventoryStockActions::adjustHeading(row), QStringLiteral("C30 商品混凝土（立方米）"));
    QCOMPARE(DesktopInventoryStockActions::currentStockLine(row), QStringLiteral("当前库存：12.50"));
    QCOMPARE(DesktopInventoryStockActions::clearQuestion(row),
             QStringLiteral("确认清零“C30 商品混凝土”的现有库存？将生成库存消耗流水。"));
}

void TestInventoryStockActions::clearingNeedsStock_data()
{
    QTest::addColumn<QString>("stock");
    QTest::addColumn<bool>("offered");
    QTest::newRow("0") << "0" << false;
    QTest::newRow("0.00") << "0.00" << false;
    QTest::newRow("a negative stock") << "-1" << false;
    QTest::newRow("0.01") << "0.01" << true;
}

void TestInventoryStockActions::clearingNeedsStock()
{
    QFETCH(QString, stock);
    QTEST(DesktopInventoryStockActions::canClear(stockRow(stock.toLatin1().constData())), "offered");
}

void TestInventoryStockActions::bothListsReloadAfterTheAction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("stock");
    QTest::newRow("adjusted") << "C30 商品混凝土"
                              << ""
                              << "88.00";
    // The blank name is refused before any change is made, so the reload reads back a stock of
    // 120.
    QTest::newRow("refused before sending") << " "
                                            << "Invalid argument(s): 库存调整数据无效"
                                            << "120";
}

void TestInventoryStockActions::bothListsReloadAfterTheAction()
{
    QFETCH(QString, name);
    ApiFixture fixture{LocalService::Protocol::Http};
    const auto routes = installAvInventoryRoutes(fixture.service, sampleInventorySeed());
    fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av);
    // All five callbacks answer true, so the refusal in the second row comes from the blank name
    // and not from them.
    const auto yes = [] { return true; };
    AvInventoryRepositories adapter(yes, yes, yes, yes, yes, *fixture.scope(), *fixture.registry,
                                    fixture.client.get());
    DesktopInventoryController controller(adapter.inventory());
    // The lambda borrows the adapter, which outlives it because awaitOutcome below waits for the
    // run to finish.
    std::function<QCoro::Task<void>()> action = [&adapter, name] {
        return adapter.adjustStock(QStringLiteral("55"), name, QStringLiteral("立方米"), Decimal(88));
    };
    const auto outcome = awaitOutcome(DesktopInventoryStockActions::run(std::move(action), &controller));
    // A failure arrives as an optional text in the result, not as an exception; no text compares
    // equal to the empty failure column.
    QTEST(outcome.value->value_or(QString()), "failure");
    const QStringList paths = stockActionPaths(fixture.service);
    // Just the last two requests are compared, because the adjusted row sends its change before
    // them and the refused row sends none.
    QCOMPARE(paths.mid(paths.size() - 2),
             (QStringList{"GET /av/purchase/inventory/summary", "GET /av/purchase/inventory/list"}));
    QTEST(controller.summaries().front().currentStock.toString(), "stock");
}

APP_TEST_MAIN(TestInventoryStockActions)
#include "test_inventory_stock_actions.moc"
