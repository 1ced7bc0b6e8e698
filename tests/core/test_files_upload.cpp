/*
 * Follows an attachment from the picked file to the ids stored with a record. The first tests need
 * no service: isPending picks the entries to upload, uploadPendingAttachments passes them one by
 * one to a scripted uploader and reports the list after each success, and small helpers turn lists
 * into ids or a reason to wait. The later tests send OssUploadApi and OssResourceApi requests to
 * the service of an ApiFixture, which has to be signed in and given its routes before a call. They
 * check both what comes back and what the service received.
 */
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "core/files/upload_pending_attachments.h"
#include "service/file_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ordered = nlohmann::ordered_json;

namespace {

// The defaults describe a file just picked: pending and without an id. The size is fixed at 10,
// and the url, error text and progress keep their initial values.
UploadResult entry(const QString &path, const QString &name, std::optional<QString> ossId = std::nullopt,
                   UploadStatus status = UploadStatus::pending)
{
    UploadResult result;
    result.localPath = path;
    result.name = name;
    result.size = 10;
    result.status = status;
    result.ossId = std::move(ossId);
    return result;
}

// An uploader that answers from a script, in order, and records what it was given.
struct ScriptedUploader
{
    // Used by call number, not by entry: entries that are skipped take no reply. Past the end
    // value() gives a default OssUploadResult.
    QList<OssUploadResult> replies;
    QStringList uploaded;
    // Counts from 1, as it is compared with the length of uploaded after the name was appended.
    // None means no call fails.
    std::optional<int> failAt;

    static QCoro::Task<OssUploadResult> reply(OssUploadResult result) { co_return result; }
    // The co_return after the throw is never reached, but it makes this function a coroutine. The
    // exception is then stored in the task and comes out when it is awaited; without it the throw
    // would hit the caller at once.
    static QCoro::Task<OssUploadResult> fail()
    {
        throw ApiException(QStringLiteral("网络连接失败，请检查网络后重试"));
        co_return {};
    }

    // The returned function holds a pointer to this object, so the uploader must outlive the run.
    AttachmentUploader function()
    {
        return [this](UploadResult entry) {
            // Recorded before the outcome is chosen, so a failing upload is listed too.
            uploaded.append(entry.name);
            if (failAt && uploaded.size() == *failAt) {
                return fail();
            }
            return reply(replies.value(uploaded.size() - 1));
        };
    }
};

// An entry without an id shows as "-", while a blank id keeps its spaces, so the two stay
// distinct: an id of 1 and two missing ones give "1|-|-".
QString idsOf(const QList<UploadResult> &entries)
{
    QStringList ids;
    for (const UploadResult &e : entries) {
        ids.append(e.ossId.value_or(QStringLiteral("-")));
    }
    return ids.join(QLatin1Char('|'));
}

// Hands the exception back as a value, so a test can read both its message and its body code.
// Another type of exception becomes a marked message that includes its own text; the comparison
// then fails and shows what was thrown.
ApiException uploadFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e;
    } catch (...) {
        return ApiException(QStringLiteral("<not an ApiException: %1>").arg(failureMessage(error)));
    }
}

} // namespace

// The slots up to recordIdsAndPickedFiles work on values alone. From uploadReplies on, each test
// builds its own ApiFixture, so request counts start at zero and no routes carry over.
class TestFilesUpload final : public QObject
{
    Q_OBJECT

private slots:
    void pendingEntries_data();
    void pendingEntries();
    void notUploadedReason_data();
    void notUploadedReason();
    void uploadedListIsUntouched();
    void uploadsOneAfterAnotherInOrder();
    void missingIdEndsTheRun();
    void uploaderFailureEndsTheRun();
    void recordIdsAndPickedFiles();
    void uploadReplies_data();
    void uploadReplies();
    void uploadSendsOnlyTheFileName();
    void listByIds();
    void listByIdsEdges_data();
    void listByIdsEdges();
    void listByIdsIsBoundToTheRecordsScope();
};

void TestFilesUpload::pendingEntries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ossId");
    QTest::addColumn<UploadStatus>("status");
    QTest::addColumn<bool>("pending");
    QTest::newRow("picked") << "/tmp/a.pdf"
                            << "<none>" << UploadStatus::pending << true;
    // A failed upload is tried again on the next run.
    QTest::newRow("failed before") << "/tmp/a.pdf"
                                   << "<none>" << UploadStatus::failed << true;
    // An id of spaces counts as no id.
    QTest::newRow("blank id") << "/tmp/a.pdf"
                              << "   " << UploadStatus::pending << true;
    QTest::newRow("uploaded") << "/tmp/a.pdf"
                              << "9" << UploadStatus::success << false;
    // The path is there and the id is missing, yet the status alone keeps the file from being
    // sent.
    QTest::newRow("over limit") << "/tmp/a.pdf"
                                << "<none>" << UploadStatus::overLimit << false;
    // Without a local path there is nothing to read, so the entry can't be uploaded.
    QTest::newRow("blank path") << "  "
                                << "<none>" << UploadStatus::pending << false;
}

void TestFilesUpload::pendingEntries()
{
    QFETCH(QString, path);
    QFETCH(QString, ossId);
    QFETCH(UploadStatus, status);
    const UploadResult e =
        entry(path, QStringLiteral("a.pdf"),
              ossId == QLatin1String("<none>") ? std::nullopt : std::optional(ossId), status);
    QTEST(e.isPending(), "pending");
}

void TestFilesUpload::notUploadedReason_data()
{
    QTest::addColumn<QList<UploadResult>>("entries");
    QTest::addColumn<QString>("reason");
    // Four entries are not ready, for different reasons: failed, waiting, blank id and over the
    // limit. Only a failed one has its own text shown; the others share the text that asks the
    // user to wait.
    UploadResult failed =
        entry(QStringLiteral("/tmp/b.pdf"), QStringLiteral("b.pdf"), std::nullopt, UploadStatus::failed);
    failed.errorText = QStringLiteral("存储服务不可用");
    // Same failure with an error text of spaces, which counts as no text and gives the general
    // message.
    UploadResult failedWithoutText = failed;
    failedWithoutText.errorText = QStringLiteral("  ");
    const UploadResult uploaded = entry(QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf"),
                                        QStringLiteral("9"), UploadStatus::success);
    const UploadResult waiting = entry(QStringLiteral("/tmp/c.pdf"), QStringLiteral("c.pdf"));
    // The status says success but the id is blank. The id decides, because it is what the record
    // stores.
    const UploadResult blankId = entry(QStringLiteral("/tmp/d.pdf"), QStringLiteral("d.pdf"),
                                       QStringLiteral(" "), UploadStatus::success);
    // Such an entry is not pending and is never sent, yet it still holds the list back.
    const UploadResult overLimit =
        entry(QStringLiteral("/tmp/e.pdf"), QStringLiteral("e.pdf"), std::nullopt, UploadStatus::overLimit);
    QTest::newRow("none") << QList<UploadResult>{} << "<none>";
    QTest::newRow("all uploaded") << QList{uploaded} << "<none>";
    QTest::newRow("one to upload") << QList{uploaded, waiting} << "请等待附件上传完成";
    QTest::newRow("uploaded without an id") << QList{blankId} << "请等待附件上传完成";
    QTest::newRow("over the limit") << QList{overLimit} << "请等待附件上传完成";
    // A failure is named wherever it stands, ahead of a row still to upload.
    QTest::newRow("failed") << QList{waiting, failed} << "存储服务不可用";
    QTest::newRow("failed without a text") << QList{failedWithoutText} << "附件上传失败";
}

void TestFilesUpload::notUploadedReason()
{
    QFETCH(QList<UploadResult>, entries);
    QFETCH(QString, reason);
    QCOMPARE(attachmentsNotUploadedReason(entries).value_or(QStringLiteral("<none>")), reason);
}

void TestFilesUpload::uploadedListIsUntouched()
{
    // Each entry is left out on its own ground: the first has an id although its status is still
    // pending, the second has an id and no path, and the third is over the limit.
    const QList<UploadResult> entries{
        entry(QStringLiteral("/a"), QStringLiteral("a"), QStringLiteral("1")),
        entry(QString(), QStringLiteral("b"), QStringLiteral("2")),
        entry(QStringLiteral("/c"), QStringLiteral("c"), std::nullopt, UploadStatus::overLimit)};
    ScriptedUploader uploader;
    int changes = 0;
    const auto outcome = awaitOutcome(uploadPendingAttachments(
        entries, uploader.function(), [&changes](const QList<UploadResult> &) { ++changes; }));
    QCOMPARE(outcome.value, std::optional(entries));
    // With nothing to upload, neither the uploader nor the change callback may be called.
    QVERIFY(uploader.uploaded.isEmpty());
    QCOMPARE(changes, 0);
}

void TestFilesUpload::uploadsOneAfterAnotherInOrder()
{
    UploadResult first = entry(QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf"));
    // Leftovers of an earlier try. The reply for this entry has no url and no name, so these two
    // values show what a successful upload leaves alone.
    first.errorText = QStringLiteral("上次上传失败");
    first.url = QStringLiteral("old-url");
    const QList<UploadResult> entries{
        first, entry(QStringLiteral("/tmp/b"), QStringLiteral("b"), QStringLiteral("7")),
        entry(QStringLiteral("/tmp/c.png"), QStringLiteral("c.png"), QStringLiteral("  "))};
    ScriptedUploader uploader;
    // Two replies for three entries, because "b" already has the id 7 and is skipped. The spaces
    // around the values have to be trimmed off.
    uploader.replies = {
        {QStringLiteral(" 101 "), QString(), QString()},
        {QStringLiteral("102"), QStringLiteral(" https://oss/c "), QStringLiteral(" 图.png ")}};
    // Keeps a copy of each reported list, so the state after the first upload can still be checked
    // once the second is done.
    QList<QList<UploadResult>> reports;
    const auto outcome = awaitOutcome(uploadPendingAttachments(
        entries, uploader.function(), [&reports](const QList<UploadResult> &list) { reports.append(list); }));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(uploader.uploaded, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("c.png")}));
    QCOMPARE(reports.size(), 2);
    // The first report comes before the second upload: the last entry still has its blank id,
    // while 101 is already in place.
    QCOMPARE(idsOf(reports[0]), QStringLiteral("101|7|  "));
    QCOMPARE(idsOf(reports[1]), QStringLiteral("101|7|102"));
    QCOMPARE(idsOf(*outcome.value), QStringLiteral("101|7|102"));

    const UploadResult &a = outcome.value->at(0);
    QCOMPARE(a.name, QStringLiteral("a.pdf"));
    // An empty url or name in the reply does not overwrite the entry's own. The old error text
    // stays as well, even though the status is now success.
    QCOMPARE(a.url, std::optional<QString>(QStringLiteral("old-url")));
    QCOMPARE(a.errorText, std::optional<QString>(QStringLiteral("上次上传失败")));
    QCOMPARE(a.status, UploadStatus::success);
    QCOMPARE(a.progress, 1.0);
    QCOMPARE(a.localPath, QStringLiteral("/tmp/a.pdf"));
    // Here the reply has a name and a url, and both replace the entry's after trimming.
    const UploadResult &c = outcome.value->at(2);
    QCOMPARE(c.name, QStringLiteral("图.png"));
    QCOMPARE(c.url, std::optional<QString>(QStringLiteral("https://oss/c")));
    // The run works on its own copy; the list passed in keeps its old status, so a caller has to
    // take the new one from the reports or the result.
    QCOMPARE(entries.at(0).status, UploadStatus::pending);
}

void TestFilesUpload::missingIdEndsTheRun()
{
    const QList<UploadResult> entries{entry(QStringLiteral("/a"), QStringLiteral("a")),
                                      entry(QStringLiteral("/b"), QStringLiteral("b")),
                                      entry(QStringLiteral("/c"), QStringLiteral("c"))};
    ScriptedUploader uploader;
    // The second id is blank after trimming, which ends the run as an error before the third entry
    // is sent.
    uploader.replies = {{QStringLiteral("1"), {}, {}}, {QStringLiteral("  "), {}, {}}};
    QList<QList<UploadResult>> reports;
    const auto outcome = awaitOutcome(uploadPendingAttachments(
        entries, uploader.function(), [&reports](const QList<UploadResult> &list) { reports.append(list); }));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("附件上传返回缺少文件 ID"));
    QCOMPARE(uploader.uploaded, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Only the first upload was reported. As the outcome then holds an error and no list, this
    // report is the caller's only way to keep the id 1 and not send that file again.
    QCOMPARE(reports.size(), 1);
    QCOMPARE(idsOf(reports[0]), QStringLiteral("1|-|-"));
}

void TestFilesUpload::uploaderFailureEndsTheRun()
{
    const QList<UploadResult> entries{entry(QStringLiteral("/a"), QStringLiteral("a")),
                                      entry(QStringLiteral("/b"), QStringLiteral("b"))};
    ScriptedUploader uploader;
    // The very first call throws. Its message reaches the caller unchanged, the second entry is
    // not tried, and no change is reported.
    uploader.failAt = 1;
    int changes = 0;
    const auto outcome = awaitOutcome(uploadPendingAttachments(
        entries, uploader.function(), [&changes](const QList<UploadResult> &) { ++changes; }));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("网络连接失败，请检查网络后重试"));
    QCOMPARE(uploader.uploaded, QStringList{QStringLiteral("a")});
    QCOMPARE(changes, 0);
}

void TestFilesUpload::recordIdsAndPickedFiles()
{
    // Without a single usable id the result is no value, not an empty text.
    QCOMPARE(uploadedAttachmentIds({}), std::nullopt);
    QCOMPARE(uploadedAttachmentIds({entry(QStringLiteral("/a"), QStringLiteral("a"))}), std::nullopt);
    // Ids are trimmed, blank ones left out and the rest joined in list order: " 1 ", " " and "3"
    // give "1,3".
    QCOMPARE(uploadedAttachmentIds({entry(QString(), QStringLiteral("a"), QStringLiteral(" 1 ")),
                                    entry(QString(), QStringLiteral("b"), QStringLiteral(" ")),
                                    entry(QString(), QStringLiteral("c"), QStringLiteral("3"))}),
             std::optional<QString>(QStringLiteral("1,3")));

    // A picked file within the limit starts as pending, ready for the next run.
    const UploadResult ready =
        uploadResultFromPickedFile({QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf"), 5,
                                    DesktopPickedFileStatus::ready, std::nullopt});
    QCOMPARE(ready.status, UploadStatus::pending);
    QVERIFY(ready.isPending());
    // A file that is too large stays in the list with its size and its error text, so it can be
    // shown, but it will not be uploaded.
    const UploadResult big = uploadResultFromPickedFile(
        {QStringLiteral("/tmp/b.zip"), QStringLiteral("b.zip"), 99, DesktopPickedFileStatus::overLimit,
         QStringLiteral("文件大小超过 20MB 限制")});
    QCOMPARE(big.status, UploadStatus::overLimit);
    QCOMPARE(big.errorText, std::optional<QString>(QStringLiteral("文件大小超过 20MB 限制")));
    QCOMPARE(big.size, qint64(99));
    QVERIFY(!big.isPending());
    // Turning a status into its name and back must give the same status.
    QCOMPARE(uploadStatusFromName(uploadStatusName(UploadStatus::overLimit)),
             std::optional(UploadStatus::overLimit));
}

void TestFilesUpload::uploadReplies_data()
{
    // The enum travels as an int and is cast back in the test. A text in the failure column
    // selects the failure branch there, which leaves the ossId and url columns unread.
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("ossId");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("failure");
    // An address the service serves itself: its download route ("/…" is read after its base address).
    QTest::newRow("object") << int(FileSeed::UploadReply::Object) << "1790000000000000001"
                            << "/resource/oss/download/1790000000000000001"
                            << "";
    QTest::newRow("file id") << int(FileSeed::UploadReply::FileIdOnly) << "1790000000000000001"
                             << "/resource/oss/download/1790000000000000001"
                             << "";
    // A reply that is only an id gives that id as the url too. It has no leading slash, so the
    // test compares it as it is, without the base address.
    QTest::newRow("bare id") << int(FileSeed::UploadReply::BareId) << "1790000000000000001"
                             << "1790000000000000001"
                             << "";
    QTest::newRow("refused") << int(FileSeed::UploadReply::Refused) << ""
                             << ""
                             << "存储空间不足";
}

void TestFilesUpload::uploadReplies()
{
    QFETCH(int, reply);
    QFETCH(QString, failure);
    ApiFixture f;
    QVERIFY(f.signIn());
    FileSeed seed;
    seed.uploadReply = FileSeed::UploadReply(reply);
    // The reply kind has to be in the seed before the routes are installed from it.
    installFileRoutes(f.service, seed);
    QTemporaryDir dir;
    const QString path = writeTestFile(dir.path(), QStringLiteral("a.pdf"), "%PDF-1.4");
    QVERIFY(!path.isEmpty());

    const OssUploadApi api(*f.client);
    // The file on disk is "a.pdf" and the name passed is another, so the check of fileName below
    // shows which of the two was used.
    const auto outcome = awaitOutcome(api.upload(path, QStringLiteral("报告.pdf")));
    if (!failure.isEmpty()) {
        QCOMPARE(uploadFailure(outcome.error).message(), failure);
        // The refusal is carried in the body of the reply, so its code is read with bodyCode.
        QCOMPARE(uploadFailure(outcome.error).bodyCode(), std::optional<int>(500));
        return;
    }
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QTEST(outcome.value->ossId, "ossId");
    QFETCH(QString, url);
    // A url with a leading slash is expected with the service's base address in front; one without
    // is expected unchanged.
    QCOMPARE(outcome.value->url,
             url.startsWith(u'/') ? QString::fromStdString(f.service.baseAddress()) + url : url);
    QCOMPARE(outcome.value->fileName, QStringLiteral("报告.pdf"));
}

void TestFilesUpload::uploadSendsOnlyTheFileName()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    // The routes are kept, as their reply is changed halfway through and the uploads they recorded
    // are read back.
    auto routes = installFileRoutes(f.service);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty. The comparison with the received content needs it for the same reason.
    file.write(QByteArray("\x00\xff\x10", 3));
    // Closing flushes the bytes; the upload opens the file by its path and could otherwise find it
    // empty.
    file.close();

    const OssUploadApi api(*f.client);
    // The name passed may be a whole path in Windows or Unix style. Only its last part may reach
    // the service, so the user's folders are not sent along; the space in the second name stays.
    QVERIFY(awaitOutcome(api.upload(path, QStringLiteral("C:\\Users\\张三\\Desktop\\合同.pdf"))).value);
    QVERIFY(awaitOutcome(api.upload(path, QStringLiteral("/home/zhang/合同 2.pdf"))).value);
    const auto uploads = routes->uploads();
    QCOMPARE(uploads.size(), std::size_t(2));
    QCOMPARE(uploads[0].fileName, std::string("合同.pdf"));
    QCOMPARE(uploads[1].fileName, std::string("合同 2.pdf"));
    QCOMPARE(uploads[0].content, std::string("\x00\xff\x10", 3));
    const auto requests = f.service.requests("POST", "/resource/oss/upload");
    // The upload must carry the token of the signed-in session.
    QCOMPARE(requests.front().header("Authorization").value_or(""), std::string("Bearer access-1"));

    // No id at all in the reply: the API hands back an empty id, which the uploader refuses.
    routes->change([](FileSeed &seed) { seed.uploadReply = FileSeed::UploadReply::MissingId; });
    const auto missing = awaitOutcome(api.upload(path, QStringLiteral("a.pdf")));
    QVERIFY2(missing.value, qPrintable(failureMessage(missing.error)));
    QCOMPARE(missing.value->ossId, QString());
}

void TestFilesUpload::listByIds()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    FileSeed seed;
    // The ids are asked for in the opposite order below, which shows that the result follows the
    // request.
    seed.files = {{"1790000000000000001", "合同.pdf", "application/pdf", "0123456789"},
                  {"42", "图.png", "image/png", "x"}};
    installFileRoutes(f.service, seed);
    const OssResourceApi api(*f.client);
    // The text is split at the commas, each id trimmed and empty parts dropped, so the request
    // ends in "42,1790000000000000001".
    const auto outcome = awaitOutcome(api.listByIds(QStringLiteral(" 42, ,1790000000000000001 ,")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(outcome.value->size(), 2);
    const UploadResult &first = outcome.value->at(0);
    QCOMPARE(first.ossId, std::optional<QString>(QStringLiteral("42")));
    QCOMPARE(first.name, QStringLiteral("图.png"));
    // The size is that of the seeded content, "x", which is one byte.
    QCOMPARE(first.size, qint64(1));
    QCOMPARE(first.status, UploadStatus::success);
    // Files known to the service have no local path, and the progress stays at zero although the
    // status is success.
    QCOMPARE(first.localPath, QString());
    QCOMPARE(first.progress, 0.0);
    QCOMPARE(outcome.value->at(1).ossId, std::optional<QString>(QStringLiteral("1790000000000000001")));
    QCOMPARE(outcome.value->at(1).url,
             std::optional<QString>(QString::fromStdString(f.service.baseAddress() +
                                                           "/resource/oss/download/1790000000000000001")));
    QCOMPARE(f.service.requests().front().target,
             std::string("/resource/oss/listByIds/42,1790000000000000001"));

    // The slashes inside an id are sent as %2F, so the id stays one part of the path and can't
    // lead to another route. The commas between ids are not encoded.
    QVERIFY(awaitOutcome(api.listByIds(QStringLiteral("1/../x"))).value);
    QCOMPARE(f.service.requests().back().target, std::string("/resource/oss/listByIds/1%2F..%2Fx"));
    // Taken before the blank call, because no ids must give an empty list without any request.
    const std::size_t sent = f.service.requestCount();
    const auto blank = awaitOutcome(api.listByIds(QStringLiteral("  ")));
    // The fallback list has one entry, so a call that failed and has no value gives 1 here and
    // doesn't pass for an empty list.
    QCOMPARE(blank.value.value_or(QList<UploadResult>{entry({}, {})}).size(), 0);
    QCOMPARE(f.service.requestCount(), sent);
}

void TestFilesUpload::listByIdsEdges_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("failure");
    // The first entry has only "id", which stands in for ossId; its missing name becomes "附件" and
    // its size, 12.5, is no whole number and becomes 0. The second gives its size as text, read as
    // 30. The last two are not objects and are skipped.
    QTest::newRow("fallback names and sizes")
        << R"({"code":200,"data":[{"id":5,"fileSize":12.5},{"ossId":"6","fileName":"b.txt","fileSize":"30"},"x",7]})"
        << "5:附件:0:-|6:b.txt:30:-"
        << "";
    // Data that is not a list counts as no attachments, not as a failure.
    QTest::newRow("data not a list") << R"({"code":200,"data":{"ossId":1}})"
                                     << ""
                                     << "";
    // Without a message from the service, the call uses a text of its own.
    QTest::newRow("refused, no message") << R"({"code":500})"
                                         << ""
                                         << "获取附件信息失败";
    QTest::newRow("refused") << R"({"code":500,"msg":"无权访问"})"
                             << ""
                             << "无权访问";
}

void TestFilesUpload::listByIdsEdges()
{
    QFETCH(QString, body);
    QFETCH(QString, failure);
    ApiFixture f;
    QVERIFY(f.signIn());
    // The handler keeps its own copy of the body and answers with it whatever ids are asked for,
    // so the rows control the reply alone.
    f.service.on("GET", "/resource/oss/listByIds/*", [body](const ServiceRequest &) -> ServiceReply {
        return ordered::parse(body.toStdString());
    });
    // The temporary API object lives until the end of this full expression, so it is still there
    // while the request is awaited.
    const auto outcome = awaitOutcome(OssResourceApi(*f.client).listByIds(QStringLiteral("5,6")));
    if (!failure.isEmpty()) {
        QCOMPARE(uploadFailure(outcome.error).message(), failure);
        return;
    }
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QStringList texts;
    for (const UploadResult &e : *outcome.value) {
        // One line per entry as id:name:size:url, with "-" for a url that isn't set; this is the
        // form the entries column is written in.
        texts.append(
            QStringLiteral("%1:%2:%3:%4")
                .arg(e.ossId.value_or(QString()), e.name, QString::number(e.size), e.url.value_or("-")));
    }
    QTEST(texts.join(QLatin1Char('|')), "entries");
}

void TestFilesUpload::listByIdsIsBoundToTheRecordsScope()
{
    ApiFixture f;
    QVERIFY(f.signIn());
    installFileRoutes(f.service);
    // Taken before the second sign-in, so it belongs to the session that sign-in replaces. The
    // order matters: a scope taken afterwards would be current and the request would go out.
    const auto opened = f.scope();
    QVERIFY(f.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    const auto outcome = awaitOutcome(OssResourceApi(*f.client).listByIds(QStringLiteral("1"), opened));
    QCOMPARE(uploadFailure(outcome.error).message(), QStringLiteral("请求已取消"));
    // The call is refused before anything is sent, so data of the old scope is never asked for
    // with the new session's token.
    QCOMPARE(f.service.requestCount(), std::size_t(0));
}

APP_TEST_MAIN(TestFilesUpload)
#include "test_files_upload.moc"
