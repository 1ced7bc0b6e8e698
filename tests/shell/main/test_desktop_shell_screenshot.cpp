/*
 * Renders the main screen with several features granted and the application's own pages
 * registered, then saves it as a PNG for people to look at. Apart from its size, the presence of
 * sidebar groups and a successful save, the picture is not judged; no reference image is compared.
 */
#include "features/desktop_features.h"
#include "shell/main/desktop_shell_sidebar_group.h"

#include "shell_page_world.h"
#include "support/test_main.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

namespace {

QString mainScreenArtefactPath(const QString &name)
{
    // The picture goes beside the binary's folder: a test in build/bin writes
    // build/artifacts/main-screen.png. mkpath also succeeds when the folder already exists.
    QDir folder(QCoreApplication::applicationDirPath());
    folder.cdUp();
    folder.mkpath(QStringLiteral("artifacts"));
    return folder.filePath(QStringLiteral("artifacts/") + name);
}

} // namespace

class TestDesktopShellScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void mainScreenAt1440By900();
};

void TestDesktopShellScreenshot::mainScreenAt1440By900()
{
    // The pages placed as the application places them.
    registerDesktopFeatures();
    ShellPageWorld w;
    w.grant({QStringLiteral("payment_project"), QStringLiteral("payment_general"),
             QStringLiteral("base_ratio"), QStringLiteral("base_supplier"),
             QStringLiteral("warning_configuration"), QStringLiteral("system_user_management"),
             QStringLiteral("system_role_management"), QStringLiteral("workflow_definition")});
    DesktopShellPage *page = w.open();
    w.state()->openNavigationEntry(w.entry(QStringLiteral("payment_project")));
    w.state()->openNavigationEntry(w.entry(QStringLiteral("base_ratio")));
    // Marking the tab opened last puts the unsaved state into the picture.
    w.state()->workspace()->markDirty(QStringLiteral("base_ratio"));
    w.settle();
    QTest::qWait(50);
    // A rebuild's new sidebar items show only after the next round of events; the picture waits for
    // the last rebuild's to stand alone and shown.
    QVERIFY(QTest::qWaitFor([page] {
        const QList<QWidget *> items = page->findChildren<QWidget *>(QStringLiteral("desktop-sidebar-home"));
        return items.size() == 1 && items.constFirst()->isVisible();
    }));
    const QImage image = page->grab().toImage();
    // The grabbed image is measured in device pixels, so this size holds only at a device pixel
    // ratio of 1.
    QCOMPARE(image.size(), QSize(1440, 900));
    QVERIFY(!page->findChildren<DesktopShellSidebarGroup *>().isEmpty());
    QVERIFY(image.save(mainScreenArtefactPath(QStringLiteral("main-screen.png"))));
}

APP_TEST_MAIN(TestDesktopShellScreenshot)
#include "test_desktop_shell_screenshot.moc"
