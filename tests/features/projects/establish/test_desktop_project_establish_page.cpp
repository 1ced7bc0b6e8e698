/*
 * Drives the project form against the service held by ApiFixture, both as the dialog opened by
 * showDesktopProjectEstablishDialog and as a page built straight into the test window. A test
 * makes a controller, waits until the page and its loads have settled, types or sets values, and
 * then compares the page's errors with the bodies that the routes recorded. Dialog tests learn the
 * end through a recorded outcome, tab tests through the onSubmitted callback. On the way out the
 * page or dialog has to end first, then the controller is disposed and deleted. The screens tests
 * follow the same path and save pictures of the window.
 */
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/establish/av_desktop_project_establish_controller.h"
#include "features/projects/establish/desktop_project_establish_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "service/fault.h"
#include "service/file_routes.h"
#include "service/project_form_routes.h"
#include "support/api_fixture.h"
#include "support/fake_form_resubmission.h"
#include "support/kept_widgets.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

namespace {

// Gives null until the dialog has put its page somewhere below the window, so the tests use it as
// a wait condition before they keep the pointer.
DesktopProjectEstablishPage *pageIn(QWidget *window)
{
    return window->findChild<DesktopProjectEstablishPage *>();
}

// Gives null while no question is open, so tests can wait for it to appear and also to go away.
// The flush runs pending deletions for any object of this thread, so a pointer to a closed dialog
// must not be kept across a call.
DesktopModalDialog *discardQuestion(QWidget *window)
{
    // Closed dialogs go away with deleteLater, which a plain processEvents leaves pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window->findChild<DesktopModalDialog *>(QStringLiteral("desktop-form-discard-dialog"));
}

// Cancels the dialog, answers the discard question, and waits for the dialog's end.
bool cancelAndDiscard(DesktopProjectEstablishPage *page, const std::shared_ptr<Outcome<bool>> &outcome)
{
    // The page belongs to the dialog that is about to close, so the window is read from it first
    // and the page is not touched after the click.
    QWidget *window = page->window();
    page->dialogFrame()->cancelButton()->click();
    // The condition is polled: a turn that finds the question confirms it, and the wait ends when
    // the outcome is done. A dialog that closes without asking also ends the wait, so callers need
    // not know whether the form counts as changed.
    return waitUntil([&] {
        if (DesktopModalDialog *question = discardQuestion(window)) {
            question->confirmButton()->click();
        }
        return outcome->done;
    });
}

} // namespace

// QTest runs init and cleanup around each slot and each data row, so a test starts with its own
// service, window and folder. Faults set on the service and requests recorded by the routes
// therefore do not reach the next test.
class TestDesktopProjectEstablishPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createDialogShowsEveryValidationText();
    void createDialogUploadsAndSaves();
    void keepsOnlyFiveAttachments();
    void changedDialogAsksBeforeDiscarding();
    void editTabSavesAndKeepsTheManager();
    void unreadableStoredValuesStartEmpty();
    void resubmissionShowsTheFieldErrors();
    void screensOfTheForm();
    void screensOfTheAvForm_data();
    void screensOfTheAvForm();
    void screensOfTheFormAtWork();
    void screensOfAFailedLoad_data();
    void screensOfAFailedLoad();
    void screensOfTheAvFormAtWork();

private:
    // The written text is 7 bytes long, the size that the ready files in these tests report.
    QString writeFile(const QString &name);
    // The caller owns the returned controller and has to dispose and delete it; null means the
    // sign-in failed.
    AvDesktopProjectEstablishController *signInToAv(bool editing);
    void shootAnUpload(DesktopProjectEstablishController *controller, const QString &name);
    void shootAFailedEditDialog(DesktopProjectEstablishController *controller, const QString &projectId,
                                const QString &name);

    std::unique_ptr<ApiFixture> m_fixture;
    // Shared with the installed project routes: created() and updated() give the request bodies
    // they received, and change() alters the stored projects.
    std::shared_ptr<ProjectFormRoutesState> m_routes;
    // Counts the uploads that reached the service, which shows that a refused file was not sent.
    std::shared_ptr<FileRoutesState> m_files;
    // Parent of the pages and dialogs, and the widget that the screen pictures are taken of. It
    // has no layout, so a page put into it directly needs its own size.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Installs the routes before signing in and shows the window last, so a test body can open a form
// at once. A check that fails here makes QTest skip the test function.
void TestDesktopProjectEstablishPage::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    m_routes = installProjectFormRoutes(m_fixture->service);
    FileSeed files;
    // The edit test expects project 501 to come with this id as its one attachment and to send it
    // back as "f1".
    files.files = {{"f1", "合同.pdf"}};
    m_files = installFileRoutes(m_fixture->service, files);
    QVERIFY(m_fixture->signIn());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 900);
    m_window->show();
    m_dir = std::make_unique<QTemporaryDir>();
}

// Also runs after a failed test, when a dialog may still be open. The window goes first and the
// pending deletions are carried out while the client in the fixture still exists; the other order
// would let widgets outlive the client that their controllers work with.
void TestDesktopProjectEstablishPage::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_fixture.reset();
}

QString TestDesktopProjectEstablishPage::writeFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("content");
    return path;
}

// Submits twice without success: first the untouched form, where fields are missing, then one with
// values that are present but wrong. Neither may create a project.
void TestDesktopProjectEstablishPage::createDialogShowsEveryValidationText()
{
    // With the profile read failing there is no signed-in user to fill in as default manager,
    // which is what makes the missing-manager message appear below.
    m_fixture->service.fault("GET", "/system/user/profile", Fault::envelopeCode(500, "用户服务不可用"));
    auto *controller = new DesktopProjectEstablishController(m_fixture->client.get());
    // done turns true when the dialog has ended; value is then true after a save and false after a
    // discard.
    auto outcome = std::make_shared<Outcome<bool>>();
    auto runner = recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller), outcome);
    QVERIFY(waitUntil([&] { return pageIn(m_window.get()) && !controller->isLoadingClientOptions(); }));
    DesktopProjectEstablishPage *page = pageIn(m_window.get());
    QCOMPARE(page->dialogFrame()->objectName(), QStringLiteral("desktop-project-establish-dialog"));
    // A new form starts with today as its establish date. That is why establishDate is missing
    // from the expected errors further down.
    QCOMPARE(DesktopProjectEstablishPage::dateText(
                 page->dateOf(DesktopProjectEstablishPage::DateField::establish)),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Submitting before the profile read has failed would leave open whether the manager is
    // missing or still on its way.
    QVERIFY(waitUntil([&] { return controller->currentUserError().has_value(); }));
    page->requestSubmit();
    QVERIFY(
        waitUntil([&] { return page->fieldError(DesktopProjectEstablishField::projectName).has_value(); }));
    const QList<QPair<DesktopProjectEstablishField, QString>> expected = {
        {DesktopProjectEstablishField::projectName, "请填写项目名称"},
        {DesktopProjectEstablishField::client, "请选择客户名称"},
        {DesktopProjectEstablishField::clientPrincipal, "请填写客户负责人"},
        {DesktopProjectEstablishField::projectManager, "请选择项目负责人"},
        {DesktopProjectEstablishField::entryDate, "请选择进场时间"},
        {DesktopProjectEstablishField::exitDate, "请选择撤场时间"},
        {DesktopProjectEstablishField::initialProjectAmount, "请填写初始立项金额"},
        {DesktopProjectEstablishField::attachment, "请上传附件"},
    };
    for (const auto &entry : expected) {
        QCOMPARE(page->fieldError(entry.first), std::optional<QString>(entry.second));
    }
    QVERIFY(!page->fieldError(DesktopProjectEstablishField::establishDate));
    // Typing into a refused field takes only its error away and rebuilds none of the form's controls.
    auto *name = m_window->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-name-input"));
    // The cast relies on the input sitting directly inside its form field; a wrapper between them
    // would give null, which the next check catches.
    auto *nameField = qobject_cast<DesktopFormField *>(name->parentWidget());
    QVERIFY(nameField);
    QCOMPARE(nameField->error(), QStringLiteral("请填写项目名称"));
    {
        // Counts the widgets below the page that are deleted while the block runs. The braces end
        // the watch before the second submit.
        const KeptWidgets kept(page);
        name->setFocus();
        QTest::keyClicks(name->lineEdit(), QStringLiteral("Tower"));
        QCOMPARE(kept.deleted(), qsizetype(0));
    }
    QCOMPARE(name->text(), QStringLiteral("Tower"));
    QVERIFY(!page->fieldError(DesktopProjectEstablishField::projectName));
    QCOMPARE(nameField->error(), QString());
    QCOMPARE(page->fieldError(DesktopProjectEstablishField::clientPrincipal),
             std::optional<QString>("请填写客户负责人"));
    // Yesterday lies before the establish date of today, so the entry date moves from missing to
    // out of order.
    page->setDate(DesktopProjectEstablishPage::DateField::entry, QDate::currentDate().addDays(-1));
    auto *amount = m_window->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-amount-input"));
    QTest::keyClicks(amount->lineEdit(), QStringLiteral("inf"));
    page->requestSubmit();
    // The first submit already put an error on this field, so the wait compares the text; checking
    // for just any error could end on the old one.
    QVERIFY(waitUntil([&] {
        return page->fieldError(DesktopProjectEstablishField::entryDate) ==
               std::optional<QString>("进场时间不能早于立项日期");
    }));
    QCOMPARE(page->fieldError(DesktopProjectEstablishField::initialProjectAmount),
             std::optional<QString>("初始立项金额格式不正确"));
    QCOMPARE(m_routes->created().size(), 0u);
    // The typed name makes the form a changed one, so cancelling asks before it closes.
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return discardQuestion(m_window.get()) != nullptr; }));
    discardQuestion(m_window.get())->confirmButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(false));
    // The dialog leaves the controller to whoever made it, so the test disposes and deletes it
    // once the outcome is done.
    controller->dispose();
    delete controller;
}

// Fills in a complete form, is refused once because of an oversize attachment, removes that file
// and saves. The second submit needs no other change, which shows that the refusal kept the
// entered values.
void TestDesktopProjectEstablishPage::createDialogUploadsAndSaves()
{
    auto *controller = new DesktopProjectEstablishController(m_fixture->client.get());
    auto outcome = std::make_shared<Outcome<bool>>();
    auto runner = recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller), outcome);
    QVERIFY(waitUntil([&] { return pageIn(m_window.get()) && !controller->clientOptions().isEmpty(); }));
    DesktopProjectEstablishPage *page = pageIn(m_window.get());
    auto *manager = m_window->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-manager-input"));
    // The default manager comes from the signed-in user and may arrive after the page is shown, so
    // the text is waited for rather than compared at once.
    QVERIFY(waitUntil([&] { return manager->text() == QStringLiteral("管理员"); }));
    QVERIFY(m_window->findChild<DesktopButton *>(QStringLiteral("desktop-project-manager-pick")));

    QTest::keyClicks(
        m_window->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-name-input"))->lineEdit(),
        QStringLiteral("P1"));
    // Typed as one key press carrying the text: the key table of keyClicks knows no Chinese.
    QTest::sendKeyEvent(
        QTest::Click,
        m_window->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-client-principal-input"))
            ->lineEdit(),
        Qt::Key_unknown, QStringLiteral("王经理"), Qt::NoModifier);
    QTest::keyClicks(
        m_window->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-amount-input"))->lineEdit(),
        QStringLiteral("100"));
    // Client and dates are set through the page's own methods, without opening a picker. Entry
    // falls on the establish date, which the order rule allows.
    page->chooseClient(controller->clientOptions().first());
    const QDate today = QDate::currentDate();
    page->setDate(DesktopProjectEstablishPage::DateField::entry, today);
    page->setDate(DesktopProjectEstablishPage::DateField::exit, today.addDays(30));

    // The picked record itself carries the size of 26,214,400 bytes and the over-limit status,
    // while the file on disk holds 7 bytes. The page thus goes by the status it is handed.
    DesktopPickedLocalFile big{writeFile(QStringLiteral("big.bin")), QStringLiteral("big.bin"),
                               25 * 1024 * 1024, DesktopPickedFileStatus::overLimit,
                               QStringLiteral("文件大小超过 20MB 限制")};
    DesktopPickedLocalFile small{writeFile(QStringLiteral("a.pdf")), QStringLiteral("a.pdf"), 7,
                                 DesktopPickedFileStatus::ready, std::nullopt};
    // The order fixes the positions used below: the small file is attachment 0 and the big one
    // attachment 1.
    page->addPickedFiles({small, big});
    QVERIFY(waitUntil(
        [&] { return page->attachments().first().status == DesktopProjectAttachmentStatus::success; }));
    QCOMPARE(page->attachments().at(1).status, DesktopProjectAttachmentStatus::overLimit);
    // The small file is done, but the oversize one stays in the list without reaching success.
    // That holds back the whole submit with an error on the form, not on a field.
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->formError().has_value(); }));
    QCOMPARE(page->formError(), std::optional<QString>("请等待附件上传完成"));
    // Removal goes by the attachment's id, so it does not depend on the position staying the same.
    page->removeAttachment(page->attachments().at(1).id);
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(true));
    // Two submits were requested and one project was created, so the refused one sent nothing.
    QCOMPARE(m_routes->created().size(), 1u);
    QCOMPARE(m_routes->created().front().at("projectName").get<std::string>(), std::string("P1"));
    // One upload for two picked files: the oversize file did not go to the service.
    QCOMPARE(m_files->uploads().size(), 1u);
    controller->dispose();
    delete controller;
}

// Adds 3 files and then 4 more. Room for 5 - 3 = 2 is left, so the second batch is cut to its
// first two, and the message counts that batch rather than the whole list.
void TestDesktopProjectEstablishPage::keepsOnlyFiveAttachments()
{
    DesktopProjectEstablishPageOptions options;
    // Replaces the uploader with one that finishes at once without the service. The inner lambda
    // captures nothing, so its coroutine does not depend on the closure object, which is gone when
    // the statement ends.
    options.controller = new DesktopProjectEstablishController(m_fixture->client.get(), [](UploadResult) {
        return []() -> QCoro::Task<OssUploadResult> {
            co_return OssUploadResult{QStringLiteral("x"), {}, {}};
        }();
    });
    QPointer<DesktopProjectEstablishController> controller = options.controller;
    auto *page = new DesktopProjectEstablishPage(options, m_window.get());
    QList<DesktopPickedLocalFile> three;
    // Over-limit entries take up places in the list without being uploaded, so nothing has to
    // exist at these paths.
    for (int i = 0; i < 3; ++i) {
        three.append({QStringLiteral("/tmp/p%1").arg(i), QStringLiteral("p%1").arg(i), 1,
                      DesktopPickedFileStatus::overLimit, QStringLiteral("文件大小超过 20MB 限制")});
    }
    page->addPickedFiles(three);
    QList<DesktopPickedLocalFile> four;
    // Goes on from index 3, so the names p3 to p6 do not repeat any of the first batch.
    for (int i = 3; i < 7; ++i) {
        four.append({QStringLiteral("/tmp/p%1").arg(i), QStringLiteral("p%1").arg(i), 1,
                     DesktopPickedFileStatus::overLimit, QStringLiteral("文件大小超过 20MB 限制")});
    }
    page->addPickedFiles(four);
    QCOMPARE(page->attachments().size(), 5);
    QCOMPARE(page->formError(), std::optional<QString>("最多上传 5 个附件，已保留前 2 个文件"));
    // The page does not delete the controller it was given, so the controller can be disposed
    // after it; the reverse order would leave the page with a dangling pointer.
    delete page;
    controller->dispose();
    delete controller;
}

// Cancels a changed dialog twice and gives the question both answers: keeping the form must leave
// the outcome open, and discarding must end it with false.
void TestDesktopProjectEstablishPage::changedDialogAsksBeforeDiscarding()
{
    auto *controller = new DesktopProjectEstablishController(m_fixture->client.get());
    auto outcome = std::make_shared<Outcome<bool>>();
    auto runner = recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller), outcome);
    QVERIFY(waitUntil([&] { return pageIn(m_window.get()) != nullptr; }));
    DesktopProjectEstablishPage *page = pageIn(m_window.get());
    QTest::keyClicks(
        m_window->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-name-input"))->lineEdit(),
        QStringLiteral("a"));
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return discardQuestion(m_window.get()) != nullptr; }));
    QCOMPARE(discardQuestion(m_window.get())->findChild<QWidget *>() != nullptr, true);
    // This is the question's own cancel button, which means keep editing; the dialog's cancel
    // button is the one that brought the question up.
    discardQuestion(m_window.get())->cancelButton()->click();
    QVERIFY(waitUntil([&] { return discardQuestion(m_window.get()) == nullptr; }));
    // The close request resumes on a later turn of the event loop.
    QTest::qWait(100);
    QVERIFY(!outcome->done);
    // A second cancel has to ask again. The earlier answer must neither count as consent nor block
    // later close requests.
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return discardQuestion(m_window.get()) != nullptr; }));
    discardQuestion(m_window.get())->confirmButton()->click();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(outcome->value, std::optional<bool>(false));
    controller->dispose();
    delete controller;
}

// Opens project 501 as a tab and saves it without touching a field, so the body sent shows what a
// plain load and save does to stored values.
void TestDesktopProjectEstablishPage::editTabSavesAndKeepsTheManager()
{
    DesktopProjectEstablishPageOptions options;
    // The callback writes to this local by reference, so the page is deleted below before the
    // function returns.
    int submitted = 0;
    options.projectId = QStringLiteral("501");
    options.onSubmitted = [&submitted] { ++submitted; };
    options.controller = new DesktopProjectEstablishController(m_fixture->client.get());
    QPointer<DesktopProjectEstablishController> controller = options.controller;
    auto *page = new DesktopProjectEstablishPage(options, m_window.get());
    page->resize(1000, 800);
    page->show();
    QVERIFY(waitUntil([&] { return !page->isLoadingEditData(); }));
    QVERIFY(!page->formError());
    // The new dialog has this button; in an edit the manager is shown but cannot be picked again.
    QVERIFY(!page->findChild<DesktopButton *>(QStringLiteral("desktop-project-manager-pick")));
    auto *bar = page->findChild<DesktopFormActionBar *>(QStringLiteral("desktop-project-action-bar"));
    QCOMPARE(bar->submitButton()->text(), QStringLiteral("保存项目立项"));
    QCOMPARE(page->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-manager-input"))->text(),
             QStringLiteral("李工"));
    QCOMPARE(page->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-amount-input"))->text(),
             QStringLiteral("100.00"));
    QCOMPARE(page->attachments().size(), 1);
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return submitted == 1; }));
    QCOMPARE(page->formSuccess(), std::optional<QString>("项目立项已更新"));
    const auto body = m_routes->updated().front();
    QCOMPARE(body.at("projectManagerName").get<std::string>(), std::string("李工"));
    // The form works with whole dates, yet the stored time of 08:30 is still in the body: an
    // untouched date goes back as it was read and is not cut to midnight.
    QCOMPARE(body.at("entryDate").get<std::string>(), std::string("2024-05-02T08:30:00.000"));
    QCOMPARE(body.at("attachmentUrl").get<std::string>(), std::string("f1"));
    delete page;
    controller->dispose();
    delete controller;
}

// Opens the form for a resubmission, has a bad amount refused and then sends a good one. The
// refused try must leave no trace in the snapshots or in the updates.
void TestDesktopProjectEstablishPage::resubmissionShowsTheFieldErrors()
{
    // The project id comes with the resubmission, and options.projectId stays unset. The test
    // shares ownership so that it can still read the snapshots.
    auto resubmission = std::make_shared<FakeFormResubmission>(QStringLiteral("501"));
    DesktopProjectEstablishPageOptions options;
    int submitted = 0;
    options.resubmit = resubmission;
    options.onSubmitted = [&submitted] { ++submitted; };
    options.controller = new DesktopProjectEstablishController(m_fixture->client.get());
    QPointer<DesktopProjectEstablishController> controller = options.controller;
    auto *page = new DesktopProjectEstablishPage(options, m_window.get());
    QVERIFY(waitUntil([&] { return !page->isLoadingEditData(); }));
    auto *amount = page->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-amount-input"));
    // Typed over the stored amount, as a user replaces it.
    amount->lineEdit()->selectAll();
    QTest::keyClicks(amount->lineEdit(), QStringLiteral("abc"));
    page->requestSubmit();
    QVERIFY(waitUntil(
        [&] { return page->fieldError(DesktopProjectEstablishField::initialProjectAmount).has_value(); }));
    QCOMPARE(page->fieldError(DesktopProjectEstablishField::initialProjectAmount),
             std::optional<QString>("初始立项金额格式不正确"));
    // A wrong value is reported at its field, and the message above the form stays empty.
    QVERIFY(!page->formError());
    QCOMPARE(resubmission->snapshots.size(), 0);
    QCOMPARE(m_routes->updated().size(), 0u);

    // Without the selection the new digits would be added to "abc" and the amount refused again.
    amount->lineEdit()->selectAll();
    QTest::keyClicks(amount->lineEdit(), QStringLiteral("10004.00"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return submitted == 1; }));
    QCOMPARE(page->formSuccess(), std::optional<QString>("项目立项已重新提交"));
    QVERIFY(!page->fieldError(DesktopProjectEstablishField::initialProjectAmount));
    // The amount travels as a JSON floating-point number, so the typed 10004.00 is written as
    // 10004.0; an integer would give 10004 and a string would show quotes.
    QCOMPARE(QString::fromStdString(m_routes->updated().front().at("initialProjectAmount").dump()),
             QStringLiteral("10004.0"));
    delete page;
    controller->dispose();
    delete controller;
}

// Loads a project whose amount cannot be read as a number and whose entry date is missing. Both
// fields start blank, so saving is refused until the user fills them in and no made-up value
// replaces the stored one.
void TestDesktopProjectEstablishPage::unreadableStoredValuesStartEmpty()
{
    // The stored project is changed before the page is built, because the page starts reading it
    // when it is made.
    m_routes->change([](ProjectFormSeed &seed) {
        seed.erpProjects["501"]["initialProjectAmount"] = "12,5";
        seed.erpProjects["501"].erase("entryDate");
    });
    DesktopProjectEstablishPageOptions options;
    options.projectId = QStringLiteral("501");
    options.controller = new DesktopProjectEstablishController(m_fixture->client.get());
    QPointer<DesktopProjectEstablishController> controller = options.controller;
    auto *page = new DesktopProjectEstablishPage(options, m_window.get());
    QVERIFY(waitUntil([&] { return !page->isLoadingEditData(); }));
    QCOMPARE(page->findChild<DesktopTextInput *>(QStringLiteral("desktop-project-amount-input"))->text(),
             QString());
    QVERIFY(!page->dateOf(DesktopProjectEstablishPage::DateField::entry));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->fieldError(DesktopProjectEstablishField::entryDate).has_value(); }));
    // The stored "12,5" was not carried into the input, so the message is the one for an empty
    // amount and not the one for a wrong format.
    QCOMPARE(page->fieldError(DesktopProjectEstablishField::initialProjectAmount),
             std::optional<QString>("请填写初始立项金额"));
    QCOMPARE(m_routes->updated().size(), 0u);
    delete page;
    controller->dispose();
    delete controller;
}

// The form as users meet it, for a look before a change lands: new, refused with every message, and
// the edit tab of a stored project.
void TestDesktopProjectEstablishPage::screensOfTheForm()
{
    auto *controller = new DesktopProjectEstablishController(m_fixture->client.get());
    auto outcome = std::make_shared<Outcome<bool>>();
    auto runner = recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller), outcome);
    QVERIFY(waitUntil([&] { return pageIn(m_window.get()) && !controller->isLoadingClientOptions(); }));
    DesktopProjectEstablishPage *page = pageIn(m_window.get());
    // Lets the event loop lay out and paint the form before the picture is taken.
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(m_window.get(), QStringLiteral("project-form-new.png")));
    page->requestSubmit();
    QVERIFY(
        waitUntil([&] { return page->fieldError(DesktopProjectEstablishField::projectName).has_value(); }));
    QVERIFY(saveScreenArtifact(m_window.get(), QStringLiteral("project-form-new-refused.png")));
    QVERIFY(cancelAndDiscard(page, outcome));
    controller->dispose();
    delete controller;

    // The dialog has ended by now, so the window is free for the edit page.
    DesktopProjectEstablishPageOptions options;
    options.projectId = QStringLiteral("501");
    options.controller = new DesktopProjectEstablishController(m_fixture->client.get());
    QPointer<DesktopProjectEstablishController> editing = options.controller;
    auto *edit = new DesktopProjectEstablishPage(options, m_window.get());
    // Same size as the window, since the picture is taken of the window and no layout stretches
    // the page.
    edit->resize(1280, 900);
    edit->show();
    QVERIFY(waitUntil([&] { return !edit->isLoadingEditData(); }));
    QVERIFY(!edit->formError());
    QVERIFY(saveScreenArtifact(m_window.get(), QStringLiteral("project-form-edit.png")));
    delete edit;
    editing->dispose();
    delete editing;
}

// An empty project id stands for a new project; the test derives the sign-in, the transport and
// the dialog's id from it.
void TestDesktopProjectEstablishPage::screensOfTheAvForm_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("name");
    QTest::newRow("new") << QString() << "project-form-av-new.png";
    QTest::newRow("edit") << QStringLiteral("700") << "project-form-av-edit.png";
}

void TestDesktopProjectEstablishPage::screensOfTheAvForm()
{
    QFETCH(QString, projectId);
    QFETCH(QString, name);
    const bool editing = !projectId.isEmpty();
    AvDesktopProjectEstablishController *controller = signInToAv(editing);
    QVERIFY(controller);
    auto outcome = std::make_shared<Outcome<bool>>();
    // Without an id the dialog opens a blank form, so the empty text has to become nullopt and
    // must not be passed on as an id.
    const std::optional<QString> id = editing ? std::optional<QString>(projectId) : std::nullopt;
    auto runner =
        recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller, id), outcome);
    // Looks the page up again on each poll and waits for the options as well as the edit data,
    // because either may finish last.
    QVERIFY(waitUntil([&] {
        DesktopProjectEstablishPage *page = pageIn(m_window.get());
        return page && !controller->isLoadingClientOptions() && !page->isLoadingEditData();
    }));
    DesktopProjectEstablishPage *page = pageIn(m_window.get());
    // Prints the page's own message on failure, which tells a refused load from other causes.
    QVERIFY2(!page->formError(), qPrintable(page->formError().value_or(QString())));
    QVERIFY(!controller->clientOptionsError());
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(m_window.get(), name));
    QVERIFY(cancelAndDiscard(page, outcome));
    controller->dispose();
    delete controller;
}

// Signs in to the av domain and makes the av controller, for a new project or an edit.
AvDesktopProjectEstablishController *TestDesktopProjectEstablishPage::signInToAv(bool editing)
{
    if (!m_fixture->signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av)) {
        return nullptr;
    }
    auto requester = std::make_shared<ApiClientAvFormRequester>(*m_fixture->client);
    // Built after the sign-in above, so the scope read here belongs to that sign-in and not to the
    // one from init.
    auto session = AvFormTransportSession::over(requester, *m_fixture->scope(), m_fixture->registry);
    // An edit gets a transport whose first check answers false and whose RightCheck answers true,
    // so the edit screen works without the first one being granted. A new project needs just the
    // first check, answering true.
    auto transport =
        editing ? std::make_shared<AvProjectFormTransport>(
                      session, [] { return false; }, AvProjectFormTransport::RightCheck([] { return true; }))
                : std::make_shared<AvProjectFormTransport>(session, [] { return true; });
    return new AvDesktopProjectEstablishController(transport, [] { return false; });
}

// The new dialog with a slow file on its way, shot while it uploads; the upload route must be slowed.
void TestDesktopProjectEstablishPage::shootAnUpload(DesktopProjectEstablishController *controller,
                                                    const QString &name)
{
    // Takes the base controller type, so the same steps serve both the plain and the av form. The
    // controller stays with the caller.
    auto outcome = std::make_shared<Outcome<bool>>();
    auto runner = recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller), outcome);
    QVERIFY(waitUntil([&] { return pageIn(m_window.get()) && !controller->isLoadingClientOptions(); }));
    DesktopProjectEstablishPage *page = pageIn(m_window.get());
    page->addPickedFiles({{writeFile(QStringLiteral("slow.pdf")), QStringLiteral("slow.pdf"), 7,
                           DesktopPickedFileStatus::ready, std::nullopt}});
    // The file must still be under way when the picture is taken. With the upload delayed by 1500
    // ms, the 50 ms wait that follows leaves ample time.
    QVERIFY(waitUntil(
        [&] { return page->attachments().first().status == DesktopProjectAttachmentStatus::uploading; }));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(m_window.get(), name));
    // Lets the upload finish before the dialog closes, so that no request is still running when
    // the caller deletes the controller.
    QVERIFY(waitUntil(
        [&] { return page->attachments().first().status == DesktopProjectAttachmentStatus::success; }));
    QVERIFY(cancelAndDiscard(page, outcome));
}

// The edit dialog of a stored project whose read fails with "项目服务暂不可用".
void TestDesktopProjectEstablishPage::shootAFailedEditDialog(DesktopProjectEstablishController *controller,
                                                             const QString &projectId, const QString &name)
{
    auto outcome = std::make_shared<Outcome<bool>>();
    auto runner =
        recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller, projectId), outcome);
    // The loading flag falls after a failed read too, so this wait ends on failure and the message
    // is checked afterwards.
    QVERIFY(waitUntil([&] {
        DesktopProjectEstablishPage *page = pageIn(m_window.get());
        return page && !page->isLoadingEditData() && !controller->isLoadingClientOptions();
    }));
    DesktopProjectEstablishPage *page = pageIn(m_window.get());
    // Looks for the service's text inside the message, which leaves the page free to put words
    // around it. The fallback "no error" makes a missing message visible in the test log.
    QVERIFY2(page->formError().value_or(QString()).contains(QStringLiteral("项目服务暂不可用")),
             qPrintable(page->formError().value_or(QStringLiteral("no error"))));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(m_window.get(), name));
    QVERIFY(cancelAndDiscard(page, outcome));
}

// The form at work: a file uploading in the dialog, and the av dialog refused with its messages.
void TestDesktopProjectEstablishPage::screensOfTheFormAtWork()
{
    // Set before the dialog opens and in force for the rest of this test.
    m_fixture->service.fault("POST", "/resource/oss/upload", Fault::delay(1500));
    auto *controller = new DesktopProjectEstablishController(m_fixture->client.get());
    shootAnUpload(controller, QStringLiteral("project-form-uploading.png"));
    controller->dispose();
    delete controller;
    // A failed QVERIFY inside the helper returns from the helper alone. The controller is cleaned
    // up first, then this check keeps the second half from running on a failed test.
    if (QTest::currentTestFailed()) {
        return;
    }

    AvDesktopProjectEstablishController *av = signInToAv(false);
    QVERIFY(av);
    auto avOutcome = std::make_shared<Outcome<bool>>();
    auto avRunner = recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, av), avOutcome);
    // The refusal shown is the one of an empty form with its defaults in: the options and the signed-in
    // user (the default manager) have both arrived, whichever came first.
    QVERIFY(waitUntil(
        [&] { return pageIn(m_window.get()) && !av->isLoadingClientOptions() && av->hasProjectManager(); }));
    DesktopProjectEstablishPage *avPage = pageIn(m_window.get());
    avPage->requestSubmit();
    QVERIFY(
        waitUntil([&] { return avPage->fieldError(DesktopProjectEstablishField::projectName).has_value(); }));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(m_window.get(), QStringLiteral("project-form-av-new-refused.png")));
    QVERIFY(cancelAndDiscard(avPage, avOutcome));
    av->dispose();
    delete av;
}

// Both rows have the same read fail; they differ in whether the form stands as a tab or in a
// dialog.
void TestDesktopProjectEstablishPage::screensOfAFailedLoad_data()
{
    QTest::addColumn<bool>("asTab");
    QTest::addColumn<QString>("name");
    QTest::newRow("tab") << true << "project-form-edit-failed.png";
    QTest::newRow("dialog") << false << "project-form-edit-dialog-failed.png";
}

// A stored project that could not be read: the form stays with the failure above it.
void TestDesktopProjectEstablishPage::screensOfAFailedLoad()
{
    QFETCH(bool, asTab);
    QFETCH(QString, name);
    // Has to be in place before the form is made, since the form starts reading the project as
    // soon as it opens.
    m_fixture->service.fault("GET", "/erp/project/501", Fault::envelopeCode(500, "项目服务暂不可用"));
    auto *controller = new DesktopProjectEstablishController(m_fixture->client.get());
    if (asTab) {
        DesktopProjectEstablishPageOptions options;
        options.projectId = QStringLiteral("501");
        options.controller = controller;
        auto *page = new DesktopProjectEstablishPage(options, m_window.get());
        page->resize(1280, 900);
        page->show();
        QVERIFY(waitUntil([&] { return !page->isLoadingEditData(); }));
        QVERIFY(page->formError().value_or(QString()).contains(QStringLiteral("项目服务暂不可用")));
        QTest::qWait(50);
        QVERIFY(saveScreenArtifact(m_window.get(), name));
        delete page;
    } else {
        // The helper waits, takes the picture and closes the dialog itself, so both branches
        // arrive at the shared controller cleanup with their page gone.
        shootAFailedEditDialog(controller, QStringLiteral("501"), name);
    }
    controller->dispose();
    delete controller;
}

// The av form at work: a file uploading in the new dialog, and a stored project that could not be read.
void TestDesktopProjectEstablishPage::screensOfTheAvFormAtWork()
{
    m_fixture->service.fault("POST", "/resource/oss/upload", Fault::delay(1500));
    // Concerns the second half: the new dialog has no project id, so the read of project 700 comes
    // with the edit dialog.
    m_fixture->service.fault("GET", "/av/project/700", Fault::envelopeCode(500, "项目服务暂不可用"));
    AvDesktopProjectEstablishController *controller = signInToAv(false);
    QVERIFY(controller);
    shootAnUpload(controller, QStringLiteral("project-form-av-uploading.png"));
    controller->dispose();
    delete controller;
    if (QTest::currentTestFailed()) {
        return;
    }
    // Signs in again and builds the edit transport; the first controller is already deleted, so
    // the two do not overlap.
    AvDesktopProjectEstablishController *editing = signInToAv(true);
    QVERIFY(editing);
    shootAFailedEditDialog(editing, QStringLiteral("700"), QStringLiteral("project-form-av-edit-failed.png"));
    editing->dispose();
    delete editing;
}

// The class with Q_OBJECT is declared in a source file, so moc's output has to be included after
// it; without that its meta-object would be missing at link time.
APP_TEST_MAIN(TestDesktopProjectEstablishPage)
#include "test_desktop_project_establish_page.moc"
