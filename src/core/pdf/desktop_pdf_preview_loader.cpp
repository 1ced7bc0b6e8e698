/*
 * Runs a PDF load in the background and turns its outcome into something to show, either a file
 * path or a message in Chinese. load() creates a token and a shared result, starts the coroutine
 * with copies of both and returns a session holding the same pair. Cancelling the session makes
 * the file loader fail, and that failure comes back as an ordinary message in the result. The file
 * loader is held by plain pointer and must outlive the loads started here.
 */
#include "core/pdf/desktop_pdf_preview_loader.h"

#include "core/files/file_system_error.h"

namespace {

// Arguments are taken by value because load() returns at the first suspension, when references to
// its locals would dangle.
QCoro::Task<void> runPreviewLoad(AttachmentPdfFileLoader *fileLoader, DesktopAttachmentPreviewIntent intent,
                                 bool forceRefresh, DesktopPdfPreviewLoader::Progress progress,
                                 std::chrono::milliseconds timeout, AttachmentPdfCancelToken token,
                                 SharedResult<DesktopPdfPreviewLoadResult> result)
{
    if (intent.kind != DesktopAttachmentPreviewKind::pdf) {
        result.setValue(DesktopPdfPreviewLoadResult::ofMessage(QStringLiteral("此文件不是 PDF，无法加载")));
        co_return;
    }
    // Byte counts become a fraction: 5 of 20 MB gives 0.25. A length of 0 or -1 gives no value,
    // which also avoids dividing by zero.
    AttachmentPdfFileLoader::Progress bytes = [progress](qint64 received, qint64 expected) {
        if (!progress) {
            return;
        }
        if (expected >= 1) {
            progress(double(received) / double(expected));
        } else {
            progress(std::nullopt);
        }
    };
    // Nothing awaits this task, so an exception leaving it would reach no one and the result would
    // stay unset.
    try {
        // Bound before the await: GCC 12 destroys temporaries of a co_await expression twice.
        const AttachmentPdfSource source{AttachmentPdfSourceKind::remote, intent.source};
        QCoro::Task<QString> pending =
            fileLoader->load(source, token, forceRefresh, std::move(bytes), timeout);
        const QString path = co_await std::move(pending);
        result.setValue(DesktopPdfPreviewLoadResult::ofFile(path));
    } catch (...) {
        result.setValue(DesktopPdfPreviewLoadResult::ofMessage(
            DesktopPdfPreviewLoader::messageOf(std::current_exception())));
    }
}

} // namespace

// The two factories fill either the file or the message and leave the other empty.
DesktopPdfPreviewLoadResult DesktopPdfPreviewLoadResult::ofFile(QString path)
{
    return {true, DesktopPdfPreviewFile{std::move(path)}, std::nullopt};
}

DesktopPdfPreviewLoadResult DesktopPdfPreviewLoadResult::ofMessage(QString message)
{
    return {false, std::nullopt, std::move(message)};
}

DesktopPdfPreviewLoadSession::DesktopPdfPreviewLoadSession(SharedResult<DesktopPdfPreviewLoadResult> result,
                                                           AttachmentPdfCancelToken token)
    : m_result(std::move(result))
    , m_token(std::move(token))
{}

// If the token already has a reason, such as a timeout, that one stands and this call does
// nothing.
void DesktopPdfPreviewLoadSession::cancel() const
{
    m_token.cancel(AttachmentPdfCancelReason::requested);
}

DesktopPdfPreviewLoader::DesktopPdfPreviewLoader(AttachmentPdfFileLoader &fileLoader,
                                                 std::chrono::milliseconds downloadTimeout)
    : m_fileLoader(&fileLoader)
    , m_downloadTimeout(downloadTimeout)
{}

DesktopPdfPreviewLoadSession DesktopPdfPreviewLoader::load(DesktopAttachmentPreviewIntent intent,
                                                           bool forceRefresh, Progress progress) const
{
    AttachmentPdfCancelToken token;
    SharedResult<DesktopPdfPreviewLoadResult> result;
    // The session takes its copies before the task starts. An intent of another kind is answered
    // without suspending, so its result is already set when load() returns.
    DesktopPdfPreviewLoadSession session(result, token);
    // Runs on by itself; every outcome ends in the shared result.
    runPreviewLoad(m_fileLoader, std::move(intent), forceRefresh, std::move(progress), m_downloadTimeout,
                   token, result);
    return session;
}

// The switch has no default; a value outside it, like an exception of an unlisted type, falls
// through to the general message at the end.
QString DesktopPdfPreviewLoader::messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AttachmentPdfLoadException &exception) {
        switch (exception.error()) {
        case AttachmentPdfLoadError::unavailable:
            return QStringLiteral("PDF 文件已不存在");
        case AttachmentPdfLoadError::timeout:
            return QStringLiteral("PDF 下载超时，请检查网络后重试");
        case AttachmentPdfLoadError::cancelled:
            return QStringLiteral("PDF 加载已取消");
        case AttachmentPdfLoadError::invalid:
            return QStringLiteral("文件内容不是有效的 PDF");
        case AttachmentPdfLoadError::tooLarge:
            // The text is fixed and matches the default largest size, 20 x 1024 x 1024 = 20971520
            // bytes. It does not follow a loader built with another limit.
            return QStringLiteral("PDF 文件超过 20MB，暂不支持预览");
        case AttachmentPdfLoadError::network:
            return QStringLiteral("PDF 下载失败，请检查网络后重试");
        }
    } catch (const FileSystemError &) {
        // Reached when the cache folder cannot be prepared or an old file cannot be removed.
        return QStringLiteral("PDF 缓存不可用，请稍后重试");
    } catch (...) {
    }
    return QStringLiteral("PDF 加载失败，请稍后重试");
}
