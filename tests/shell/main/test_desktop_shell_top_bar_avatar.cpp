/*
 * Tests how the top bar's avatar follows its address, against a local service that records the
 * requests it gets. Each test creates an AvatarWorld, which starts the service and shows the bar,
 * then sets addresses and checks whether the picture or the person icon is visible. The request
 * count matters as much as the display: it shows that unusable addresses are never fetched and
 * that a picture already loaded is not fetched again.
 */
#include "kit/icons/desktop_icon_engine.h"
#include "kit/rich_text/desktop_rich_text_area.h"
#include "shell/main/desktop_shell_top_bar.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include "service/local_service.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <optional>

namespace {

QByteArray redPng()
{
    // A single flat colour lets the test tell picture from background by reading one pixel.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// A top bar on screen whose avatar address the test sets, over a service with one picture.
struct AvatarWorld
{
    AvatarWorld()
    {
        const QByteArray png = redPng();
        // The image bytes are captured by value because the handler runs long after the
        // constructor's local variable is gone.
        service.on("GET", "/avatar.png", [png](const ServiceRequest &) {
            return ServiceReply::raw(std::string(png.constData(), size_t(png.size())), 200, "image/png");
        });
        // The reply has a success status and an image type but a text body, so the failure can
        // only appear when the data is decoded.
        service.on("GET", "/not-an-image.png", [](const ServiceRequest &) {
            return ServiceReply::raw("no picture here", 200, "image/png");
        });
        service.start();
        bar.resize(1200, DesktopShellTopBar::barHeight);
        bar.show();
    }

    ~AvatarWorld() { service.stop(); }

    void setAddress(const std::optional<QString> &address)
    {
        DesktopShellTopBarInputs inputs;
        inputs.title = QStringLiteral("个人中心");
        inputs.avatarUrl = address;
        bar.setInputs(inputs);
    }

    QWidget *avatar() const { return bar.findChild<QWidget *>(QStringLiteral("desktop-shell-avatar")); }

    bool showsPersonIcon() const
    {
        const auto *icon = avatar()->findChild<DesktopIconView *>();
        // isVisibleTo looks at the icon relative to the avatar, so the answer does not depend on
        // whether the window itself is on screen.
        return icon && icon->iconName() == QStringLiteral("person") && icon->isVisibleTo(avatar());
    }

    DesktopRichTextImageLoader *loader() const { return bar.findChild<DesktopRichTextImageLoader *>(); }

    LocalService service;
    // Declared after the service and therefore destroyed before it.
    DesktopShellTopBar bar{DesktopShellTopBar::Actions()};
};

} // namespace

class TestDesktopShellTopBarAvatar final : public QObject
{
    Q_OBJECT

private slots:
    void pictureIsFetchedPlainAndShownRound();
    void personIconStays_data();
    void personIconStays();
    void changingTheAddressFollowsIt();
};

void TestDesktopShellTopBarAvatar::pictureIsFetchedPlainAndShownRound()
{
    AvatarWorld world;
    QVERIFY(world.showsPersonIcon());
    // The blanks around the address must be trimmed, or the fetch would fail.
    world.setAddress(QStringLiteral("  ") + world.service.url("/avatar.png").toString() +
                     QStringLiteral(" "));
    QVERIFY(waitUntil([&] { return world.bar.showsAvatarPicture(); }));
    QVERIFY(!world.showsPersonIcon());

    QCOMPARE(world.avatar()->size(), QSize(28, 28));
    // Scaling back to 28 by 28 keeps the pixel positions below valid when the screen has a higher
    // device pixel ratio.
    const QImage shown = world.avatar()->grab().toImage().scaled(28, 28);
    QCOMPARE(QColor(shown.pixel(14, 14)), QColor(Qt::red));
    // Round: the corners stay clear of the picture.
    QVERIFY(QColor(shown.pixel(0, 0)) != QColor(Qt::red));
    QVERIFY(QColor(shown.pixel(27, 27)) != QColor(Qt::red));

    const std::vector<ServiceRequest> requests = world.service.requests();
    QCOMPARE(requests.size(), std::size_t(1));
    // An avatar address may point at any host, so the request must not carry the session's
    // credentials.
    QVERIFY(!requests.front().header("Authorization"));
    QVERIFY(!requests.front().header("clientid"));
    QVERIFY(!requests.front().header("Cookie"));
}

void TestDesktopShellTopBarAvatar::personIconStays_data()
{
    QTest::addColumn<std::optional<QString>>("address");
    // A path on the service, appended to its base address, when the address reaches it.
    QTest::addColumn<QString>("servicePath");
    QTest::newRow("no address") << std::optional<QString>() << QString();
    QTest::newRow("empty") << std::optional<QString>(QString()) << QString();
    QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("   ")) << QString();
    QTest::newRow("not a web address")
        << std::optional<QString>(QStringLiteral("file:///etc/passwd")) << QString();
    // These rows give only a path, since the service and its base address do not exist until the
    // test builds its world.
    QTest::newRow("missing picture") << std::optional<QString>() << QStringLiteral("/missing.png");
    QTest::newRow("not a picture") << std::optional<QString>() << QStringLiteral("/not-an-image.png");
}

void TestDesktopShellTopBarAvatar::personIconStays()
{
    QFETCH(std::optional<QString>, address);
    QFETCH(QString, servicePath);
    AvatarWorld world;
    if (servicePath.isEmpty()) {
        world.setAddress(address);
        QCoreApplication::processEvents();
        QCOMPARE(world.service.requestCount(), std::size_t(0));
    } else {
        // The spy is set up before the address, so a finish signal that comes early is not missed.
        QSignalSpy finished(world.loader(), &DesktopRichTextImageLoader::finished);
        world.setAddress(world.service.url(servicePath.toStdString()).toString());
        QVERIFY(finished.wait(10000));
        QCOMPARE(world.service.requestCount(), std::size_t(1));
    }
    QVERIFY(!world.bar.showsAvatarPicture());
    QVERIFY(world.showsPersonIcon());
}

void TestDesktopShellTopBarAvatar::changingTheAddressFollowsIt()
{
    AvatarWorld world;
    const QString picture = world.service.url("/avatar.png").toString();
    world.setAddress(picture);
    QVERIFY(waitUntil([&] { return world.bar.showsAvatarPicture(); }));

    world.setAddress(QStringLiteral(" "));
    QVERIFY(!world.bar.showsAvatarPicture());
    QVERIFY(world.showsPersonIcon());

    // Back to a picture already fetched: shown at once, without asking again.
    world.setAddress(picture);
    // Checked with no wait in between, so the picture has to come from what is already held in
    // memory.
    QVERIFY(world.bar.showsAvatarPicture());
    QCOMPARE(world.service.requestCount(), std::size_t(1));

    // A newer address that fails replaces the old picture with the icon.
    QSignalSpy finished(world.loader(), &DesktopRichTextImageLoader::finished);
    world.setAddress(world.service.url("/missing.png").toString());
    // The old picture must disappear as soon as the address changes, not only when the new fetch
    // has failed.
    QVERIFY(!world.bar.showsAvatarPicture());
    QVERIFY(finished.wait(10000));
    QVERIFY(world.showsPersonIcon());
}

APP_TEST_MAIN(TestDesktopShellTopBarAvatar)
#include "test_desktop_shell_top_bar_avatar.moc"
