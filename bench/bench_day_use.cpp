// A day's use in one process: the client started as the runner starts it (the application library's
// own start, translations, features, the system credential store), signed in through its sign-in
// page to the demo service, then twenty rounds of opening the ten heaviest destinations one after
// the other and closing them again. After each round it prints the anonymous memory (RssAnon) and the
// peak resident memory while the ten were open (VmHWM, reset at the start of the round). Targets:
// the anonymous memory after round 20 within 2 MB of round 1, the peak with the ten open at most
// 1.3 times the resident memory of the signed-in home page.
//
// After each round it also prints the resident memory after closing against the home page's (target
// at most 1.1), and at the end the median and range of that over the rounds.
//
// BENCH_DAY_USE_SMAPS=PREFIX writes the memory map (/proc/self/smaps) and the C library's account of
// its heap (malloc_info) at the home page (PREFIX.home, PREFIX.home.malloc) and after the last round's
// closing (PREFIX.closed, PREFIX.closed.malloc), for bench/startup_smaps-style comparison.
//
// The demo service runs in a process of its own (this program started again with --serve) on the
// cores the client was not given (--service-cores to choose), so that its records of every request
// are not the client's memory. Run it through bench/day_use, which builds a production build pointed
// at that service and gives the client a keyring.
//
//   bench_day_use [--rounds N] [--service-cores LIST] [--account demo|demo-av]
#include "app_entry.h"
#include "core/holders.h"
#include "kit/forms/desktop_button.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_catalog.h"

#include "bench_cores.h"
#include "bench_demo_host.h"
#include "bench_service_process.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

using namespace BenchCores;
using namespace std::chrono_literals;

namespace {

// The ten destinations a day's work opens that read the most (the factory codes; the av account's
// have the prefix "av_" where its menu names its own page).
const QStringList &heavyDestinations()
{
    static const QStringList codes{QStringLiteral("project_settlement"),
                                   QStringLiteral("reimbursement_details"),
                                   QStringLiteral("project_payable"),
                                   QStringLiteral("receivable_dashboard"),
                                   QStringLiteral("expenditure_dashboard"),
                                   QStringLiteral("personal_performance"),
                                   QStringLiteral("workflow_definition"),
                                   QStringLiteral("system_menu_management"),
                                   QStringLiteral("system_parameter_management"),
                                   QStringLiteral("system_operation_logs")};
    return codes;
}

struct Memory
{
    double residentMb = 0;
    double anonymousMb = 0;
    double peakMb = 0;
    // What the program's allocations hold, and what the C library keeps for them, free parts included.
    double heapInUseMb = 0;
    double heapHeldMb = 0;
};

Memory memoryNow()
{
    Memory memory;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return memory;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        const double mb = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("VmRSS:")) {
            memory.residentMb = mb;
        } else if (line.startsWith("RssAnon:")) {
            memory.anonymousMb = mb;
        } else if (line.startsWith("VmHWM:")) {
            memory.peakMb = mb;
        }
    }
    const struct mallinfo2 heap = mallinfo2();
    memory.heapInUseMb = double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    memory.heapHeldMb = double(heap.arena + heap.hblkhd) / (1024.0 * 1024.0);
    return memory;
}

// The memory map and the heap's account, for whoever looks for where the memory is.
void writeMaps(const char *label)
{
    const QString prefix = qEnvironmentVariable("BENCH_DAY_USE_SMAPS");
    if (prefix.isEmpty()) {
        return;
    }
    const QString path = prefix + QLatin1Char('.') + QLatin1String(label);
    QFile maps(QStringLiteral("/proc/self/smaps"));
    QFile copy(path);
    if (maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) {
        copy.write(maps.readAll());
    }
    if (FILE *heap = std::fopen(qPrintable(path + QStringLiteral(".malloc")), "w")) {
        malloc_info(0, heap);
        std::fclose(heap);
    }
}

// The peak resident memory starts again from the present (Linux's clear_refs, value 5).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// The service side: the demo routes over HTTPS on the build's API port, its authority written to the
// given file; told by lines on standard input: "captcha" (answered with the last captcha's digits)
// and "quiet" (answered "ok" once no request has been in progress or arrived for 300 ms).
int serve(const std::vector<int> &cores, const QString &caFile)
{
    if (!cores.empty() && !pinTo(cores)) {
        std::printf("cannot pin the service to %s\n", qPrintable(coresText(cores)));
        return 1;
    }
    DemoRoutes routes;
    const std::unique_ptr<LocalService> running = startBenchDemoService(&routes);
    if (!running) {
        return 1;
    }
    LocalService &service = *running;
    QFile ca(caFile);
    if (!ca.open(QIODevice::WriteOnly) || ca.write(service.caCertificatePem()) < 0) {
        return 1;
    }
    ca.close();
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "captcha") {
            const std::optional<std::string> uuid = routes.auth->lastCaptchaUuid();
            const std::optional<std::string> answer = uuid ? routes.auth->captchaAnswer(*uuid) : std::nullopt;
            std::printf("%s\n", answer.value_or("none").c_str());
        } else if (line == "quiet") {
            auto quietSince = std::chrono::steady_clock::now();
            std::size_t seen = service.requestCount();
            while (std::chrono::steady_clock::now() - quietSince < 300ms) {
                std::this_thread::sleep_for(20ms);
                const std::size_t count = service.requestCount();
                if (count != seen || service.requestsInProgress() > 0) {
                    seen = count;
                    quietSince = std::chrono::steady_clock::now();
                }
            }
            std::printf("ok\n");
        }
        std::fflush(stdout);
    }
    service.stop();
    return 0;
}

QCoro::Task<void> pause(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<QByteArray> ask(QProcess *service, QByteArray command)
{
    service->write(command + '\n');
    while (!service->canReadLine()) {
        if (service->state() != QProcess::Running) {
            co_return QByteArray();
        }
        co_await pause(10ms);
    }
    co_return service->readLine().trimmed();
}

// Every request the screen sent answered and none sent for a while, then a moment for the screen
// to show what came.
QCoro::Task<void> settle(QProcess *service)
{
    co_await ask(service, "quiet");
    co_await pause(100ms);
}

template <typename Found>
QCoro::Task<bool> waitFor(Found found, std::chrono::seconds limit = 30s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!found()) {
        if (std::chrono::steady_clock::now() > until) {
            co_return false;
        }
        co_await pause(20ms);
    }
    co_return true;
}

std::optional<DesktopNavigationEntry> entryOf(DesktopShellPage *shell, const QString &code)
{
    for (const DesktopNavigationSection &section : shell->state()->navigation()->sections()) {
        for (const DesktopNavigationEntry &entry : section.entries) {
            if (entry.id() == code) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

struct Options
{
    int rounds = 20;
    QString account = QStringLiteral("demo");
};

QCoro::Task<int> runDay(QWidget *window, QProcess *service, Options options)
{
    auto *captchaBox = static_cast<QAbstractButton *>(nullptr);
    if (!co_await waitFor([&] {
            captchaBox =
                window->findChild<QAbstractButton *>(QStringLiteral("desktop-login-refresh-captcha"));
            return captchaBox && captchaBox->isEnabled();
        })) {
        std::fprintf(stderr, "the sign-in page did not show its captcha\n");
        co_return 1;
    }
    const QByteArray answer = co_await ask(service, "captcha");
    window->findChild<QLineEdit *>(QStringLiteral("desktop-login-account"))->setText(options.account);
    window->findChild<QLineEdit *>(QStringLiteral("desktop-login-password"))
        ->setText(QStringLiteral("Demo@2026"));
    window->findChild<QLineEdit *>(QStringLiteral("desktop-login-captcha"))
        ->setText(QString::fromLatin1(answer));
    window->findChild<QAbstractButton *>(QStringLiteral("desktop-login-agreement"))->click();
    window->findChild<DesktopButton *>(QStringLiteral("desktop-login-submit"))->click();
    DesktopShellPage *shell = nullptr;
    if (!co_await waitFor([&] {
            shell = window->findChild<DesktopShellPage *>();
            return shell && shell->isVisible() && !shell->state()->navigation()->sections().isEmpty();
        })) {
        std::fprintf(stderr, "the account did not reach its main screen\n");
        co_return 1;
    }
    co_await settle(service);
    co_await pause(1s);
    co_await settle(service);
    const Memory home = memoryNow();
    std::printf("signed-in home page: resident %.1f MB, anonymous %.1f MB (peak since start %.1f MB), "
                "heap in use %.1f MB of %.1f MB held\n",
                home.residentMb, home.anonymousMb, home.peakMb, home.heapInUseMb, home.heapHeldMb);
    writeMaps("home");

    const bool av = options.account == QStringLiteral("demo-av");
    QList<DesktopNavigationEntry> entries;
    for (const QString &code : heavyDestinations()) {
        std::optional<DesktopNavigationEntry> entry =
            av ? entryOf(shell, QStringLiteral("av_") + code) : std::nullopt;
        if (!entry) {
            entry = entryOf(shell, code);
        }
        if (!entry) {
            std::fprintf(stderr, "the menu does not offer %s\n", qPrintable(code));
            co_return 1;
        }
        entries.append(*entry);
    }
    std::vector<Memory> afterRounds;
    std::vector<double> peaks;
    for (int round = 1; round <= options.rounds; ++round) {
        resetPeak();
        for (const DesktopNavigationEntry &entry : entries) {
            shell->state()->openNavigationEntry(entry);
            co_await settle(service);
        }
        const double peak = memoryNow().peakMb;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            shell->state()->closeActiveWorkspace();
            co_await pause(20ms);
        }
        co_await settle(service);
        co_await pause(200ms);
        const Memory after = memoryNow();
        afterRounds.push_back(after);
        peaks.push_back(peak);
        std::printf("round %2d: peak with the ten open %.1f MB (%.2fx home), after closing: resident %.1f MB "
                    "(%.2fx home), anonymous %.1f MB, heap in use %.1f MB of %.1f MB held\n",
                    round, peak, peak / home.residentMb, after.residentMb, after.residentMb / home.residentMb,
                    after.anonymousMb, after.heapInUseMb, after.heapHeldMb);
        std::fflush(stdout);
    }
    writeMaps("closed");
    std::vector<double> closed;
    for (const Memory &after : afterRounds) {
        closed.push_back(after.residentMb / home.residentMb);
    }
    std::sort(closed.begin(), closed.end());
    std::printf(
        "resident after closing: %.2fx the home page's (median of %zu rounds, %.2f to %.2f; target at "
        "most 1.1)\n",
        (closed[(closed.size() - 1) / 2] + closed[closed.size() / 2]) / 2, closed.size(), closed.front(),
        closed.back());
    const double growth = afterRounds.back().anonymousMb - afterRounds.front().anonymousMb;
    const double worstPeak = *std::max_element(peaks.begin(), peaks.end());
    std::printf("anonymous memory after round %d: %+.1f MB from round 1 (target within 2 MB)\n",
                options.rounds, growth);
    std::printf("peak with the ten open: %.2fx the home page's resident memory at most, %.2fx in round 1 "
                "(target at most 1.3)\n",
                worstPeak / home.residentMb, peaks.front() / home.residentMb);
    co_return 0;
}

QCoro::Task<void> runAndQuit(QWidget *window, QProcess *service, Options options, int *status)
{
    try {
        *status = co_await runDay(window, service, options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the day ended with %s\n", error.what());
        *status = 1;
    }
    QCoreApplication::exit(*status);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && qstrcmp(argv[1], "--serve") == 0) {
        QCoreApplication application(argc, argv);
        return serve(parseCores(QString::fromLatin1(argv[2])), QString::fromLocal8Bit(argv[3]));
    }
    Options options;
    std::vector<int> serviceCores;
    bool coresGiven = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--rounds") == 0) {
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (qstrcmp(argv[i], "--account") == 0) {
            options.account = QString::fromLocal8Bit(argv[i + 1]);
        } else if (qstrcmp(argv[i], "--service-cores") == 0) {
            serviceCores = parseCores(QString::fromLatin1(argv[i + 1]));
            coresGiven = true;
        }
    }
    if (!coresGiven) {
        serviceCores = otherCores(ownCores());
    }
    if (benchDemoPort() <= 0) {
        return 1;
    }
    // As the runner starts the application: its arguments are the program name alone.
    char programName[] = "corvane_erp_desktop";
    char *qtArguments[] = {programName, nullptr};
    int qtArgumentCount = 1;
    QApplication application(qtArgumentCount, qtArguments);
    application.setQuitOnLastWindowClosed(false);
    QTemporaryDir folder;
    const QString caFile = folder.filePath(QStringLiteral("ca.pem"));
    BenchServiceProcess service;
    if (service.start({coresText(serviceCores), caFile}) != "ready") {
        std::fprintf(stderr, "the demo service did not start\n");
        return 1;
    }
    std::printf("client on cores %s, service on cores %s\n", qPrintable(coresText(ownCores())),
                qPrintable(coresText(serviceCores)));
    // The service's certificate is trusted like a system authority; nothing else differs from the
    // production build's start.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(caFile));
    QSslConfiguration::setDefaultConfiguration(tls);
    int status = 1;
    {
        auto *window = new QWidget;
        const CorvaneAppContext context{corvaneAppContextVersion, window, 0, nullptr};
        if (!corvane_app_start(&context)) {
            std::fprintf(stderr, "the application did not start\n");
            delete window;
            return 1;
        }
        QTimer::singleShot(0, window, &QWidget::show);
        QTimer::singleShot(0, window, [window, &service, options, &status] {
            runAndQuit(window, service.process(), options, &status);
        });
        application.exec();
        delete window;
    }
    corvane_app_shutdown();
    return status;
}
