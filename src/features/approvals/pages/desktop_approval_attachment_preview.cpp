#include "features/approvals/pages/desktop_approval_attachment_preview.h"

#include "core/pdf/desktop_pdf_preview_loader.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "features/approvals/pages/desktop_attachment_preview_dialog.h"

namespace {

DesktopAttachmentPreviewResult previewOf(const DesktopApprovalAttachmentPreviewFacts &facts)
{
    return DesktopAttachmentPreviewGateway::instance().prepareCommentAttachment(
        DesktopApprovalCommentAttachment{facts.id, facts.name, facts.url, facts.resolved});
}

} // namespace

QString desktopApprovalAttachmentIconName(const DesktopApprovalAttachmentPreviewFacts &facts)
{
    const DesktopAttachmentPreviewResult preview = previewOf(facts);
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
    case DesktopAttachmentPreviewKind::unsupported:
        break;
    }
    return QStringLiteral("insert_drive_file");
}

QCoro::Task<void>
showDesktopApprovalAttachmentPreview(QWidget *context, DesktopApprovalAttachmentPreviewFacts facts,
                                     std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader)
{
    QCoro::Task<void> shown = showDesktopAttachmentPreview(context, previewOf(facts), std::move(pdfLoader));
    co_await shown;
}

std::shared_ptr<const DesktopPdfPreviewLoader> makeDesktopApprovalPdfPreviewLoader()
{
    return std::make_shared<const DesktopPdfPreviewLoader>();
}
