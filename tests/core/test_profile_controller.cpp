/*
 * Checks the user profile from parsing its JSON up to the controllers that a view listens to.
 * UserController loads, saves and uploads through the signed-in client of an ApiFixture, whose
 * local service answers from a seed the tests can change. After a save or an upload it fetches the
 * profile again, so the service's version is what ends up stored. DesktopUserProfileController
 * wraps it and maps the profile to a flat form. The tests follow the flags, messages and request
 * counts along the way.
 */
#include "core/errors.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "core/profile/user_api.h"
#include "core/profile/user_controller.h"

#include "service/profile_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ordered = nlohmann::ordered_json;

class TestProfileController final : public QObject
{
    Q_OBJECT

private slots:
    void readingRules_data();
    void readingRules();
    void profileParsing();
    void updateBody_data();
    void updateBody();
    void loadStoresProfileAndFlags();
    void loadFailures_data();
    void loadFailures();
    void updateSendsThenFetchesAgain();
    void updateFailureReachesCaller();
    void uploadAvatarSendsFieldAndRefetches();
    void runningOperationIsNotRepeated();
    void onlyLatestStartedFetchStores();
    void desktopControllerMapsAndDisposes();
};

void TestProfileController::readingRules_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("optional");
    // "<none>" marks no value.
    QTest::newRow("absent") << "{}"
                            << ""
                            << "<none>";
    QTest::newRow("null") << R"({"v":null})"
                          << ""
                          << "<none>";
    QTest::newRow("empty text") << R"({"v":""})"
                                << ""
                                << "<none>";
    // Text is not trimmed: a single blank counts as a value in both readings, unlike the empty
    // text above.
    QTest::newRow("blank text kept") << R"({"v":" "})"
                                     << " "
                                     << " ";
    QTest::newRow("text") << R"({"v":"男"})"
                          << "男"
                          << "男";
    // Zero is a value and becomes "0"; it must not be taken for missing.
    QTest::newRow("integer") << R"({"v":0})"
                             << "0"
                             << "0";
    // A float keeps its fraction, so 1.0 does not turn into "1".
    QTest::newRow("float") << R"({"v":1.0})"
                           << "1.0"
                           << "1.0";
    QTest::newRow("bool") << R"({"v":true})"
                          << "true"
                          << "true";
}

void TestProfileController::readingRules()
{
    QFETCH(QString, json);
    const Json map = JsonText::parse(json.toUtf8());
    QTEST(ProfileUserVo::readString(map, "v"), "plain");
    QTEST(ProfileUserVo::readOptionalString(map, "v").value_or(QStringLiteral("<none>")), "optional");
}

void TestProfileController::profileParsing()
{
    // The userId has 19 digits, more than a double holds exactly, so it must pass from integer to
    // text without a detour through floating point.
    const Json body = JsonText::parse(R"({"user":{"userId":1790000000000000001,"tenantId":"","deptId":103,
        "userName":"admin","nickName":"","email":"a@b.cn","sex":1},"roleGroup":"管理员,财务","postGroup":null})");
    const ProfileVo profile = ProfileVo::fromJson(body);
    QVERIFY(profile.user);
    QCOMPARE(profile.user->userId, QStringLiteral("1790000000000000001"));
    QVERIFY(!profile.user->tenantId);
    QCOMPARE(profile.user->deptId, std::optional<QString>(QStringLiteral("103")));
    // The nickname is empty, so the display name falls back to the user name.
    QCOMPARE(profile.user->displayName(), QStringLiteral("admin"));
    QCOMPARE(profile.user->sex, std::optional<QString>(QStringLiteral("1")));
    QVERIFY(!profile.user->phonenumber);
    QCOMPARE(profile.roleGroup, QStringLiteral("管理员,财务"));
    // A JSON null gives the empty text for a plain field, where an optional field would have no
    // value.
    QCOMPARE(profile.postGroup, QString());

    // A user that is not an object leaves the profile without a user instead of throwing.
    QVERIFY(!ProfileVo::fromJson(JsonText::parse(R"({"user":"admin"})")).user);
    // A profile without a user still maps: its fields are empty and the role group, which lies
    // beside the user, is kept.
    const DesktopUserProfile empty =
        DesktopUserProfile::fromRoot(ProfileVo::fromJson(JsonText::parse(R"({"roleGroup":"r"})")));
    QCOMPARE(empty.userId, QString());
    QCOMPARE(empty.roleGroup, QStringLiteral("r"));
    QVERIFY(!empty.avatar);

    // The data part must be an object; an array or a null is an error here, not an empty profile.
    QVERIFY_THROWS_EXCEPTION(ApiException, UserApi::readDataMap(JsonText::parse("[1]")));
    QVERIFY_THROWS_EXCEPTION(ApiException, UserApi::readDataMap(Json()));
}

void TestProfileController::updateBody_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("json");
    QTest::newRow("with sex")
        << "1"
        << R"({"nickName":"张三","email":"z@c.cn","phonenumber":"13800000000","sex":"1"})";
    QTest::newRow("without sex") << ""
                                 << R"({"nickName":"张三","email":"z@c.cn","phonenumber":"13800000000"})";
}

void TestProfileController::updateBody()
{
    QFETCH(QString, sex);
    const UserProfileUpdateBo bo{QStringLiteral("张三"), QStringLiteral("z@c.cn"),
                                 QStringLiteral("13800000000"), sex};
    // Compares the dumped text, so the order of the keys counts as well. An empty sex leaves its
    // key out instead of sending an empty value.
    QTEST(QString::fromStdString(bo.toJson().dump()), "json");
}

void TestProfileController::loadStoresProfileAndFlags()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    installProfileRoutes(f.service);
    UserController controller(f.client.get());
    QList<bool> loadingSeen;
    // Notes the loading flag at each notification, which gives the order of the states and not
    // just the last one.
    connect(&controller, &ChangeNotifier::changed, this, [&] { loadingSeen << controller.isLoading(); });

    const auto outcome = awaitOutcome(controller.loadUserProfile());
    QVERIFY(outcome.done && !outcome.error);
    // Exactly two notifications: one when loading begins and one when it ends.
    QCOMPARE(loadingSeen, (QList<bool>{true, false}));
    QVERIFY(controller.profile() && controller.profile()->user);
    QCOMPARE(controller.profile()->user->userId, QStringLiteral("1790000000000000001"));
    QCOMPARE(controller.profile()->user->tenantId, std::optional<QString>(QStringLiteral("000000")));
    QCOMPARE(controller.profile()->roleGroup, QStringLiteral("超级管理员"));
    QVERIFY(!controller.errorMessage());
}

void TestProfileController::loadFailures_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("message");
    // A refusal shows the service's own text; the row below, without one, falls back to the
    // controller's default message.
    QTest::newRow("refused") << int(ProfileSeed::Reply::Refused) << "用户不存在";
    QTest::newRow("refused without message")
        << int(ProfileSeed::Reply::RefusedWithoutMessage) << "获取用户信息失败";
    QTest::newRow("data not an object") << int(ProfileSeed::Reply::NotAnObject) << "用户信息响应格式异常";
}

void TestProfileController::loadFailures()
{
    QFETCH(int, reply);
    QFETCH(QString, message);
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    UserController controller(f.client.get());
    // A first load succeeds, so that there is a profile for the failing one to keep.
    QVERIFY(!awaitOutcome(controller.loadUserProfile()).error);
    // The seed changes while the service runs and takes effect for the next request; no new
    // controller is needed.
    routes->change([reply](ProfileSeed &seed) { seed.getReply = ProfileSeed::Reply(reply); });

    // A failed load is not thrown and keeps the profile it had.
    const auto outcome = awaitOutcome(controller.loadUserProfile());
    QVERIFY(outcome.done && !outcome.error);
    QCOMPARE(controller.errorMessage().value_or(QString()), message);
    QVERIFY(controller.profile());
    QVERIFY(!controller.isLoading());
}

void TestProfileController::updateSendsThenFetchesAgain()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    UserController controller(f.client.get());
    // The empty last field is the sex, which is therefore missing from the body compared below.
    const auto outcome = awaitOutcome(controller.updateUserProfile(
        {QStringLiteral("张三"), QStringLiteral("z@c.cn"), QStringLiteral("13900000000"), {}}));
    QVERIFY(outcome.done && !outcome.error);
    QCOMPARE(routes->updates().size(), std::size_t(1));
    QCOMPARE(routes->updates().at(0).dump(),
             ordered::parse(R"({"nickName":"张三","email":"z@c.cn","phonenumber":"13900000000"})").dump());
    // Nothing was loaded before the save, so this profile can come only from the fetch that
    // follows it.
    QCOMPARE(controller.profile()->user->nickName, QStringLiteral("张三"));
    QVERIFY(!controller.isSaving());
}

void TestProfileController::updateFailureReachesCaller()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    routes->change([](ProfileSeed &seed) { seed.putReply = ProfileSeed::Reply::RefusedWithoutMessage; });
    UserController controller(f.client.get());
    const auto outcome = awaitOutcome(controller.updateUserProfile({QStringLiteral("a"), {}, {}, {}}));
    // Unlike a failed load, a failed save is thrown to the caller, and its message is kept in the
    // controller as well.
    QVERIFY(outcome.error);
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("保存用户信息失败"));
    QCOMPARE(controller.errorMessage().value_or(QString()), QStringLiteral("保存用户信息失败"));
    QVERIFY(!controller.isSaving());
    // A failed save ends there: no fetch follows it.
    QCOMPARE(f.service.requestCount("GET", "/system/user/profile"), std::size_t(0));
}

void TestProfileController::uploadAvatarSendsFieldAndRefetches()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("me.png"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG\r\n\x1a\nfake");
    }
    UserController controller(f.client.get());
    const auto outcome = awaitOutcome(controller.uploadAvatar(path));
    QVERIFY(outcome.done && !outcome.error);
    QCOMPARE(routes->avatars().size(), std::size_t(1));
    QCOMPARE(routes->avatars().at(0).fileName, std::string("me.png"));
    // The address is the service's own, and it serves the picture uploaded.
    const QString address =
        QString::fromStdString(f.service.baseAddress() + "/system/user/profile/avatar/1/me.png");
    // The address arrives with the profile fetched after the upload, which shows that this fetch
    // took place.
    QCOMPARE(controller.profile()->user->avatar, std::optional<QString>(address));
    QCOMPARE(routes->avatarFile("1/me.png").body, std::string("\x89PNG\r\n\x1a\nfake"));

    routes->change([](ProfileSeed &seed) { seed.avatarReply = ProfileSeed::Reply::RefusedWithoutMessage; });
    const auto refused = awaitOutcome(controller.uploadAvatar(path));
    QCOMPARE(failureMessage(refused.error), QStringLiteral("头像上传失败"));
    // The flag must be cleared on failure too, or the controller would still look busy after the
    // upload ended.
    QVERIFY(!controller.isUploadingAvatar());
}

void TestProfileController::runningOperationIsNotRepeated()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    installProfileRoutes(f.service);
    // The first load is held long past the second's bound, so a busy machine cannot end it first.
    f.service.fault("GET", "/system/user/profile", Fault::delay(2000));
    UserController controller(f.client.get());
    // Started but not awaited, so that it is still running when the second load is called.
    auto first = controller.loadUserProfile();
    const auto second = awaitOutcome(controller.loadUserProfile(), std::chrono::milliseconds(500));
    QVERIFY(second.done);
    // The second call returned without clearing the flag that belongs to the first.
    QVERIFY(controller.isLoading());
    // The first load is waited for before the controller and the fixture leave their scope, since
    // it still uses both.
    QVERIFY(waitForTask(first));
    QCOMPARE(f.service.requestCount("GET", "/system/user/profile"), std::size_t(1));
}

void TestProfileController::onlyLatestStartedFetchStores()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    auto routes = installProfileRoutes(f.service);
    // The first fetch answers late with what the profile was before the save: late enough that the
    // save has ended first even on a busy machine.
    ordered stale =
        ordered::parse(R"({"code":200,"msg":"ok","data":{"user":{"userId":1,"nickName":"旧名"}}})");
    f.service.fault("GET", "/system/user/profile",
                    Fault::reply(ServiceReply(stale)).after(std::chrono::milliseconds(2000)));
    UserController controller(f.client.get());
    // The order of events: this load starts and waits for its late answer, the save runs and
    // fetches the new name, then the late answer arrives with the old one.
    auto load = controller.loadUserProfile();
    // The held answer must go to the load. Without this wait the fetch after the save could reach
    // the service first and take it instead.
    QVERIFY(waitUntil([&] { return f.service.requestCount("GET", "/system/user/profile") == 1; }));
    const auto saved = awaitOutcome(controller.updateUserProfile({QStringLiteral("新名"), {}, {}, {}}));
    QVERIFY(saved.done && !saved.error);
    QCOMPARE(controller.profile()->user->nickName, QStringLiteral("新名"));
    QVERIFY(waitForTask(load));
    // The old name has arrived by now and was dropped, because a later fetch had been started
    // since.
    QCOMPARE(controller.profile()->user->nickName, QStringLiteral("新名"));
    // Dropping the answer must not leave the flag set.
    QVERIFY(!controller.isLoading());
}

void TestProfileController::desktopControllerMapsAndDisposes()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    installProfileRoutes(f.service);
    // Created with new, so the test itself decides when it goes: it is disposed of first, used
    // once more, and then deleted.
    auto *controller = new DesktopUserProfileController(f.client.get());
    int notified = 0;
    connect(controller, &ChangeNotifier::changed, this, [&] { ++notified; });
    QVERIFY(!controller->profile());
    QVERIFY(!controller->tenantId());
    QVERIFY(!awaitOutcome(controller->load()).error);
    // The outer controller passes on both changes of the inner one, the start and the end of
    // loading.
    QCOMPARE(notified, 2);
    // A copy, so the checks below do not depend on what the controller holds later.
    const DesktopUserProfile profile = *controller->profile();
    QCOMPARE(profile.displayName, QStringLiteral("管理员"));
    QCOMPARE(profile.phone, QStringLiteral("13800000000"));
    QCOMPARE(profile.sex, QStringLiteral("0"));
    QCOMPARE(profile.deptName, QStringLiteral("研发部"));
    QVERIFY(!profile.avatar);
    QCOMPARE(controller->tenantId(), std::optional<QString>(QStringLiteral("000000")));

    controller->dispose();
    // Disposing of the outer controller takes the inner one with it.
    QVERIFY(controller->userController().isDisposed());
    // A load after dispose() ends without an error, and the count of 2 shows that listeners hear
    // nothing more.
    QVERIFY(!awaitOutcome(controller->load()).error);
    QCOMPARE(notified, 2);
    delete controller;
}

APP_TEST_MAIN(TestProfileController)
#include "test_profile_controller.moc"
