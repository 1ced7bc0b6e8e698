/*
 * Drives the AV worker roster page through its real widgets against a test service, and checks
 * both what the screen shows and which requests went out. Each test builds its own
 * RosterPageWorld, which signs a client in and places a page in a host window whose edit scope
 * records change, save and busy reports. A test first waits for loaded(), then ticks rows, opens a
 * form or an action dialog, and polls with waitUntil, because answers arrive through the event
 * loop. Service faults and refused rights have to be set before the step they are meant to affect.
 * Dialogs are reached through the page's list of open routes, and widgets through their object
 * names.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/av_worker_roster_controller.h"
#include "features/workers/av_worker_roster_list.h"
#include "features/workers/pages/desktop_av_worker_roster_action_dialog.h"
#include "features/workers/pages/desktop_av_worker_roster_form.h"
#include "features/workers/pages/desktop_av_worker_roster_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_list.h"
#include "kit/select/desktop_option_select.h"
#include "kit/table/desktop_data_table.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include "av_worker_world.h"
#include "service/fault.h"
#include "support/form_page_actions.h"
#include "support/screen_artifact.h"
#include "support/select_filter_choice.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

using A = DesktopFeatureAction;

// The roster page of a signed-in av client in a tab host whose edit scope counts what the page
// reports.
struct RosterPageWorld
{
    RosterPageWorld()
    {
        // The edit scope is put on the host before the page is created, so it is already there for
        // whatever the page reports from its constructor onwards.
        new DesktopWorkspaceEditScope(
            &host, [this] { ++changed; }, [this] { ++saved; }, [this](bool busy) { busyMarks.append(busy); });
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new DesktopAvWorkerRosterPage(controller.get(), &context, &host);
        layout->addWidget(page);
        host.resize(1600, 900);
        host.show();
    }

    // The table is compared with the controller because the rows can reach the controller before
    // the table shows them. An empty roster never counts as loaded, so this only suits filters
    // that leave at least one row.
    bool loaded()
    {
        return waitUntil([this] {
            return page->isRestored() && !controller->isLoading() && !controller->rows().isEmpty() &&
                   !controller->workTypes().isEmpty() &&
                   page->table()->rows().size() == controller->rows().size();
        });
    }
    // The id must belong to a row now in the list, since the lookup result is dereferenced
    // unchecked.
    AvWorkerRoster row(const char *id) const { return *page->list()->rowWithId(QString::fromLatin1(id)); }
    template <typename T>
    T *find(const QString &name) const
    {
        return host.findChild<T *>(name);
    }
    DesktopButton *button(const char *name) const { return find<DesktopButton>(QString::fromLatin1(name)); }
    // The content of the page's dialog opened last.
    template <typename T>
    T *dialog() const
    {
        // The newest route is last, so a dialog opened on top of another is the one found. The
        // result is null when nothing is open or when the top content is of another type than T.
        const QList<DesktopModalRoute *> open = page->openDialogs();
        return open.isEmpty() ? nullptr : qobject_cast<T *>(open.last()->content());
    }
    // Passing no roster opens the form for a new worker. A null result means the dialog did not
    // open or did not become ready in time, so callers check it before using the form.
    DesktopAvWorkerRosterForm *openForm(std::optional<AvWorkerRoster> roster, bool readOnly)
    {
        page->openForm(std::move(roster), readOnly);
        auto *form = dialog<DesktopAvWorkerRosterForm>();
        // Shown once its roster (if any) loaded and "保存" or "关闭" may be pressed.
        return form && waitUntil([form] {
                   return form->frame()->isShowingForm() &&
                          form->frame()->dialog()->confirmButton()->isActive();
               })
                   ? form
                   : nullptr;
    }
    // Goes through the table's own toggle callback, as a click on the checkbox would. Ticking the
    // same id twice therefore unticks it, and an id that is not in the table changes nothing.
    void tick(const QString &id)
    {
        // The loop runs over its own copy of the row list, so it stays valid even if the toggle
        // makes the table replace its rows.
        const QList<DesktopTableRowData> rows = page->table()->rows();
        for (const DesktopTableRowData &candidate : rows) {
            if (candidate.id == id) {
                page->table()->selection().onToggle(candidate);
            }
        }
    }
    // An unknown id yields a marker text instead of an empty string, so a failed comparison names
    // the missing row and cannot be mistaken for an empty cell.
    QString cell(const QString &id, int column) const
    {
        for (const DesktopTableRowData &candidate : page->table()->rows()) {
            if (candidate.id == id) {
                return candidate.cells.value(column);
            }
        }
        return QStringLiteral("<no row %1>").arg(id);
    }
    // Holds the requests the service has received up to now for exactly this method and path.
    // Tests count them to prove that something was sent, or that nothing was.
    std::vector<ServiceRequest> sent(const std::string &method, const std::string &path) const
    {
        return world.fixture.service.requests(method, path);
    }

    // Member order matters: the controller is made from the world, and the page gets pointers to
    // the controller and the context. Members are destroyed in reverse, so the host and its page
    // go before those three.
    AvWorkerWorld world;
    std::unique_ptr<AvWorkerRosterController> controller = world.rosterController();
    DesktopWorkspaceContextController context;
    QWidget host;
    // Turns null by itself when the page is deleted, which one test does by hand while the host
    // lives on.
    QPointer<DesktopAvWorkerRosterPage> page;
    int changed = 0;
    int saved = 0;
    QList<bool> busyMarks;
};

// Selects by value rather than by position, so tests don't depend on the order of the options. A
// failed check here only leaves this helper; the calling test runs on, already marked as failed.
void pick(DesktopOptionSelect<QString> *select, const QString &value)
{
    const qsizetype index = select->options().indexOf(value);
    QVERIFY2(index >= 0, qPrintable(value));
    select->listView()->pick(int(index));
}

DesktopModalDialog *rosterDiscardQuestion(const QWidget &window)
{
    // Dialogs closed with deleteLater remain children of the window until their deferred delete is
    // delivered. Flushing those events first keeps a finished question from being found again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (DesktopModalDialog *dialog : window.findChildren<DesktopModalDialog *>(
             QStringLiteral("desktop-av-worker-roster-discard-dialog"))) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row with a fresh world.
class TestAvWorkerRosterPages : public QObject
{
    Q_OBJECT

private slots:
    void listShowsTheRegistrations();
    void toolbarFollowsTicksAndRights_data();
    void toolbarFollowsTicksAndRights();
    void statusFilterWaitsForTheSearch();
    void formRegistersAWorker();
    void editKeepsTheMaskedCardAndWaitsForTheRoster();
    void savedValueMissingFromTheDictionaryStays();
    void actionDialogs_data();
    void actionDialogs();
    void lostReadClosesTheFormAndItsQuestionAfterTheFrame();
    void lostEditRightClosesOnlyAnEditForm_data();
    void lostEditRightClosesOnlyAnEditForm();
    void closingThePageRemovesItsDialogs();
};

void TestAvWorkerRosterPages::listShowsTheRegistrations()
{
    RosterPageWorld world;
    QVERIFY(world.world.signedIn);
    QVERIFY(world.loaded());
    QStringList titles;
    for (const DesktopTableColumn &column : world.page->table()->columns()) {
        titles.append(column.title);
    }
    QCOMPARE(titles, QStringList({"姓名", "手机号", "身份证号", "进场状态", "账号状态", "默认工种",
                                  "用工类型", "技能等级", "默认班单价", "项目范围", "预录时间", "操作"}));
    // The identity card as the service shows it, "—" without one; labels from the dictionaries.
    const QStringList first{"周一",
                            "13900000001",
                            QString::fromStdString(maskedIdCard("110101199001011234")),
                            "待审核/待进场",
                            "正常",
                            "钢筋工",
                            "点工",
                            "初级",
                            "300.00",
                            "指定项目(1)",
                            "2026-05-01 08:00:00",
                            ""};
    // Walks the twelve columns in the order of the titles above; the last one, the actions column,
    // has no text and is expected to be empty.
    for (int column = 0; column < first.size(); ++column) {
        QCOMPARE(world.cell(QStringLiteral("8001"), column), first.at(column));
    }
    QCOMPARE(world.cell(QStringLiteral("8003"), 2), QStringLiteral("—"));
    // Restriction and leaving both appear in the entry status column, in place of the audit
    // wording that row 8001 shows.
    QCOMPARE(world.cell(QStringLiteral("8005"), 3), QStringLiteral("已限制"));
    QCOMPARE(world.cell(QStringLiteral("8004"), 3), QStringLiteral("已离场"));
    // A known code maps to its label, here "1" to "停用". A code without a label, such as "9" or
    // "odd", comes back unchanged, so an unexpected value stays readable on screen.
    QCOMPARE(DesktopAvWorkerRosterPage::accountLabel(QStringLiteral("1")), QStringLiteral("停用"));
    QCOMPARE(DesktopAvWorkerRosterPage::accountLabel(QStringLiteral("9")), QStringLiteral("9"));
    QCOMPARE(DesktopAvWorkerRosterPage::statusLabel(QStringLiteral("odd")), QStringLiteral("odd"));
    // The columns do not sort and the filter panel shows.
    for (const DesktopTableColumn &column : world.page->table()->columns()) {
        QVERIFY(!column.onSort);
    }
    QVERIFY(world.button("desktop-av-worker-roster-new-worker")->isVisible());
    // Ticked only so that the saved picture includes a selected row and the toolbar state that
    // goes with it.
    world.tick(QStringLiteral("8002"));
    QVERIFY(saveScreenArtifact(&world.host, QStringLiteral("av-worker-roster.png")));
}

void TestAvWorkerRosterPages::toolbarFollowsTicksAndRights_data()
{
    QTest::addColumn<QStringList>("ticked");
    // Actions travel through the data table as ints and are cast back to A when the test refuses
    // them.
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<bool>("editShown");
    QTest::addColumn<bool>("editActive");
    QTest::addColumn<bool>("deleteShown");
    QTest::addColumn<bool>("deleteActive");
    // With the rights present the buttons stay visible and are merely inactive until a suitable
    // row is ticked.
    QTest::newRow("nothing ticked") << QStringList() << QList<int>() << true << false << true << false;
    QTest::newRow("one pending") << QStringList({"8001"}) << QList<int>() << true << true << true << true;
    // A worker who has left can be deleted but no longer edited, so a single tick is not enough to
    // activate the edit button.
    QTest::newRow("one left") << QStringList({"8004"}) << QList<int>() << true << false << true << true;
    // Editing needs exactly one row, while deleting accepts several: two deletable rows turn edit
    // off and leave delete on.
    QTest::newRow("two rows") << QStringList({"8001", "8003"}) << QList<int>() << true << false << true
                              << true;
    // One approved registration among deletable ones keeps the delete off.
    QTest::newRow("approved among them")
        << QStringList({"8001", "8002", "8003"}) << QList<int>() << true << false << true << false;
    // A missing right hides the button altogether, whereas an unsuitable selection only
    // deactivates it. The other button is unaffected in both of these rows.
    QTest::newRow("without the edit right")
        << QStringList({"8001"}) << QList<int>({int(A::edit)}) << false << false << true << true;
    QTest::newRow("without the delete right")
        << QStringList({"8001"}) << QList<int>({int(A::delete_)}) << true << true << false << false;
}

void TestAvWorkerRosterPages::toolbarFollowsTicksAndRights()
{
    QFETCH(QStringList, ticked);
    QFETCH(QList<int>, refused);
    QFETCH(bool, editShown);
    QFETCH(bool, editActive);
    QFETCH(bool, deleteShown);
    QFETCH(bool, deleteActive);
    RosterPageWorld world;
    QVERIFY(world.loaded());
    for (int action : refused) {
        world.world.refuse(A(action));
    }
    // The refusals were set on the service side of the world; the controller has to read its
    // access again before the toolbar can follow them.
    world.controller->refreshAccess();
    for (const QString &id : ticked) {
        world.tick(id);
    }
    // Confirms that every tick took effect, since an id missing from the table would otherwise be
    // skipped silently and the button checks would test the wrong selection.
    QCOMPARE(world.page->list()->selectedIds().size(), ticked.size());
    DesktopButton *edit = world.button("desktop-av-worker-roster-edit-worker");
    DesktopButton *remove = world.button("desktop-av-worker-roster-delete-workers");
    QCOMPARE(edit->isVisibleTo(&world.host), editShown);
    QCOMPARE(edit->isActive(), editActive);
    QCOMPARE(remove->isVisibleTo(&world.host), deleteShown);
    // The active state of delete only counts while the button is shown. Without the delete right
    // the expected value is false, whatever the hidden button reports about itself.
    QCOMPARE(remove->isActive() && deleteShown, deleteActive);
}

void TestAvWorkerRosterPages::statusFilterWaitsForTheSearch()
{
    RosterPageWorld world;
    QVERIFY(world.loaded());
    // Loading the page has already sent list requests, so the later checks count from this number
    // instead of from zero.
    const std::size_t before = world.sent("GET", "/av/worker/roster/list").size();
    auto *status = world.find<DesktopSelectFilter>(QStringLiteral("desktop-av-worker-roster-status"));
    QVERIFY(status);
    QVERIFY(chooseOption(status, QStringLiteral("approved")));
    // There is no event to wait for when nothing should happen. The short pause gives an unwanted
    // request time to go out before the count is compared.
    QTest::qWait(50);
    QCOMPARE(world.sent("GET", "/av/worker/roster/list").size(), before);
    // 8001 is pending, so the search for approved registrations will take it out of the table and
    // its tick has to go with it.
    world.tick(QStringLiteral("8001"));
    world.button("desktop-av-worker-roster-search")->click();
    QVERIFY(waitUntil([&] { return world.sent("GET", "/av/worker/roster/list").size() == before + 1; }));
    // The request is recorded before its answer has been shown, so the rows may only be checked
    // after waiting for the load as well.
    QVERIFY(world.loaded());
    const ServiceRequest request = world.sent("GET", "/av/worker/roster/list").back();
    QVERIFY(avSentOf(request).contains(QStringLiteral("auditStatus=approved")));
    QCOMPARE(world.controller->rows().size(), 1);
    // The search dropped the tick of a row no longer shown.
    QVERIFY(world.page->list()->selectedIds().isEmpty());
    // Reset empties the filters and reads page 1 again.
    world.button("desktop-av-worker-roster-reset")->click();
    // One request from the search plus one from the reset makes two over the starting count, so
    // neither button may read the list twice.
    QVERIFY(waitUntil([&] { return world.sent("GET", "/av/worker/roster/list").size() == before + 2; }));
    QVERIFY(world.loaded());
    QCOMPARE(world.controller->query().auditStatus, QString());
    QCOMPARE(world.controller->rows().size(), 5);
}

void TestAvWorkerRosterPages::formRegistersAWorker()
{
    RosterPageWorld world;
    QVERIFY(world.loaded());
    DesktopAvWorkerRosterForm *form = world.openForm(std::nullopt, false);
    QVERIFY(form);
    QCOMPARE(form->frame()->dialog()->title(), QStringLiteral("新增 AV 工人"));
    // The project options arrive a page at a time. A first page filled to projectPageSize with
    // more to come shows that the form did not read the whole list at once.
    QVERIFY(waitUntil(
        [form] { return form->projectOptions().size() == DesktopAvWorkerRosterForm::projectPageSize; }));
    QVERIFY(form->hasMoreProjects());
    // Nothing typed: every rule's message under its field, nothing sent.
    form->save();
    // Finds the field by its object name, so "name" becomes "roster-name-field". A missing field
    // gives a marker text, which cannot pass for a field without an error.
    const auto fieldError = [form](const char *key) {
        auto *field =
            form->findChild<DesktopFormField *>(QStringLiteral("roster-%1-field").arg(QLatin1String(key)));
        return field ? field->error() : QStringLiteral("<no field %1>").arg(QLatin1String(key));
    };
    QCOMPARE(fieldError("name"), QStringLiteral("请输入姓名（最多64字）"));
    QCOMPARE(fieldError("phone"), QStringLiteral("请输入正确的手机号"));
    QCOMPARE(fieldError("password"), QStringLiteral("密码至少6个字符"));
    QCOMPARE(fieldError("employmentType"), QStringLiteral("请选择用工类型"));
    QCOMPARE(fieldError("price"), QStringLiteral("班单价须大于0，最多两位小数"));
    QVERIFY(world.sent("POST", "/av/worker/roster").empty());
    // The focus goes to the first refused field in the form's order.
    const auto focusedIn = [form](const char *key) {
        const auto *input =
            form->findChild<QWidget *>(QStringLiteral("roster-%1-input").arg(QLatin1String(key)));
        return input && (input->hasFocus() || input->isAncestorOf(QApplication::focusWidget()));
    };
    QVERIFY(waitUntil([&] { return focusedIn("name"); }));
    QVERIFY(saveScreenArtifact(form->frame()->dialog(), QStringLiteral("av-worker-roster-form-errors.png")));

    typeIntoInput(*form, QStringLiteral("roster-name-input"), QStringLiteral("赵六"));
    typeIntoInput(*form, QStringLiteral("roster-phone-input"), QStringLiteral("13900000009"));
    // Name and phone are valid now, so the first refused field in order is the password and the
    // focus has to move there.
    form->save();
    QVERIFY(waitUntil([&] { return focusedIn("password"); }));
    typeIntoInput(*form, QStringLiteral("roster-password-input"), QStringLiteral("secret1"));
    typeIntoInput(*form, QStringLiteral("roster-confirmPassword-input"), QStringLiteral("secret1"));
    typeIntoInput(*form, QStringLiteral("roster-price-input"), QStringLiteral("320.5"));
    QCOMPARE(
        form->findChild<DesktopTextInput *>(QStringLiteral("roster-password-input"))->lineEdit()->echoMode(),
        QLineEdit::Password);
    pick(form->findChild<DesktopOptionSelect<QString> *>(QStringLiteral("roster-employmentType")),
         QStringLiteral("daily"));
    // The project selection appears once the scope is "assigned", which the visibility check below
    // relies on.
    pick(form->findChild<DesktopOptionSelect<QString> *>(QStringLiteral("roster-scope")),
         QStringLiteral("assigned"));
    auto *projects =
        form->findChild<DesktopMultiOptionSelect<QString> *>(QStringLiteral("roster-projectIds-input"));
    QVERIFY(projects && projects->isVisibleTo(form));
    // The page hears every edit.
    QVERIFY(world.changed > 0);
    QVERIFY(form->isDirty());
    // An assigned scope without a project is refused.
    form->save();
    QCOMPARE(fieldError("projectIds"), QStringLiteral("请至少选择一个项目"));
    // The chosen ones come first: the second entry is another project each time.
    projects->listView()->pick(1);
    // With options P0, P1, P2 the first pick takes P1 and the order becomes P1, P0, P2. The second
    // pick at the same index then takes P0 rather than unticking P1, which gives the two project
    // ids expected in the body.
    projects->listView()->pick(1);
    form->save();
    QVERIFY(waitUntil([&] { return world.sent("POST", "/av/worker/roster").size() == 1; }));
    QVERIFY(waitUntil([&] { return world.page->openDialogs().isEmpty(); }));
    const nlohmann::ordered_json body = world.sent("POST", "/av/worker/roster").front().json();
    QCOMPARE(QString::fromStdString(body.value("workerName", std::string())), QStringLiteral("赵六"));
    // The price has to leave as the JSON number 320.5, not as the text that was typed.
    QVERIFY(body["normalUnitPrice"] == nlohmann::ordered_json(320.5));
    QCOMPARE(body["projectIds"].size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(body.value("password", std::string())), QStringLiteral("secret1"));
    QVERIFY(waitUntil([&] { return toastHolding(&world.host, QStringLiteral("保存成功")); }));
    QVERIFY(world.saved > 0);
    // The list is read again after the save: five rows before, six with the new worker. Waiting
    // for the write to end as well keeps the test from finishing in the middle of it.
    QVERIFY(
        waitUntil([&] { return world.controller->rows().size() == 6 && !world.controller->isWriting(); }));
}

void TestAvWorkerRosterPages::editKeepsTheMaskedCardAndWaitsForTheRoster()
{
    RosterPageWorld world;
    QVERIFY(world.loaded());
    // Set before the form opens, because opening it starts this read. The 400 ms keep the loading
    // state up long enough to be observed.
    world.world.fixture.service.fault("GET", "/av/worker/roster/8001", Fault::delay(400));
    // Opened directly on the page and not through the helper, which returns only once the form is
    // ready and would skip the waiting state tested here.
    world.page->openForm(world.row("8001"), false);
    auto *form = world.dialog<DesktopAvWorkerRosterForm>();
    QVERIFY(form);
    QCOMPARE(form->frame()->dialog()->title(), QStringLiteral("修改 AV 工人"));
    // "保存" waits for the roster.
    QVERIFY(waitUntil([&] { return !form->frame()->isShowingForm(); }));
    QVERIFY(!form->frame()->dialog()->confirmButton()->isActive());
    QVERIFY(waitUntil([form] { return form->frame()->isShowingForm(); }));
    QVERIFY(waitUntil([form] { return form->frame()->dialog()->confirmButton()->isActive(); }));
    auto *card = form->findChild<DesktopTextInput *>(QStringLiteral("roster-idCardNo-input"));
    QCOMPARE(card->text(), QString::fromStdString(maskedIdCard("110101199001011234")));
    QCOMPARE(form->findChild<DesktopFormField *>(QStringLiteral("roster-password-field"))->isVisibleTo(form),
             true);
    auto *projects =
        form->findChild<DesktopMultiOptionSelect<QString> *>(QStringLiteral("roster-projectIds-input"));
    QVERIFY(projects->isVisibleTo(form));
    // The one project here matches the "指定项目(1)" that the list shows for the same worker.
    QCOMPARE(projects->selected(), QList<QString>({"11"}));
    QVERIFY(saveScreenArtifact(form->frame()->dialog(), QStringLiteral("av-worker-roster-form.png")));
    typeIntoInput(*form, QStringLiteral("roster-name-input"), QStringLiteral("周一一"));
    form->save();
    QVERIFY(waitUntil([&] { return world.sent("PUT", "/av/worker/roster").size() == 1; }));
    const nlohmann::ordered_json body = world.sent("PUT", "/av/worker/roster").front().json();
    // The path of the update carries no id, so the body has to name the worker.
    QCOMPARE(QString::fromStdString(body.value("memberId", std::string())), QStringLiteral("8001"));
    // The card field holds only the masked text and the password field is blank. Left untouched,
    // both must be absent from the body, so that neither the mask nor an empty password is
    // submitted as a new value.
    QVERIFY(!body.contains("idCardNo"));
    QVERIFY(!body.contains("password"));
    QVERIFY(waitUntil([&] { return world.page->openDialogs().isEmpty(); }));
    QVERIFY(waitUntil([&] { return toastHolding(&world.host, QStringLiteral("保存成功")); }));
}

void TestAvWorkerRosterPages::savedValueMissingFromTheDictionaryStays()
{
    RosterPageWorld world;
    QVERIFY(world.loaded());
    // Set after the first load, which needs the work types to succeed. Only the second read of the
    // options below runs into the failing dictionary.
    world.world.fixture.service.fault("GET", "/system/dict/data/type/erp_price_work_type",
                                      Fault::envelopeCode(500, "字典停用"));
    QCoro::Task<void> options = world.controller->loadOptions();
    QVERIFY(waitForTask(options));
    QVERIFY(world.controller->optionsError().has_value());
    // Read-only: the saved work type shows by its own value, with the retry line above the fields.
    DesktopAvWorkerRosterForm *form = world.openForm(world.row("8002"), true);
    QVERIFY(form);
    QCOMPARE(form->frame()->dialog()->title(), QStringLiteral("AV 工人详情"));
    QCOMPARE(form->frame()->dialog()->confirmButton()->text(), QStringLiteral("关闭"));
    auto *notice =
        form->findChild<DesktopErrorNotice *>(QStringLiteral("desktop-av-worker-roster-options-error"));
    QVERIFY(notice && notice->isVisibleTo(form));
    QCOMPARE(notice->message(), QStringLiteral("字典加载失败，可重试；已保存值会保留"));
    auto *workType = form->findChild<DesktopOptionSelect<QString> *>(QStringLiteral("roster-workType"));
    // The saved value has to be selected and also be among the options; a select that offered only
    // what the dictionary returned could lose it.
    QCOMPARE(workType->value(), std::optional<QString>(QStringLiteral("rebar")));
    QVERIFY(workType->options().contains(QStringLiteral("rebar")));
    QVERIFY(!form->findChild<DesktopFormField *>(QStringLiteral("roster-password-field"))->isVisibleTo(form));
    // A read-only form reads no project options.
    QVERIFY(world.sent("GET", "/av/selector/project/options").empty());
    // In a read-only form the confirm button merely closes the dialog, so no save is involved.
    form->frame()->dialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.page->openDialogs().isEmpty(); }));
}

// An empty reasonLabel stands for a dialog without a reason field. Enter and delete carry the
// worker's id in the path, while leave and restrict use a shared path.
void TestAvWorkerRosterPages::actionDialogs_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("reasonLabel");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("enter") << "8001" << int(A::enter) << "确认进场"
                           << "确认办理“周一”进场吗？" << QString() << "POST"
                           << "/av/worker/roster/8001/enter";
    QTest::newRow("leave") << "8002" << int(A::leave) << "确认离场"
                           << "确认办理“吴二”离场吗？"
                           << "离场原因"
                           << "POST"
                           << "/av/worker/members/leave";
    QTest::newRow("restrict") << "8001" << int(A::restrict) << "确认限制"
                              << "确认办理“周一”限制吗？"
                              << "限制原因"
                              << "PUT"
                              << "/av/worker/roster/restriction";
    // The same action as the row above, on a worker who is already restricted: the dialog turns
    // into lifting the restriction, with other texts but the same method and path.
    QTest::newRow("lift") << "8005" << int(A::restrict) << "确认解除限制"
                          << "确认办理“陈五”解除限制吗？"
                          << "解除限制原因"
                          << "PUT"
                          << "/av/worker/roster/restriction";
    QTest::newRow("delete") << "8003" << int(A::delete_) << "确认删除"
                            << "仅无打卡记录且非在场的工人可删除，确认继续吗？" << QString() << "DELETE"
                            << "/av/worker/roster/8003";
}

void TestAvWorkerRosterPages::actionDialogs()
{
    QFETCH(QString, id);
    QFETCH(int, action);
    QFETCH(QString, title);
    QFETCH(QString, question);
    QFETCH(QString, reasonLabel);
    QFETCH(QString, method);
    QFETCH(QString, path);
    RosterPageWorld world;
    QVERIFY(world.loaded());
    world.page->act(A(action), {*world.page->list()->rowWithId(id)});
    auto *dialog = world.dialog<DesktopAvWorkerRosterActionDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->frame()->dialog()->title(), title);
    QVERIFY(shownTexts(dialog).contains(question));
    QCOMPARE(dialog->reasonInput() != nullptr, !reasonLabel.isEmpty());
    // Drops the leading "确认", so "确认解除限制" leaves "解除限制". The same verb labels the confirm button
    // and begins the success toast, "解除限制成功".
    const QString verb = title.mid(2);
    QCOMPARE(dialog->frame()->dialog()->confirmButton()->text(), verb);
    if (A(action) == A::leave) {
        // A leave without a reason sends nothing.
        dialog->submit();
        auto *field =
            dialog->findChild<DesktopFormField *>(QStringLiteral("desktop-av-worker-roster-reason-field"));
        QCOMPARE(field->error(), QStringLiteral("请输入离场原因"));
        QVERIFY(field->isVisibleTo(dialog));
        QVERIFY(shownTexts(dialog).contains(reasonLabel));
        QVERIFY(saveScreenArtifact(dialog->frame()->dialog(), QStringLiteral("av-worker-roster-action.png")));
        QVERIFY(world.sent("POST", "/av/worker/members/leave").empty());
    }
    // Blanks are typed around the reason on purpose, to check the trimming in the request below.
    if (dialog->reasonInput()) {
        typeIntoInput(*dialog, QStringLiteral("desktop-av-worker-roster-reason-input"),
                      QStringLiteral("  合同结束  "));
    }
    // The delay keeps the action running long enough to see the busy state, which could otherwise
    // be over before the first poll.
    world.world.fixture.service.fault(method.toStdString(), path.toStdString(), Fault::delay(300));
    dialog->submit();
    // The running action marks the tab busy and holds the dialog.
    QVERIFY(waitUntil([&] { return world.controller->isWriting(); }));
    QCOMPARE(world.busyMarks, QList<bool>({true}));
    QVERIFY(dialog->frame()->isBusy());
    QVERIFY(waitUntil([&] { return world.page->openDialogs().isEmpty(); }));
    QVERIFY(waitUntil([&] { return toastHolding(&world.host, verb + QStringLiteral("成功")); }));
    // Exactly one true and one false: the tab must be released once the action ends and must not
    // be marked twice.
    QCOMPARE(world.busyMarks, QList<bool>({true, false}));
    const std::vector<ServiceRequest> sent = world.sent(method.toStdString(), path.toStdString());
    QCOMPARE(sent.size(), std::size_t(1));
    if (!reasonLabel.isEmpty()) {
        // The quote right behind the text proves that the trailing blanks are gone; the next check
        // does the same for the leading ones.
        QVERIFY(avSentOf(sent.front()).contains(QStringLiteral("合同结束\"")));
        QVERIFY(!avSentOf(sent.front()).contains(QStringLiteral("  合同结束")));
    }
}

void TestAvWorkerRosterPages::lostReadClosesTheFormAndItsQuestionAfterTheFrame()
{
    RosterPageWorld world;
    QVERIFY(world.loaded());
    DesktopAvWorkerRosterForm *form = world.openForm(world.row("8001"), false);
    QVERIFY(form);
    typeIntoInput(*form, QStringLiteral("roster-name-input"), QStringLiteral("周一一"));
    // The form has an unsaved change, so cancelling asks first and leaves both the form and its
    // question open.
    form->cancel();
    QVERIFY(waitUntil([&] { return rosterDiscardQuestion(world.host) != nullptr; }));
    DesktopModalDialog *question = rosterDiscardQuestion(world.host);
    QCOMPARE(question->title(), QStringLiteral("放弃修改？"));
    QVERIFY(shownTexts(question).contains(QStringLiteral("当前内容尚未保存，确认放弃吗？")));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃"));
    // Guarded pointers, because closing may delete the routes while the test still looks at them.
    // The question's route is fetched from the form now, as the form itself may be gone
    // afterwards.
    QPointer<DesktopModalRoute> formRoute = world.page->openDialogs().value(0);
    QPointer<DesktopModalRoute> questionRoute = form->discardRoute();
    world.world.mayRead = false;
    world.controller->refreshAccess();
    // Not inside the notification: right after it.
    QVERIFY(formRoute && formRoute->isOpen());
    // A route that was deleted and one that still exists but is closed both count as closed, so
    // the check doesn't depend on when the deletion happens.
    QVERIFY(waitUntil([&] {
        return (!formRoute || !formRoute->isOpen()) && (!questionRoute || !questionRoute->isOpen());
    }));
    QVERIFY(world.page->openDialogs().isEmpty());
}

void TestAvWorkerRosterPages::lostEditRightClosesOnlyAnEditForm_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("edit form closes") << false;
    QTest::newRow("read-only form stays") << true;
}

void TestAvWorkerRosterPages::lostEditRightClosesOnlyAnEditForm()
{
    QFETCH(bool, readOnly);
    RosterPageWorld world;
    QVERIFY(world.loaded());
    QVERIFY(world.openForm(world.row("8001"), readOnly));
    QPointer<DesktopModalRoute> route = world.page->openDialogs().value(0);
    world.world.refuse(A::edit);
    world.controller->refreshAccess();
    if (readOnly) {
        // Staying open can't be waited for, so the test allows time for a wrong closing to happen
        // and then looks.
        QTest::qWait(50);
        QVERIFY(route && route->isOpen());
    } else {
        QVERIFY(waitUntil([&] { return !route || !route->isOpen(); }));
    }
}

void TestAvWorkerRosterPages::closingThePageRemovesItsDialogs()
{
    RosterPageWorld world;
    QVERIFY(world.loaded());
    DesktopAvWorkerRosterForm *form = world.openForm(world.row("8001"), false);
    QVERIFY(form);
    typeIntoInput(*form, QStringLiteral("roster-idCardNo-input"), QStringLiteral("110101199001019999"));
    auto *card = form->findChild<DesktopTextInput *>(QStringLiteral("roster-idCardNo-input"));
    // Watches the editor itself, so the test can tell when the field is really destroyed and not
    // just hidden.
    QPointer<QLineEdit> line = card->lineEdit();
    // Shared: the field may outlive this test's locals when a check fails.
    auto lastText = std::make_shared<QString>(card->text());
    // Starts from the typed text and follows each change, so the last value can still be read
    // after the field is gone. If nothing emptied the field, the typed number would remain and
    // fail the check. The line is also the context object, which ends the connection with it.
    QObject::connect(line, &QLineEdit::textChanged, line,
                     [lastText](const QString &text) { *lastText = text; });
    // Opens the discard question too, so the page is deleted with two dialogs up, one belonging to
    // the form.
    form->cancel();
    QVERIFY(waitUntil([&] { return form->discardRoute() != nullptr; }));
    QPointer<DesktopModalRoute> formRoute = world.page->openDialogs().value(0);
    QPointer<DesktopModalRoute> questionRoute = form->discardRoute();
    // Deletes the page alone and leaves the host, as closing a tab would. The dialogs have to go
    // because of the page, not because their window disappears.
    delete world.page;
    QVERIFY(waitUntil([&] {
        return (!formRoute || !formRoute->isOpen()) && (!questionRoute || !questionRoute->isOpen());
    }));
    // Deferred deletions are delivered by hand on each poll, so the wait doesn't depend on the
    // event loop reaching them by itself.
    QVERIFY(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !line;
    }));
    // The typed identity card was emptied before the field went.
    QCOMPARE(*lastText, QString());
    // The page told the tab it is idle as it went.
    QCOMPARE(world.busyMarks, QList<bool>({false}));
}

// Supplies the program's main for this test class. The moc file is included below because a class
// with Q_OBJECT that is defined in a .cpp needs its generated code in the same unit.
APP_TEST_MAIN(TestAvWorkerRosterPages)

#include "test_av_worker_roster_pages.moc"
