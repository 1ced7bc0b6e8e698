/*
 * Runs a real shell page with two recording fake features registered beside the application's own,
 * and checks what the shell asks its features, in what order, and how registered facts place a
 * page. The fakes share one script: a test writes their answers into it, acts on the shell state,
 * then compares the lines they logged. Modules are registered once for the whole run, while the
 * script and two test pages are put back before each run of a test. The remaining tests follow the
 * approvals lists, the edit tabs, and resubmission tabs from opening to completion.
 */
#include "features/approvals/pages/desktop_approval_workspace.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_features.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/main/desktop_shell_feature.h"
#include "shell/main/desktop_workspace_host.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include "shell_page_world.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

using D = DesktopDestination;

// What the fake features answer, and what they heard, in the order they heard it.
struct Script
{
    // One list for both fakes keeps their order relative to each other, which a list per feature
    // would lose. Each line starts with the feature's name, so logOf can still pick one feature
    // out.
    QStringList log;
    // The feature whose tab is busy, and the tab.
    QString busyFeature;
    // Both fields must match for a busy answer: with "early" and "base_supplier" set, early still
    // calls base_ratio free, and late calls both tabs free.
    QString busyTab;
    // The one fake that claims Escape. A fake with another name returns false, which lets the
    // shell ask the next feature.
    QString escapeFeature;
    // Access questions, apart from the log: every change of the shell asks them.
    QStringList accessHeard;

    // Assigning a fresh Script clears all fields at once, so a field added later is reset without
    // a change here.
    void reset() { *this = Script(); }
};

// The script lives outside the shell, so lines logged while a page is being destroyed can still be
// read once its features are gone.
Script &script()
{
    static Script shared;
    return shared;
}

// The text ends up in the expected log lines, so a change of wording here must be made in the
// tests too.
QString openingName(DesktopEntryOpening how)
{
    return how == DesktopEntryOpening::picked ? QStringLiteral("picked") : QStringLiteral("restored");
}

// A feature that records every question the shell asks it.
class FakeFeature final : public DesktopShellFeature
{
public:
    explicit FakeFeature(QString name)
        : m_name(std::move(name))
    {}

    void dispose() override { script().log.append(m_name + QStringLiteral(" disposed")); }

    // The method is const but can still log, because the log belongs to the shared script and not
    // to the feature. The question is recorded before the answer is worked out, so a "free" answer
    // leaves a line as well.
    bool isTabBusy(const QString &tabId) const override
    {
        script().log.append(m_name + QStringLiteral(" busy? ") + tabId);
        return script().busyFeature == m_name && script().busyTab == tabId;
    }

    // Tabs closed in one call make one line: a and b closed together read "early closing a,b",
    // while two separate calls would give two lines.
    void beforeTabsClose(const QStringList &tabIds) override
    {
        script().log.append(m_name + QStringLiteral(" closing ") + tabIds.join(QLatin1Char(',')));
    }

    // The destination is logged as its enum number, so an expected line has to be built with the
    // same int cast.
    bool handleEscape(DesktopDestination destination) override
    {
        script().log.append(m_name + QStringLiteral(" escape ") + QString::number(int(destination)));
        return script().escapeFeature == m_name;
    }

    void entryOpened(const DesktopNavigationEntry &entry, DesktopEntryOpening how) override
    {
        script().log.append(m_name + QStringLiteral(" opened ") + entry.id() + QLatin1Char(' ') +
                            openingName(how));
    }

    void accessChanged() override { script().accessHeard.append(m_name); }

    void resubmissionFinished(const QString &tabId) override
    {
        script().log.append(m_name + QStringLiteral(" resubmitted ") + tabId);
    }

private:
    QString m_name;
};

// A resubmission that is never run.
class IdleResubmission final : public DesktopFormResubmission
{
public:
    // The same record number ends the tab ids that the resubmission tests build.
    QString businessId() const override { return QStringLiteral("1003"); }
    bool isBusy() const override { return false; }
    std::optional<QString> failureMessage() const override { return std::nullopt; }
    // The co_return makes this a coroutine, as the QCoro::Task return type requires. Nothing is
    // awaited or saved, and a caller that did await it would get false.
    QCoro::Task<bool> submit(Snapshot, RightCheck, SaveStep) override { co_return false; }
};

// Made second but released first, and registered before the early one.
void registerFakes()
{
    // The first number orders creation and the second orders release. Early has 5 and 50, late has
    // 90 and 1: early is made first (5 before 90), late is released first (1 before 50).
    // Registering late first shows that the numbers decide and not the order of registration.
    DesktopShellFeatureModules::registerModule(
        {QStringLiteral("late"), 90, 1, [](DesktopShellState &) -> DesktopShellFeature * {
             return new FakeFeature(QStringLiteral("late"));
         }});
    DesktopShellFeatureModules::registerModule(
        {QStringLiteral("early"), 5, 50, [](DesktopShellState &) -> DesktopShellFeature * {
             return new FakeFeature(QStringLiteral("early"));
         }});
}

// The object name is what registeredFactsPlaceThePage searches for to tell this page from a
// fallback, so the two must stay the same.
QWidget *makePage(const DesktopDestinationPageRequest &)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("test-page"));
    return page;
}

// Rights are granted before the page opens, so the shell starts with these entries. The log is
// emptied last, which drops whatever opening the page made the fakes record. The access list is
// not emptied here; a test that reads it must clear it itself.
DesktopShellPage *openShell(ShellPageWorld &w, const QStringList &codes)
{
    w.grant(codes);
    DesktopShellPage *page = w.open();
    script().log.clear();
    return page;
}

// Returns one feature's lines without its name: "early closing base_supplier" becomes "closing
// base_supplier". The space in the prefix keeps a feature from matching another whose name merely
// begins the same way.
QStringList logOf(const QString &feature)
{
    QStringList lines;
    for (const QString &line : script().log) {
        if (line.startsWith(feature + QLatin1Char(' '))) {
            lines.append(line.mid(feature.size() + 1));
        }
    }
    return lines;
}

} // namespace

// The questions the shell state asks each feature, and the facts each destination registers.
class TestDesktopShellFeatureHooks final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these three names: the first runs once before the tests, init before each test
    // function and each data row, and the last once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();
    void featuresHearInCreationOrderAndGoInReleaseOrder();
    void restoredEntryIsToldApart();
    // Qt Test pairs a slot with the one of the same name plus _data, which fills the table, and
    // then runs the test once per row. Renaming one of the two without the other breaks the pair.
    void busyFeatureRefusesTheClose_data();
    void busyFeatureRefusesTheClose();
    void escapeStopsAtTheFeatureThatHandlesIt_data();
    void escapeStopsAtTheFeatureThatHandlesIt();
    void registeredFactsPlaceThePage_data();
    void registeredFactsPlaceThePage();
    void editTabFollowsTheRegistration();
    void featureRegistrationsKeepThePlacement_data();
    void featureRegistrationsKeepThePlacement();
    void approvalsFollowTheTaskEntries();
    void accessChangesReachEveryFeatureWhileCurrent();
    void approvalsLoadWhenWaitingTasksAreGained();
    void resubmissionTabKeepsItsResubmissionUntilDone();
    void finishedResubmissionReturnsToItsOrigin_data();
    void finishedResubmissionReturnsToItsOrigin();
    void resubmitTargets_data();
    void resubmitTargets();
};

void TestDesktopShellFeatureHooks::initTestCase()
{
    // The application's features are registered as well, because the approvals tests fetch a real
    // one from the state. They do not write to the script, so the exact log comparisons see just
    // the two fakes.
    registerDesktopFeatures();
    registerFakes();
}

// Puts plain pages back for the two destinations whose registration some tests replace. Without
// this, a row that marks base_ratio as avOnly would still affect whichever test runs next.
void TestDesktopShellFeatureHooks::init()
{
    script().reset();
    for (D destination : {D::baseRatio, D::supplier}) {
        DesktopDestinationPageFactory factory;
        factory.create = &makePage;
        DesktopDestinationPages::registerPage(destination, factory);
    }
}

void TestDesktopShellFeatureHooks::cleanupTestCase()
{
    DesktopShellFeatureModules::unregisterModule(QStringLiteral("early"));
    DesktopShellFeatureModules::unregisterModule(QStringLiteral("late"));
}

void TestDesktopShellFeatureHooks::featuresHearInCreationOrderAndGoInReleaseOrder()
{
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio")});
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    QCOMPARE(script().log, QStringList({QStringLiteral("early opened base_ratio picked"),
                                        QStringLiteral("late opened base_ratio picked")}));

    script().log.clear();
    // Activating the tab that is already in front is reported as picked once more, so a feature
    // has to cope with hearing the same entry twice in a row.
    w.state()->activateWorkspaceEntry(w.entry(QStringLiteral("base_ratio")));
    QCOMPARE(script().log, QStringList({QStringLiteral("early opened base_ratio picked"),
                                        QStringLiteral("late opened base_ratio picked")}));

    script().log.clear();
    // Destroying the page disposes the features in release order, the reverse of the order in
    // which they heard the openings above.
    w.page.reset();
    QCOMPARE(script().log, QStringList({QStringLiteral("late disposed"), QStringLiteral("early disposed")}));
}

void TestDesktopShellFeatureHooks::restoredEntryIsToldApart()
{
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio"), QStringLiteral("base_supplier")});
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_supplier")));
    script().log.clear();

    // The close is asynchronous, so its outcome is awaited before the log is read. The expected
    // order is the busy question, then the closing notice, then the entry that comes back to the
    // front.
    awaitOutcome(
        w.state()->requestClose(QStringLiteral("base_supplier"), DesktopWorkspaceCloseCommand::current));
    QCOMPARE(logOf(QStringLiteral("early")),
             QStringList({QStringLiteral("busy? base_supplier"), QStringLiteral("closing base_supplier"),
                          QStringLiteral("opened base_ratio restored")}));
    // The tab that came back was already open, so it is marked restored and not picked, and no new
    // tab is added.
    QCOMPARE(w.tabIds(), QStringList{QStringLiteral("base_ratio")});
}

void TestDesktopShellFeatureHooks::busyFeatureRefusesTheClose_data()
{
    QTest::addColumn<QString>("busyFeature");
    QTest::addColumn<QStringList>("tabsAfter");
    QTest::addColumn<QStringList>("lateHeard");
    // Both tabs are opened and the second is asked to close, so a refused close leaves two tabs
    // and a granted one leaves base_ratio.
    const QString ratio = QStringLiteral("base_ratio");
    const QString supplier = QStringLiteral("base_supplier");
    QTest::newRow("nobody busy") << QString() << QStringList{ratio}
                                 << QStringList{"busy? base_supplier", "closing base_supplier",
                                                "opened base_ratio restored"};
    // The first answer settles it: the later feature is not asked about that tab.
    QTest::newRow("early busy") << QStringLiteral("early") << QStringList{ratio, supplier} << QStringList{};
    // Early answers free, so late is asked, and its refusal stops the close before any closing
    // notice.
    QTest::newRow("late busy") << QStringLiteral("late") << QStringList{ratio, supplier}
                               << QStringList{"busy? base_supplier"};
}

void TestDesktopShellFeatureHooks::busyFeatureRefusesTheClose()
{
    QFETCH(QString, busyFeature);
    QFETCH(QStringList, tabsAfter);
    QFETCH(QStringList, lateHeard);
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio"), QStringLiteral("base_supplier")});
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_supplier")));
    QStringList refusals;
    DesktopShellState::CloseHooks hooks;
    // Collecting the messages lets the test demand exactly one refusal, not merely at least one.
    hooks.refuse = [&refusals](const QString &message) { refusals.append(message); };
    w.state()->setCloseHooks(hooks);
    // The busy tab is set after both tabs are open and just before the close, so the answer can
    // affect this request alone.
    script().busyFeature = busyFeature;
    script().busyTab = QStringLiteral("base_supplier");
    script().log.clear();

    awaitOutcome(
        w.state()->requestClose(QStringLiteral("base_supplier"), DesktopWorkspaceCloseCommand::current));
    QCOMPARE(w.tabIds(), tabsAfter);
    QCOMPARE(logOf(QStringLiteral("late")), lateHeard);
    // A row that names a busy feature expects a refusal. The same flag then decides both the
    // message and whether closing lines may appear in the log.
    const bool refused = !busyFeature.isEmpty();
    QCOMPARE(refusals, refused ? QStringList{DesktopShellState::busyCloseMessage()} : QStringList{});
    // A refused close tells no feature that its tabs close.
    QCOMPARE(script().log.filter(QStringLiteral("closing")).isEmpty(), refused);
}

void TestDesktopShellFeatureHooks::escapeStopsAtTheFeatureThatHandlesIt_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("log");
    // Built the same way the fake builds its line, so the expectation holds if the enum's
    // numbering changes.
    const QString escape = QStringLiteral(" escape ") + QString::number(int(D::baseRatio));
    QTest::newRow("nobody") << QString() << QStringList{"early" + escape, "late" + escape};
    QTest::newRow("early") << QStringLiteral("early") << QStringList{"early" + escape};
    // The log equals that of "nobody", since late is asked last either way. It shows that a
    // refusal from early passes the question on.
    QTest::newRow("late") << QStringLiteral("late") << QStringList{"early" + escape, "late" + escape};
}

void TestDesktopShellFeatureHooks::escapeStopsAtTheFeatureThatHandlesIt()
{
    QFETCH(QString, handler);
    QFETCH(QStringList, log);
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio")});
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    script().escapeFeature = handler;
    script().log.clear();

    // No destination is passed in: the shell supplies that of the active tab, here base_ratio.
    w.state()->handleEscape();
    QCOMPARE(script().log, log);
    // Escape itself closes nothing; a feature that handles it decides.
    QCOMPARE(w.tabIds(), QStringList{QStringLiteral("base_ratio")});
}

void TestDesktopShellFeatureHooks::registeredFactsPlaceThePage_data()
{
    QTest::addColumn<bool>("padded");
    QTest::addColumn<QStringList>("avCounterparts");
    QTest::addColumn<bool>("avOnly");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<bool>("fallback");
    QTest::newRow("padded") << true << QStringList{} << false << true << false;
    QTest::newRow("filling the host") << false << QStringList{} << false << false << false;
    // This code is not among the two the test grants, so having a counterpart does not by itself
    // displace the page.
    QTest::newRow("counterpart not enterable")
        << false << QStringList{QStringLiteral("av_customer_ranking")} << false << false << false;
    // The test grants base_supplier, so the counterpart can be entered and the fallback takes the
    // page's place.
    QTest::newRow("counterpart enterable")
        << false << QStringList{QStringLiteral("base_supplier")} << false << false << true;
    // With avOnly the fallback appears without any counterpart code, and it is still framed
    // because the registration asks for padding.
    QTest::newRow("av only") << true << QStringList{} << true << true << true;
}

void TestDesktopShellFeatureHooks::registeredFactsPlaceThePage()
{
    QFETCH(bool, padded);
    QFETCH(QStringList, avCounterparts);
    QFETCH(bool, avOnly);
    QFETCH(bool, framed);
    QFETCH(bool, fallback);
    DesktopDestinationPageFactory factory;
    factory.create = &makePage;
    factory.padded = padded;
    factory.avCounterparts = avCounterparts;
    factory.avOnly = avOnly;
    // Replaces the page that init registered, and does so before the shell opens so that the first
    // build already uses these facts.
    DesktopDestinationPages::registerPage(D::baseRatio, std::move(factory));
    ShellPageWorld w;
    DesktopShellPage *page = openShell(w, {QStringLiteral("base_ratio"), QStringLiteral("base_supplier")});
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    // Rebuilds at once, so that the host holds the page when it is asked for below.
    page->rebuildNow();

    // This is the outermost widget kept for the tab: the padding frame when there is one,
    // otherwise the page or the fallback itself.
    QWidget *kept = page->host()->pageFor(QStringLiteral("base_ratio"));
    QVERIFY(kept);
    QCOMPARE(kept->objectName() == QLatin1String("desktop-shell-page-padding"), framed);
    // findChild looks at descendants and not at the widget itself, so an unframed fallback needs
    // the second check by name.
    QCOMPARE(kept->findChild<QLabel *>(QStringLiteral("desktop-shell-fallback")) != nullptr ||
                 kept->objectName() == QLatin1String("desktop-shell-fallback"),
             fallback);
    // The page and the fallback exclude each other: in each row exactly one of them is found.
    QCOMPARE(kept->findChild<QWidget *>(QStringLiteral("test-page")) != nullptr ||
                 kept->objectName() == QLatin1String("test-page"),
             !fallback);
}

void TestDesktopShellFeatureHooks::editTabFollowsTheRegistration()
{
    DesktopDestinationPageFactory factory;
    factory.create = &makePage;
    factory.editTabPrefix = QStringLiteral("supplier_edit:");
    factory.editTabTitle = QStringLiteral("编辑供应商");
    DesktopDestinationPages::registerPage(D::supplier, std::move(factory));
    ShellPageWorld w;
    // No menu codes are granted, so the edit tab is shown to open without a menu entry of its own.
    openShell(w, {});

    // The tab id is the registered prefix plus the record, "supplier_edit:" and "9" giving
    // "supplier_edit:9". The second call finds that id open and brings it forward instead of
    // adding a tab.
    w.state()->openEditTab(D::supplier, QStringLiteral("9"));
    w.state()->openEditTab(D::supplier, QStringLiteral("9"));
    // A destination without an edit tab opens none.
    w.state()->openEditTab(D::baseRatio, QStringLiteral("9"));
    QCOMPARE(w.tabIds(), QStringList{QStringLiteral("supplier_edit:9")});
    QCOMPARE(w.state()->workspace()->activeEntry()->title(), QStringLiteral("编辑供应商"));
    QCOMPARE(w.router->destination(), D::supplier);
    // The record can be read back out of the tab id, which is how a tab leads to the record it
    // edits.
    QCOMPARE(w.state()->editRecordId(QStringLiteral("supplier_edit:9")),
             std::optional<QString>(QStringLiteral("9")));
    // Two lines for two calls on the supplier, and none for base_ratio, whose registration has no
    // edit tab.
    QCOMPARE(logOf(QStringLiteral("early")), QStringList({QStringLiteral("opened supplier_edit:9 picked"),
                                                          QStringLiteral("opened supplier_edit:9 picked")}));
}

void TestDesktopShellFeatureHooks::featureRegistrationsKeepThePlacement_data()
{
    QTest::addColumn<D>("destination");
    QTest::addColumn<bool>("unpadded");
    QTest::addColumn<QString>("avCode");
    QTest::addColumn<bool>("mismatch");
    QTest::addColumn<bool>("selectedByTab");
    QTest::newRow("workbench") << D::workbench << true << QString() << false << false;
    QTest::newRow("profile") << D::profile << false << QString() << false << false;
    QTest::newRow("inbox") << D::approvalInbox << true << QString() << false << true;
    QTest::newRow("pending av workspace") << D::avPendingWorkspace << true << QString() << false << true;
    QTest::newRow("messages") << D::messages << true << QString() << false << false;
    QTest::newRow("project list, own code")
        << D::projectEstablishList << true << "av_project_establish" << true << false;
    // The same list with a different code from the row above: either code alone is enough for a
    // mismatch.
    QTest::newRow("project list, group code")
        << D::projectEstablishList << true << "av_personal_performance" << true << false;
    // The code that makes the project list mismatch leaves the form alone, so lists and forms must
    // be registered differently.
    QTest::newRow("project form") << D::projectEstablish << true << "av_project_establish" << false << false;
    QTest::newRow("settlement list") << D::projectSettlementList << true << "av_invoice_apply" << true
                                     << false;
    QTest::newRow("warning rules") << D::warningConfiguration << true << "av_warning_configuration" << true
                                   << false;
    QTest::newRow("warning notices") << D::warningNotifications << false << "av_warning_notifications" << true
                                     << false;
    QTest::newRow("dashboard") << D::businessDashboard << false << "av_business_dashboard" << true << false;
    // A code that counts for the dashboard does not count for the ranking: the codes belong to
    // each destination.
    QTest::newRow("ranking, other code")
        << D::customerRanking << false << "av_business_dashboard" << false << false;
    QTest::newRow("stock ledger") << D::inventoryLedger << true << "av_inventory" << true << false;
    QTest::newRow("stock entry") << D::inventoryEntry << true << QString() << false << false;
    QTest::newRow("workers") << D::workerClockSites << true << "av_worker_profiles" << true << false;
    QTest::newRow("worker roster") << D::avWorkerRoster << true << QString() << true << false;
    QTest::newRow("stock dashboard") << D::projectInventoryDashboard << true << QString() << true << false;
    QTest::newRow("base data") << D::invoiceIssuer << true << QString() << false << false;
    QTest::newRow("workflow") << D::workflowDefinition << true << "av_project_establish" << false << false;
}

void TestDesktopShellFeatureHooks::featureRegistrationsKeepThePlacement()
{
    QFETCH(D, destination);
    QFETCH(bool, unpadded);
    QFETCH(QString, avCode);
    QFETCH(bool, mismatch);
    QFETCH(bool, selectedByTab);
    // Registration has already run in initTestCase, so it must stand being repeated in one
    // process.
    registerDesktopFeatures();
    // Plays a user who can enter a single code, which ties the result of a row to that code.
    const auto canEnter = [avCode](const QString &code) { return code == avCode; };
    QCOMPARE(DesktopDestinationPages::isUnpadded(destination), unpadded);
    QCOMPARE(DesktopDestinationPages::isDomainMismatch(destination, false, canEnter), mismatch);
    // With the second argument true there must be no mismatch, even for the rows that expect one
    // just above.
    QVERIFY(!DesktopDestinationPages::isDomainMismatch(destination, true, canEnter));
    QCOMPARE(DesktopDestinationPages::isSelectedByTab(destination), selectedByTab);
}

void TestDesktopShellFeatureHooks::approvalsFollowTheTaskEntries()
{
    ShellPageWorld w;
    openShell(w, {QStringLiteral("todo_wait"), QStringLiteral("todo_finish"), QStringLiteral("base_ratio")});
    auto *approvals = w.state()->feature<DesktopApprovalsShellFeature>();
    QVERIFY(approvals);
    QStringList loads;
    // The loader records the key instead of fetching, so a change of list and an actual load can
    // be checked apart from each other.
    approvals->setApprovalListLoader([&loads](const QString &key) { loads.append(key); });
    // The waiting list is the starting point before any task entry has been opened.
    QCOMPARE(approvals->approvalTab(), QStringLiteral("wait"));

    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    w.state()->openNavigationEntry(w.entry(QStringLiteral("todo_finish")));
    QCOMPARE(approvals->approvalTab(), QStringLiteral("done"));
    w.state()->openNavigationEntry(w.entry(QStringLiteral("todo_wait")));
    QCOMPARE(approvals->approvalTab(), QStringLiteral("wait"));
    // Picking the same list again loads nothing.
    w.state()->activateWorkspaceEntry(w.entry(QStringLiteral("todo_wait")));
    QCOMPARE(loads, QStringList({QStringLiteral("done"), QStringLiteral("wait")}));

    // Closing the active task tab brings back the other one, whose list shows without a load.
    loads.clear();
    awaitOutcome(w.state()->requestClose(QStringLiteral("todo_wait"), DesktopWorkspaceCloseCommand::current));
    QCOMPARE(w.state()->workspace()->activeId(), QStringLiteral("todo_finish"));
    QCOMPARE(w.router->destination(), D::approvalInbox);
    QCOMPARE(approvals->approvalTab(), QStringLiteral("done"));
    QVERIFY(loads.isEmpty());
    // The task section's destination is the approval workspace, on the list of its entry.
    QVERIFY(waitUntil([&w] { return w.page->findChild<DesktopApprovalWorkspace *>() != nullptr; }));
    QCOMPARE(w.page->findChild<DesktopApprovalWorkspace *>()->inputs().listKey, QStringLiteral("done"));
    // The mapping is static and needs no open tab, so the two entries not opened in this test are
    // checked directly.
    QCOMPARE(DesktopApprovalsShellFeature::approvalKeyOf(QStringLiteral("todo_apply")),
             QStringLiteral("mine"));
    QCOMPARE(DesktopApprovalsShellFeature::approvalKeyOf(QStringLiteral("todo_copy")),
             QStringLiteral("copy"));
}

void TestDesktopShellFeatureHooks::accessChangesReachEveryFeatureWhileCurrent()
{
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio")});
    // openShell leaves this list as it is, and the grants made while opening may already have
    // filled it.
    script().accessHeard.clear();
    w.grant({QStringLiteral("base_ratio"), QStringLiteral("base_supplier")});
    QVERIFY(!script().accessHeard.isEmpty());
    // One grant may announce several changes, so the length is left open and the first round alone
    // is compared, in creation order.
    QCOMPARE(script().accessHeard.mid(0, 2), QStringList({QStringLiteral("early"), QStringLiteral("late")}));

    // A shell whose scope is no longer the current one asks nobody.
    w.world.signIn(ManagementBusinessDomain::factory, QStringLiteral("u2"));
    script().accessHeard.clear();
    // The page still exists and the grant is of the same kind as before. What differs is the
    // sign-in of u2, after which this shell's scope is out of date.
    w.grant({QStringLiteral("base_ratio")});
    QVERIFY(script().accessHeard.isEmpty());
}

void TestDesktopShellFeatureHooks::approvalsLoadWhenWaitingTasksAreGained()
{
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio")});
    auto *approvals = w.state()->feature<DesktopApprovalsShellFeature>();
    QVERIFY(approvals);
    QStringList loads;
    approvals->setApprovalListLoader([&loads](const QString &key) { loads.append(key); });
    // The menu stays the same in each call, so a load can be traced to the change in rights.
    const auto loadRights = [&w](const QStringList &rights) {
        w.world.loadAll(w.scope, rights, ShellPageWorld::capabilities(),
                        AccessWorld::menuGranting({QStringLiteral("base_ratio")}));
    };
    // Gaining this right is what triggers the load; the menu right used beside it is there as a
    // change that must not.
    const QString waitingTasks = QStringLiteral("workflow:instance:currentList");

    loadRights({QStringLiteral("system:menu:list")});
    QVERIFY(loads.isEmpty());
    loadRights({waitingTasks});
    // The waiting right was already held, so adding another one is no gain: after both calls there
    // is still a single load.
    loadRights({waitingTasks, QStringLiteral("system:menu:list")});
    QCOMPARE(loads, QStringList{QStringLiteral("wait")});
    // Lost and gained again: loaded again.
    loadRights({});
    loadRights({waitingTasks});
    QCOMPARE(loads, (QStringList{QStringLiteral("wait"), QStringLiteral("wait")}));
}

// The class is declared in this source file, so its moc output has to be included here. Slots
// defined further down still work, because the generated code needs just the class declaration
// above it.
APP_TEST_MAIN(TestDesktopShellFeatureHooks)
#include "test_desktop_shell_feature_hooks.moc"

void TestDesktopShellFeatureHooks::resubmissionTabKeepsItsResubmissionUntilDone()
{
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio")});
    // Both resubmissions below use this entry, and its id holds the record, so the second opening
    // meets the tab of the first.
    const DesktopNavigationEntry entry(QStringLiteral("project_establish:resubmit:1003"),
                                       QStringLiteral("修改项目立项"), D::projectEstablish);
    auto first = std::make_shared<IdleResubmission>();
    w.state()->openResubmissionTab(entry, first);
    QCOMPARE(w.state()->workspace()->activeId(), entry.id());
    // Compares pointers: the state must hand back the very object it was given, not an equal one.
    QCOMPARE(w.state()->resubmission(entry.id()), std::shared_ptr<DesktopFormResubmission>(first));
    QVERIFY(w.state()->formCompletion().hasResubmitSeed(entry.id()));
    // Starting again on the same record keeps one tab with the new resubmission.
    auto second = std::make_shared<IdleResubmission>();
    w.state()->openResubmissionTab(entry, second);
    QCOMPARE(w.state()->resubmission(entry.id()), std::shared_ptr<DesktopFormResubmission>(second));

    script().log.clear();
    // Finishing removes the tab and its resubmission together and tells the features the tab id,
    // although the tab is gone by the time the calls return.
    w.state()->formCompletion().finishResubmission(entry.id());
    QVERIFY(!w.state()->resubmission(entry.id()));
    QVERIFY(!w.state()->workspace()->entryFor(entry.id()));
    QVERIFY(script().log.contains(QStringLiteral("early resubmitted project_establish:resubmit:1003")));

    // A tab the user closes forgets its resubmission: opened again later, it is a plain form.
    w.state()->openResubmissionTab(entry, first);
    // The script names no busy feature, so the close goes through. This way out ends in the same
    // place as finishing: the state no longer holds a resubmission for the id.
    awaitOutcome(w.state()->requestClose(entry.id(), DesktopWorkspaceCloseCommand::current));
    QVERIFY(!w.state()->resubmission(entry.id()));
}

void TestDesktopShellFeatureHooks::finishedResubmissionReturnsToItsOrigin_data()
{
    QTest::addColumn<bool>("switchedAway");
    QTest::addColumn<QString>("shown");
    // base_ratio is in front when the resubmission opens, so it is the origin to go back to.
    QTest::newRow("from the first tab") << false << "base_ratio";
    // A tab the user picked while the form saved keeps the front.
    QTest::newRow("switched away meanwhile") << true << "base_supplier";
}

void TestDesktopShellFeatureHooks::finishedResubmissionReturnsToItsOrigin()
{
    QFETCH(bool, switchedAway);
    QFETCH(QString, shown);
    ShellPageWorld w;
    openShell(w, {QStringLiteral("base_ratio"), QStringLiteral("base_supplier")});
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_supplier")));
    // Opening base_supplier put it in front. Going back first makes base_ratio the origin, so a
    // return to the origin can be told from a return to the tab opened last.
    w.state()->activateWorkspaceEntry(*w.state()->workspace()->entryFor(QStringLiteral("base_ratio")));
    const DesktopNavigationEntry entry(QStringLiteral("project_establish:resubmit:1003"),
                                       QStringLiteral("修改项目立项"), D::projectEstablish);
    w.state()->openResubmissionTab(entry, std::make_shared<IdleResubmission>());
    QCOMPARE(w.state()->workspace()->activeId(), entry.id());
    if (switchedAway) {
        // The entry can be dereferenced because the tab was opened above; for an id without an
        // open tab, entryFor gives nothing to point to.
        w.state()->activateWorkspaceEntry(*w.state()->workspace()->entryFor(QStringLiteral("base_supplier")));
    }

    w.state()->formCompletion().finishResubmission(entry.id());
    // Both rows lose the resubmission tab and nothing else, in the original order; they differ in
    // which tab is in front.
    QCOMPARE(w.tabIds(), (QStringList{QStringLiteral("base_ratio"), QStringLiteral("base_supplier")}));
    QCOMPARE(w.state()->workspace()->activeId(), shown);
}

void TestDesktopShellFeatureHooks::resubmitTargets_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<QString>("title");
    QTest::newRow("project") << "/project-establish"
                             << "project_establish"
                             << "项目立项";
    QTest::newRow("settlement") << "/project-settlement"
                                << "project_settlement"
                                << "项目结算";
    // The entry id cannot be spelled from the route here: "/warehouse-in/add" leads to
    // "warehouse_inbound", so the pairs have to be looked up.
    QTest::newRow("warehouse in") << "/warehouse-in/add"
                                  << "warehouse_inbound"
                                  << "入库申请";
    // A route without a resubmission form yields no target at all, rather than one with blank
    // fields.
    QTest::newRow("other") << "/payment/other"
                           << ""
                           << "";
}

void TestDesktopShellFeatureHooks::resubmitTargets()
{
    QFETCH(QString, route);
    QFETCH(QString, entryId);
    QFETCH(QString, title);
    const auto target = DesktopApprovalsShellFeature::resubmitTargetOf(route);
    QCOMPARE(target.has_value(), !entryId.isEmpty());
    // The row without a target ends with the check above, since reading through an empty optional
    // is undefined.
    if (target) {
        QCOMPARE(target->entryId, entryId);
        QCOMPARE(target->title, title);
    }
}
