/*
 * Checks how module codes and a domain flag become settlement modes and flags, and how the desktop
 * mirror carries them over. A data row's codes pass through ErpCapabilitySet into
 * SettlementCapability::from, and summaryOf folds the result into a short string that the row can
 * state in one literal. The mirror test builds its root capability the same way, converts it with
 * fromRoot and compares the modes in pairs. The last test pins the mode texts and the numbers of
 * the desktop enumeration, apart from any capability.
 */
#include "features/settlements/settlement_capability.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The modes written one letter a kind in the order labor, material, payment, reimbursement, other,
// cost entry, allocated (a automatic, m manual, - hidden), then the three flags (1 or 0) manual
// settlement, bonus and full suite.
QString summaryOf(const SettlementCapability &capability)
{
    // There is no default label, so a compiler that checks switches can point here when a mode is
    // added. Hidden leaves the switch and shares the final return.
    const auto letter = [](SettlementCostMode mode) {
        switch (mode) {
        case SettlementCostMode::automatic:
            return QLatin1Char('a');
        case SettlementCostMode::manual:
            return QLatin1Char('m');
        case SettlementCostMode::hidden:
            break;
        }
        return QLatin1Char('-');
    };
    QString text;
    // The expected strings depend on this order. In "mma-m-- 100" labor and material are typed,
    // payment is automatic, reimbursement is hidden, other is typed, and the last two are hidden.
    // Reordering the list means rewriting the expected strings.
    for (const SettlementCostMode mode :
         {capability.laborCost, capability.materialCost, capability.paymentAmount,
          capability.reimbursementAmount, capability.otherCost, capability.costEntryAmount,
          capability.allocatedCost}) {
        text += letter(mode);
    }
    text += QLatin1Char(' ');
    for (const bool flag : {capability.manualSettlement, capability.performanceBonus, capability.fullSuite}) {
        text += flag ? QLatin1Char('1') : QLatin1Char('0');
    }
    return text;
}

// The rows are built by adding codes to this list or taking them away, so a change here reaches
// most of the expected strings. It holds both stock codes, material_issue and inventory_ledger,
// but not manual_settlement.
const QStringList wholeSet{QStringLiteral("project_payment"),   QStringLiteral("admin_payment"),
                           QStringLiteral("production_report"), QStringLiteral("material_issue"),
                           QStringLiteral("inventory_ledger"),  QStringLiteral("performance_bonus")};

} // namespace

class TestSettlementCapability final : public QObject
{
    Q_OBJECT

private slots:
    void modesOfTheCodes_data();
    void modesOfTheCodes();
    void desktopMirrorKeepsEveryModeByName_data();
    void desktopMirrorKeepsEveryModeByName();
    void modeTexts();
};

// Adds rows with the same expectation for both domains in a loop, then the rows where the domain
// or the stock modules matter.
void TestSettlementCapability::modesOfTheCodes_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("expected");

    const QStringList everything =
        wholeSet + QStringList{QStringLiteral("project_cost_entry"), QStringLiteral("allocated_expense")};
    // A copy is reduced, so the full list stays whole for the rows below.
    QStringList withoutLedger = everything;
    withoutLedger.removeAll(QStringLiteral("inventory_ledger"));
    QStringList avLedgerOnly = wholeSet;
    avLedgerOnly.removeAll(QStringLiteral("material_issue"));

    // The expected strings in this loop hold for either value of the flag. The domain goes into
    // the row name to keep the names apart in the test output.
    for (const bool av : {false, true}) {
        const char *domain = av ? "av" : "factory";
        QTest::addRow("%s empty set", domain) << QStringList{} << av << QStringLiteral("------- 000");
        QTest::addRow("%s manual with payments", domain)
            << QStringList{QStringLiteral("manual_settlement"), QStringLiteral("project_payment")} << av
            << QStringLiteral("mma-m-- 100");
        // The production report turns labor automatic even for a manual tenant, while material
        // stays typed without a stock module. The bonus code has no effect here: the flags stay
        // 100.
        QTest::addRow("%s manual with production and bonus", domain)
            << QStringList{QStringLiteral("manual_settlement"), QStringLiteral("production_report"),
                           QStringLiteral("performance_bonus")}
            << av << QStringLiteral("am--m-- 100");
        // Adding manual_settlement to the six codes clears both the bonus and the full suite flag,
        // yet the first four modes stay automatic.
        QTest::addRow("%s manual never has the bonus", domain)
            << (wholeSet + QStringList{QStringLiteral("manual_settlement")}) << av
            << QStringLiteral("aaaam-- 100");
        QTest::addRow("%s everything", domain) << everything << av << QStringLiteral("aaaamaa 011");
        QTest::addRow("%s admin payment alone", domain)
            << QStringList{QStringLiteral("admin_payment")} << av << QStringLiteral("---a--- 000");
        // One code opens two kinds: reimbursement in the fourth place and cost entry in the sixth.
        QTest::addRow("%s cost entries alone", domain)
            << QStringList{QStringLiteral("project_cost_entry")} << av << QStringLiteral("---a-a- 000");
        QTest::addRow("%s allocated expenses alone", domain)
            << QStringList{QStringLiteral("allocated_expense")} << av << QStringLiteral("------a 000");
    }
    // The factory needs both stock modules for the whole set, the av domain either one.
    QTest::newRow("factory without the ledger") << withoutLedger << false << QStringLiteral("aaaa-aa 010");
    // The same codes as in the row above. The domain alone makes other cost typed instead of
    // hidden and sets the last flag.
    QTest::newRow("av without the ledger") << withoutLedger << true << QStringLiteral("aaaamaa 011");
    QTest::newRow("factory issue alone")
        << QStringList{QStringLiteral("material_issue")} << false << QStringLiteral("-a----- 000");
    // The ledger alone is enough for an automatic material cost, the second letter, in both
    // domains. The factory loses only the typed other cost and the full suite flag.
    QTest::newRow("av ledger instead of issue") << avLedgerOnly << true << QStringLiteral("aaaam-- 011");
    QTest::newRow("factory ledger instead of issue")
        << avLedgerOnly << false << QStringLiteral("aaaa--- 010");
}

void TestSettlementCapability::modesOfTheCodes()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, av);
    QFETCH(QString, expected);

    // Comparing strings makes a failure print both of them, so the position that differs tells
    // which mode or flag is wrong.
    QCOMPARE(summaryOf(SettlementCapability::from(ErpCapabilitySet(codes), av)), expected);
}

void TestSettlementCapability::desktopMirrorKeepsEveryModeByName_data()
{
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("empty") << QStringList{};
    // These two codes give "mma-m--" in either domain, so this one row takes all three modes
    // through the mirror.
    QTest::newRow("manual") << QStringList{QStringLiteral("manual_settlement"),
                                           QStringLiteral("project_payment")};
    QTest::newRow("whole set") << (wholeSet + QStringList{QStringLiteral("allocated_expense")});
}

void TestSettlementCapability::desktopMirrorKeepsEveryModeByName()
{
    QFETCH(QStringList, codes);

    const SettlementCapability root = SettlementCapability::from(ErpCapabilitySet(codes));
    const DesktopSettlementCapability mirror = DesktopSettlementCapability::fromRoot(root);
    // The fields are paired by hand because the two sides use different enumerations. A swapped
    // pair of fields in the mirror is noticed only when a row gives the two different modes, such
    // as payment and reimbursement in the manual row.
    const QList<std::pair<SettlementCostMode, DesktopSettlementCostMode>> pairs{
        {root.laborCost, mirror.laborCost},         {root.materialCost, mirror.materialCost},
        {root.paymentAmount, mirror.paymentAmount}, {root.reimbursementAmount, mirror.reimbursementAmount},
        {root.otherCost, mirror.otherCost},         {root.costEntryAmount, mirror.costEntryAmount},
        {root.allocatedCost, mirror.allocatedCost}};
    for (const auto &[rootMode, desktopMode] : pairs) {
        QCOMPARE(desktopMode, desktopSettlementCostModeFromRoot(rootMode));
        // The prefix is cut off, so "SettlementCostMode.manual" becomes "manual". This check does
        // not use the converter of the line above, so an error shared by the converter and the
        // mirror still shows.
        QCOMPARE(settlementCostModeText(rootMode).mid(QStringLiteral("SettlementCostMode.").size()),
                 QString::fromLatin1(desktopMode == DesktopSettlementCostMode::automatic ? "automatic"
                                     : desktopMode == DesktopSettlementCostMode::manual  ? "manual"
                                                                                         : "hidden"));
    }
    QCOMPARE(mirror.manualSettlement, root.manualSettlement);
    QCOMPARE(mirror.performanceBonus, root.performanceBonus);
}

void TestSettlementCapability::modeTexts()
{
    QCOMPARE(settlementCostModeText(SettlementCostMode::manual), QStringLiteral("SettlementCostMode.manual"));
    QCOMPARE(settlementCostModeText(SettlementCostMode::automatic),
             QStringLiteral("SettlementCostMode.automatic"));
    QCOMPARE(settlementCostModeText(SettlementCostMode::hidden), QStringLiteral("SettlementCostMode.hidden"));
    // The desktop enumeration declares hidden first.
    QCOMPARE(int(DesktopSettlementCostMode::hidden), 0);
    // With hidden at 0, a value-initialized desktop mode is hidden. Code that relies on these
    // numbers breaks if the enumerators are reordered.
    QCOMPARE(int(DesktopSettlementCostMode::automatic), 1);
    QCOMPARE(int(DesktopSettlementCostMode::manual), 2);
}

// The class has Q_OBJECT and is defined in a source file, so its moc output has to be included
// below, after the definition.
APP_TEST_GUILESS_MAIN(TestSettlementCapability)
#include "test_settlement_capability.moc"
