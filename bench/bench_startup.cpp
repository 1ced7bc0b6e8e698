// Process start to the sign-in page painted, and the peak resident memory at that moment, over
// several runs. Each run is a fresh process (this program started again with "--child") that runs
// the real start-up against the demo routes; the parent serves those routes over HTTPS.
//
//   bench_startup [runs]        (default 7; QT_QPA_PLATFORM decides the display, offscreen if unset)
#include "core/auth/auth_api.h"
#include "core/auth/auth_service.h"
#include "core/auth/desktop_auth_controller.h"
#include "core/config/build_environment.h"
#include "core/holders.h"
#include "kit/style/desktop_app_theme.h"
#include "platform/desktop_window_service.h"
#include "shell/app/desktop_app.h"
#include "shell/app/desktop_bootstrap.h"
#include "shell/app/desktop_startup_app.h"
#include "shell/sign_in/desktop_login_page.h"

#include "service/demo/demo_routes.h"
#include "shell/app/shell_test_world.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Reports once the sign-in card has been painted, after that paint has finished.
class PaintProbe final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint &&
            watched->objectName() == QStringLiteral("desktop-login-card")) {
            m_done = true;
            const qint64 paintedAt = monotonicMicros();
            QTimer::singleShot(0, [paintedAt] {
                std::printf("painted %lld rss %lld\n", static_cast<long long>(paintedAt),
                            static_cast<long long>(peakResidentKb()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

int runChild(int argc, char *argv[], const QString &baseUrl, const QString &caFile)
{
    QApplication application(argc, argv);
    applyDesktopAppTheme(application);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(caFile));
    QSslConfiguration::setDefaultConfiguration(tls);
    PaintProbe probe;
    application.installEventFilter(&probe);

    int status = 0;
    {
        BootstrapWorld world;
        world.client = std::make_unique<ApiClient>(SessionRealm::management, baseUrl,
                                                   BuildSettings::compiled().managementClientId);
        ApiClient *client = world.client.get();
        PreferenceStore *preferences = world.preferences.get();
        auto loginPage = [client, preferences]() -> QWidget * {
            auto *controller = new DesktopAuthController(
                LoginRepository(AuthApi(AuthApiOperations::of(*client)), &AuthServiceHolder::forRealm()));
            return new DesktopLoginPage(controller, preferences);
        };
        auto makeRoot = [loginPage](DesktopNotificationService *notifications) -> QWidget * {
            return new DesktopApp(notifications, {}, loginPage);
        };
        auto window = std::make_shared<QPointer<QWidget>>();
        auto bootstrap = [&world, window] {
            DesktopBootstrapDependencies dependencies = world.dependencies();
            QPointer<QWidget> target = *window;
            dependencies.configureWindow = [target] {
                return DesktopWindowService::configure(target.data());
            };
            return DesktopBootstrap::run(std::move(dependencies));
        };
        auto startup = std::make_unique<DesktopStartupApp>(bootstrap, makeRoot);
        *window = startup.get();
        startup->resize(1440, 900);
        startup->show();
        status = application.exec();
    }
    Holders::releaseAll();
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0) {
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 7;
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    LocalService service(LocalService::Protocol::Https);
    installDemoRoutes(service);
    service.start();
    QTemporaryFile ca;
    if (!ca.open()) {
        return 1;
    }
    ca.write(service.caCertificatePem());
    ca.flush();

    std::vector<double> millis;
    std::vector<double> megabytes;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 startedAt = monotonicMicros();
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), service.baseUrl() + QStringLiteral("/prod-api"), ca.fileName()});
        if (!child.waitForFinished(30000)) {
            std::fprintf(stderr, "run %d did not finish\n", run + 1);
            child.kill();
            return 1;
        }
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() < 4 || words[0] != "painted") {
            std::fprintf(stderr, "run %d reported nothing\n", run + 1);
            return 1;
        }
        const double elapsed = double(words[1].toLongLong() - startedAt) / 1000.0;
        const double rss = double(words[3].toLongLong()) / 1024.0;
        millis.push_back(elapsed);
        megabytes.push_back(rss);
        std::printf("run %d: %.1f ms to the painted sign-in page, peak RSS %.1f MB\n", run + 1, elapsed, rss);
    }
    service.stop();
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("median %.1f ms (min %.1f, max %.1f); peak RSS median %.1f MB (max %.1f); platform %s\n",
                median(millis), *std::min_element(millis.begin(), millis.end()),
                *std::max_element(millis.begin(), millis.end()), median(megabytes),
                *std::max_element(megabytes.begin(), megabytes.end()),
                qgetenv("QT_QPA_PLATFORM").constData());
    return 0;
}
