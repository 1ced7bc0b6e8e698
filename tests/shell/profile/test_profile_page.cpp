/*
 * Runs the profile page and its controller against a fixture service whose profile replies can be
 * switched between normal and refused during a test. Two table-driven tests call static functions
 * of the page directly. The others sign in, install the routes, build the controller on the
 * fixture's client and the page on the controller, then wait with waitUntil, because loading and
 * saving finish asynchronously. The routes object returned by installProfileRoutes also records
 * what arrived, so a test can compare the screen with what was sent. Widgets are looked up by
 * object name, so renaming one breaks these tests.
 */
#include "core/profile/desktop_user_profile_controller.h"
#include "core/profile/user_controller.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "shell/profile/desktop_profile_avatar.h"
#include "shell/profile/desktop_profile_page.h"

#include "service/profile_routes.h"
#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

namespace {

// Wraps a ready answer in a task, in the form a file chooser has to return. The list is taken by
// value so that the coroutine frame owns its own copy.
QCoro::Task<std::optional<QList<DesktopSystemFile>>> chosen(std::optional<QList<DesktopSystemFile>> files)
{
    co_return files;
}

// Compares the end of the accessible name, so text in front of the message does not matter. Toasts
// still present from earlier steps are searched too, so a test should wait for a message that no
// earlier step has shown.
bool toastShown(QWidget *window, const QString &message)
{
    for (QWidget *toast : window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        if (toast->accessibleName().endsWith(message)) {
            return true;
        }
    }
    return false;
}

// Searches by type without a name, so it relies on the page's first state stack being the one that
// holds the screen. The callers use the result without a null check.
DesktopStateStack *statesOf(DesktopProfilePage &page)
{
    return page.findChild<DesktopStateStack *>();
}

// What the page shows: its screen by name, or "loading" or "failure" in the screen's place.
QString currentState(DesktopProfilePage &page)
{
    DesktopStateStack *states = statesOf(page);
    if (states->isShowingBody()) {
        return states->body()->objectName();
    }
    // Only loading is asked for; any other state view is reported as "failure".
    return states->stateView()->isLoading() ? QStringLiteral("loading") : QStringLiteral("failure");
}

void typeInto(DesktopProfilePage &page, const char *name, const QString &text)
{
    auto *input = page.findChild<DesktopTextInput *>(QString::fromLatin1(name));
    // As typed: insert() reports an edit, unlike a text set by the program.
    input->lineEdit()->selectAll();
    // The inserted text replaces the selection, so nothing of the old value remains.
    input->lineEdit()->insert(text);
}

} // namespace

// The tests share no state: every one that needs a service or a page builds its own.
class TestProfilePage final : public QObject
{
    Q_OBJECT

private slots:
    void normaliseSex_data();
    void normaliseSex();
    void validation_data();
    void validation();
    void loadingThenScreenWithFields();
    void failedFirstLoadShowsErrorWithRetry();
    void failedReloadShowsNotice();
    void savesCleanedValues();
    void invalidInputIsNotSent();
    void layoutSwitchesAt900();
    void avatarUploadAndLimit();
};

void TestProfilePage::normaliseSex_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("code");
    QTest::newRow("0") << "0"
                       << "0";
    // Surrounding spaces and letter case are ignored, so " Male " gives "0".
    QTest::newRow("Male") << " Male "
                          << "0";
    QTest::newRow("男") << "男"
                        << "0";
    QTest::newRow("female") << "FEMALE"
                            << "1";
    QTest::newRow("女") << "女"
                        << "1";
    QTest::newRow("unknown") << "unknown"
                             << "2";
    QTest::newRow("未知") << "未知"
                          << "2";
    // Text that is not recognised gives no code at all. It is not mapped to "2", which is kept for
    // values that explicitly say unknown; empty text is treated the same way.
    QTest::newRow("other") << "x"
                           << "<none>";
    QTest::newRow("empty") << ""
                           << "<none>";
}

void TestProfilePage::normaliseSex()
{
    QFETCH(QString, stored);
    QTEST(DesktopProfilePage::normaliseSex(stored).value_or(QStringLiteral("<none>")), "code");
}

void TestProfilePage::validation_data()
{
    QTest::addColumn<QString>("nickName");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("sex");
    // An empty message means that the input is accepted.
    QTest::addColumn<QString>("message");
    const QString ok = QStringLiteral("13800000000");
    const QString mail = QStringLiteral("a@corvane.cn");
    QTest::newRow("valid") << "张三" << ok << mail << "0"
                           << "";
    // All four inputs are wrong here, and the expected message shows that the name is checked
    // first and that one problem is reported at a time.
    QTest::newRow("empty nickname first") << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "请填写姓名";
    // The limit is inclusive and counts characters, not bytes: these 30 take 90 bytes in UTF-8 and
    // still pass, while 31 Latin letters in the next row fail.
    QTest::newRow("30 characters") << QString(30, QChar(0x5F20)) << ok << mail << "1"
                                   << "";
    QTest::newRow("31 characters") << QString(31, QLatin1Char('a')) << ok << mail << "1"
                                   << "姓名最多 30 个字符";
    QTest::newRow("10 digits") << "a"
                               << "1380000000" << mail << "1"
                               << "请输入 11 位手机号";
    // The length of 11 is right here, so only the first digit causes the rejection.
    QTest::newRow("not starting with 1") << "a"
                                         << "23800000000" << mail << "1"
                                         << "请输入 11 位手机号";
    QTest::newRow("no dot") << "a" << ok << "a@corvane"
                            << "1"
                            << "请输入正确的企业邮箱";
    QTest::newRow("two at signs") << "a" << ok << "a@b@c.cn"
                                  << "1"
                                  << "请输入正确的企业邮箱";
    QTest::newRow("inner space") << "a" << ok << "a b@c.cn"
                                 << "1"
                                 << "请输入正确的企业邮箱";
    // 45 letters plus the 6 characters of "@b.com" make 51. The address is otherwise well formed,
    // so its length is what gets it rejected.
    QTest::newRow("51 characters") << "a" << ok << QString(45, QLatin1Char('a')) + "@b.com"
                                   << "1"
                                   << "请输入正确的企业邮箱";
    QTest::newRow("no sex") << "a" << ok << mail << "<none>"
                            << "请选择性别";
    // "2" is a real choice and passes; only a missing choice is refused.
    QTest::newRow("sex 2 counts") << "a" << ok << mail << "2"
                                  << "";
}

void TestProfilePage::validation()
{
    QFETCH(QString, nickName);
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, sex);
    const std::optional<QString> chosenSex =
        sex == QLatin1String("<none>") ? std::nullopt : std::optional(sex);
    QTEST(DesktopProfilePage::validationMessage(nickName, phone, email, chosenSex).value_or(QString()),
          "message");
    // Independent of the row: spaces and hyphens go, the eleven digits stay in order.
    QCOMPARE(DesktopProfilePage::digitsOf(QStringLiteral(" 138-0000 0000 ")), QStringLiteral("13800000000"));
}

void TestProfilePage::loadingThenScreenWithFields()
{
    // Locals are destroyed in reverse order, so the page goes before the controller it points to,
    // and the controller before the fixture that owns its client. Keep this order of declaration.
    ApiFixture f;
    QVERIFY(f.signIn());
    installProfileRoutes(f.service);
    // Holds back the reply so that the loading state can be observed. It must be set before the
    // page is shown, because the page starts the load by itself.
    f.service.fault("GET", "/system/user/profile", Fault::delay(200));
    DesktopUserProfileController controller(f.client.get());
    DesktopProfilePage page(&controller);
    page.resize(1200, 800);
    page.show();
    QCOMPARE(currentState(page), QStringLiteral("loading"));
    // Both conditions are needed: a profile must have arrived and the load must have ended before
    // the fields are compared.
    QVERIFY(waitUntil([&] { return controller.profile().has_value() && !controller.isLoading(); }));
    QCOMPARE(currentState(page), QStringLiteral("desktop-profile-scroll"));
    QCOMPARE(page.findChild<DesktopTextInput *>(QStringLiteral("desktop-profile-nickname"))->text(),
             QStringLiteral("管理员"));
    QCOMPARE(page.findChild<DesktopTextInput *>(QStringLiteral("desktop-profile-phone"))->text(),
             QStringLiteral("13800000000"));
    // The radio buttons carry the sex code at the end of their object names, so this one belongs
    // to code "0".
    QVERIFY(page.findChild<QRadioButton *>(QStringLiteral("desktop-profile-sex-0"))->isChecked());
    QCOMPARE(
        page.findChild<DesktopElidedLabel *>(QStringLiteral("desktop-profile-info-value-deptName"))->text(),
        QStringLiteral("研发部"));
    QCOMPARE(
        page.findChild<DesktopElidedLabel *>(QStringLiteral("desktop-profile-info-value-roleGroup"))->text(),
        QStringLiteral("超级管理员"));
    QCOMPARE(page.findChild<DesktopProfileAvatar *>(QStringLiteral("desktop-profile-avatar"))->shownSource(),
             QStringLiteral("placeholder"));

    // What the user typed stays while the same user is reloaded.
    typeInto(page, "desktop-profile-nickname", QStringLiteral("新昵称"));
    // This load goes through the controller and not the page, and its success is checked first;
    // otherwise the typed name could survive merely because nothing was reloaded.
    QVERIFY(!awaitOutcome(controller.load()).error);
    QCOMPARE(page.findChild<DesktopTextInput *>(QStringLiteral("desktop-profile-nickname"))->text(),
             QStringLiteral("新昵称"));
}

void TestProfilePage::failedFirstLoadShowsErrorWithRetry()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    // Set before the page exists, so that its very first load is refused and there is no held
    // profile to fall back on.
    routes->change([](ProfileSeed &seed) { seed.getReply = ProfileSeed::Reply::Refused; });
    DesktopUserProfileController controller(f.client.get());
    DesktopProfilePage page(&controller);
    page.show();
    QVERIFY(waitUntil([&] { return currentState(page) == QStringLiteral("failure"); }));
    page.resize(1200, 800);
    QVERIFY(saveScreenArtifact(&page, QStringLiteral("profile-failed.png")));
    auto *message = page.findChild<QLabel *>(QString(), Qt::FindChildrenRecursively);
    Q_UNUSED(message);
    // The controller keeps the text of the refusal for as long as the failure stands.
    QVERIFY(controller.errorMessage() == std::optional<QString>(QStringLiteral("用户不存在")));

    // The reply is restored before the click, because the click starts the new load.
    routes->change([](ProfileSeed &seed) { seed.getReply = ProfileSeed::Reply::Normal; });
    auto *retry = statesOf(page)->stateView()->findChild<DesktopButton *>();
    QVERIFY(retry);
    retry->click();
    QVERIFY(waitUntil([&] { return currentState(page) == QStringLiteral("desktop-profile-scroll"); }));
}

void TestProfilePage::failedReloadShowsNotice()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    DesktopUserProfileController controller(f.client.get());
    // Loads a profile before the page is built. The refusal set next therefore hits the load that
    // the page starts, while the controller already holds data.
    QVERIFY(!awaitOutcome(controller.load()).error);
    routes->change([](ProfileSeed &seed) { seed.getReply = ProfileSeed::Reply::Refused; });
    DesktopProfilePage page(&controller);
    page.show();
    // The held profile stays on screen during the load the page starts.
    QCOMPARE(currentState(page), QStringLiteral("desktop-profile-scroll"));
    // The notice widget is found before the failure occurs, so its visibility is the signal to
    // wait for, not its existence.
    auto *notice = page.findChild<QWidget *>(QStringLiteral("desktop-profile-notice"));
    QVERIFY(waitUntil([&] { return notice->isVisible(); }));
    // A failed reload adds the notice but must not replace the screen with the failure view.
    QCOMPARE(currentState(page), QStringLiteral("desktop-profile-scroll"));
}

void TestProfilePage::savesCleanedValues()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    DesktopUserProfileController controller(f.client.get());
    DesktopProfilePage page(&controller);
    page.show();
    QVERIFY(waitUntil([&] { return controller.profile().has_value() && !controller.isLoading(); }));
    // The stray spaces and hyphens typed into these fields are what the comparison of the request
    // body depends on.
    typeInto(page, "desktop-profile-nickname", QStringLiteral("  张三 "));
    typeInto(page, "desktop-profile-phone", QStringLiteral("139-0000-0000"));
    typeInto(page, "desktop-profile-email", QStringLiteral(" z@corvane.cn "));
    page.findChild<QRadioButton *>(QStringLiteral("desktop-profile-sex-1"))->click();
    auto *save = page.findChild<DesktopButton *>(QStringLiteral("desktop-profile-save"));
    save->click();
    // The click enters the saving state before it returns, so the flag, the button text and the
    // disabled field are checked without waiting. Running the event loop first could let the save
    // finish.
    QVERIFY(controller.isSaving());
    QCOMPARE(save->text(), QStringLiteral("保存中"));
    QVERIFY(!page.findChild<DesktopTextInput *>(QStringLiteral("desktop-profile-nickname"))->isEnabled());
    QVERIFY(waitUntil([&] { return toastShown(page.window(), QStringLiteral("个人信息已保存")); }));
    QCOMPARE(routes->updates().size(), std::size_t(1));
    // Comparing the dumps of ordered JSON also fixes the order of the keys and rules out extra
    // ones. "  张三 " arrives as "张三" and "139-0000-0000" as "13900000000".
    QCOMPARE(routes->updates().at(0).dump(),
             nlohmann::ordered_json::parse(
                 R"({"nickName":"张三","email":"z@corvane.cn","phonenumber":"13900000000","sex":"1"})")
                 .dump());
    // The reloaded profile is copied into the fields again.
    QCOMPARE(page.findChild<DesktopTextInput *>(QStringLiteral("desktop-profile-phone"))->text(),
             QStringLiteral("13900000000"));
    QCOMPARE(save->text(), QStringLiteral("保存"));

    // Only the reply to the update is refused now. The expected toast carries the service's
    // message, which differs from that of the earlier success toast.
    routes->change([](ProfileSeed &seed) { seed.putReply = ProfileSeed::Reply::Refused; });
    save->click();
    QVERIFY(waitUntil([&] { return toastShown(page.window(), QStringLiteral("用户不存在")); }));
}

void TestProfilePage::invalidInputIsNotSent()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    DesktopUserProfileController controller(f.client.get());
    DesktopProfilePage page(&controller);
    page.show();
    QVERIFY(waitUntil([&] { return controller.profile().has_value() && !controller.isLoading(); }));
    typeInto(page, "desktop-profile-phone", QStringLiteral("12345"));
    page.findChild<DesktopButton *>(QStringLiteral("desktop-profile-save"))->click();
    // Checked straight after the click: validation runs inside it, so no wait is needed.
    QVERIFY(toastShown(page.window(), QStringLiteral("请输入 11 位手机号")));
    QVERIFY(!controller.isSaving());
    // The routes recorded no update, so the bad number was stopped in the page.
    QCOMPARE(routes->updates().size(), std::size_t(0));
}

void TestProfilePage::layoutSwitchesAt900()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    installProfileRoutes(f.service);
    DesktopUserProfileController controller(f.client.get());
    DesktopProfilePage page(&controller);
    page.resize(1200, 800);
    page.show();
    QVERIFY(waitUntil([&] { return controller.profile().has_value() && !controller.isLoading(); }));
    auto *panels = page.findChild<QWidget *>(QStringLiteral("desktop-profile-panels"));
    // The width of the panels area, not of the page, is awaited, because the layout may settle
    // only after the window is shown.
    QVERIFY(waitUntil([&] { return panels->width() >= 900; }));
    QVERIFY(page.isWideLayout());
    // In the wide layout the identity panel has a width of exactly 300.
    QCOMPARE(page.findChild<QWidget *>(QStringLiteral("desktop-profile-identity"))->width(), 300);
    // The panels lie inside the page, so a page 700 wide cannot leave them 900.
    page.resize(700, 800);
    QVERIFY(waitUntil([&] { return !page.isWideLayout(); }));
    auto *identity = page.findChild<QWidget *>(QStringLiteral("desktop-profile-identity"));
    auto *form = page.findChild<QWidget *>(QStringLiteral("desktop-profile-form"));
    // In the narrow layout the form stands below the identity panel. Positions can lag behind the
    // switch of mode, hence a second wait.
    QVERIFY(waitUntil([&] { return form->y() > identity->y(); }));
}

void TestProfilePage::avatarUploadAndLimit()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    // Declared before the page so that the picture still exists while the page may read it; the
    // directory is removed when this object is destroyed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("me.png"));
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
    }
    // The chooser captures this by reference, so a later assignment changes the size reported by
    // the next choice without building a new page.
    qint64 reportedSize = 100;
    DesktopFileChooser chooser = [&](DesktopFileChooserRequest request) {
        Q_UNUSED(request);
        // The size is a claim made by the chooser and not read from the file, which lets the limit
        // be tested without writing a huge file.
        return chosen(QList<DesktopSystemFile>{{path, QStringLiteral("me.png"), reportedSize}});
    };
    DesktopUserProfileController controller(f.client.get());
    DesktopProfilePage page(&controller, nullptr, chooser);
    page.show();
    QVERIFY(waitUntil([&] { return controller.profile().has_value() && !controller.isLoading(); }));
    auto *avatar = page.findChild<DesktopProfileAvatar *>(QStringLiteral("desktop-profile-avatar"));
    QCOMPARE(avatar->accessibleName(), QStringLiteral("更换头像"));

    avatar->click();
    QVERIFY(waitUntil([&] { return toastShown(page.window(), QStringLiteral("头像已更新")); }));
    QCOMPARE(routes->avatars().size(), std::size_t(1));
    QCOMPARE(avatar->shownSource(), QStringLiteral("placeholder"));
    // The new avatar has also reached the profile held by the controller.
    QVERIFY(controller.profile()->avatar);

    // One byte above the limit. The file on disk is still the same small picture, so only the
    // reported size can cause the refusal.
    reportedSize = DesktopFilePicker::defaultMaxSizeInBytes + 1;
    avatar->click();
    QVERIFY(waitUntil([&] {
        return toastShown(page.window(), QStringLiteral("20MB")) ||
               page.window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics")).size() >= 2;
    }));
    // The count is unchanged from the first upload, so the oversized choice never reached the
    // service.
    QCOMPARE(routes->avatars().size(), std::size_t(1));
}

APP_TEST_MAIN(TestProfilePage)
#include "test_profile_page.moc"
