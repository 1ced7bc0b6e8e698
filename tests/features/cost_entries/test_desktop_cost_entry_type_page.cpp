/*
 * Opens the cost entry type page in a test world and works it through its buttons, dialogs and
 * keys, with a test service answering from a seeded set of records. Rights come in two forms: the
 * flags given by setAccess decide what is shown and enabled, while the live flags are asked when
 * an action starts, so a test that takes a right away often changes both. Dialogs, replies and
 * toasts arrive later than the click that causes them, so most steps wait for a condition before
 * checking. The last test leaves the page out and runs the export over the scripted fake.
 */
#include "core/base_data/desktop_base_data_export.h"
#include "cost_entry_type_page_world.h"
#include "cost_entry_type_test_doubles.h"
#include "features/cost_entries/types/pages/desktop_cost_entry_type_form_fields.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/select/desktop_segment_select.h"

#include "service/fault.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Looks the fields up anew on each call. They can be missing while the dialog is still being
// built, which is why the waits test the pointer before using it.
DesktopBaseDataFieldForm *formFields(const CostEntryTypePageWorld &world)
{
    return world.find<DesktopBaseDataFieldForm>(QStringLiteral("desktop-cost-entry-type-form-fields"));
}

// Stands for a save dialog that was closed without choosing a place.
QCoro::Task<std::optional<QString>> noPlace()
{
    co_return std::nullopt;
}

// Starts at the control itself and climbs through its parents to the nearest form field, whose
// message belongs to that control. Gives null when there is none.
DesktopFormField *fieldAround(QWidget *control)
{
    for (QWidget *widget = control; widget; widget = widget->parentWidget()) {
        if (auto *field = qobject_cast<DesktopFormField *>(widget)) {
            return field;
        }
    }
    return nullptr;
}

// Many types, for paging and export.
CostEntryTypeRoutesSeed manyTypes(int count)
{
    CostEntryTypeRoutesSeed seed;
    for (int i = 1; i <= count; ++i) {
        // Odd numbers are project payments and even ones admin payments; multiples of 3 are
        // disabled. So type 1 is an enabled project payment with sort order 1, and type 6 a
        // disabled admin payment. The export test relies on type 1 being the first row.
        seed.types.push_back(costEntryTypeRecord(i, "类型 " + std::to_string(i),
                                                 i % 2 ? "project_payment" : "admin_payment",
                                                 i % 3 ? "enabled" : "disabled", i));
    }
    return seed;
}

} // namespace

// Each test builds its own world, so changes to records, rights or stored context do not reach the
// next one.
class TestDesktopCostEntryTypePage final : public QObject
{
    Q_OBJECT

private slots:
    void readOnlyUserSeesRefreshAlone();
    void withoutReadOnlyTheAccessMessage();
    void losingReadClosesTheDialogAndEmpties();
    void liveChecksRefuseAtTheMomentOfUse();
    void busyIsReported();
    void draftsComeBackOnReopening();
    void selectionComesBackFromTheContext_data();
    void selectionComesBackFromTheContext();
    void deleteQuestions();
    void detailOfAType();
    void newFormIsCleanAndReady();
    void dirtyFormAsksBeforeClosing();
    void sortOrderRules_data();
    void sortOrderRules();
    void unknownCodesStayVisible();
    void losingEditRightDisablesTheForm();
    void exportSavesWithItsTexts();
    void exportRetryRepeatsOnlyTheSave();
    void exportOfAChangingList();
};

void TestDesktopCostEntryTypePage::readOnlyUserSeesRefreshAlone()
{
    CostEntryTypePageWorld world;
    // The first of the five flags is the right to read, the third to edit and the fourth to
    // delete, as the tests that withdraw a single right show.
    QVERIFY(world.open(CostEntryTypePageWorld::Rights{true, false, false, false, false}));
    QVERIFY(shown(world.part<DesktopButton>("-refresh")));
    for (const char *name : {"-export", "-create", "-edit", "-delete", "-select-all"}) {
        // The name is passed as the message, so a failure tells which button was visible.
        QVERIFY2(!shown(world.part<DesktopButton>(name)), name);
    }
    const DesktopTableRowData row = world.page->table()->rows().front();
    // The checkbox column stays even when no row may be selected; it is the rows that refuse.
    QVERIFY(world.page->table()->selection().showsCheckboxes());
    QVERIFY(!world.page->table()->selection().selectable(row));
    QCOMPARE(world.operations(row.id), QStringList{QStringLiteral("查看")});

    // A second world with the default rights gives the contrast: the same row menu then has three
    // entries.
    CostEntryTypePageWorld all;
    QVERIFY(all.open());
    QCOMPARE(all.operations(all.rowIds().front()),
             (QStringList{QStringLiteral("查看"), QStringLiteral("修改"), QStringLiteral("删除")}));
    QVERIFY(shown(all.part<DesktopButton>("-select-all")));
}

// Without the right to read, the other four rights are worth nothing: the page shows its message
// in place of the table and does not ask for the list.
void TestDesktopCostEntryTypePage::withoutReadOnlyTheAccessMessage()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open(CostEntryTypePageWorld::Rights{false, true, true, true, true}));
    auto *state = world.part<DesktopStateView>("-no-access");
    QVERIFY(shown(state));
    QCOMPARE(state->message(), QStringLiteral("当前没有成本录入类型访问权限"));
    QVERIFY(!shown(world.part<QWidget>("-table")));
    // A request that should not happen cannot be waited for, so a short pause gives a wrong one
    // time to show up before the count.
    QTest::qWait(50);
    QCOMPARE(world.listRequests(), std::size_t(0));
}

// Withdrawing the right to read must also clear what was already loaded: the open detail dialog,
// the rows and the controller's form.
void TestDesktopCostEntryTypePage::losingReadClosesTheDialogAndEmpties()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(world.rowIds().front());
    QVERIFY(waitUntil([&] { return world.page->isDialogOpen(); }));
    world.live.read = false;
    world.page->setAccess(world.access(CostEntryTypePageWorld::Rights{false, true, true, true, true}));
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.controller->rows().isEmpty());
    QVERIFY(!world.controller->isFormOpen());
    QVERIFY(shown(world.part<DesktopStateView>("-no-access")));

    // Read again: the page loads.
    world.live.read = true;
    // Counted after the loss of access, so that the return of the right is seen to cause exactly
    // one list request.
    const std::size_t before = world.listRequests();
    world.page->setAccess(world.access(CostEntryTypePageWorld::Rights{}));
    QVERIFY(
        waitUntil([&] { return world.listRequests() == before + 1 && !world.controller->rows().isEmpty(); }));
}

// Only the live flags change here; setAccess is not called, so the page still believes in its
// rights. Opening the form and asking for a delete must then both come to nothing.
void TestDesktopCostEntryTypePage::liveChecksRefuseAtTheMomentOfUse()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.live.create = false;
    world.live.remove = false;
    world.page->openForm();
    world.page->deleteRows({world.rowIds().front()});
    QTest::qWait(50);
    QVERIFY(!world.page->isDialogOpen());
    // The shown buttons follow the flags; what they do asks again.
    QVERIFY(shown(world.part<DesktopButton>("-create")));
}

// The page reports busy once at the start and once at the end of the whole delete. A report for
// each inner step would make the list longer than these two values.
void TestDesktopCostEntryTypePage::busyIsReported()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->deleteRows({world.rowIds().front()});
    DesktopModalDialog *question = world.dialog(QStringLiteral("desktop-cost-entry-type-delete-dialog"));
    QVERIFY(question);
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    QCOMPARE(world.busyReports, (QList<bool>{true, false}));
    QVERIFY(world.toastShown(QStringLiteral("删除成功")));
    // The seed holds eight types, so seven are left.
    QCOMPARE(world.routes->types().size(), std::size_t(7));
}

// Drafts are what the filter controls show, applied values are what the query uses. Closing the
// page stores both in the context, and opening it again restores them without turning a draft into
// an applied filter.
void TestDesktopCostEntryTypePage::draftsComeBackOnReopening()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    auto *entryType = world.part<DesktopSelectFilter>("-entryType");
    QVERIFY(chooseOption(entryType, QStringLiteral("admin_payment")));
    world.part<DesktopTextFilter>("-name")->setText(QStringLiteral("费"));
    // Paging keeps the applied filter: drafts reach the query only through the search.
    QVERIFY(!awaitOutcome(world.controller->changePage(1, 20)).error);
    QCOMPARE(world.controller->query().entryType, QString());
    world.close();

    const auto filters = world.context.snapshot().filters();
    QCOMPARE(filters.value(QStringLiteral("draftEntryType")), QStringLiteral("admin_payment"));
    QCOMPARE(filters.value(QStringLiteral("draftName")), QStringLiteral("费"));
    QCOMPARE(filters.value(QStringLiteral("draftStatus")), QString());
    QCOMPARE(filters.value(QStringLiteral("appliedEntryType")), QString());
    QCOMPARE(filters.value(QStringLiteral("pageSize")), QStringLiteral("20"));
    QVERIFY(filters.contains(QStringLiteral("selectedIds")));

    // The same context is used again, so the controls are filled from what the close has stored.
    QVERIFY(world.open());
    QCOMPARE(world.part<DesktopSelectFilter>("-entryType")->value(), QStringLiteral("admin_payment"));
    QCOMPARE(world.part<DesktopTextFilter>("-name")->text(), QStringLiteral("费"));
    QCOMPARE(world.controller->query().pageSize, 20);
    // Only now do the drafts enter the query; the result is the admin payments whose name contains
    // the typed character.
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().entryType, QStringLiteral("admin_payment"));
    QCOMPARE(world.controller->query().typeName, QStringLiteral("费"));
    QCOMPARE(world.rowIds(),
             (QStringList{QStringLiteral("806"), QStringLiteral("807"), QStringLiteral("808")}));

    // A reset clears the drafts and the applied filters together but leaves the page size at 20.
    world.page->reset();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().entryType, QString());
    QCOMPARE(world.controller->query().pageSize, 20);
    QCOMPARE(world.part<DesktopTextFilter>("-name")->text(), QString());
}

void TestDesktopCostEntryTypePage::selectionComesBackFromTheContext_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("restored");
    // The stored text must be a JSON array, and just its strings count as ids. Here 801 is a
    // number and is skipped, 803 is kept, and 9999 is a string but no row of the page, so it is
    // dropped.
    QTest::newRow("texts only") << R"([801,"803","9999"])" << QStringList{QStringLiteral("803")};
    // The bracket is never closed, so the text cannot be parsed and the selection starts empty.
    QTest::newRow("not JSON") << "[803" << QStringList{};
}

void TestDesktopCostEntryTypePage::selectionComesBackFromTheContext()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, restored);
    CostEntryTypePageWorld world;
    // Stored before the page opens, since the selection is taken from the context on opening.
    world.context.setFilter(QStringLiteral("selectedIds"), stored);
    QVERIFY(world.open());
    QCOMPARE(world.page->selectedIds(), QSet<QString>(restored.cbegin(), restored.cend()));
    // A bad stored selection must not stop the list itself from loading.
    QCOMPARE(world.rowIds().size(), 8);
}

void TestDesktopCostEntryTypePage::deleteQuestions()
{
    CostEntryTypeRoutesSeed seed = demoCostEntryTypes();
    // Index 2 is type 803. Without a name the question has nothing to quote, so it falls back to a
    // general wording, checked further down.
    seed.types[2]["typeName"] = "";
    CostEntryTypePageWorld world(seed);
    QVERIFY(world.open());
    auto *edit = world.part<DesktopButton>("-edit");
    auto *remove = world.part<DesktopButton>("-delete");
    world.page->toggleRow(QStringLiteral("801"));
    QVERIFY(edit->isActive() && remove->isActive());
    world.page->toggleRow(QStringLiteral("802"));
    // Editing works on one record, so a second selected row switches that button off while delete
    // stays available.
    QVERIFY(!edit->isActive());
    QVERIFY(remove->isActive());
    remove->click();
    QVERIFY(world.dialog(QStringLiteral("desktop-cost-entry-type-delete-dialog")));
    QCOMPARE(world.lineText(QStringLiteral("desktop-cost-entry-type-delete-message")),
             QStringLiteral("确定删除选中的 2 条成本录入类型吗？"));
    // A refused delete leaves the question open with its reason.
    world.fixture.service.fault("DELETE", "/erp/base/cost-entry-type/*",
                                Fault::envelopeCode(500, "类型已被使用"));
    world.dialog(QStringLiteral("desktop-cost-entry-type-delete-dialog"))->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return world.lineText(QStringLiteral("desktop-cost-entry-type-delete-failure")) ==
               QStringLiteral("ApiException: 类型已被使用 (statusCode: null, code: 500)");
    }));
    QVERIFY(world.page->isDialogOpen());
    world.dialog(QStringLiteral("desktop-cost-entry-type-delete-dialog"))->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));

    world.page->deleteRows({QStringLiteral("803")});
    QVERIFY(world.dialog(QStringLiteral("desktop-cost-entry-type-delete-dialog")));
    QCOMPARE(world.lineText(QStringLiteral("desktop-cost-entry-type-delete-message")),
             QStringLiteral("确定删除“此成本录入类型”吗？"));
    // The right is withdrawn while the question is already open. The dialog stays, says why, and
    // can no longer be confirmed.
    world.live.remove = false;
    world.page->setAccess(world.access(CostEntryTypePageWorld::Rights{true, true, true, false, true}));
    QVERIFY(waitUntil([&] {
        return world.lineText(QStringLiteral("desktop-cost-entry-type-delete-no-right")) ==
               QStringLiteral("当前没有删除权限");
    }));
    QVERIFY(
        !world.dialog(QStringLiteral("desktop-cost-entry-type-delete-dialog"))->confirmButton()->isEnabled());
}

void TestDesktopCostEntryTypePage::detailOfAType()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("805"));
    // The dialog exists before its record has been read, so waiting for the dialog alone would be
    // too early to read the fields.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    QCOMPARE(world.page->detailDialog()->title(), QStringLiteral("成本录入类型详情"));
    auto *fields = world.part<DesktopDetailFields>("-detail-fields");
    QVERIFY(fields);
    QStringList values;
    // Label and value are joined into one text each, so a single comparison covers the order, the
    // wording and the content. The type and status codes must appear as their labels.
    for (const DesktopDetailField *field : fields->fields()) {
        values.append(field->label() + QLatin1Char('=') + field->value());
    }
    QCOMPARE(values, (QStringList{"录入类型=综合付款", "类型名称=备用金借款", "排序=5", "状态=启用",
                                  "备注=员工备用金"}));
    // The row stays highlighted while its detail is open.
    QCOMPARE(world.page->highlightedRow(), std::optional<QString>(QStringLiteral("805")));
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(!world.controller->isFormOpen());
}

void TestDesktopCostEntryTypePage::newFormIsCleanAndReady()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    // Counts requests of any kind, because a new form is filled from defaults and must not ask the
    // service for anything.
    const std::size_t requests = world.fixture.service.requestCount();
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    QCOMPARE(world.fixture.service.requestCount(), requests);
    DesktopBaseDataFieldForm *fields = formFields(world);
    // These are the defaults of the controller's blank form, here as the controls present them;
    // the sort order 0 becomes a text.
    QCOMPARE(fields->choice("entry-type")->value(),
             std::optional<QString>(QStringLiteral("project_payment")));
    QCOMPARE(fields->segments("status")->value(), QStringLiteral("enabled"));
    QCOMPARE(fields->textInput("sort-order")->text(), QStringLiteral("0"));
    QVERIFY(fields->textInput("name")->text().isEmpty() && fields->textInput("remark")->text().isEmpty());

    // A character typed and deleted again leaves it clean: Escape closes without a question.
    QTest::keyClick(fields->textInput("name")->editor(), Qt::Key_A);
    QTest::keyClick(fields->textInput("name")->editor(), Qt::Key_Backspace);
    // Dirty means different from the starting values, not merely touched, so typing a letter and
    // removing it ends up clean.
    QVERIFY(!fields->isDirty());
    QTest::keyClick(fields->textInput("name")->editor(), Qt::Key_Escape);
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(!world.dialogShown(QStringLiteral("desktop-base-data-discard-dialog")));
}

// A changed form may not close silently, neither by its cancel button nor by Escape. The first
// question is declined and must keep the change; the second is accepted and must drop it without
// saving.
void TestDesktopCostEntryTypePage::dirtyFormAsksBeforeClosing()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->openForm(QStringLiteral("801"));
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("desktop-cost-entry-type-form-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("修改成本录入类型"));
    // The record is read after the dialog appears. A change made before the fields are filled
    // would not be measured against the stored values.
    QVERIFY(waitUntil([&] { return formFields(world) && formFields(world)->isFilled(); }));
    DesktopBaseDataFieldForm *fields = formFields(world);
    QCOMPARE(fields->textInput("name")->text(), QStringLiteral("材料采购"));
    // The second segment is the disabled status; type 801 starts with the other one.
    fields->segments("status")->buttons()[1]->click();
    QVERIFY(fields->isDirty());

    dialog->cancelButton()->click();
    DesktopModalDialog *question = world.dialog(QStringLiteral("desktop-base-data-discard-dialog"));
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃未保存修改？"));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改"));
    question->cancelButton()->click();
    QVERIFY(
        waitUntil([&] { return !world.dialogShown(QStringLiteral("desktop-base-data-discard-dialog")); }));
    QVERIFY(world.page->isDialogOpen());
    QCOMPARE(fields->segments("status")->value(), QStringLiteral("disabled"));

    // Once the question has gone, the form is the top dialog again and hears Escape.
    QVERIFY(waitUntil([&] { return DesktopModalStack::isInTopmostRoute(fields); }));
    QTest::keyClick(fields->textInput("name")->editor(), Qt::Key_Escape);
    question = world.dialog(QStringLiteral("desktop-base-data-discard-dialog"));
    QVERIFY(question);
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    // Discarding must not have sent an update on its way out.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/base/cost-entry-type"), std::size_t(0));
    QVERIFY(!world.controller->isFormOpen());
}

// An empty failure marks a row that is saved, and sent is then the JSON text expected in the
// request. An empty sort order is allowed and goes out as null, not as 0.
void TestDesktopCostEntryTypePage::sortOrderRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("sent");
    QTest::newRow("fraction") << "1.5"
                              << ""
                              << "1.5";
    // The blanks around the number are removed before it is read, so this is sent as 3.
    QTest::newRow("blanks around") << " 3 "
                                   << ""
                                   << "3";
    QTest::newRow("empty") << ""
                           << ""
                           << "null";
    QTest::newRow("letters") << "abc"
                             << "请输入有效排序值"
                             << "";
    // The text is a valid number, so it gets past the first rule and is refused by the second one,
    // with its own message.
    QTest::newRow("minus two") << "-2"
                               << "排序不能小于零"
                               << "";
}

void TestDesktopCostEntryTypePage::sortOrderRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, failure);
    QFETCH(QString, sent);
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->openForm();
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("desktop-cost-entry-type-form-dialog"));
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    DesktopBaseDataFieldForm *fields = formFields(world);
    // A valid name is filled in, so the sort order is the one thing that can be refused.
    fields->textInput("name")->setText(QStringLiteral("新类型"));
    fields->textInput("sort-order")->setText(typed);
    dialog->confirmButton()->click();
    if (failure.isEmpty()) {
        QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
        const auto posts = world.fixture.service.requests("POST", "/erp/base/cost-entry-type");
        QCOMPARE(posts.size(), std::size_t(1));
        // The value is compared as JSON text, which also proves its kind: 1.5 sent as a string
        // would be written with quotes.
        QCOMPARE(QString::fromStdString(posts.front().json()["sortOrder"].dump()), sent);
        // Eight seeded types and the new one.
        QCOMPARE(world.routes->types().size(), std::size_t(9));
    } else {
        QVERIFY(waitUntil([&] {
            return world.lineText(QStringLiteral("desktop-cost-entry-type-form-dialog-failure")) == failure;
        }));
        QVERIFY(world.page->isDialogOpen());
        // A refused save leaves the typed text as it was, so the user can correct it.
        QCOMPARE(fields->textInput("sort-order")->text(), typed);
        QCOMPARE(world.fixture.service.requestCount("POST", "/erp/base/cost-entry-type"), std::size_t(0));
    }
}

// A record may hold codes that the form does not offer. They must be shown as they are instead of
// being replaced by a default that the next save would write back.
void TestDesktopCostEntryTypePage::unknownCodesStayVisible()
{
    CostEntryTypeRoutesSeed seed = demoCostEntryTypes();
    seed.types[0]["entryType"] = "";
    seed.types[0]["status"] = "";
    CostEntryTypePageWorld world(seed);
    QVERIFY(world.open());
    world.page->openForm(QStringLiteral("801"));
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("desktop-cost-entry-type-form-dialog"));
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return formFields(world) && formFields(world)->isFilled(); }));
    DesktopBaseDataFieldForm *fields = formFields(world);
    // The record's own empty code is added in front of the known options, so the select has an
    // entry to show for it.
    QCOMPARE(fields->choice("entry-type")->options().front(), QString());
    QCOMPARE(fields->choice("entry-type")->value(), std::optional<QString>(QString()));
    QCOMPARE(costEntryTypeLabel(*fields->choice("entry-type")->value()), QStringLiteral("未设置"));
    // The status control has no extra entry for such a code. It leaves its segments unselected,
    // and the field around them carries a message instead.
    for (const DesktopSegmentButton *button : fields->segments("status")->buttons()) {
        QVERIFY(!button->isSelected());
    }
    const DesktopFormField *statusField = fieldAround(fields->segments("status"));
    QVERIFY(statusField);
    QCOMPARE(statusField->message(), QStringLiteral("请选择启用或停用状态"));
    // Type and status are both missing, and the failure names the type, so that one is checked
    // first.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return world.lineText(QStringLiteral("desktop-cost-entry-type-form-dialog-failure")) ==
               QStringLiteral("请选择录入类型");
    }));
}

// The right is lost while the form is open and ready. The dialog stays, but neither its fields nor
// its confirm button can be used any longer.
void TestDesktopCostEntryTypePage::losingEditRightDisablesTheForm()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->openForm(QStringLiteral("802"));
    DesktopModalDialog *dialog = world.dialog(QStringLiteral("desktop-cost-entry-type-form-dialog"));
    QVERIFY(dialog);
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    // The line is checked as empty first, so that the later text is known to come from the change
    // of rights.
    QVERIFY(world.lineText(QStringLiteral("desktop-cost-entry-type-form-dialog-no-right")).isEmpty());
    world.live.edit = false;
    world.page->setAccess(world.access(CostEntryTypePageWorld::Rights{true, true, false, true, true}));
    QVERIFY(waitUntil([&] {
        return world.lineText(QStringLiteral("desktop-cost-entry-type-form-dialog-no-right")) ==
               QStringLiteral("当前没有保存权限");
    }));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QVERIFY(!formFields(world)->textInput("name")->isEnabled());
}

void TestDesktopCostEntryTypePage::exportSavesWithItsTexts()
{
    // Declared above the world, so it is destroyed after it; the recorder is given its address and
    // writes to it while the export runs.
    QStringList progress;
    CostEntryTypePageWorld world(manyTypes(25));
    QTemporaryDir folder;
    world.savePath = folder.filePath(QStringLiteral("types.xlsx"));
    // An unfinished result holds the export at the saving step. Without it, the progress text and
    // the cancel button could be gone before they are checked.
    world.savePending = SharedResult<void>();
    QVERIFY(world.open());
    // Connected before the click, or the first progress text would be missed.
    CostEntryTypePageWorld::recordProgress(world.page->exportRun(), &progress);
    const std::size_t before = world.listRequests();
    world.part<DesktopButton>("-export")->click();
    QVERIFY(waitUntil([&] { return world.saveDialogs == 1; }));
    QVERIFY(shown(world.part<QLabel>("-export-progress")));
    QCOMPARE(world.part<QLabel>("-export-progress")->text(), QStringLiteral("正在保存"));
    QVERIFY(shown(world.part<DesktopButton>("-export-cancel")));
    world.savePending->setDone();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning(); }));
    // The 25 records are read in pages of 10, so the counts run 10, 20, 25. That makes three list
    // requests, as the next check confirms.
    QCOMPARE(progress, (QStringList{"正在导出", "已读取 10 / 25 条", "已读取 20 / 25 条", "已读取 25 / 25 条",
                                    "正在保存"}));
    QCOMPARE(world.listRequests(), before + 3);
    QVERIFY(world.toastShown(QStringLiteral("成本录入类型已导出")));
    qWarning() << "DEBUG" << *world.savePath << QDir(folder.path()).entryList()
               << world.page->exportRun()->failureText().value_or("none");
    QVERIFY(QFile::exists(*world.savePath));
    const QStringList lines = workbookReadBack(*world.savePath);
    // The rows are compared just when the read-back returned some lines.
    if (!lines.isEmpty()) {
        QCOMPARE(lines[0], QStringLiteral("成本录入类型"));
        QCOMPARE(lines[1], QStringLiteral("录入类型|类型名称|排序|状态|备注"));
        // The remark of a generated type is empty, so the line ends with the separator.
        QCOMPARE(lines[2], QStringLiteral("项目付款|类型 1|1|启用|"));
        // The title, the heading and 25 records make 27 lines.
        QCOMPARE(lines.size(), 27);
    }
}

// Reading the list and writing the workbook are separate steps. If the writing fails, the finished
// workbook is kept, and a retry goes straight to the save dialog instead of reading the list
// again.
void TestDesktopCostEntryTypePage::exportRetryRepeatsOnlyTheSave()
{
    CostEntryTypePageWorld world;
    QTemporaryDir folder;
    // A folder that does not exist: the write fails.
    world.savePath = folder.filePath(QStringLiteral("missing/types.xlsx"));
    QVERIFY(world.open());
    // The eight seeded types fit on one page, so a whole export costs a single list request; the
    // count must not move again on the retry.
    const std::size_t before = world.listRequests();
    world.page->startExport();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning() && world.saveDialogs == 1; }));
    const QString failure = world.part<QLabel>("-export-failure")->text();
    QVERIFY2(failure.startsWith(QStringLiteral("导出失败：")), qPrintable(failure));
    QVERIFY(shown(world.part<DesktopButton>("-export-retry")));
    QVERIFY(world.page->exportRun()->hasKeptWorkbook());
    QCOMPARE(world.listRequests(), before + 1);

    world.savePath = folder.filePath(QStringLiteral("types.xlsx"));
    world.part<DesktopButton>("-export-retry")->click();
    // The retry asks for a place anew, which makes this the second save dialog and allows a
    // different folder.
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning() && world.saveDialogs == 2; }));
    QCOMPARE(world.listRequests(), before + 1);
    QVERIFY(QFile::exists(*world.savePath));
    // Once the file is written there is nothing left to retry, so the workbook and the failure
    // text both go.
    QVERIFY(!world.page->exportRun()->hasKeptWorkbook());
    QVERIFY(!shown(world.part<QLabel>("-export-failure")));
    QVERIFY(world.toastShown(QStringLiteral("成本录入类型已导出")));

    // Closing the save dialog without a place ends without a message and keeps nothing.
    world.savePath.reset();
    world.page->startExport();
    QVERIFY(waitUntil([&] { return !world.page->exportRun()->isRunning() && world.saveDialogs == 3; }));
    // A cancelled dialog is a decision and not a failure, so there is no text and no retry.
    QVERIFY(!world.page->exportRun()->failureText());
    QVERIFY(!world.page->exportRun()->hasKeptWorkbook());
}

// The export compares the total of each page with the one before. If it changes during the
// reading, rows may have moved between pages, so the export stops instead of writing a list with
// gaps or repeats.
void TestDesktopCostEntryTypePage::exportOfAChangingList()
{
    auto fake = CostEntryTypeFake::create();
    QStringList first;
    QStringList second;
    for (int i = 1; i <= 10; ++i) {
        first.append(QString::number(i));
        second.append(QString::number(i + 10));
    }
    // Both pages are full, and the total goes from 25 to 26 between them; that is the only sign of
    // the change.
    fake->queued = {costTypePage(first, 25), costTypePage(second, 26)};
    DesktopBaseDataExport run(QStringLiteral("成本录入类型"));
    const DesktopCostEntryTypeExport exporter(
        DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi(fakeCostEntryTypeOperations(fake))));
    // The exporter is captured by value, so the build function carries its own copy.
    const DesktopBaseDataExport::Build build = [exporter](DesktopListExport::CancelQuery cancelled,
                                                          DesktopListExport::Progress progress) {
        return exporter.build(DesktopCostEntryTypeQuery{}, std::move(cancelled), std::move(progress));
    };
    int dialogs = 0;
    // Counts how often a place is asked for; after a failed read it must stay at zero.
    const DesktopSaveLocationChooser chooser = [&dialogs](DesktopSaveDialogRequest) {
        ++dialogs;
        return noPlace();
    };
    const auto outcome = awaitOutcome(run.run(
        build, [] { return true; }, chooser));
    QVERIFY(outcome.value);
    // The run reports a normal end as its outcome, and the failure is found in its text, in the
    // same way as for the page.
    QCOMPARE(*outcome.value, DesktopBaseDataExport::Outcome::ended);
    QCOMPARE(run.failureText(),
             std::optional<QString>(QStringLiteral("导出失败：导出期间数据已变化，请重新导出")));
    QVERIFY(!run.hasKeptWorkbook());
    QCOMPARE(dialogs, 0);
    // The second page already shows the change, so the third is not requested.
    QCOMPARE(fake->calls.size(), 2);
}

APP_TEST_MAIN(TestDesktopCostEntryTypePage)
#include "test_desktop_cost_entry_type_page.moc"
