/*
 * Exercises the payments feature inside a shown main screen, for project and general payments and,
 * in most tests, for both the factory and the av domain. PaymentShell turns the runtime Kind into
 * the feature's compile-time kinds, so one test body can serve both. A typical test takes its row,
 * builds a shell with chosen permissions, opens a list, dialog or form tab, and then compares tab
 * ids, page inputs or form options. Tab ids and permission strings come from the same small
 * helpers throughout, so what a test opens and what it expects cannot drift apart. Opening a page
 * needs registered features, which the setup slot provides before the first test.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_features.h"
#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/desktop_general_payment_list_controller.h"
#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/desktop_project_payment_list_controller.h"
#include "features/payments/pages/desktop_general_payment_list_page.h"
#include "features/payments/pages/desktop_general_payment_page.h"
#include "features/payments/pages/desktop_project_payment_list_page.h"
#include "features/payments/pages/desktop_project_payment_page.h"
#include "features/payments/shell/desktop_payment_shell_kinds.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/main/desktop_workspace_host.h"

#include "shell/main/feature_shell.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A third menu entry beside the two payment lists, used as the unrelated tab the user switches to
// during a save.
const QString otherId = QStringLiteral("base_ratio");

// The two payment kinds as the shell shows them.
enum class Kind
{
    project,
    general
};

QString codeOf(Kind kind)
{
    return kind == Kind::project ? QStringLiteral("payment_project") : QStringLiteral("payment_general");
}

// The av domain differs only by a prefix: a project list is payment_project in the factory and
// av_payment_project in av.
QString listIdOf(Kind kind, bool av)
{
    return (av ? QStringLiteral("av_") : QString()) + codeOf(kind);
}

// Edit tabs are keyed by record, so for av project payments and the default id this gives
// av_payment_project_edit:501. The default matches the id most tests pass to openEdit.
QString editIdOf(Kind kind, bool av, const QString &paymentId = QStringLiteral("501"))
{
    return listIdOf(kind, av) + QStringLiteral("_edit:") + paymentId;
}

// Carries no domain prefix, unlike the list and edit ids; the tests that use it run in a factory
// shell.
QString resubmitIdOf(Kind kind)
{
    return codeOf(kind) + QStringLiteral(":resubmit:88");
}

// The permission of an action on the kind in the domain ("add", "edit", "remove", "export", "list").
QString right(Kind kind, bool av, const char *action)
{
    const QString area =
        kind == Kind::project ? QStringLiteral("projectPayment") : QStringLiteral("adminPayment");
    // The area is the same in both domains and only the prefix tells them apart, for example
    // erp:projectPayment:edit and av:projectPayment:edit. Negating av is therefore enough to get
    // the matching right of the other domain.
    return (av ? QStringLiteral("av:") : QStringLiteral("erp:")) + area + QLatin1Char(':') +
           QString::fromLatin1(action);
}

// What entering the list takes besides the menu: only the factory project payments name a right.
QStringList entry(Kind kind, bool av)
{
    // Tests that narrow the permissions start from this list, so that an absent opener is down to
    // the action under test and not to a list that could not be entered.
    return kind == Kind::project && !av ? QStringList{right(kind, av, "list")} : QStringList{};
}

QString editTitleOf(Kind kind)
{
    return kind == Kind::project ? QStringLiteral("编辑项目付款") : QStringLiteral("编辑综合付款");
}

// The domain plays no part here: edit, plain and resubmission tabs of a kind share one destination
// and differ by their tab id.
DesktopDestination formDestinationOf(Kind kind)
{
    return kind == Kind::project ? DesktopDestination::projectPayment : DesktopDestination::generalPayment;
}

// What a form page of either kind is given, in the terms the tests compare.
struct FormOptions
{
    // True only for a controller that is present and is the very object the feature keeps, not
    // merely one of the same type.
    bool sharedController = false;
    bool hasController = false;
    bool createsController = false;
    // Kept as the shared pointer itself because the tests compare identity, not content.
    std::shared_ptr<DesktopFormResubmission> resubmit;
    std::optional<QString> editBusinessId;
    // A copy of the check the page would hold, so a test can keep it and call it again after the
    // permissions, the tab or the resubmission have changed.
    std::function<bool()> canSubmit;
    // Returns a QObject so that the controllers of both kinds fit one signature. The caller owns
    // what it returns.
    std::function<QObject *()> createController;
};

// A shown main screen of the domain whose menu holds both payment lists.
struct PaymentShell : FeatureShell
{
    // The wildcard default grants everything, so a test passes permissions only when a missing
    // right matters. Both payment lists and otherId are in the menu whatever the permissions are.
    explicit PaymentShell(bool av, const QStringList &permissions = {QStringLiteral("*:*:*")})
        : FeatureShell(av, permissions, {listIdOf(Kind::project, av), listIdOf(Kind::general, av), otherId})
    {}
    using FeatureShell::pageAt;

    DesktopPaymentsShellFeature *feature() const { return w.state()->feature<DesktopPaymentsShellFeature>(); }
    // This overload would hide the base class template of the same name, hence the using
    // declaration above it. The casts give both branches the common type QWidget, and a null page
    // stays null.
    QWidget *pageAt(Kind kind, const QString &tabId) const
    {
        return kind == Kind::project ? static_cast<QWidget *>(pageAt<DesktopProjectPaymentPage>(tabId))
                                     : static_cast<QWidget *>(pageAt<DesktopGeneralPaymentPage>(tabId));
    }
    using ProjectKind = DesktopPaymentsShellFeature::ProjectKind;
    using GeneralKind = DesktopPaymentsShellFeature::GeneralKind;
    // The feature takes the kind as a template argument, while the tests carry it as a value from
    // a data row. This and the next few methods make that switch in one place.
    void openForm(Kind kind) const
    {
        kind == Kind::project ? feature()->openForm<ProjectKind>(page)
                              : feature()->openForm<GeneralKind>(page);
    }
    void openEdit(Kind kind, const QString &id) const
    {
        kind == Kind::project ? feature()->openEdit<ProjectKind>(id) : feature()->openEdit<GeneralKind>(id);
    }
    void complete(Kind kind, const QString &tabId) const
    {
        kind == Kind::project ? feature()->complete<ProjectKind>(tabId)
                              : feature()->complete<GeneralKind>(tabId);
    }
    bool dialogOpen(Kind kind) const
    {
        return kind == Kind::project ? feature()->isDialogOpenOf<ProjectKind>()
                                     : feature()->isDialogOpenOf<GeneralKind>();
    }
    // What the destination hands the form page of the tab now.
    FormOptions formOptions(Kind kind, const QString &tabId) const
    {
        // The request is built anew on each call, so the result reflects the tab at that moment.
        // Comparing options taken before and after a change relies on this.
        const DesktopDestinationPageRequest request = pageRequest(formDestinationOf(kind), tabId);
        return kind == Kind::project
                   ? convert(feature()->pageOptions<ProjectKind>(request), feature()->projectPayment())
                   : convert(feature()->pageOptions<GeneralKind>(request), feature()->generalPayment());
    }
    // The two kinds have their own option and controller types, so the template copies the fields
    // they have in common into the one struct the tests read.
    template <typename Options, typename Controller>
    static FormOptions convert(const Options &options, Controller *shared)
    {
        FormOptions result;
        result.hasController = options.controller != nullptr;
        // The null test comes first because an av shell keeps no shared controller: with both
        // pointers null, a bare comparison would report a shared controller that does not exist.
        result.sharedController = options.controller && options.controller == shared;
        result.createsController = bool(options.createController);
        result.resubmit = options.resubmit;
        result.editBusinessId = options.editBusinessId;
        result.canSubmit = options.canSubmit;
        // Wrapping an empty function would give a wrapper that looks callable and throws when
        // called, so the result is left empty too. The lambda holds its own copy of the factory
        // because it outlives the options passed in.
        if (options.createController) {
            auto make = options.createController;
            result.createController = [make]() -> QObject * { return make(); };
        }
        return result;
    }
    ChangeNotifier *list(Kind kind) const
    {
        return kind == Kind::project ? static_cast<ChangeNotifier *>(feature()->projectPaymentList())
                                     : static_cast<ChangeNotifier *>(feature()->generalPaymentList());
    }
    // Asks the controller each time, since stepReloads needs the loading state as it changes and
    // not a value taken once.
    bool listLoading(Kind kind) const
    {
        return kind == Kind::project ? feature()->projectPaymentList()->isLoading()
                                     : feature()->generalPaymentList()->isLoading();
    }
    // Lets the list's own loads end, runs the step and tells whether it started a reload.
    bool reloadsList(Kind kind, const std::function<void()> &step)
    {
        return stepReloads([this, kind] { return listLoading(kind); }, step);
    }
};

// Crosses both kinds with both domains into four rows. QFETCH finds a column by its text name, so
// kind and av must be spelled the same in the tests that use these rows.
void addKindsAndDomains()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("av");
    QTest::newRow("project, factory") << Kind::project << false;
    QTest::newRow("project, av") << Kind::project << true;
    QTest::newRow("general, factory") << Kind::general << false;
    QTest::newRow("general, av") << Kind::general << true;
}

} // namespace

// Specializes a Qt template, so it has to stand at global scope, outside the unnamed namespace
// that holds Kind.
Q_DECLARE_METATYPE(Kind)

// The payment applications in a main screen of either domain: their destinations, openers, submit
// checks and completion.
class TestDesktopPaymentsShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void destinationsBuildTheirPages_data();
    void destinationsBuildTheirPages();
    void listPageGetsTheOpenersTheRightsAllow_data();
    void listPageGetsTheOpenersTheRightsAllow();
    void createOpensOneDialogAndNeedsTheRight_data();
    void createOpensOneDialogAndNeedsTheRight();
    void editOpensOneTabPerRecordAndNeedsTheRight_data();
    void editOpensOneTabPerRecordAndNeedsTheRight();
    void formTabsGetTheirControllers_data();
    void formTabsGetTheirControllers();
    void submitCheckFollowsTheTabsRight_data();
    void submitCheckFollowsTheTabsRight();
    void resubmissionTabRefusesAReplacedResubmission_data();
    void resubmissionTabRefusesAReplacedResubmission();
    void completionClosesTheFormTabAndReturnsToTheList_data();
    void completionClosesTheFormTabAndReturnsToTheList();
    void completionOfAResubmissionReloadsTheList_data();
    void completionOfAResubmissionReloadsTheList();
    void disposeEndsWhatTheFeatureHolds_data();
    void disposeEndsWhatTheFeatureHolds();
};

// Qt Test runs this slot once before the test functions, so the features are registered before any
// PaymentShell is built.
void TestDesktopPaymentsShellFeature::initTestCase()
{
    registerDesktopFeatures();
}

void TestDesktopPaymentsShellFeature::destinationsBuildTheirPages_data()
{
    addKindsAndDomains();
}

void TestDesktopPaymentsShellFeature::destinationsBuildTheirPages()
{
    QFETCH(Kind, kind);
    QFETCH(bool, av);
    PaymentShell s(av);
    DesktopPaymentsShellFeature *feature = s.feature();
    QVERIFY(feature);
    // Only a factory shell keeps a shared controller for a plain new-payment tab.
    QCOMPARE(feature->projectPayment() != nullptr, !av);
    QCOMPARE(feature->generalPayment() != nullptr, !av);

    // The list replaces the placeholder.
    s.openTab(listIdOf(kind, av));
    if (kind == Kind::project) {
        auto *list = s.pageAt<DesktopProjectPaymentListPage>(listIdOf(kind, av));
        QVERIFY(list);
        // The page must work on the feature's own list controller: the reload checks and the
        // disposal test watch that object, not one private to the page.
        QCOMPARE(list->inputs().controller, feature->projectPaymentList());
    } else {
        auto *list = s.pageAt<DesktopGeneralPaymentListPage>(listIdOf(kind, av));
        QVERIFY(list);
        QCOMPARE(list->inputs().controller, feature->generalPaymentList());
    }

    s.openEdit(kind, QStringLiteral("501"));
    ShellPageWorld::settle();
    if (kind == Kind::project) {
        auto *form = s.pageAt<DesktopProjectPaymentPage>(editIdOf(kind, av));
        QVERIFY(form);
        QCOMPARE(form->mode(), DesktopFormMode::edit);
        // An edit page holds its own controller even in a factory shell, where a shared one
        // exists, so an edited record does not mix with a new payment.
        QVERIFY(form->ownsController());
    } else {
        auto *form = s.pageAt<DesktopGeneralPaymentPage>(editIdOf(kind, av));
        QVERIFY(form);
        QCOMPARE(form->mode(), DesktopFormMode::edit);
        QVERIFY(form->ownsController());
    }
}

void TestDesktopPaymentsShellFeature::listPageGetsTheOpenersTheRightsAllow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("av");
    // Holds bare action names such as edit; the test turns them into full permission strings once
    // it knows the kind and the domain.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("otherDomain");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("exportList");
    for (Kind kind : {Kind::project, Kind::general}) {
        const char *name = kind == Kind::project ? "project" : "general";
        for (bool av : {false, true}) {
            const QString domain = av ? QStringLiteral("av") : QStringLiteral("factory");
            // Streams the first two cells and returns the row, so each use below must add the
            // other six in column order: actions, otherDomain, create, edit, remove, exportList.
            const auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s, %s, %s", name, qPrintable(domain), what) << kind << av;
            };
            row("all") << QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("remove"),
                                      QStringLiteral("export")}
                       << false << true << true << true << true;
            row("create and export") << QStringList{QStringLiteral("add"), QStringLiteral("export")} << false
                                     << true << false << false << true;
            // Shows that the rights are independent: edit and remove give those two actions while
            // create and export stay off.
            row("edit and delete") << QStringList{QStringLiteral("edit"), QStringLiteral("remove")} << false
                                   << false << true << true << false;
            row("read only") << QStringList{} << false << false << false << false << false;
            // The rights of the other domain's code count for nothing.
            row("the other domain's rights")
                << QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("export")}
                << true << false << false << false << false;
        }
    }
}

namespace {

// Row appears in no parameter and cannot be deduced, so callers name both template arguments. A
// failed check returns from this helper only and not from the calling test, which is why the call
// comes last there.
template <typename Inputs, typename Row>
void checkListInputs(PaymentShell &s, Kind kind, const Inputs &inputs, bool create, bool edit, bool remove,
                     bool exportList)
{
    // Expected in every row, the read-only one included, so it depends on none of the action
    // rights.
    QVERIFY(inputs.approvalDetail);
    QCOMPARE(bool(inputs.create), create);
    QCOMPARE(bool(inputs.edit), edit);
    QCOMPARE(inputs.mayDelete, remove);
    QCOMPARE(inputs.mayExport, exportList);
    // The av export reads through its own repository under the export right.
    QCOMPARE(inputs.exporter.has_value(), s.av && exportList);
    // The list's edit opens the edit tab of the row's payment.
    if (edit) {
        // Only the payment id is filled in, since that is what the opened tab is named after. The
        // id 509 differs from the default 501, so a match shows that it came from the row.
        Row row;
        row.paymentId = QStringLiteral("509");
        QCOMPARE(s.activeAfter([&] { inputs.edit(row); }), editIdOf(kind, s.av, QStringLiteral("509")));
    }
}

} // namespace

void TestDesktopPaymentsShellFeature::listPageGetsTheOpenersTheRightsAllow()
{
    QFETCH(Kind, kind);
    QFETCH(bool, av);
    QFETCH(QStringList, actions);
    QFETCH(bool, otherDomain);
    QFETCH(bool, create);
    QFETCH(bool, edit);
    QFETCH(bool, remove);
    QFETCH(bool, exportList);
    QStringList permissions = entry(kind, av);
    for (const QString &action : actions) {
        // In the row with the other domain's rights, a factory project shell ends up with
        // erp:projectPayment:list and av:projectPayment:add, edit and export. The list still
        // opens, but without any of these actions.
        permissions << right(kind, otherDomain ? !av : av, qPrintable(action));
    }
    PaymentShell s(av, permissions);
    s.openTab(listIdOf(kind, av));
    DesktopPaymentsShellFeature *feature = s.feature();
    if (kind == Kind::project) {
        auto *list = s.pageAt<DesktopProjectPaymentListPage>(listIdOf(kind, av));
        QVERIFY(list);
        // The page shares the feature's workspace context for this list, the same object the
        // disposal test later expects to be ended.
        QCOMPARE(list->inputs().context, feature->projectPaymentListContext());
        checkListInputs<DesktopProjectPaymentListPageInputs, DesktopProjectPaymentListRow>(
            s, kind, list->inputs(), create, edit, remove, exportList);
    } else {
        auto *list = s.pageAt<DesktopGeneralPaymentListPage>(listIdOf(kind, av));
        QVERIFY(list);
        QCOMPARE(list->inputs().context, feature->generalPaymentListContext());
        checkListInputs<DesktopGeneralPaymentListPageInputs, DesktopGeneralPaymentListRow>(
            s, kind, list->inputs(), create, edit, remove, exportList);
    }
}

void TestDesktopPaymentsShellFeature::createOpensOneDialogAndNeedsTheRight_data()
{
    addKindsAndDomains();
}

void TestDesktopPaymentsShellFeature::createOpensOneDialogAndNeedsTheRight()
{
    QFETCH(Kind, kind);
    QFETCH(bool, av);
    {
        // The inner scope ends this shell before the one with narrowed rights is built, so its
        // dialog cannot be mistaken for one of the second shell.
        PaymentShell s(av);
        // A new payment is a dialog in both domains, never a tab.
        s.verifyOneCreateDialog([&] { s.openForm(kind); }, [&] { return s.dialogOpen(kind); });
    }

    // Every right but the create right.
    PaymentShell denied(av, entry(kind, av) << right(kind, av, "edit"));
    denied.verifyNoCreateDialog([&] { denied.openForm(kind); }, [&] { return denied.dialogOpen(kind); });
}

void TestDesktopPaymentsShellFeature::editOpensOneTabPerRecordAndNeedsTheRight_data()
{
    addKindsAndDomains();
}

void TestDesktopPaymentsShellFeature::editOpensOneTabPerRecordAndNeedsTheRight()
{
    QFETCH(Kind, kind);
    QFETCH(bool, av);
    PaymentShell s(av);
    const QString editId = editIdOf(kind, av);
    s.verifyOneEditTab([&](const QString &id) { s.openEdit(kind, id); }, QStringLiteral("501"), editId,
                       editTitleOf(kind), formDestinationOf(kind));

    // Two records, two tabs with their own states.
    s.openEdit(kind, QStringLiteral("502"));
    ShellPageWorld::settle();
    const QString secondId = editIdOf(kind, av, QStringLiteral("502"));
    // The first tab is still open from the check above, and the new one follows it. Opening 502
    // therefore neither replaces the tab of 501 nor reuses it.
    QCOMPARE(s.w.tabIds(), (QStringList{editId, secondId}));
    QVERIFY(s.pageAt(kind, editId));
    QVERIFY(s.pageAt(kind, secondId));
    QVERIFY(s.pageAt(kind, editId) != s.pageAt(kind, secondId));

    // The create right does not stand in for the edit right: the call below must leave the shell
    // without any tab.
    PaymentShell denied(av, entry(kind, av) << right(kind, av, "add"));
    denied.openEdit(kind, QStringLiteral("501"));
    ShellPageWorld::settle();
    QVERIFY(denied.w.tabIds().isEmpty());
}

void TestDesktopPaymentsShellFeature::formTabsGetTheirControllers_data()
{
    addKindsAndDomains();
}

void TestDesktopPaymentsShellFeature::formTabsGetTheirControllers()
{
    QFETCH(Kind, kind);
    QFETCH(bool, av);
    PaymentShell s(av);
    s.openEdit(kind, QStringLiteral("501"));
    // A form id with neither an edit nor a resubmission part, such as payment_project_form. It is
    // opened straight through the shell state because openForm shows a dialog and would give no
    // tab to inspect.
    const QString plainId = codeOf(kind) + QStringLiteral("_form");
    s.w.state()->openNavigationEntry(
        DesktopNavigationEntry(plainId, QStringLiteral("付款"), formDestinationOf(kind)), false);
    ShellPageWorld::settle();

    // An edit tab owns its controller: none handed in; the av shell makes one for it in edit mode.
    const FormOptions edit = s.formOptions(kind, editIdOf(kind, av));
    // Holds in both domains: in the factory the shared controller exists but must not reach an
    // edit tab.
    QVERIFY(!edit.hasController);
    QCOMPARE(edit.createsController, av);
    if (av) {
        QObject *made = edit.createController();
        QVERIFY(made);
        // The factory function was called by the test and not by a page, so no page takes the new
        // controller and the test must delete it.
        delete made;
    }
    // A plain tab gets the shared factory controller; the av shell builds one for it.
    const FormOptions plain = s.formOptions(kind, plainId);
    QCOMPARE(plain.sharedController, !av);
    QCOMPARE(plain.createsController, av);
}

void TestDesktopPaymentsShellFeature::submitCheckFollowsTheTabsRight_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("otherDomain");
    QTest::addColumn<bool>("allowed");
    for (Kind kind : {Kind::project, Kind::general}) {
        const char *name = kind == Kind::project ? "project" : "general";
        for (bool av : {false, true}) {
            const char *domain = av ? "av" : "factory";
            QTest::addRow("%s, %s, edit right", name, domain)
                << kind << av << QStringLiteral("edit") << false << true;
            QTest::addRow("%s, %s, create right only", name, domain)
                << kind << av << QStringLiteral("add") << false << false;
            // The same action with the other domain's prefix: a factory tab is offered
            // av:projectPayment:edit and must refuse the save.
            QTest::addRow("%s, %s, the other domain's edit right", name, domain)
                << kind << av << QStringLiteral("edit") << true << false;
        }
    }
}

void TestDesktopPaymentsShellFeature::submitCheckFollowsTheTabsRight()
{
    QFETCH(Kind, kind);
    QFETCH(bool, av);
    QFETCH(QString, action);
    QFETCH(bool, otherDomain);
    QFETCH(bool, allowed);
    PaymentShell s(av);
    s.openEdit(kind, QStringLiteral("501"));
    ShellPageWorld::settle();
    // Taken once and called through all the steps below, as a page does that received its options
    // when it was built.
    const std::function<bool()> check = s.formOptions(kind, editIdOf(kind, av)).canSubmit;
    QVERIFY(check());

    // The check answers from the rights as they are when the save runs.
    s.w.world.loadPermissions(s.w.scope, entry(kind, av)
                                             << right(kind, otherDomain ? !av : av, qPrintable(action)));
    // The check was obtained under the wildcard, so a refusal here shows that it reads the current
    // permissions and keeps no earlier answer.
    QCOMPARE(check(), allowed);

    // A save that ends after its tab closed is refused.
    s.w.world.loadPermissions(s.w.scope, {QStringLiteral("*:*:*")});
    // With every right restored and the check passing again, the refusal after the close can only
    // come from the missing tab.
    QVERIFY(check());
    s.w.state()->closeFormTab(editIdOf(kind, av));
    QVERIFY(!check());
}

void TestDesktopPaymentsShellFeature::resubmissionTabRefusesAReplacedResubmission_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("project") << Kind::project;
    QTest::newRow("general") << Kind::general;
}

void TestDesktopPaymentsShellFeature::resubmissionTabRefusesAReplacedResubmission()
{
    QFETCH(Kind, kind);
    // Without any write right: a resubmission answers by its identity alone.
    PaymentShell s(false, {});
    const QString resubmitId = resubmitIdOf(kind);
    const DesktopNavigationEntry entry(resubmitId, QStringLiteral("修改付款"), formDestinationOf(kind));
    const auto first = s.openResubmission(entry);
    QVERIFY(s.pageAt(kind, resubmitId));
    const FormOptions before = s.formOptions(kind, resubmitId);
    QVERIFY(before.resubmit == first);
    // The shell is a factory one and has a shared controller, yet a resubmission tab is not given
    // it, so its data stays apart from a new payment.
    QVERIFY(!before.hasController);
    QVERIFY(before.canSubmit());

    // Opening the same entry again keeps the single tab but puts a new resubmission behind it. The
    // check taken earlier is bound to the first one and turns false, while options requested
    // afterwards pass. A save begun on the old form thus cannot go through for the new one.
    s.openResubmission(entry);
    QCOMPARE(s.w.tabIds(), QStringList{resubmitId});
    QVERIFY(!before.canSubmit());
    QVERIFY(s.formOptions(kind, resubmitId).canSubmit());
}

void TestDesktopPaymentsShellFeature::completionClosesTheFormTabAndReturnsToTheList_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("listOpen");
    QTest::addColumn<bool>("switchedAway");
    // Equals listOpen in every row: completion reloads a list that is open, whether or not it is
    // in front, and starts no load when there is none.
    QTest::addColumn<bool>("reloads");
    for (Kind kind : {Kind::project, Kind::general}) {
        const char *name = kind == Kind::project ? "project" : "general";
        for (bool av : {false, true}) {
            const char *domain = av ? "av" : "factory";
            QTest::addRow("%s, %s, list open", name, domain) << kind << av << true << false << true;
            QTest::addRow("%s, %s, no list: workbench", name, domain)
                << kind << av << false << false << false;
        }
        // The user moved to another tab during the save: it stays in front, and the form tab still closes.
        QTest::addRow("%s, factory, switched during the save", name) << kind << false << true << true << true;
    }
}

void TestDesktopPaymentsShellFeature::completionClosesTheFormTabAndReturnsToTheList()
{
    QFETCH(Kind, kind);
    QFETCH(bool, av);
    QFETCH(bool, listOpen);
    QFETCH(bool, switchedAway);
    QFETCH(bool, reloads);
    PaymentShell s(av);
    // Sets up the tabs, opens the edit form through the callback and returns the id of the tab
    // that should be in front after completion. With no list open that is the workbench.
    const QString expectedActive = s.openFormBehind(listIdOf(kind, av), otherId, listOpen, switchedAway,
                                                    [&] { s.openEdit(kind, QStringLiteral("501")); });
    const QString editId = editIdOf(kind, av);

    // The completion runs as the step inside the reload check, so loads left over from opening the
    // list are not counted as its effect.
    QCOMPARE(s.reloadsList(kind, [&] { s.complete(kind, editId); }), reloads);
    ShellPageWorld::settle();

    s.verifyCompleted(editId, expectedActive);
}

void TestDesktopPaymentsShellFeature::completionOfAResubmissionReloadsTheList_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("project") << Kind::project;
    QTest::newRow("general") << Kind::general;
}

void TestDesktopPaymentsShellFeature::completionOfAResubmissionReloadsTheList()
{
    QFETCH(Kind, kind);
    PaymentShell s(false);
    // The list has to be open before the completion, since a reload is expected only of an open
    // list.
    s.openTab(listIdOf(kind, false));
    const QString resubmitId = resubmitIdOf(kind);
    const DesktopNavigationEntry entry(resubmitId, QStringLiteral("修改付款"), formDestinationOf(kind));
    s.openResubmission(entry);

    QVERIFY(s.reloadsList(kind, [&] { s.complete(kind, resubmitId); }));
    ShellPageWorld::settle();
    QVERIFY(!s.w.tabIds().contains(resubmitId));
    // Closing the tab is not enough: the shell state must also drop the resubmission stored under
    // its id, or it would outlive the form.
    QVERIFY(!s.w.state()->resubmission(resubmitId));
}

void TestDesktopPaymentsShellFeature::disposeEndsWhatTheFeatureHolds_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// Disposing the feature disposes its lists, their page contexts and the shared form controllers, and
// the shell hears none of them any more; a second dispose changes nothing.
void TestDesktopPaymentsShellFeature::disposeEndsWhatTheFeatureHolds()
{
    QFETCH(bool, av);
    PaymentShell s(av);
    DesktopPaymentsShellFeature *feature = s.feature();
    QVERIFY(feature);
    // Collected before the disposal, because the same objects are examined afterwards. The shared
    // form controllers are added for the factory only: in an av shell they are null, and the loops
    // below call methods on each entry.
    QList<ChangeNotifier *> held{feature->projectPaymentList(), feature->generalPaymentList()};
    if (!av) {
        held.append({feature->projectPayment(), feature->generalPayment()});
    }
    const QList<DesktopWorkspaceContextController *> contexts{feature->projectPaymentListContext(),
                                                              feature->generalPaymentListContext()};
    // Without this first pass, a notifier that was already disposed at the start would satisfy the
    // later check by accident.
    for (ChangeNotifier *notifier : held) {
        QVERIFY(!notifier->isDisposed());
    }
    feature->dispose();
    feature->dispose();
    for (ChangeNotifier *notifier : held) {
        QVERIFY(notifier->isDisposed());
        // QObject::disconnect returns true when it removes a connection. False therefore means
        // that the link from this notifier to the shell state was already gone after the disposal.
        QVERIFY(!QObject::disconnect(notifier, &ChangeNotifier::changed, s.w.state(),
                                     &DesktopShellState::featureChanged));
    }
    for (DesktopWorkspaceContextController *context : contexts) {
        QVERIFY(context->isDisposed());
    }
}

// The test class is declared in a source file, so its moc file is included below, after the full
// class definition it depends on.
APP_TEST_MAIN(TestDesktopPaymentsShellFeature)
#include "test_desktop_payments_shell_feature.moc"
