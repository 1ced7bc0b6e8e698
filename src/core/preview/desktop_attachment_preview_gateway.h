#pragma once

#include "core/preview/attachment_preview_resolver.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

enum class DesktopAttachmentPreviewKind
{
    image,
    pdf,
    officeDocument,
    unsupported
};

DesktopAttachmentPreviewKind desktopPreviewKindOf(AttachmentPreviewKind kind);

struct DesktopAttachmentPreviewIntent
{
    QString name;
    // Absolute, http or https.
    QUrl source;
    DesktopAttachmentPreviewKind kind = DesktopAttachmentPreviewKind::unsupported;
};

struct DesktopAttachmentPreviewResult
{
    bool ready = false;
    std::optional<DesktopAttachmentPreviewIntent> intent;
    std::optional<QString> message;

    static DesktopAttachmentPreviewResult ofIntent(DesktopAttachmentPreviewIntent intent);
    static const DesktopAttachmentPreviewResult &unresolved();
    static const DesktopAttachmentPreviewResult &unavailableSource();
};

// The attachment of an approval comment or business record, as its stored file's details were read.
struct DesktopApprovalCommentAttachment
{
    QString id;
    QString name;
    QString url;
    bool resolved = false;

    friend bool operator==(const DesktopApprovalCommentAttachment &,
                           const DesktopApprovalCommentAttachment &) = default;
};

// Turns an attachment into what the preview dialog shows, or the reason it cannot; holds no state.
class DesktopAttachmentPreviewGateway final
{
public:
    static const DesktopAttachmentPreviewGateway &instance();

    DesktopAttachmentPreviewResult
    prepareCommentAttachment(const DesktopApprovalCommentAttachment &attachment) const;

    // A trimmed url that parses with a host and an http or https scheme (any letter case).
    static std::optional<QUrl> sourceUri(const QString &url);

private:
    DesktopAttachmentPreviewGateway() = default;
};
