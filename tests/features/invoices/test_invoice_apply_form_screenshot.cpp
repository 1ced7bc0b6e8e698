/*
 * Takes pictures of the invoice application form in its main states: a new application, a stored
 * one, the av dialog, and two failed loads. Each test builds its own world or scripted service,
 * drives the page to the wanted state, checks that the state was reached and only then saves a
 * picture. The tab tests run on a seeded world, while the dialog test scripts its own option lists
 * and owns its window and controller. Pictures of working forms go through a helper that waits for
 * the layout to settle, so an unsettled page fails the test instead of leaving a bad picture.
 */
#include "features/invoices/av_desktop_invoice_apply_controller.h"
#include "features/invoices/av_invoice_apply_repository.h"
#include "invoice_apply_page_world.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/table/desktop_editable_table.h"
#include "service/fault.h"
#include "support/av_form_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Every shown control of the form stands whole inside its field, and every field inside its grid: a
// shot taken before the layout settled shows a label over nothing.
bool fieldsFit(QWidget *page)
{
    // findChildren searches the whole tree, so fields nested in rows or sections are checked too.
    // A page with no fields at all counts as fitting, so callers make sure first that the form is
    // there.
    for (DesktopFormField *field : page->findChildren<DesktopFormField *>()) {
        if (!field->isVisible()) {
            continue;
        }
        QWidget *control = field->control();
        // geometry() is in the parent's coordinates and rect() starts at 0,0, so the two compare
        // directly when the control is a direct child of its field. The next check does the same
        // one step further out, with the field in its own parent.
        if (control->isVisible() && !field->rect().contains(control->geometry())) {
            return false;
        }
        if (!field->parentWidget()->rect().contains(field->geometry())) {
            return false;
        }
    }
    return true;
}

// What the window shows, dialogs of its overlay included, once its fields are laid out whole.
bool saveInvoiceFormScreen(QWidget *widget, const QString &name)
{
    // Layout runs from the event loop, so the check is polled. If it never holds, no picture is
    // written and the false makes the caller's QVERIFY fail.
    if (!waitUntil([widget] { return fieldsFit(widget); })) {
        return false;
    }
    // qWait keeps the event loop running for 80 ms, which lets pending repaints finish before the
    // window is captured.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

// Turns value and label pairs into dictionary rows in the given order: {"6", "6%"} becomes
// {"dictValue":"6","dictLabel":"6%"}. The list is then wrapped by avRows like the other scripted
// answers.
Json labelledRows(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    Json rows = Json::array();
    for (const auto &[value, label] : entries) {
        rows.push_back({{"dictValue", value}, {"dictLabel", label}});
    }
    return avRows(rows);
}

// The av form's lists: profile A1 with two projects the gateway allows different stages for.
void scriptAvOptions(ScriptedAvFormRequester &requester)
{
    const auto get = [](const char *path) { return QStringLiteral("GET ") + QString::fromLatin1(path); };
    requester.answer(get("/system/dict/data/type/erp_invoice_apply_type"),
                     labelledRows({{"project", "项目开票"}, {"no_project", "无项目开票"}}));
    requester.answer(get("/system/dict/data/type/erp_invoice_type"),
                     labelledRows({{"special", "专票"}, {"normal", "普票"}}));
    // One stage list answers both the stage and the status dictionary, so the status keys the
    // projects carry below, such as "advance", find a label.
    const auto stages = labelledRows({{"unissued", "未开票"},
                                      {"advance", "预付款"},
                                      {"middle", "中期款"},
                                      {"final", "尾款"},
                                      {"all_issued", "全款"}});
    requester.answer(get("/system/dict/data/type/erp_invoice_stage"), stages);
    requester.answer(get("/system/dict/data/type/erp_invoice_status"), stages);
    requester.answer(get("/system/dict/data/type/erp_tax_rate"), labelledRows({{"6", "6%"}, {"13", "13%"}}));
    requester.answer(get("/av/selector/all-invoice-profile/options"),
                     avRows(Json::parse(R"([{"profileId":"A1","invoiceTitle":"苏州工业园区物业有限公司",
                         "customerShortName":"园区物业","taxNo":"91320594MA1X00001","bankName":"苏州银行园区支行",
                         "bankAccount":"51200000000001"}])")));
    requester.answer(get("/av/selector/invoiceIssuers"),
                     avRows(Json::parse(R"([{"issuerId":"I1","issuerName":"科瓦恩影音科技"},
                         {"issuerId":"I2","issuerName":"科瓦恩智能工程"}])")));
    requester.answer(get("/av/selector/invoice-item/options"),
                     avRows(Json::parse(R"([{"itemId":"M1","itemName":"音视频系统集成"}])")));
    // The two projects differ on purpose: 301 is at "advance" with every contact filled in, 302 is
    // "unissued", has no principal or manager and gives its amount with one decimal. The dialog
    // test waits for exactly these two.
    requester.answer(
        get("/av/selector/project/options"),
        avRows(Json::parse(R"([{"projectId":"301","projectNo":"AV-301","projectName":"会议中心扩声",
                         "clientName":"园区物业","clientPrincipal":"周主任","projectManagerName":"陈工",
                         "invoiceStatus":"advance","projectReceivableAmount":"86000.00"},
                         {"projectId":"302","projectNo":"AV-302","projectName":"报告厅大屏","clientName":"园区物业",
                         "invoiceStatus":"unissued","projectReceivableAmount":"12500.5"}])")));
}

} // namespace

// The invoice application form as users meet it, for a look before a change lands.
class TestInvoiceApplyFormScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void createTab();
    void editTabWithTwoProjects();
    void avCreateDialog();
    // Qt Test calls this slot first and then runs failedLoads once for each row it adds.
    void failedLoads_data();
    void failedLoads();
};

void TestInvoiceApplyFormScreenshot::createTab()
{
    InvoiceApplyPageWorld world(invoiceApplyPageSeed(), QSize(1280, 1000));
    DesktopInvoiceApplyPage *page = world.openTab(world.options(world.controller()));
    page->chooseProfile(world.profile(*page->controller(), QStringLiteral("P1")));
    page->chooseInvoiceItem(page->controller()->invoiceItems().front());
    // Profile, item and amount are filled in but no stage is chosen, so the submit stops at the
    // stage notice. The notice is compared right after the call, so it has to be set before
    // requestSubmit returns, and it is then part of the picture.
    world.type(QStringLiteral("invoice-amount"), QStringLiteral("12800.50"));
    page->requestSubmit();
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("请选择开票阶段")));
    QVERIFY(saveInvoiceFormScreen(page, QStringLiteral("invoice-apply-create-tab.png")));
}

void TestInvoiceApplyFormScreenshot::editTabWithTwoProjects()
{
    InvoiceApplyPageWorld world(invoiceApplyPageSeed(), QSize(1280, 1100));
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    // The id turns the tab into an edit of stored application 7001. It must be in the options
    // before openTab, since the page loads its draft from them.
    options.editBusinessId = QStringLiteral("7001");
    DesktopInvoiceApplyPage *page = world.openTab(options);
    QVERIFY(page->hasLoadedDraft());
    QCOMPARE(page->rows().size(), 2);
    QVERIFY(saveInvoiceFormScreen(page, QStringLiteral("invoice-apply-edit-tab.png")));
}

void TestInvoiceApplyFormScreenshot::avCreateDialog()
{
    AvFormWorld av;
    scriptAvOptions(*av.requester);
    auto repository = std::make_shared<AvInvoiceApplyRepository>(av.transport(false), [] { return false; });
    auto controller = std::make_unique<AvDesktopInvoiceApplyController>(repository);
    // Declared after the controller, so that an early return from a failed check destroys the
    // window, and the page in it, before the controller the page was given as a raw pointer.
    auto window = std::make_unique<QWidget>();
    window->resize(1280, 960);
    window->show();
    auto outcome = std::make_shared<Outcome<bool>>();
    // The task is kept rather than waited for, because the steps below need the dialog while it is
    // still open.
    QCoro::Task<void> dialog =
        recordOutcome(showDesktopInvoiceApplyDialog({}, window.get(), controller.get()), outcome);
    DesktopInvoiceApplyPage *page = nullptr;
    // The page is looked up again on each poll, as it may not exist yet when the dialog call
    // returns. The pointer found last is the one used below.
    QVERIFY(waitUntil([&] {
        page = window->findChild<DesktopInvoiceApplyPage *>();
        return page && page->isOpened();
    }));
    // Must hold before the front() calls below, which need lists that are not empty.
    QVERIFY(!controller->optionsError());
    page->chooseProfile(controller->profiles().front());
    InvoiceProjectSelect *picker = page->projectSelect(0);
    // An empty search asks for every project, so both scripted ones should arrive.
    picker->search({});
    QVERIFY(waitUntil([&] { return !picker->isLoading() && picker->results().size() == 2; }));
    page->chooseRowProject(page->rows().front().key, picker->results().front());
    // The stages offered depend on the row's project, so the project has to be chosen before this
    // line.
    page->chooseRowCategory(0, controller->projectStages(page->rows().front().project).front());
    page->addRow();
    page->chooseInvoiceItem(controller->invoiceItems().front());
    // The added row stands in the table, which grows by it.
    auto *table = window->findChild<DesktopEditableTable *>(QStringLiteral("invoice-projects"));
    QCOMPARE(table->rows().size(), qsizetype(2));
    // The row list already counts two here, but the height follows only with the next layout. The
    // minimum heights give a lower bound, so taller rows pass as well.
    QVERIFY(waitUntil([&] {
        return table->height() >=
               DesktopEditableTable::headerMinHeight + 2 * DesktopEditableTable::rowMinHeight;
    }));
    QVERIFY(saveInvoiceFormScreen(page, QStringLiteral("invoice-apply-av-dialog.png")));
    // The order matters: the window goes first, then objects queued with deleteLater are deleted
    // at once, and only then is the controller disposed, when no page can still call it.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    controller->dispose();
}

void TestInvoiceApplyFormScreenshot::failedLoads_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("options") << false;
    QTest::newRow("stored application") << true;
}

void TestInvoiceApplyFormScreenshot::failedLoads()
{
    QFETCH(bool, editing);
    InvoiceApplyPageWorld world(invoiceApplyPageSeed(), QSize(1280, 900));
    // The fault is set before the tab opens, because opening starts the loads. Editing fails the
    // stored application's own request, the other row fails one of the option lists.
    if (editing) {
        world.fixture.service.fault("GET", "/erp/finance/invoice/7001",
                                    Fault::envelopeCode(500, "发票申请不存在").persistent());
    } else {
        world.fixture.service.fault("GET", "/erp/selector/invoiceIssuers",
                                    Fault::envelopeCode(500, "开票主体加载失败").persistent());
    }
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    if (editing) {
        options.editBusinessId = QStringLiteral("7001");
    }
    DesktopInvoiceApplyPage *page = world.openTab(options);
    QVERIFY(editing ? page->editLoadFailure().has_value() : page->controller()->optionsError().has_value());
    // These pictures show a failure instead of a filled form, so they skip the field check and
    // just give the event loop a moment.
    QTest::qWait(80);
    QVERIFY(saveScreenArtifact(page->window(), editing ? QStringLiteral("invoice-apply-edit-load-failed.png")
                                                       : QStringLiteral("invoice-apply-options-failed.png")));
}

// The class with Q_OBJECT is defined in this source file, so moc's output is included below.
// Without it the class's meta-object code would be missing at link time.
APP_TEST_MAIN(TestInvoiceApplyFormScreenshot)
#include "test_invoice_apply_form_screenshot.moc"
