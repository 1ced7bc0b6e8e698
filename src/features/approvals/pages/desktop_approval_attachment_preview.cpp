/*
 * Asks the shared preview gateway how a comment attachment can be shown and turns the answer into
 * a row icon or a preview dialog. Both go through previewOf(), so the icon and the dialog rest on
 * the same decision.
 */
#include "features/approvals/pages/desktop_approval_attachment_preview.h"

#include "core/pdf/desktop_pdf_preview_loader.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "kit/preview/desktop_attachment_preview_dialog.h"

namespace {

DesktopAttachmentPreviewResult previewOf(const DesktopApprovalCommentAttachment &attachment)
{
    return DesktopAttachmentPreviewGateway::instance().prepareCommentAttachment(attachment);
}

} // namespace

QString desktopApprovalAttachmentIconName(const DesktopApprovalCommentAttachment &attachment)
{
    const DesktopAttachmentPreviewResult preview = previewOf(attachment);
    // A refused attachment has no intent, so its kind can be read only after this check.
    if (!preview.intent) {
        return QStringLiteral("insert_drive_file");
    }
    switch (preview.intent->kind) {
    case DesktopAttachmentPreviewKind::image:
        return QStringLiteral("image");
    case DesktopAttachmentPreviewKind::pdf:
        return QStringLiteral("picture_as_pdf");
    case DesktopAttachmentPreviewKind::officeDocument:
        return QStringLiteral("description");
    // Leaves the switch for the same file icon that a refused attachment gets.
    case DesktopAttachmentPreviewKind::unsupported:
        break;
    }
    return QStringLiteral("insert_drive_file");
}

// The attachment is taken by value because a coroutine's reference parameter could dangle once the
// caller goes on.
QCoro::Task<void>
showDesktopApprovalAttachmentPreview(QWidget *context, DesktopApprovalCommentAttachment attachment,
                                     std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader)
{
    QCoro::Task<void> shown =
        showDesktopAttachmentPreview(context, previewOf(attachment), std::move(pdfLoader));
    co_await shown;
}

std::shared_ptr<const DesktopPdfPreviewLoader> makeDesktopApprovalPdfPreviewLoader()
{
    return std::make_shared<const DesktopPdfPreviewLoader>();
}
