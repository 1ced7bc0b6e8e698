/*
 * Tests the two desktop downloads against a local service: DesktopExcelDownload, which posts an
 * export request and accepts only a real workbook, and DesktopOssDownload, which fetches a stored
 * file by its id. The tests cover how replies are told apart (file, error body, page), what a
 * request carries, token refresh, stale scopes, cut transfers, closing early and the size limit.
 * Most tests sign in through ApiFixture, set up a route, await one outcome and compare its bytes
 * or its error. errorKind and errorText reduce an exception to strings so that tables can hold the
 * expected result.
 */
#include "core/config/build_environment.h"
#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "core/files/desktop_oss_download.h"
#include "core/files/excel_workbook_probe.h"
#include "core/net/http_transport.h"
#include "service/file_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <xlsxwriter.h>
#include <zip.h>

using ordered = nlohmann::ordered_json;

namespace {

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real workbook with one sheet, as the service's exports send it.
QByteArray workbookBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    lxw_workbook *workbook = workbook_new(path.toUtf8().constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "付款预览");
    worksheet_write_string(sheet, 0, 0, "项目", nullptr);
    // The library writes the file only on closing and frees the workbook then, so the read has to
    // come after. The folder vanishes when the function returns, which is why bytes are returned
    // and not a path.
    workbook_close(workbook);
    return readAll(path);
}

// A zip archive holding the given entries.
QByteArray zipBytes(const QList<std::pair<const char *, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    int error = 0;
    zip_t *archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // libzip reads the buffers when the archive is closed.
    for (const auto &[name, content] : entries) {
        // The last argument, 0, tells libzip not to free the buffer, which still belongs to the
        // QByteArray in entries.
        zip_source_t *source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        // Once the call succeeds the archive owns the source, so it isn't freed here.
        zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    return readAll(path);
}

std::string toStd(const QByteArray &bytes)
{
    return bytes.toStdString();
}

ServiceReply xlsxReply(const QByteArray &bytes)
{
    return ServiceReply::raw(toStd(bytes), 200,
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

// Turns the exception type into a short name for the tables. Transport errors also carry their
// kind, as in "transport:cancel", and a missing error gives "none", so an unexpected success shows
// up as a plain mismatch.
QString errorKind(const std::exception_ptr &error)
{
    if (!error) {
        return QStringLiteral("none");
    }
    try {
        std::rethrow_exception(error);
    } catch (const StateError &) {
        return QStringLiteral("state");
    } catch (const FormatError &) {
        return QStringLiteral("format");
    } catch (const ArgumentError &) {
        return QStringLiteral("argument");
    } catch (const TransportError &e) {
        return QStringLiteral("transport:") + transportErrorKindName(e.kind);
    } catch (...) {
        return QStringLiteral("other");
    }
}

// For a transport failure this is the transport's own message, which the size limit tests compare;
// other failures go through failureMessage.
QString errorText(const std::exception_ptr &error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &e) {
        return e.message;
    } catch (...) {
        return failureMessage(error);
    }
}

// Runs one export from start to end. The download is closed only after the outcome has arrived,
// since closing earlier would cancel the request.
Outcome<QByteArray> exportOf(ApiFixture &f, const QString &path, Json body = Json::object(),
                             bool formEncoded = false,
                             std::optional<ManagementDomainScope> scope = std::nullopt)
{
    DesktopExcelDownload download({}, f.client.get());
    auto outcome = awaitOutcome(download.post(path, std::move(body), formEncoded, std::move(scope)));
    download.close();
    return outcome;
}

} // namespace

class TestFilesDownload final : public QObject
{
    Q_OBJECT

private slots:
    void zipSignature_data();
    void zipSignature();
    void workbookCheck();
    void exportReplies_data();
    void exportReplies();
    void exportRequest();
    void formEncoding();
    void exportRefreshesOn401();
    void exportNeedsSignIn();
    void exportUnderStaleScopeIsRefused();
    void exportElsewhereCarriesNoCredentials();
    void storedFile();
    void storedFileReplies_data();
    void storedFileReplies();
    void storedFileIdIsOneSegment();
    void aCutFileIsNeverWhole_data();
    void aCutFileIsNeverWhole();
    void closedDownloadDropsItsAnswer();
    void storedFileBeyondTheBoundIsRefused_data();
    void storedFileBeyondTheBoundIsRefused();
    void downloadElsewhereBeyondTheBoundIsRefused();
};

// The check wants the local file header signature and at least one byte after it, so the four
// bytes alone aren't enough. An archive without entries starts with a different signature and is
// refused as well.
void TestFilesDownload::zipSignature_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("zip");
    QTest::newRow("signature only") << QByteArray("PK\x03\x04", 4) << false;
    QTest::newRow("signature and more") << QByteArray("PK\x03\x04\x14", 5) << true;
    // The length is given explicitly because the data ends in a zero byte, which a plain C string
    // would lose.
    QTest::newRow("empty archive marker") << QByteArray("PK\x05\x06\x00", 5) << false;
    QTest::newRow("text") << QByteArray("hello") << false;
}

void TestFilesDownload::zipSignature()
{
    QFETCH(QByteArray, bytes);
    QTEST(DesktopExcelDownload::isZip(bytes), "zip");
}

// A workbook needs more than a zip container: xl/workbook.xml must exist, be complete XML and list
// at least one sheet.
void TestFilesDownload::workbookCheck()
{
    QVERIFY(excelWorkbookHasSheet(workbookBytes()));
    // A readable archive, but with the main part of a text document instead of a workbook.
    QVERIFY(!excelWorkbookHasSheet(zipBytes({{"word/document.xml", "<w/>"}})));
    QVERIFY(!excelWorkbookHasSheet(zipBytes({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}})));
    // A sheet is listed, but the XML stops before its closing tags, so the workbook counts as
    // damaged.
    QVERIFY(!excelWorkbookHasSheet(zipBytes({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"a\"/>"}})));
    // Elements are matched by local name, so a namespace prefix such as x: makes no difference.
    QVERIFY(excelWorkbookHasSheet(zipBytes(
        {{"xl/workbook.xml",
          "<x:workbook xmlns:x=\"urn:x\"><x:sheets><x:sheet name=\"a\"/></x:sheets></x:workbook>"}})));
    // The signature is right but no archive follows, so this fails on opening. The escape ends
    // before "garbage" because g isn't a hex digit.
    QVERIFY(!excelWorkbookHasSheet(QByteArray("PK\x03\x04garbage")));
}

// The reply number selects the case in exportReplies. An empty kind means the export must succeed,
// and an empty message with a kind means the text isn't compared.
void TestFilesDownload::exportReplies_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("workbook") << 0 << ""
                              << "";
    QTest::newRow("error body") << 1 << "state"
                                << "导出数据过多，请缩小范围";
    QTest::newRow("error body without msg") << 2 << "state"
                                            << "导出失败，请重试";
    // Two format texts exist: this one for a zip that isn't a usable workbook, and another for
    // bytes that don't pass the zip signature check.
    QTest::newRow("zip without workbook") << 3 << "format"
                                          << "导出响应不是有效的 Excel 工作簿";
    QTest::newRow("workbook without sheet") << 4 << "format"
                                            << "导出响应不是有效的 Excel 工作簿";
    QTest::newRow("four signature bytes") << 5 << "format"
                                          << "导出响应不是有效的 Excel 文件";
    QTest::newRow("html page") << 6 << "format"
                               << "导出响应不是有效的 Excel 文件";
    // A JSON array can't be an error body, as it has no code, so it is treated like any other
    // content that isn't a workbook.
    QTest::newRow("json list") << 7 << "format"
                               << "导出响应不是有效的 Excel 文件";
    QTest::newRow("http 500") << 8 << "transport:badResponse"
                              << "";
}

void TestFilesDownload::exportReplies()
{
    QFETCH(int, reply);
    QFETCH(QString, kind);
    ApiFixture f;
    QVERIFY(f.signIn());
    const QByteArray workbook = workbookBytes();
    ServiceReply answer;
    switch (reply) {
    case 0:
        answer = xlsxReply(workbook);
        break;
    case 1:
        answer = ServiceReply(ordered{{"code", 500}, {"msg", "导出数据过多，请缩小范围"}});
        break;
    case 2:
        // The error is sent with a binary content type, so it must be recognized by its content.
        // It has no msg, so the download's own text is used.
        answer = ServiceReply::raw(R"({"code":500})", 200, "application/octet-stream");
        break;
    case 3:
        answer = xlsxReply(zipBytes({{"a.txt", "a"}}));
        break;
    case 4:
        answer = xlsxReply(zipBytes({{"xl/workbook.xml", "<workbook><sheets></sheets></workbook>"}}));
        break;
    case 5:
        // The signature and nothing else, the shortest case that isZip refuses.
        answer = xlsxReply(QByteArray("PK\x03\x04", 4));
        break;
    case 6:
        answer = ServiceReply::raw("<html>维护中</html>", 200, "text/html");
        break;
    case 7:
        answer = ServiceReply(ordered::array({1, 2}));
        break;
    default:
        answer = ServiceReply(ordered{{"code", 500}, {"msg", "服务器内部错误"}}, 500);
        break;
    }
    // The reply is captured by value, so the handler doesn't depend on the local variable.
    f.service.on("POST", "/erp/payment/export", [answer](const ServiceRequest &) { return answer; });
    const auto outcome = exportOf(f, QStringLiteral("/erp/payment/export"));
    QVERIFY(outcome.done);
    if (kind.isEmpty()) {
        QVERIFY2(outcome.value, qPrintable(errorText(outcome.error)));
        // The bytes must arrive unchanged, not merely as some valid workbook.
        QCOMPARE(*outcome.value, workbook);
        return;
    }
    QCOMPARE(errorKind(outcome.error), kind);
    QFETCH(QString, message);
    if (!message.isEmpty()) {
        QCOMPARE(errorText(outcome.error), message);
    }
}

// Fixes what an export sends: the session headers, the language, the wanted file type and a JSON
// body.
void TestFilesDownload::exportRequest()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("POST", "/erp/payment/export",
                 [](const ServiceRequest &) { return xlsxReply(workbookBytes()); });
    const auto outcome =
        exportOf(f, QStringLiteral("/erp/payment/export"), Json{{"projectId", "7"}, {"pageSize", 10}});
    QVERIFY2(outcome.value, qPrintable(errorText(outcome.error)));
    const ServiceRequest request = f.service.requests().front();
    QCOMPARE(request.header("Accept").value_or(""),
             std::string("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    QCOMPARE(request.header("Content-Language").value_or(""), std::string("zh_CN"));
    QCOMPARE(request.header("Authorization").value_or(""), std::string("Bearer access-1"));
    QCOMPARE(request.header("clientid").value_or(""), ApiFixture::clientId().toStdString());
    QCOMPARE(request.header("Content-Type").value_or(""), std::string("application/json; charset=utf-8"));
    // The fields keep the order in which they were written. Sorted by name, pageSize would come
    // before projectId.
    QCOMPARE(request.body, std::string(R"({"projectId":"7","pageSize":10})"));
}

void TestFilesDownload::formEncoding()
{
    // A space becomes "+", a comma "%2C", other characters the percent-encoded bytes of their
    // UTF-8 form, and the number 3 its plain digits. The order of the fields is kept.
    QCOMPARE(
        DesktopExcelDownload::formEncode(Json{{"name", "a b"}, {"ids", "1,2"}, {"项目", "是"}, {"n", 3}}),
        QByteArray("name=a+b&ids=1%2C2&%E9%A1%B9%E7%9B%AE=%E6%98%AF&n=3"));

    ApiFixture f;
    QVERIFY(f.signIn());
    f.service.on("POST", "/erp/payment/export",
                 [](const ServiceRequest &) { return xlsxReply(workbookBytes()); });
    // With formEncoded true the same post call sends the encoded form and the matching content
    // type; z stays before a.
    QVERIFY(exportOf(f, QStringLiteral("/erp/payment/export"), Json{{"z", "x y"}, {"a", ","}}, true).value);
    const ServiceRequest request = f.service.requests().front();
    QCOMPARE(request.header("Content-Type").value_or(""), std::string("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, std::string("z=x+y&a=%2C"));
}

// The expired token is reported inside a reply with HTTP status 200 and a binary content type, so
// the download has to find code 401 in the body. It then refreshes the token and sends the export
// again.
void TestFilesDownload::exportRefreshesOn401()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    const QByteArray workbook = workbookBytes();
    f.service.on("POST", "/erp/payment/export", [workbook](const ServiceRequest &request) -> ServiceReply {
        // Only the refreshed token gets the workbook, so success proves that the second attempt
        // used it.
        if (request.header("Authorization") == std::string("Bearer access-2")) {
            return xlsxReply(workbook);
        }
        return ServiceReply::raw(R"({"code":401,"msg":"令牌已过期"})", 200, "application/octet-stream");
    });
    f.service.on("POST", "/auth/refresh", [](const ServiceRequest &) -> ServiceReply {
        return ordered{
            {"code", 200},
            {"msg", "ok"},
            {"data", {{"access_token", "access-2"}, {"refresh_token", "refresh-2"}, {"expire_in", 7200}}}};
    });
    const auto outcome = exportOf(f, QStringLiteral("/erp/payment/export"));
    QVERIFY2(outcome.value, qPrintable(errorText(outcome.error)));
    QCOMPARE(*outcome.value, workbook);
    QCOMPARE(f.service.requestCount("POST", "/auth/refresh"), std::size_t(1));
    // One refused attempt with access-1 and one with access-2; a third would mean a needless
    // retry.
    QCOMPARE(f.service.requestCount("POST", "/erp/payment/export"), std::size_t(2));
}

// Without a session both downloads fail on the client's side, and the count at the end shows that
// nothing reached the service.
void TestFilesDownload::exportNeedsSignIn()
{
    ApiFixture f;
    const auto outcome = exportOf(f, QStringLiteral("/erp/payment/export"));
    QCOMPARE(errorKind(outcome.error), QStringLiteral("state"));
    QCOMPARE(errorText(outcome.error), QStringLiteral("请先登录"));
    // The lambda limits the life of the download: it is destroyed as soon as its outcome has been
    // awaited.
    const auto stored = [&f] {
        DesktopOssDownload download(f.client.get());
        return awaitOutcome(download.get(QStringLiteral("1"), std::nullopt));
    }();
    QCOMPARE(errorText(stored.error), QStringLiteral("请先登录"));
    QCOMPARE(f.service.requestCount(), std::size_t(0));
}

void TestFilesDownload::exportUnderStaleScopeIsRefused()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    // Taken under the first session. The next sign-in changes the token and the business domain,
    // so this scope no longer matches the current one.
    const auto opened = f.scope();
    QVERIFY(f.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    const auto outcome = exportOf(f, QStringLiteral("/erp/payment/export"), Json::object(), false, opened);
    // The refusal travels as a cancellation, and the count below shows it happens before sending.
    // An export started for one domain can't run under another.
    QCOMPARE(errorKind(outcome.error), QStringLiteral("transport:cancel"));
    QCOMPARE(f.service.requestCount(), std::size_t(0));
}

void TestFilesDownload::exportElsewhereCarriesNoCredentials()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    LocalService elsewhere(LocalService::Protocol::Http);
    elsewhere.start();
    const QByteArray workbook = workbookBytes();
    elsewhere.on("POST", "/exports/1.xlsx",
                 [workbook](const ServiceRequest &) { return xlsxReply(workbook); });
    f.service.on("POST", "/erp/payment/export",
                 [workbook](const ServiceRequest &) { return xlsxReply(workbook); });

    // A full URL on another server is allowed, but the token and client id must stay behind, or
    // they would be given to a foreign host.
    const auto outside = exportOf(f, elsewhere.baseUrl() + QStringLiteral("/exports/1.xlsx"));
    QVERIFY2(outside.value, qPrintable(errorText(outside.error)));
    const ServiceRequest request = elsewhere.requests().front();
    QVERIFY(!request.header("Authorization"));
    QVERIFY(!request.header("clientid"));

    // A full URL under the API base is the API's own route and carries the session.
    const auto inside = exportOf(f, f.service.baseUrl() + QStringLiteral("/erp/payment/export"));
    QVERIFY2(inside.value, qPrintable(errorText(inside.error)));
    QCOMPARE(f.service.requests().back().header("Authorization").value_or(""),
             std::string("Bearer access-1"));
    elsewhere.stop();
}

void TestFilesDownload::storedFile()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    FileSeed seed;
    // The length 12 is spelled out because the data holds a zero byte, which would otherwise end
    // the string. The high bytes and line breaks would reveal any text conversion on the way.
    const std::string binary("\x89PNG\r\n\x1a\n\xff\xfe\x00\x01", 12);
    seed.files = {{"42", "图.png", "image/png", binary},
                  {"43", "data.json", "application/octet-stream", R"({"a":1})"}};
    installFileRoutes(f.service, seed);
    DesktopOssDownload download(f.client.get());
    // The first file is fetched with a scope and the second without one; both ways must work in a
    // signed-in session.
    const auto outcome = awaitOutcome(download.get(QStringLiteral("42"), f.scope()));
    QVERIFY2(outcome.value, qPrintable(errorText(outcome.error)));
    QCOMPARE(outcome.value->toStdString(), binary);
    QCOMPARE(f.service.requests().front().header("Authorization").value_or(""),
             std::string("Bearer access-1"));
    // A stored JSON file without "code" is a file, not an error body.
    const auto json = awaitOutcome(download.get(QStringLiteral("43"), std::nullopt));
    QCOMPARE(json.value.value_or(QByteArray()), QByteArray(R"({"a":1})"));
    download.close();
}

// As for exports, an error body gives a state error and a page a format error, but with the texts
// of the file download.
void TestFilesDownload::storedFileReplies_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("error body") << 0 << "state"
                                << "文件数据不存在";
    QTest::newRow("error body without msg") << 1 << "state"
                                            << "下载失败";
    QTest::newRow("html with charset") << 2 << "format"
                                       << "下载响应不是文件";
    QTest::newRow("json list") << 3 << "format"
                               << "下载响应不是文件";
}

void TestFilesDownload::storedFileReplies()
{
    QFETCH(int, reply);
    ApiFixture f;
    QVERIFY(f.signIn());
    ServiceReply answer;
    switch (reply) {
    case 0:
        answer = ServiceReply(ordered{{"code", 500}, {"msg", "文件数据不存在"}});
        break;
    case 1:
        answer = ServiceReply::raw(R"({"code":500})", 200, "application/octet-stream");
        break;
    case 2:
        // The content type is in upper case and has a charset, so neither a case-sensitive nor a
        // whole-string comparison would recognize it as a page.
        answer = ServiceReply::raw("<html><body>Bad gateway</body>", 200, "TEXT/HTML; charset=UTF-8");
        break;
    default:
        answer = ServiceReply(ordered::array({1}));
        break;
    }
    f.service.on("GET", "/resource/oss/download/*", [answer](const ServiceRequest &) { return answer; });
    DesktopOssDownload download(f.client.get());
    const auto outcome = awaitOutcome(download.get(QStringLiteral("9"), std::nullopt));
    QTEST(errorKind(outcome.error), "kind");
    QTEST(errorText(outcome.error), "message");
}

// HTTP marks the end of a body either by its announced length or by a last chunk. Both rows stop
// before that end.
void TestFilesDownload::aCutFileIsNeverWhole_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::newRow("short of its length") << false;
    QTest::newRow("chunks cut short") << true;
}

void TestFilesDownload::aCutFileIsNeverWhole()
{
    QFETCH(bool, chunked);
    ApiFixture f;
    QVERIFY(f.signIn());
    const std::string pdf = "%PDF-1.7\n" + std::string(20000, 'x');
    // The first row announces all 20009 bytes (9 for the header line and 20000 for the filler) but
    // sends 6000. The chunked row passes 0 instead of a length.
    f.service.fault(
        "GET", "/resource/oss/download/42",
        Fault::cut(chunked ? 0 : pdf.size(), pdf.substr(0, 6000), "application/pdf").persistent());
    DesktopOssDownload download(f.client.get());
    const auto outcome = awaitOutcome(download.get(QStringLiteral("42"), f.scope()));
    // No bytes come back, so no saver ever writes a file for them.
    QVERIFY(!outcome.value);
    // The status and the first bytes were fine, so only the missing end reveals the failure. It
    // counts as a lost connection, not as a short file.
    QCOMPARE(errorKind(outcome.error), QStringLiteral("transport:connectionError"));
    QCOMPARE(AppError::messageOf(outcome.error), QStringLiteral("网络连接失败，请检查网络后重试"));
    download.close();
}

void TestFilesDownload::storedFileIdIsOneSegment()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    installFileRoutes(f.service);
    DesktopOssDownload download(f.client.get());
    // An id of blanks names no file and is refused before a request is made.
    const auto blank = awaitOutcome(download.get(QStringLiteral("  "), std::nullopt));
    QCOMPARE(errorKind(blank.error), QStringLiteral("argument"));
    QCOMPARE(errorText(blank.error), QStringLiteral("请选择文件"));
    // Only the requested path matters here, not the outcome. The slashes are encoded as %2F, so
    // the id stays one path segment and can't lead to another route.
    awaitOutcome(download.get(QStringLiteral("1/../x"), std::nullopt));
    QCOMPARE(f.service.requests().front().target, std::string("/resource/oss/download/1%2F..%2Fx"));
    // Two dots alone contain nothing to encode, yet as a whole segment they would mean the parent
    // path, so this id is refused.
    const auto dots = awaitOutcome(download.get(QStringLiteral(".."), std::nullopt));
    QCOMPARE(errorKind(dots.error), QStringLiteral("argument"));
    // Of the three ids, only the one with slashes was sent.
    QCOMPARE(f.service.requestCount(), std::size_t(1));
}

void TestFilesDownload::closedDownloadDropsItsAnswer()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    FileSeed seed;
    seed.files = {{"42", "a.bin", "application/octet-stream", "abc"}};
    installFileRoutes(f.service, seed);
    // The delay keeps the answer outstanding while close is called below; without it the file
    // might arrive first.
    f.service.fault("GET", "/resource/oss/download/42", Fault::delay(200));
    DesktopOssDownload download(f.client.get());
    // Shared, because the result is recorded later, after recordOutcome has returned.
    auto outcome = std::make_shared<Outcome<QByteArray>>();
    recordOutcome(download.get(QStringLiteral("42"), std::nullopt), outcome);
    download.close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // Closing must still complete the pending call, as a cancellation. A caller left waiting
    // forever would fail the wait above.
    QCOMPARE(errorKind(outcome->error), QStringLiteral("transport:cancel"));
}

void TestFilesDownload::storedFileBeyondTheBoundIsRefused_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("refused");
    // 1048577 bytes against a limit of 1048576. The other row shows that the limit itself is still
    // allowed.
    QTest::newRow("one byte past") << qsizetype(1024 * 1024 + 1) << true;
    QTest::newRow("at the bound") << qsizetype(1024 * 1024) << false;
}

void TestFilesDownload::storedFileBeyondTheBoundIsRefused()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, refused);
    ApiFixture f;
    QVERIFY(f.signIn());
    // Lowered to 1 MB so that the test can pass the limit with a small file. It has to be set
    // before the download starts.
    f.client->transport().setMaxBodyBytes(1024 * 1024);
    FileSeed seed;
    const std::string content(std::size_t(size), '\x7f');
    seed.files = {{"42", "big.bin", "application/octet-stream", content}};
    installFileRoutes(f.service, seed);
    DesktopOssDownload download(f.client.get());
    const auto outcome = awaitOutcome(download.get(QStringLiteral("42"), std::nullopt));
    download.close();
    if (!refused) {
        QVERIFY2(outcome.value, qPrintable(errorText(outcome.error)));
        // A body of exactly the limit must arrive complete, not cut at the limit.
        QCOMPARE(outcome.value->size(), size);
        return;
    }
    QCOMPARE(errorKind(outcome.error), QStringLiteral("transport:unknown"));
    // The text names the limit in force, 1MB here, not the one the build was compiled with.
    QCOMPARE(errorText(outcome.error), QStringLiteral("响应内容超过 1MB 上限，已停止接收"));
}

void TestFilesDownload::downloadElsewhereBeyondTheBoundIsRefused()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    LocalService elsewhere(LocalService::Protocol::Http);
    elsewhere.start();
    // Announced past the build's bound, and then the rest never comes.
    elsewhere.fault("POST", "/exports/1.xlsx",
                    Fault::stall(std::size_t(BuildSettings::compiled().maxBodyBytes) + 1, "PK\x03\x04"));
    // Measures the time until the refusal, which tells a refusal on the announced length from one
    // that waits for the data.
    QElapsedTimer clock;
    clock.start();
    const auto outcome = exportOf(f, elsewhere.baseUrl() + QStringLiteral("/exports/1.xlsx"));
    QCOMPARE(errorKind(outcome.error), QStringLiteral("transport:unknown"));
    // Downloads from another server have the compiled limit too; the text expects it to be 64 MB.
    QCOMPARE(errorText(outcome.error), QStringLiteral("响应内容超过 64MB 上限，已停止接收"));
    // Only four bytes are sent before the stall, so the body itself never passes the limit. A
    // quick end shows that the announced length was enough and no timeout had to run out.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    elsewhere.stop();
}

APP_TEST_MAIN(TestFilesDownload)
#include "test_files_download.moc"
