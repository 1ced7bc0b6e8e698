/*
 * Opens the cost entry types page in a test world and saves two pictures of it: the page with one
 * row toggled, and its form dialog after a value it refuses. Each test builds its own world and
 * checks or waits for the state it wants to show before saving, because the page and its dialog
 * change asynchronously.
 */
#include "cost_entry_type_page_world.h"
#include "features/cost_entries/types/pages/desktop_cost_entry_type_form_fields.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveTypesScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The cost entry types page and its form dialog as users meet them.
class TestCostEntryTypesScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void typesPage();
    void formDialog();
};

void TestCostEntryTypesScreenshot::typesPage()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("802"));
    // Counted after the toggle, so no picture is saved unless the table holds exactly eight rows.
    QCOMPARE(world.rowIds().size(), 8);
    QVERIFY(saveTypesScreen(world.page.get(), QStringLiteral("cost-entry-types")));
}

void TestCostEntryTypesScreenshot::formDialog()
{
    CostEntryTypePageWorld world;
    QVERIFY(world.open());
    world.page->openForm(QStringLiteral("805"));
    // Being visible is not enough: text typed before the record's values arrive could be
    // overwritten by them.
    QVERIFY(waitUntil([&] {
        auto *fields =
            world.find<DesktopBaseDataFieldForm>(QStringLiteral("desktop-cost-entry-type-form-fields"));
        return fields && fields->isFilled() && fields->isVisible();
    }));
    auto *fields =
        world.find<DesktopBaseDataFieldForm>(QStringLiteral("desktop-cost-entry-type-form-fields"));
    // "abc" is no number, so confirming brings up the dialog's failure text instead of closing it.
    fields->textInput("sort-order")->setText(QStringLiteral("abc"));
    world.find<DesktopModalDialog>(QStringLiteral("desktop-cost-entry-type-form-dialog"))
        ->confirmButton()
        ->click();
    QVERIFY(waitUntil([&] {
        const auto *failure =
            world.find<QLabel>(QStringLiteral("desktop-cost-entry-type-form-dialog-failure"));
        return failure && failure->isVisible();
    }));
    QVERIFY(saveTypesScreen(world.page.get(), QStringLiteral("cost-entry-type-form")));
}

APP_TEST_MAIN(TestCostEntryTypesScreenshot)
#include "test_cost_entry_types_screenshot.moc"
