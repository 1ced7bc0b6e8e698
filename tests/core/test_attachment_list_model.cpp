/*
 * Drives AttachmentListModel through adding, picking, uploading, failing, retrying, removing and
 * saving, against a local service. A test usually builds a model around an uploader function that
 * makes the real upload call, with faults set on the service or a delayed exception where a
 * failure is wanted. Uploads are coroutines, so tests check the rows right after a call, then let
 * the event loop turn through waitUntil() or awaitOutcome() and compare rows, signals and the
 * uploads the service recorded. The later tests set oneRunAtATime, where files go up one after
 * another as a single run.
 */
#include "core/errors.h"
#include "core/files/desktop_file_choosers.h"
#include "core/files/oss_upload_api.h"
#include "core/forms/attachment_list_model.h"
#include "platform/file_dialogs.h"
#include "service/file_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The entry is taken by value so that the coroutine frame owns it across the suspension. The
// client is only borrowed and must outlive the upload; the fixture owns it.
QCoro::Task<OssUploadResult> uploadThrough(ApiClient *client, UploadResult entry)
{
    const OssUploadApi api(*client);
    co_return co_await api.upload(entry.localPath.trimmed(), entry.name);
}

QCoro::Task<OssUploadResult> failAfterAMoment()
{
    // Suspending first makes the exception arrive through the event loop, after add() has
    // returned, which leaves the test time to remove the row.
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    throw ApiException(QStringLiteral("存储空间不足"));
}

// Builds a pick already marked as over the limit: 25 MiB against the 20MB named in its text. No
// file is written, since such rows are not uploaded. That lets limit() fill lists without sending
// anything.
DesktopPickedLocalFile oversize(const QString &name)
{
    return {QStringLiteral("/tmp/") + name, name, 25 * 1024 * 1024, DesktopPickedFileStatus::overLimit,
            QStringLiteral("文件大小超过 20MB 限制")};
}

// Lists the shown texts in row order, so one comparison covers both the states and the order of a
// whole list.
QStringList statusTexts(const AttachmentListModel &model)
{
    QStringList texts;
    for (const AttachmentRow &row : model.rows()) {
        texts.append(AttachmentListModel::statusText(row));
    }
    return texts;
}

} // namespace

// The attachment list of a small form, uploading to the local service's object storage.
class TestAttachmentListModel final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addUploadsReadyFilesOnly();
    void limit_data();
    void limit();
    void failedUploadRetries();
    void removeAndReplace();
    void uploadAtSave();
    void statusText_data();
    void statusText();
    void oneRunPick_data();
    void oneRunPick();
    void oneRunStopsAtTheFirstFailure_data();
    void oneRunStopsAtTheFirstFailure();
    void oneRunRefusesChangesWhileASaveRuns();
    void oneRunTakesChangesWhileItUploads();
    void aRowRemovedWhileItGoesUpLeavesNoTrace();
    void storedRowsAreRemovedOneByOne();

private:
    AttachmentUploader uploader();
    // The real upload, with the service failing the call numbered `failAt` (from 1; 0 for none).
    AttachmentUploader failingUploader(int failAt);
    DesktopFileChooser chooser(QList<DesktopSystemFile> files, std::shared_ptr<int> openings);
    DesktopSystemFile systemFile(const QString &name);
    DesktopPickedLocalFile readyFile(const QString &name);
    // The real upload, but the file of that name fails a moment after it was sent.
    AttachmentUploader failingLater(const QString &name);

    // Owns the client and the service. The uploaders hold raw pointers into it, so it has to stay
    // alive while a model may still upload.
    std::unique_ptr<ApiFixture> m_fixture;
    // State shared with the installed file routes; uploads() tells which files reached the service
    // and in what order.
    std::shared_ptr<FileRoutesState> m_files;
    // Holds the files written by readyFile(). The directory is deleted when init() puts a new one
    // here or when the test object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAttachmentListModel::init()
{
    m_fixture = std::make_unique<ApiFixture>();
    m_files = installFileRoutes(m_fixture->service);
    // A failed check in init() makes QtTest skip the test itself, so no test runs without a
    // signed-in client.
    QVERIFY(m_fixture->signIn());
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestAttachmentListModel::cleanup()
{
    // The models are locals of the test slots, so they are already destroyed when the client and
    // the service go.
    m_fixture.reset();
}

AttachmentUploader TestAttachmentListModel::uploader()
{
    ApiClient *client = m_fixture->client.get();
    return [client](UploadResult entry) { return uploadThrough(client, std::move(entry)); };
}

AttachmentUploader TestAttachmentListModel::failingUploader(int failAt)
{
    ApiClient *client = m_fixture->client.get();
    LocalService *service = &m_fixture->service;
    // Kept behind a shared pointer so that copies of the uploader go on with one count.
    auto calls = std::make_shared<int>(0);
    return [client, service, calls, failAt](UploadResult entry) {
        // The count is raised before the comparison, so the first call is number 1 and a failAt of
        // 0 never matches. With failAt 2 the first file goes through and the second meets the
        // fault. The count then moves past 2, so a later retry succeeds.
        if (++*calls == failAt) {
            service->fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储空间不足"));
        }
        return uploadThrough(client, std::move(entry));
    };
}

AttachmentUploader TestAttachmentListModel::failingLater(const QString &name)
{
    ApiClient *client = m_fixture->client.get();
    return [client, name](UploadResult entry) {
        // The failure is tied to the name, not to the order of calls, so removing or adding other
        // rows does not move it.
        return entry.name == name ? failAfterAMoment() : uploadThrough(client, std::move(entry));
    };
}

DesktopSystemFile TestAttachmentListModel::systemFile(const QString &name)
{
    // Writes the file through readyFile() and keeps only path, name and size; a file from the
    // system dialog carries no status yet.
    const DesktopPickedLocalFile file = readyFile(name);
    return {file.path, file.name, file.size};
}

// Takes the place of the system file dialog: it answers with the given files and counts in
// openings how often it was asked.
DesktopFileChooser TestAttachmentListModel::chooser(QList<DesktopSystemFile> files,
                                                    std::shared_ptr<int> openings)
{
    return
        [files, openings](DesktopFileChooserRequest) -> QCoro::Task<std::optional<QList<DesktopSystemFile>>> {
            // Captures of a lambda coroutine live in the lambda object, not in the coroutine
            // frame. Both are used here before any suspension; a co_await placed ahead of them
            // would need that object to stay alive.
            ++*openings;
            co_return files;
        };
}

DesktopPickedLocalFile TestAttachmentListModel::readyFile(const QString &name)
{
    // The same name gives the same path within a test, and the path becomes the row's id, so
    // picking a name twice produces equal ids.
    const QString path = m_dir->filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("content");
    // The size 7 is the length of "content" written above; change both together.
    return {path, name, 7, DesktopPickedFileStatus::ready, std::nullopt};
}

void TestAttachmentListModel::addUploadsReadyFilesOnly()
{
    AttachmentListModel model(uploader());
    QSignalSpy changes(&model, &ChangeNotifier::changed);
    const DesktopPickedLocalFile ready = readyFile(QStringLiteral("合同.pdf"));
    // No message comes back although one file is too large: the message is about the number of
    // files. The oversize file still becomes a row and carries its own error text.
    QCOMPARE(model.add({ready, oversize(QStringLiteral("big.zip"))}), std::nullopt);
    QCOMPARE(statusTexts(model),
             (QStringList{QStringLiteral("上传中"), QStringLiteral("文件大小超过 20MB 限制")}));
    // The local path serves as the row's id and stays so after the upload, when the storage id is
    // kept apart in ossId. Callers can go on using an id they took earlier.
    QCOMPARE(model.rows().at(0).id, ready.path);
    QVERIFY(!model.allReady());
    QVERIFY(waitUntil([&] { return model.rows().at(0).status == UploadStatus::success; }));
    const AttachmentRow &uploaded = model.rows().at(0);
    QCOMPARE(uploaded.id, ready.path);
    QCOMPARE(uploaded.ossId, std::optional<QString>(QStringLiteral("1790000000000000001")));
    QCOMPARE(uploaded.progress, 1.0);
    QVERIFY(uploaded.isReady());
    QCOMPARE(statusTexts(model),
             (QStringList{QStringLiteral("上传成功"), QStringLiteral("文件大小超过 20MB 限制")}));
    QCOMPARE(m_files->uploads().size(), 1u);
    QCOMPARE(m_files->uploads().front().fileName, std::string("合同.pdf"));
    // A lower bound, so that additional notices during an upload do not break the test.
    QVERIFY(changes.count() >= 3);
    // One oversize row is enough to keep the list from being ready, even with everything else
    // uploaded. Removing it, without another upload, makes the list ready.
    QVERIFY(!model.allReady());
    model.remove(model.rows().at(1).id);
    QVERIFY(model.allReady());
}

void TestAttachmentListModel::limit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("message");
    QTest::newRow("room for all") << 5 << 0 << 3 << 3 << "";
    QTest::newRow("fills up exactly") << 5 << 2 << 3 << 5 << "";
    // Room is left for 5 - 3 = 2 files, so the first two of the four picked are kept and the list
    // ends at 5. In the next row the room is 2 - 2 = 0.
    QTest::newRow("keeps the first") << 5 << 3 << 4 << 5 << "最多上传 5 个附件，已保留前 2 个文件";
    QTest::newRow("already full") << 2 << 2 << 1 << 2 << "最多上传 2 个附件，已保留前 0 个文件";
}

void TestAttachmentListModel::limit()
{
    QFETCH(int, limit);
    QFETCH(int, before);
    QFETCH(int, picked);
    AttachmentListModel model(uploader(), limit);
    QList<DesktopPickedLocalFile> first;
    for (int i = 0; i < before; ++i) {
        // Oversize rows take up places like any others, but send nothing, as the final check for
        // zero uploads confirms.
        first.append(oversize(QStringLiteral("a%1").arg(i)));
    }
    if (!first.isEmpty()) {
        QCOMPARE(model.add(first), std::nullopt);
    }
    QList<DesktopPickedLocalFile> more;
    for (int i = 0; i < picked; ++i) {
        more.append(oversize(QStringLiteral("b%1").arg(i)));
    }
    const std::optional<QString> message = model.add(more);
    // QTEST compares with the column of that name in the current row, which is why "message" and
    // "after" are not fetched above.
    QTEST(message.value_or(QString()), "message");
    QTEST(int(model.rows().size()), "after");
    QCOMPARE(model.isFull(), model.rows().size() >= limit);
    QCOMPARE(model.fullMessage(), QStringLiteral("最多上传 %1 个附件").arg(limit));
    QCOMPARE(m_files->uploads().size(), 0u);
}

void TestAttachmentListModel::failedUploadRetries()
{
    // The fault is spent on one request. That is enough to fail both rows, because the second is
    // not sent after the first fails, and it leaves the service working for the retry below.
    m_fixture->service.fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储空间不足"));
    AttachmentListModel model(uploader());
    model.add({readyFile(QStringLiteral("a.pdf")), readyFile(QStringLiteral("b.pdf"))});
    QVERIFY(waitUntil([&] { return model.rows().at(0).status == UploadStatus::failed; }));
    // The run ends at the first failure: the row after it is failed with the same text.
    for (const AttachmentRow &row : model.rows()) {
        QCOMPARE(row.status, UploadStatus::failed);
        QCOMPARE(row.errorText, std::optional<QString>(QStringLiteral("存储空间不足")));
        QCOMPARE(row.progress, 0.0);
    }
    QCOMPARE(statusTexts(model), (QStringList{QStringLiteral("上传失败"), QStringLiteral("上传失败")}));
    // Without oneRunAtATime a retry concerns the given row alone: b.pdf goes up while a.pdf stays
    // failed. Compare oneRunStopsAtTheFirstFailure(), where one retry takes up all the rows left.
    model.retry(model.rows().at(1).id);
    QCOMPARE(AttachmentListModel::statusText(model.rows().at(1)), QStringLiteral("上传中"));
    QVERIFY(waitUntil([&] { return model.rows().at(1).status == UploadStatus::success; }));
    QCOMPARE(model.rows().at(0).status, UploadStatus::failed);
    QCOMPARE(m_files->uploads().size(), 1u);
    QCOMPARE(m_files->uploads().front().fileName, std::string("b.pdf"));
    // A row that is not pending or failed is not uploaded again.
    model.retry(model.rows().at(1).id);
    model.retry(QStringLiteral("no such row"));
    // Gives an unwanted upload time to reach the service; checking at once would pass even if one
    // had been started.
    QTest::qWait(50);
    QCOMPARE(m_files->uploads().size(), 1u);
}

void TestAttachmentListModel::uploadAtSave()
{
    AttachmentListModel model(uploader());
    model.setUploadPolicy(AttachmentUploadPolicy::atSave);
    const DesktopPickedLocalFile ready = readyFile(QStringLiteral("发票.pdf"));
    QCOMPARE(model.add({ready}), std::nullopt);
    // Added rows wait for the save.
    QTest::qWait(50);
    QCOMPARE(statusTexts(model), QStringList{QStringLiteral("待上传")});
    QCOMPARE(m_files->uploads().size(), 0u);
    // Only uploaded rows have a storage id to hand over, so a form reading the ids before
    // uploadPending() would miss the waiting files.
    QVERIFY(model.ossIds().isEmpty());
    // awaitOutcome() hands back an exception as a value in error, so success and failure can both
    // be checked without a try block.
    const auto uploaded = awaitOutcome(model.uploadPending());
    QVERIFY(!uploaded.error);
    QCOMPARE(statusTexts(model), QStringList{QStringLiteral("上传成功")});
    QCOMPARE(model.ossIds(), QStringList{QStringLiteral("1790000000000000001")});
    QVERIFY(!model.isUploading());
    // Nothing is left to upload: a second save sends nothing again.
    QVERIFY(!awaitOutcome(model.uploadPending()).error);
    QCOMPARE(m_files->uploads().size(), 1u);

    // A failed upload marks its rows failed and fails the save.
    m_fixture->service.fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储空间不足"));
    model.add({readyFile(QStringLiteral("合同.pdf"))});
    // The failure reaches two places: the awaiting caller gets the exception, so a save can stop,
    // and the row is marked failed. The row uploaded earlier keeps its state.
    const auto refused = awaitOutcome(model.uploadPending());
    QVERIFY(refused.error);
    QCOMPARE(failureFormMessage(refused.error), QStringLiteral("存储空间不足"));
    QCOMPARE(statusTexts(model), (QStringList{QStringLiteral("上传成功"), QStringLiteral("上传失败")}));
    QVERIFY(!model.isUploading());
}

void TestAttachmentListModel::removeAndReplace()
{
    AttachmentListModel model(uploader());
    UploadResult stored;
    stored.name = QStringLiteral("合同.pdf");
    stored.ossId = QStringLiteral("f1");
    stored.status = UploadStatus::success;
    QSignalSpy changes(&model, &ChangeNotifier::changed);
    // Replacing all rows gives one notice. remove() notifies only when it finds a row, so the
    // count reads 1, still 1 after the unknown id, then 2.
    model.setRows(attachmentRowsOf({stored}));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.rows().first().id, QStringLiteral("f1"));
    QVERIFY(model.allReady());
    model.remove(QStringLiteral("other"));
    QCOMPARE(changes.count(), 1);
    model.remove(QStringLiteral("f1"));
    QCOMPARE(changes.count(), 2);
    QVERIFY(model.rows().isEmpty());
}

void TestAttachmentListModel::statusText_data()
{
    QTest::addColumn<UploadStatus>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("pending") << UploadStatus::pending << ""
                             << "待上传";
    QTest::newRow("uploading") << UploadStatus::uploading << ""
                               << "上传中";
    QTest::newRow("success") << UploadStatus::success << ""
                             << "上传成功";
    // A failed row shows the fixed text and leaves its message out, while an over-limit row shows
    // the message itself and needs a fallback when there is none.
    QTest::newRow("failed") << UploadStatus::failed << "网络异常"
                            << "上传失败";
    QTest::newRow("over limit") << UploadStatus::overLimit << "文件大小超过 1MB 限制"
                                << "文件大小超过 1MB 限制";
    QTest::newRow("over limit without message") << UploadStatus::overLimit << ""
                                                << "文件超过 20MB 限制";
}

void TestAttachmentListModel::statusText()
{
    QFETCH(UploadStatus, status);
    QFETCH(QString, message);
    AttachmentRow row;
    row.status = status;
    // An empty column leaves errorText unset, which is the case "over limit without message" is
    // after.
    if (!message.isEmpty()) {
        row.errorText = message;
    }
    QTEST(AttachmentListModel::statusText(row), "text");
}

void TestAttachmentListModel::oneRunPick_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("limitText");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("failure");
    // A limit of 0 stands for a list without a limit.
    QTest::newRow("no limit takes every file") << 0 << "" << 6 << 3 << 9 << ""
                                               << "";
    // Room is 5 - 3 = 2, so two of the four files go up. A configured limitText replaces the whole
    // default message, including the count of files kept.
    QTest::newRow("limit text when files are left out")
        << 5 << "最多上传 5 个附件" << 3 << 4 << 5 << "最多上传 5 个附件"
        << "";
    // With no room at all the text arrives through failed() and not as the notice of a started
    // run.
    QTest::newRow("limit text on a full list") << 5 << "最多上传 5 个附件" << 5 << 1 << 5 << ""
                                               << "最多上传 5 个附件";
    QTest::newRow("default text on a full list") << 2 << "" << 2 << 1 << 2 << ""
                                                 << "最多上传 2 个附件";
    QTest::newRow("default text when files are left out")
        << 3 << "" << 1 << 3 << 3 << "最多上传 3 个附件，已保留前 2 个文件"
        << "";
}

void TestAttachmentListModel::oneRunPick()
{
    QFETCH(int, limit);
    QFETCH(QString, limitText);
    QFETCH(int, before);
    QFETCH(int, picked);
    QFETCH(int, after);
    AttachmentListOptions options;
    options.limit = limit > 0 ? std::optional<int>(limit) : std::nullopt;
    if (!limitText.isEmpty()) {
        options.limitText = limitText;
    }
    options.oneRunAtATime = true;
    AttachmentListModel model(uploader(), options);
    QList<AttachmentRow> stored;
    for (int i = 0; i < before; ++i) {
        AttachmentRow row;
        row.id = QStringLiteral("stored-%1").arg(i);
        // The stored rows count towards the limit but are already uploaded, so the service should
        // see just after - before files.
        row.ossId = row.id;
        row.name = row.id + QStringLiteral(".pdf");
        row.status = UploadStatus::success;
        stored.append(row);
    }
    model.setRows(stored);
    QList<DesktopSystemFile> files;
    for (int i = 0; i < picked; ++i) {
        files.append(systemFile(QStringLiteral("p%1.pdf").arg(i)));
    }
    auto openings = std::make_shared<int>(0);
    QSignalSpy busy(&model, &AttachmentListModel::busyChanged);
    QSignalSpy started(&model, &AttachmentListModel::runStarted);
    QSignalSpy failed(&model, &AttachmentListModel::failed);
    QSignalSpy pickedFiles(&model, &AttachmentListModel::filesPicked);
    // When no run is under way, awaiting pick() covers the uploads too, so the checks below need
    // no waitUntil().
    QVERIFY(!awaitOutcome(model.pick(DesktopFilePicker(chooser(files, openings)))).error);
    QCOMPARE(*openings, 1);
    // The dialog is opened and filesPicked sent even when the list is full; the limit is applied
    // to what was picked.
    QCOMPARE(pickedFiles.count(), 1);
    QCOMPARE(int(model.rows().size()), after);
    QVERIFY(model.allReady());
    QCOMPARE(int(m_files->uploads().size()), after - before);
    QVERIFY(!model.isRunning());
    // The pick and its upload are one run: busy once, then free.
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    QFETCH(QString, failure);
    QCOMPARE(failed.count(), failure.isEmpty() ? 0 : 1);
    if (!failure.isEmpty()) {
        QCOMPARE(failed.at(0).at(0).toString(), failure);
    }
    QFETCH(QString, notice);
    // In each row of this table a pick ends in either runStarted or failed, not both. The first
    // carries an optional notice, empty when all the files fitted.
    QCOMPARE(started.count(), failure.isEmpty() ? 1 : 0);
    if (failure.isEmpty()) {
        QCOMPARE(started.at(0).at(0).value<std::optional<QString>>().value_or(QString()), notice);
    }
}

void TestAttachmentListModel::oneRunStopsAtTheFirstFailure_data()
{
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("none fails") << 0 << QStringList{"上传成功", "上传成功", "上传成功"};
    QTest::newRow("the first fails") << 1 << QStringList{"上传失败", "上传失败", "上传失败"};
    // Rows uploaded before the failure keep their success; the failing row and all those behind it
    // are marked failed, though the latter were not sent.
    QTest::newRow("the second fails") << 2 << QStringList{"上传成功", "上传失败", "上传失败"};
    QTest::newRow("the last fails") << 3 << QStringList{"上传成功", "上传成功", "上传失败"};
}

void TestAttachmentListModel::oneRunStopsAtTheFirstFailure()
{
    QFETCH(int, failAt);
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    // The option shapes the text both in the failed signal and in the rows' errorText, so the
    // prefix is expected in both places.
    options.failureText = [](std::exception_ptr failure) {
        return QStringLiteral("附件：") + failureFormMessage(failure);
    };
    AttachmentListModel model(failingUploader(failAt), options);
    QSignalSpy failed(&model, &AttachmentListModel::failed);
    model.add({readyFile(QStringLiteral("a.pdf")), readyFile(QStringLiteral("b.pdf")),
               readyFile(QStringLiteral("c.pdf"))});
    QVERIFY(model.isRunning());
    QVERIFY(waitUntil([&] { return !model.isRunning(); }));
    QTEST(statusTexts(model), "texts");
    // One signal for the whole run, however many rows it leaves failed.
    QCOMPARE(failed.count(), failAt == 0 ? 0 : 1);
    if (failAt == 0) {
        return;
    }
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("附件：存储空间不足"));
    // failAt counts from 1 and rows from 0: with failAt 2 the rows from index 1 on, b and c, carry
    // the error.
    for (const AttachmentRow &row : model.rows().mid(failAt - 1)) {
        QCOMPARE(row.errorText, std::optional<QString>(QStringLiteral("附件：存储空间不足")));
    }
    // Retrying one failed row uploads every row not uploaded.
    model.retry(model.rows().at(failAt - 1).id);
    QVERIFY(model.isRunning());
    QVERIFY(waitUntil([&] { return !model.isRunning(); }));
    QCOMPARE(statusTexts(model), (QStringList{"上传成功", "上传成功", "上传成功"}));
    // Three in all, whichever call failed: the refused request is not recorded, and a retry does
    // not resend finished rows. With failAt 2, a comes from the first run and b and c from the
    // retry.
    QCOMPARE(int(m_files->uploads().size()), 3);
}

void TestAttachmentListModel::oneRunRefusesChangesWhileASaveRuns()
{
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    auto savingNow = std::make_shared<bool>(false);
    // The model asks this function when it needs the answer, so flipping the shared flag takes
    // effect without telling the model.
    options.refused = [savingNow] { return *savingNow; };
    AttachmentListModel model(uploader(), options);
    m_fixture->service.fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储空间不足"));
    model.add({readyFile(QStringLiteral("a.pdf")), readyFile(QStringLiteral("b.pdf"))});
    // The faulted run leaves two failed rows, which retry() and remove() would change if they were
    // not refused.
    QVERIFY(waitUntil([&] { return !model.isRunning(); }));
    QCOMPARE(statusTexts(model), (QStringList{"上传失败", "上传失败"}));
    *savingNow = true;
    QVERIFY(model.isRefused());
    const QList<AttachmentRow> held = model.rows();
    auto openings = std::make_shared<int>(0);
    QVERIFY(
        !awaitOutcome(model.pick(DesktopFilePicker(chooser({systemFile(QStringLiteral("d.pdf"))}, openings))))
             .error);
    // The refusal comes before the dialog, so the user is not asked for files that would then be
    // dropped.
    QCOMPARE(*openings, 0);
    // A refused add() returns the same nullopt as a successful one; only the unchanged rows, or
    // isRefused(), tell them apart.
    QCOMPARE(model.add({readyFile(QStringLiteral("e.pdf"))}), std::nullopt);
    model.retry(held.at(0).id);
    model.remove(held.at(1).id);
    QCOMPARE(model.rows(), held);
    *savingNow = false;
    model.remove(held.at(1).id);
    QCOMPARE(model.rows().size(), 1);
}

void TestAttachmentListModel::oneRunTakesChangesWhileItUploads()
{
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    AttachmentListModel model(uploader(), options);
    QSignalSpy busy(&model, &AttachmentListModel::busyChanged);
    QSignalSpy failed(&model, &AttachmentListModel::failed);
    // The delay holds each upload for 300 ms, which keeps a.pdf in flight during all the changes
    // below.
    m_fixture->service.fault("POST", "/resource/oss/upload", Fault::delay(300).persistent());
    model.add({readyFile(QStringLiteral("a.pdf")), readyFile(QStringLiteral("b.pdf"))});
    // Both files that started the run read as uploading at once, though only one is sent at a
    // time. Files added later read as pending until their turn.
    QCOMPARE(statusTexts(model), (QStringList{"上传中", "上传中"}));
    QVERIFY(model.isRunning() && !model.isRefused());

    // While a goes up: b is removed, c added and d picked; both wait for their turn.
    model.remove(model.rows().at(1).id);
    QCOMPARE(model.add({readyFile(QStringLiteral("c.pdf"))}), std::nullopt);
    auto openings = std::make_shared<int>(0);
    // During a run pick() finishes once its files are queued, without waiting for them to go up:
    // the rows checked next are still pending.
    QVERIFY(
        !awaitOutcome(model.pick(DesktopFilePicker(chooser({systemFile(QStringLiteral("d.pdf"))}, openings))))
             .error);
    QCOMPARE(*openings, 1);
    QCOMPARE(statusTexts(model), (QStringList{"上传中", "待上传", "待上传"}));
    QVERIFY(model.isRunning());

    QVERIFY(waitUntil([&] { return !model.isRunning(); }));
    QStringList names;
    for (const AttachmentRow &row : model.rows()) {
        names.append(row.name);
    }
    QCOMPARE(names, (QStringList{"a.pdf", "c.pdf", "d.pdf"}));
    QVERIFY(model.allReady());
    QCOMPARE(model.ossIds().size(), 3);
    // b never went up: the run took the rows in turn.
    QStringList sent;
    for (const ServicePart &part : m_files->uploads()) {
        sent.append(QString::fromStdString(part.fileName));
    }
    QCOMPARE(sent, (QStringList{"a.pdf", "c.pdf", "d.pdf"}));
    // One busy stretch for the whole run, queued rows included.
    QCOMPARE(busy.count(), 2);
    QCOMPARE(failed.count(), 0);
}

void TestAttachmentListModel::aRowRemovedWhileItGoesUpLeavesNoTrace()
{
    AttachmentListOptions options;
    options.oneRunAtATime = true;
    AttachmentListModel model(uploader(), options);
    QSignalSpy failed(&model, &AttachmentListModel::failed);
    const DesktopPickedLocalFile file = readyFile(QStringLiteral("a.pdf"));

    // Removed while it goes up and picked again: the first upload's late result is not the new row's.
    m_fixture->service.fault("POST", "/resource/oss/upload", Fault::delay(300).times(2));
    // Both uploads of a.pdf are delayed, so the first is still on its way when the row is removed
    // and the file added again.
    model.add({file});
    model.remove(model.rows().at(0).id);
    QVERIFY(model.rows().isEmpty());
    // The same path gives the new row the id of the removed one, so the id alone cannot tell whose
    // result comes in. The new row waits as pending behind the running upload.
    model.add({file});
    QCOMPARE(statusTexts(model), (QStringList{"待上传"}));
    QVERIFY(waitUntil([&] { return !model.isRunning(); }));
    QCOMPARE(statusTexts(model), (QStringList{"上传成功"}));
    // Removing the row does not take back the request: both uploads reach the service, and only
    // the second settles the row.
    QCOMPARE(int(m_files->uploads().size()), 2);

    // The late failure of a removed row is dropped with it; the rows after it still go up.
    AttachmentListModel later(failingLater(QStringLiteral("b.pdf")), options);
    QSignalSpy laterFailed(&later, &AttachmentListModel::failed);
    later.add({readyFile(QStringLiteral("b.pdf")), readyFile(QStringLiteral("c.pdf"))});
    // The row goes before the 200 ms failure arrives. That failure must neither mark c.pdf as
    // failed nor end the run, and it sends no failed signal.
    later.remove(later.rows().at(0).id);
    QVERIFY(waitUntil([&] { return !later.isRunning(); }));
    QCOMPARE(statusTexts(later), (QStringList{"上传成功"}));
    QCOMPARE(later.rows().at(0).name, QStringLiteral("c.pdf"));
    QCOMPARE(laterFailed.count(), 0);
    QCOMPARE(failed.count(), 0);
}

void TestAttachmentListModel::storedRowsAreRemovedOneByOne()
{
    AttachmentListOptions options;
    options.limit = std::nullopt;
    options.oneRunAtATime = true;
    AttachmentListModel model(uploader(), options);
    QList<UploadResult> stored;
    for (const QString &id : {QStringLiteral("f1"), QStringLiteral("f2")}) {
        UploadResult file;
        file.name = id + QStringLiteral(".pdf");
        file.ossId = id;
        file.status = UploadStatus::success;
        stored.append(file);
    }
    model.setRows(attachmentRowsOf(stored));
    // Stored rows have no local path: each is found by its object-storage id alone.
    model.remove(QStringLiteral("f1"));
    QCOMPARE(model.rows().size(), 1);
    QCOMPARE(model.ossIds(), QStringList{QStringLiteral("f2")});
}

APP_TEST_MAIN(TestAttachmentListModel)
#include "test_attachment_list_model.moc"
