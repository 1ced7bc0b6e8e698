/*
 * Runs the system tools API against a local service that records requests and whose replies can be
 * replaced. Each test builds a SystemToolsWorld for a kind, calls the API and checks both the
 * outcome and the requests that went out. Calls that must succeed go through toolsValue, and
 * toolsEnding turns a call's ending into text that toolsFailed searches for the expected failure.
 * For calls that must be refused before sending, the request count is taken first and must be
 * unchanged afterwards. Exported workbooks are opened with libzip to read their cell texts.
 */
#include "core/errors.h"
#include "features/system_config/tools/system_tools_kind_table.h"
#include "system_tools_world.h"

#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <zip.h>

namespace {

// The texts a workbook's cells share (its "xl/sharedStrings.xml"), in order.
QStringList workbookTexts(const QByteArray &bytes)
{
    // Stays empty when the bytes are not an archive or the entry is missing or cut short, so a
    // caller looking for a label simply fails to find it.
    QStringList texts;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: the memory still belongs to bytes, which must
    // live until the archive is closed.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // The archive takes over the source only when opening succeeds. After a failed opening the
        // source is still ours and would leak without this.
        if (source) {
            zip_source_free(source);
        }
        zip_error_fini(&error);
        return texts;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, "xl/sharedStrings.xml", 0, &stat) == 0) {
        QByteArray xml(qsizetype(stat.size), '\0');
        zip_file_t *file = zip_fopen(archive, "xl/sharedStrings.xml", 0);
        // Only a complete read is used; a short one would leave zero bytes at the end of the text.
        if (file && zip_fread(file, xml.data(), stat.size) == zip_int64_t(stat.size)) {
            // The part before the bracket allows attributes, as in a t element with xml:space.
            // Text is captured as written in the XML, so escaped characters such as &amp; are not
            // turned back.
            static const QRegularExpression text(QStringLiteral("<t[^>]*>([^<]*)</t>"));
            for (const QRegularExpressionMatch &match : text.globalMatch(QString::fromUtf8(xml))) {
                texts << match.captured(1);
            }
        }
        if (file) {
            zip_fclose(file);
        }
    }
    // Closing the archive also releases its source, so the source is not freed a second time here.
    zip_close(archive);
    zip_error_fini(&error);
    return texts;
}

// How a call ended: its failure's text, or "ok".
template <typename Make>
QString toolsEnding(Make make)
{
    // A call can fail in two ways: by throwing before it returns a task, or through the task's
    // outcome. Both end in the same text, so the tests need not know which check refused.
    try {
        auto outcome = awaitOutcome(make());
        return outcome.error ? failureListText(outcome.error) : QStringLiteral("ok");
    } catch (...) {
        return failureListText(std::current_exception());
    }
}

bool toolsFailed(const QString &text, const QString &failure)
{
    // A partial match is enough, so the failure may be wrapped in other words. The ending "ok"
    // contains none of the expected failures.
    return text.contains(failure);
}

SystemAccessQuery toolsQuery(SystemAccessFilters filters, int pageNum = 1, int pageSize = 10)
{
    return SystemAccessQuery(pageNum, pageSize, std::move(filters));
}

// The value of a call that must succeed.
template <typename T>
T toolsValue(QCoro::Task<T> task)
{
    auto outcome = awaitOutcome(std::move(task));
    if (!outcome.value) {
        // The reason is logged first because the access to the missing value below would fail
        // without telling it.
        qWarning("%s", qPrintable(failureListText(outcome.error)));
    }
    return outcome.value.value();
}

} // namespace

// The tools API against the local service: what each kind sends and what it refuses before sending.
class TestDesktopSystemToolsApi final : public QObject
{
    Q_OBJECT

private slots:
    void lists_data();
    void lists();
    void refusedQueries_data();
    void refusedQueries();
    void refusedPages_data();
    void refusedPages();
    void detailsAndWrites();
    void exportsAndDownloads();
    void exportsWriteLabels_data();
    void exportsWriteLabels();
    void changedRights();
};

void TestDesktopSystemToolsApi::lists_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("rows");
    // The column expected in orderByColumn; an empty text means that the kind is sent without a
    // sort.
    QTest::addColumn<QString>("sort");
    QTest::newRow("operation logs") << SystemToolsKind::operationLogs << "/monitor/operlog/list" << 3
                                    << "operTime";
    QTest::newRow("login logs") << SystemToolsKind::loginLogs << "/monitor/logininfor/list" << 3
                                << "loginTime";
    QTest::newRow("files") << SystemToolsKind::files << "/resource/oss/list" << 2 << "createTime";
    QTest::newRow("clients") << SystemToolsKind::clients << "/system/client/list" << 2 << "";
    QTest::newRow("push records") << SystemToolsKind::pushRecords << "/system/app-push/send/page" << 4 << "";
}

// Lists each kind once without filters, then with an empty one, and finally loads its choices. The
// row counts match the world's own data, which fits on one page of 10, so rows and total must
// agree.
void TestDesktopSystemToolsApi::lists()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(QString, route);
    QFETCH(int, rows);
    QFETCH(QString, sort);
    SystemToolsWorld world(kind);
    const SystemToolsPage page = toolsValue(world.api().list(kind, toolsQuery({})));
    QCOMPARE(page.rows.size(), rows);
    QCOMPARE(page.total, rows);
    const auto sent = world.f.service.requests("GET", route.toStdString());
    QCOMPARE(sent.size(), std::size_t(1));
    // A missing parameter reads as an empty text and so matches the kinds without a sort.
    QCOMPARE(QString::fromStdString(sent.front().queryValue("orderByColumn").value_or("")), sort);
    // The direction must be sent exactly when there is a sort: operation logs carry both
    // parameters, clients neither.
    QCOMPARE(sent.front().queryValue("isAsc").has_value(), !sort.isEmpty());
    if (!sort.isEmpty()) {
        QCOMPARE(QString::fromStdString(*sent.front().queryValue("isAsc")), QStringLiteral("descending"));
    }
    // An empty filter is never sent.
    const auto filtered = toolsValue(
        world.api().list(kind, toolsQuery({{SystemToolsKindTable::filterKeys(kind).value(0), QString()}})));
    QCOMPARE(filtered.rows.size(), rows);
    // Looks at the latest request only, the one made with the empty filter, and fails naming the
    // first field sent without a value.
    for (const auto &field : world.f.service.requests("GET", route.toStdString()).back().query) {
        QVERIFY2(!field.second.empty(), field.first.c_str());
    }
    // The dictionaries come one after the other, each of the kind's.
    const SystemToolsChoices choices = toolsValue(world.api().choices(kind));
    // One set of choices per dictionary of the kind; a dictionary lost on the way makes the count
    // too small.
    QCOMPARE(choices.keys().size(), SystemToolsKindTable::dictionaries(kind).size());
}

void TestDesktopSystemToolsApi::refusedQueries_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QString>("failure");
    QTest::newRow("client time") << SystemToolsKind::clients << "params[beginTime]"
                                 << "2026-01-01 00:00:00" << 10 << "不支持的筛选条件";
    // A begin without its end is refused as an invalid range and not sent as an open one.
    QTest::newRow("file begin only") << SystemToolsKind::files << "params[beginCreateTime]"
                                     << "2026-01-01 00:00:00" << 10 << "时间范围无效";
    QTest::newRow("sort field") << SystemToolsKind::operationLogs << "orderByColumn"
                                << "title" << 10 << "排序字段无效";
    QTest::newRow("sort direction") << SystemToolsKind::loginLogs << "isAsc"
                                    << "up" << 10 << "排序方向无效";
    // Push records take no sort, so the key itself is refused as an unsupported filter. Operation
    // logs know the key and refuse only its value "title".
    QTest::newRow("push sort") << SystemToolsKind::pushRecords << "orderByColumn"
                               << "sendTime" << 10 << "不支持的筛选条件";
    // The filter is valid here; only the page size of 101 is refused.
    QTest::newRow("page size") << SystemToolsKind::operationLogs << "title"
                               << "项目" << 101 << "分页参数无效";
}

// Sends one bad query through the list call and, where the kind offers an export, through that as
// well. Both must give the same failure, and the service must see no request.
void TestDesktopSystemToolsApi::refusedQueries()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, pageSize);
    QFETCH(QString, failure);
    SystemToolsWorld world(kind);
    // Taken after the world is built, so that requests made by its setup do not count.
    const std::size_t before = world.f.service.requestCount();
    const SystemAccessQuery query = toolsQuery({{key, value}}, 1, pageSize);
    QVERIFY(toolsFailed(toolsEnding([&] { return world.api().list(kind, query); }), failure));
    // An export validates the same query, page included.
    if (SystemToolsKinds::supports(kind, SystemToolsAction::export_)) {
        QVERIFY(toolsFailed(toolsEnding([&] { return world.api().exportList(kind, query); }), failure));
    }
    QCOMPARE(world.f.service.requestCount(), before);
}

// Each body replaces the service's answer to the list of operation logs. These failures come after
// a request, unlike those of the refused queries.
void TestDesktopSystemToolsApi::refusedPages_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure");
    // Two rows cannot belong to a total of 1, so the page is refused as a whole.
    QTest::newRow("total short") << QByteArray(R"({"code":200,"rows":[{"operId":1},{"operId":2}],"total":1})")
                                 << "列表分页或身份异常";
    // The total fits here, but operId 1 appears twice and rows must be told apart by their id.
    QTest::newRow("same id") << QByteArray(R"({"code":200,"rows":[{"operId":1},{"operId":1}],"total":2})")
                             << "列表分页或身份异常";
    QTest::newRow("no id") << QByteArray(R"({"code":200,"rows":[{"title":"x"}],"total":1})")
                           << "记录缺少身份";
    // The code is a text and not a number, and there is no message, so the general failure text is
    // expected. The next row has a message, which is then shown as it came.
    QTest::newRow("refused") << QByteArray(R"({"code":"500"})") << "读取失败";
    QTest::newRow("refused with text") << QByteArray(R"({"code":500,"msg":"没有权限"})") << "没有权限";
}

void TestDesktopSystemToolsApi::refusedPages()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    world.routes->change([&](SystemToolsRoutesSeed &seed) {
        seed.replies["GET /monitor/operlog/list"] = nlohmann::ordered_json::parse(body.toStdString());
    });
    QVERIFY(toolsFailed(
        toolsEnding([&] { return world.api().list(SystemToolsKind::operationLogs, toolsQuery({})); }),
        failure));
}

// Walks through single-record calls in one world, in an order that matters: the client read first
// serves the status and save calls, and the refusals come before the writes that change the data.
void TestDesktopSystemToolsApi::detailsAndWrites()
{
    SystemToolsWorld world(SystemToolsKind::clients);
    const DesktopSystemToolsApi &api = world.api();
    QVERIFY(
        toolsFailed(toolsEnding([&] { return api.detail(SystemToolsKind::loginLogs, QStringLiteral("1")); }),
                    "此页面无详情请求"));
    // Kept for the calls below, which take its client id and its other values.
    const SystemToolsRecordPtr client = toolsValue(api.detail(SystemToolsKind::clients, QStringLiteral("2")));
    QCOMPARE(client->text(QStringLiteral("clientKey")), QStringLiteral("app"));
    world.routes->change([](SystemToolsRoutesSeed &seed) {
        // Asked for record 1, the service now answers with record 2. Accepting it would let a user
        // edit another client than the one chosen.
        seed.replies["GET /system/client/1"] = {{"code", 200}, {"data", {{"id", "2"}}}};
    });
    QVERIFY(
        toolsFailed(toolsEnding([&] { return api.detail(SystemToolsKind::clients, QStringLiteral("1")); }),
                    "详情与当前记录不一致"));

    const std::size_t before = world.f.service.requestCount();
    QVERIFY(
        toolsFailed(toolsEnding([&] { return api.remove(SystemToolsKind::loginLogs, {}); }), "请选择记录"));
    QVERIFY(toolsFailed(
        toolsEnding([&] {
            return api.remove(SystemToolsKind::loginLogs, {QStringLiteral("1"), QStringLiteral("1")});
        }),
        "请选择记录"));
    // One id containing a comma is refused as such and not taken for the two ids 1 and 2.
    QVERIFY(toolsFailed(
        toolsEnding([&] { return api.remove(SystemToolsKind::loginLogs, {QStringLiteral("1,2")}); }),
        "记录身份无效"));
    QVERIFY(toolsFailed(toolsEnding([&] { return api.status(client, QStringLiteral("2")); }), "状态无效"));
    // None of the four refusals above reached the service.
    QCOMPARE(world.f.service.requestCount(), before);

    QCOMPARE(toolsEnding([&] { return api.unlock(QStringLiteral("lisi")); }), QStringLiteral("ok"));
    QCOMPARE(world.requests("GET", "/monitor/logininfor/unlock/lisi"), std::size_t(1));
    QCOMPARE(toolsEnding([&] { return api.clean(SystemToolsKind::operationLogs); }), QStringLiteral("ok"));
    QVERIFY(world.routes->seed().operationLogs.empty());
    QCOMPARE(toolsEnding([&] { return api.status(client, QStringLiteral("0")); }), QStringLiteral("ok"));
    const auto status = world.f.service.requests("PUT", "/system/client/changeStatus");
    QCOMPARE(status.size(), std::size_t(1));
    // The whole body is compared: the status call names the client by its clientId, not by the
    // record id "2" used to read it.
    QCOMPARE(status.front().body,
             std::string(R"({"clientId":"428a8310cd442757ae699df5d894f051","status":"0"})"));
    QCOMPARE(toolsEnding([&] {
                 return api.remove(SystemToolsKind::loginLogs, {QStringLiteral("1"), QStringLiteral("2")});
             }),
             QStringLiteral("ok"));
    // Of the three login logs, deleting 1 and 2 leaves one.
    QCOMPARE(world.routes->seed().loginLogs.size(), std::size_t(1));

    // A new client sends exactly its four keys; an existing one its id and client id too.
    SystemClientForm created(Json{{"clientKey", "kiosk"},
                                  {"clientSecret", "s3cret"},
                                  {"grantTypeList", Json::array({"password"})},
                                  {"deviceType", "pc"}});
    QCOMPARE(toolsEnding([&] { return api.saveClient(created); }), QStringLiteral("ok"));
    QCOMPARE(
        world.f.service.requests("POST", "/system/client").back().body,
        std::string(
            R"({"clientKey":"kiosk","clientSecret":"s3cret","grantTypeList":["password"],"deviceType":"pc"})"));
    // Starts from the values just read, as an edit does, so the id and client id come along
    // without being typed.
    SystemClientForm edited(client->values());
    // The spaces are dropped and the text becomes a number: " 3600 " is sent as 3600, which the
    // check below reads as an integer.
    edited.values()["timeout"] = " 3600 ";
    QCOMPARE(toolsEnding([&] { return api.saveClient(edited); }), QStringLiteral("ok"));
    const Json put = Json::parse(world.f.service.requests("PUT", "/system/client").back().body);
    QCOMPARE(QString::fromStdString(put.at("id").get<std::string>()), QStringLiteral("2"));
    QVERIFY(put.contains("clientId"));
    QCOMPARE(put.at("timeout").get<long long>(), 3600LL);
    // "1h" is no whole number, so the save is refused with the field's own rule.
    edited.values()["timeout"] = "1h";
    QVERIFY(toolsFailed(toolsEnding([&] { return api.saveClient(edited); }), "超时时间须为整数"));
}

// The labels listed are whole cell texts. A client's two grant types share one cell, so they form
// a single label joined by a comma.
void TestDesktopSystemToolsApi::exportsWriteLabels_data()
{
    QTest::addColumn<SystemToolsKind>("kind");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("operation logs") << SystemToolsKind::operationLogs
                                    << QStringList{QStringLiteral("修改"), QStringLiteral("成功")};
    QTest::newRow("login logs") << SystemToolsKind::loginLogs
                                << QStringList{QStringLiteral("失败"), QStringLiteral("成功"),
                                               QStringLiteral("PC")};
    QTest::newRow("clients") << SystemToolsKind::clients
                             << QStringList{QStringLiteral("密码认证,三方登录认证"), QStringLiteral("正常")};
}

// The service's workbook writes coded columns (operation type, state, device, grant types) as their
// labels, as the pages show them; it wrote the bare codes ("1", "pc", "password,social").
void TestDesktopSystemToolsApi::exportsWriteLabels()
{
    QFETCH(SystemToolsKind, kind);
    QFETCH(QStringList, labels);
    SystemToolsWorld world(kind);
    const QStringList texts = workbookTexts(toolsValue(world.api().exportList(kind, toolsQuery({}))));
    for (const QString &label : labels) {
        // The list is searched for an equal entry, so a label that is only part of a longer cell
        // does not count. On failure the message lists the texts that were found.
        QVERIFY2(texts.contains(label), qPrintable(label + QStringLiteral(" not in ") + texts.join(u'|')));
    }
}

// Follows bytes both ways: an exported workbook and a stored file come out, a new file goes in and
// is downloaded again unchanged.
void TestDesktopSystemToolsApi::exportsAndDownloads()
{
    SystemToolsWorld world(SystemToolsKind::loginLogs);
    const QByteArray workbook = toolsValue(world.api().exportList(
        SystemToolsKind::loginLogs, toolsQuery({{QStringLiteral("status"), QStringLiteral("1")}})));
    // A workbook is a zip archive, and those begin with "PK".
    QVERIFY(workbook.startsWith("PK"));
    const auto sent = world.f.service.requests("POST", "/monitor/logininfor/export");
    QCOMPARE(sent.size(), std::size_t(1));
    // Form-encoded, with the default sort and the filter but no page.
    QVERIFY(sent.front().body.find("status=1") != std::string::npos);
    QVERIFY(sent.front().body.find("orderByColumn=loginTime") != std::string::npos);
    QVERIFY(sent.front().body.find("pageNum") == std::string::npos);

    const QByteArray bytes = toolsValue(world.api().download(QStringLiteral("9001")));
    QCOMPARE(bytes, QByteArray("%PDF-1.4 合同"));
    // A blank id is refused although it is not an empty text.
    QVERIFY(
        toolsFailed(toolsEnding([&] { return world.api().download(QStringLiteral(" ")); }), "记录身份无效"));

    // An upload is stored, listed and downloads.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("验收单.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 验收");
    // Closing writes out what is still buffered, so the size taken below and the upload see the
    // whole file.
    file.close();
    UploadResult entry;
    entry.localPath = path;
    entry.name = QStringLiteral("验收单.pdf");
    entry.size = file.size();
    const QList<UploadResult> uploaded =
        toolsValue(world.repository->upload({entry}, false, [](const QList<UploadResult> &) {}));
    QCOMPARE(uploaded.size(), 1);
    QCOMPARE(uploaded.front().status, UploadStatus::success);
    const SystemToolsPage files = toolsValue(world.api().list(SystemToolsKind::files, toolsQuery({})));
    // The two files of the world's data and the one just uploaded.
    QCOMPARE(files.rows.size(), 3);
    // The id given by the upload leads back to the same bytes. If it were missing, the empty id
    // would make the download fail.
    QCOMPARE(toolsValue(world.api().download(uploaded.front().ossId.value_or(QString()))),
             QByteArray("%PDF-1.4 验收"));
    // Of another type, nothing is sent.
    entry.name = QStringLiteral("脚本.exe");
    const std::size_t before = world.f.service.requestCount();
    QVERIFY(toolsFailed(toolsEnding([&] {
                            return world.repository->upload({entry}, false,
                                                            [](const QList<UploadResult> &) {});
                        }),
                        "文件类型或大小不符合要求"));
    QCOMPARE(world.f.service.requestCount(), before);
}

// Takes rights away after the world is built, so a call has to look at them when it is made and
// not rely on what held at the start.
void TestDesktopSystemToolsApi::changedRights()
{
    SystemToolsWorld world(SystemToolsKind::operationLogs);
    // Inserted into the set of denied actions the world shares, which the next call must already
    // respect.
    world.denied->insert(SystemToolsAction::clean);
    const std::size_t before = world.f.service.requestCount();
    QVERIFY(toolsFailed(toolsEnding([&] { return world.api().clean(SystemToolsKind::operationLogs); }),
                        "当前会话或操作权限已变化"));
    // A kind that does not offer the action refuses it whatever the rights.
    QVERIFY(toolsFailed(toolsEnding([&] { return world.api().clean(SystemToolsKind::files); }),
                        "当前会话或操作权限已变化"));
    // Both cleanings were refused before sending, so no log was touched.
    QCOMPARE(world.f.service.requestCount(), before);
    // Reading is bound to the rights in the same way: the list that other tests load freely is now
    // refused with the same text.
    world.denied->insert(SystemToolsAction::read);
    QVERIFY(toolsFailed(
        toolsEnding([&] { return world.api().list(SystemToolsKind::operationLogs, toolsQuery({})); }),
        "当前会话或操作权限已变化"));
}

// The class is declared in this source file, so its moc code must be included along with the main
// function.
APP_TEST_MAIN(TestDesktopSystemToolsApi)
#include "test_desktop_system_tools_api.moc"
