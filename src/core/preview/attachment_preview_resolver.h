#pragma once

#include "core/files/upload_result.h"

#include <QtCore/QString>

enum class AttachmentPreviewKind
{
    image,
    pdf,
    officeDocument,
    unsupported
};

// Tells the kind of an attachment from its file extension; holds no state.
class AttachmentPreviewResolver final
{
public:
    AttachmentPreviewResolver() = delete;

    static AttachmentPreviewKind kindOf(const UploadResult &entry);
    // Lower case without the dot, from the name, else from the url's (or local path's) path; empty when none.
    static QString extensionOf(const UploadResult &entry);

private:
    static QString extensionFromPath(const QString &path);
};
