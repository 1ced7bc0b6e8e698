#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QString>

#include <memory>

class DesktopPdfPreviewLoader;
class QWidget;

// What the preview needs of an approval attachment. The facade's attachment record and the preview
// gateway's share one name, so the comment rows hand these facts over and only the source of this
// file sees the gateway's record.
struct DesktopApprovalAttachmentPreviewFacts
{
    QString id;
    QString name;
    QString url;
    bool resolved = false;
};

// The icon of the row: by the kind of preview the gateway gives, a file icon for a refused one.
QString desktopApprovalAttachmentIconName(const DesktopApprovalAttachmentPreviewFacts &facts);
// Opens the preview dialog for the gateway's preview of the attachment.
QCoro::Task<void>
showDesktopApprovalAttachmentPreview(QWidget *context, DesktopApprovalAttachmentPreviewFacts facts,
                                     std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader);
// A PDF preview loader over the shared PDF file loader.
std::shared_ptr<const DesktopPdfPreviewLoader> makeDesktopApprovalPdfPreviewLoader();
