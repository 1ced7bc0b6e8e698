/*
 * Decides whether an attachment can be previewed, and from which address and as which kind.
 * prepareCommentAttachment first requires the stored details to have been read, then an address
 * that sourceUri accepts, and only then classifies the attachment by its extension. The two
 * refusals are fixed results shared by reference, while a ready result is built for each call.
 */
#include "core/preview/desktop_attachment_preview_gateway.h"

DesktopAttachmentPreviewKind desktopPreviewKindOf(AttachmentPreviewKind kind)
{
    // There is no default label, so compilers that warn about unhandled enumerators can point at a
    // kind added later; until it is mapped it ends as unsupported.
    switch (kind) {
    case AttachmentPreviewKind::image:
        return DesktopAttachmentPreviewKind::image;
    case AttachmentPreviewKind::pdf:
        return DesktopAttachmentPreviewKind::pdf;
    case AttachmentPreviewKind::officeDocument:
        return DesktopAttachmentPreviewKind::officeDocument;
    case AttachmentPreviewKind::unsupported:
        break;
    }
    return DesktopAttachmentPreviewKind::unsupported;
}

DesktopAttachmentPreviewResult DesktopAttachmentPreviewResult::ofIntent(DesktopAttachmentPreviewIntent intent)
{
    return {true, std::move(intent), std::nullopt};
}

const DesktopAttachmentPreviewResult &DesktopAttachmentPreviewResult::unresolved()
{
    static const DesktopAttachmentPreviewResult result{false, std::nullopt,
                                                       QStringLiteral("附件信息尚未加载完成")};
    return result;
}

const DesktopAttachmentPreviewResult &DesktopAttachmentPreviewResult::unavailableSource()
{
    static const DesktopAttachmentPreviewResult result{false, std::nullopt,
                                                       QStringLiteral("附件地址不可用，暂时无法预览")};
    return result;
}

const DesktopAttachmentPreviewGateway &DesktopAttachmentPreviewGateway::instance()
{
    static const DesktopAttachmentPreviewGateway gateway;
    return gateway;
}

std::optional<QUrl> DesktopAttachmentPreviewGateway::sourceUri(const QString &url)
{
    const QUrl uri(url.trimmed());
    // QUrl takes relative text such as "files/a.pdf" as valid, so the host test is what turns it
    // away.
    if (!uri.isValid() || uri.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = uri.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        return std::nullopt;
    }
    return uri;
}

DesktopAttachmentPreviewResult DesktopAttachmentPreviewGateway::prepareCommentAttachment(
    const DesktopApprovalCommentAttachment &attachment) const
{
    if (!attachment.resolved) {
        return DesktopAttachmentPreviewResult::unresolved();
    }
    const std::optional<QUrl> source = sourceUri(attachment.url);
    if (!source) {
        return DesktopAttachmentPreviewResult::unavailableSource();
    }
    // A temporary entry made for the resolver, which reads just the name, url and localPath; the
    // size and status do not affect the kind.
    UploadResult entry;
    entry.name = attachment.name;
    entry.size = 0;
    entry.status = UploadStatus::success;
    entry.url = source->toString();
    entry.ossId = attachment.id;
    const AttachmentPreviewKind kind = AttachmentPreviewResolver::kindOf(entry);
    // An unsupported kind still gives a ready result, so callers have to look at the intent's kind
    // as well as at ready.
    return DesktopAttachmentPreviewResult::ofIntent({attachment.name, *source, desktopPreviewKindOf(kind)});
}
