/*
 * Drives the department scope dialog through real clicks against a local service and checks both
 * what is shown and which requests arrive. A test seeds one tenant's configuration, opens the
 * dialog and waits for its form, then moves between form, preview, confirmation and discard pages,
 * which share one dialog and its confirm and cancel buttons. Because the same button means
 * something different on each page, tests wait for the title before they click. The controller
 * holds the draft and its loading and submitting flags, and the polling helpers read these to know
 * when a step is over. Request counts show whether a save or activation really went out.
 */
#include "features/system_records/department_scope/desktop_department_scope_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/tree/desktop_tree.h"
#include "service/department_scope_routes.h"
#include "service/fault.h"
#include "service/tenant_routes.h"

#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>

#include <memory>

namespace {

using OrderedJson = nlohmann::ordered_json;

// One tenant's configuration over the local service, the dialog shown in a window of its own.
struct ScopeDialogWorld
{
    // Members are destroyed in reverse order, so the order here matters: the window with its
    // dialog goes first, then the controller the dialog points to, then the access object, and the
    // service fixture last.
    ApiFixture f;
    std::shared_ptr<TenantRoutesState> tenant;
    std::shared_ptr<DepartmentScopeRouteState> routes;
    // Optional because it needs the client and scope of a signed-in session, which exist only
    // partway through the constructor.
    std::optional<DesktopSystemAccessApi> systemAccess;
    std::unique_ptr<DesktopDepartmentScopeController> controller;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Turns null by itself once the route is deleted, which is why checks test the pointer before
    // asking whether it is open.
    QPointer<DesktopModalRoute> route;
    // Set when the dialog's task completes, that is, once the dialog has closed and its coroutine
    // has run to the end.
    bool finished = false;

    // The routes are installed before the service starts and sign-in follows, since the access
    // object dereferences the session's scope. Its permission callback answers true to everything,
    // so rights play no part in these tests.
    explicit ScopeDialogWorld(OrderedJson dialogConfig)
    {
        tenant = installTenantRoutes(f.service);
        DepartmentScopeRoutesSeed seed;
        seed.configs["000001"] = std::move(dialogConfig);
        routes = installDepartmentScopeRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
        systemAccess.emplace(DesktopSystemAccessApi::scoped(
            *f.client, *f.scope(), [](SystemAccessKind, SystemAccessAction) { return true; }));
        controller = std::make_unique<DesktopDepartmentScopeController>(
            std::make_shared<const DesktopDepartmentScopeRepository>(
                DesktopDepartmentScopeApi(*systemAccess)));
        window->resize(1200, 900);
        window->show();
    }

    // Shows the dialog and waits for the loaded form.
    bool open()
    {
        // The task is named like the member template shown, so the lambda below has to reach that
        // member through this.
        QCoro::Task<void> shown = showDesktopDepartmentScopeDialog(
            window.get(), controller.get(), [this](DesktopModalRoute *r) { route = r; });
        // The window is the context of the callback, so the callback is not run after the window
        // is gone.
        QCoro::connect(std::move(shown), window.get(), [this] { finished = true; });
        // All four conditions are needed: a draft can exist while a read is still running, and the
        // dialog can be up before its form is. A configuration that fails to load never gets here,
        // so that case opens the dialog by hand.
        return waitUntil([this] {
            return controller->draft() && !controller->loading() && dialog() &&
                   this->template shown<QWidget>(QStringLiteral("department-scope-form"));
        });
    }
    DesktopModalDialog *dialog() const
    {
        return window->findChild<DesktopModalDialog *>(QStringLiteral("department-scope-dialog"));
    }
    // Pauses before polling, as both flags are still false right after a click and the wait would
    // otherwise end before the request had begun. Call it ahead of checks that nothing was sent.
    bool settled() const
    {
        QTest::qWait(30);
        return waitUntil([this] { return !controller->submitting() && !controller->loading(); });
    }
    // Finds the dialog anew on each poll and waits for the title to change, so it also serves as
    // the barrier between pages.
    bool titled(const QString &title) const
    {
        return waitUntil([&] { return dialog() && dialog()->title() == title; });
    }
    // Several widgets may carry the same name, for instance on a page that is hidden, so the first
    // one visible within the window is returned, or null if there is none.
    template <typename T>
    T *shown(const QString &name) const
    {
        for (T *each : window->findChildren<T *>(name)) {
            if (each->isVisibleTo(window.get())) {
                return each;
            }
        }
        return nullptr;
    }
    bool showsText(const QString &text) const
    {
        return waitUntil([&] { return shownTexts(window.get()).contains(text); });
    }
    // Matches on the accessible name, so the notice is recognised by the text that assistive tools
    // would read.
    bool noticeShown(const QString &text) const
    {
        return waitUntil([&] {
            for (QWidget *notice : window->findChildren<QWidget *>(QStringLiteral("desktop-form-notice"))) {
                if (notice->isVisibleTo(window.get()) && notice->accessibleName() == text) {
                    return true;
                }
            }
            return false;
        });
    }
    // Toggles the box, so a second call on the same department undoes the first if the tree allows
    // it. The short wait lets the change reach the controller's draft before the caller reads it.
    void tick(const QString &deptId) const
    {
        DesktopTree *tree = shown<DesktopTree>(QStringLiteral("scope-tree"));
        QVERIFY(tree);
        tree->clickCheckBox(deptId);
        QTest::qWait(30);
    }
    // Gives the labels in row order, or an empty list when no tree is visible.
    QStringList treeLabels() const
    {
        QStringList labels;
        if (DesktopTree *tree = shown<DesktopTree>(QStringLiteral("scope-tree"))) {
            for (const DesktopTree::Row &row : tree->rows()) {
                labels << row.label;
            }
        }
        return labels;
    }
    // Counts the requests received so far for one method and path. It does not wait, so callers
    // first make sure the step has finished.
    size_t count(const std::string &method, const std::string &path) const
    {
        return f.service.requests(method, path).size();
    }
    // The pause gives the page time to lay out and paint before it is captured.
    bool screenshot(const QString &name) const
    {
        QTest::qWait(150);
        return saveScreenArtifact(window.get(), name + QStringLiteral(".png"));
    }
};

// The tenant matches the key the constructor seeds. The 3 is the configuration version, which the
// preview page is later expected to show.
OrderedJson dialogConfig(const std::string &state)
{
    return sampleDepartmentScopeConfig("000001", state, 3);
}

} // namespace

class TestDesktopDepartmentScopeDialog : public QObject
{
    Q_OBJECT

private slots:
    void formFollowsTheState_data();
    void formFollowsTheState();
    void saveGoesThroughThePreview();
    void activation();
    void cancelOrderAndDiscard();
    void busyWhileSubmitting();
    void failedReadsOfferOnlyReading();
    void closingAnswersThePendingConfirmation();
    void treeLabelsAndEmptyTree();
    void headquartersRolesAndLegacy();
    void screenshots();
};

// The four states give two primary labels: OFF and PREPARING save a preparation, ACTIVE and
// UNIFIED go by way of a preview. The activation button belongs to PREPARING alone, so the label
// by itself does not tell the state.
void TestDesktopDepartmentScopeDialog::formFollowsTheState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<bool>("activation");
    QTest::newRow("off") << "OFF"
                         << "保存准备配置" << false;
    QTest::newRow("preparing") << "PREPARING"
                               << "保存准备配置" << true;
    QTest::newRow("active") << "ACTIVE"
                            << "预览并保存配置" << false;
    QTest::newRow("unified") << "UNIFIED"
                             << "预览并保存配置" << false;
}

void TestDesktopDepartmentScopeDialog::formFollowsTheState()
{
    QFETCH(QString, state);
    QFETCH(QString, primary);
    QFETCH(bool, activation);
    ScopeDialogWorld w(dialogConfig(state.toStdString()));
    QVERIFY(w.open());
    QVERIFY(w.titled(QStringLiteral("部门业务隔离配置")));
    // The label is set from the loaded state, so it is polled rather than compared once.
    QVERIFY(waitUntil([&] { return w.dialog()->confirmButton()->text() == primary; }));
    // Compares the button's presence with the expected flag, so a button that shows up in the
    // wrong state fails as surely as a missing one.
    QCOMPARE(w.shown<DesktopPlainButton>(QStringLiteral("scope-activate")) != nullptr, activation);
    QVERIFY(w.showsText(QStringLiteral("公司公共（总部保管）")));
    QVERIFY(w.showsText(QStringLiteral("工程范围")));
    // A click outside the dialog does not close it.
    QTest::mouseClick(w.window.get(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(50);
    QVERIFY(w.route && w.route->isOpen());
}

// Walks the save twice, once declined and once confirmed. The PUT count goes from 0 to 1, which
// proves that the preview itself saves nothing.
void TestDesktopDepartmentScopeDialog::saveGoesThroughThePreview()
{
    ScopeDialogWorld w(dialogConfig("PREPARING"));
    QVERIFY(w.open());
    w.tick(QStringLiteral("101"));
    QVERIFY(w.controller->dirty());
    w.dialog()->confirmButton()->click();
    QVERIFY(w.titled(QStringLiteral("确认配置变更")));
    QCOMPARE(w.dialog()->confirmButton()->text(), QStringLiteral("确认保存"));
    QVERIFY(w.showsText(QStringLiteral("配置版本：3")));
    QVERIFY(w.showsText(QStringLiteral("独立部门：新增 销售部")));

    // Declined: the unchanged form returns and nothing is saved.
    w.dialog()->cancelButton()->click();
    QVERIFY(w.titled(QStringLiteral("部门业务隔离配置")));
    // Lets any request end first, so the count of 0 below is not merely taken too early.
    QVERIFY(w.settled());
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), 0u);
    // The draft is still dirty, so the next click can preview the same edit without ticking again.
    QVERIFY(w.controller->dirty());

    w.dialog()->confirmButton()->click();
    QVERIFY(w.titled(QStringLiteral("确认配置变更")));
    w.dialog()->confirmButton()->click();
    QVERIFY(w.noticeShown(QStringLiteral("配置保存成功，已重新读取")));
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), 1u);
    // After the read-back the draft equals the stored configuration, so nothing counts as changed.
    QVERIFY(!w.controller->dirty());
}

// Activation needs no edit, but it does need its own confirmation. Afterwards the form follows the
// new state, with the preview label and no activation button, just as in the ACTIVE row above.
void TestDesktopDepartmentScopeDialog::activation()
{
    ScopeDialogWorld w(dialogConfig("PREPARING"));
    QVERIFY(w.open());
    DesktopPlainButton *activate = w.shown<DesktopPlainButton>(QStringLiteral("scope-activate"));
    QVERIFY(activate);
    QTest::mouseClick(activate, Qt::LeftButton);
    QVERIFY(w.titled(QStringLiteral("确认正式启用")));
    QCOMPARE(w.dialog()->confirmButton()->text(), QStringLiteral("确认启用"));
    w.dialog()->confirmButton()->click();
    QVERIFY(w.noticeShown(QStringLiteral("部门业务隔离已启用，配置已重新读取")));
    QCOMPARE(w.count("POST", "/erp/departmentScope/activate"), 1u);
    QVERIFY(
        waitUntil([&] { return w.dialog()->confirmButton()->text() == QStringLiteral("预览并保存配置"); }));
    QVERIFY(!w.shown<DesktopPlainButton>(QStringLiteral("scope-activate")));
}

void TestDesktopDepartmentScopeDialog::cancelOrderAndDiscard()
{
    {
        // Nothing changed: closes at once.
        ScopeDialogWorld w(dialogConfig("PREPARING"));
        QVERIFY(w.open());
        w.dialog()->cancelButton()->click();
        QVERIFY(waitUntil([&] { return w.finished; }));
        // Closing must also reset the controller, as it outlives the dialog and may be opened
        // again.
        QVERIFY(!w.controller->opened());
    }
    ScopeDialogWorld w(dialogConfig("PREPARING"));
    QVERIFY(w.open());
    w.tick(QStringLiteral("101"));
    w.dialog()->cancelButton()->click();
    QVERIFY(w.titled(QStringLiteral("放弃未保存修改？")));
    QCOMPARE(w.dialog()->confirmButton()->text(), QStringLiteral("放弃修改"));
    // "取消" there goes back to the form with the edit kept.
    w.dialog()->cancelButton()->click();
    QVERIFY(w.titled(QStringLiteral("部门业务隔离配置")));
    QVERIFY(w.controller->dirty());
    QCOMPARE(w.controller->draft()->boundaryDeptIds, QStringList{QStringLiteral("101")});
    // Escape asks the same, and discarding closes.
    QTest::keyClick(w.dialog()->focusProxy(), Qt::Key_Escape);
    QVERIFY(w.titled(QStringLiteral("放弃未保存修改？")));
    w.dialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return w.finished; }));
    // Neither leaving the discard page nor discarding may write anything.
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), 0u);
}

void TestDesktopDepartmentScopeDialog::busyWhileSubmitting()
{
    ScopeDialogWorld w(dialogConfig("PREPARING"));
    QVERIFY(w.open());
    // The delay keeps the preview pending for 600 ms, long enough to try each way out while the
    // dialog is busy. It has to be set before the click that sends the request.
    w.f.service.fault("POST", "/erp/departmentScope/preview", Fault::delay(600));
    w.tick(QStringLiteral("101"));
    w.dialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return w.dialog()->isBusy(); }));
    // Cancel, the close button and Escape must all be ignored here. If one got through, the route
    // would be closed, or the discard question would appear in place of the preview title expected
    // below.
    w.dialog()->cancelButton()->click();
    w.dialog()->closeButton()->click();
    QTest::keyClick(w.dialog()->focusProxy(), Qt::Key_Escape);
    QTest::qWait(30);
    QVERIFY(w.route && w.route->isOpen());
    QVERIFY(w.titled(QStringLiteral("确认配置变更")));
    // Once the answer has arrived the dialog must be usable again, or the confirmation could not
    // be answered.
    QVERIFY(!w.dialog()->isBusy());
}

// Tells two failures apart: a first load that leaves no form, and a save that went through but
// could not be read back. Both leave reading as the only way on, and in the second case a repeated
// save would be wrong.
void TestDesktopDepartmentScopeDialog::failedReadsOfferOnlyReading()
{
    ScopeDialogWorld w(dialogConfig("PREPARING"));
    // A first load that fails: the error and "重试读取", which reads again.
    w.f.service.fault("GET", "/erp/departmentScope/config", Fault::status(500));
    // Opened by hand because open() waits for a draft, which the failing read never delivers.
    QCoro::Task<void> shown = showDesktopDepartmentScopeDialog(w.window.get(), w.controller.get(),
                                                               [&w](DesktopModalRoute *r) { w.route = r; });
    QCoro::connect(std::move(shown), w.window.get(), [&w] { w.finished = true; });
    QVERIFY(waitUntil([&] { return w.dialog() && w.controller->error() && !w.controller->loading(); }));
    QVERIFY(waitUntil([&] { return w.dialog()->confirmButton()->text() == QStringLiteral("重试读取"); }));
    w.f.service.clearFaults();
    QTest::qWait(50);
    w.dialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return w.controller->draft().has_value(); }));
    QVERIFY(waitUntil([&] { return w.shown<QWidget>(QStringLiteral("department-scope-form")) != nullptr; }));

    // The save is committed but its read-back fails: only "仅重试读取" is left.
    w.tick(QStringLiteral("101"));
    w.dialog()->confirmButton()->click();
    QVERIFY(w.titled(QStringLiteral("确认配置变更")));
    // Set after the preview is up and before the confirmation, so the earlier reads succeed, the
    // PUT is accepted and just the read that follows it fails.
    w.f.service.fault("GET", "/erp/departmentScope/config", Fault::status(500));
    w.dialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return w.controller->reloadOnly(); }));
    QVERIFY(waitUntil([&] { return w.dialog()->confirmButton()->text() == QStringLiteral("仅重试读取"); }));
    // The form stays visible with its old content but must not be editable. Either the whole tree
    // or its first row being disabled is accepted.
    QVERIFY(w.shown<QWidget>(QStringLiteral("department-scope-form")));
    QVERIFY(!w.shown<DesktopTree>(QStringLiteral("scope-tree"))->isEnabled() ||
            w.shown<DesktopTree>(QStringLiteral("scope-tree"))->rows().first().disabled);
    w.f.service.clearFaults();
    QTest::qWait(50);
    w.dialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !w.controller->reloadOnly() && !w.controller->loading(); }));
    // Still one PUT after the retry, so the button read the configuration again without saving it
    // twice.
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), 1u);
    QVERIFY(waitUntil([&] { return w.dialog()->confirmButton()->text() == QStringLiteral("保存准备配置"); }));
}

// Closing the route from outside while the preview waits for an answer must count as a refusal. If
// the waiting coroutine were left without one, the task would not finish.
void TestDesktopDepartmentScopeDialog::closingAnswersThePendingConfirmation()
{
    ScopeDialogWorld w(dialogConfig("PREPARING"));
    QVERIFY(w.open());
    w.tick(QStringLiteral("101"));
    w.dialog()->confirmButton()->click();
    QVERIFY(w.titled(QStringLiteral("确认配置变更")));
    w.route->close();
    QVERIFY(waitUntil([&] { return w.finished; }));
    QVERIFY(w.settled());
    // Extra time for a late PUT to arrive, so that the count of 0 means it was never sent.
    QTest::qWait(100);
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), 0u);
    QVERIFY(!w.controller->opened());
}

void TestDesktopDepartmentScopeDialog::treeLabelsAndEmptyTree()
{
    {
        OrderedJson c = dialogConfig("PREPARING");
        // Department 103 is listed but disabled, while 999 is not in the department list at all.
        // Both need a row, or the user could not remove them from the configuration.
        c["boundaryDeptIds"] = OrderedJson::array({"103", "999"});
        ScopeDialogWorld w(c);
        QVERIFY(w.open());
        // The extra parentheses keep the macro from splitting the list at its commas. The four
        // listed departments come first and the unlisted 999 is added at the end.
        QCOMPARE(w.treeLabels(), (QStringList{"总公司", "工程部", "财务部", "停用部门（已停用）",
                                              "已删除部门（999），请移除并交接"}));
        // A disabled independent department can be unticked but not ticked again; the unlisted one goes.
        w.tick(QStringLiteral("999"));
        QVERIFY(waitUntil([&] { return w.treeLabels().size() == 4; }));
        w.tick(QStringLiteral("103"));
        QCOMPARE(w.controller->draft()->boundaryDeptIds, QStringList{});
        w.tick(QStringLiteral("103"));
        QCOMPARE(w.controller->draft()->boundaryDeptIds, QStringList{});
    }
    OrderedJson c = dialogConfig("OFF");
    // With no departments and a null public department the form must still open and show its empty
    // text instead of a tree.
    c["departments"] = OrderedJson::array();
    c["publicDeptId"] = nullptr;
    ScopeDialogWorld w(c);
    QVERIFY(w.open());
    QVERIFY(w.showsText(QStringLiteral("暂无可配置部门")));
}

void TestDesktopDepartmentScopeDialog::headquartersRolesAndLegacy()
{
    OrderedJson c = dialogConfig("PREPARING");
    // Disables a role that the sample configuration has selected for headquarters, which brings up
    // the warning and its clear button.
    c["roles"][0]["status"] = "1";
    c["legacyGrantReviewRequired"] = true;
    ScopeDialogWorld w(c);
    QVERIFY(w.open());
    QVERIFY(w.showsText(QStringLiteral("以下已选总部角色已停用或删除，需明确清除后才能保存：")));
    QCheckBox *legacy = w.shown<QCheckBox>(QStringLiteral("scope-legacy"));
    QVERIFY(legacy);
    legacy->click();
    // Ticking the box writes straight to the draft, with no confirmation page in between, unlike
    // clearing the role.
    QVERIFY(w.controller->draft()->confirmLegacyGrantReset);
    DesktopPlainButton *clear = w.shown<DesktopPlainButton>(QStringLiteral("scope-clear-2"));
    QVERIFY(clear);
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(w.titled(QStringLiteral("清除不可用总部角色")));
    w.dialog()->confirmButton()->click();
    QVERIFY(w.titled(QStringLiteral("部门业务隔离配置")));
    // The cleared role was the only one selected, so the list ends up empty, and only after the
    // confirmation was accepted.
    QCOMPARE(w.controller->draft()->headquartersRoleIds, QStringList{});
}

// Captures the form, the preview and the discard question in one run. The tick is needed for the
// last two, since an unchanged form closes at once on cancel.
void TestDesktopDepartmentScopeDialog::screenshots()
{
    ScopeDialogWorld w(dialogConfig("PREPARING"));
    QVERIFY(w.open());
    QVERIFY(w.screenshot(QStringLiteral("department_scope_form")));
    w.tick(QStringLiteral("101"));
    w.dialog()->confirmButton()->click();
    QVERIFY(w.titled(QStringLiteral("确认配置变更")));
    QVERIFY(w.screenshot(QStringLiteral("department_scope_preview")));
    w.dialog()->cancelButton()->click();
    QVERIFY(w.titled(QStringLiteral("部门业务隔离配置")));
    w.dialog()->cancelButton()->click();
    QVERIFY(w.titled(QStringLiteral("放弃未保存修改？")));
    QVERIFY(w.screenshot(QStringLiteral("department_scope_discard")));
}

APP_TEST_MAIN(TestDesktopDepartmentScopeDialog)
#include "test_desktop_department_scope_dialog.moc"
