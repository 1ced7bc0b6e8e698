/*
 * Checks how the inventory feature behaves inside a main screen of the factory or av domain. Each
 * test builds an InventoryShell, whose menu holds the domain's stock page, and reaches the feature
 * through the shell's state. From there the tests compare the opened page with the feature's own
 * objects, turn permissions into offered actions, and replace the menu to see loaded lists
 * dropped. The features are registered once before the first shell is built.
 */
#include "core/async/ignoring_failure.h"
#include "features/desktop_features.h"
#include "features/inventory/desktop_inventory_controller.h"
#include "features/inventory/pages/desktop_inventory_page.h"
#include "features/inventory/shell/desktop_inventory_shell_feature.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using Feature = DesktopInventoryShellFeature;

// A shown main screen of the domain whose menu holds the stock page.
struct InventoryShell : FeatureShell
{
    // Menu and permissions are separate inputs: the menu code follows the domain, while the
    // permissions vary by test. A test can so take the page away without touching the rights.
    InventoryShell(bool av, const QStringList &permissions)
        : FeatureShell(av, permissions, {av ? Feature::avInventoryCode : Feature::inventoryCode})
    {}

    Feature *feature() const { return w.state()->feature<Feature>(); }
};

// "e" entry, "c" consumption, "a" adjustment, "z" clearing, "x" export: what the stock page is offered.
QString stockOffers(const DesktopInventoryStockPageInputs &inputs)
{
    // Each action keeps its place and a missing one leaves a dash, so one string shows what is
    // offered and what is not: "--a--" is adjustment alone. A handler counts as offered when it is
    // set.
    QString flags;
    flags += inputs.onEntry ? QLatin1Char('e') : QLatin1Char('-');
    flags += inputs.onConsume ? QLatin1Char('c') : QLatin1Char('-');
    flags += inputs.onAdjustStock ? QLatin1Char('a') : QLatin1Char('-');
    flags += inputs.onClearStock ? QLatin1Char('z') : QLatin1Char('-');
    flags += inputs.mayExport ? QLatin1Char('x') : QLatin1Char('-');
    return flags;
}

} // namespace

// The inventory in a main screen of either domain: the stock page in place of its placeholder over
// the feature's lists, and the stock actions offered by the rights of the domain.
class TestDesktopInventoryShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once, ahead of all tests and their data rows.
    void initTestCase() { registerDesktopFeatures(); }
    void theStockPageStandsOverTheFeaturesLists_data();
    void theStockPageStandsOverTheFeaturesLists();
    void stockActionsFollowTheRights_data();
    void stockActionsFollowTheRights();
    void listsLetGoOnceTheyCannotBeEntered_data();
    void listsLetGoOnceTheyCannotBeEntered();
};

void TestDesktopInventoryShellFeature::theStockPageStandsOverTheFeaturesLists_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopInventoryShellFeature::theStockPageStandsOverTheFeaturesLists()
{
    QFETCH(bool, av);
    InventoryShell s(av, {QStringLiteral("*:*:*")});
    Feature *feature = s.feature();
    QVERIFY(feature);
    // The av inventory must exist in the av domain and be null in the factory one, so both
    // directions are checked.
    QCOMPARE(feature->avInventory() != nullptr, av);
    const QString code = av ? Feature::avInventoryCode : Feature::inventoryCode;
    s.openTab(code);
    auto *page = s.pageAt<DesktopInventoryStockPage>(code);
    QVERIFY(page);
    // Compares pointers, not contents: the page has to work on the feature's own list, or a
    // refresh through the feature would not be the one the page shows.
    QCOMPARE(page->inputs().controller, feature->stock()->summaryList());
    QCOMPARE(page->inputs().context, feature->stockContext());
    QCOMPARE(feature->ledgerPageInputs().controller, feature->ledger()->ledgerList());
    QCOMPARE(feature->ledgerPageInputs().allowsComments, av);
    // The av export reads through the adapter.
    QCOMPARE(bool(feature->stockPageInputs(nullptr).exporter), av);
}

void TestDesktopInventoryShellFeature::stockActionsFollowTheRights_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QString>("offers");
    // Even the wildcard right brings no adjustment or clearing in the factory domain; compare the
    // av row with the same right.
    QTest::newRow("factory, every right") << false << QStringList{"*:*:*"} << "ec--x";
    // The factory shell always lets the user record movements.
    QTest::newRow("factory, no right") << false << QStringList{} << "ec---";
    QTest::newRow("av, every right") << true << QStringList{"*:*:*"} << "ecazx";
    // Edit brings adjustment and nothing else, not even export.
    QTest::newRow("av, edit alone") << true << QStringList{"av:inventoryLedger:edit"} << "--a--";
    // These two rights together bring entry, consumption and clearing, but neither adjustment nor
    // export.
    QTest::newRow("av, add and remove")
        << true << QStringList{"av:inventoryLedger:add", "av:inventoryLedger:remove"} << "ec-z-";
}

void TestDesktopInventoryShellFeature::stockActionsFollowTheRights()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(QString, offers);
    InventoryShell s(av, permissions);
    // Asks the feature for the inputs directly, so the offers are checked without opening a page.
    QCOMPARE(stockOffers(s.feature()->stockPageInputs(nullptr)), offers);
}

void TestDesktopInventoryShellFeature::listsLetGoOnceTheyCannotBeEntered_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDesktopInventoryShellFeature::listsLetGoOnceTheyCannotBeEntered()
{
    QFETCH(bool, av);
    InventoryShell s(av, {QStringLiteral("*:*:*")});
    DesktopInventoryController *stock = s.feature()->stock();
    DesktopInventoryController *ledger = s.feature()->ledger();
    // Both loads are started before either is awaited; the wait below covers the two together.
    ignoringFailure(stock->refresh());
    ignoringFailure(ledger->refresh());
    QVERIFY(waitUntil([&] { return !stock->isLoadingSummary() && !ledger->isLoadingLedgers(); }));
    // Confirms there is something to let go, without which the checks after the menu change would
    // prove nothing.
    QVERIFY(stock->holdsState());
    QVERIFY(ledger->holdsState());

    // A menu without the inventory: what was loaded goes, once.
    const QString other = QStringLiteral("base_invoice_item");
    // Attached only after loading has ended, so the loads' own notifications are not counted.
    QSignalSpy notified(stock, &ChangeNotifier::changed);
    s.w.world.loadMenu(s.w.scope, AccessWorld::menuGranting({other}));
    // Lets the consequences of the new menu run before the lists are looked at.
    ShellPageWorld::settle();
    QVERIFY(!stock->holdsState());
    QVERIFY(!ledger->holdsState());
    QVERIFY(stock->summaries().isEmpty());
    QVERIFY(ledger->ledgers().isEmpty());
    // The number itself is left open: it must be above zero, and it is the mark that later changes
    // may not exceed.
    const qsizetype afterSuspend = notified.count();
    QVERIFY(afterSuspend > 0);
    // The shell asks on every change; emptied lists are not suspended again.
    s.w.state()->featureChanged();
    s.w.state()->featureChanged();
    ShellPageWorld::settle();
    QCOMPARE(notified.count(), afterSuspend);
}

APP_TEST_MAIN(TestDesktopInventoryShellFeature)
#include "test_desktop_inventory_shell_feature.moc"
