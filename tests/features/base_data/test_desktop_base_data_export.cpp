/*
 * Runs the four base-data workbook exports (invoice items, invoice profiles, material standards,
 * suppliers) against a local HTTP service seeded with records. A data table names the subject of
 * each run; subjectOf turns the name into the list path, expected texts and a build function, and
 * ExportWorld seeds the service, signs in and awaits the export. The tests compare what the run
 * leaves behind: progress calls, logged list requests, the error, and the workbook read back as
 * text lines. Workbook checks come last because they are skipped when the read-back yields no
 * lines.
 */
#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_item_export.h"
#include "features/invoices/base/desktop_invoice_profile_export.h"
#include "features/materials/desktop_material_standard_export.h"
#include "features/materials/desktop_supplier_export.h"

#include "service/base_data_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>

namespace {

using Family = BaseDataRouteState::Family;
using Built = std::optional<QByteArray>;

// Filters and sort every page read carries.
struct ExportQuery
{
    // With 25 records this default gives pages of 10, 10 and 5 rows; the tests that interrupt a
    // run after the first page count on that 10.
    int pageSize = 10;
    // Runs started with {} leave the three strings null, so they export without filter or sort.
    QString status;
    QString sortColumn;
    QString direction;
};

// One of the base-data exports, as the table-driven cases drive it.
struct ExportSubject
{
    // Picks the seed vector in recordsOf; it has to belong to the same list as listPath, or the
    // export reads an empty list.
    Family family;
    // Selects this subject's entries in the request log and, prefixed with "GET ", is the key of a
    // scripted reply.
    std::string listPath;
    // A column the export may be sorted by, and how the list names the ascending sort.
    QString sortColumn;
    std::string ascending;
    // Expected as the first line of the read-back; the headers, joined with "|", are the second.
    QString sheet;
    QString headers;
    // The record with this number as its id and its names numbered so that they sort as the ids do.
    std::function<nlohmann::ordered_json(int number)> record;
    // Gives the four export classes one signature. Their query types differ, so each lambda copies
    // the ExportQuery fields into its own type; a field added there has to be copied in all four.
    std::function<QCoro::Task<Built>(ApiOperations operations, ExportQuery query,
                                     DesktopListExport::CancelQuery isCancelled,
                                     DesktopListExport::Progress onProgress)>
        build;
};

// Pads to two digits, 3 to "03" and 25 to "25", so text order equals number order up to 99. From
// 100 on it breaks: "100" sorts before "11".
QString numbered(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Matches three names and treats everything else as the invoice profile, so a new entry in
// subjectNames needs its own branch here or it runs the profile export.
ExportSubject subjectOf(const QString &name)
{
    if (name == QStringLiteral("item")) {
        return {Family::items,
                "/erp/base/invoice-item/list",
                QStringLiteral("itemName"),
                "ascending",
                QStringLiteral("开票项目"),
                QStringLiteral("开票项目|状态|备注"),
                [](int number) {
                    // Record 7 becomes "项目 07". The blank before the digits matters: the row
                    // checks search for " 01|" and " 25|".
                    return invoiceItemRecord(number, "项目 " + numbered(number).toStdString(), "enabled");
                },
                [](ApiOperations operations, ExportQuery wanted, DesktopListExport::CancelQuery isCancelled,
                   DesktopListExport::Progress onProgress) {
                    invoicebase::DesktopInvoiceItemQuery query;
                    query.pageSize = wanted.pageSize;
                    query.status = wanted.status;
                    query.orderByColumn = wanted.sortColumn;
                    query.isAsc = wanted.direction;
                    return DesktopInvoiceItemExport(DesktopInvoiceItemRepository(operations))
                        .build(query, std::move(isCancelled), std::move(onProgress));
                }};
    }
    if (name == QStringLiteral("material")) {
        return {Family::materials,
                "/erp/base/material/list",
                QStringLiteral("standardPrice"),
                "ascending",
                QStringLiteral("物料标准"),
                QStringLiteral("物料名称|单位|物料类型|标准单价|安全库存|状态|备注"),
                [](int number) {
                    // Prices rise with the number, so the price sort keeps the numbered order.
                    return materialStandardRecord(number, "物料 " + numbered(number).toStdString(),
                                                  {.standardPrice = std::to_string(number) + ".5"});
                },
                [](ApiOperations operations, ExportQuery wanted, DesktopListExport::CancelQuery isCancelled,
                   DesktopListExport::Progress onProgress) {
                    DesktopMaterialStandardQuery query;
                    query.pageSize = wanted.pageSize;
                    query.status = wanted.status;
                    query.orderByColumn = wanted.sortColumn;
                    query.isAsc = wanted.direction;
                    return DesktopMaterialStandardExport(DesktopMaterialStandardRepository(operations))
                        .build(query, std::move(isCancelled), std::move(onProgress));
                }};
    }
    if (name == QStringLiteral("supplier")) {
        // The one subject whose list expects "asc". The test hands "ascending" to all four, so the
        // supplier export has to send a different word than it was given.
        return {Family::suppliers,
                "/erp/base/supplier/list",
                QStringLiteral("partnerName"),
                "asc",
                QStringLiteral("供应商"),
                QStringLiteral("供应商名称|联系人|联系电话|开户行|银行账号|状态|备注"),
                [](int number) {
                    // The record carries a tax number although the supplier headers have no column
                    // for it.
                    return supplierRecord(number, "供应商 " + numbered(number).toStdString(),
                                          {.taxNo = "TAX" + numbered(number).toStdString()});
                },
                [](ApiOperations operations, ExportQuery wanted, DesktopListExport::CancelQuery isCancelled,
                   DesktopListExport::Progress onProgress) {
                    DesktopSupplierQuery query;
                    query.pageSize = wanted.pageSize;
                    query.status = wanted.status;
                    query.orderByColumn = wanted.sortColumn;
                    query.isAsc = wanted.direction;
                    return DesktopSupplierExport(DesktopSupplierRepository(operations))
                        .build(query, std::move(isCancelled), std::move(onProgress));
                }};
    }
    return {Family::profiles,
            "/erp/base/invoice-profile/list",
            QStringLiteral("taxNo"),
            "ascending",
            QStringLiteral("客户开票信息"),
            QStringLiteral("公司类型|客户简称|开票抬头|税号|开户行|银行账号|地址|联系电话|状态|备注"),
            [](int number) {
                // The same digits go into title, short name and tax number, so sorting by taxNo
                // keeps the id order and the short-name cell still ends in " 01|".
                const std::string digits = numbered(number).toStdString();
                return invoiceProfileRecord(number, {.invoiceTitle = "抬头 " + digits,
                                                     .customerShortName = "客户 " + digits,
                                                     .taxNo = "TAX" + digits});
            },
            [](ApiOperations operations, ExportQuery wanted, DesktopListExport::CancelQuery isCancelled,
               DesktopListExport::Progress onProgress) {
                invoicebase::DesktopInvoiceProfileQuery query;
                query.pageSize = wanted.pageSize;
                query.status = wanted.status;
                query.orderByColumn = wanted.sortColumn;
                query.isAsc = wanted.direction;
                return DesktopInvoiceProfileExport(DesktopInvoiceProfileRepository(operations))
                    .build(query, std::move(isCancelled), std::move(onProgress));
            }};
}

// Returns a reference into the seed, so callers push, erase and insert in place. It serves both
// the seed being built and the one handed out by routes->change.
std::vector<nlohmann::ordered_json> &recordsOf(BaseDataRoutesSeed &seed, Family family)
{
    switch (family) {
    case Family::items:
        return seed.items;
    case Family::materials:
        return seed.materials;
    case Family::suppliers:
        return seed.suppliers;
    default:
        break;
    }
    return seed.profiles;
}

// Drives the tables that run once per subject; the cell cases in cellsAreTextAsStored name their
// subjects by hand.
const QStringList subjectNames{QStringLiteral("item"), QStringLiteral("profile"), QStringLiteral("material"),
                               QStringLiteral("supplier")};

// The local service with `count` numbered records of the subject, signed in.
struct ExportWorld
{
    // Declared first, so it is constructed before the routes and destroyed after them.
    ApiFixture fixture{LocalService::Protocol::Http};
    // Kept so that a test can alter the served records while an export is between two pages.
    std::shared_ptr<BaseDataRouteState> routes;
    ExportSubject subject;

    // Seeds ids 1 to count; a count of 0 leaves the list empty.
    ExportWorld(const QString &name, int count)
        : subject(subjectOf(name))
    {
        BaseDataRoutesSeed seed;
        for (int number = 1; number <= count; ++number) {
            recordsOf(seed, subject.family).push_back(subject.record(number));
        }
        // The seed is moved away here, so it has to be complete by now; later edits go through
        // routes->change.
        routes = installBaseDataRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    // Seeds a single record exactly as given. An int argument still picks the other constructor,
    // because an exact match beats the conversion to JSON.
    explicit ExportWorld(const QString &name, nlohmann::ordered_json record)
        : subject(subjectOf(name))
    {
        BaseDataRoutesSeed seed;
        recordsOf(seed, subject.family).push_back(std::move(record));
        routes = installBaseDataRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    // Separates three endings: value set with bytes inside is a finished workbook, value set but
    // empty inside is a cancelled export, and no value with an error is a failure.
    Outcome<Built> run(ExportQuery query = {}, DesktopListExport::CancelQuery isCancelled = {},
                       DesktopListExport::Progress onProgress = {})
    {
        return awaitOutcome(subject.build(ApiOperations::of(*fixture.client), std::move(query),
                                          std::move(isCancelled), std::move(onProgress)));
    }

    // Counts GETs on the list path alone, so sign-in traffic does not disturb the expected
    // numbers.
    std::vector<ServiceRequest> listRequests() const
    {
        return fixture.service.requests("GET", subject.listPath);
    }
};

// The column name has to equal the variable name in QFETCH, which looks the value up by that text.
void addSubjects()
{
    QTest::addColumn<QString>("subject");
    for (const QString &subject : subjectNames) {
        QTest::newRow(qPrintable(subject)) << subject;
    }
}

} // namespace

// Qt Test calls each private slot once per row of the table filled by the slot of the same name
// with "_data" appended, so the two names have to stay paired.
class TestDesktopBaseDataExport final : public QObject
{
    Q_OBJECT

private slots:
    void readsPagesOfTheListSize_data();
    void readsPagesOfTheListSize();
    void refusesAnInconsistentList_data();
    void refusesAnInconsistentList();
    void cancelDuringAReadEndsWithoutAWorkbook_data();
    void cancelDuringAReadEndsWithoutAWorkbook();
    void emptyListWritesTheTitlesOnly_data();
    void emptyListWritesTheTitlesOnly();
    void cellsAreTextAsStored_data();
    void cellsAreTextAsStored();
};

void TestDesktopBaseDataExport::readsPagesOfTheListSize_data()
{
    addSubjects();
}

// 25 records at 10 a page take three reads. Filter and sort have to accompany each of them, since
// a page read under another order would repeat some rows and miss others.
void TestDesktopBaseDataExport::readsPagesOfTheListSize()
{
    QFETCH(QString, subject);
    ExportWorld world(subject, 25);
    const QString sortColumn = world.subject.sortColumn;
    QList<std::pair<qint64, qint64>> progress;
    // The values are matched by position to the fields of ExportQuery; swapping two of its string
    // fields would still compile and send them under the wrong names.
    const auto built = world.run({10, QStringLiteral("enabled"), sortColumn, QStringLiteral("ascending")}, {},
                                 [&progress](qint64 read, qint64 total) {
                                     progress.append({read, total});
                                 });
    // Both levels are checked: a run that ended as cancelled has an outer value and no error, and
    // must fail here too.
    QVERIFY2(built.value && *built.value, qPrintable(failureMessage(built.error)));

    // Progress counts rows really read, so the short last page ends at 25, not 30.
    QCOMPARE(progress, (QList<std::pair<qint64, qint64>>{{10, 25}, {20, 25}, {25, 25}}));
    const std::vector<ServiceRequest> reads = world.listRequests();
    QCOMPARE(reads.size(), std::size_t(3));
    for (std::size_t page = 0; page < reads.size(); ++page) {
        const ServiceRequest &read = reads[page];
        // Pages are numbered from 1 while the log index starts at 0. A missing parameter reads as
        // "" and fails the comparison.
        QCOMPARE(read.queryValue("pageNum").value_or(""), std::to_string(page + 1));
        QCOMPARE(read.queryValue("pageSize").value_or(""), std::string("10"));
        QCOMPARE(read.queryValue("status").value_or(""), std::string("enabled"));
        QCOMPARE(read.queryValue("orderByColumn").value_or(""), sortColumn.toStdString());
        QCOMPARE(read.queryValue("isAsc").value_or(""), world.subject.ascending);
    }

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**built.value, dir);
    // A workbook gives at least a sheet line and a title line, so no lines at all means the reader
    // is unavailable. The checks above have passed by then.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // One sheet name, one title line and 25 rows, so record 1 is at index 2 and record 25 at index
    // 26.
    QCOMPARE(lines.size(), 27);
    // The only worksheet, the titles, then the rows in the order read.
    QCOMPARE(lines[0], world.subject.sheet);
    QCOMPARE(lines[1], world.subject.headers);
    QVERIFY2(lines[2].contains(QStringLiteral(" 01|")), qPrintable(lines[2]));
    QVERIFY2(lines[26].contains(QStringLiteral(" 25|")), qPrintable(lines[26]));
}

// Crosses the four subjects with three changes, twelve rows in all. `change` selects the branch in
// the test and `message` is the exact text the export has to fail with.
void TestDesktopBaseDataExport::refusesAnInconsistentList_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    for (const QString &subject : subjectNames) {
        const QByteArray stem = subject.toUtf8();
        QTest::newRow(stem + " record deleted between two reads")
            << subject << QStringLiteral("delete") << QStringLiteral("导出期间数据已变化，请重新导出");
        QTest::newRow(stem + " first record moved onto the next page")
            << subject << QStringLiteral("move")
            << QStringLiteral("导出数据存在重复或缺少身份，请刷新后重试");
        QTest::newRow(stem + " empty page before the total")
            << subject << QStringLiteral("empty") << QStringLiteral("导出数据不完整，请重试");
    }
}

// The export can only notice a changed list by comparing pages. Each change happens between page 1
// and page 2, and the run has to stop at page 2 with a StateError and no workbook.
void TestDesktopBaseDataExport::refusesAnInconsistentList()
{
    QFETCH(QString, subject);
    QFETCH(QString, change);
    QFETCH(QString, message);
    ExportWorld world(subject, 25);
    const Family family = world.subject.family;
    const std::string listPath = world.subject.listPath;
    // Someone changes the list once the first page was taken.
    const auto changeAfterFirstPage = [&](qint64 read, qint64) {
        // Progress reports 10 after the first page and before the second request, which makes it
        // the place to interfere. The guard keeps the change from being applied again at 20 or 25.
        if (read != 10) {
            return;
        }
        world.routes->change([&](BaseDataRoutesSeed &seed) {
            std::vector<nlohmann::ordered_json> &records = recordsOf(seed, family);
            if (change == QStringLiteral("delete")) {
                // Leaves 24 records, which no longer agrees with the total of 25 that came with
                // the first page.
                records.pop_back();
            } else if (change == QStringLiteral("move")) {
                // The stored order is the list's order: the first record now stands on page 2.
                const nlohmann::ordered_json first = records.front();
                // Removing id 1 shifts the rest up, so id 11 slides to index 9 on page 1 and would
                // be missed. Putting id 1 back at index 14 places it among indexes 10 to 19, so
                // page 2 repeats it. The total stays 25, and only the repeated id gives the change
                // away.
                records.erase(records.begin());
                records.insert(records.begin() + 14, first);
            } else {
                // Answers the list path with no rows but a total of 25, while 15 rows are still
                // outstanding; an export that trusted the empty page would write a short workbook.
                seed.replies["GET " + listPath] = ServiceBody::page(nlohmann::ordered_json::array(), 25);
            }
        });
    };
    const auto built = world.run({}, {}, changeAfterFirstPage);
    // Done without a value tells a refused export from one that never finished.
    QVERIFY(built.done);
    QVERIFY(!built.value);
    QCOMPARE(failureMessage(built.error), message);
    // The matching text does not prove the type, so the error is rethrown. The empty StateError
    // handler is the passing path.
    try {
        std::rethrow_exception(built.error);
    } catch (const StateError &) {
    } catch (...) {
        QFAIL("not a state error");
    }
    // A third read would mean the export went on after page 2 had shown the mismatch.
    QCOMPARE(world.listRequests().size(), std::size_t(2));
}

void TestDesktopBaseDataExport::cancelDuringAReadEndsWithoutAWorkbook_data()
{
    addSubjects();
}

// Cancelling is an ending of its own, not an error: the outer value is set and the bytes inside
// are absent. The cancel query watches the request log and turns true as soon as two list requests
// are in it.
void TestDesktopBaseDataExport::cancelDuringAReadEndsWithoutAWorkbook()
{
    QFETCH(QString, subject);
    ExportWorld world(subject, 25);
    // The cancel comes while the second page is on its way: it is seen once that page arrived.
    const auto cancelled = [&world] { return world.listRequests().size() >= 2; };
    QList<qint64> progress;
    const auto built = world.run({}, cancelled, [&progress](qint64 read, qint64) { progress.append(read); });
    QVERIFY(built.done);
    QVERIFY2(!built.error, qPrintable(failureMessage(built.error)));
    QVERIFY(built.value && !*built.value);
    // No 20 follows, although page 2 was requested: the cancel is honoured before those rows are
    // reported.
    QCOMPARE(progress, QList<qint64>{10});
    QCOMPARE(world.listRequests().size(), std::size_t(2));

    // Cancelled from the start, nothing is asked for.
    world.fixture.service.clearRequests();
    // The log was cleared first, otherwise the two requests of the earlier run would still count.
    // A query that is true at once has to be consulted before the first read.
    const auto never = world.run({}, [] { return true; });
    QVERIFY(never.value && !*never.value);
    QVERIFY(world.listRequests().empty());
}

void TestDesktopBaseDataExport::emptyListWritesTheTitlesOnly_data()
{
    addSubjects();
}

// An empty list is a valid export, unlike an empty page under a total of 25. One read finds the
// total of 0, progress is reported once as 0 of 0, and a workbook is still written.
void TestDesktopBaseDataExport::emptyListWritesTheTitlesOnly()
{
    QFETCH(QString, subject);
    ExportWorld world(subject, 0);
    QList<std::pair<qint64, qint64>> progress;
    const auto built = world.run({}, {}, [&progress](qint64 read, qint64 total) {
        progress.append({read, total});
    });
    QVERIFY2(built.value && *built.value, qPrintable(failureMessage(built.error)));
    QCOMPARE(world.listRequests().size(), std::size_t(1));
    QCOMPARE(progress, (QList<std::pair<qint64, qint64>>{{0, 0}}));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**built.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Comparing the whole list also rules out stray rows after the titles.
    QCOMPARE(lines, (QStringList{world.subject.sheet, world.subject.headers}));
}

// `record` is the JSON the service stores and `line` the expected row, with cells joined by "|";
// neighbouring bars are empty cells.
void TestDesktopBaseDataExport::cellsAreTextAsStored_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("line");
    // "paused" has no label, so the code itself is written, and "0012" keeps its zeros.
    QTest::newRow("item with a code of its own")
        << QStringLiteral("item") << R"({"itemId":1,"itemName":"0012","status":"paused","remark":""})"
        << "0012|paused|";
    // The id is a string here and a number in the row above; both forms have to be accepted.
    // "disabled" becomes 停用.
    QTest::newRow("item disabled")
        << QStringLiteral("item")
        << R"({"itemId":"2","itemName":"设备租赁","status":"disabled","remark":"007"})"
        << "设备租赁|停用|007";
    // Cells follow the header order, not the JSON order: the short name comes before the title and
    // the tax number before the bank.
    QTest::newRow("profile with codes of its own and leading zeros")
        << QStringLiteral("profile")
        << R"({"profileId":3,"companyType":"partner","invoiceTitle":"星河城市","customerShortName":"星河",
              "phone":"0571-8800","address":"杭州市1号","bankName":"工商银行","bankAccount":"000620012",
              "taxNo":"0091330100","status":"paused","remark":"按月"})"
        << "partner|星河|星河城市|0091330100|工商银行|000620012|杭州市1号|0571-8800|paused|按月";
    // Fields absent from the JSON give empty cells and the row keeps its ten columns, so 停用 still
    // stands in the ninth.
    QTest::newRow("profile peer disabled, empty fields")
        << QStringLiteral("profile")
        << R"({"profileId":4,"companyType":"peer","invoiceTitle":"恒通机电","status":"disabled"})"
        << "同行||恒通机电||||||停用|";
    QTest::newRow("profile customer enabled")
        << QStringLiteral("profile")
        << R"({"profileId":5,"companyType":"customer","invoiceTitle":"远景","taxNo":"123","status":"enabled"})"
        << "客户||远景|123|||||启用|";
    // Amounts may arrive as number or text: 7 becomes "7.00" and "12.345" is rounded to "12.35".
    // The empty type stays an empty cell.
    QTest::newRow("material with two-decimal amounts, empty type and an unknown status")
        << QStringLiteral("material")
        << R"({"materialId":6,"materialName":"0012","unitName":"米","materialType":"","standardPrice":7,)"
           R"("safeStock":"12.345","status":"paused","remark":"007"})"
        << "0012|米||7.00|12.35|paused|007";
    // A stock of "0" is written as "0.00", not left blank.
    QTest::newRow("material reusable and disabled")
        << QStringLiteral("material")
        << R"({"materialId":7,"materialName":"扣件","unitName":"个","materialType":"reusable",)"
           R"("standardPrice":"12.5","safeStock":"0","status":"disabled","remark":""})"
        << "扣件|个|复用品|12.50|0.00|停用|";
    // An empty status gives an empty cell, hence the two bars before "r", and the tax number
    // "9131" appears nowhere.
    QTest::newRow("supplier without status, tax number left out")
        << QStringLiteral("supplier")
        << R"({"partnerId":8,"partnerName":"华联","principalName":"张明","contactPhone":"021-6600",)"
           R"("bankName":"工行","bankAccount":"000123","taxNo":"9131","status":"","remark":"r"})"
        << "华联|张明|021-6600|工行|000123||r";
    QTest::newRow("supplier with a code of its own")
        << QStringLiteral("supplier") << R"({"partnerId":9,"partnerName":"恒达","status":"paused"})"
        << "恒达|||||paused|";
}

// Reads the row back as text, which shows whether codes such as "000620012" survived as stored.
void TestDesktopBaseDataExport::cellsAreTextAsStored()
{
    QFETCH(QString, subject);
    QFETCH(QString, record);
    QFETCH(QString, line);
    // The parsed JSON selects the constructor that seeds one record.
    ExportWorld world(subject, ServiceBody::parse(record.toStdString()));
    const auto built = world.run();
    QVERIFY2(built.value && *built.value, qPrintable(failureMessage(built.error)));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**built.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Sheet name, titles and the one seeded record.
    QCOMPARE(lines.size(), 3);
    // A number cell would lose the leading zeros.
    QCOMPARE(lines[2], line);
}

// The Q_OBJECT class lives in a .cpp file, so its moc output has to be included below, after the
// class definition.
APP_TEST_MAIN(TestDesktopBaseDataExport)
#include "test_desktop_base_data_export.moc"
