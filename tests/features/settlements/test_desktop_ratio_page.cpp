/*
 * Operates the ratio page through its own widgets while a seeded local service answers its
 * requests. RatioPageKind hands the page's types, seed and list path to the shared
 * BaseDataServicePageWorld, which opens the page and gives access to its rows, dialogs and
 * recorded requests. Each test opens a new world before anything else, acts through row
 * operations, fields or buttons, and waits for the interface to settle before checking what is
 * shown or was sent. Screenshots are saved along the way, and a failed save fails the test.
 */
#include "features/settlements/ratios/desktop_ratio_controller.h"
#include "features/settlements/ratios/pages/desktop_ratio_page.h"
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_text_input.h"

#include "support/base_data_service_page_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

namespace {

struct RatioPageKind
{
    using Page = DesktopRatioPage;
    using Controller = DesktopRatioController;
    using Repository = DesktopRatioRepository;
    using Inputs = DesktopRatioPageInputs;
    using Export = DesktopRatioExport;
    // Ids 11 and 12 share a name and differ in code and value, so rows are addressed by id. Id 14
    // carries the unlabelled status "pending", which the list and edit tests rely on.
    static BaseDataRoutesSeed seed()
    {
        BaseDataRoutesSeed seed;
        seed.ratios = {
            ratioRecord(11, "PROJECT_BONUS_STANDARD", "项目奖金比例", 0.05, "enabled", "常规项目"),
            ratioRecord(12, "PROJECT_BONUS_KEY", "项目奖金比例", 0.08, "enabled", "重点项目"),
            ratioRecord(13, "ALLOCATED_EXPENSE_RATE", "待摊费用比例", 0.03, "enabled", "管理费用分摊"),
            ratioRecord(14, "OLD_RATE", "旧比例", 0.1, "pending", "")};
        return seed;
    }
    static constexpr const char *listPath = "/erp/base/ratio/list";
};

using RatioPageWorld = BaseDataServicePageWorld<RatioPageKind>;

// Keeps the event loop running for 80 ms so that pending layout and painting can finish, then
// captures the whole top-level window rather than just the given widget.
bool saveRatioScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// The ratio parameters page over the local base-data routes: its columns, the form's value and status
// controls, a refused value, the edit's fresh read and the detail.
class TestDesktopRatioPage final : public QObject
{
    Q_OBJECT

private slots:
    void listShowsTheRatios();
    void formTakesAValueOfFourPlaces();
    void editReadsTheRatioAgain();
    void detailShowsTheRatio();
};

void TestDesktopRatioPage::listShowsTheRatios()
{
    RatioPageWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.columnKeys(),
             (QStringList{"ratioCode", "ratioName", "ratioValue", "status", "remark", "actions"}));
    // Takes the first five cells, leaving out the actions column. The stored 0.05 is shown with
    // four places and "enabled" by its label.
    QCOMPARE(world.cellsOf(QStringLiteral("11")).mid(0, 5),
             (QStringList{"PROJECT_BONUS_STANDARD", "项目奖金比例", "0.0500", "启用", "常规项目"}));
    // An unknown status shows as itself.
    QCOMPARE(world.cellsOf(QStringLiteral("14")).at(3), QStringLiteral("pending"));
    QVERIFY(saveRatioScreen(world.page.get(), QStringLiteral("ratio-list.png")));
}

void TestDesktopRatioPage::formTakesAValueOfFourPlaces()
{
    RatioPageWorld world;
    QVERIFY(world.open());
    DesktopModalDialog *form = world.openCreateForm();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("新增比例参数"));
    auto *fields = world.fields<DesktopBaseDataFieldForm>();
    QVERIFY(fields);
    DesktopNumberStepper *value = fields->stepper(QStringLiteral("ratioValue"));
    QVERIFY(value);
    // A new form starts at 0.0500, and one step adds 0.01, giving 0.0600 with the four places
    // kept.
    QCOMPARE(value->text(), QStringLiteral("0.0500"));
    QCOMPARE(value->increaseButton()->toolTip(), QStringLiteral("增加比例值"));
    QCOMPARE(value->decreaseButton()->toolTip(), QStringLiteral("减少比例值"));
    value->step(1);
    QCOMPARE(value->text(), QStringLiteral("0.0600"));
    fields->textInput(QStringLiteral("ratioCode"))->setText(QStringLiteral("NEW_RATE"));
    fields->textInput(QStringLiteral("ratioName"))->setText(QStringLiteral("新比例"));
    QVERIFY(fields->radios(QStringLiteral("status")));
    // Five places: the field says what it takes and "确定" waits.
    value->input()->setText(QStringLiteral("0.12345"));
    // The text was set from code, so the test emits changed itself to tell the form about it.
    emit value->changed(value->text());
    // Polls instead of checking at once, since the button may only change state after further
    // events are processed.
    QVERIFY(waitUntil([&] { return !form->confirmButton()->isEnabled(); }));
    QCOMPARE(fields->field(QStringLiteral("ratioValue"))->error(),
             QStringLiteral("请输入非负数，最多四位小数"));
    QVERIFY(saveRatioScreen(world.page.get(), QStringLiteral("ratio-form-refused-value.png")));
    // A corrected value must both enable the button again and clear the error, so the refusal does
    // not stick.
    value->input()->setText(QStringLiteral("0.1234"));
    emit value->changed(value->text());
    QVERIFY(waitUntil([&] { return form->confirmButton()->isEnabled(); }));
    QCOMPARE(fields->field(QStringLiteral("ratioValue"))->error(), QString());
    // click() does nothing on a disabled button, so the wait above has to come first.
    form->confirmButton()->click();
    QVERIFY(world.idle());
    // The dialog closing shows that the save was accepted; the request body is read only after
    // that.
    QVERIFY(waitUntil([&] { return !world.dialogShown(QStringLiteral("desktop-ratio-form-dialog")); }));
    const nlohmann::ordered_json body = world.lastBody("POST", "/erp/base/ratio");
    QCOMPARE(body["ratioCode"].get<std::string>(), std::string("NEW_RATE"));
    // Reading it as a double also checks the type, because the JSON library throws if the value
    // was sent as text.
    QCOMPARE(body["ratioValue"].get<double>(), 0.1234);
    // The test never touches the status, so this is the form's default.
    QCOMPARE(body["status"].get<std::string>(), std::string("enabled"));
}

void TestDesktopRatioPage::editReadsTheRatioAgain()
{
    RatioPageWorld world;
    QVERIFY(world.open());
    // Counted before the edit, so that requests made while opening the page cannot pass for the
    // fresh read. The check below asks for an increase, not a fixed number.
    const std::size_t before = world.fixture.service.requestCount("GET", "/erp/base/ratio/14");
    QVERIFY(world.runOperation(QStringLiteral("14"), QStringLiteral("编辑")));
    DesktopModalDialog *form = world.formDialog();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("编辑比例参数"));
    QVERIFY(world.fixture.service.requestCount("GET", "/erp/base/ratio/14") > before);
    auto *fields = world.fields<DesktopBaseDataFieldForm>();
    QCOMPARE(fields->stepper(QStringLiteral("ratioValue"))->text(), QStringLiteral("0.1000"));
    // The unknown stored status is a choice of its own, chosen.
    DesktopOptionRadios *status = fields->radios(QStringLiteral("status"));
    QVERIFY(status);
    // Opening the form must not swap the stored status for one of the known ones.
    QCOMPARE(fields->values().value(QStringLiteral("status")), QStringLiteral("pending"));
}

void TestDesktopRatioPage::detailShowsTheRatio()
{
    RatioPageWorld world;
    QVERIFY(world.open());
    QVERIFY(world.runOperation(QStringLiteral("11"), QStringLiteral("查看")));
    QVERIFY(world.idle());
    // Filled in by the polling lambda, which captures it by reference; the checks below use it
    // only once it is set.
    QWidget *detail = nullptr;
    QVERIFY(waitUntil([&] {
        for (QWidget *shown : world.root()->findChildren<QWidget *>()) {
            // Matches by class name and skips hidden widgets, so a dialog that exists but is not
            // on screen does not count.
            if (shown->inherits("DesktopDetailDialog") && shown->isVisible()) {
                detail = shown;
            }
        }
        return detail != nullptr;
    }));
    // The value with its four places, in the read-only stepper.
    QVERIFY2(waitUntil([&] { return RatioPageWorld::labels(detail).contains(QStringLiteral("0.0500")); }),
             qPrintable(RatioPageWorld::labels(detail).join(QLatin1Char('|'))));
    QVERIFY(saveRatioScreen(world.page.get(), QStringLiteral("ratio-detail.png")));
}

// Widgets need a full GUI application, so this test cannot use the guiless main.
APP_TEST_MAIN(TestDesktopRatioPage)
#include "test_desktop_ratio_page.moc"
