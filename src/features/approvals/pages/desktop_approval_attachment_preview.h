#pragma once

#include "core/preview/desktop_attachment_preview_gateway.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <memory>

class DesktopPdfPreviewLoader;
class QWidget;

// The icon of the row: by the kind of preview the gateway gives, a file icon for a refused one.
QString desktopApprovalAttachmentIconName(const DesktopApprovalCommentAttachment &attachment);
// Opens the preview dialog for the gateway's preview of the attachment.
QCoro::Task<void>
showDesktopApprovalAttachmentPreview(QWidget *context, DesktopApprovalCommentAttachment attachment,
                                     std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader);
// A PDF preview loader over the shared PDF file loader.
std::shared_ptr<const DesktopPdfPreviewLoader> makeDesktopApprovalPdfPreviewLoader();
