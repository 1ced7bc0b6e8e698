/*
 * Runs the labour report form end to end: each test builds its own world of local routes and a
 * window, opens the form, changes it through cells or page calls, asks it to submit and then reads
 * the notices and the request bodies the routes recorded. Stored reports come from a seed, with 42
 * as the usual one and 43 added for the awkward values. Loads, searches and saves finish
 * asynchronously, so the tests wait for them, while refusals made by the form itself are read
 * straight after the submit. Tests with several cases take them from the function of the same name
 * ending in _data.
 */
#include "features/labor/labor_report_submit_bo.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/layout/desktop_section_header.h"
#include "kit/time/desktop_date_input.h"

#include "labor_page_world.h"
#include "support/fake_form_resubmission.h"
#include "support/test_main.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The stored report 43: project 1003 (no longer offered), a skill level the dictionary does not know
// and a day that reads as none when `badDate`; no lines when `empty`.
OrderedJson laborPageStoredReport(bool empty, bool badDate)
{
    // Left as an array even when no line is added, so the report carries an empty list of items
    // and not a null.
    OrderedJson items = OrderedJson::array();
    if (!empty) {
        // Three values test how odd stored figures are read: 200.005 has a third decimal and shows
        // as 200.01, "abc" is no number and is kept as it is, and "master" becomes an option
        // labelled with its own code.
        items.push_back({{"itemId", 81},
                         {"userName", "王磊"},
                         {"workType", "fitter"},
                         {"employmentType", "contract"},
                         {"skillLevel", "master"},
                         {"normalShiftCount", "1"},
                         {"normalUnitPrice", "200.005"},
                         {"overtimeHours", "abc"}});
    }
    // Ids are numbers here, while the page hands them out and sends them back as text, so 43 is
    // compared as "43" and item 81 as "81". The word used as the bad day is not a date, and the
    // page then holds no work day instead of failing the load.
    return {{"reportId", 43},
            {"billNo", "BG-43"},
            {"projectId", 1003},
            {"projectNo", "XM1003"},
            {"projectNameSnapshot", "已关闭展厅"},
            {"clientNameSnapshot", "上海金桥水务有限公司"},
            {"reportDate", badDate ? "昨天" : "2026-11-30 00:00:00"},
            {"sceneType", "worker_clock"},
            {"status", "submitted"},
            {"approveStatus", "back"},
            {"items", items}};
}

// A resubmission whose workflow refuses without saying why.
class LaborSilentResubmission final : public DesktopFormResubmission
{
public:
    // The id matches the report in the small seed, so the page can load its form before the
    // refusal is tried.
    QString businessId() const override { return QStringLiteral("42"); }
    bool isBusy() const override { return false; }
    // With no message from the workflow the page has to fall back on its own text, which
    // failedSavesKeepTheForm expects to be 重新提交失败.
    std::optional<QString> failureMessage() const override { return std::nullopt; }
    // Returns false without running the save step, so no request reaches the routes and their
    // replies play no part in this case.
    QCoro::Task<bool> submit(Snapshot, RightCheck, SaveStep) override { co_return false; }
};

// Adds report 43 after the reports of the small seed, so 42 stays available. Both flags go
// straight to laborPageStoredReport, and the defaults give a report with one line and a readable
// day.
LaborReportRoutesSeed laborPageSeed(bool empty = false, bool badDate = false)
{
    LaborReportRoutesSeed seed = smallLaborReportSeed();
    seed.reports.push_back(laborReportWithFigures(laborPageStoredReport(empty, badDate)));
    return seed;
}

QString laborPageHeaderTexts(DesktopLaborAccountingPage *page)
{
    // Joining the shown texts lets a test look for title and subtitle without depending on their
    // order or on which label holds them, and gives one string to print on failure.
    return LaborPageWorld::shownTexts(page->frame()->header()).join(QLatin1Char('|'));
}

} // namespace

// The labour report form on a tab and in its dialog, over the local labour routes.
class TestLaborAccountingPage final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the private slots by name and runs each test once per row of its _data slot.
    // Renaming one of a pair without the other leaves QFETCH without its columns.
    void modesShowTheirTextsAndSave_data();
    void modesShowTheirTextsAndSave();
    void newPageHasOneEmptyRowThatCannotBeDeleted();
    void numberCellsKeepThePreviousTextOnARefusedEdit_data();
    void numberCellsKeepThePreviousTextOnARefusedEdit();
    void cellsAndTotalAreLive();
    void validationTellsTheFirstFault_data();
    void validationTellsTheFirstFault();
    void refusedRightKeepsTheForm_data();
    void refusedRightKeepsTheForm();
    void failedSavesKeepTheForm_data();
    void failedSavesKeepTheForm();
    void storedReportIsShownFromItsSnapshots();
    void storedReportWithoutLinesOrDay();
    void failedStoredLoadShowsItsTextAndRetries();
    void submitWhileTheStoredReportLoadsDoesNothing();
    void datePickerOffersTheWorkDay();
    void latestProjectSearchWins();
    void dialogClosesAsked_data();
    void dialogClosesAsked();
};

void TestLaborAccountingPage::modesShowTheirTextsAndSave_data()
{
    // The column names and types must match the QFETCH calls in the test, since Qt Test looks the
    // values up by name and stops on another type.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("success");
    QTest::newRow("new") << "new"
                         << "用工核算"
                         << "按项目和用工明细核算工时与金额后提交。"
                         << "提交用工核算"
                         << "用工核算已提交";
    QTest::newRow("edit") << "edit"
                          << "修改用工核算"
                          << "修改用工核算信息并保存。"
                          << "保存用工核算"
                          << "用工核算已更新";
    QTest::newRow("resubmit") << "resubmit"
                              << "修改用工核算"
                              << "修改原用工核算后重新提交审批。"
                              << "重新提交用工核算"
                              << "用工核算已重新提交";
}

void TestLaborAccountingPage::modesShowTheirTextsAndSave()
{
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, primary);
    QFETCH(QString, success);
    LaborPageWorld world;
    DesktopLaborAccountingPageOptions options = world.options();
    // Made in each mode but handed to the page in the resubmit mode alone. The shared pointer
    // keeps it within reach of the test, which reads its snapshots after the save.
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("42"));
    // The mode follows from the options: an edit id gives an edit, a resubmission gives a resubmit
    // with the id taken from it, and neither gives a new report.
    if (mode == QStringLiteral("edit")) {
        options.editBusinessId = QStringLiteral("42");
    } else if (mode == QStringLiteral("resubmit")) {
        options.resubmit = resubmission;
    }
    int saved = 0;
    // The counter is captured by reference, so it has to live until the save has reported back.
    // The wait below asks for exactly one call.
    options.onSubmitted = [&saved] { ++saved; };
    DesktopLaborAccountingPage *page = world.openTab(options);
    QVERIFY(!page->loadError());
    const QString header = laborPageHeaderTexts(page);
    QVERIFY2(header.contains(title) && header.contains(subtitle), qPrintable(header));
    QCOMPARE(world.primary()->text(), primary);

    if (mode == QStringLiteral("new")) {
        LaborPageWorld::fillValid(page);
    } else {
        // The stored report fills the form; its line keeps its id.
        QCOMPARE(page->project()->projectName, QStringLiteral("华东展厅"));
        QCOMPARE(page->rows().size(), 1);
        QCOMPARE(page->rows().front().itemId, QStringLiteral("71"));
        QCOMPARE(page->rows().front().normalShiftCount, QStringLiteral("3.00"));
        // One changed figure is enough to recognise the update later: "5" typed here has to arrive
        // as "5.00" in the body.
        page->setRowOvertimeHours(0, QStringLiteral("5"));
    }
    page->requestSubmit();
    // The save runs asynchronously, so the notice and the recorded bodies are read after the
    // callback has fired.
    QVERIFY(waitUntil([&] { return saved == 1; }));
    QCOMPARE(page->successNotice(), std::optional<QString>(success));
    QVERIFY(!page->errorNotice());

    if (mode == QStringLiteral("new")) {
        QCOMPARE(world.routes->created().size(), std::size_t(1));
        const OrderedJson body = world.routes->created().front();
        // Comparing the dumped text checks the JSON type as well: a number dumps as 0.42, a string
        // would dump with quotes. The shift count in the next check is the opposite case, a string
        // with two places.
        QCOMPARE(body["items"][0]["overtimeShiftCount"].dump(), std::string("0.42"));
        QCOMPARE(body["items"][0]["normalShiftCount"], OrderedJson("3.00"));
        // The form holds a plain day, and the body carries it with a midnight time, so 3 December
        // 2026 is sent as "2026-12-03 00:00:00".
        QCOMPARE(body["reportDate"], OrderedJson("2026-12-03 00:00:00"));
    } else if (mode == QStringLiteral("edit")) {
        QCOMPARE(world.routes->updated().size(), std::size_t(1));
        QCOMPARE(world.routes->updated().front()["items"][0]["overtimeHours"], OrderedJson("5.00"));
    } else {
        // The snapshot is the report sent, and the save an update of the returned report.
        QCOMPARE(resubmission->snapshots.size(), 1);
        QCOMPARE(resubmission->snapshots.front()["reportId"], Json("42"));
        QCOMPARE(world.routes->updated().size(), std::size_t(1));
    }
}

void TestLaborAccountingPage::newPageHasOneEmptyRowThatCannotBeDeleted()
{
    LaborPageWorld world;
    DesktopLaborAccountingPage *page = world.openTab(world.options());
    QCOMPARE(page->rows().size(), 1);
    // A reference into the page's rows, read just in the checks that follow and not after rows are
    // added or removed, when it might no longer be valid.
    const DesktopLaborFormRow &row = page->rows().front();
    QCOMPARE(row.userName, QString());
    QCOMPARE(row.normalShiftCount, QStringLiteral("0"));
    QCOMPARE(row.overtimeHours, QStringLiteral("0"));
    QCOMPARE(row.unitPrice, QString());
    // The price starts as empty text with a placeholder, unlike the two counts, which start as a
    // real "0". An untouched price therefore still has to be filled in.
    QCOMPARE(world.cell(QStringLiteral("unit-price"), 0)->lineEdit()->placeholderText(),
             QStringLiteral("0.00"));
    auto *remove = world.find<DesktopPlainButton>(QStringLiteral("labor-accounting-row-remove-0"));
    QVERIFY(remove);
    QCOMPARE(remove->text(), QStringLiteral("删除明细"));
    QVERIFY(!remove->isEnabled());
    // Calls the page directly, past the disabled button, to show that the page itself keeps the
    // last row.
    page->removeRow(0);
    QCOMPARE(page->rows().size(), 1);

    world.find<DesktopButton>(QStringLiteral("labor-accounting-add-row"))->click();
    QCOMPARE(page->rows().size(), 2);
    // The button of row 0 was found before the row was added and is still used here, so adding or
    // removing a later row must change its state and not replace the widget.
    QVERIFY(remove->isEnabled());
    world.find<DesktopPlainButton>(QStringLiteral("labor-accounting-row-remove-1"))->click();
    QCOMPARE(page->rows().size(), 1);
    QVERIFY(!remove->isEnabled());
}

void TestLaborAccountingPage::numberCellsKeepThePreviousTextOnARefusedEdit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("after");
    // Here "before" is the text in the cell, "typed" is added at its end, and "after" is the
    // expected result. When they match, "before" and "after" show that the edit was refused as a
    // whole.
    QTest::newRow("a third decimal") << "1.23"
                                     << "4" << false << "1.23";
    // A refused paste is not trimmed to fit: "1.234" into an empty cell leaves it empty and does
    // not leave "1.23".
    QTest::newRow("a third decimal pasted") << ""
                                            << "1.234" << true << "";
    QTest::newRow("a sign") << "5"
                            << "-" << false << "5";
    QTest::newRow("letters pasted") << "2"
                                    << "abc" << true << "2";
    QTest::newRow("a second point") << "1.5"
                                    << "." << false << "1.5";
    // "1e2" would pass a general number parser as 100, so the cell has to check the characters and
    // not just whether the text converts.
    QTest::newRow("an exponent pasted") << "1"
                                        << "e2" << true << "1";
    // Digits are never cut while typed: the form's checks name a figure that is too long.
    QTest::newRow("an eleventh digit") << "1234567890"
                                       << "1" << false << "12345678901";
    // Half-typed figures such as "12." and ".5" must be let through, or a user could not type
    // "12.5" one key at a time.
    QTest::newRow("a trailing point") << "12"
                                      << "." << false << "12.";
    QTest::newRow("a leading point") << ""
                                     << ".5" << false << ".5";
    QTest::newRow("two decimals pasted") << ""
                                         << "88.50" << true << "88.50";
    QTest::newRow("ten digits") << "123456789"
                                << "0" << false << "1234567890";
}

void TestLaborAccountingPage::numberCellsKeepThePreviousTextOnARefusedEdit()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(QString, after);
    LaborPageWorld world;
    DesktopLaborAccountingPage *page = world.openTab(world.options());
    // Both kinds of cell are tried because they start differently, one with "0" and one empty.
    for (const QString &part : {QStringLiteral("normal-shifts"), QStringLiteral("unit-price")}) {
        QLineEdit *edit = world.cell(part, 0)->lineEdit();
        edit->setFocus();
        // Clears the starting text first, as the "0" of the shifts cell would otherwise stay in
        // front of what is typed.
        edit->selectAll();
        edit->del();
        if (!before.isEmpty()) {
            QTest::keyClicks(edit, before);
        }
        // Checks the starting point by itself, so that a refusal while typing "before" is not
        // mistaken for the result under test.
        QCOMPARE(edit->text(), before);
        // Puts the cursor at the end with nothing selected. A selection would be replaced by the
        // next key or paste, and the case would no longer test an addition.
        edit->end(false);
        if (paste) {
            QGuiApplication::clipboard()->setText(typed);
            edit->paste();
        } else {
            QTest::keyClicks(edit, typed);
        }
        QCOMPARE(edit->text(), after);
    }
    // The row keeps the text just as the cell shows it, so "12." stays "12." here; putting in two
    // places happens later, for the request.
    QCOMPARE(page->rows().front().normalShiftCount, after);
    QCOMPARE(page->rows().front().unitPrice, after);
}

void TestLaborAccountingPage::cellsAndTotalAreLive()
{
    LaborPageWorld world;
    DesktopLaborAccountingPage *page = world.openTab(world.options());
    QCOMPARE(world.find<QLabel>(QStringLiteral("labor-accounting-total"))->text(),
             QStringLiteral("合计：0.00"));
    // The first line typed as a user does, through its cells; the second through the page.
    const auto type = [&world](const QString &part, const QString &text) {
        QLineEdit *edit = world.cell(part, 0)->lineEdit();
        edit->setFocus();
        // Selecting everything makes the first key replace the old text, so "3" typed over "0"
        // gives "3" and not "03".
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    type(QStringLiteral("normal-shifts"), QStringLiteral("3"));
    type(QStringLiteral("overtime-hours"), QStringLiteral("2.5"));
    type(QStringLiteral("unit-price"), QStringLiteral("150"));
    // 2.5 hours count as 0.42 of a shift, which is 2.5 / 6 = 0.4166… rounded to two places.
    QCOMPARE(world.label(QStringLiteral("overtime-shifts"), 0), QStringLiteral("0.42"));
    // The amount uses the rounded shift count: 3 × 150 + 0.42 × 150 = 450 + 63 = 513.00. With the
    // unrounded 2.5 / 6 it would be 512.50.
    QCOMPARE(world.label(QStringLiteral("amount"), 0), QStringLiteral("513.00"));
    page->addRow();
    page->setRowNormalShifts(1, QStringLiteral("1"));
    page->setRowOvertimeHours(1, QStringLiteral("0"));
    page->setRowUnitPrice(1, QStringLiteral("200"));
    QCOMPARE(world.label(QStringLiteral("overtime-shifts"), 1), QStringLiteral("0.00"));
    QCOMPARE(world.label(QStringLiteral("amount"), 1), QStringLiteral("200.00"));
    // The total adds the line amounts, 513.00 + 200.00 = 713.00, and follows the last change
    // without a submit.
    QCOMPARE(world.find<QLabel>(QStringLiteral("labor-accounting-total"))->text(),
             QStringLiteral("合计：713.00"));
    // Working out the amounts leaves the entry alone: the row still has "2.5" as typed and not
    // "2.50".
    QCOMPARE(page->rows().front().overtimeHours, QStringLiteral("2.5"));
}

void TestLaborAccountingPage::validationTellsTheFirstFault_data()
{
    // The message expected for each fault also fixes the order of the checks: project, day, scene,
    // then the lines. An empty message means that the save should succeed.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("message");
    QTest::newRow("no project") << "project" << false << "请选择项目";
    QTest::newRow("no day") << "date" << false << "请选择用工日期";
    QTest::newRow("no scene") << "scene" << false << "请选择用工场景";
    QTest::newRow("a blank name") << "name" << false << "第 1 条明细：请填写人员名称";
    QTest::newRow("no work type") << "workType" << false << "第 1 条明细：请选择工种";
    QTest::newRow("no employment type") << "employment" << false << "第 1 条明细：请选择用工类型";
    QTest::newRow("no skill level") << "skill" << false << "第 1 条明细：请选择技能等级";
    QTest::newRow("a zero price") << "price" << false << "第 1 条明细：请填写大于 0 的单价";
    QTest::newRow("a thirty-digit price") << "longPrice" << false << "第 1 条明细：单价最多 15 位有效数字";
    QTest::newRow("the third line's work type") << "thirdWorkType" << false << "第 3 条明细：请选择工种";
    // The same two names run twice. The lenient form saves them and the strict form refuses them,
    // with a message that names no line.
    QTest::newRow("same names pass leniently") << "sameNames" << false << "";
    QTest::newRow("same names refused strictly") << "sameNames" << true << "人员名称不能重复";
    QTest::newRow("no work, strictly") << "noWork" << true << "正常班数或加班工时至少一项大于 0";
}

void TestLaborAccountingPage::validationTellsTheFirstFault()
{
    QFETCH(QString, fault);
    QFETCH(bool, strict);
    QFETCH(QString, message);
    LaborPageWorld world;
    // The strict flag goes to the controller, so the rules about repeated names and lines without
    // work depend on it and not on the page options.
    DesktopLaborAccountingPage *page = world.openTab(world.options(world.controller(strict)));
    const DesktopLaborAccountingController *form = page->controller();
    if (fault != QStringLiteral("project")) {
        page->chooseProject(form->projects().front());
    }
    // Filling stops at the field under test. With "project" nothing at all is filled in, so day,
    // scene and line are at fault too, and the project text must still be the one shown.
    if (fault != QStringLiteral("project") && fault != QStringLiteral("date")) {
        page->chooseWorkDate(QDate(2026, 12, 3));
    }
    const bool rowsReached = fault != QStringLiteral("project") && fault != QStringLiteral("date") &&
                             fault != QStringLiteral("scene");
    if (rowsReached) {
        page->chooseScene(form->scenes().front());
        // Three lines for the work type of the third, two for the repeated name, one for the rest.
        // The three lines also share one name, which passes because that case runs leniently.
        const int count = fault == QStringLiteral("thirdWorkType") ? 3 : (fault == "sameNames" ? 2 : 1);
        for (int row = 0; row < count; ++row) {
            if (row > 0) {
                page->addRow();
            }
            const bool last = row == count - 1;
            // Two spaces count as no name, and "Li" and "Li " count as the same one, so names have
            // to be compared without the blanks around them.
            page->setRowName(row, fault == "name" ? QStringLiteral("  ")
                                  : fault == "sameNames"
                                      ? (row == 0 ? QStringLiteral("Li") : QStringLiteral("Li "))
                                      : QStringLiteral("人员"));
            if (!(last && (fault == "workType" || fault == "thirdWorkType"))) {
                page->chooseRowWorkType(row, form->workTypes().front());
            }
            if (fault != "employment") {
                page->chooseRowEmploymentType(row, form->employmentTypes().front());
            }
            if (fault != "skill") {
                page->chooseRowSkillLevel(row, form->skillLevels().front());
            }
            // Overtime stays at the "0" of a new row, so zero shifts here leave a line without any
            // work.
            page->setRowNormalShifts(row, fault == "noWork" ? QStringLiteral("0") : QStringLiteral("1"));
            // The long price has thirty digits, twice the fifteen allowed, and must be refused by
            // a message, as the cells do not cut digits.
            page->setRowUnitPrice(row, fault == "price" ? QStringLiteral("0")
                                       : fault == "longPrice"
                                           ? QStringLiteral("123456789012345678901234567890")
                                           : QStringLiteral("100"));
        }
    }
    page->requestSubmit();
    // The accepted case ends here; the checks below are for refusals.
    if (message.isEmpty()) {
        QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
        QVERIFY(!page->errorNotice());
        return;
    }
    // Read without a wait, since the form's own checks answer within requestSubmit. No created
    // report proves that nothing was sent.
    QCOMPARE(page->errorNotice(), std::optional<QString>(message));
    QVERIFY(world.routes->created().empty());
}

void TestLaborAccountingPage::refusedRightKeepsTheForm_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("message");
    QTest::newRow("new") << false << "当前无新增用工核算权限";
    QTest::newRow("edit") << true << "当前无修改用工核算权限";
}

void TestLaborAccountingPage::refusedRightKeepsTheForm()
{
    QFETCH(bool, editing);
    QFETCH(QString, message);
    LaborPageWorld world;
    DesktopLaborAccountingPageOptions options = world.options();
    if (editing) {
        options.editBusinessId = QStringLiteral("42");
    }
    // The right is given as a callback, which the page can ask at the time of the submit and not
    // just when it opens.
    options.canSubmit = [] { return false; };
    DesktopLaborAccountingPage *page = world.openTab(options);
    // A new form is filled first, so that the text shown comes from the right and not from an
    // empty field. The edited report is filled by its load.
    if (!editing) {
        LaborPageWorld::fillValid(page);
    }
    page->requestSubmit();
    QCOMPARE(page->errorNotice(), std::optional<QString>(message));
    QVERIFY(world.routes->created().empty() && world.routes->updated().empty());
    QCOMPARE(page->rows().size(), 1);
}

void TestLaborAccountingPage::failedSavesKeepTheForm_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    // "reply" is the text sent by the service. When it has one, that text is shown unchanged; when
    // it is empty, the page uses a text of its own that differs by mode.
    QTest::newRow("new, the service's text") << "new"
                                             << "库存核算中"
                                             << "库存核算中";
    QTest::newRow("new, no text") << "new"
                                  << ""
                                  << "提交失败";
    QTest::newRow("edit, no text") << "edit"
                                   << ""
                                   << "保存用工核算失败";
    QTest::newRow("resubmit, refused without a text") << "silent"
                                                      << ""
                                                      << "重新提交失败";
    QTest::newRow("resubmit, the service's text") << "resubmit"
                                                  << "单据已锁定"
                                                  << "单据已锁定";
}

void TestLaborAccountingPage::failedSavesKeepTheForm()
{
    QFETCH(QString, mode);
    QFETCH(QString, reply);
    QFETCH(QString, message);
    LaborPageWorld world;
    // Replaces the replies for both creating and updating, as a new report is posted while an edit
    // or a resubmit is put. Loading the stored report is untouched, so the form still opens.
    world.routes->change([&](LaborReportRoutesSeed &seed) {
        const OrderedJson failure = {{"code", 500}, {"msg", reply.toStdString()}};
        seed.replies["POST /erp/production/report"] = failure;
        seed.replies["PUT /erp/production/report"] = failure;
    });
    DesktopLaborAccountingPageOptions options = world.options();
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("42"));
    if (mode == QStringLiteral("edit")) {
        options.editBusinessId = QStringLiteral("42");
    } else if (mode == QStringLiteral("resubmit")) {
        options.resubmit = resubmission;
    } else if (mode == QStringLiteral("silent")) {
        options.resubmit = std::make_shared<LaborSilentResubmission>();
    }
    DesktopLaborAccountingPage *page = world.openTab(options);
    if (mode == QStringLiteral("new")) {
        LaborPageWorld::fillValid(page);
    }
    page->requestSubmit();
    // Waits for the error and for the page to be idle again, so the checks see the state the user
    // is left with and not one halfway through the save.
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value() && !page->isBusy(); }));
    QCOMPARE(page->errorNotice(), std::optional<QString>(message));
    QVERIFY(!page->successNotice());
    // The chosen project and the visible form stand for the whole entry: after a failed save the
    // user can correct it and submit again.
    QVERIFY(page->project().has_value());
    QVERIFY(page->frame()->isShowingForm());
}

void TestLaborAccountingPage::storedReportIsShownFromItsSnapshots()
{
    LaborPageWorld world(laborPageSeed());
    DesktopLaborAccountingPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("43");
    DesktopLaborAccountingPage *page = world.openTab(options);
    QVERIFY2(!page->loadError(), qPrintable(page->loadError().value_or(QString())));
    // Project 1003 is not offered: the report's snapshots name it.
    QCOMPARE(page->project()->projectId, QStringLiteral("1003"));
    QCOMPARE(page->project()->projectName, QStringLiteral("已关闭展厅"));
    QCOMPARE(page->scene()->label, QStringLiteral("工人打卡"));
    QCOMPARE(page->workDate(), std::optional<QDate>(QDate(2026, 11, 30)));
    // A copy and not a reference, as the overtime of this row is changed further down.
    const DesktopLaborFormRow row = page->rows().front();
    // The unknown code is an option labelled with itself; entries read with two places, the rest kept.
    QCOMPARE(row.skillLevel, std::optional<DesktopLaborOption>(DesktopLaborOption{"master", "master"}));
    QCOMPARE(row.normalShiftCount, QStringLiteral("1.00"));
    QCOMPARE(row.unitPrice, QStringLiteral("200.01"));
    QCOMPARE(row.overtimeHours, QStringLiteral("abc"));
    // Replaces the stored "abc" by a real figure before the report is sent.
    page->setRowOvertimeHours(0, QStringLiteral("1"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    const OrderedJson sent = world.routes->updated().front();
    // The names sent come from the stored snapshots, because the list of offered projects has no
    // entry for 1003 to take them from.
    QCOMPARE(sent["projectNameSnapshot"], OrderedJson("已关闭展厅"));
    QCOMPARE(sent["clientNameSnapshot"], OrderedJson("上海金桥水务有限公司"));
    QCOMPARE(sent["items"][0]["skillLevel"], OrderedJson("master"));
    // The line keeps its id through load and save, so the update refers to the stored line and
    // does not look like a new one.
    QCOMPARE(sent["items"][0]["itemId"], OrderedJson("81"));
}

void TestLaborAccountingPage::storedReportWithoutLinesOrDay()
{
    LaborPageWorld world(laborPageSeed(true, true));
    DesktopLaborAccountingPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("43");
    DesktopLaborAccountingPage *page = world.openTab(options);
    QVERIFY(!page->loadError());
    // A report without lines is opened with one blank row, the same smallest form a new page has.
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(page->rows().front(), DesktopLaborFormRow());
    QVERIFY(!page->workDate());
    page->requestSubmit();
    // The stored project and scene are in place, so the day is the first fault found.
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("请选择用工日期")));
    // A change elsewhere leaves the refusal; the day chosen takes it away.
    page->setRemark(QStringLiteral("补填"));
    QCOMPARE(page->errorNotice(), std::optional<QString>(QStringLiteral("请选择用工日期")));
    page->chooseWorkDate(QDate(2026, 12, 1));
    QCOMPARE(page->errorNotice(), std::nullopt);
}

void TestLaborAccountingPage::failedStoredLoadShowsItsTextAndRetries()
{
    LaborPageWorld world;
    DesktopLaborAccountingPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("43");
    DesktopLaborAccountingPage *page = world.openTab(options);
    // The small seed has no report 43, so the load fails and its text takes the place of the form.
    QVERIFY(page->loadError().has_value());
    QVERIFY2(page->loadError()->startsWith(QStringLiteral("ApiException: ")), qPrintable(*page->loadError()));
    QVERIFY(!page->frame()->isShowingForm());
    // Without a form a submit is ignored: it gives no validation text, which the user could not
    // act on.
    page->requestSubmit();
    QVERIFY(!page->errorNotice());

    world.routes->change([](LaborReportRoutesSeed &seed) {
        seed.reports.push_back(laborReportWithFigures(laborPageStoredReport(false, false)));
    });
    // The report was added to the running routes, so the same page finds it on a second load and
    // need not be opened again.
    page->requestReload();
    QVERIFY(waitUntil([&] { return !page->isLoading(); }));
    QVERIFY(!page->loadError());
    QVERIFY(page->frame()->isShowingForm());
    QCOMPARE(page->storedReport()->reportId, QStringLiteral("43"));
}

void TestLaborAccountingPage::submitWhileTheStoredReportLoadsDoesNothing()
{
    LaborPageWorld world;
    DesktopLaborAccountingPageOptions options = world.options();
    options.editBusinessId = QStringLiteral("42");
    // Built by hand because openTab returns a page that has finished loading, and this test needs
    // one still at it. The window is the parent and so deletes the page.
    auto *page = new DesktopLaborAccountingPage(std::move(options), world.window.get());
    page->show();
    QVERIFY(page->isLoading());
    page->requestSubmit();
    QVERIFY(!page->errorNotice());
    // After the load has ended the earlier submit must not be caught up: there is no notice and no
    // update.
    QVERIFY(waitUntil([&] { return !page->isLoading(); }));
    QVERIFY(!page->errorNotice() && !page->successNotice());
    QVERIFY(world.routes->updated().empty());
}

void TestLaborAccountingPage::datePickerOffersTheWorkDay()
{
    LaborPageWorld world;
    DesktopLaborAccountingPage *page = world.openTab(world.options());
    DesktopDatePickerOptions options = page->datePickerOptions();
    QCOMPARE(options.helpText, QStringLiteral("选择用工日期"));
    QCOMPARE(options.firstDate, QDate(2000, 1, 1));
    QCOMPARE(options.lastDate, QDate::currentDate());
    // With no day chosen the picker opens on today, which is also the last day it offers. Once a
    // day is chosen, the picker opens on that one.
    QCOMPARE(options.initialDate, std::optional<QDate>(QDate::currentDate()));
    page->chooseWorkDate(QDate(2026, 3, 7));
    QCOMPARE(page->datePickerOptions().initialDate, std::optional<QDate>(QDate(2026, 3, 7)));
    auto *input = world.find<DesktopDateInput>(QStringLiteral("labor-accounting-work-date-input"));
    QVERIFY(input);
    // The field shows the day with zeros filled in, so 7 March reads 2026-03-07.
    QCOMPARE(input->value(), QStringLiteral("2026-03-07"));
}

void TestLaborAccountingPage::latestProjectSearchWins()
{
    LaborPageWorld world;
    DesktopLaborAccountingPage *page = world.openTab(world.options());
    page->searchProjects(QString());
    // Started while the first search is still running, so its answer has to win whichever comes
    // back last. The blanks around the term must not keep it from matching.
    page->searchProjects(QStringLiteral(" 西区 "));
    QVERIFY(page->isSearchingProjects());
    QVERIFY(waitUntil([&] { return !page->isSearchingProjects(); }));
    // Leaves time for a late answer to the first search, which would otherwise arrive after the
    // checks and go unnoticed.
    QTest::qWait(50);
    QCOMPARE(page->projectResults().size(), 1);
    QCOMPARE(page->projectResults().front().projectName, QStringLiteral("西区仓库"));
    QVERIFY(!page->projectSearchFailed());

    world.routes->change([](LaborReportRoutesSeed &seed) {
        seed.replies["GET /erp/selector/project/options"] = {{"code", 500}, {"msg", "查询失败"}};
    });
    page->searchProjects(QStringLiteral("华东"));
    QVERIFY(waitUntil([&] { return !page->isSearchingProjects(); }));
    // A failed search empties the earlier results, so they cannot be taken for matches of the new
    // term. It is told apart from a search without matches by its own flag, and the form stays
    // open.
    QVERIFY(page->projectSearchFailed());
    QVERIFY(page->projectResults().isEmpty());
    QVERIFY(page->frame()->isShowingForm());
}

void TestLaborAccountingPage::dialogClosesAsked_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("submit");
    QTest::newRow("unchanged closes at once") << false << false;
    QTest::newRow("changed asks first") << true << false;
    QTest::newRow("submitted closes with true") << true << true;
}

void TestLaborAccountingPage::dialogClosesAsked()
{
    QFETCH(bool, changed);
    QFETCH(bool, submit);
    LaborPageWorld world;
    // Shared between the test and the dialog's completion; "done" tells that the dialog has closed
    // and "value" what it closed with.
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopLaborAccountingPage *page = world.openDialog(world.controller(), outcome);
    QVERIFY(page);
    DesktopModalDialog *dialog = page->dialogFrame();
    QCOMPARE(dialog->title(), QStringLiteral("新增用工核算"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确定"));
    if (changed) {
        // Typed through the cell, so the change counts as the user's own and the form has
        // something to lose.
        QTest::keyClicks(world.cell(QStringLiteral("name"), 0)->lineEdit(), QStringLiteral("Li"));
    }
    if (submit) {
        LaborPageWorld::fillValid(page);
        dialog->confirmButton()->click();
        // Confirming saves first and closes afterwards, so the dialog reports true once the report
        // has been created.
        QVERIFY(waitUntil([&] { return outcome->done; }));
        QCOMPARE(outcome->value, std::optional<bool>(true));
        QCOMPARE(world.routes->created().size(), std::size_t(1));
        return;
    }
    dialog->cancelButton()->click();
    if (changed) {
        // The question opens over the dialog, which has to stay open until it is answered. An
        // unchanged form skips this and closes at once.
        QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
        QVERIFY(!outcome->done);
        QCOMPARE(world.discardQuestion()->title(), QStringLiteral("放弃新增用工核算？"));
        world.discardQuestion()->confirmButton()->click();
    }
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // Cancelling gives false and not an empty value, with or without the question.
    QCOMPARE(outcome->value, std::optional<bool>(false));
}

// The class with Q_OBJECT is defined in this source and not in a header, so the moc output has to
// be included after it; without that the slots and the meta-object would not link.
APP_TEST_MAIN(TestLaborAccountingPage)
#include "test_labor_accounting_page.moc"
