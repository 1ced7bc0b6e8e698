/*
 * Drives the parameter settings page as a user would, with a SystemConfigPageWorld supplying the
 * test service, controller, stored page context, rights and save path. A test prepares the seed,
 * context or save path before opening the page, then clicks, types or calls the page, and waits
 * for a condition before it checks widgets and recorded requests. Rights come in two ways, through
 * the live flags and through the access handed to the page, and some tests change only one of
 * them. Exports are held at the save step by savePending, so that a test can act before the file
 * is written.
 */
#include "features/system_config/pages/desktop_system_config_form_fields.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "system_config_page_world.h"

#include "service/fault.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

DesktopBaseDataFieldForm *configFields(const SystemConfigPageWorld &world)
{
    return world.fields<DesktopBaseDataFieldForm>();
}

// Joins mode and label as "mode=text", so one list comparison checks the segments, their wording
// and their order.
QStringList segmentModes(const DesktopTimeScopeFilter *filter)
{
    QStringList modes;
    for (const DesktopTimeScopeSegment *segment : filter->segments()) {
        modes.append(segment->mode() + QLatin1Char('=') + segment->text());
    }
    return modes;
}

} // namespace

// The parameter settings page: what it shows by the rights, its filters, form, delete, cache refresh,
// export and the page state it keeps.
class TestDesktopSystemConfigPage final : public QObject
{
    Q_OBJECT

private slots:
    void liveReadRefusedShowsOnlyTheMessage();
    void toolbarFollowsTheRights_data();
    void toolbarFollowsTheRights();
    void toolbarFollowsTheTicks();
    void draftsApplyOnSearchOrEnter();
    void creationTimeOffersAllAndCustom();
    void newFormAndItsRefusals();
    void editFormAsksBeforeDiscarding();
    void deleteQuestions();
    void cacheRefreshToasts();
    void exportReadsPagesAndSaves();
    void exportCancelledWritesNothing();
    void failedWriteOffersToSaveAgain();
    void lostExportRightCancelsSilently();
    void pageContextRoundTrip();
    void malformedSelectionIsIgnored_data();
    void malformedSelectionIsIgnored();
};

// The page is put together by hand from controller, context and access. The access is made from
// the default rights while the live read flag is off, so the message must come from the live
// answer.
void TestDesktopSystemConfigPage::liveReadRefusedShowsOnlyTheMessage()
{
    SystemConfigPageWorld world;
    world.live.read = false;
    DesktopSystemConfigPageInputs inputs;
    inputs.controller = world.controller.get();
    inputs.context = &world.context;
    inputs.access = world.access(SystemConfigPageWorld::Rights{});
    world.page = std::make_unique<DesktopSystemConfigPage>(std::move(inputs));
    world.page->show();
    // That nothing is sent cannot be waited for as a condition; the pause gives an unwanted
    // request time to show up in the count below.
    QTest::qWait(80);
    auto *state = world.part<DesktopStateView>("-no-access");
    QVERIFY(shown(state));
    QCOMPARE(state->message(), QStringLiteral("当前没有参数设置访问权限"));
    QVERIFY(!shown(world.part<QWidget>("-table")));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

// The buttons are listed in the order in which the test looks them up, and the operations are the
// labels in a row's last column. The refresh of the cache goes with the delete right, while the
// plain refresh stays in every row.
void TestDesktopSystemConfigPage::toolbarFollowsTheRights_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exportList");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("operations");
    QTest::newRow("all") << true << true << true << true
                         << QStringList{"-create", "-edit",          "-delete",
                                        "-export", "-refresh-cache", "-refresh"}
                         << QStringList{"修改", "删除"};
    QTest::newRow("read only") << false << false << false << false << QStringList{"-refresh"}
                               << QStringList{};
    QTest::newRow("no delete right") << true << true << false << true
                                     << QStringList{"-create", "-edit", "-export", "-refresh"}
                                     << QStringList{"修改"};
    QTest::newRow("delete only") << false << false << true << false
                                 << QStringList{"-delete", "-refresh-cache", "-refresh"}
                                 << QStringList{"删除"};
}

void TestDesktopSystemConfigPage::toolbarFollowsTheRights()
{
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    QFETCH(bool, exportList);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, operations);
    SystemConfigPageWorld world;
    // The rights are positional: read, create, edit, remove, export. Read stays true, as these
    // cases are about the changes.
    QVERIFY(world.open(SystemConfigPageWorld::Rights{true, create, edit, remove, exportList}));
    QStringList visible;
    // The names are collected in this fixed order, so the comparison shows which buttons are
    // visible but not how they are laid out.
    for (const char *part : {"-create", "-edit", "-delete", "-export", "-refresh-cache", "-refresh"}) {
        if (shown(world.part<DesktopButton>(QString::fromLatin1(part)))) {
            visible.append(QString::fromLatin1(part));
        }
    }
    QCOMPARE(visible, buttons);
    QCOMPARE(world.operations(world.rowIds().front()), operations);
    // Rows may be ticked, and the whole page, only with the edit or the delete right.
    const bool ticks = edit || remove;
    QCOMPARE(shown(world.part<DesktopButton>("-select-all")), ticks);
    QCOMPARE(world.page->table()->selection().selectable(world.page->table()->rows().front()), ticks);
    // The columns are the same for every set of rights; "operations" stays even when no operation
    // is offered in it.
    QCOMPARE(world.columnKeys(), (QStringList{"configName", "configKey", "configValue", "configType",
                                              "remark", "createTime", "operations"}));
}

// Edit needs exactly one ticked row and delete at least one: with row 1 ticked both are active,
// with rows 1 and 2 only delete is.
void TestDesktopSystemConfigPage::toolbarFollowsTheTicks()
{
    SystemConfigPageWorld world(numberedSystemConfigs(4));
    QVERIFY(world.open());
    auto *edit = world.part<DesktopButton>("-edit");
    auto *remove = world.part<DesktopButton>("-delete");
    auto *all = world.part<DesktopButton>("-select-all");
    QVERIFY(!edit->isActive() && !remove->isActive());
    world.page->toggleRow(QStringLiteral("1"));
    QVERIFY(edit->isActive() && remove->isActive());
    world.page->toggleRow(QStringLiteral("2"));
    QVERIFY(!edit->isActive() && remove->isActive());
    // With two of the four rows ticked the button still offers to select all; its text and effect
    // turn round only once the whole page is ticked.
    QCOMPARE(all->text(), QStringLiteral("本页全选"));
    all->click();
    QCOMPARE(world.page->selectedIds().size(), 4);
    QCOMPARE(all->text(), QStringLiteral("取消本页全选"));
    all->click();
    QVERIFY(world.page->selectedIds().isEmpty());
    // Takes the first six of the seven cells, leaving out the operations. Record 3 has no remark,
    // which is shown as a dash.
    QCOMPARE(world.cellsOf(QStringLiteral("3")).mid(0, 6),
             (QStringList{"参数 3", "key.3", "value 3", "是", "—", "2026-04-10 09:00:00"}));
}

// Text typed into a filter is only a draft: it must send nothing until Enter or the search applies
// it, while a reset clears it and reloads at once.
void TestDesktopSystemConfigPage::draftsApplyOnSearchOrEnter()
{
    SystemConfigPageWorld world(numberedSystemConfigs(25));
    QVERIFY(world.open());
    // Starts from page 2 with 20 rows a page, so that both the return to page 1 and the kept page
    // size can be seen in the next request.
    QVERIFY(!awaitOutcome(world.controller->changePage(2, 20)).error);
    QVERIFY(world.idle());
    const std::size_t before = world.listRequests();
    auto *name = world.part<DesktopTextFilter>("-name");
    // The leading blank is there to be trimmed before the name is sent.
    name->setText(QStringLiteral(" 参数 1"));
    // Leaves time for a request that typing alone must not cause.
    QTest::qWait(50);
    QCOMPARE(world.listRequests(), before);
    QTest::keyClick(name->input()->editor(), Qt::Key_Return);
    QVERIFY(waitUntil([&] { return world.listRequests() == before + 1; }));
    QVERIFY(world.idle());
    // Search goes back to page 1 with the page size kept; the name is sent trimmed.
    QCOMPARE(world.lastListQuery("pageNum"), std::optional<std::string>("1"));
    QCOMPARE(world.lastListQuery("pageSize"), std::optional<std::string>("20"));
    QCOMPARE(world.lastListQuery("configName"), std::optional<std::string>("参数 1"));
    // "参数 1" matches record 1 and records 10 to 19, eleven in all, which fit on one page of 20.
    QCOMPARE(world.rowIds().size(), 11);

    world.part<DesktopButton>("-reset")->click();
    QVERIFY(waitUntil([&] { return world.listRequests() == before + 2; }));
    QVERIFY(world.idle());
    QCOMPARE(name->text(), QString());
    // After the reset the name is left out of the request altogether, not sent as an empty value.
    QCOMPARE(world.lastListQuery("configName"), std::nullopt);
    QCOMPARE(world.lastListQuery("pageSize"), std::optional<std::string>("20"));
    QCOMPARE(world.controller->query().configName, QString());
}

void TestDesktopSystemConfigPage::creationTimeOffersAllAndCustom()
{
    SystemConfigPageWorld world(numberedSystemConfigs(12));
    // A custom range kept as the draft of an earlier opening.
    world.context.setFilter(QStringLiteral("draftBegin"), QStringLiteral("2026-03-01 00:00:00"));
    // The context is filled before open(), because the page takes its drafts from it when it
    // opens.
    world.context.setFilter(QStringLiteral("draftEnd"), QStringLiteral("2026-04-30 23:59:59"));
    QVERIFY(world.open());
    auto *created = world.part<DesktopTimeScopeFilter>("-createTime");
    QVERIFY(created);
    QCOMPARE(segmentModes(created), (QStringList{"all=全部时间", "custom=自定义范围"}));
    QCOMPARE(created->scope().mode(), DesktopTimeScope::modeCustom);
    // The draft applies only with the search.
    QCOMPARE(world.lastListQuery("params[beginTime]"), std::nullopt);
    // Without the range the first page holds 10 of the 12 records, which shows that the kept draft
    // has not narrowed the list yet.
    QCOMPARE(world.rowIds().size(), 10);
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.lastListQuery("params[beginTime]"), std::optional<std::string>("2026-03-01 00:00:00"));
    QCOMPARE(world.lastListQuery("params[endTime]"), std::optional<std::string>("2026-04-30 23:59:59"));
    QCOMPARE(world.controller->query().beginTime, QStringLiteral("2026-03-01 00:00:00"));
    // Created in March or April: parameters 2, 3, 11 and 12.
    QCOMPARE(world.rowIds(), (QStringList{"2", "3", "11", "12"}));

    world.page->reset();
    QVERIFY(world.idle());
    // The reset returns the filter to all times as well as dropping the range from the request.
    QCOMPARE(created->scope().mode(), DesktopTimeScope::modeAll);
    QCOMPARE(world.lastListQuery("params[beginTime]"), std::nullopt);
}

// Takes one create form through its stages: refused locally for a blank value, refused by the
// service, held while the create right is gone, and finally saved. The dialog stays the same
// throughout, so each stage works on what the last one left in the fields.
void TestDesktopSystemConfigPage::newFormAndItsRefusals()
{
    SystemConfigPageWorld world;
    QVERIFY(world.open());
    // Counted after the page has loaded, so that any request made by opening the form would stand
    // out.
    const std::size_t requests = world.fixture.service.requestCount();
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("新增参数设置"));
    DesktopBaseDataFieldForm *fields = configFields(world);
    QVERIFY(fields);
    QCOMPARE(radioLabels(fields->radios("type")), (QStringList{"是", "否"}));
    QCOMPARE(fields->values().value(QStringLiteral("type")), QStringLiteral("Y"));
    // A new form reads nothing.
    QCOMPARE(world.fixture.service.requestCount(), requests);

    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    fields->textInput("name")->setText(QStringLiteral("新参数"));
    fields->textInput("key")->setText(QStringLiteral("new.key"));
    // Three blanks count as an empty value. The form refuses it without a POST and leaves the
    // typed text, blanks included, as it was.
    fields->textInput("value")->setText(QStringLiteral("   "));
    dialog->confirmButton()->click();
    // Kept outside the lambda so that the failure message can show the last text seen when the
    // wait runs out.
    QString refusal;
    QVERIFY2(waitUntil([&] {
                 refusal = world.lineText(QStringLiteral("desktop-system-config-form-dialog-failure"));
                 return refusal ==
                        QStringLiteral("Invalid argument(s): 参数名称、参数键名和参数键值不能为空");
             }),
             qPrintable(refusal + QStringLiteral(" / ") + fields->values().value(QStringLiteral("value")) +
                        QStringLiteral(" / ") + QString::number(world.page->isDialogOpen())));
    QCOMPARE(world.fixture.service.requestCount("POST", "/system/config"), std::size_t(0));
    QCOMPARE(fields->textInput("name")->text(), QStringLiteral("新参数"));
    QCOMPARE(fields->textInput("value")->text(), QStringLiteral("   "));
    // Once the fields are filled the refusal goes; the next "确定" checks them again.
    QWidget *value = fields->textInput("value")->editor();
    // Selecting all first makes the typed "1" replace the three blanks instead of being added to
    // them.
    QTest::keyClick(value, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(value, QStringLiteral("1"));
    QCOMPARE(fields->textInput("value")->text(), QStringLiteral("1"));
    QVERIFY(waitUntil([&] {
        return world.lineText(QStringLiteral("desktop-system-config-form-dialog-failure")).isEmpty();
    }));

    // A refused save by the service stays in the dialog in its text form.
    fields->textInput("key")->setText(QStringLiteral("sys.index.skinName"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        // Only the start is compared, which leaves the rest of the service's wording open.
        return world.lineText(QStringLiteral("desktop-system-config-form-dialog-failure"))
            .startsWith(QStringLiteral("ApiException: 新增参数'新参数'失败"));
    }));
    QVERIFY(world.page->isDialogOpen());

    // A lost create right shows its line and holds the confirm button.
    world.live.create = false;
    // The live flag is changed before the page is given the new access, so that both agree that
    // creating is no longer allowed.
    world.page->setAccess(world.access(SystemConfigPageWorld::Rights{true, false, true, true, true}));
    QVERIFY(waitUntil([&] {
        return world.lineText(QStringLiteral("desktop-system-config-form-dialog-no-right")) ==
               QStringLiteral("当前没有保存权限");
    }));
    QVERIFY(!dialog->confirmButton()->isEnabled());

    world.live.create = true;
    // With the right given back the same dialog can be confirmed again, without being reopened.
    world.page->setAccess(world.access(SystemConfigPageWorld::Rights{}));
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    // The key refused above has to be replaced, or the service would refuse this save too.
    fields->textInput("key")->setText(QStringLiteral("new.key"));
    fields->choose(QStringLiteral("type"), QStringLiteral("N"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    // The refused save was sent as well, so back() picks the last POST, the one that succeeded.
    const auto posts = world.fixture.service.requests("POST", "/system/config");
    // The body is compared as text, which fixes the order of the fields too. It has no configId,
    // and the untouched remark is sent as an empty string.
    QCOMPARE(
        QString::fromStdString(posts.back().json().dump()),
        QStringLiteral(
            R"({"configName":"新参数","configKey":"new.key","configValue":"1","configType":"N","remark":""})"));
    // The list was read again after the save: the new record comes first, under the id 9001 that
    // the request did not contain.
    QCOMPARE(world.rowIds().front(), QStringLiteral("9001"));
}

// Closing a changed form asks first. Refusing to discard must lead back to the same form with its
// text, which can then still be saved.
void TestDesktopSystemConfigPage::editFormAsksBeforeDiscarding()
{
    SystemConfigPageWorld world;
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("4"));
    world.part<DesktopButton>("-edit")->click();
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("修改参数设置"));
    DesktopBaseDataFieldForm *fields = configFields(world);
    QVERIFY(fields);
    // The fields are filled from the ticked record 4, so a wrong row would show here before
    // anything is changed.
    QCOMPARE(fields->textInput("value")->text(), QStringLiteral("7"));
    QCOMPARE(fields->values().value(QStringLiteral("type")), QStringLiteral("N"));
    fields->textInput("remark")->setText(QStringLiteral("改过"));
    // Escape is pressed inside a field, and because the remark was changed it must bring up the
    // question instead of closing the form.
    QTest::keyClick(fields->textInput("name")->editor(), Qt::Key_Escape);
    DesktopModalDialog *question = world.dialog(QStringLiteral("desktop-base-data-discard-dialog"));
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃未保存修改？"));
    QCOMPARE(SystemConfigPageWorld::dialogMessage(question), QStringLiteral("关闭后将丢失当前修改。"));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改"));
    question->cancelButton()->click();
    QVERIFY(
        waitUntil([&] { return !world.dialogShown(QStringLiteral("desktop-base-data-discard-dialog")); }));
    QVERIFY(world.page->isDialogOpen());
    QCOMPARE(fields->textInput("remark")->text(), QStringLiteral("改过"));
    // The form can be confirmed again only after the question has gone, so the button is waited
    // for before the click.
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    const auto puts = world.fixture.service.requests("PUT", "/system/config");
    QCOMPARE(puts.size(), std::size_t(1));
    // A field missing from the body reads as an empty string here and so fails the comparison.
    QCOMPARE(QString::fromStdString(puts.back().json().value("remark", std::string())),
             QStringLiteral("改过"));
    QCOMPARE(QString::fromStdString(puts.back().json().value("configId", std::string())),
             QStringLiteral("4"));
}

// Covers the wording of the question for several rows and for a record without a name, then a
// delete that succeeds and one the service refuses.
void TestDesktopSystemConfigPage::deleteQuestions()
{
    SystemConfigRoutesSeed seed = sampleSystemConfigSeed();
    // Index 4 is the record with id 5. Without a name its question must fall back to "此参数设置".
    seed.configs[4]["configName"] = "";
    SystemConfigPageWorld world(seed);
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("4"));
    world.page->toggleRow(QStringLiteral("5"));
    world.part<DesktopButton>("-delete")->click();
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("删除参数设置"));
    QCOMPARE(world.lineText(QStringLiteral("desktop-system-config-delete-message")),
             QStringLiteral("确定删除选中的 2 条参数设置吗？"));
    // Cancelling must leave both rows in place; the count of 4 further down holds only if nothing
    // was deleted here.
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));

    QVERIFY(world.runOperation(QStringLiteral("5"), QStringLiteral("删除")));
    question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(world.lineText(QStringLiteral("desktop-system-config-delete-message")),
             QStringLiteral("确定删除“此参数设置”吗？"));
    QVERIFY(waitUntil([&] { return question->confirmButton()->isEnabled(); }));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    QVERIFY(world.toastShown(QStringLiteral("删除成功")));
    QCOMPARE(world.rowIds().size(), 4);
    // One pair of reports for the one confirmed delete: the question that was cancelled earlier
    // must not have marked the page as busy.
    QCOMPARE(world.busyReports, (QList<bool>{true, false}));

    // A built-in parameter is refused by the service: the question stays with the reason.
    QVERIFY(world.runOperation(QStringLiteral("1"), QStringLiteral("删除")));
    world.deleteDialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return world.lineText(QStringLiteral("desktop-system-config-delete-failure")) ==
               QStringLiteral(
                   "ApiException: 内置参数【sys.index.skinName】不能删除 (statusCode: null, code: 500)");
    }));
    QVERIFY(world.page->isDialogOpen());
}

// Success shows a toast and reads the list once more, failure shows the reason without a reload,
// and a missing right sends nothing.
void TestDesktopSystemConfigPage::cacheRefreshToasts()
{
    SystemConfigPageWorld world;
    QVERIFY(world.open());
    const std::size_t before = world.listRequests();
    world.part<DesktopButton>("-refresh-cache")->click();
    QVERIFY(waitUntil([&] { return world.toastShown(QStringLiteral("刷新缓存成功")); }));
    QVERIFY(world.idle());
    QCOMPARE(world.routes->cacheRefreshes(), 1);
    // The one extra list request is the reload after the cache was refreshed. The count is
    // compared again after the failure and must not have grown.
    QCOMPARE(world.listRequests(), before + 1);

    world.fixture.service.fault("DELETE", "/system/config/refreshCache",
                                Fault::envelopeCode(500, "缓存服务不可用"));
    world.page->runToolbarAction(QStringLiteral("refresh-cache"));
    QVERIFY(waitUntil([&] {
        return world.toastShown(QStringLiteral("ApiException: 缓存服务不可用 (statusCode: null, code: 500)"));
    }));
    QVERIFY(world.idle());
    QCOMPARE(world.listRequests(), before + 1);

    // Without the delete right at the moment of use nothing is sent.
    world.live.remove = false;
    const std::size_t sent = world.fixture.service.requestCount();
    world.page->runToolbarAction(QStringLiteral("refresh-cache"));
    QTest::qWait(50);
    QCOMPARE(world.fixture.service.requestCount(), sent);
}

void TestDesktopSystemConfigPage::exportReadsPagesAndSaves()
{
    QStringList progress;
    SystemConfigRoutesSeed seed = numberedSystemConfigs(25);
    // Index 1 is record 2. Its value looks like a formula and must come back from the workbook as
    // the same text.
    seed.configs[1]["configValue"] = "=SUM(A1)";
    SystemConfigPageWorld world(seed);
    QTemporaryDir folder;
    world.savePath = folder.filePath(QStringLiteral("parameters.xlsx"));
    // Holds the save open until setDone() is called, which gives the test a steady moment to look
    // at the toolbar during the export.
    world.savePending = SharedResult<void>();
    QVERIFY(world.open());
    // Recording starts before the click, otherwise the first text, "正在导出", would be missed.
    SystemConfigPageWorld::recordProgress(world.page->exportRun(), &progress);
    world.part<DesktopButton>("-export")->click();
    QVERIFY(waitUntil([&] { return world.saveDialogs == 1; }));
    // The export stands in its button's place and holds the changes; the tab is busy.
    QVERIFY(!shown(world.part<DesktopButton>("-export")));
    QVERIFY(shown(world.part<DesktopButton>("-export-cancel")));
    QVERIFY(!world.part<DesktopButton>("-create")->isActive());
    QVERIFY(!world.part<DesktopButton>("-refresh-cache")->isActive());
    // Only the start has been reported so far; the matching false must come when the run ends.
    QCOMPARE(world.busyReports, QList<bool>{true});
    world.savePending->setDone();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning(); }));
    // 25 records in pages of 10 give the steps 10, 20 and 25 after the opening text.
    QCOMPARE(progress,
             (QStringList{"正在导出", "已读取 10 / 25 条", "已读取 20 / 25 条", "已读取 25 / 25 条"}));
    QCOMPARE(world.busyReports, (QList<bool>{true, false}));
    QVERIFY(world.toastShown(QStringLiteral("参数设置已导出")));
    const QStringList lines = workbookReadBack(*world.savePath);
    QCOMPARE(lines.value(0), QStringLiteral("参数设置"));
    QCOMPARE(lines.value(1), QStringLiteral("参数名称|参数键名|参数键值|系统内置|备注|创建时间"));
    QCOMPARE(lines.value(3), QStringLiteral("参数 2|key.2|=SUM(A1)|否|备注 2|2026-03-10 09:00:00"));
    QCOMPARE(lines.size(), 27);
}

// The cancel comes while the save is held open, and the save is let go only afterwards. The late
// answer must neither write the file nor show a toast or dialog.
void TestDesktopSystemConfigPage::exportCancelledWritesNothing()
{
    SystemConfigPageWorld world(numberedSystemConfigs(25));
    QTemporaryDir folder;
    world.savePath = folder.filePath(QStringLiteral("parameters.xlsx"));
    world.savePending = SharedResult<void>();
    QVERIFY(world.open());
    world.page->startExport();
    QVERIFY(waitUntil([&] { return world.saveDialogs == 1; }));
    world.part<DesktopButton>("-export-cancel")->click();
    world.savePending->setDone();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning(); }));
    // Gives a late write or toast time to appear before their absence is checked.
    QTest::qWait(50);
    QVERIFY(!QFile::exists(*world.savePath));
    QVERIFY(!world.anyToast());
    QVERIFY(!world.page->isDialogOpen());
}

// A failed write keeps the finished workbook and asks whether to save again. The run goes on while
// the question is open, so neither the end of the run nor the failure line may show yet.
void TestDesktopSystemConfigPage::failedWriteOffersToSaveAgain()
{
    SystemConfigPageWorld world;
    QTemporaryDir folder;
    // A folder that does not exist: the write fails.
    world.savePath = folder.filePath(QStringLiteral("missing/parameters.xlsx"));
    QVERIFY(world.open());
    const std::size_t before = world.listRequests();
    world.page->startExport();
    DesktopModalDialog *retry = world.dialog(QStringLiteral("desktop-system-config-save-retry-dialog"));
    QVERIFY(retry);
    QCOMPARE(retry->accessibleName(), QStringLiteral("保存失败"));
    QCOMPARE(retry->confirmButton()->text(), QStringLiteral("重试保存"));
    QVERIFY(!SystemConfigPageWorld::dialogMessage(retry).isEmpty());
    QVERIFY(world.page->exportRun()->isRunning());
    QVERIFY(!shown(world.part<QLabel>("-export-failure")));

    // The path is changed before the retry because saving again goes through the save dialog a
    // second time.
    world.savePath = folder.filePath(QStringLiteral("parameters.xlsx"));
    retry->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning(); }));
    // The same workbook written again, without another request.
    QCOMPARE(world.saveDialogs, 2);
    // The sample records fit on one page, so the whole export costs one list request, and the
    // retry adds none.
    QCOMPARE(world.listRequests(), before + 1);
    QVERIFY(QFile::exists(*world.savePath));
    QVERIFY(world.toastShown(QStringLiteral("参数设置已导出")));

    // Cancelling the question ends the export without a message.
    world.savePath = folder.filePath(QStringLiteral("missing/again.xlsx"));
    world.page->startExport();
    retry = world.dialog(QStringLiteral("desktop-system-config-save-retry-dialog"));
    QVERIFY(retry);
    retry->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning() && !world.page->isDialogOpen(); }));
    // Giving up on the save counts as a cancel, not as a failure, so no failure text may be left
    // behind.
    QVERIFY(!world.page->exportRun()->failureText());
}

// Losing the export right during a run has the same effect as pressing cancel: no file and no
// toast, although nobody asked for the end.
void TestDesktopSystemConfigPage::lostExportRightCancelsSilently()
{
    SystemConfigPageWorld world(numberedSystemConfigs(25));
    QTemporaryDir folder;
    world.savePath = folder.filePath(QStringLiteral("parameters.xlsx"));
    world.savePending = SharedResult<void>();
    QVERIFY(world.open());
    world.page->startExport();
    QVERIFY(waitUntil([&] { return world.saveDialogs == 1; }));
    // The right is withdrawn while the save is held open, first in the live flag and then in the
    // access given to the page. The save is released after that, so its answer meets an export
    // that has already lost its right.
    world.live.exportList = false;
    world.page->setAccess(world.access(SystemConfigPageWorld::Rights{true, true, true, true, false}));
    world.savePending->setDone();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning(); }));
    QTest::qWait(50);
    QVERIFY(!QFile::exists(*world.savePath));
    QVERIFY(!world.anyToast());
}

// The page writes its state into the context on closing and takes it up again on opening. Applied
// filters and drafts are kept apart, so text that was typed but never searched comes back without
// narrowing the list.
void TestDesktopSystemConfigPage::pageContextRoundTrip()
{
    SystemConfigPageWorld world(numberedSystemConfigs(70));
    QVERIFY(world.open());
    world.part<DesktopTextFilter>("-key")->setText(QStringLiteral("key."));
    world.page->search();
    QVERIFY(world.idle());
    // The key filter matches all 70 records, so page 3 with 20 rows a page holds records 41 to 60
    // and both ids ticked below are on it.
    QVERIFY(!awaitOutcome(world.controller->changePage(3, 20)).error);
    QVERIFY(world.idle());
    world.page->toggleRow(QStringLiteral("41"));
    world.page->toggleRow(QStringLiteral("43"));
    // Typed without a search, so it may appear only as a draft in the snapshot.
    world.part<DesktopTextFilter>("-name")->setText(QStringLiteral("未应用"));
    world.close();

    // Taken after close(), so that it holds what the page leaves behind.
    const DesktopWorkspaceContextSnapshot snapshot = world.context.snapshot();
    const auto filters = snapshot.filters();
    QCOMPARE(filters.value(QStringLiteral("appliedKey")), QStringLiteral("key."));
    QCOMPARE(filters.value(QStringLiteral("appliedName")), QString());
    QCOMPARE(filters.value(QStringLiteral("draftKey")), QStringLiteral("key."));
    QCOMPARE(filters.value(QStringLiteral("draftName")), QStringLiteral("未应用"));
    QCOMPARE(filters.value(QStringLiteral("pageSize")), QStringLiteral("20"));
    // The ids are kept as a JSON array of strings. Comparing the text also fixes their order,
    // which the QSet from selectedIds() does not keep.
    QCOMPARE(filters.value(QStringLiteral("selectedIds")), QStringLiteral(R"(["41","43"])"));
    QCOMPARE(filters.value(QStringLiteral("draftBegin")), QString());
    QCOMPARE(filters.value(QStringLiteral("appliedEnd")), QString());
    QCOMPARE(snapshot.page(), 3);

    // Opened again on the same context; from here on the page, its size, the key filter, the name
    // draft and the ticks must all be back.
    QVERIFY(world.open());
    QCOMPARE(world.controller->query().pageNum, 3);
    QCOMPARE(world.controller->query().pageSize, 20);
    QCOMPARE(world.controller->query().configKey, QStringLiteral("key."));
    QCOMPARE(world.part<DesktopTextFilter>("-name")->text(), QStringLiteral("未应用"));
    QCOMPARE(world.page->selectedIds(), (QSet<QString>{QStringLiteral("41"), QStringLiteral("43")}));
}

// One text is cut off and cannot be parsed. The other is valid JSON but an object, whose key "1"
// is the id of a row and must still not be taken as a tick.
void TestDesktopSystemConfigPage::malformedSelectionIsIgnored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("not JSON") << "[\"1\"";
    QTest::newRow("not an array") << R"({"1":true})";
}

void TestDesktopSystemConfigPage::malformedSelectionIsIgnored()
{
    QFETCH(QString, stored);
    SystemConfigPageWorld world;
    // Put into the context before open(), which is when the page reads the kept selection.
    world.context.setFilter(QStringLiteral("selectedIds"), stored);
    QVERIFY(world.open());
    QVERIFY(world.page->selectedIds().isEmpty());
    // The bad text costs only the selection: the page still loads its five sample rows.
    QCOMPARE(world.rowIds().size(), 5);
}

APP_TEST_MAIN(TestDesktopSystemConfigPage)
#include "test_desktop_system_config_page.moc"
