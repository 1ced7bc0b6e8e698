// Process start to the sign-in page painted, and the peak resident memory at that moment, side by
// side with an anchor: a bare Qt Widgets window with three tables and Chinese text, painted the same
// way. Each run is a fresh process; the anchor and the client run in turn (anchor, client, anchor,
// …) after one warm-up of each, so the ratio comes from one run on the same machine state.
//
// One file, three programs: `bench_startup` serves the demo routes over HTTPS and starts the
// others; `bench_startup_client` is the real start-up against those routes, linked like the product's
// runner to the library `app` and Qt alone (the bootstrap's outside pieces in memory, as the start-up
// tests have them); `bench_startup_anchor` is linked to Qt Widgets alone.
//
//   bench_startup [runs]        (default 15 of each; QT_QPA_PLATFORM decides the display, offscreen
//                                if unset; pin with taskset, the children inherit it)
//   BENCH_STARTUP_SMAPS=FILE    each child writes its memory map there at the paint
//   BENCH_STARTUP_CLIENT_WRAPPER="PROGRAM ARGS"
//                               the client runs under that program (a profiler: bench/startup_functions)
#ifdef BENCH_STARTUP_CLIENT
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

#include "shell/app/shell_test_world.h"

#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#elif !defined(BENCH_STARTUP_ANCHOR)
#include "service/demo/demo_routes.h"
#include "service/local_service.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryFile>
#endif

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

#if defined(BENCH_STARTUP_ANCHOR) || defined(BENCH_STARTUP_CLIENT)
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

// Reports once the widget of the given name has been painted, after that paint has finished.
class PaintProbe final : public QObject
{
public:
    explicit PaintProbe(QString name)
        : m_name(std::move(name))
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->objectName() == m_name) {
            m_done = true;
            const qint64 paintedAt = monotonicMicros();
            QTimer::singleShot(0, [paintedAt] {
                // Where the memory is, mapping by mapping, for whoever looks for it.
                const QString mapFile = qEnvironmentVariable("BENCH_STARTUP_SMAPS");
                QFile maps(QStringLiteral("/proc/self/smaps"));
                QFile copy(mapFile);
                if (!mapFile.isEmpty() && maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) {
                    copy.write(maps.readAll());
                }
                std::printf("painted %lld rss %lld\n", static_cast<long long>(paintedAt),
                            static_cast<long long>(peakResidentKb()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QString m_name;
    bool m_done = false;
};

#endif

#ifdef BENCH_STARTUP_ANCHOR
const QString anchorCardName = QStringLiteral("anchor-card");

// The anchor: the least a Qt Widgets program with the sign-in's ingredients does before its first
// frame (one 1440 by 900 window, three item views, Chinese text in a label and in every cell).
int runAnchor(int argc, char *argv[])
{
    QApplication application(argc, argv);
    PaintProbe probe(anchorCardName);
    application.installEventFilter(&probe);

    QWidget window;
    window.setWindowTitle(QStringLiteral("企业管理平台"));
    auto *layout = new QVBoxLayout(&window);
    auto *heading = new QLabel(QStringLiteral("欢迎登录企业管理平台"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(24);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    auto *tables = new QHBoxLayout;
    const QStringList headers = {QStringLiteral("编号"), QStringLiteral("项目名称"), QStringLiteral("客户"),
                                 QStringLiteral("负责人"), QStringLiteral("状态")};
    for (int t = 0; t < 3; ++t) {
        auto *table = new QTableWidget(30, int(headers.size()));
        table->setHorizontalHeaderLabels(headers);
        table->verticalHeader()->hide();
        for (int row = 0; row < 30; ++row) {
            table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("XM-%1").arg(1000 + row)));
            table->setItem(row, 1,
                           new QTableWidgetItem(QStringLiteral("城南片区道路改造工程第%1标段").arg(row)));
            table->setItem(row, 2, new QTableWidgetItem(QStringLiteral("某某建设集团有限公司")));
            table->setItem(row, 3, new QTableWidgetItem(QStringLiteral("张三")));
            table->setItem(row, 4, new QTableWidgetItem(QStringLiteral("审批中")));
        }
        tables->addWidget(table);
    }
    layout->addLayout(tables, 1);
    auto *card = new QLabel(QStringLiteral("账号登录 · 请输入用户名和密码 · 记住密码 · 忘记密码"));
    card->setObjectName(anchorCardName);
    layout->addWidget(card);
    window.resize(1440, 900);
    window.show();
    return application.exec();
}
#endif

#ifdef BENCH_STARTUP_CLIENT
int runClient(int argc, char *argv[], const QString &baseUrl, const QString &caFile)
{
    QApplication application(argc, argv);
    applyDesktopAppTheme(application);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(caFile));
    QSslConfiguration::setDefaultConfiguration(tls);
    PaintProbe probe(QStringLiteral("desktop-login-card"));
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
#endif

#if !defined(BENCH_STARTUP_ANCHOR) && !defined(BENCH_STARTUP_CLIENT)
struct Sample
{
    double millis = 0;
    double megabytes = 0;
};

// One fresh process to its painted page; false when it did not get there.
bool runOnce(const QString &program, const QStringList &arguments, Sample &sample)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 startedAt = monotonicMicros();
    child.start(program, arguments);
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        return false;
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() < 4 || words[0] != "painted") {
        return false;
    }
    sample.millis = double(words[1].toLongLong() - startedAt) / 1000.0;
    sample.megabytes = double(words[3].toLongLong()) / 1024.0;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Figures
{
    std::vector<double> millis;
    std::vector<double> megabytes;

    void add(const Sample &sample)
    {
        millis.push_back(sample.millis);
        megabytes.push_back(sample.megabytes);
    }
    void print(const char *what) const
    {
        std::printf(
            "%-7s median %6.1f ms (min %6.1f, max %6.1f); peak RSS median %5.1f MB (min %5.1f, max %5.1f)\n",
            what, median(millis), *std::min_element(millis.begin(), millis.end()),
            *std::max_element(millis.begin(), millis.end()), median(megabytes),
            *std::min_element(megabytes.begin(), megabytes.end()),
            *std::max_element(megabytes.begin(), megabytes.end()));
    }
};
#endif

} // namespace

#if defined(BENCH_STARTUP_ANCHOR)
int main(int argc, char *argv[])
{
    return runAnchor(argc, argv);
}
#elif defined(BENCH_STARTUP_CLIENT)
// bench_startup_client BASE_URL CA_FILE
int main(int argc, char *argv[])
{
    if (argc < 3) {
        return 2;
    }
    return runClient(argc, argv, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
}
#else
int main(int argc, char *argv[])
{
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 15;
    QCoreApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString anchor = folder.filePath(QStringLiteral("bench_startup_anchor"));
    const QString client = folder.filePath(QStringLiteral("bench_startup_client"));
    for (const QString &program : {anchor, client}) {
        if (!QFile::exists(program)) {
            std::fprintf(stderr, "%s is missing: build the target bench_startup\n", qPrintable(program));
            return 1;
        }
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
    const QStringList clientArguments = {service.baseUrl() + QStringLiteral("/prod-api"), ca.fileName()};
    QStringList clientProgramArguments =
        qEnvironmentVariable("BENCH_STARTUP_CLIENT_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString clientProgram =
        clientProgramArguments.isEmpty() ? client : clientProgramArguments.takeFirst();
    if (clientProgram != client) {
        clientProgramArguments.append(client);
    }
    clientProgramArguments.append(clientArguments);

    Figures anchorFigures;
    Figures clientFigures;
    std::vector<double> timeRatios;
    std::vector<double> memoryRatios;
    // The first pair warms the page cache and is not counted.
    for (int run = 0; run <= runs; ++run) {
        Sample bare;
        Sample full;
        if (!runOnce(anchor, {}, bare)) {
            std::fprintf(stderr, "anchor run %d did not reach its first paint\n", run);
            return 1;
        }
        if (!runOnce(clientProgram, clientProgramArguments, full)) {
            std::fprintf(stderr, "client run %d did not reach the painted sign-in page\n", run);
            return 1;
        }
        if (run == 0) {
            continue;
        }
        anchorFigures.add(bare);
        clientFigures.add(full);
        timeRatios.push_back(full.millis / bare.millis);
        memoryRatios.push_back(full.megabytes / bare.megabytes);
        std::printf("run %2d: anchor %6.1f ms %5.1f MB   client %6.1f ms %5.1f MB\n", run, bare.millis,
                    bare.megabytes, full.millis, full.megabytes);
    }
    service.stop();
    std::printf("%d runs of each, platform %s\n", runs, qgetenv("QT_QPA_PLATFORM").constData());
    anchorFigures.print("anchor");
    clientFigures.print("client");
    std::printf("client/anchor: time %.2fx (median of pairs %.2fx), peak RSS %.2fx (median of pairs %.2fx)\n",
                median(clientFigures.millis) / median(anchorFigures.millis), median(timeRatios),
                median(clientFigures.megabytes) / median(anchorFigures.megabytes), median(memoryRatios));
    return 0;
}
#endif
