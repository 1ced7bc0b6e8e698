/*
 * Sorts an attachment into a preview kind by its extension alone; the content is not looked at.
 * kindOf gets the extension from extensionOf, which tries the name first and turns to the address
 * only when the name gives none.
 */
#include "core/preview/attachment_preview_resolver.h"

#include <QtCore/QUrl>

AttachmentPreviewKind AttachmentPreviewResolver::kindOf(const UploadResult &entry)
{
    static const QStringList images{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp"),
                                    QStringLiteral("heic"), QStringLiteral("heif")};
    static const QStringList office{QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
                                    QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx")};
    const QString extension = extensionOf(entry);
    if (extension.isEmpty()) {
        return AttachmentPreviewKind::unsupported;
    }
    if (images.contains(extension)) {
        return AttachmentPreviewKind::image;
    }
    if (extension == QLatin1String("pdf")) {
        return AttachmentPreviewKind::pdf;
    }
    if (office.contains(extension)) {
        return AttachmentPreviewKind::officeDocument;
    }
    return AttachmentPreviewKind::unsupported;
}

QString AttachmentPreviewResolver::extensionOf(const UploadResult &entry)
{
    const QString fromName = extensionFromPath(entry.name);
    if (!fromName.isEmpty()) {
        return fromName;
    }
    // A url that holds a value wins over localPath, even an empty one.
    const QString address = entry.url ? *entry.url : entry.localPath;
    const QUrl uri(address);
    if (!uri.isValid()) {
        return {};
    }
    // Only the path is searched, so a query cannot supply the extension: "/files/a.PDF?v=1.2"
    // gives "pdf", not "2".
    return extensionFromPath(uri.path());
}

QString AttachmentPreviewResolver::extensionFromPath(const QString &path)
{
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A trailing dot counts as no extension: in "report." the dot is at 6 and the size is 7. A
    // leading dot does count, so ".pdf" gives "pdf".
    if (dot < 0 || dot == last.size() - 1) {
        return {};
    }
    return last.mid(dot + 1).toLower();
}
