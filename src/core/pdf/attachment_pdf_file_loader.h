#pragma once

#include "core/async/shared_result.h"
#include "core/pdf/attachment_pdf_cancel_token.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>

class QNetworkAccessManager;

enum class AttachmentPdfSourceKind
{
    remote
};

struct AttachmentPdfSource
{
    AttachmentPdfSourceKind kind = AttachmentPdfSourceKind::remote;
    QUrl uri;
};

enum class AttachmentPdfLoadError
{
    unavailable,
    timeout,
    cancelled,
    invalid,
    tooLarge,
    network
};

QString attachmentPdfLoadErrorName(AttachmentPdfLoadError error);

class AttachmentPdfLoadException final : public std::exception
{
public:
    explicit AttachmentPdfLoadException(AttachmentPdfLoadError error);
    AttachmentPdfLoadError error() const { return m_error; }
    // "AttachmentPdfLoadException(AttachmentPdfLoadError.<name>)"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    AttachmentPdfLoadError m_error;
    QByteArray m_what;
};

// The cause a download carries when it was cut off by one of its own signals.
struct AttachmentPdfCancelSignal
{
    AttachmentPdfCancelReason reason = AttachmentPdfCancelReason::none;
};

// Downloads PDFs into a private cache folder, one file per address, checks them, and keeps the folder
// within its limit by deleting the least recently used files. Loads of one address run one after
// another, so the second finds the file the first cached. Remote files are fetched without any of
// the session's credentials. The loader must outlive the loads it runs.
class AttachmentPdfFileLoader final
{
public:
    using Progress = std::function<void(qint64 received, qint64 expected)>;
    using CacheFolderProvider = std::function<QString()>;
    // Fetches the address into the file, or throws; deletes the file on error.
    using Downloader = std::function<QCoro::Task<void>(
        QUrl uri, QString filePath, std::chrono::milliseconds timeout, AttachmentPdfCancelToken token,
        qint64 largestBytes, Progress progress)>;

    static constexpr qint64 defaultLargestBytes = 20971520;
    static constexpr qint64 defaultCacheLimitBytes = 104857600;
    static constexpr std::chrono::milliseconds defaultTimeout{20000};

    // An empty provider is the user's cache folder; an empty downloader is the loader's own HTTP download.
    explicit AttachmentPdfFileLoader(CacheFolderProvider cacheFolder = {}, Downloader downloader = {},
                                     qint64 largestBytes = defaultLargestBytes,
                                     qint64 cacheLimitBytes = defaultCacheLimitBytes);
    ~AttachmentPdfFileLoader();
    AttachmentPdfFileLoader(const AttachmentPdfFileLoader &) = delete;
    AttachmentPdfFileLoader &operator=(const AttachmentPdfFileLoader &) = delete;

    // Created on first use and never destroyed.
    static AttachmentPdfFileLoader &instance();

    // "attachment_pdf_cache" in the user's cache location.
    static QString defaultCacheFolder();
    // SHA-256 of the address's text, lower-case hex.
    static QString cacheKeyOf(const QUrl &uri);

    // The path of the cached file. Fails with AttachmentPdfLoadException, a FileSystemError, or what
    // the steps let through.
    QCoro::Task<QString> load(AttachmentPdfSource source, AttachmentPdfCancelToken token, bool forceRefresh,
                              Progress progress, std::chrono::milliseconds timeout = defaultTimeout);

    // Addresses with a load running or queued.
    qsizetype inFlightCount() const { return m_inFlight.size(); }

    // Its own plain HTTP download: no credentials, the time-out as a deadline for the whole
    // download, cut off as soon as the announced or received size passes the largest.
    QCoro::Task<void> download(QUrl uri, QString filePath, std::chrono::milliseconds timeout,
                               AttachmentPdfCancelToken token, qint64 largestBytes, Progress progress);

private:
    struct CachedPdf
    {
        QString path;
        qint64 size = 0;
        QDateTime lastModified;
    };

    QCoro::Task<QString> loadRemote(QUrl uri, AttachmentPdfCancelToken token, bool forceRefresh,
                                    Progress progress, std::chrono::milliseconds timeout);
    QCoro::Task<QString> loadRemoteExclusively(QUrl uri, QString key, AttachmentPdfCancelToken token,
                                               bool forceRefresh, Progress progress,
                                               std::chrono::milliseconds timeout);
    // The cache folder, created with its parents, a real directory only its user can enter.
    QString ensureCacheFolder() const;
    void ensureValidPdf(const QString &path) const;
    static void touch(const QString &path);
    void trimCache(const QString &folder, qint64 limit, const QSet<QString> &keep) const;
    static std::exception_ptr classify(std::exception_ptr failure, const AttachmentPdfCancelToken &token);
    QNetworkAccessManager *manager();

    CacheFolderProvider m_cacheFolder;
    Downloader m_downloader;
    qint64 m_largestBytes;
    qint64 m_cacheLimitBytes;
    QHash<QString, SharedResult<void>> m_inFlight;
    QPointer<QNetworkAccessManager> m_manager;
};
