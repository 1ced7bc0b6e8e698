/*
 * Serves a PDF from a cache folder, downloading it first when no valid copy is there. A load
 * queues behind earlier loads of the same address, prepares the folder, and then either returns
 * the cached file or fetches into a temporary file that is checked and renamed. Failures in the
 * download stage are reduced to the load error kinds, using both the exception and the token's
 * reason. The queue in m_inFlight and the network manager are shared by the loads of one loader
 * and are not locked, so they belong to one thread.
 */
#include "core/pdf/attachment_pdf_file_loader.h"

#include "core/errors.h"
#include "core/files/file_system_error.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <chrono>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The marker must lie wholly inside these leading bytes, so its five characters may start at
// offset 1019 at the latest.
constexpr qint64 signatureWindow = 1024;

// The link test is separate because exists() follows links and is false for a dangling one.
// Removing a link leaves its target alone, and a missing path is no error.
void removeIfExists(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    if ((info.exists() || info.isSymLink()) && !file.remove()) {
        throw FileSystemError(path, file.errorString());
    }
}

// A signal other than none is wrapped as the nested exception, which lets classify() tell a
// timeout or an oversized file from a plain cancellation.
TransportError transportError(TransportErrorKind kind, const QUrl &uri, QString message,
                              AttachmentPdfCancelReason signal = AttachmentPdfCancelReason::none)
{
    TransportError error;
    error.kind = kind;
    error.method = QStringLiteral("GET");
    error.uri = uri.toString();
    error.message = std::move(message);
    if (signal != AttachmentPdfCancelReason::none) {
        error.error = std::make_exception_ptr(AttachmentPdfCancelSignal{signal});
    }
    return error;
}

// An exception pointer reveals its type only by being rethrown. Null is answered first because
// rethrowing it is undefined, and a foreign exception counts as no signal.
AttachmentPdfCancelReason signalOf(const std::exception_ptr &cause)
{
    if (!cause) {
        return AttachmentPdfCancelReason::none;
    }
    try {
        std::rethrow_exception(cause);
    } catch (const AttachmentPdfCancelSignal &signal) {
        return signal.reason;
    } catch (...) {
    }
    return AttachmentPdfCancelReason::none;
}

// Undoes what a download set up, however the coroutine leaves.
struct DownloadGuard
{
    AttachmentPdfCancelToken token;
    int listenerId = 0;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTimer> deadline;

    // The order matters: the listener goes first so that a later cancel cannot reach this reply,
    // and the signals are disconnected before abort(), which would otherwise run the download's
    // handlers while the coroutine is being torn down. The reply is deleted later because this may
    // run inside one of its own signals.
    ~DownloadGuard()
    {
        token.removeListener(listenerId);
        if (deadline) {
            deadline->stop();
        }
        if (reply) {
            reply->disconnect();
            if (reply->isRunning()) {
                reply->abort();
            }
            reply->deleteLater();
        }
    }
};

} // namespace

QString attachmentPdfLoadErrorName(AttachmentPdfLoadError error)
{
    switch (error) {
    case AttachmentPdfLoadError::unavailable:
        return QStringLiteral("unavailable");
    case AttachmentPdfLoadError::timeout:
        return QStringLiteral("timeout");
    case AttachmentPdfLoadError::cancelled:
        return QStringLiteral("cancelled");
    case AttachmentPdfLoadError::invalid:
        return QStringLiteral("invalid");
    case AttachmentPdfLoadError::tooLarge:
        return QStringLiteral("tooLarge");
    case AttachmentPdfLoadError::network:
        break;
    }
    return QStringLiteral("network");
}

// m_what is built by toString(), which reads m_error, so m_error must stay declared before m_what.
AttachmentPdfLoadException::AttachmentPdfLoadException(AttachmentPdfLoadError error)
    : m_error(error)
    , m_what(toString().toUtf8())
{}

QString AttachmentPdfLoadException::toString() const
{
    return QStringLiteral("AttachmentPdfLoadException(AttachmentPdfLoadError.%1)")
        .arg(attachmentPdfLoadErrorName(m_error));
}

// An empty provider is replaced here once, while an empty downloader is kept and tested at each
// load.
AttachmentPdfFileLoader::AttachmentPdfFileLoader(CacheFolderProvider cacheFolder, Downloader downloader,
                                                 qint64 largestBytes, qint64 cacheLimitBytes)
    : m_cacheFolder(cacheFolder ? std::move(cacheFolder)
                                : CacheFolderProvider(&AttachmentPdfFileLoader::defaultCacheFolder))
    , m_downloader(std::move(downloader))
    , m_largestBytes(largestBytes)
    , m_cacheLimitBytes(cacheLimitBytes)
{}

AttachmentPdfFileLoader::~AttachmentPdfFileLoader()
{
    // The manager has no parent, so it is deleted here; the guarded pointer is null if it was
    // never made or is already gone.
    delete m_manager.data();
}

AttachmentPdfFileLoader &AttachmentPdfFileLoader::instance()
{
    // Never destroyed: loads may still be chained on it while the process ends.
    static auto *loader = new AttachmentPdfFileLoader();
    return *loader;
}

QString AttachmentPdfFileLoader::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/attachment_pdf_cache");
}

// Hashing gives a file name of 64 characters with no separators, whatever the address contains.
// Addresses that differ in their text get separate files, even if they lead to the same document.
QString AttachmentPdfFileLoader::cacheKeyOf(const QUrl &uri)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(uri.toString().toUtf8(), QCryptographicHash::Sha256).toHex());
}

QCoro::Task<QString> AttachmentPdfFileLoader::load(AttachmentPdfSource source, AttachmentPdfCancelToken token,
                                                   bool forceRefresh, Progress progress,
                                                   std::chrono::milliseconds timeout)
{
    // Arguments are bound before the await: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<QString> pending = loadRemote(source.uri, token, forceRefresh, std::move(progress), timeout);
    co_return co_await std::move(pending);
}

// Each load stores its own result under the key and waits for the one it found there. With loads
// A, B and C of one address, B waits for A and C waits for B, so they form a chain and do not all
// wake together.
QCoro::Task<QString> AttachmentPdfFileLoader::loadRemote(QUrl uri, AttachmentPdfCancelToken token,
                                                         bool forceRefresh, Progress progress,
                                                         std::chrono::milliseconds timeout)
{
    const QString key = cacheKeyOf(uri);
    const auto previous = m_inFlight.constFind(key);
    std::optional<SharedResult<void>> before;
    if (previous != m_inFlight.constEnd()) {
        before = previous.value();
    }
    // Nothing is awaited between the lookup and this insert, so two loads cannot queue behind the
    // same predecessor.
    SharedResult<void> mine;
    m_inFlight.insert(key, mine);
    if (before) {
        co_await *before;
    }

    QString path;
    // A failure is kept until the end, because the entry must be removed and the next load
    // released on every outcome.
    std::exception_ptr failure;
    // The token may have been cancelled while this load was queued, and then neither the folder
    // nor the network is touched.
    if (token.isCancelled()) {
        failure = std::make_exception_ptr(AttachmentPdfLoadException(AttachmentPdfLoadError::cancelled));
    } else {
        try {
            QCoro::Task<QString> pending =
                loadRemoteExclusively(uri, key, token, forceRefresh, std::move(progress), timeout);
            path = co_await std::move(pending);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A later load may have replaced the entry with its own. If A ends while B is queued, the
    // entry is B's and must stay, or a new load would start beside B instead of behind it.
    const auto current = m_inFlight.constFind(key);
    if (current != m_inFlight.constEnd() && current.value() == mine) {
        m_inFlight.erase(current);
    }
    // Loads chained behind this one start inside this call.
    mine.setDone();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return path;
}

// Relies on loadRemote() to keep a second load of the same key out, since the steps here remove
// and replace the cached file by name.
QCoro::Task<QString> AttachmentPdfFileLoader::loadRemoteExclusively(QUrl uri, QString key,
                                                                    AttachmentPdfCancelToken token,
                                                                    bool forceRefresh, Progress progress,
                                                                    std::chrono::milliseconds timeout)
{
    const QString folder = ensureCacheFolder();
    const QString cacheFile = folder + QLatin1Char('/') + key + QStringLiteral(".pdf");
    if (QFileInfo(cacheFile).isSymLink()) {
        // Only files this loader wrote are served; a link is never followed.
        removeIfExists(cacheFile);
    }
    if (forceRefresh) {
        removeIfExists(cacheFile);
    }
    // A cached file has to pass the same checks as a fresh download. One that fails is deleted and
    // fetched again, so the caller doesn't see that failure.
    if (QFileInfo::exists(cacheFile)) {
        bool valid = true;
        try {
            ensureValidPdf(cacheFile);
        } catch (const AttachmentPdfLoadException &) {
            valid = false;
        }
        if (valid) {
            // The modification time serves as the time of last use, which is the order trimCache()
            // deletes in.
            touch(cacheFile);
            trimCache(folder, m_cacheLimitBytes, {cacheFile});
            co_return cacheFile;
        }
        removeIfExists(cacheFile);
    }
    // Makes room for the largest permitted download beforehand. With the defaults, the folder is
    // cut to 104857600 - 20971520 = 83886080 bytes.
    trimCache(folder, m_cacheLimitBytes - m_largestBytes, {cacheFile});

    // The time in microseconds sets the temporary names of different attempts apart. Their ".part"
    // ending also keeps trimCache() from counting or deleting them.
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const QString temporary =
        cacheFile + QLatin1Char('.') + QString::number(micros) + QStringLiteral(".part");
    std::exception_ptr failure;
    try {
        QCoro::Task<void> downloading =
            m_downloader ? m_downloader(uri, temporary, timeout, token, m_largestBytes, progress)
                         : download(uri, temporary, timeout, token, m_largestBytes, progress);
        co_await std::move(downloading);
        // The check runs on the temporary file, so a download takes the cached name only after
        // passing it.
        ensureValidPdf(temporary);
        // QFile::rename() refuses to overwrite, so the target has to be gone first.
        removeIfExists(cacheFile);
        QFile downloaded(temporary);
        if (!downloaded.rename(cacheFile)) {
            throw FileSystemError(cacheFile, downloaded.errorString());
        }
        touch(cacheFile);
        trimCache(folder, m_cacheLimitBytes, {cacheFile});
    } catch (...) {
        // The exception is stored so that the temporary file can be cleared away before the caller
        // hears of it.
        failure = classify(std::current_exception(), token);
    }
    // After a successful rename there is nothing left here. Otherwise this removes what a failed
    // check or a downloader left behind; if that removal fails, its FileSystemError is thrown in
    // place of the stored failure.
    if (QFileInfo(temporary).exists() || QFileInfo(temporary).isSymLink()) {
        QFile leftover(temporary);
        if (!leftover.remove() && QFileInfo::exists(temporary)) {
            throw FileSystemError(temporary, leftover.errorString());
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return cacheFile;
}

// Load exceptions pass through unchanged. For transport errors, size is tested before timeout, and
// each is looked for in both the nested signal and the token. Other exceptions, such as a
// FileSystemError from the rename, become cancelled or network depending on the token. A requested
// cancellation carries no signal, so it ends in byToken() as cancelled.
std::exception_ptr AttachmentPdfFileLoader::classify(std::exception_ptr failure,
                                                     const AttachmentPdfCancelToken &token)
{
    const auto byToken = [&token] {
        return std::make_exception_ptr(AttachmentPdfLoadException(
            token.isCancelled() ? AttachmentPdfLoadError::cancelled : AttachmentPdfLoadError::network));
    };
    try {
        std::rethrow_exception(failure);
    } catch (const AttachmentPdfLoadException &) {
        return failure;
    } catch (const TransportError &error) {
        const AttachmentPdfCancelReason cause = signalOf(error.error);
        const AttachmentPdfCancelReason reason = token.reason();
        if (cause == AttachmentPdfCancelReason::tooLarge || reason == AttachmentPdfCancelReason::tooLarge) {
            return std::make_exception_ptr(AttachmentPdfLoadException(AttachmentPdfLoadError::tooLarge));
        }
        if (cause == AttachmentPdfCancelReason::timeout || reason == AttachmentPdfCancelReason::timeout) {
            return std::make_exception_ptr(AttachmentPdfLoadException(AttachmentPdfLoadError::timeout));
        }
        return byToken();
    } catch (...) {
        return byToken();
    }
}

QString AttachmentPdfFileLoader::ensureCacheFolder() const
{
    const QString folder = m_cacheFolder();
    if (folder.isEmpty()) {
        throw FileSystemError(folder, QStringLiteral("no cache folder"));
    }
    if (!QDir().mkpath(folder)) {
        throw FileSystemError(folder, QStringLiteral("cannot create the folder"));
    }
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    // The open fails if the last path component is a link or not a directory. The owner and mode
    // checks then use the descriptor, so they concern the directory that was opened even if the
    // path is replaced meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throw FileSystemError(folder, QStringLiteral("not a directory of its own"));
    }
    struct stat status
    {
    };
    const bool owned = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
    // The mask includes the set-id and sticky bits, so a mode of 0755 or 02700 is changed to 0700.
    // A folder with another owner is rejected without trying to change its mode.
    const bool privateMode = owned && ((status.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    if (!owned || !privateMode) {
        throw FileSystemError(folder, QStringLiteral("the folder is not private to this user"));
    }
#else
    if (QFileInfo(folder).isSymLink()) {
        throw FileSystemError(folder, QStringLiteral("not a directory of its own"));
    }
#endif
    return folder;
}

void AttachmentPdfFileLoader::ensureValidPdf(const QString &path) const
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        throw AttachmentPdfLoadException(AttachmentPdfLoadError::unavailable);
    }
    // A file of exactly the largest size passes.
    if (info.size() > m_largestBytes) {
        throw AttachmentPdfLoadException(AttachmentPdfLoadError::tooLarge);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AttachmentPdfLoadException(AttachmentPdfLoadError::unavailable);
    }
    const QByteArray head = file.read(signatureWindow);
    // The error state is read before close(), which can reset it.
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        throw AttachmentPdfLoadException(AttachmentPdfLoadError::unavailable);
    }
    // Latin-1 turns each byte into one character, so binary data cannot upset the search. An empty
    // file has no marker and is invalid.
    if (!QString::fromLatin1(head).contains(QLatin1String("%PDF-"))) {
        throw AttachmentPdfLoadException(AttachmentPdfLoadError::invalid);
    }
}

// Failing to set the time is ignored, as it only makes the file look older to trimCache().
// ExistingOnly keeps a vanished file from being recreated empty.
void AttachmentPdfFileLoader::touch(const QString &path)
{
    if (QFileInfo(path).isSymLink()) {
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
}

// Deletes the oldest files until the total is within the limit. With files of 50, 40 and 30 MB
// from old to new and a limit of 100, the total of 120 drops to 70 after the first and the rest
// stay. Files in keep count towards the total but are skipped, so the total may remain above the
// limit. A negative limit, possible when the cache limit is below the largest size, makes every
// other PDF a candidate.
void AttachmentPdfFileLoader::trimCache(const QString &folder, qint64 limit, const QSet<QString> &keep) const
{
    QList<CachedPdf> files;
    qint64 total = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (!entry.filePath().endsWith(QLatin1String(".pdf"))) {
            continue;
        }
        files.append({entry.filePath(), entry.size(), entry.lastModified()});
        total += entry.size();
    }
    if (total <= limit) {
        return;
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const CachedPdf &a, const CachedPdf &b) { return a.lastModified < b.lastModified; });
    for (const CachedPdf &file : std::as_const(files)) {
        if (total <= limit) {
            return;
        }
        // Paths are compared as text, so keep must hold them as folder, slash and name, the way
        // the directory listing gives them.
        if (keep.contains(file.path)) {
            continue;
        }
        // The first file that cannot be deleted ends the trimming quietly; the load goes on with a
        // larger cache.
        if (!QFile::remove(file.path)) {
            return;
        }
        total -= file.size;
    }
}

QNetworkAccessManager *AttachmentPdfFileLoader::manager()
{
    if (!m_manager) {
        m_manager = new QNetworkAccessManager();
        // Credentials never travel with an attachment's address, not even cached ones.
        m_manager->setCookieJar(nullptr);
    }
    return m_manager;
}

// Streams the reply into a new file while three things can stop it: the token, the deadline and
// the size check. They all work by aborting the reply, after which its finished signal resumes the
// coroutine and the code below the await decides which error to throw.
QCoro::Task<void> AttachmentPdfFileLoader::download(QUrl uri, QString filePath,
                                                    std::chrono::milliseconds timeout,
                                                    AttachmentPdfCancelToken token, qint64 largestBytes,
                                                    Progress progress)
{
    if (token.isCancelled()) {
        throw transportError(TransportErrorKind::Cancelled, uri, ErrorTexts::cancelled);
    }
    auto file = std::make_shared<QFile>(filePath);
    // A new file only (never an existing one or a link), readable by its user alone.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw FileSystemError(filePath, file->errorString());
    }

    QNetworkRequest request(uri);
    // This limit concerns a stalled transfer and starts anew as data moves. A server trickling
    // bytes would never reach it, which is why the deadline timer below bounds the total time.
    request.setTransferTimeout(int(timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    // From here on each exit cleans up through the guard. Listener ids start at 1, so the 0 held
    // until addListener() returns matches nothing.
    DownloadGuard guard{token, 0, manager()->get(request), std::make_unique<QTimer>()};
    QNetworkReply *reply = guard.reply;
    auto writeFailed = std::make_shared<bool>(false);
    guard.listenerId = token.addListener([reply = guard.reply] {
        if (reply) {
            // Later, so that the reply never finishes inside the callback that cancelled.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    guard.deadline->setSingleShot(true);
    // Cancelling the token runs the listener above, which queues the abort. The reason stays
    // behind in the token and tells a timeout from a request once the reply has finished.
    QObject::connect(guard.deadline.get(), &QTimer::timeout, reply, [token] {
        if (!token.isCancelled()) {
            token.cancel(AttachmentPdfCancelReason::timeout);
        }
    });
    guard.deadline->start(timeout);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [token, largestBytes, progress](qint64 received, qint64 expected) {
                         // An unknown length is reported as -1, so then only the received bytes
                         // count. With a largest size of 20971520, an announced 20971521 stops the
                         // download at the first report, while exactly 20971520 is let through.
                         if (received > largestBytes || expected > largestBytes) {
                             token.cancel(AttachmentPdfCancelReason::tooLarge);
                             return;
                         }
                         if (progress && !token.isCancelled()) {
                             progress(received, expected);
                         }
                     });
    // The failure flag is shared with the coroutine. Once a write has failed, later chunks are
    // read and dropped, since appending them would leave a gap in the file.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file, writeFailed, token] {
        const QByteArray chunk = reply->readAll();
        if (!*writeFailed && file->write(chunk) != chunk.size()) {
            *writeFailed = true;
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });

    // A reply that has already finished does not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished()) {
        co_await qCoro(reply, &QNetworkReply::finished);
    }
    // Picks up bytes that no readyRead handler has taken.
    const QByteArray rest = reply->readAll();
    if (!*writeFailed && file->write(rest) != rest.size()) {
        *writeFailed = true;
    }
    // Flushing brings out write errors still hidden in the buffer, such as a full disk, before the
    // file is accepted.
    const bool flushed = !*writeFailed && file->flush();
    file->close();

    // Without an HTTP status the attribute converts to 0, which fails the range test below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError networkError = reply->error();
    const AttachmentPdfCancelReason reason = token.reason();
    if (reason != AttachmentPdfCancelReason::none || networkError != QNetworkReply::NoError || status < 200 ||
        status >= 300 || !flushed) {
        QFile::remove(filePath);
        // The token is consulted first because an abort also shows up as a network error. After a
        // deadline the error carries the timeout signal; after a request it carries none.
        if (reason != AttachmentPdfCancelReason::none) {
            throw transportError(
                TransportErrorKind::Cancelled, uri, ErrorTexts::cancelled,
                reason == AttachmentPdfCancelReason::requested ? AttachmentPdfCancelReason::none : reason);
        }
        if (!flushed && networkError == QNetworkReply::NoError) {
            throw FileSystemError(filePath, file->errorString());
        }
        if (networkError == QNetworkReply::NoError) {
            throw transportError(TransportErrorKind::BadResponse, uri, QStringLiteral("HTTP %1").arg(status));
        }
        throw transportError(TransportErrorKind::ConnectionError, uri, reply->errorString());
    }
}
