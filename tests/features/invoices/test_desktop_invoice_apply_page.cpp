/*
 * Drives the invoice application page through creating, editing and resubmitting, and checks what
 * it shows, what it refuses and what it sends. A test builds an InvoiceApplyPageWorld, opens the
 * page in it as a tab or a dialog, and changes the form through the page's choose calls or by
 * typing. It then reads the outcome from the page's state, from the named widgets and from the
 * request bodies the world's routes recorded. Seeds must be changed before the world is built, and
 * options before the page is opened. Saves finish later, so a test waits for the submitted
 * callback or the dialog's outcome before it looks at the routes, while refusals are compared
 * right after the submit call.
 */
#include "invoice_apply_page_world.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/select/desktop_option_select.h"
#include "service/fault.h"
#include "support/kept_widgets.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using Option = DesktopInvoiceApplyPage::Option;
using Project = DesktopInvoiceApplyPage::Project;
using Mode = DesktopInvoiceApplyPage::Mode;

namespace {

QString shown(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("<none>"));
}

// Looks for the key before at(), which throws on an absent one. A value that is not a JSON string
// also gives "<absent>", so an amount sent as the number 100 does not pass for the text "100".
QString sentText(const nlohmann::ordered_json &body, const char *key)
{
    return body.contains(key) && body.at(key).is_string()
               ? QString::fromStdString(body.at(key).get<std::string>())
               : QStringLiteral("<absent>");
}

QString codeOf(const std::optional<Option> &option)
{
    return option ? option->value : QStringLiteral("<none>");
}

// Returns the text the user sees in a select. A widget that cannot be found yields "<missing>", so
// the comparison fails with a readable text instead of a null dereference.
QString selectText(InvoiceApplyPageWorld &world, const QString &name)
{
    auto *select = world.find<DesktopOptionSelectView>(name);
    return select ? select->input()->displayText() : QStringLiteral("<missing>");
}

QString readonlyText(InvoiceApplyPageWorld &world, const QString &name)
{
    auto *value = world.find<DesktopReadonlyInput>(name);
    return value ? value->shownText() : QStringLiteral("<missing>");
}

// Gives one entry per relation row in the page's order, "-" for a row without a project. One
// comparison therefore checks the number of rows, their order and their projects: a filled row
// followed by an empty one reads {"101", "-"}.
QStringList rowProjects(const DesktopInvoiceApplyPage *page)
{
    QStringList ids;
    for (const DesktopInvoiceApplyPage::RelationRow &row : page->rows()) {
        ids.append(row.project ? row.project->projectId : QStringLiteral("-"));
    }
    return ids;
}

const QString amountInput = QStringLiteral("invoice-amount");

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The class has no fields and each test
// builds its own world, so no test depends on another having run.
class TestDesktopInvoiceApplyPage final : public QObject
{
    Q_OBJECT

private slots:
    void modesShowTheirTexts_data();
    void modesShowTheirTexts();
    void newApplicationStartsFromDefaults_data();
    void newApplicationStartsFromDefaults();
    void choicesMarkOnlyChanges_data();
    void choicesMarkOnlyChanges();
    void amountKeepsItsLeadingAmount_data();
    void amountKeepsItsLeadingAmount();
    void typingAmountAfterARefusalKeepsTheForm_data();
    void typingAmountAfterARefusalKeepsTheForm();
    void summaryShowsShortestForms_data();
    void summaryShowsShortestForms();
    void editLoadsTheStoredApplication();
    void editKeepsWhatIsNoLongerOffered();
    void checksInOrder_data();
    void checksInOrder();
    void failedSaveKeepsTheForm();
    void runningSaveBlocksTheForm_data();
    void runningSaveBlocksTheForm();
    void failedEditLoadOffersARetry();
    void failedOptionsOfferARetry();
    void pickerWithoutProfileAsksForIt();
    void disposesOnlyTheControllerItMade();
    void dialogAsksOnlyAfterAChange();
    void dialogClosesWithTrueAfterASave();
};

// The mode is stored as an int and compared after a cast. Edit and resubmit share a title and
// differ in subtitle, button text and success notice.
void TestDesktopInvoiceApplyPage::modesShowTheirTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("success");
    QTest::newRow("create") << int(Mode::create) << "发票申请"
                            << "填写开票类型、抬头、类目和关联项目。"
                            << "提交申请"
                            << "发票申请已提交";
    QTest::newRow("edit") << int(Mode::edit) << "修改发票申请"
                          << "修改发票申请信息并保存。"
                          << "保存申请"
                          << "发票申请已更新";
    QTest::newRow("resubmit") << int(Mode::resubmit) << "修改发票申请"
                              << "修改原发票申请后重新提交审批。"
                              << "重新提交申请"
                              << "发票申请已重新提交";
}

// Opens the page in one mode, checks its texts, then saves through the real button and checks
// which route took the save. The mode is not passed in: the page derives it from whether an edit
// id, a resubmission or neither is set.
void TestDesktopInvoiceApplyPage::modesShowTheirTexts()
{
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, primary);
    QFETCH(QString, success);
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    // Made in all three modes but handed over only for a resubmission, so the later snapshot count
    // also shows that the other modes leave it alone.
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("7001"));
    if (mode == int(Mode::edit)) {
        options.editBusinessId = QStringLiteral("7001");
    } else if (mode == int(Mode::resubmit)) {
        options.resubmit = resubmission;
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopInvoiceApplyPage *page = world.openTab(options);
    QCOMPARE(int(page->mode()), mode);
    const QStringList texts = shownTexts(page);
    QVERIFY2(texts.contains(title) && texts.contains(subtitle), qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(page->actionBar()->submitButton()->text(), primary);
    QCOMPARE(world.find<DesktopIconButton>(QStringLiteral("invoice-apply-close"))->toolTip(),
             QStringLiteral("关闭发票申请"));
    for (const QString &section : {QStringLiteral("批次基础信息"), QStringLiteral("开票类目"),
                                   QStringLiteral("关联项目"), QStringLiteral("汇总与备注")}) {
        QVERIFY2(texts.contains(section), qPrintable(section));
    }
    // What the page filled in itself marks nothing.
    QCOMPARE(world.changes, 0);
    // Only a new application needs filling. The other two modes get their values from stored
    // application 7001, so they can be saved as loaded.
    if (mode == int(Mode::create)) {
        world.fill(page);
    }
    QVERIFY(page->actionBar()->submitButton()->isEnabled());
    page->actionBar()->submitButton()->click();
    // The click only starts the save, so the test waits for the callback. If it never comes, the
    // failure message prints the page's error notice, which usually names the cause.
    QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(shown(page->errorNotice())));
    QCOMPARE(page->successNotice(), std::optional<QString>(success));
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-apply-success-notice")));
    QCOMPARE(world.saves, 1);
    // A new application must arrive at the create route and nowhere else, while an edit and a
    // resubmission must both arrive at the update route: counts of 1 and 0 against 0 and 1.
    QCOMPARE(world.routes->created(false).size(), std::size_t(mode == int(Mode::create) ? 1 : 0));
    QCOMPARE(world.routes->updated(false).size(), std::size_t(mode == int(Mode::create) ? 0 : 1));
    QCOMPARE(resubmission->snapshots.size(), mode == int(Mode::resubmit) ? 1 : 0);
    if (mode == int(Mode::create)) {
        const nlohmann::ordered_json body = world.routes->created(false).front();
        QCOMPARE(sentText(body, "invoiceAmount"), QStringLiteral("100"));
        QCOMPARE(sentText(body, "invoiceIssuerId"), QStringLiteral("I1"));
        QCOMPARE(sentText(body, "projectId"), QStringLiteral("101"));
        QCOMPARE(sentText(body, "invoiceType"), QStringLiteral("special"));
    } else if (mode == int(Mode::resubmit)) {
        // The snapshot given to the resubmission must equal the body sent to the update route, so
        // the two cannot drift apart.
        QCOMPARE(resubmission->snapshots.front(), Json(world.routes->updated(false).front()));
    }
}

// The number of offered issuers decides the default: a single one leaves nothing to choose and is
// taken, while with two the page must not pick for the user.
void TestDesktopInvoiceApplyPage::newApplicationStartsFromDefaults_data()
{
    QTest::addColumn<int>("issuers");
    QTest::addColumn<QString>("issuer");
    QTest::newRow("one issuer is chosen") << 1 << "I1";
    QTest::newRow("two issuers leave it open") << 2 << "<none>";
}

// Checks what a new form holds before the user touches it, and that filling in these defaults does
// not count as a change.
void TestDesktopInvoiceApplyPage::newApplicationStartsFromDefaults()
{
    QFETCH(int, issuers);
    QFETCH(QString, issuer);
    InvoiceApplyRoutesSeed seed = invoiceApplyPageSeed();
    // The seed already offers I1, so one more issuer makes two. It has to be added before the
    // world is built from the seed.
    if (issuers == 2) {
        seed.factory.issuers.push_back({{"issuerId", "I2"}, {"issuerName", "科瓦恩安装公司"}});
    }
    InvoiceApplyPageWorld world(seed);
    DesktopInvoiceApplyPage *page = world.openTab(world.options(world.controller()));
    QCOMPARE(page->issuer() ? page->issuer()->id : QStringLiteral("<none>"), issuer);
    // Neither default is the first of its dictionary.
    QCOMPARE(codeOf(page->applyType()), QStringLiteral("project"));
    QCOMPARE(codeOf(page->invoiceType()), QStringLiteral("special"));
    // Stage and tax rate have no default, unlike the apply type and the invoice type, so they must
    // stay empty for the user to choose.
    QCOMPARE(codeOf(page->invoiceStage()), QStringLiteral("<none>"));
    QCOMPARE(codeOf(page->taxRate()), QStringLiteral("<none>"));
    QVERIFY(!page->profile());
    QVERIFY(!page->invoiceItem());
    // A project application starts with one empty row, not with an empty list.
    QCOMPARE(rowProjects(page), QStringList{"-"});
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-project-section"))->isVisible());
    QCOMPARE(selectText(world, QStringLiteral("invoice-category")), QStringLiteral("专票"));
    QCOMPARE(world.changes, 0);
}

// Each action starts from the same form: rows {"101", "-"}, tax rate 6 and category advance on the
// first row. The columns tell whether the action must report a change, which rows remain and which
// category the first row then has.
void TestDesktopInvoiceApplyPage::choicesMarkOnlyChanges_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("category");
    QTest::newRow("same type") << "type project" << false << QStringList{"101", "-"} << "advance";
    // Changing the apply type throws the rows away and leaves a single empty one, so project 101
    // and its category are gone.
    QTest::newRow("other type") << "type no_project" << true << QStringList{"-"} << "<none>";
    QTest::newRow("same profile") << "profile P1" << false << QStringList{"101", "-"} << "advance";
    // A new profile empties the rows but keeps their number, {"101", "-"} becoming {"-", "-"},
    // because the projects were picked for the old profile.
    QTest::newRow("other profile") << "profile P2" << true << QStringList{"-", "-"} << "<none>";
    QTest::newRow("same issuer") << "issuer" << false << QStringList{"101", "-"} << "advance";
    QTest::newRow("same tax rate") << "tax 6" << false << QStringList{"101", "-"} << "advance";
    QTest::newRow("other tax rate") << "tax 13" << true << QStringList{"101", "-"} << "advance";
    QTest::newRow("clear tax rate") << "clear tax" << true << QStringList{"101", "-"} << "advance";
    QTest::newRow("same row category") << "category advance" << false << QStringList{"101", "-"} << "advance";
    QTest::newRow("other row category") << "category final" << true << QStringList{"101", "-"} << "final";
    // Picking another project for a row also clears that row's category, so the user has to choose
    // it again for project 102.
    QTest::newRow("project picked") << "pick 102" << true << QStringList{"102", "-"} << "<none>";
    QTest::newRow("row added") << "add" << true << QStringList{"101", "-", "-"} << "advance";
    // The action removes both rows, yet one empty row must be left: the list never drops to zero
    // rows here.
    QTest::newRow("row removed") << "remove 0" << true << QStringList{"-"} << "<none>";
    QTest::newRow("typed amount") << "type amount" << true << QStringList{"101", "-"} << "advance";
}

// Brings the form to the common start, performs the one action the row names, and compares the
// change reports and the rows. Repeating a value that is already set must stay silent, or the user
// would be asked about discarding changes never made.
void TestDesktopInvoiceApplyPage::choicesMarkOnlyChanges()
{
    QFETCH(QString, action);
    QFETCH(bool, marked);
    QFETCH(QStringList, rows);
    QFETCH(QString, category);
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPage *page = world.openTab(world.options(world.controller()));
    DesktopInvoiceApplyController &controller = *page->controller();
    world.fill(page);
    // Sets the rate that "tax 6" repeats and "tax 13" replaces, and gives "clear tax" something to
    // clear.
    page->chooseTaxRate(world.option(controller.taxRates(), QStringLiteral("6")));
    page->addRow();
    QCOMPARE(rowProjects(page), (QStringList{"101", "-"}));
    // The setup above has itself reported changes, so the count starts again at zero for the
    // action alone.
    world.changes = 0;

    // Everything after the first space is the argument: "tax 13" gives "13", and a single word
    // such as "issuer" gives an empty text.
    const QString argument = action.section(QLatin1Char(' '), 1);
    // Must come before the "type " branch, which this action matches as well; there "amount" would
    // be looked up as an apply type.
    if (action.startsWith(QStringLiteral("type amount"))) {
        world.type(amountInput, QStringLiteral("5"), false);
    } else if (action.startsWith(QStringLiteral("type "))) {
        page->chooseApplyType(world.option(controller.applyTypes(), argument));
    } else if (action.startsWith(QStringLiteral("profile "))) {
        page->chooseProfile(world.profile(controller, argument));
    } else if (action == QStringLiteral("issuer")) {
        // The world offers one issuer and the page has already chosen it, so choosing it again is
        // a repeat.
        page->chooseIssuer(controller.issuers().front());
    } else if (action.startsWith(QStringLiteral("tax "))) {
        page->chooseTaxRate(world.option(controller.taxRates(), argument));
    } else if (action == QStringLiteral("clear tax")) {
        page->clearTaxRate();
        QCOMPARE(world.changes, 1);
        // Clearing nothing changes nothing.
        page->clearTaxRate();
    } else if (action.startsWith(QStringLiteral("category "))) {
        // Categories are set by the row's index, while projects are set by the row's key, as in
        // the next branch.
        page->chooseRowCategory(0, world.option(controller.invoiceStages(), argument));
    } else if (action.startsWith(QStringLiteral("pick "))) {
        // The search text has to narrow the list to project 102 alone; otherwise front() could be
        // project 101, which the row already holds.
        const QList<Project> found = world.searched(page, QStringLiteral("仓库"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.front().projectId, argument);
        page->chooseRowProject(page->rows().front().key, found.front());
    } else if (action == QStringLiteral("add")) {
        page->addRow();
    } else if (action.startsWith(QStringLiteral("remove "))) {
        // Removes from the back so that index 0 still means the row with project 101. The second
        // call then removes the last row there is, which is the case of interest.
        page->removeRow(1);
        page->removeRow(0);
    }
    // A data row says only whether a change is reported, so the count is reduced to yes or no.
    QCOMPARE(world.changes > 0, marked);
    QCOMPARE(rowProjects(page), rows);
    QCOMPARE(codeOf(page->rows().front().invoiceCategory), category);
    // The project section must follow the apply type: it is hidden after "type no_project" and
    // visible for the other actions.
    QCOMPARE(world.find<QWidget>(QStringLiteral("invoice-project-section"))->isVisible(),
             page->isProjectType());
}

// The field keeps the longest leading part that reads as an amount: ASCII digits, at most one
// point and at most two decimals. For example "12.34" followed by "5" stays "12.34", because the
// third decimal ends the amount.
void TestDesktopInvoiceApplyPage::amountKeepsItsLeadingAmount_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("third decimal") << "12.34"
                                   << "5"
                                   << "12.34";
    QTest::newRow("letter after digits") << "12"
                                         << "a"
                                         << "12";
    QTest::newRow("second point") << "1.2"
                                  << "."
                                  << "1.2";
    // "0." is not yet a finished amount but has to be kept, or nobody could type 0.5 key by key.
    QTest::newRow("decimal after point") << "0."
                                         << "5"
                                         << "0.5";
    // Reading stops at the third decimal, so "88.125元" gives "88.12": the 5 is cut off, not
    // rounded, and the unit after it is dropped too.
    QTest::newRow("pasted with a unit") << ""
                                        << "88.125元"
                                        << "88.12";
    // Full-width digits count as digits in Unicode but not here. As the very first character is
    // refused, nothing is kept.
    QTest::newRow("pasted full-width digits") << ""
                                              << "１２３"
                                              << "";
    QTest::newRow("pasted Arabic-Indic digits") << "7"
                                                << "٣"
                                                << "7";
}

// The same result is checked in three places: the visible field, the page's own value and the
// static amountPrefix. If only the field were trimmed, the page could still send the longer text.
void TestDesktopInvoiceApplyPage::amountKeepsItsLeadingAmount()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPage *page = world.openTab(world.options(world.controller()));
    world.type(amountInput, before);
    // With false the text is added to what the field already holds, as the joined before + typed
    // below shows.
    world.type(amountInput, typed, false);
    QCOMPARE(world.find<DesktopTextInput>(amountInput)->text(), kept);
    QCOMPARE(page->amount(), kept);
    QCOMPARE(DesktopInvoiceApplyPage::amountPrefix(before + typed), kept);
}

// The typed text is always 12.5, added to the first column. The summary column shows the number
// that results: "0" gives the field text "012.5" and the summary 12.5, and "8" gives 812.5.
void TestDesktopInvoiceApplyPage::typingAmountAfterARefusalKeepsTheForm_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("summary");
    // The amount's own refusal goes as the user types; another one stays.
    QTest::newRow("no amount") << ""
                               << "请填写开票金额"
                               << "<none>"
                               << "12.5";
    QTest::newRow("zero amount") << "0"
                                 << "开票金额必须大于 0"
                                 << "<none>"
                                 << "12.5";
    QTest::newRow("no stage") << "8"
                              << "请选择开票阶段"
                              << "请选择开票阶段"
                              << "812.5";
}

// Typing after a refusal must not rebuild the form, since replacing the field would take the focus
// and the cursor away in the middle of a number. The test counts the widgets destroyed while real
// key presses arrive.
void TestDesktopInvoiceApplyPage::typingAmountAfterARefusalKeepsTheForm()
{
    QFETCH(QString, amount);
    QFETCH(QString, refusal);
    QFETCH(QString, after);
    QFETCH(QString, summary);
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPage *page = world.openTab(world.options(world.controller()));
    DesktopInvoiceApplyController &controller = *page->controller();
    // Profile and item come before the amount in the order of checks, so they must be set for the
    // submit to be refused over the amount or the stage.
    page->chooseProfile(world.profile(controller, QStringLiteral("P1")));
    page->chooseInvoiceItem(controller.invoiceItems().front());
    world.type(amountInput, amount);
    page->requestSubmit();
    QCOMPARE(shown(page->errorNotice()), refusal);
    auto *input = world.find<DesktopTextInput>(amountInput);
    auto *fields = world.find<QWidget>(QStringLiteral("invoice-apply-fields"));
    auto *notice = world.find<QWidget>(QStringLiteral("invoice-apply-error-notice"));
    QVERIFY(input && fields && notice);
    // Only the refusal's notice, with what it is made of, may go.
    const qsizetype noticeWidgets = 1 + notice->findChildren<QWidget *>().size();
    {
        // Two watches with different limits: the fields may lose nothing at all, while the page as
        // a whole may lose exactly the notice.
        const KeptWidgets keptFields(fields);
        const KeptWidgets keptPage(page);
        input->setFocus();
        // Moves the cursor to the end without selecting. A selected text would be replaced by the
        // first key, and "8" would become "12.5" instead of "812.5".
        input->lineEdit()->end(false);
        QTest::keyClicks(input->lineEdit(), QStringLiteral("12.5"));
        QCOMPARE(keptFields.deleted(), qsizetype(0));
        // A refusal that stays allows no deletion, and one that goes allows only the notice's own
        // widgets. A larger number means that something else was rebuilt.
        QCOMPARE(keptPage.deleted(), after == refusal ? qsizetype(0) : noticeWidgets);
    }
    QCOMPARE(input->text(), amount + QStringLiteral("12.5"));
    QCOMPARE(page->amount(), amount + QStringLiteral("12.5"));
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-amount-summary")), summary);
    QCOMPARE(shown(page->errorNotice()), after);
}

// The summary drops trailing zeros and adds a missing leading one: "12.50" shows as 12.5 and ".5"
// as 0.5. An empty field and a lone point both show 0.
void TestDesktopInvoiceApplyPage::summaryShowsShortestForms_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("summary");
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("whole") << "100.00"
                           << "100";
    QTest::newRow("one decimal") << "12.50"
                                 << "12.5";
    QTest::newRow("lone point") << "."
                                << "0";
    QTest::newRow("leading point") << ".5"
                                   << "0.5";
}

// Checks the two sums separately: the amount summary follows the typed text, while the receivable
// summary depends on the projects and so stays 0 until some are picked.
void TestDesktopInvoiceApplyPage::summaryShowsShortestForms()
{
    QFETCH(QString, amount);
    QFETCH(QString, summary);
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPage *page = world.openTab(world.options(world.controller()));
    world.type(amountInput, amount);
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-amount-summary")), summary);
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-receivable-summary")), QStringLiteral("0"));
    // 2.50 and a project without an amount.
    page->chooseProfile(world.profile(*page->controller(), QStringLiteral("P1")));
    // An empty search text lists all projects of profile P1, and the test relies on their order:
    // the one with an amount first, the one without second.
    const QList<Project> found = world.searched(page, {});
    QCOMPARE(found.size(), 2);
    page->chooseRowProject(page->rows().front().key, found.at(0));
    page->addRow();
    page->chooseRowProject(page->rows().at(1).key, found.at(1));
    // A project without an amount adds nothing and does not spoil the sum: 2.50 and no amount make
    // 2.5.
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-receivable-summary")), QStringLiteral("2.5"));
}

// Opens stored application 7001, checks that its values arrive in the form without counting as
// changes, then saves it untouched and checks that the request still carries them.
void TestDesktopInvoiceApplyPage::editLoadsTheStoredApplication()
{
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("7001");
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopInvoiceApplyPage *page = world.openTab(options);
    QVERIFY(page->hasLoadedDraft());
    QCOMPARE(world.changes, 0);
    QCOMPARE(page->issuer()->id, QStringLiteral("I1"));
    QCOMPARE(codeOf(page->invoiceStage()), QStringLiteral("advance"));
    QCOMPARE(page->lineRemark(), QStringLiteral("首期"));
    QCOMPARE(codeOf(page->applyType()), QStringLiteral("project"));
    QCOMPARE(selectText(world, QStringLiteral("invoice-profile")),
             QStringLiteral("上海宏建建材有限公司  宏建"));
    QCOMPARE(page->invoiceItem()->name, QStringLiteral("技术服务费"));
    // The field keeps the stored spelling "1200.50", while the summary shows the same amount in
    // its shortest form.
    QCOMPARE(world.find<DesktopTextInput>(amountInput)->text(), QStringLiteral("1200.50"));
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-amount-summary")), QStringLiteral("1200.5"));
    // A retired tax rate is kept and shown by its code.
    QCOMPARE(codeOf(page->taxRate()), QStringLiteral("9"));
    QCOMPARE(selectText(world, QStringLiteral("invoice-tax-rate")), QStringLiteral("9"));
    QCOMPARE(world.find<DesktopTextInput>(QStringLiteral("invoice-remark"))->text(),
             QStringLiteral("三月进度款"));
    QCOMPARE(rowProjects(page), (QStringList{"101", "102"}));
    // A listed project shows as listed, not by its snapshot.
    QCOMPARE(page->projectSelect(0)->searchSelect()->input()->displayText(), QStringLiteral("园区改造"));
    QCOMPARE(codeOf(page->rows().at(1).invoiceCategory), QStringLiteral("final"));
    // The relation's id and receipt status are kept in the row although the form is not used to
    // choose them here.
    QCOMPARE(page->rows().at(0).relationId, std::optional<QString>(QStringLiteral("R1")));
    QCOMPARE(page->rows().at(1).receiptStatus, std::optional<QString>(QStringLiteral("partial")));
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-receivable-summary")), QStringLiteral("2.5"));

    // Saving needs no change first: an untouched edit passes the checks and is sent.
    page->requestSubmit();
    QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(shown(page->errorNotice())));
    const nlohmann::ordered_json body = world.routes->updated(false).front();
    QCOMPARE(sentText(body, "invoiceApplyId"), QStringLiteral("7001"));
    // Rate 9 is no longer offered but must go out as stored; an edit that dropped it would lose
    // data the user never touched.
    QCOMPARE(sentText(body, "taxRate"), QStringLiteral("9"));
    // The application's own projectId is that of the first row, while projectRelations below
    // carries both rows.
    QCOMPARE(sentText(body, "projectId"), QStringLiteral("101"));
    QCOMPARE(QString::fromStdString(body.at("items").at(0).at("invoiceItemId").get<std::string>()),
             QStringLiteral("L1"));
    QCOMPARE(body.at("projectRelations").size(), std::size_t(2));
}

// Stored application 7002 names a profile, item, stage and project that the lists no longer offer.
// The page must show them from the stored data instead of clearing them, and must not count that
// as a change.
void TestDesktopInvoiceApplyPage::editKeepsWhatIsNoLongerOffered()
{
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("7002");
    DesktopInvoiceApplyPage *page = world.openTab(options);
    QVERIFY(page->hasLoadedDraft());
    QCOMPARE(world.changes, 0);
    QCOMPARE(page->profile()->profileId, QStringLiteral("P9"));
    QCOMPARE(selectText(world, QStringLiteral("invoice-profile")), QStringLiteral("已停用客户有限公司"));
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-tax-no")), QStringLiteral("91330000OLD0009"));
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-bank-name")), QStringLiteral("农业银行"));
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-bank-account")), QStringLiteral("6228480000009"));
    QCOMPARE(page->invoiceItem()->id, QStringLiteral("M9"));
    QCOMPARE(selectText(world, QStringLiteral("invoice-item-select")), QStringLiteral("咨询费"));
    QCOMPARE(codeOf(page->invoiceStage()), QStringLiteral("retired_stage"));
    // A blank stored tax rate leaves the choice empty.
    QCOMPARE(codeOf(page->taxRate()), QStringLiteral("<none>"));
    // The stored relation without a name snapshot shows its project by the id, i.e. unnamed.
    QCOMPARE(rowProjects(page), QStringList{"999"});
    QCOMPARE(page->rows().front().project->projectName, QStringLiteral("999"));
    QCOMPARE(page->projectSelect(0)->searchSelect()->input()->displayText(),
             QStringLiteral("项目名称未提供"));
    // The label's object name ends in the row's key, not its index, so the key is read from the
    // row first.
    QCOMPARE(
        world.find<QLabel>(QStringLiteral("project-client-") + QString::number(page->rows().front().key))
            ->text(),
        QStringLiteral("旧客户"));
    QCOMPARE(readonlyText(world, QStringLiteral("invoice-receivable-summary")), QStringLiteral("300"));
    // No stored issuer: none, although only one is offered.
    QVERIFY(!page->issuer());
    // With the profile loaded, the missing issuer is the first thing the checks meet, so the edit
    // is refused and no update is sent.
    page->requestSubmit();
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("请选择开票主体")));
    QVERIFY(world.routes->updated(false).empty());
}

// A row leaves out what its refusal is about, and the early rows leave out later things too, which
// shows which check comes first. The number opening a row's name gives its place in the order, and
// an empty expected text means that the save must pass.
void TestDesktopInvoiceApplyPage::checksInOrder_data()
{
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<QStringList>("emptyDictionaries");
    QTest::addColumn<int>("issuers");
    QTest::addColumn<QString>("applyType");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    const QStringList none;
    // The steps fill, in order: profile, item, amount, stage, the row's project, its category.
    QTest::newRow("0 no right before any check")
        << false << QStringList{"erp_invoice_apply_type"} << 1 << "" << 0 << ""
        << "当前无新增发票申请权限";
    QTest::newRow("1 no type though all is missing")
        << true << QStringList{"erp_invoice_apply_type", "erp_invoice_type"} << 2 << "" << 0 << ""
        << "请选择类型";
    // Two issuers leave the issuer open as well, so this row proves that the profile is asked for
    // before the issuer.
    QTest::newRow("2 no profile") << true << none << 2 << "" << 0 << ""
                                  << "请选择开票抬头";
    // All six steps are done and only the issuer is open, because two are offered and none is
    // chosen by default.
    QTest::newRow("3 no issuer") << true << none << 2 << "" << 6 << "100"
                                 << "请选择开票主体";
    QTest::newRow("4 no item") << true << none << 1 << "" << 1 << ""
                               << "请选择开票项目";
    QTest::newRow("5 no amount") << true << none << 1 << "" << 2 << ""
                                 << "请填写开票金额";
    QTest::newRow("7 zero with decimals") << true << none << 1 << "" << 3 << "0.00"
                                          << "开票金额必须大于 0";
    // A lone point is a typed text, so it is refused as an amount not above zero, not as a missing
    // one.
    QTest::newRow("7 lone point") << true << none << 1 << "" << 3 << "."
                                  << "开票金额必须大于 0";
    QTest::newRow("8 no stage") << true << none << 1 << "" << 3 << "8"
                                << "请选择开票阶段";
    // With its dictionary empty there is no invoice type to take as default, so the otherwise
    // complete form is refused over it.
    QTest::newRow("9 no invoice type") << true << QStringList{"erp_invoice_type"} << 1 << "" << 6 << "8"
                                       << "请选择发票类别";
    QTest::newRow("10 row without project") << true << none << 1 << "" << 4 << "8"
                                            << "请填写关联项目及发票类别";
    QTest::newRow("11 row without category") << true << none << 1 << "" << 5 << "8"
                                             << "请选择关联项目的发票类别";
    // The same four steps as in row 10, but this apply type has no project rows to fill, so the
    // save passes.
    QTest::newRow("no project type needs no row") << true << none << 1 << "no_project" << 4 << "8"
                                                  << "";
    QTest::newRow("valid") << true << none << 1 << "" << 6 << "8.5"
                           << "";
}

// Fills the form as far as the row's step count says, submits once, and expects either one created
// application or the named refusal with nothing sent. A step includes those before it: steps 3
// means profile, item and amount.
void TestDesktopInvoiceApplyPage::checksInOrder()
{
    QFETCH(bool, permitted);
    QFETCH(QStringList, emptyDictionaries);
    QFETCH(int, issuers);
    QFETCH(QString, applyType);
    QFETCH(int, steps);
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    InvoiceApplyRoutesSeed seed = invoiceApplyPageSeed();
    // Replaces a dictionary with an empty list, which leaves the page with neither choices nor a
    // default for it.
    for (const QString &type : emptyDictionaries) {
        seed.dictionaries[type.toStdString()] = nlohmann::ordered_json::array();
    }
    if (issuers == 2) {
        seed.factory.issuers.push_back({{"issuerId", "I2"}, {"issuerName", "科瓦恩安装公司"}});
    }
    InvoiceApplyPageWorld world(seed);
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    int asked = 0;
    // The permission is a callback, not a stored flag, and the counter proves that the page asks
    // it.
    options.canSubmit = [&asked, permitted] {
        ++asked;
        return permitted;
    };
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopInvoiceApplyPage *page = world.openTab(options);
    DesktopInvoiceApplyController &controller = *page->controller();
    // An empty text leaves the page's own default type in place, or none if the dictionary was
    // emptied.
    if (!applyType.isEmpty()) {
        page->chooseApplyType(world.option(controller.applyTypes(), applyType));
    }
    if (steps >= 1) {
        page->chooseProfile(world.profile(controller, QStringLiteral("P1")));
    }
    if (steps >= 2) {
        page->chooseInvoiceItem(controller.invoiceItems().front());
    }
    if (steps >= 3) {
        world.type(amountInput, amount);
    }
    if (steps >= 4) {
        page->chooseInvoiceStage(world.option(controller.invoiceStages(), QStringLiteral("middle")));
    }
    // Steps five and six work on a project row, so they are passed over when the type needs none.
    if (steps >= 5 && page->isProjectType()) {
        const QList<Project> found = world.searched(page, {});
        QVERIFY(!found.isEmpty());
        page->chooseRowProject(page->rows().front().key, found.front());
    }
    if (steps >= 6 && page->isProjectType()) {
        page->chooseRowCategory(0, world.option(controller.invoiceStages(), QStringLiteral("middle")));
    }
    page->requestSubmit();
    QVERIFY(asked >= 1);
    if (expected.isEmpty()) {
        QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(shown(page->errorNotice())));
        const nlohmann::ordered_json body = world.routes->created(false).front();
        // A project application sends its single row, and one without projects must send an empty
        // list, not the unused blank row.
        QCOMPARE(body.at("projectRelations").size(), std::size_t(page->isProjectType() ? 1 : 0));
        return;
    }
    QCOMPARE(page->errorNotice(), std::optional<QString>(expected));
    QVERIFY(!page->successNotice());
    // Gives a save that was wrongly started time to reach the routes; without the wait the two
    // checks below would pass too early.
    QTest::qWait(50);
    QCOMPARE(submitted, 0);
    QVERIFY(world.routes->created(false).empty());
}

// A refusal by the service must leave the form as filled, so that the user can simply save again.
void TestDesktopInvoiceApplyPage::failedSaveKeepsTheForm()
{
    InvoiceApplyPageWorld world;
    int submitted = 0;
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopInvoiceApplyPage *page = world.openTab(options);
    world.fill(page);
    // This fault hits one request only: the second submit below passes without the faults being
    // cleared.
    world.fixture.service.fault("POST", "/erp/finance/invoice", Fault::envelopeCode(500, "开票额度不足"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("开票额度不足")));
    QVERIFY(!page->successNotice());
    QCOMPARE(submitted, 0);
    // Neither the callback nor the save count may move for a failed save, or the host would treat
    // the application as stored.
    QCOMPARE(world.saves, 0);
    QCOMPARE(page->amount(), QStringLiteral("100"));
    QCOMPARE(rowProjects(page), QStringList{"101"});
    // A later save that passes clears the failure.
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return submitted == 1; }));
    QVERIFY(!page->errorNotice());
    QCOMPARE(page->successNotice(), std::optional<QString>(QStringLiteral("发票申请已提交")));
}

void TestDesktopInvoiceApplyPage::runningSaveBlocksTheForm_data()
{
    QTest::addColumn<bool>("resubmit");
    QTest::newRow("save") << false;
    QTest::newRow("resubmission") << true;
}

// Slows the save down to look at the page while it runs, for a plain save and for a resubmission.
void TestDesktopInvoiceApplyPage::runningSaveBlocksTheForm()
{
    QFETCH(bool, resubmit);
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    if (resubmit) {
        options.resubmit = std::make_shared<FakeFormResubmission>(QStringLiteral("7001"));
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopInvoiceApplyPage *page = world.openTab(options);
    if (!resubmit) {
        world.fill(page);
    }
    // The delay must sit on the verb this mode uses, PUT for the resubmission and POST for the new
    // application, and must be in place before submitting.
    world.fixture.service.fault(resubmit ? "PUT" : "POST", "/erp/finance/invoice", Fault::delay(400));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->isWriting(); }));
    QVERIFY(page->actionBar()->submitButton()->isBusy());
    QVERIFY(!page->actionBar()->cancelButton()->isEnabled());
    QVERIFY(!world.find<QWidget>(QStringLiteral("invoice-apply-fields"))->isEnabled());
    // A plain save leaves the close icon usable; a resubmission does not.
    QCOMPARE(world.find<DesktopIconButton>(QStringLiteral("invoice-apply-close"))->isEnabled(), !resubmit);
    // Filling the form has already reported changes, so the count is remembered and not expected
    // to be zero.
    const int changes = world.changes;
    // These calls go straight to the page, past the disabled widgets, so the page itself has to
    // refuse changes during a save.
    page->addRow();
    page->chooseApplyType(world.option(page->controller()->applyTypes(), QStringLiteral("no_project")));
    // The row count is the one from before the call: two rows loaded from application 7001, or the
    // one row that fill completed.
    QCOMPARE(page->rows().size(), resubmit ? 2 : 1);
    QCOMPARE(codeOf(page->applyType()), QStringLiteral("project"));
    QCOMPARE(world.changes, changes);
    // A second save is not started while one runs.
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return submitted == 1; }));
    QVERIFY(waitUntil([&] { return !page->isWriting(); }));
    // Both routes are added up, so the one check holds for either mode: the second submit call
    // must not have produced another request.
    QCOMPARE(world.routes->created(false).size() + world.routes->updated(false).size(), std::size_t(1));
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-apply-fields"))->isEnabled());
}

// When the stored application cannot be loaded, the form stays visible but must not be saved,
// since it would overwrite the application with values that were never loaded.
void TestDesktopInvoiceApplyPage::failedEditLoadOffersARetry()
{
    InvoiceApplyPageWorld world;
    // The fault is persistent, so it lasts until it is cleared below and also catches repeated
    // reads.
    world.fixture.service.fault("GET", "/erp/finance/invoice/7001",
                                Fault::envelopeCode(500, "发票申请不存在").persistent());
    DesktopInvoiceApplyPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("7001");
    DesktopInvoiceApplyPage *page = world.openTab(options);
    QVERIFY(page->editLoadFailure().has_value());
    QVERIFY2(page->editLoadFailure()->startsWith(QStringLiteral("ApiException: ")) &&
                 page->editLoadFailure()->contains(QStringLiteral("发票申请不存在")),
             qPrintable(shown(page->editLoadFailure())));
    auto *notice = world.find<DesktopErrorNotice>(QStringLiteral("invoice-apply-load-failure"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->message(), *page->editLoadFailure());
    // The form stays shown under the notice; saving waits for the application.
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-apply-fields"))->isVisible());
    QVERIFY(!page->actionBar()->submitButton()->isEnabled());
    // Called directly because the button is disabled. The page must ignore it silently: no error
    // notice and no update.
    page->requestSubmit();
    QTest::qWait(50);
    QVERIFY(!page->errorNotice());
    QVERIFY(world.routes->updated(false).empty());

    world.fixture.service.clearFaults();
    auto *retry = notice->findChild<DesktopButton *>();
    QVERIFY(retry);
    retry->click();
    // Waits for both conditions, as the draft may be there before the loading state has ended and
    // the button is enabled again.
    QVERIFY(waitUntil([&] { return page->hasLoadedDraft() && !page->isLoadingEditData(); }));
    QVERIFY(!page->editLoadFailure());
    // The notice is hidden, not deleted, which is why the pointer taken before the retry can still
    // be used.
    QVERIFY(!notice->isVisible());
    QVERIFY(page->actionBar()->submitButton()->isEnabled());
    QCOMPARE(rowProjects(page), (QStringList{"101", "102"}));
}

// Failed option lists weigh more than a failed application: without choices the form is of no use,
// so it is hidden and a state view with a retry takes its place.
void TestDesktopInvoiceApplyPage::failedOptionsOfferARetry()
{
    InvoiceApplyPageWorld world;
    world.fixture.service.fault("GET", "/erp/selector/invoiceIssuers",
                                Fault::envelopeCode(500, "开票主体加载失败").persistent());
    DesktopInvoiceApplyController *controller = world.controller();
    DesktopInvoiceApplyPage *page = world.openTab(world.options(controller));
    QVERIFY(controller->optionsError().has_value());
    auto *state = world.find<DesktopStateView>(QStringLiteral("invoice-apply-state"));
    QVERIFY(state->isVisible());
    QCOMPARE(state->message(), *controller->optionsError());
    QVERIFY(!world.find<QWidget>(QStringLiteral("invoice-apply-form"))->isVisible());
    QVERIFY(!page->actionBar()->submitButton()->isEnabled());
    world.fixture.service.clearFaults();
    auto *retry = state->findChild<DesktopButton *>();
    QVERIFY(retry);
    retry->click();
    // The controller's error and loading flags change first; the form's visibility is then waited
    // for separately, as the page follows the controller.
    QVERIFY(waitUntil([&] { return !controller->optionsError() && !controller->isLoading(); }));
    QVERIFY(
        waitUntil([&] { return world.find<QWidget>(QStringLiteral("invoice-apply-form"))->isVisible(); }));
    // The form opened over failed lists starts from its defaults once they load.
    QCOMPARE(codeOf(page->applyType()), QStringLiteral("project"));
    QCOMPARE(page->issuer()->id, QStringLiteral("I1"));
    QCOMPARE(world.changes, 0);
}

// Without a profile there is nothing to search projects by, so the picker shows a plain input that
// asks for the profile when clicked.
void TestDesktopInvoiceApplyPage::pickerWithoutProfileAsksForIt()
{
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyPage *page = world.openTab(world.options(world.controller()));
    InvoiceProjectSelect *picker = page->projectSelect(0);
    QVERIFY(picker && !picker->hasProfile());
    QCOMPARE(picker->missingProfileInput()->displayText(), QStringLiteral("请选择项目名称"));
    // Remembers the reads made while opening, so the comparison after the click shows that it sent
    // no search.
    const std::size_t reads = world.routes->reads().size();
    QTest::mouseClick(picker->missingProfileInput(), Qt::LeftButton);
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("请先选择开票抬头")));
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-apply-error-notice")));
    QCOMPARE(world.routes->reads().size(), reads);
    QCOMPARE(world.changes, 0);
    // Choosing a profile gives the rows pickers that search its projects; picking clears the notice.
    page->chooseProfile(world.profile(*page->controller(), QStringLiteral("P2")));
    // The picker is fetched again instead of reusing the earlier pointer, because choosing a
    // profile gives the rows other pickers.
    QVERIFY(page->projectSelect(0)->hasProfile());
    const QList<Project> found = world.searched(page, {});
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.front().projectId, QStringLiteral("201"));
    page->chooseRowProject(page->rows().front().key, found.front());
    QVERIFY(!page->errorNotice());
}

// Ownership follows from how the controller came in: one passed ready-made stays with the caller
// and must outlive the page, while one built by createController belongs to the page and ends with
// it.
void TestDesktopInvoiceApplyPage::disposesOnlyTheControllerItMade()
{
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyController *shared = world.controller();
    DesktopInvoiceApplyPage *given = world.openTab(world.options(shared));
    QVERIFY(!given->ownsController());
    delete given;
    QVERIFY(!shared->isDisposed());

    // A QPointer turns null when its object is deleted, so the check after deleting the page can
    // accept either a deleted or a disposed controller without touching freed memory.
    QPointer<DesktopInvoiceApplyController> made;
    DesktopInvoiceApplyPageOptions options;
    options.createController = [&world, &made] {
        made = world.controller();
        return made.data();
    };
    // Loading an application puts the page's own controller to use before the page is deleted.
    options.editBusinessId = QStringLiteral("7001");
    DesktopInvoiceApplyPage *owning = world.openTab(options);
    QVERIFY(owning->ownsController());
    QCOMPARE(owning->controller(), made.data());
    QVERIFY(owning->hasLoadedDraft());
    delete owning;
    QVERIFY(!made || made->isDisposed());
    QVERIFY(!shared->isDisposed());
}

// Opens the dialog twice with one controller: untouched it closes at once with false, and after
// typing an amount it has to ask first.
void TestDesktopInvoiceApplyPage::dialogAsksOnlyAfterAChange()
{
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyController *controller = world.controller();
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopInvoiceApplyPage *page = world.openDialog(controller, outcome);
    QVERIFY(page);
    DesktopModalDialog *dialog = page->dialogFrame();
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("新增发票申请")));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确定"));
    // The confirm button sits left of cancel. Both positions are mapped to the dialog, since a
    // button's own x counts from its parent.
    QVERIFY(dialog->confirmButton()->mapTo(dialog, QPoint()).x() <
            dialog->cancelButton()->mapTo(dialog, QPoint()).x());
    // In a dialog the frame's buttons submit and cancel, so the page has no action bar of its own;
    // code that runs in both places must expect null here.
    QVERIFY(!page->actionBar());
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(false));
    QVERIFY(!world.discardQuestion());
    // Closing must not dispose the controller that was passed in, and the second dialog below
    // needs it alive.
    QVERIFY(!controller->isDisposed());

    // An outcome is finished once, so the second dialog gets its own.
    auto second = std::make_shared<Outcome<bool>>();
    page = world.openDialog(controller, second);
    QVERIFY(page);
    dialog = page->dialogFrame();
    world.type(amountInput, QStringLiteral("12"));
    dialog->closeButton()->click();
    checkDiscardAskedBeforeClosing(world, dialog, *second, QStringLiteral("放弃新增发票申请？"));
}

// Confirms twice, first without and then with the permission, and expects true only after a real
// save.
void TestDesktopInvoiceApplyPage::dialogClosesWithTrueAfterASave()
{
    InvoiceApplyPageWorld world;
    DesktopInvoiceApplyController *controller = world.controller();
    auto outcome = std::make_shared<Outcome<bool>>();
    bool allowed = false;
    // The callback reads the variable at the time of asking, so changing it later affects the
    // dialog that is already open.
    DesktopInvoiceApplyPage *page = world.openDialog(controller, outcome, [&allowed] { return allowed; });
    QVERIFY(page);
    world.fill(page);
    page->dialogFrame()->confirmButton()->click();
    // The refusal leaves the dialog open and the form filled, which is what lets the second
    // confirm succeed without filling again.
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("当前无新增发票申请权限")));
    allowed = true;
    page->dialogFrame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(true));
    // Exactly one application was created, so the refused first confirm sent nothing.
    QCOMPARE(world.routes->created(false).size(), std::size_t(1));
}

// The class with Q_OBJECT is declared in this source file, not in a header, so the moc output is
// included below, where the full class is known.
APP_TEST_MAIN(TestDesktopInvoiceApplyPage)
#include "test_desktop_invoice_apply_page.moc"
