#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <memory>
#include <optional>

class DesktopPdfPreviewLoader;
class QWidget;
struct DesktopAttachmentPreviewResult;

// Opens the preview of one attachment over the window of the context and completes when it is closed:
// a picture fitted and zoomable, a PDF loaded into the local cache and shown in the PDF view, or why
// the file cannot be shown. The dialog holds at most one PDF load and cancels it when it closes.
// Without a loader, one over the shared PDF file loader.
//
// Only declared here: the preview gateway's attachment record shares its name with the approval
// facade's, so this header stays includable beside the facade.
QCoro::Task<void> showDesktopAttachmentPreview(QWidget *context, DesktopAttachmentPreviewResult result,
                                               std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader = {});

// "正在加载 PDF" while the size is unknown, else "正在加载 " and the whole percent, clamped to 0..100.
QString desktopPdfPreviewProgressText(const std::optional<double> &fraction);

// A picture the preview shows: at most 20 MB of bytes and 40 million pixels, read under an allocation
// limit, never SVG; a null image otherwise.
QImage decodeDesktopAttachmentImage(const QByteArray &bytes);
