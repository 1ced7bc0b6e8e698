/*
 * Runs the project form against a local fixture service and saves a PNG of it when new, after a
 * refused submit, and when editing a stored project. init builds the service, the signed-in
 * session and a host window, and cleanup takes them down again. Both tests make their own
 * controller, wait until loading has ended before they take a picture, and dispose and delete the
 * controller at the end.
 */
#include "features/projects/establish/desktop_project_establish_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "service/file_routes.h"
#include "service/project_form_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

bool saveScreen(QWidget *window, const QString &name)
{
    // Event processing for 50 ms lets pending layout and painting finish before the grab.
    QTest::qWait(50);
    QDir folder(QCoreApplication::applicationDirPath());
    // Pictures go beside the executable's directory: from /build/bin, "project-form-new" becomes
    // /build/artifacts/project-form-new.png. If that folder can't be made, the save fails and the
    // result is false.
    folder.cdUp();
    folder.mkpath(QStringLiteral("artifacts"));
    const QImage image = window->grab().toImage();
    return !image.isNull() &&
           image.save(folder.filePath(QStringLiteral("artifacts/") + name + QStringLiteral(".png")));
}

} // namespace

// The factory project form as users meet it: a new project refused with every field's message, and
// the edit tab of a stored project.
class TestProjectFormScreenshots final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newProjectWithMessages();
    void editTab();

private:
    std::unique_ptr<ApiFixture> m_fixture;
    std::shared_ptr<ProjectFormRoutesState> m_routes;
    std::shared_ptr<FileRoutesState> m_files;
    std::unique_ptr<QWidget> m_window;
};

void TestProjectFormScreenshots::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    m_routes = installProjectFormRoutes(m_fixture->service);
    FileSeed files;
    files.files = {{"f1", "合同.pdf"}};
    m_files = installFileRoutes(m_fixture->service, files);
    QVERIFY(m_fixture->signIn());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 900);
    m_window->show();
}

void TestProjectFormScreenshots::cleanup()
{
    // The window goes before the fixture, whose client its pages use. Deletions posted by the
    // widgets are run while that client still exists.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_fixture.reset();
}

void TestProjectFormScreenshots::newProjectWithMessages()
{
    auto *controller = new DesktopProjectEstablishController(m_fixture->client.get());
    auto outcome = std::make_shared<Outcome<bool>>();
    auto runner = recordOutcome(showDesktopProjectEstablishDialog(m_window.get(), {}, controller), outcome);
    DesktopProjectEstablishPage *page = nullptr;
    QVERIFY(waitUntil([&] {
        // Looked up again on each poll, because the page may not exist yet when the dialog call
        // returns.
        page = m_window->findChild<DesktopProjectEstablishPage *>();
        return page && !controller->isLoadingClientOptions();
    }));
    QVERIFY(saveScreen(m_window.get(), QStringLiteral("project-form-new")));
    // Nothing was typed in, so the project name's message is the sign that validation has run.
    page->requestSubmit();
    QVERIFY(
        waitUntil([&] { return page->fieldError(DesktopProjectEstablishField::projectName).has_value(); }));
    QVERIFY(saveScreen(m_window.get(), QStringLiteral("project-form-new-refused")));
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cancelling may raise the discard question. It is confirmed whenever it is found, so the
        // dialog can end with or without it.
        if (auto *question =
                m_window->findChild<DesktopModalDialog *>(QStringLiteral("desktop-form-discard-dialog"))) {
            question->confirmButton()->click();
        }
        return outcome->done;
    }));
    controller->dispose();
    delete controller;
}

void TestProjectFormScreenshots::editTab()
{
    DesktopProjectEstablishPageOptions options;
    options.projectId = QStringLiteral("501");
    options.controller = new DesktopProjectEstablishController(m_fixture->client.get());
    QPointer<DesktopProjectEstablishController> controller = options.controller;
    auto *page = new DesktopProjectEstablishPage(options, m_window.get());
    page->resize(1280, 900);
    page->show();
    QVERIFY(waitUntil([&] { return !page->isLoadingEditData(); }));
    // Loading also ends when it fails, so this check keeps an error screen from passing as the
    // edit picture.
    QVERIFY(!page->formError());
    QVERIFY(saveScreen(m_window.get(), QStringLiteral("project-form-edit")));
    // The page is deleted before the controller it was given.
    delete page;
    controller->dispose();
    delete controller;
}

QTEST_MAIN(TestProjectFormScreenshots)
#include "test_project_form_screenshots.moc"
