/*
 * Renders the expense form in its dialog and tab variants and saves a picture of each state. Every
 * test opens a page in a page world, brings it into the wanted state through inputs or service
 * faults, waits for a visible sign of that state, and passes the page to saveExpenseFormScreen().
 * That helper holds the picture back until the layout fits, so a shot depends on conditions first
 * and on a short pause second.
 */
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/forms/desktop_form_field.h"

#include "features/expenses/expense_apply_page_world.h"
#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Every shown control stands whole inside its field: a shot taken before the layout settled shows a
// label over nothing.
bool expenseFieldsFit(QWidget *page)
{
    // The search goes through all levels below the page, and hidden fields or controls are skipped
    // because they may have no valid layout. A page without any field passes at once.
    for (DesktopFormField *field : page->findChildren<DesktopFormField *>()) {
        if (field->isVisible() && field->control()->isVisible() &&
            !field->rect().contains(field->control()->geometry())) {
            return false;
        }
    }
    return true;
}

// Returns false without writing a picture if the fields do not fit within the waiting time. The
// picture covers the whole window and not just the widget passed in.
bool saveExpenseFormScreen(QWidget *widget, const QString &name)
{
    if (!waitUntil([widget] { return expenseFieldsFit(widget); })) {
        return false;
    }
    // The event loop keeps running during this pause, so repaints still pending after the last
    // layout change get done.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

QList<DesktopPickedLocalFile> pickedFiles(const QTemporaryDir &folder, int count)
{
    QList<DesktopPickedLocalFile> picked;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("交通费凭证%1.pdf").arg(i + 1);
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("%PDF-1.4");
        // The 8 is the length of the "%PDF-1.4" written above and has to change with it. The file
        // closes at the end of each round, which puts its content on disk before anyone reads it.
        picked.append({file.fileName(), name, 8, DesktopPickedFileStatus::ready, std::nullopt});
    }
    return picked;
}

} // namespace

class TestExpenseApplyFormScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void dialog_data();
    void dialog();
    void tabs_data();
    void tabs();
    void projectPicker();
};

// The row name becomes part of the picture name, so it must be unique. Both refused rows go
// through the same steps and differ only in whether an invoice is required.
void TestExpenseApplyFormScreenshot::dialog_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("invoiceRequired");
    QTest::newRow("new") << "new" << true;
    QTest::newRow("refused") << "refused" << true;
    QTest::newRow("refused-av") << "refused" << false;
    QTest::newRow("uploading") << "uploading" << true;
    QTest::newRow("upload-failed") << "upload-failed" << true;
}

void TestExpenseApplyFormScreenshot::dialog()
{
    QFETCH(QString, state);
    QFETCH(bool, invoiceRequired);
    ExpenseApplyPageWorld world(ExpenseApplyWorld::sample(), QSize(1280, 1000));
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopExpenseApplyPage *page = world.openDialog(world.controller(invoiceRequired), outcome);
    QVERIFY(page);
    // The picked files live in this folder and vanish with it, so it is declared for the whole
    // test and not inside the upload branch.
    QTemporaryDir folder;
    if (state == "refused") {
        // The amount is the only input, so submitting is refused and the validation messages
        // appear in the picture.
        world.type(QStringLiteral("expense-actual-input"), QStringLiteral("12.5"));
        page->requestSubmit();
        QVERIFY(waitUntil([&] { return !page->validation().isValid(); }));
    } else if (state == "uploading" || state == "upload-failed") {
        ExpenseApplyPageWorld::chooseProject(page);
        world.type(QStringLiteral("expense-actual-input"), QStringLiteral("386.4"));
        page->chooseInvoiceStatus(ExpenseApplyPageWorld::option("issued", "已开"));
        if (state == "uploading") {
            // One delay for each of the two files. Three seconds leave time to take the picture
            // while both are still on their way, which is why this state has no wait of its own.
            world.fixture.service.fault("POST", "/resource/oss/upload", Fault::delay(3000).times(2));
        } else {
            world.files->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::Refused; });
        }
        page->addPickedFiles(pickedFiles(folder, 2));
        if (state == "upload-failed") {
            // The picture should show the refused files, so both uploads have to be over first.
            QVERIFY(waitUntil([&] { return !page->attachmentList()->isRunning(); }));
        }
    }
    const QString name = QStringLiteral("expense-apply-dialog-") +
                         QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png");
    QVERIFY(saveExpenseFormScreen(page, name));
}

void TestExpenseApplyFormScreenshot::tabs_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("edit") << "edit";
    QTest::newRow("resubmit") << "resubmit";
    QTest::newRow("load-failed") << "load-failed";
}

void TestExpenseApplyFormScreenshot::tabs()
{
    QFETCH(QString, state);
    ExpenseApplyPageWorld world(ExpenseApplyWorld::sample(), QSize(1180, 1100));
    DesktopExpenseApplyPageOptions options = world.options();
    // Both ways lead to record 6602, once through a resubmission and once through a plain edit id.
    if (state == "resubmit") {
        options.resubmit = std::make_shared<FakeFormResubmission>(QStringLiteral("6602"));
    } else {
        options.editBusinessId = QStringLiteral("6602");
    }
    if (state == "load-failed") {
        // The fault has to be registered before the tab opens, or the record could be read
        // successfully first.
        world.fixture.service.fault("GET", "/erp/reimbursement/6602",
                                    Fault::envelopeCode(500, "报销申请不存在"));
    }
    DesktopExpenseApplyPage *page = world.openTab(std::move(options));
    // A failed load never fills in the project, so each outcome waits for its own sign.
    if (state == "load-failed") {
        QVERIFY(waitUntil([&] { return page->editFailure().has_value(); }));
    } else {
        QVERIFY(waitUntil([&] { return page->project().has_value(); }));
    }
    QVERIFY(
        saveExpenseFormScreen(page, QStringLiteral("expense-apply-tab-") + state + QStringLiteral(".png")));
}

void TestExpenseApplyFormScreenshot::projectPicker()
{
    ExpenseApplyPageWorld world(ExpenseApplyWorld::sample(), QSize(1280, 1000));
    auto outcome = std::make_shared<Outcome<bool>>();
    DesktopExpenseApplyPage *page = world.openDialog(world.controller(), outcome);
    QVERIFY(page);
    page->openProjectPicker();
    DesktopPickerDialog *picker = nullptr;
    // The dialog may not exist on the first rounds, so the pointer is looked up again each time.
    // Waiting for entries as well avoids a picture of an empty list.
    QVERIFY(waitUntil([&] {
        picker = world.find<DesktopPickerDialog>(QStringLiteral("expense-project-picker"));
        return picker && !picker->isSearching() && !picker->entries().isEmpty();
    }));
    QVERIFY(saveExpenseFormScreen(page, QStringLiteral("expense-apply-project-picker.png")));
}

APP_TEST_MAIN(TestExpenseApplyFormScreenshot)
#include "test_expense_apply_form_screenshot.moc"
