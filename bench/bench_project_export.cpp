// The project export from the local service into a workbook, in one run: 100,000 rows at 100 per
// request, 10,000 rows at 10 per request, and 100,000 rows with 20 ms of service delay per request
// read with the export's pages in flight and one page at a time; against the same rows written by
// plain libxlsxwriter (the cells encoded beforehand, written in one go on one thread, in the same
// process and round as the export) and by openpyxl, with the resident memory the export needs at
// 25,000, 50,000 and 100,000 rows. Targets: within 1.15x of plain libxlsxwriter, at least 5x faster
// than openpyxl, with the delay at most a third of the one-at-a-time time, memory flat as rows grow.
//
// The service runs in a process of its own (this program started again with --serve), on the cores
// the client was not given (--service-cores to choose), so that the client's figures are its own
// work on its own cores: `taskset -c 0-3 bench_project_export` measures a four-core client.
// --rounds N repeats the 100,000-row comparison and prints each round and the medians;
// --exports-only N runs only that export, N times (for a profiler); --pages-in-flight N reads it with
// that many page requests out at once instead of the export's own number; --compare-in-flight N also
// times each round's export, and the 20 ms one, with N page requests out; --cached-service keeps
// each list answer in the service once made (until the row count changes), so that every export but
// the first of a row count measures the client alone, also where the service's cores are busy.
#include "core/export/desktop_list_export.h"
#include "core/export/desktop_xlsx_sheet_writer.h"
#include "core/files/excel_workbook_probe.h"
#include "core/net/api_client.h"
#include "features/projects/desktop_project_list_export.h"

#include "service/fault.h"
#include "service/project_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include "bench_cores.h"
#include "bench_service_process.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include <xlsxwriter.h>

using namespace BenchCores;

namespace {

// The service side: the project routes on a free port, told by lines on standard input what to
// serve ("rows N", "delay MS", "clear"), each answered "ok"; ends with its input.
struct ListReplies
{
    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    long long rows = -1;
};

int serve(const std::vector<int> &cores, bool cached)
{
    if (!cores.empty() && !pinTo(cores)) {
        std::printf("cannot pin the service to %s\n", qPrintable(coresText(cores)));
        return 1;
    }
    LocalService service(LocalService::Protocol::Http);
    const auto routes = installProjectRoutes(service);
    const auto replies = std::make_shared<ListReplies>();
    if (cached) {
        service.on("GET", "/erp/project/list", [routes, replies](const ServiceRequest &request) {
            {
                const std::lock_guard lock(replies->mutex);
                if (const auto found = replies->bodies.find(request.target); found != replies->bodies.end()) {
                    return ServiceReply::raw(found->second);
                }
            }
            ServiceReply reply(routes->list(false, request));
            const std::lock_guard lock(replies->mutex);
            replies->bodies.emplace(request.target, reply.body);
            return reply;
        });
    }
    service.start();
    std::printf("port %d\n", service.port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        long long value = 0;
        words >> command >> value;
        if (command == "rows") {
            const std::lock_guard lock(replies->mutex);
            if (replies->rows != value) {
                replies->bodies.clear();
                replies->rows = value;
            }
            routes->change(false, [value](ProjectRoutesSeed &seed) {
                seed.projects.clear();
                seed.generated = std::size_t(value);
                seed.deleted.clear();
            });
        } else if (command == "delay") {
            service.fault("GET", "/erp/project/list", Fault::delay(int(value)).persistent());
        } else if (command == "clear") {
            service.clearFaults();
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    service.stop();
    return 0;
}

// The service process as the client drives it.
class ServiceProcess final
{
public:
    bool start(const std::vector<int> &cores, bool cached)
    {
        QStringList arguments{coresText(cores)};
        if (cached) {
            arguments.append(QStringLiteral("cached"));
        }
        const QByteArray first = m_process.start(arguments);
        if (!first.startsWith("port ")) {
            return false;
        }
        m_baseUrl = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(first.mid(5));
        return true;
    }
    QString baseUrl() const { return m_baseUrl; }
    bool command(const QByteArray &text)
    {
        m_process.process()->write(text + '\n');
        return m_process.line() == "ok";
    }

private:
    BenchServiceProcess m_process;
    QString m_baseUrl;
};

// The distribution's interpreter, where python3-openpyxl installs; another python3 on PATH may lack it.
QString debianPython()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Resident memory of this process in kB. Read after every page, so from the short statm rather than
// the status text.
long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// CPU time of the calling thread, in seconds: how much of an export keeps the GUI thread busy.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// CPU time of the whole client process (every thread), in seconds: what an export costs the
// client's cores, however the scheduler spread it.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct ExportRun
{
    double seconds = 0;
    double guiThreadSeconds = 0;
    double clientCpuSeconds = 0;
    long peakGrowthKb = 0;
    qsizetype bytes = 0;
};

struct ExportShape
{
    std::size_t rows = 100000;
    int pageSize = 100;
    int pagesInFlight = DesktopListExportDefinition().pagesInFlight;
};

ExportRun exportFromService(ApiClient *client, ServiceProcess &service, ExportShape shape)
{
    const std::size_t rows = shape.rows;
    service.command("rows " + QByteArray::number(qulonglong(rows)));
    auto repository =
        std::make_shared<DesktopProjectListRepository>(DesktopProjectListApi(ApiOperations::of(*client)));
    DesktopProjectListQuery query;
    query.pageSize = shape.pageSize;
    // The service sorts once per filter; warm it so the run measures the export alone.
    awaitOutcome(repository->loadPage(query), std::chrono::minutes(2));

    const long before = residentKb();
    long peak = before;
    const DesktopProjectListExport exporter(repository);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuSeconds();
    const double processCpuBefore = processCpuSeconds();
    DesktopListExportDefinition definition = exporter.definition(query);
    definition.pagesInFlight = shape.pagesInFlight;
    const auto outcome = awaitOutcome(
        DesktopListExport::build(std::move(definition), {},
                                 [&peak](qint64, qint64) { peak = std::max(peak, residentKb()); }),
        std::chrono::minutes(10));
    ExportRun run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.guiThreadSeconds = threadCpuSeconds() - cpuBefore;
    run.clientCpuSeconds = processCpuSeconds() - processCpuBefore;
    run.peakGrowthKb = peak - before;
    if (!outcome.value || !*outcome.value) {
        std::printf("export of %zu rows failed: %s\n", rows, qPrintable(failureMessage(outcome.error)));
        return run;
    }
    run.bytes = (*outcome.value)->size();
    return run;
}

struct MemoryRun
{
    // The writer's whole time, and the part of it spent reading the closed workbook back.
    double seconds = 0;
    double readBackSeconds = 0;
};

MemoryRun writeFromMemory(std::size_t rows)
{
    QList<QStringList> cells;
    cells.reserve(qsizetype(rows));
    for (std::size_t i = 0; i < rows; ++i) {
        const auto row = DesktopProjectListRow::fromJson(generatedProject(i));
        cells.append(DesktopProjectListExport::cellsOf(row, {}));
    }
    QElapsedTimer timer;
    timer.start();
    DesktopXlsxSheetWriter writer(DesktopProjectListExport::listName());
    writer.appendRow(DesktopProjectListExport::headers());
    for (const QStringList &row : cells) {
        writer.appendRow(row);
    }
    const QByteArray bytes = writer.finish();
    MemoryRun run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    // finish() read the workbook back once; the same read again tells what it cost.
    timer.restart();
    if (!completeExcelWorkbookParts(bytes)) {
        std::printf("the workbook written from memory does not read back\n");
    }
    run.readBackSeconds = double(timer.nsecsElapsed()) / 1e9;
    return run;
}

// The same rows through libxlsxwriter alone, as a program calling it directly would: every cell's
// UTF-8 text made before the clock starts, the writer's own options (constant memory, rows streamed
// to a temporary file), no check of what it wrote. Seconds, or a negative number when it failed.
double writeWithPlainLibrary(std::size_t rows)
{
    std::vector<std::vector<std::string>> cells;
    cells.reserve(rows + 1);
    const auto encoded = [](const QStringList &row) {
        std::vector<std::string> texts;
        texts.reserve(std::size_t(row.size()));
        for (const QString &cell : row) {
            texts.push_back(cell.toStdString());
        }
        return texts;
    };
    cells.push_back(encoded(DesktopProjectListExport::headers()));
    for (std::size_t i = 0; i < rows; ++i) {
        cells.push_back(encoded(
            DesktopProjectListExport::cellsOf(DesktopProjectListRow::fromJson(generatedProject(i)), {})));
    }
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("plain.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(dir.path());
    const QByteArray sheetName = DesktopProjectListExport::listName().toUtf8();
    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook) {
        return -1;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());
    bool written = sheet != nullptr;
    for (std::size_t row = 0; written && row < cells.size(); ++row) {
        for (std::size_t column = 0; column < cells[row].size(); ++column) {
            const std::string &cell = cells[row][column];
            if (!cell.empty() && worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column),
                                                        cell.c_str(), nullptr) != LXW_NO_ERROR) {
                written = false;
                break;
            }
        }
    }
    written = workbook_close(workbook) == LXW_NO_ERROR && written;
    return written ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

// openpyxl's fastest mode (write-only) with rows of the same shape; the time is taken inside Python.
double writeWithOpenpyxl(std::size_t rows)
{
    QTemporaryDir dir;
    QProcess python;
    python.start(
        debianPython(),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import sys, time, openpyxl\n"
             "n = int(sys.argv[1])\n"
             "rows = [['项目 %d' % i, '客户公司 %d' % (i % 97), '负责人 %d' % (i % 50), '2026-01-01 "
             "08:00:00',\n"
             "         '%d.00' % (10000 + i % 1000), '经理 %d' % (i % 7), '2026-01-01 08:00:00', '',\n"
             "         '执行中', '已通过', '未开', '未标记', '12000.00', '1550.50', '10449.50'] for i in "
             "range(n)]\n"
             "start = time.perf_counter()\n"
             "book = openpyxl.Workbook(write_only=True)\n"
             "sheet = book.create_sheet('项目立项')\n"
             "sheet.append(['h%d' % c for c in range(15)])\n"
             "for row in rows:\n"
             "    sheet.append(row)\n"
             "book.save(sys.argv[2])\n"
             "print(time.perf_counter() - start)\n"),
         QString::number(rows), dir.filePath(QStringLiteral("openpyxl.xlsx"))});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        return -1;
    }
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed().toDouble();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() > 2 && arguments.at(1) == QStringLiteral("--serve")) {
        return serve(parseCores(arguments.at(2)),
                     arguments.size() > 3 && arguments.at(3) == QStringLiteral("cached"));
    }
    const std::vector<int> clientCores = ownCores();
    std::vector<int> serviceCores = otherCores(clientCores);
    int rounds = 1;
    int exportsOnly = 0;
    int pagesInFlight = DesktopListExportDefinition().pagesInFlight;
    // Besides the export's own number of pages in flight, this many (0: no comparison).
    int comparedInFlight = 0;
    bool cachedService = false;
    for (qsizetype at = 1; at < arguments.size(); at += 2) {
        if (arguments.at(at) == QStringLiteral("--cached-service")) {
            cachedService = true;
            // A flag without a value.
            --at;
        } else if (at + 1 >= arguments.size()) {
            break;
        } else if (arguments.at(at) == QStringLiteral("--service-cores")) {
            serviceCores = parseCores(arguments.at(at + 1));
        } else if (arguments.at(at) == QStringLiteral("--rounds")) {
            rounds = std::clamp(arguments.at(at + 1).toInt(), 1, 50);
        } else if (arguments.at(at) == QStringLiteral("--exports-only")) {
            exportsOnly = std::clamp(arguments.at(at + 1).toInt(), 1, 50);
        } else if (arguments.at(at) == QStringLiteral("--pages-in-flight")) {
            pagesInFlight = std::clamp(arguments.at(at + 1).toInt(), 1, 64);
        } else if (arguments.at(at) == QStringLiteral("--compare-in-flight")) {
            comparedInFlight = std::clamp(arguments.at(at + 1).toInt(), 1, 64);
        }
    }
    if (serviceCores.empty()) {
        std::printf("usage: bench_project_export [--service-cores LIST] [--rounds N] [--exports-only N] "
                    "[--pages-in-flight N] [--compare-in-flight N] [--cached-service]\n");
        return 2;
    }
    ServiceProcess service;
    if (!service.start(serviceCores, cachedService)) {
        std::printf("the service process did not start\n");
        return 1;
    }
    std::printf("client on cores %s, service process on cores %s%s%s\n", qPrintable(coresText(clientCores)),
                qPrintable(coresText(serviceCores)),
                serviceCores == clientCores ? " (shared: no cores left for it)" : "",
                cachedService ? ", list answers kept once made" : "");
    ApiFixture fixture(service.baseUrl());
    if (!fixture.signIn()) {
        std::printf("sign-in failed\n");
        return 1;
    }

    // For a profiler: the 100,000-row export alone, N times.
    if (exportsOnly > 0) {
        for (int run = 0; run < exportsOnly; ++run) {
            const ExportRun exported =
                exportFromService(fixture.client.get(), service, {100000, 100, pagesInFlight});
            std::printf("export: %.2f s (GUI thread busy %.2f s)\n", exported.seconds,
                        exported.guiThreadSeconds);
        }
        return 0;
    }

    std::printf("memory while exporting (growth of resident memory over the run):\n");
    for (const std::size_t rows : {std::size_t(25000), std::size_t(50000), std::size_t(100000)}) {
        const ExportRun run = exportFromService(fixture.client.get(), service, {rows});
        std::printf("  %6zu rows: %6.2f s, +%ld kB, workbook %lld bytes\n", rows, run.seconds,
                    run.peakGrowthKb, static_cast<long long>(run.bytes));
    }
    constexpr std::size_t rows = 100000;
    std::vector<double> exports;
    std::vector<double> guiThread;
    std::vector<double> clientCpu;
    std::vector<double> memories;
    std::vector<double> plains;
    std::vector<double> toPlain;
    std::vector<double> openpyxls;
    std::vector<double> toMemory;
    std::vector<double> readBacks;
    std::vector<double> compared;
    std::vector<double> comparedToOwn;
    std::vector<double> fromOpenpyxl;
    std::printf("100000 rows, 100 per request, round by round (export s, GUI thread s, client CPU s, "
                "plain libxlsxwriter s, the client's sheet writer from memory s, openpyxl s):\n");
    for (int round = 0; round < rounds; ++round) {
        const ExportRun run = exportFromService(fixture.client.get(), service, {rows});
        if (comparedInFlight > 0) {
            const ExportRun other =
                exportFromService(fixture.client.get(), service, {rows, 100, comparedInFlight});
            compared.push_back(other.seconds);
            comparedToOwn.push_back(other.seconds / run.seconds);
        }
        // The library's own time: the writer's read-back of the closed workbook is this client's work.
        const double plain = writeWithPlainLibrary(rows);
        const MemoryRun written = writeFromMemory(rows);
        const double memory = written.seconds - written.readBackSeconds;
        const double openpyxl = writeWithOpenpyxl(rows);
        exports.push_back(run.seconds);
        guiThread.push_back(run.guiThreadSeconds);
        clientCpu.push_back(run.clientCpuSeconds);
        memories.push_back(memory);
        readBacks.push_back(written.readBackSeconds);
        toMemory.push_back(run.seconds / memory);
        if (plain > 0) {
            plains.push_back(plain);
            toPlain.push_back(run.seconds / plain);
        }
        if (openpyxl > 0) {
            openpyxls.push_back(openpyxl);
            fromOpenpyxl.push_back(openpyxl / run.seconds);
        }
        std::printf("  %d: %.2f  %.2f  %.2f  %.2f  %.2f  %.2f\n", round + 1, run.seconds,
                    run.guiThreadSeconds, run.clientCpuSeconds, plain, memory, openpyxl);
    }
    const ExportRun small = exportFromService(fixture.client.get(), service, {10000, 10});

    // A remote service: every list request answers 20 ms late.
    service.command("delay 20");
    const ExportRun remote = exportFromService(fixture.client.get(), service, {rows});
    const ExportRun remoteOneByOne = exportFromService(fixture.client.get(), service, {rows, 100, 1});
    const ExportRun remoteCompared =
        comparedInFlight > 0 ? exportFromService(fixture.client.get(), service, {rows, 100, comparedInFlight})
                             : ExportRun();
    service.command("clear");

    std::printf("100000 rows, 100 per request (medians of %d):\n", rounds);
    std::printf("  export from the service:       %.2f s (GUI thread busy %.2f s, client CPU %.2f s)\n",
                median(exports), median(guiThread), median(clientCpu));
    if (!plains.empty()) {
        std::printf("  plain libxlsxwriter:           %.2f s (export / this = %.2f, min %.2f, max %.2f, "
                    "target <= 1.15)\n",
                    median(plains), median(toPlain), *std::min_element(toPlain.begin(), toPlain.end()),
                    *std::max_element(toPlain.begin(), toPlain.end()));
    } else {
        std::printf("  plain libxlsxwriter: the workbook could not be written\n");
    }
    std::printf("  the sheet writer from memory:  %.2f s (export / this = %.2f)\n", median(memories),
                median(toMemory));
    std::printf("  the workbook read back:        %.2f s (in the export's time, not in the library's)\n",
                median(readBacks));
    if (comparedInFlight > 0) {
        std::printf("  export, %d pages in flight:    %.2f s (this / export = %.2f)\n", comparedInFlight,
                    median(compared), median(comparedToOwn));
    }
    if (!openpyxls.empty()) {
        std::printf("  openpyxl (write-only):         %.2f s (this / export = %.2f, target >= 5)\n",
                    median(openpyxls), median(fromOpenpyxl));
    } else {
        std::printf("  openpyxl: not available (python3-openpyxl)\n");
    }
    std::printf("10000 rows, 10 per request:\n");
    std::printf("  export from the service:       %.2f s\n", small.seconds);
    std::printf("100000 rows, 100 per request, 20 ms per request:\n");
    std::printf("  export, %d pages in flight:     %.2f s\n", DesktopListExportDefinition().pagesInFlight,
                remote.seconds);
    std::printf("  export, one page at a time:    %.2f s (in flight / this = %.2f, target <= 0.33)\n",
                remoteOneByOne.seconds, remote.seconds / remoteOneByOne.seconds);
    if (comparedInFlight > 0) {
        std::printf("  export, %d pages in flight:     %.2f s (this / one at a time = %.2f)\n",
                    comparedInFlight, remoteCompared.seconds,
                    remoteCompared.seconds / remoteOneByOne.seconds);
    }
    return 0;
}
