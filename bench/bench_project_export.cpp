// The project export from the local service into a workbook, in one run: 100,000 rows at 100 per
// request, 10,000 rows at 10 per request, and 100,000 rows with 20 ms of service delay per request
// read with the export's pages in flight and one page at a time; against the same rows written by
// libxlsxwriter from memory and by openpyxl, with the resident memory the export needs at 25,000, 50,000 and
// 100,000 rows. Targets: within 1.25x of the in-memory libxlsxwriter run, at least 5x faster than
// openpyxl, with the delay at most a third of the one-at-a-time time, memory flat as rows grow.
#include "core/export/desktop_list_export.h"
#include "core/export/desktop_xlsx_sheet_writer.h"
#include "core/net/api_client.h"
#include "features/projects/desktop_project_list_export.h"

#include "service/fault.h"
#include "service/project_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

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

struct ExportRun
{
    double seconds = 0;
    double guiThreadSeconds = 0;
    long peakGrowthKb = 0;
    qsizetype bytes = 0;
};

struct ExportShape
{
    std::size_t rows = 100000;
    int pageSize = 100;
    int pagesInFlight = DesktopListExportDefinition().pagesInFlight;
};

ExportRun exportFromService(ApiClient *client, std::shared_ptr<ProjectRoutesState> routes, ExportShape shape)
{
    const std::size_t rows = shape.rows;
    routes->change(false, [rows](ProjectRoutesSeed &seed) {
        seed.projects.clear();
        seed.generated = rows;
        seed.deleted.clear();
    });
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
    DesktopListExportDefinition definition = exporter.definition(query, {});
    definition.pagesInFlight = shape.pagesInFlight;
    const auto outcome = awaitOutcome(
        DesktopListExport::build(std::move(definition), {},
                                 [&peak](qint64, qint64) { peak = std::max(peak, residentKb()); }),
        std::chrono::minutes(10));
    ExportRun run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.guiThreadSeconds = threadCpuSeconds() - cpuBefore;
    run.peakGrowthKb = peak - before;
    if (!outcome.value || !*outcome.value) {
        std::printf("export of %zu rows failed: %s\n", rows, qPrintable(failureMessage(outcome.error)));
        return run;
    }
    run.bytes = (*outcome.value)->size();
    return run;
}

double writeFromMemory(std::size_t rows)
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
    return double(timer.nsecsElapsed()) / 1e9;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ApiFixture fixture(LocalService::Protocol::Http);
    auto routes = installProjectRoutes(fixture.service);
    if (!fixture.signIn()) {
        std::printf("sign-in failed\n");
        return 1;
    }

    std::printf("memory while exporting (growth of resident memory over the run):\n");
    for (const std::size_t rows : {std::size_t(25000), std::size_t(50000), std::size_t(100000)}) {
        const ExportRun run = exportFromService(fixture.client.get(), routes, {rows});
        std::printf("  %6zu rows: %6.2f s, +%ld kB, workbook %lld bytes\n", rows, run.seconds,
                    run.peakGrowthKb, static_cast<long long>(run.bytes));
    }
    constexpr std::size_t rows = 100000;
    const ExportRun service = exportFromService(fixture.client.get(), routes, {rows});
    const ExportRun small = exportFromService(fixture.client.get(), routes, {10000, 10});
    const double memory = writeFromMemory(rows);
    const double openpyxl = writeWithOpenpyxl(rows);

    // A remote service: every list request answers 20 ms late.
    fixture.service.fault("GET", "/erp/project/list", Fault::delay(20).persistent());
    const ExportRun remote = exportFromService(fixture.client.get(), routes, {rows});
    const ExportRun remoteOneByOne = exportFromService(fixture.client.get(), routes, {rows, 100, 1});
    fixture.service.clearFaults();

    std::printf("100000 rows, 100 per request:\n");
    std::printf("  export from the local service: %.2f s (GUI thread busy %.2f s)\n", service.seconds,
                service.guiThreadSeconds);
    std::printf("  libxlsxwriter from memory:     %.2f s (export / this = %.2f, target <= 1.25)\n", memory,
                service.seconds / memory);
    if (openpyxl > 0) {
        std::printf("  openpyxl (write-only):         %.2f s (this / export = %.2f, target >= 5)\n", openpyxl,
                    openpyxl / service.seconds);
    } else {
        std::printf("  openpyxl: not available (python3-openpyxl)\n");
    }
    std::printf("10000 rows, 10 per request:\n");
    std::printf("  export from the local service: %.2f s\n", small.seconds);
    std::printf("100000 rows, 100 per request, 20 ms per request:\n");
    std::printf("  export, %d pages in flight:     %.2f s\n", DesktopListExportDefinition().pagesInFlight,
                remote.seconds);
    std::printf("  export, one page at a time:    %.2f s (in flight / this = %.2f, target <= 0.33)\n",
                remoteOneByOne.seconds, remote.seconds / remoteOneByOne.seconds);
    return 0;
}
