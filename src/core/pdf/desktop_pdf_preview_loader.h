#pragma once

#include "core/async/shared_result.h"
#include "core/pdf/attachment_pdf_file_loader.h"
#include "core/preview/desktop_attachment_preview_gateway.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <optional>

struct DesktopPdfPreviewFile
{
    QString path;
};

struct DesktopPdfPreviewLoadResult
{
    bool ready = false;
    std::optional<DesktopPdfPreviewFile> file;
    std::optional<QString> message;

    static DesktopPdfPreviewLoadResult ofFile(QString path);
    static DesktopPdfPreviewLoadResult ofMessage(QString message);
};

// One running preview load: its result, which any number of awaiters share, and its cancellation.
class DesktopPdfPreviewLoadSession final
{
public:
    DesktopPdfPreviewLoadSession(SharedResult<DesktopPdfPreviewLoadResult> result,
                                 AttachmentPdfCancelToken token);

    const SharedResult<DesktopPdfPreviewLoadResult> &result() const { return m_result; }
    // A load still waiting or downloading then ends as cancelled; one past its download completes.
    void cancel() const;

private:
    SharedResult<DesktopPdfPreviewLoadResult> m_result;
    AttachmentPdfCancelToken m_token;
};

// The preview dialog's side of PDF loading: a cancellable session per load and one Chinese message
// for every failure; it never throws.
class DesktopPdfPreviewLoader final
{
public:
    // The fraction received, from 0 to 1, or none while the size is unknown.
    using Progress = std::function<void(std::optional<double> fraction)>;

    explicit DesktopPdfPreviewLoader(
        AttachmentPdfFileLoader &fileLoader = AttachmentPdfFileLoader::instance(),
        std::chrono::milliseconds downloadTimeout = AttachmentPdfFileLoader::defaultTimeout);

    DesktopPdfPreviewLoadSession load(DesktopAttachmentPreviewIntent intent, bool forceRefresh = false,
                                      Progress progress = {}) const;

    // The message shown for a failure of a load.
    static QString messageOf(std::exception_ptr failure);

private:
    AttachmentPdfFileLoader *m_fileLoader;
    std::chrono::milliseconds m_downloadTimeout;
};
