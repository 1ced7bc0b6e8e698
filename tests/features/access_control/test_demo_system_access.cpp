/*
 * Signs in to the demo service as a tenant and works through its system pages: the menu must
 * resolve to the user and role features, the lists must hold that tenant's own records, and a
 * password reset must succeed when client and service hold halves of the same key pair. apiOf
 * builds the API from the client and scope of a DemoTenantWorld, so a test keeps its world alive
 * while it uses the API. Each test row builds a fresh world, which keeps the user added in one row
 * out of the next.
 */
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "core/net/api_operations.h"
#include "features/system_records/desktop_system_access_api.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "service/demo/demo_people.h"
#include "support/demo_tenant_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The demo service gives each tenant its own users, roles, departments and posts under the system
// menu, so both pages work in scripts/run.
class TestDemoSystemAccess final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantsMenuLeadsToBothPages_data();
    void eachTenantsMenuLeadsToBothPages();
    void eachTenantKeepsItsOwnUsers_data();
    void eachTenantKeepsItsOwnUsers();
    void passwordResetUsesTheRunsKey();
};

namespace {

// Grants every action on the client side, so a refusal seen in these tests does not come from the
// local permission check.
DesktopSystemAccessApi apiOf(DemoTenantWorld &world)
{
    return DesktopSystemAccessApi::scoped(*world.fixture.client, *world.fixture.scope(),
                                          [](SystemAccessKind, SystemAccessAction) { return true; });
}

} // namespace

void TestDemoSystemAccess::eachTenantsMenuLeadsToBothPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoSystemAccess::eachTenantsMenuLeadsToBothPages()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    // The raw router list goes through the same two steps, parsing and then resolving to feature
    // names, so a route the resolver does not recognise shows up here as a missing feature.
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(QStringLiteral("system_user_management")));
    QVERIFY(features.contains(QStringLiteral("system_role_management")));
}

void TestDemoSystemAccess::eachTenantKeepsItsOwnUsers_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("company");
    QTest::newRow("factory") << false << QStringLiteral("演示制造有限公司");
    QTest::newRow("av") << true << QStringLiteral("演示安装工程有限公司");
}

void TestDemoSystemAccess::eachTenantKeepsItsOwnUsers()
{
    QFETCH(bool, av);
    QFETCH(QString, company);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const DesktopSystemAccessApi api = apiOf(world);
    const auto users = awaitOutcome(api.list(SystemAccessKind::users, SystemAccessQuery()));
    QVERIFY2(users.value,
             qPrintable(users.error ? failureListText(users.error) : QStringLiteral("no answer")));
    // The tenant's one set of people, the same the approvals and the pickers name.
    QCOMPARE(users.value->total, qint64(demoPeople(av).people.size()));
    const auto departments = awaitOutcome(api.departments());
    QVERIFY(departments.value);
    // Relies on the order of the answer: the company has to be the first department listed.
    QCOMPARE(departments.value->first().label, company);
    const auto roles = awaitOutcome(api.list(SystemAccessKind::roles, SystemAccessQuery()));
    QVERIFY(roles.value);
    QCOMPARE(roles.value->total, 4);
    // A new user stays with its tenant.
    SystemUserForm form(QString(), QString(), QStringLiteral("newcomer"), QStringLiteral("新同事"));
    form.roleIds = {QStringLiteral("2")};
    QVERIFY(!awaitOutcome(api.saveUser(form, QStringLiteral("1"))).error);
    // Listing again proves that the service kept the user: the total must be exactly one above the
    // demo people it started with.
    QCOMPARE(awaitOutcome(api.list(SystemAccessKind::users, SystemAccessQuery())).value->total,
             qint64(demoPeople(av).people.size()) + 1);
}

void TestDemoSystemAccess::passwordResetUsesTheRunsKey()
{
    // A key pair made for the run, as scripts/run makes one.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString privateKey = folder.filePath(QStringLiteral("rsa_private.pem"));
    const QString publicKey = folder.filePath(QStringLiteral("rsa_public.pem"));
    // Needs the openssl program on the search path. execute() waits for it and returns its exit
    // code, or a negative value if it cannot start or crashes, so the comparison with 0 covers
    // those cases too.
    QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                               {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), privateKey}),
             0);
    QCOMPARE(QProcess::execute(QStringLiteral("openssl"),
                               {QStringLiteral("pkey"), QStringLiteral("-in"), privateKey,
                                QStringLiteral("-pubout"), QStringLiteral("-out"), publicKey}),
             0);
    // An unreadable file gives an empty array instead of an error, so a missing key surfaces
    // later, when the reset fails.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    DemoOptions options;
    // The private half has to be in the options before the world is built, since they are passed
    // to its constructor. The public half goes to the client after the sign-in.
    options.rsaPrivateKeyPem = read(privateKey).toStdString();
    DemoTenantWorld world(false, options);
    QVERIFY(world.signedIn);
    // Kept so that the second reset can encrypt with a key that does not match the generated
    // private one.
    const QByteArray builtIn = BuildSettings::compiled().rsaPublicKeyPem;
    world.fixture.client->setEncryptionKeyPem(read(publicKey));
    const DesktopSystemAccessApi api = apiOf(world);
    const auto users = awaitOutcome(api.list(SystemAccessKind::users, SystemAccessQuery()));
    QVERIFY(users.value && !users.value->rows.isEmpty());
    // Takes the last row; the check above rules out an empty list, on which last() must not be
    // called.
    const QString userId = users.value->rows.last()->id();
    const auto reset = awaitOutcome(api.resetPassword(userId, QStringLiteral("Demo@2027")));
    if (reset.error) {
        QFAIL(qPrintable(failureListText(reset.error)));
    }

    // A body the service cannot read is refused without any of its details: no file, no path.
    world.fixture.client->setEncryptionKeyPem(builtIn);
    const auto refused = awaitOutcome(api.resetPassword(userId, QStringLiteral("Demo@2028")));
    QVERIFY(refused.error);
    const QString shown = failureListText(refused.error);
    QVERIFY2(shown.contains(QStringLiteral("解密失败")), qPrintable(shown));
    // A slash or a .pem suffix in the text would mean that a file path had reached the user.
    QVERIFY2(!shown.contains(QLatin1Char('/')) && !shown.contains(QStringLiteral(".pem")), qPrintable(shown));
}

APP_TEST_GUILESS_MAIN(TestDemoSystemAccess)
#include "test_demo_system_access.moc"
