#include "core/async/ignoring_failure.h"
#include "features/desktop_features.h"
#include "features/material_issues/av_material_issue_repositories.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/pages/desktop_material_issue_list_page.h"
#include "features/material_issues/pages/desktop_warehouse_in_page.h"
#include "features/material_issues/pages/desktop_warehouse_out_page.h"
#include "features/material_issues/shell/desktop_material_issues_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

const QString materialIssueOtherId = QStringLiteral("base_invoice_item");

QString materialIssueListId(bool av)
{
    return av ? QStringLiteral("av_material_issue") : QStringLiteral("material_issue");
}

// A shown main screen of the domain whose menu holds the material issue list and another page.
struct MaterialIssueShell : FeatureShell
{
    explicit MaterialIssueShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {materialIssueListId(av), materialIssueOtherId})
    {}

    DesktopMaterialIssuesShellFeature *feature() const
    {
        return w.state()->feature<DesktopMaterialIssuesShellFeature>();
    }
};

DesktopMaterialIssueListRow materialIssueRow(const char *id, const char *operationType,
                                             const char *approveStatus = "not_submitted")
{
    DesktopMaterialIssueListRow row;
    row.issueId = QString::fromLatin1(id);
    row.operationType = QString::fromLatin1(operationType);
    row.status = QStringLiteral("draft");
    row.approveStatus = QString::fromLatin1(approveStatus);
    return row;
}

} // namespace

// The material issue area in a main screen of either domain: its destinations, openers and rights.
class TestDesktopMaterialIssuesShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listPageGetsTheOpenersTheRightsAllow_data();
    void listPageGetsTheOpenersTheRightsAllow();
    void plainFormTabsShareTheShellsControllers();
    void factoryEditOpensOneTabTitledByDirection_data();
    void factoryEditOpensOneTabTitledByDirection();
    void createOpensOneDialogAtATime_data();
    void createOpensOneDialogAtATime();
    void avEditOfAnApprovedRowOpensNothing();
};

void TestDesktopMaterialIssuesShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopMaterialIssuesShellFeature::listPageGetsTheOpenersTheRightsAllow_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::newRow("factory, all") << false << QStringList{QStringLiteral("*:*:*")} << true << true << true;
    QTest::newRow("av, all") << true << QStringList{QStringLiteral("*:*:*")} << true << true << true;
}

void TestDesktopMaterialIssuesShellFeature::listPageGetsTheOpenersTheRightsAllow()
{
    QFETCH(bool, av);
    QFETCH(QStringList, permissions);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    MaterialIssueShell s(av, permissions);
    s.openTab(materialIssueListId(av));
    auto *list = s.pageAt<DesktopMaterialIssueListPage>(materialIssueListId(av));
    QVERIFY(list);
    const DesktopMaterialIssueListPageInputs &inputs = list->inputs();
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    QCOMPARE(inputs.controller, feature->list());
    QCOMPARE(inputs.context, feature->listContext());
    QVERIFY(inputs.approvalDetail);
    QCOMPARE(inputs.av, av);
    QCOMPARE(inputs.exporter.has_value(), av);
    QCOMPARE(bool(feature->avRepositories()), av);
    QCOMPARE(bool(inputs.create), create);
    QCOMPARE(bool(inputs.createInbound), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    // The factory tabs share the shell's controllers; an av shell makes its forms per dialog.
    QCOMPARE(feature->outbound() == nullptr, av);
    QCOMPARE(feature->inbound() == nullptr, av);
}

void TestDesktopMaterialIssuesShellFeature::plainFormTabsShareTheShellsControllers()
{
    MaterialIssueShell s(false);
    s.w.state()->openNavigationEntry(DesktopNavigationEntry(DesktopMaterialIssuesShellFeature::outboundTabId,
                                                            QStringLiteral("出库申请"),
                                                            DesktopDestination::warehouseOutbound),
                                     false);
    ShellPageWorld::settle();
    auto *outbound = s.pageAt<DesktopWarehouseOutPage>(DesktopMaterialIssuesShellFeature::outboundTabId);
    QVERIFY(outbound);
    QCOMPARE(outbound->controller(), s.feature()->outbound());
    QVERIFY(!outbound->ownsController());
    QCOMPARE(outbound->mode(), DesktopFormMode::create);
}

void TestDesktopMaterialIssuesShellFeature::factoryEditOpensOneTabTitledByDirection_data()
{
    QTest::addColumn<QString>("operationType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("destination");
    QTest::newRow("inbound") << "inbound"
                             << "编辑入库申请" << int(DesktopDestination::warehouseInbound);
    QTest::newRow("outbound") << "outbound"
                              << "编辑出库申请" << int(DesktopDestination::warehouseOutbound);
}

void TestDesktopMaterialIssuesShellFeature::factoryEditOpensOneTabTitledByDirection()
{
    QFETCH(QString, operationType);
    QFETCH(QString, title);
    QFETCH(int, destination);
    MaterialIssueShell s(false);
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    s.verifyOneEditTab(
        [&](const QString &id) {
            feature->openEdit(
                materialIssueRow(id.toLatin1().constData(), operationType.toLatin1().constData()), s.page);
        },
        QStringLiteral("6201"), QStringLiteral("material_issue_edit:6201"), title,
        DesktopDestination(destination));
    auto *form = s.pageAt<DesktopWarehouseFormPage>(QStringLiteral("material_issue_edit:6201"));
    QVERIFY(form);
    QCOMPARE(form->mode(), DesktopFormMode::edit);
}

void TestDesktopMaterialIssuesShellFeature::createOpensOneDialogAtATime_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("inbound");
    QTest::newRow("factory outbound") << false << false;
    QTest::newRow("av inbound") << true << true;
}

void TestDesktopMaterialIssuesShellFeature::createOpensOneDialogAtATime()
{
    QFETCH(bool, av);
    QFETCH(bool, inbound);
    MaterialIssueShell s(av);
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    s.verifyOneCreateDialog([&] { ignoringFailure(feature->openCreate(inbound, s.page)); },
                            [feature] { return feature->isDialogOpen(); });
}

void TestDesktopMaterialIssuesShellFeature::avEditOfAnApprovedRowOpensNothing()
{
    MaterialIssueShell s(true);
    DesktopMaterialIssuesShellFeature *feature = s.feature();
    s.verifyNoCreateDialog(
        [&] { feature->openEdit(materialIssueRow("8501", "outbound", "approved"), s.page); },
        [feature] { return feature->isDialogOpen(); });
}

APP_TEST_MAIN(TestDesktopMaterialIssuesShellFeature)
#include "test_desktop_material_issues_shell_feature.moc"
