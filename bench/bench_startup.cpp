// Process start to the sign-in page painted, the peak resident memory at that moment and the resident
// memory 100 ms later (the page as a user sees it, after what runs right after its first frame), of
// the program users start, side by side with two anchors. Each run is a fresh process; the three run in
// turn (bare anchor, font anchor, client, …) after one warm-up of each, so the ratios come from one
// run on the same machine state.
//
// One file, three programs:
// - `bench_startup` serves the demo routes over HTTPS where the build's API host points
//   (127.0.0.1 and a port: bench/startup configures such a production build) and starts the others.
//   The client does not trust the service's certificate, as a production build trusts the system's
//   authorities alone: its captcha request fails its handshake, with the work of one that succeeds
//   on the network thread;
// - `bench_startup_anchor` is a bare Qt Widgets window with three tables and Chinese text, linked to
//   Qt Widgets alone; with --fonts it uses the client's font families at the client's sizes and
//   20 rows a table;
// - `libbench_startup_probe.so`, preloaded into every measured process, the client's included,
//   watches for the first paint of the widget BENCH_STARTUP_PAINTED names and prints the moment and
//   the peak resident memory, then 100 ms later the resident memory, then ends the event loop. The client is
//   the shipped runner (bin/corvane_erp_desktop loading data/libapp.so), not a program made for the
//   benchmark: its translations, feature registration and system credential store are all there.
//
//   bench_startup [--runs N] [--cores LIST]
//       N runs of each (default 15); LIST pins the measured processes (taskset's form, "2,3" or
//       "2-3"), so the service's work stays on the cores the benchmark itself was given.
//       QT_QPA_PLATFORM decides the display (offscreen if unset; xcb needs DISPLAY). Run it through
//       bench/startup: the client needs a session bus with an unlocked keyring, as a user's desktop has.
//   BENCH_STARTUP_SMAPS=PREFIX   each child writes its memory map (/proc/self/smaps) 100 ms after the paint
//   to
//                                PREFIX.anchor, PREFIX.fonts and PREFIX.client (bench/startup_smaps
//                                sums them by mapping)
//   BENCH_STARTUP_CLIENT_WRAPPER="PROGRAM ARGS"
//                                the client runs under that program (a profiler: bench/startup_functions)
#if defined(BENCH_STARTUP_PROBE)
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#elif defined(BENCH_STARTUP_ANCHOR)
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#else
#include "bench_cores.h"
#include "bench_demo_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#endif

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

#ifdef BENCH_STARTUP_PROBE
// A memory figure of /proc/self/status in kB ("VmHWM:", the peak; "VmRSS:", the present).
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// How long after the first paint the page's memory is read.
constexpr int settledAfterMs = 100;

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
                const qint64 peakAtPaint = statusKb("VmHWM:");
                QTimer::singleShot(settledAfterMs,
                                   [paintedAt, peakAtPaint] { reportPaint(paintedAt, peakAtPaint); });
            });
        }
        return false;
    }

private:
    static void reportPaint(qint64 paintedAt, qint64 peakAtPaint)
    {
        // Where the memory is, mapping by mapping, for whoever looks for it.
        const QString prefix = qEnvironmentVariable("BENCH_STARTUP_SMAPS");
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QFile copy(prefix + QLatin1Char('.') + qEnvironmentVariable("BENCH_STARTUP_LABEL"));
        if (!prefix.isEmpty() && maps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) {
            copy.write(maps.readAll());
        }
        std::printf("\nbench-startup-painted %lld rss %lld settled %lld\n", static_cast<long long>(paintedAt),
                    static_cast<long long>(peakAtPaint), static_cast<long long>(statusKb("VmRSS:")));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QString m_name;
    bool m_done = false;
};

// Runs inside the application object's constructor, in whichever program it was preloaded into.
void installPaintProbe()
{
    const QString name = qEnvironmentVariable("BENCH_STARTUP_PAINTED");
    if (name.isEmpty()) {
        return;
    }
    auto *probe = new PaintProbe(name);
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}
#endif

#ifdef BENCH_STARTUP_ANCHOR
// The client's font families, in its order, and the sizes its sign-in page sets.
const QStringList clientFontFamilies = {
    QStringLiteral("MiSans"),          QStringLiteral("HarmonyOS Sans SC"),
    QStringLiteral("PingFang SC"),     QStringLiteral("Source Han Sans SC"),
    QStringLiteral("Noto Sans SC"),    QStringLiteral("Hiragino Sans GB"),
    QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")};

QFont anchorFont(bool clientFonts, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    if (clientFonts) {
        font.setFamilies(clientFontFamilies);
        font.setWeight(weight);
    }
    font.setPixelSize(pixelSize);
    return font;
}

QLabel *anchorLabel(const QString &text, const QFont &font)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    return label;
}

// The anchor: the least a Qt Widgets program with the sign-in's ingredients does before its first
// frame (one 1440 by 900 window, three item views, Chinese text in labels and in every cell).
int runAnchor(int argc, char *argv[], bool clientFonts)
{
    QApplication application(argc, argv);
    if (clientFonts) {
        QApplication::setFont(anchorFont(true, 14));
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("企业管理平台"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(anchorLabel(QStringLiteral("欢迎登录企业管理平台"),
                                  anchorFont(clientFonts, clientFonts ? 22 : 24, QFont::DemiBold)));
    if (clientFonts) {
        layout->addWidget(anchorLabel(QStringLiteral("让每一个决策，都有数据支撑。"), anchorFont(true, 16)));
        layout->addWidget(anchorLabel(QStringLiteral("使用管理账号登录桌面工作区"), anchorFont(true, 13)));
        layout->addWidget(anchorLabel(QStringLiteral("请输入验证码"), anchorFont(true, 12)));
    }
    auto *tables = new QHBoxLayout;
    const QStringList headers = {QStringLiteral("编号"), QStringLiteral("项目名称"), QStringLiteral("客户"),
                                 QStringLiteral("负责人"), QStringLiteral("状态")};
    const int rows = clientFonts ? 20 : 30;
    for (int t = 0; t < 3; ++t) {
        auto *table = new QTableWidget(rows, int(headers.size()));
        table->setHorizontalHeaderLabels(headers);
        table->verticalHeader()->hide();
        for (int row = 0; row < rows; ++row) {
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
    auto *card = anchorLabel(QStringLiteral("账号登录 · 请输入用户名和密码 · 记住密码 · 忘记密码"),
                             anchorFont(clientFonts, 14));
    card->setObjectName(QStringLiteral("anchor-card"));
    layout->addWidget(card);
    window.resize(1440, 900);
    window.show();
    return application.exec();
}
#endif

#if !defined(BENCH_STARTUP_ANCHOR) && !defined(BENCH_STARTUP_PROBE)
struct Sample
{
    double millis = 0;
    // The peak at the paint, and the resident memory 100 ms after it.
    double megabytes = 0;
    double settledMegabytes = 0;
};

struct Child
{
    const char *label;
    QString program;
    QStringList arguments;
    QString paintedWidget;
    // Under a profiler a start takes minutes.
    int timeoutMs = 60000;
};

// One fresh process to its painted page; false when it did not get there.
bool runOnce(const Child &child, const QProcessEnvironment &environment, const std::vector<int> &cores,
             Sample &sample)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment own = environment;
    own.insert(QStringLiteral("BENCH_STARTUP_PAINTED"), child.paintedWidget);
    own.insert(QStringLiteral("BENCH_STARTUP_LABEL"), QString::fromLatin1(child.label));
    process.setProcessEnvironment(own);
    if (!cores.empty()) {
        process.setChildProcessModifier([&cores] { BenchCores::pinTo(cores); });
    }
    const qint64 startedAt = monotonicMicros();
    process.start(child.program, child.arguments);
    if (!process.waitForFinished(child.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    // The probe's line, whatever else the program printed.
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 6 && words[0] == "bench-startup-painted") {
            sample.millis = double(words[1].toLongLong() - startedAt) / 1000.0;
            sample.megabytes = double(words[3].toLongLong()) / 1024.0;
            sample.settledMegabytes = double(words[5].toLongLong()) / 1024.0;
            return true;
        }
    }
    return false;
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
    std::vector<double> settled;

    void add(const Sample &sample)
    {
        millis.push_back(sample.millis);
        megabytes.push_back(sample.megabytes);
        settled.push_back(sample.settledMegabytes);
    }
    void print(const char *what) const
    {
        std::printf("%-7s median %6.1f ms (min %6.1f, max %6.1f); peak RSS median %5.1f MB (min %5.1f, max "
                    "%5.1f); RSS 100 ms later median %5.1f MB (min %5.1f, max %5.1f)\n",
                    what, median(millis), *std::min_element(millis.begin(), millis.end()),
                    *std::max_element(millis.begin(), millis.end()), median(megabytes),
                    *std::min_element(megabytes.begin(), megabytes.end()),
                    *std::max_element(megabytes.begin(), megabytes.end()), median(settled),
                    *std::min_element(settled.begin(), settled.end()),
                    *std::max_element(settled.begin(), settled.end()));
    }
};

#endif

} // namespace

#if defined(BENCH_STARTUP_PROBE)
Q_COREAPP_STARTUP_FUNCTION(installPaintProbe)
#elif defined(BENCH_STARTUP_ANCHOR)
// bench_startup_anchor [--fonts]
int main(int argc, char *argv[])
{
    const bool clientFonts = argc > 1 && qstrcmp(argv[1], "--fonts") == 0;
    return runAnchor(argc, argv, clientFonts);
}
#else
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    int runs = 15;
    std::vector<int> cores;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QStringLiteral("--runs")) {
            runs = std::max(1, arguments[i + 1].toInt());
        } else if (arguments[i] == QStringLiteral("--cores")) {
            cores = BenchCores::parseCores(arguments[i + 1]);
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString anchor = folder.filePath(QStringLiteral("bench_startup_anchor"));
    const QString probe = folder.filePath(QStringLiteral("libbench_startup_probe.so"));
    const QString runner = folder.filePath(QStringLiteral("../bin/corvane_erp_desktop"));
    for (const QString &program :
         {anchor, probe, runner, folder.filePath(QStringLiteral("../bin/data/libapp.so"))}) {
        if (!QFile::exists(program)) {
            std::fprintf(stderr, "%s is missing: build the targets bench_startup and corvane_erp_desktop\n",
                         qPrintable(QDir::cleanPath(program)));
            return 1;
        }
    }

    // The runner talks to the API host it was built with: the service listens there.
    const std::unique_ptr<LocalService> service = startBenchDemoService();
    if (!service) {
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString preload = environment.value(QStringLiteral("LD_PRELOAD"));
    environment.insert(QStringLiteral("LD_PRELOAD"),
                       preload.isEmpty() ? probe : probe + QLatin1Char(':') + preload);

    Child client{"client", runner, {}, QStringLiteral("desktop-login-card")};
    QStringList wrapper =
        qEnvironmentVariable("BENCH_STARTUP_CLIENT_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!wrapper.isEmpty()) {
        client.program = wrapper.takeFirst();
        client.arguments = wrapper << runner;
        client.timeoutMs = 600000;
    }
    const std::vector<Child> children = {
        {"anchor", anchor, {}, QStringLiteral("anchor-card")},
        {"fonts", anchor, {QStringLiteral("--fonts")}, QStringLiteral("anchor-card")},
        client,
    };
    std::vector<Figures> figures(children.size());
    std::vector<std::vector<double>> timeRatios(children.size());
    std::vector<std::vector<double>> memoryRatios(children.size());
    std::vector<std::vector<double>> settledRatios(children.size());
    // The first round warms the page cache and is not counted.
    for (int run = 0; run <= runs; ++run) {
        std::vector<Sample> samples(children.size());
        for (std::size_t c = 0; c < children.size(); ++c) {
            if (!runOnce(children[c], environment, cores, samples[c])) {
                std::fprintf(stderr, "%s run %d did not reach its first paint\n", children[c].label, run);
                return 1;
            }
        }
        if (run == 0) {
            continue;
        }
        std::printf("run %2d:", run);
        for (std::size_t c = 0; c < children.size(); ++c) {
            figures[c].add(samples[c]);
            timeRatios[c].push_back(samples.back().millis / samples[c].millis);
            memoryRatios[c].push_back(samples.back().megabytes / samples[c].megabytes);
            settledRatios[c].push_back(samples.back().settledMegabytes / samples[c].settledMegabytes);
            std::printf("   %s %6.1f ms %5.1f/%5.1f MB", children[c].label, samples[c].millis,
                        samples[c].megabytes, samples[c].settledMegabytes);
        }
        std::printf("\n");
    }
    service->stop();
    std::printf("%d runs of each, platform %s\n", runs, qgetenv("QT_QPA_PLATFORM").constData());
    for (std::size_t c = 0; c < children.size(); ++c) {
        figures[c].print(children[c].label);
    }
    for (std::size_t c = 0; c + 1 < children.size(); ++c) {
        std::printf("client/%s: time %.2fx (median of rounds %.2fx), peak RSS %.2fx (median of rounds "
                    "%.2fx), RSS 100 ms after the paint %.2fx (median of rounds %.2fx)\n",
                    children[c].label, median(figures.back().millis) / median(figures[c].millis),
                    median(timeRatios[c]), median(figures.back().megabytes) / median(figures[c].megabytes),
                    median(memoryRatios[c]), median(figures.back().settled) / median(figures[c].settled),
                    median(settledRatios[c]));
    }
    return 0;
}
#endif
