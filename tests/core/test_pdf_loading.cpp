/*
 * Runs the PDF preview loader against local HTTP servers and a temporary cache folder. A load goes
 * from DesktopPdfPreviewLoader through the AttachmentPdfFileLoader shared by one test to the
 * server, and ends as a file in the cache or as a message for the user. The tests look at that
 * result, at the number of requests the server saw and at the files left in the folder. Together
 * they pin down caching, size and signature checks, trimming, sharing, cancelling, the deadline
 * and the treatment of links.
 */
#include "core/files/file_system_error.h"
#include "core/pdf/attachment_pdf_file_loader.h"
#include "core/pdf/desktop_pdf_preview_loader.h"

#include "service/local_service.h"
#include "service/pdf_routes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <sys/stat.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A server that answers without announcing a length and sends its body in slices, as a slow or
// endless download does.
class TrickleServer final : public QObject
{
    Q_OBJECT

public:
    // The body bytes sent on each tick. Set it before the first request; the timer reads it anew
    // every time.
    QByteArray slice;
    int intervalMs = 50;
    // The number of slices before the server closes. The default of a million at 50 ms each would
    // take almost 14 hours, so for a test it is endless.
    int slices = 1000000;

    TrickleServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied until
            // it gives null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                serve(socket);
            }
        });
        // No port is given, so the system picks a free one; url() asks the server for it.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString &name) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name));
    }

private:
    void serve(QTcpSocket *socket)
    {
        // The socket deletes itself once the connection is gone, and takes the timer created below
        // with it as its child.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // A request may arrive in several pieces, each with its own readyRead. Without this
            // mark every piece would start another response and another timer.
            if (socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            // With no Content-Length and Connection: close, the end of the body is known only from
            // the connection closing.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nConnection: close\r\n\r\n");
            auto *timer = new QTimer(socket);
            // The count must outlive this handler, since the timer's lambda goes on using it;
            // hence a shared pointer instead of a local.
            auto sent = std::make_shared<int>(0);
            connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
                // A client that cut the download off leaves nobody to write to, so the ticking
                // stops.
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                // Counts before comparing: with 25 slices, ticks 1 to 25 write and tick 26 closes
                // the connection.
                if (++*sent > slices) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(slice);
            });
            timer->start(intervalMs);
        });
    }

    QTcpServer m_server;
};

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A file of the size, dated minutes ago, so that trims order by these times.
void writeCached(const QString &path, qint64 size, int minutesAgo)
{
    // A failed QVERIFY in here marks the test as failed but returns from this helper alone; the
    // calling test runs on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    QVERIFY(file.resize(size));
    // The time is set last, because writing and resizing would move it back to now.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                             QFileDevice::FileModificationTime));
}

DesktopAttachmentPreviewIntent pdfIntent(const QUrl &url)
{
    return {QStringLiteral("合同.pdf"), url, DesktopAttachmentPreviewKind::pdf};
}

// Waits for a load to end and returns its result. A load that outlasts the timeout comes back as a
// message no test expects, so it fails a comparison instead of hanging the run.
DesktopPdfPreviewLoadResult waitFor(const DesktopPdfPreviewLoadSession &session,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    waitUntil([&] { return session.result().isDone(); }, timeout);
    if (!session.result().isDone()) {
        return DesktopPdfPreviewLoadResult::ofMessage(QStringLiteral("still running"));
    }
    std::optional<DesktopPdfPreviewLoadResult> result;
    // The coroutine gets its values as parameters, which are copied into its frame; captures would
    // belong to the temporary lambda. The result is already done at this point, so the await has
    // to complete in place: the next line reads what it stored.
    [](SharedResult<DesktopPdfPreviewLoadResult> shared,
       std::optional<DesktopPdfPreviewLoadResult> *out) -> QCoro::Task<void> {
        out->emplace(co_await shared);
    }(session.result(), &result);
    return *result;
}

// Names of the files in the folder, sorted. Hidden and system entries are listed too, so that a
// leftover temporary file cannot escape a count; a missing folder gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestPdfLoading final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void messages_data();
    void messages();
    void exceptionText();
    void cachesByDigestWithoutCredentials();
    void sizeBounds_data();
    void sizeBounds();
    void countedSizeIsCutOff();
    void signatureCheck_data();
    void signatureCheck();
    void trimsOldestBeforeDownload();
    void simultaneousLoadsDownloadOnce();
    void cancelWhileWaitingLeavesCacheAlone();
    void deadlineCutsOffSlowServer();
    void forceRefreshDownloadsAgain();
    void nonPdfNeedsNoRequest();
    void privateFolderAndNoLinks();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
    std::unique_ptr<LocalService> m_service;
    // What the service offers under /files/pdf/; tests add and remove files here while it runs.
    std::shared_ptr<PdfRoutesState> m_files;
    std::unique_ptr<AttachmentPdfFileLoader> m_loader;
    QUrl pdfUrl(const std::string &name) const { return m_service->url("/files/pdf/" + name); }
};

// Each test gets its own root, service and loader, so request counts start at zero and the cache
// starts empty. The cache folder itself is not created: the loader has to do that.
void TestPdfLoading::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_folder = m_root->filePath(QStringLiteral("cache/attachment_pdf_cache"));
    m_service = std::make_unique<LocalService>(LocalService::Protocol::Http);
    m_files = installPdfRoutes(*m_service);
    m_service->start();
    // The lambda takes a copy of the path, so it does not depend on this object's member.
    const QString folder = m_folder;
    m_loader = std::make_unique<AttachmentPdfFileLoader>([folder] { return folder; });
}

// Takes things down in the reverse order of their use: the loader goes before the service it
// downloads from, and the folder that holds its files goes last.
void TestPdfLoading::cleanup()
{
    m_loader.reset();
    m_service->stop();
    m_service.reset();
    m_root.reset();
}

void TestPdfLoading::messages_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("unavailable") << int(AttachmentPdfLoadError::unavailable) << "PDF 文件已不存在";
    QTest::newRow("timeout") << int(AttachmentPdfLoadError::timeout) << "PDF 下载超时，请检查网络后重试";
    QTest::newRow("cancelled") << int(AttachmentPdfLoadError::cancelled) << "PDF 加载已取消";
    QTest::newRow("invalid") << int(AttachmentPdfLoadError::invalid) << "文件内容不是有效的 PDF";
    QTest::newRow("tooLarge") << int(AttachmentPdfLoadError::tooLarge) << "PDF 文件超过 20MB，暂不支持预览";
    QTest::newRow("network") << int(AttachmentPdfLoadError::network) << "PDF 下载失败，请检查网络后重试";
    // The codes -1 and -2 lie outside the enum and choose the other exception types in messages():
    // a file system error and a plain runtime_error.
    QTest::newRow("file system") << -1 << "PDF 缓存不可用，请稍后重试";
    QTest::newRow("other") << -2 << "PDF 加载失败，请稍后重试";
}

void TestPdfLoading::messages()
{
    QFETCH(int, error);
    std::exception_ptr failure;
    if (error >= 0) {
        failure = std::make_exception_ptr(AttachmentPdfLoadException(AttachmentPdfLoadError(error)));
    } else if (error == -1) {
        failure = std::make_exception_ptr(FileSystemError(QStringLiteral("/x"), QStringLiteral("disk full")));
    } else {
        failure = std::make_exception_ptr(std::runtime_error("boom"));
    }
    QTEST(DesktopPdfPreviewLoader::messageOf(failure), "message");
}

void TestPdfLoading::exceptionText()
{
    QCOMPARE(AttachmentPdfLoadException(AttachmentPdfLoadError::tooLarge).toString(),
             QStringLiteral("AttachmentPdfLoadException(AttachmentPdfLoadError.tooLarge)"));
}

void TestPdfLoading::cachesByDigestWithoutCredentials()
{
    m_files->put("a.pdf", makePdfDocument(2));
    DesktopPdfPreviewLoader loader(*m_loader);
    QList<std::optional<double>> fractions;
    const auto first = waitFor(loader.load(pdfIntent(pdfUrl("a.pdf")), false,
                                           [&](std::optional<double> fraction) { fractions << fraction; }));
    QVERIFY2(first.ready, qPrintable(first.message.value_or(QString())));
    // The cache name is the SHA-256 of the full address in hex plus .pdf, so the attachment's own
    // name does not show in the folder.
    const QString expected =
        m_folder + QLatin1Char('/') + sha256Hex(pdfUrl("a.pdf").toString()) + QStringLiteral(".pdf");
    QCOMPARE(first.file->path, expected);
    QVERIFY(!fractions.isEmpty());
    // Progress has to end at exactly 1.0, whatever fractions came before.
    QCOMPARE(fractions.last(), std::optional<double>(1.0));
    QCOMPARE(filesIn(m_folder), QStringList{QFileInfo(expected).fileName()});

    const auto request = m_service->requests("GET", "/files/pdf/a.pdf").at(0);
    // The file's address may belong to another host, so the sign-in headers must not travel with
    // the request.
    QVERIFY(!request.header("Authorization"));
    QVERIFY(!request.header("clientid"));

    // A recent PDF opens again without a download and counts as used now.
    {
        // Dating the file back a day makes the touch visible: after the second load its time must
        // lie within the last minute. Trimming goes by these times, so a file in use must not look
        // old.
        QFile cached(expected);
        QVERIFY(cached.open(QIODevice::ReadWrite));
        QVERIFY(
            cached.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    const auto second = waitFor(loader.load(pdfIntent(pdfUrl("a.pdf"))));
    QVERIFY(second.ready);
    QCOMPARE(m_service->requestCount("GET", "/files/pdf/a.pdf"), std::size_t(1));
    QVERIFY(QFileInfo(expected).lastModified() > QDateTime::currentDateTime().addSecs(-60));
}

void TestPdfLoading::sizeBounds_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    // The limit is inclusive and counts binary megabytes: 20 × 1024 × 1024 = 20971520 bytes still
    // load, one more is refused.
    QTest::newRow("exactly 20 MiB") << qint64(20971520) << QString();
    QTest::newRow("one byte more") << qint64(20971521) << "PDF 文件超过 20MB，暂不支持预览";
}

void TestPdfLoading::sizeBounds()
{
    QFETCH(qint64, size);
    QFETCH(QString, message);
    std::string content = makePdfDocument(1);
    // Pads with blanks behind the document, so the signature at the start stays valid and size
    // alone decides.
    content.resize(size_t(size), ' ');
    m_files->put("big.pdf", std::move(content));
    // The temporary loader lives until the end of the full expression, which is after waitFor has
    // returned, so it outlasts its load.
    const auto result = waitFor(DesktopPdfPreviewLoader(*m_loader).load(pdfIntent(pdfUrl("big.pdf"))));
    QCOMPARE(result.message.value_or(QString()), message);
    QCOMPARE(result.ready, message.isEmpty());
    QCOMPARE(filesIn(m_folder).size(), message.isEmpty() ? 1 : 0);
}

void TestPdfLoading::countedSizeIsCutOff()
{
    TrickleServer server;
    // No length is announced, so the loader has to count what arrives. A slice is 9 + 1048576 =
    // 1048585 bytes: 19 of them make 19923115, still allowed, and the 20th brings 20971700, past
    // the limit of 20971520. The 25 slices are therefore enough to cross it.
    server.slice = QByteArray("%PDF-1.4\n") + QByteArray(MiB, 'x');
    server.intervalMs = 1;
    server.slices = 25;
    const auto result =
        waitFor(DesktopPdfPreviewLoader(*m_loader).load(pdfIntent(server.url(QStringLiteral("s.pdf")))));
    QCOMPARE(result.message.value_or(QString()), QStringLiteral("PDF 文件超过 20MB，暂不支持预览"));
    QVERIFY(filesIn(m_folder).isEmpty());
}

void TestPdfLoading::signatureCheck_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("message");
    // The five bytes of %PDF- end at byte 1005 here, inside the first 1024.
    QTest::newRow("leading bytes") << QByteArray(1000, '\n') + "%PDF-1.7\n"
                                   << "application/pdf" << QString();
    // After 1020 bytes only %PDF fits into the first 1024; the dash falls just outside, so the
    // signature does not count. The content type says PDF and does not help.
    QTest::newRow("signature past the first kilobyte") << QByteArray(1020, '\n') + "%PDF-1.7\n"
                                                       << "application/pdf"
                                                       << "文件内容不是有效的 PDF";
    QTest::newRow("html error page") << QByteArray("<html><body>登录已过期</body></html>") << "text/html"
                                     << "文件内容不是有效的 PDF";
}

void TestPdfLoading::signatureCheck()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, contentType);
    QFETCH(QString, message);
    m_files->put("f.pdf", content.toStdString(), contentType.toStdString());
    const auto result = waitFor(DesktopPdfPreviewLoader(*m_loader).load(pdfIntent(pdfUrl("f.pdf"))));
    QCOMPARE(result.message.value_or(QString()), message);
    // No temporary file is left behind either way.
    QCOMPARE(filesIn(m_folder).size(), message.isEmpty() ? 1 : 0);
}

void TestPdfLoading::trimsOldestBeforeDownload()
{
    // The helper only opens files, so the folder must exist before the first one is written.
    QVERIFY(QDir().mkpath(m_folder));
    // 95 MiB: nine old files of 10 MiB and one of 5 MiB, oldest first by name.
    for (int i = 0; i < 9; ++i) {
        // The age is 100 - i minutes: old0 is the oldest at 100, old8 is 92 and recent.pdf is 1.
        writeCached(m_folder + QStringLiteral("/old%1.pdf").arg(i), 10 * MiB, 100 - i);
    }
    writeCached(m_folder + QStringLiteral("/recent.pdf"), 5 * MiB, 1);
    // Temporary files never count and are never trimmed.
    writeCached(m_folder + QStringLiteral("/x.pdf.1.part"), 30 * MiB, 200);

    std::string content = makePdfDocument(1);
    content.resize(size_t(10 * MiB), ' ');
    m_files->put("new.pdf", std::move(content));
    const auto result = waitFor(DesktopPdfPreviewLoader(*m_loader).load(pdfIntent(pdfUrl("new.pdf"))));
    QVERIFY2(result.ready, qPrintable(result.message.value_or(QString())));

    // Before the download: 95 → 75 MiB (two oldest gone); after it 85 MiB stays within 100.
    const QStringList left = filesIn(m_folder);
    QVERIFY(!left.contains(QStringLiteral("old0.pdf")));
    QVERIFY(!left.contains(QStringLiteral("old1.pdf")));
    QVERIFY(left.contains(QStringLiteral("old2.pdf")));
    QVERIFY(left.contains(QStringLiteral("recent.pdf")));
    QVERIFY(left.contains(QStringLiteral("x.pdf.1.part")));
    QVERIFY(left.contains(QFileInfo(result.file->path).fileName()));
    // Seven old files, old2 to old8, the recent one, the .part file and the new download make ten.
    QCOMPARE(left.size(), 10);
}

void TestPdfLoading::simultaneousLoadsDownloadOnce()
{
    m_files->put("same.pdf", makePdfDocument(1));
    // The delay keeps the first download running while the second load is started.
    m_service->fault("GET", "/files/pdf/same.pdf", Fault::delay(200));
    DesktopPdfPreviewLoader loader(*m_loader);
    const auto first = loader.load(pdfIntent(pdfUrl("same.pdf")));
    const auto second = loader.load(pdfIntent(pdfUrl("same.pdf")));
    // Both loads ask for the same address and share one entry. It exists as soon as load()
    // returns, before any event loop has run.
    QCOMPARE(m_loader->inFlightCount(), 1);
    const auto a = waitFor(first);
    const auto b = waitFor(second);
    QVERIFY(a.ready && b.ready);
    QCOMPARE(a.file->path, b.file->path);
    QCOMPARE(m_service->requestCount("GET", "/files/pdf/same.pdf"), std::size_t(1));
    QCOMPARE(m_loader->inFlightCount(), 0);
}

void TestPdfLoading::cancelWhileWaitingLeavesCacheAlone()
{
    m_files->put("slow.pdf", makePdfDocument(1));
    m_service->fault("GET", "/files/pdf/slow.pdf", Fault::delay(200));
    DesktopPdfPreviewLoader loader(*m_loader);
    const auto first = loader.load(pdfIntent(pdfUrl("slow.pdf")));
    // This load wants a forced refresh but first has to wait for the one already running; it is
    // cancelled in that state.
    const auto waiting = loader.load(pdfIntent(pdfUrl("slow.pdf")), true);
    waiting.cancel();
    QCOMPARE(waitFor(waiting).message.value_or(QString()), QStringLiteral("PDF 加载已取消"));
    QVERIFY(waitFor(first).ready);
    // The force-refresh of the cancelled load never ran: one download, and its file stays.
    QCOMPARE(m_service->requestCount("GET", "/files/pdf/slow.pdf"), std::size_t(1));
    QCOMPARE(filesIn(m_folder).size(), 1);

    // Cancelling during the download ends it as cancelled too, without a temporary file.
    m_service->fault("GET", "/files/pdf/slow.pdf", Fault::delay(2000));
    const auto downloading = loader.load(pdfIntent(pdfUrl("slow.pdf")), true);
    // Cancelling waits until the server has seen the second request. Earlier, it might hit the
    // load before its download began and test the wrong state.
    QVERIFY(waitUntil([&] { return m_service->requestCount("GET", "/files/pdf/slow.pdf") == 2; }));
    downloading.cancel();
    QCOMPARE(waitFor(downloading).message.value_or(QString()), QStringLiteral("PDF 加载已取消"));
    // The copy from the first load is gone as well: a forced refresh does not keep the old file
    // when its download is cancelled.
    QCOMPARE(filesIn(m_folder).size(), 0);
}

void TestPdfLoading::deadlineCutsOffSlowServer()
{
    TrickleServer server;
    // Each slice carries a valid signature and is only 5 bytes, so neither the signature nor the
    // size check can end the load before the deadline of 600 ms. A timeout on silence would not
    // fire, with bytes coming every 50 ms.
    server.slice = QByteArray("%PDF-");
    server.intervalMs = 50;
    DesktopPdfPreviewLoader loader(*m_loader, std::chrono::milliseconds(600));
    QElapsedTimer clock;
    clock.start();
    const auto result = waitFor(loader.load(pdfIntent(server.url(QStringLiteral("slow.pdf")))));
    QCOMPARE(result.message.value_or(QString()), QStringLiteral("PDF 下载超时，请检查网络后重试"));
    // A deadline for the whole download, although bytes kept coming.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(filesIn(m_folder).isEmpty());
}

void TestPdfLoading::forceRefreshDownloadsAgain()
{
    m_files->put("r.pdf", makePdfDocument(1));
    DesktopPdfPreviewLoader loader(*m_loader);
    QVERIFY(waitFor(loader.load(pdfIntent(pdfUrl("r.pdf")))).ready);
    QVERIFY(waitFor(loader.load(pdfIntent(pdfUrl("r.pdf")), true)).ready);
    QCOMPARE(m_service->requestCount("GET", "/files/pdf/r.pdf"), std::size_t(2));

    // With the file gone from the server the refresh fails as a download error, and the earlier
    // cached copy is not offered in its place.
    m_files->remove("r.pdf");
    const auto gone = waitFor(loader.load(pdfIntent(pdfUrl("r.pdf")), true));
    QCOMPARE(gone.message.value_or(QString()), QStringLiteral("PDF 下载失败，请检查网络后重试"));
    QVERIFY(filesIn(m_folder).isEmpty());
}

void TestPdfLoading::nonPdfNeedsNoRequest()
{
    DesktopAttachmentPreviewIntent intent{QStringLiteral("a.png"), pdfUrl("a.png"),
                                          DesktopAttachmentPreviewKind::image};
    const auto result = waitFor(DesktopPdfPreviewLoader(*m_loader).load(intent));
    QCOMPARE(result.message.value_or(QString()), QStringLiteral("此文件不是 PDF，无法加载"));
    // Without arguments the count covers every request: the kind alone is enough to refuse, before
    // anything is sent.
    QCOMPARE(m_service->requestCount(), std::size_t(0));
}

void TestPdfLoading::privateFolderAndNoLinks()
{
#ifndef Q_OS_UNIX
    // The folder's mode and links are Unix's; on Windows the cache sits in the user's own profile and
    // QFile::link makes shortcuts, which are files.
    QSKIP("POSIX modes and symbolic links");
#endif
    m_files->put("p.pdf", makePdfDocument(1));
    DesktopPdfPreviewLoader loader(*m_loader);
    const auto result = waitFor(loader.load(pdfIntent(pdfUrl("p.pdf"))));
    QVERIFY(result.ready);
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(m_folder).constData(), &status), 0);
    // The mask keeps the special bits too, so the mode has to be exactly 0700: full access for the
    // owner and none for others.
    QCOMPARE(int(status.st_mode & 07777), 0700);

    // A cached name that is a link is replaced by a fresh download; its target is left alone.
    const QString target = m_root->filePath(QStringLiteral("elsewhere.pdf"));
    // The target is a copy of a valid PDF, so if the cached name is rejected it is for being a
    // link and not for its content.
    QFile::copy(result.file->path, target);
    QVERIFY(QFile::remove(result.file->path));
    QVERIFY(QFile::link(target, result.file->path));
    QVERIFY(waitFor(loader.load(pdfIntent(pdfUrl("p.pdf")))).ready);
    QVERIFY(!QFileInfo(result.file->path).isSymLink());
    QVERIFY(QFileInfo::exists(target));
    // The second load did not force a refresh; the second request shows that the link was not
    // accepted as a cache hit.
    QCOMPARE(m_service->requestCount("GET", "/files/pdf/p.pdf"), std::size_t(2));

    // A cache folder that is a link is refused.
    const QString real = m_root->filePath(QStringLiteral("real"));
    QVERIFY(QDir().mkpath(real));
    const QString linked = m_root->filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(real, linked));
    // A loader of its own, whose cache path is the link; the test's shared loader keeps its real
    // folder.
    AttachmentPdfFileLoader linkedLoader([linked] { return linked; });
    const auto refused = waitFor(DesktopPdfPreviewLoader(linkedLoader).load(pdfIntent(pdfUrl("p.pdf"))));
    QCOMPARE(refused.message.value_or(QString()), QStringLiteral("PDF 缓存不可用，请稍后重试"));
    // The refusal must come before anything is written, or files would appear in the folder behind
    // the link.
    QVERIFY(filesIn(real).isEmpty());
}

APP_TEST_MAIN(TestPdfLoading)
#include "test_pdf_loading.moc"
