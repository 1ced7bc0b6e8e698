/*
 * Shows one attachment in a modal dialog whose body follows the kind in the preview result: a
 * picture is fetched, decoded and zoomed, a PDF goes through a loader session, and other files get
 * a notice with a download button. A result without an intent shows a refusal message. Network
 * replies and coroutines can finish after the dialog is gone or has moved on, so they go through
 * guarded pointers, and PDF loads also carry a serial that outdates earlier ones. The body must
 * exist before a PDF load starts, because the load draws its states into it.
 */
#include "kit/preview/desktop_attachment_preview_dialog.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_savers.h"
#include "core/files/desktop_system_viewer.h"
#include "core/net/credential_free_fetch.h"
#include "core/pdf/desktop_pdf_preview_loader.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#ifdef APP_HAS_QTPDF
#include "kit/preview/desktop_pdf_preview.h"
#endif
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Shorter than the limit for a download, as this one runs while the user looks at a spinner.
constexpr int imageTimeoutMs = 20000;
// A file the preview cannot show is fetched for saving within these bounds: the largest file an
// attachment may be, and a minute.
constexpr int downloadTimeoutMs = 60000;
constexpr qint64 largestDownloadBytes = 20971520;
// Pixels of a picture worth decoding, and the memory the reader may take for it.
constexpr qint64 largestPixels = 40'000'000;
// A picture at the pixel limit with 4 bytes per pixel takes 160,000,000 bytes, about 153 MB, and
// fits. At 8 bytes per pixel it would take about 305 MB, so the reader refuses it although its
// pixel count passes.
constexpr int readerAllocationLimitMb = 192;
constexpr qreal zoomStep = 1.25;

QLabel *textLabel(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Some of these texts are messages that arrive with a result, so markup in them is shown as it
    // stands and not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(DesktopThemeFonts::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
    label->setPalette(palette);
    return label;
}

// Centres an icon and a text between two stretches. savableNotice() and pdfOutsideNotice() build
// on this shape: they cast the layout to QVBoxLayout and insert their controls before its last
// item, so the closing stretch must stay last.
QWidget *centredNotice(const QString &icon, const QColor &color, const QString &text, const QString &name,
                       QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    layout->addWidget(new DesktopIconView(icon, 48, color, box), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(textLabel(text, name + QStringLiteral("-text"), box));
    layout->addStretch();
    return box;
}

// The loading view of both pictures and PDFs. A caller that will change the text later passes
// `label` and gets the text label back through it; null is accepted when the text stays fixed.
QWidget *spinnerWithText(const QString &text, const QString &name, QLabel **label, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    auto *spinner = new DesktopLoadingSpinner(text, false, box);
    spinner->setFixedSize(28, 28);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    QLabel *shown = textLabel(text, name + QStringLiteral("-text"), box);
    layout->addWidget(shown);
    layout->addStretch();
    if (label) {
        *label = shown;
    }
    return box;
}

using CredentialFreeFetch::isWebScheme;

// The reader's allocation limit for one read, put back afterwards: the limit is process-wide.
class ReaderAllocationLimit final
{
public:
    explicit ReaderAllocationLimit(int megabytes)
        : m_previous(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~ReaderAllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
    ReaderAllocationLimit(const ReaderAllocationLimit &) = delete;
    ReaderAllocationLimit &operator=(const ReaderAllocationLimit &) = delete;

private:
    int m_previous;
};

} // namespace

// A picture fetched from the address the service gave, without any of the session's credentials,
// at most 20 MB; fitted into the view and zoomable from half to four times.
class DesktopAttachmentImageView final : public QWidget
{
public:
    // Serves both as the bound of the fetch and as the check in decodeDesktopAttachmentImage(), so
    // the two must stay the same number.
    static constexpr qint64 largestBytes = 20971520;
    // Both bounds are factors on the fitted size and not on the picture's own pixels: a picture
    // fitted at a quarter of its size reaches its own pixels at 4.0.
    static constexpr qreal minimumZoom = 0.5;
    static constexpr qreal maximumZoom = 4.0;

    explicit DesktopAttachmentImageView(const QUrl &source, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(DesktopAttachmentImageView)

    // 1 is the fitted size.
    void setZoom(qreal zoom);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Canvas;
    void finish(const QByteArray &bytes, bool received);
    void place();

    // Null while the picture loads and after a failure; place() then updates the zoom label and
    // nothing else.
    QImage m_image;
    qreal m_zoom = 1.0;
    // The viewer, or the picture's own loading and failure views in its place.
    DesktopStateStack *m_states = nullptr;
    QWidget *m_loadingView;
    QWidget *m_failure;
    QWidget *m_viewer;
    QScrollArea *m_scroll;
    Canvas *m_canvas;
    QLabel *m_zoomLabel;
};

// The dialog itself: a title with the close control over the body of the attachment's kind.
class DesktopAttachmentPreviewDialog final : public QWidget
{
public:
    static constexpr int maxWidth = 880;
    static constexpr int maxHeight = 680;

    DesktopAttachmentPreviewDialog(DesktopAttachmentPreviewResult result,
                                   std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader,
                                   std::function<void()> close, QWidget *parent = nullptr);
    ~DesktopAttachmentPreviewDialog() override;
    Q_DISABLE_COPY_MOVE(DesktopAttachmentPreviewDialog)

    // Loads the PDF again, past the cache.
    void reloadPdf();
    // Cancels the running PDF load; its result and progress change nothing afterwards.
    void cancelPdfLoad();

    QSize sizeHint() const override;
    // Its size is its own, whatever its content would wrap to.
    bool hasHeightForWidth() const override { return false; }

private:
    QWidget *buildBody();
    void closeDialog();
    void loadPdf(bool forceRefresh);
    void showPdfState();
    // Static, with a guarded pointer in place of `this`: the coroutine's frame can outlive the
    // dialog, so it must look at `self` again after each co_await before touching a member.
    static QCoro::Task<void> awaitPdf(QPointer<DesktopAttachmentPreviewDialog> self, int serial,
                                      SharedResult<DesktopPdfPreviewLoadResult> result);
    // The notice of a file the preview cannot show, with "下载", which saves the file where the user
    // chooses.
    QWidget *savableNotice(const QString &icon, const QColor &color, const QString &text,
                           const QString &name);
    // A build without the in-app PDF view: the loaded file opens in the system's viewer or is saved.
    QWidget *pdfOutsideNotice(const QString &path);
    void download();
    void showDownloadState(const QString &status, bool error);
    // Hands the loaded file to the system's viewer and says when none took it.
    static QCoro::Task<void> openOutside(QPointer<DesktopAttachmentPreviewDialog> self, QString path);
    static QCoro::Task<void> saveDownloaded(QPointer<DesktopAttachmentPreviewDialog> self, QByteArray bytes,
                                            QString name);

    DesktopAttachmentPreviewResult m_result;
    std::shared_ptr<const DesktopPdfPreviewLoader> m_pdfLoader;
    std::function<void()> m_close;
    // Set while a load has been started and not cancelled. It stays set after the load has
    // finished, until the next cancelPdfLoad().
    std::optional<DesktopPdfPreviewLoadSession> m_pdfSession;
    // Empty while a load runs, which is what makes showPdfState() choose the spinner.
    std::optional<DesktopPdfPreviewLoadResult> m_pdfResult;
    std::optional<double> m_pdfProgress;
    // The number of the current load. Callbacks keep the number they started with and do nothing
    // once it differs.
    int m_pdfSerial = 0;
    // Stays null for the other kinds, and showPdfState() returns at once then.
    QWidget *m_pdfHost = nullptr;
    // The one view now in the host: spinner, document or failure. showPdfState() replaces it as a
    // whole.
    QWidget *m_pdfContent = nullptr;
    // Belongs to the spinner view and goes with it, so the pointer has to turn null by itself.
    QPointer<QLabel> m_pdfProgressLabel;
    // Set by savableNotice() alone. The PDF notice has its own buttons and leaves this null, so
    // showDownloadState() checks it.
    QPointer<DesktopButton> m_download;
    QPointer<QLabel> m_downloadStatus;
    // True from the press until the save has ended, across both the fetch and the saving, so a
    // second press in between does nothing.
    bool m_downloading = false;
    // The system's viewer is being started.
    bool m_opening = false;
};

// The picture at the view's scale, centred in whatever room the scroll area gives it.
class DesktopAttachmentImageView::Canvas final : public QWidget
{
public:
    explicit Canvas(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("desktop-attachment-image-canvas"));
    }

    // Only takes the picture and asks for a repaint. The caller sizes the canvas afterwards, from
    // scaledSize(), which depends on the values set here.
    void present(const QImage &image, qreal scale)
    {
        m_image = image;
        m_scale = scale;
        update();
    }

    QSize scaledSize() const
    {
        // At least one pixel each way, so a thin picture does not vanish: 2000 x 1 at scale 0.1
        // gives 200 x 1, where plain rounding would give a height of 0.
        return QSize(qMax(1, qRound(m_image.width() * m_scale)), qMax(1, qRound(m_image.height() * m_scale)));
    }

    // Gets the vertical wheel delta of a Ctrl+wheel event. While it is empty, such events are
    // handled like plain scrolling.
    std::function<void(int)> onZoomWheel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize size = scaledSize();
        // The canvas may be larger than the picture, and the rest is split evenly: on a canvas 800
        // wide a picture 300 wide starts at x = 250.
        const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                           size.height());
        painter.drawImage(target, m_image);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        if (event->modifiers() & Qt::ControlModifier && onZoomWheel) {
            onZoomWheel(event->angleDelta().y());
            event->accept();
            return;
        }
        // The base class ignores the event, so it travels on to the scroll area, which scrolls.
        QWidget::wheelEvent(event);
    }

private:
    QImage m_image;
    qreal m_scale = 1;
};

// Builds the viewer and its loading and failure views first, shows the loading view, then starts
// the fetch. finish() is the single way out of loading, whether or not a request was made.
DesktopAttachmentImageView::DesktopAttachmentImageView(const QUrl &source, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-attachment-image-view"));
    m_loadingView = spinnerWithText(QStringLiteral("正在加载图片"),
                                    QStringLiteral("desktop-attachment-image-loading"), nullptr, this);
    m_failure = centredNotice(QStringLiteral("broken_image"), DesktopPalette::secondaryText,
                              QStringLiteral("图片加载失败，请稍后重试"),
                              QStringLiteral("desktop-attachment-image-failed"), this);

    m_viewer = new QWidget(this);
    auto *viewerLayout = new QVBoxLayout(m_viewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->setSpacing(8);
    m_scroll = new QScrollArea(m_viewer);
    m_scroll->setObjectName(QStringLiteral("desktop-attachment-image-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // place() sets the canvas size itself. If the scroll area resized the canvas to its viewport,
    // an enlarged picture would be cut off with nothing to scroll to.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_canvas = new Canvas(m_scroll);
    m_canvas->onZoomWheel = [this](int delta) {
        // One event is one zoom step however large its delta is. A purely horizontal movement has
        // a vertical delta of 0 and must not count as zooming out.
        if (delta != 0) {
            setZoom(delta > 0 ? m_zoom * zoomStep : m_zoom / zoomStep);
        }
    };
    m_scroll->setWidget(m_canvas);
    viewerLayout->addWidget(m_scroll, 1);
    auto *bar = new QWidget(m_viewer);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(8);
    barLayout->addStretch();
    auto *zoomOut = new DesktopIconButton(QStringLiteral("remove"), QStringLiteral("缩小"), 28, 16, bar);
    zoomOut->setObjectName(QStringLiteral("desktop-attachment-image-zoom-out"));
    zoomOut->setOnPressed([this] { setZoom(m_zoom / zoomStep); });
    barLayout->addWidget(zoomOut);
    m_zoomLabel = new QLabel(bar);
    m_zoomLabel->setObjectName(QStringLiteral("desktop-attachment-image-zoom"));
    m_zoomLabel->setFont(DesktopThemeFonts::font(13));
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(m_zoomLabel);
    auto *zoomIn = new DesktopIconButton(QStringLiteral("add"), QStringLiteral("放大"), 28, 16, bar);
    zoomIn->setObjectName(QStringLiteral("desktop-attachment-image-zoom-in"));
    zoomIn->setOnPressed([this] { setZoom(m_zoom * zoomStep); });
    barLayout->addWidget(zoomIn);
    barLayout->addStretch();
    viewerLayout->addWidget(bar);
    m_states = new DesktopStateStack(m_viewer);
    m_states->addView(m_loadingView);
    m_states->addView(m_failure);
    m_states->showView(m_loadingView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    // Addresses that are not web addresses go straight to the failure view without a request.
    // finish() runs inside the constructor here, so the state stack, the scroll area and the zoom
    // label must all exist by now.
    if (!source.isValid() || !isWebScheme(source)) {
        finish({}, false);
        return;
    }
    // Its own manager: no cookies, no session headers, no credentials cached for other requests.
    QNetworkAccessManager *manager = CredentialFreeFetch::makeManager(this);
    QNetworkReply *reply = CredentialFreeFetch::get(*manager, source, imageTimeoutMs, largestBytes);
    // With this view as the connection's context, the handler no longer runs once the view is
    // destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Qt does not allow a reply to be deleted directly in a slot of its finished signal; the
        // deferred delete leaves it readable for the lines below.
        reply->deleteLater();
        const bool received = reply->error() == QNetworkReply::NoError;
        // Asks for one byte over the limit so that too large a body is recognised: 20971521 bytes
        // fail the decoder's size check, while a read cut off at the limit would pass as a whole
        // file.
        finish(received ? reply->read(largestBytes + 1) : QByteArray(), received);
    });
}

// Turns fetched bytes into a picture, or into a null image when they are refused or unreadable.
// The checks go from cheap to costly: byte count, format, the size the header states, and only
// then the decoding, so an oversized picture is turned away before its pixels take memory.
QImage decodeDesktopAttachmentImage(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > DesktopAttachmentImageView::largestBytes) {
        return {};
    }
    // Declared before the reader, which keeps a pointer to it, so that it is destroyed after the
    // reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // There is no file name to go by, so the format comes from the content; it is empty when no
    // image plugin recognises the bytes. The prefix test below covers both "svg" and "svgz".
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || format.startsWith("svg")) {
        return {};
    }
    const QSize size = reader.size();
    // The cast comes before the multiplication because the product can exceed an int: 50000 x
    // 50000 is 2,500,000,000. A picture of 8000 x 5000 is exactly at the limit and passes. A
    // format that cannot tell its size without decoding gives an invalid size and is refused.
    if (!size.isValid() || qint64(size.width()) * size.height() > largestPixels) {
        return {};
    }
    // Must live until the read is done; the returned image is complete before this object puts the
    // old limit back.
    const ReaderAllocationLimit limit(readerAllocationLimitMb);
    return reader.read();
}

// Ends the loading once, with either the viewer or the failure view. Bytes that arrived but do not
// decode count as a failure just like a failed request.
void DesktopAttachmentImageView::finish(const QByteArray &bytes, bool received)
{
    m_image = received ? decodeDesktopAttachmentImage(bytes) : QImage();
    if (m_image.isNull()) {
        m_states->showView(m_failure);
    } else {
        m_states->showBody();
    }
    // Runs after a failure too, where it sets the zoom label and stops.
    place();
}

void DesktopAttachmentImageView::setZoom(qreal zoom)
{
    // Buttons and wheel pass the raw product or quotient and rely on this clamp: 0.512 / 1.25 is
    // about 0.41 and becomes 0.5.
    m_zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    place();
}

void DesktopAttachmentImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fitted scale depends on the room, so each resize works it out again; the zoom factor
    // itself is kept.
    place();
}

// Derives the scale from the room and the zoom, hands it to the canvas and sizes the canvas to
// match. Whatever changes the picture, the zoom or the room has to end here.
void DesktopAttachmentImageView::place()
{
    // The percentage is relative to the fitted size, so 100% means fitted and not one picture
    // pixel per screen pixel.
    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    if (m_image.isNull()) {
        return;
    }
    // The viewport's size as if there were no scroll bars. Measured with them, the fit would
    // change whenever a bar appears or goes, and that could in turn bring the bar back.
    const QSize room = m_scroll->maximumViewportSize();
    // Fitted: the whole picture in view, never enlarged beyond its own pixels.
    const qreal fit = std::min({1.0, qreal(qMax(1, room.width())) / m_image.width(),
                                qreal(qMax(1, room.height())) / m_image.height()});
    // For a room of 800 x 600 and a picture of 1600 x 900, the fit is min(1, 0.5, 0.667) = 0.5.
    // Zoom 1 then shows 800 x 450, and zoom 2 gives scale 1 and shows 1600 x 900.
    const qreal scale = fit * m_zoom;
    m_canvas->present(m_image, scale);
    const QSize scaled = m_canvas->scaledSize();
    // The canvas covers nearly the whole room even under a small picture, so Ctrl+wheel works
    // beside the picture too. In the example above it is 800 x 598 at zoom 1; at zoom 2 it is 1600
    // x 900 and the scroll area scrolls it.
    m_canvas->resize(qMax(scaled.width(), room.width() - 2), qMax(scaled.height(), room.height() - 2));
}

DesktopAttachmentPreviewDialog::DesktopAttachmentPreviewDialog(
    DesktopAttachmentPreviewResult result, std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader,
    std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_result(std::move(result))
    , m_pdfLoader(std::move(pdfLoader))
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("desktop-attachment-preview-dialog"));
    // A caller may pass no loader. From here on the pointer is set, and loadPdf() uses it without
    // a check.
    if (!m_pdfLoader) {
        m_pdfLoader = std::make_shared<const DesktopPdfPreviewLoader>();
    }
    // A refused attachment has no intent and so no name; it gets the general title, as does a name
    // of nothing but spaces.
    const QString name = m_result.intent ? m_result.intent->name.trimmed() : QString();
    const QString title = name.isEmpty() ? QStringLiteral("附件预览") : name;
    setAccessibleName(title);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto *header = new QWidget(column);
    header->setObjectName(QStringLiteral("desktop-attachment-preview-header"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(24, 14, 12, 12);
    auto *titleLabel = new DesktopElidedLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("desktop-attachment-preview-title"));
    titleLabel->setFont(DesktopThemeFonts::font(18));
    titleLabel->setColor(DesktopPalette::primaryText);
    titleLabel->setFullTextToolTip(true);
    headerLayout->addWidget(titleLabel, 1);
    auto *closeButton =
        new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭预览"), 36, 20, header);
    closeButton->setObjectName(QStringLiteral("desktop-attachment-preview-close"));
    closeButton->setOnPressed([this] { closeDialog(); });
    headerLayout->addWidget(closeButton);
    columnLayout->addWidget(header);
    auto *rule = new QWidget(column);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, DesktopPalette::modalDivider);
    rule->setPalette(rulePalette);
    columnLayout->addWidget(rule);
    auto *bodyHolder = new QWidget(column);
    auto *bodyLayout = new QVBoxLayout(bodyHolder);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    // For a PDF this adds an empty host that the load at the end of the constructor fills; the
    // other kinds are complete at this point.
    bodyLayout->addWidget(buildBody());
    columnLayout->addWidget(bodyHolder, 1);

    auto *surface = new DesktopDialogSurface(column, 14);
    auto *scope = new DesktopShortcutScope(
        surface,
        [this] {
            // With another dialog open above this one, the shortcut must not close the one below.
            // A dialog that has no stack or no route, because it is shown in some other way, still
            // closes.
            const DesktopModalStack *stack = DesktopModalStack::existingFor(this);
            if (stack && stack->routeOf(this) && stack->routeOf(this) != stack->topRoute()) {
                return;
            }
            closeDialog();
        },
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope);
    // Focus given to the dialog goes to the scope.
    setFocusProxy(scope);
    new DesktopShadowCaster(this, desktopPanelShadow(), 14);

    // Comes last because loadPdf() draws the spinner into the host that buildBody() made.
    if (m_result.intent && m_result.intent->kind == DesktopAttachmentPreviewKind::pdf) {
        loadPdf(false);
    }
}

DesktopAttachmentPreviewDialog::~DesktopAttachmentPreviewDialog()
{
    // Covers a dialog destroyed without closeDialog(). After closeDialog() the second call finds
    // no session and only raises the serial.
    cancelPdfLoad();
}

void DesktopAttachmentPreviewDialog::closeDialog()
{
    // Cancelled before the callback, so nothing here touches the dialog after the callback has
    // run.
    cancelPdfLoad();
    if (m_close) {
        m_close();
    }
}

QSize DesktopAttachmentPreviewDialog::sizeHint() const
{
    return {maxWidth, maxHeight};
}

// Chooses the body from the result: without an intent the message is all there is to show,
// otherwise the kind decides. Called once, from the constructor, after the result has been stored.
QWidget *DesktopAttachmentPreviewDialog::buildBody()
{
    if (!m_result.intent) {
        const QString message = m_result.message.value_or(QString()).trimmed();
        return centredNotice(QStringLiteral("error_outline"), DesktopPalette::error,
                             message.isEmpty() ? QStringLiteral("附件暂时无法预览") : message,
                             QStringLiteral("desktop-attachment-preview-refused"), nullptr);
    }
    switch (m_result.intent->kind) {
    case DesktopAttachmentPreviewKind::image:
        return new DesktopAttachmentImageView(m_result.intent->source);
    case DesktopAttachmentPreviewKind::pdf: {
        m_pdfHost = new QWidget;
        m_pdfHost->setObjectName(QStringLiteral("desktop-attachment-preview-pdf"));
        auto *layout = new QVBoxLayout(m_pdfHost);
        layout->setContentsMargins(0, 0, 0, 0);
        return m_pdfHost;
    }
    case DesktopAttachmentPreviewKind::officeDocument:
        return savableNotice(QStringLiteral("description"), DesktopPalette::accent,
                             QStringLiteral("当前版本不支持 Office 文档内嵌预览"),
                             QStringLiteral("desktop-attachment-preview-office"));
    case DesktopAttachmentPreviewKind::unsupported:
        // Leaves the switch for the general notice below, which still offers the download.
        break;
    }
    return savableNotice(QStringLiteral("insert_drive_file"), DesktopPalette::secondaryText,
                         QStringLiteral("此文件格式暂不支持预览"),
                         QStringLiteral("desktop-attachment-preview-unsupported"));
}

QWidget *DesktopAttachmentPreviewDialog::savableNotice(const QString &icon, const QColor &color,
                                                       const QString &text, const QString &name)
{
    QWidget *box = centredNotice(icon, color, text, name, nullptr);
    // The cast holds because centredNotice() gives its box a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    // Under the text, above the closing stretch.
    int at = layout->count() - 1;
    // The notice has five items: stretch, icon, spacing, text, stretch. The insertion starts at
    // index 4, so the spacing lands at 4, the button at 5 and the status at 6, and the stretch
    // moves to 7.
    layout->insertSpacing(at++, 16);
    m_download = new DesktopButton(QStringLiteral("下载"), DesktopButton::Variant::Outlined, box);
    m_download->setObjectName(QStringLiteral("desktop-attachment-preview-download"));
    m_download->setOnPressed([this] { download(); });
    layout->insertWidget(at++, m_download, 0, Qt::AlignHCenter);
    m_downloadStatus =
        textLabel(QString(), QStringLiteral("desktop-attachment-preview-download-status"), box);
    // The status takes no room until showDownloadState() has a text for it.
    m_downloadStatus->hide();
    layout->insertWidget(at, m_downloadStatus);
    return box;
}

// Used where the build has no APP_HAS_QTPDF. It works on the file the loader already put at
// `path`, so neither button fetches anything again. The box comes without a parent, and the caller
// gives it one.
QWidget *DesktopAttachmentPreviewDialog::pdfOutsideNotice(const QString &path)
{
    QWidget *box = centredNotice(QStringLiteral("picture_as_pdf"), DesktopPalette::accent,
                                 QStringLiteral("当前版本不支持 PDF 内嵌预览，可用系统查看器打开或保存"),
                                 QStringLiteral("desktop-attachment-preview-pdf-outside"), nullptr);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    int at = layout->count() - 1;
    layout->insertSpacing(at++, 16);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    auto *open = new DesktopButton(QStringLiteral("用系统查看器打开"), DesktopButton::Variant::Filled, box);
    open->setObjectName(QStringLiteral("desktop-attachment-preview-pdf-open"));
    auto *save = new DesktopButton(QStringLiteral("保存"), DesktopButton::Variant::Outlined, box);
    save->setObjectName(QStringLiteral("desktop-attachment-preview-pdf-save"));
    buttons->addWidget(open);
    buttons->addWidget(save);
    buttons->addStretch();
    layout->insertLayout(at++, buttons);
    // The same member as in savableNotice(), so showDownloadState() and both coroutines serve
    // either notice; a dialog has one of the two at most.
    m_downloadStatus =
        textLabel(QString(), QStringLiteral("desktop-attachment-preview-download-status"), box);
    m_downloadStatus->hide();
    layout->insertWidget(at, m_downloadStatus);
    open->setOnPressed([this, path] {
        if (m_downloading || m_opening) {
            return;
        }
        ignoringFailure(openOutside(QPointer<DesktopAttachmentPreviewDialog>(this), path));
    });
    save->setOnPressed([this, path] {
        if (m_downloading || !m_result.intent) {
            return;
        }
        // The file is opened at the press and not when the notice is built, as it may have become
        // unreadable in between. Its bytes are read whole because saveDownloaded() takes bytes,
        // not a path.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            showDownloadState(QStringLiteral("保存失败：文件已不可读，请重新加载"), true);
            return;
        }
        // Set before the coroutine starts; saveDownloaded() clears it when the save has ended in
        // any way.
        m_downloading = true;
        showDownloadState(QString(), false);
        ignoringFailure(saveDownloaded(QPointer<DesktopAttachmentPreviewDialog>(this), file.readAll(),
                                       m_result.intent->name));
    });
    return box;
}

QCoro::Task<void> DesktopAttachmentPreviewDialog::openOutside(QPointer<DesktopAttachmentPreviewDialog> self,
                                                              QString path)
{
    // A QCoro task runs at once up to its first co_await, so the dialog that made the call is
    // still there and needs no check yet.
    self->m_opening = true;
    self->showDownloadState(QStringLiteral("正在打开系统查看器…"), false);
    bool opened = false;
    try {
        opened = co_await systemViewer()(std::move(path));
    } catch (...) {
        // An exception from the viewer counts as a file that no viewer took, and the user gets the
        // same advice to save it.
        opened = false;
    }
    // The dialog may have been closed while the viewer was starting.
    if (!self) {
        co_return;
    }
    self->m_opening = false;
    // A viewer that took the file says so itself; one that did not must not leave the user waiting.
    self->showDownloadState(
        opened ? QString() : QStringLiteral("无法用系统查看器打开此文件，请点击“保存”后查看"), !opened);
}

// Brings button and status line in line with the present state. The button is read from
// m_downloading, so callers must set or clear that flag first. An empty status hides the line.
void DesktopAttachmentPreviewDialog::showDownloadState(const QString &status, bool error)
{
    if (m_download) {
        m_download->setText(m_downloading ? QStringLiteral("下载中…") : QStringLiteral("下载"));
        m_download->setActive(!m_downloading);
    }
    if (m_downloadStatus) {
        m_downloadStatus->setText(status);
        QPalette palette = m_downloadStatus->palette();
        palette.setColor(QPalette::WindowText, error ? DesktopPalette::error : DesktopPalette::secondaryText);
        m_downloadStatus->setPalette(palette);
        m_downloadStatus->setVisible(!status.isEmpty());
    }
}

// Fetches the file into memory and passes the bytes to saveDownloaded(). A failure re-enables the
// button here; after a success the button stays inactive until the save is over.
void DesktopAttachmentPreviewDialog::download()
{
    if (m_downloading || !m_result.intent) {
        return;
    }
    const QUrl source = m_result.intent->source;
    if (!source.isValid() || !isWebScheme(source)) {
        showDownloadState(QStringLiteral("附件地址不可用，暂时无法下载"), true);
        return;
    }
    m_downloading = true;
    showDownloadState(QString(), false);
    // As the pictures: its own manager, without cookies, session headers or cached credentials.
    QNetworkAccessManager *manager = CredentialFreeFetch::makeManager(this);
    QNetworkReply *reply =
        CredentialFreeFetch::get(*manager, source, downloadTimeoutMs, largestDownloadBytes);
    QPointer<DesktopAttachmentPreviewDialog> self(this);
    // Copied now, so the handler needs nothing from the dialog to know the file's name.
    const QString name = m_result.intent->name;
    connect(reply, &QNetworkReply::finished, this, [self, reply, manager, name] {
        reply->deleteLater();
        // Each download makes its own manager, so it goes with its reply; otherwise repeated
        // downloads would pile managers up.
        manager->deleteLater();
        const bool received = reply->error() == QNetworkReply::NoError;
        const QByteArray bytes = received ? reply->read(largestDownloadBytes + 1) : QByteArray();
        if (!self) {
            return;
        }
        // The read asks for one byte over the limit, so an oversized body shows up here as
        // 20971521 bytes and is reported as a failure instead of being saved cut short.
        if (!received || bytes.size() > largestDownloadBytes) {
            self->m_downloading = false;
            self->showDownloadState(QStringLiteral("下载失败，请稍后重试"), true);
            return;
        }
        ignoringFailure(saveDownloaded(self, bytes, name));
    });
}

// The last step of both the download and the PDF notice's save. It expects m_downloading to be set
// by the caller and clears it if the dialog is still there.
QCoro::Task<void>
DesktopAttachmentPreviewDialog::saveDownloaded(QPointer<DesktopAttachmentPreviewDialog> self,
                                               QByteArray bytes, QString name)
{
    // A dialog closed meanwhile saves nothing.
    DesktopCancelQuery closed = [self] { return !self; };
    bool saved = false;
    // Three outcomes reach the status line: an exception gives its message in the error colour,
    // true gives "已保存", and false without an exception gives an empty text that hides the line.
    std::optional<QString> failure;
    try {
        saved = co_await saveDesktopOssFile(std::move(bytes), std::move(name), std::move(closed));
    } catch (...) {
        // The message is built inside the handler, where the current exception is available, and
        // shown only after the check that the dialog still exists.
        failure = QStringLiteral("保存失败：") + failureFormMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // Cleared before the state is shown, so the button turns active again and gets its usual text
    // back.
    self->m_downloading = false;
    self->showDownloadState(failure ? *failure : (saved ? QStringLiteral("已保存") : QString()),
                            bool(failure));
}

// Without a fraction the text names no number. Otherwise the fraction becomes a whole percentage
// held within 0 and 100: 0.426 gives 43%, and 1.2 gives 100%.
QString desktopPdfPreviewProgressText(const std::optional<double> &fraction)
{
    if (!fraction) {
        return QStringLiteral("正在加载 PDF");
    }
    const double percent = std::clamp(*fraction * 100.0, 0.0, 100.0);
    return QStringLiteral("正在加载 %1%").arg(qRound(percent));
}

void DesktopAttachmentPreviewDialog::reloadPdf()
{
    // loadPdf() reads the intent without a check, so a call for any other kind stops here.
    if (m_result.intent && m_result.intent->kind == DesktopAttachmentPreviewKind::pdf) {
        loadPdf(true);
    }
}

void DesktopAttachmentPreviewDialog::cancelPdfLoad()
{
    // A later serial makes whatever the cancelled load still reports change nothing.
    ++m_pdfSerial;
    if (m_pdfSession) {
        m_pdfSession->cancel();
        m_pdfSession.reset();
    }
}

// Starts a load and drops the previous one. The intent must be present, which both callers check.
// Progress and result come back separately, through the callback and through awaitPdf(), and both
// are tied to this load's serial.
void DesktopAttachmentPreviewDialog::loadPdf(bool forceRefresh)
{
    cancelPdfLoad();
    // Taken after the cancel has raised the number. The first load runs as 1; a reload raises it
    // to 2, and what load 1 still reports is compared as 1 against 2 and dropped.
    const int serial = m_pdfSerial;
    m_pdfResult.reset();
    m_pdfProgress.reset();
    QPointer<DesktopAttachmentPreviewDialog> self(this);
    DesktopPdfPreviewLoader::Progress progress = [self, serial](std::optional<double> fraction) {
        if (!self || serial != self->m_pdfSerial || self->m_pdfResult) {
            return;
        }
        // Stored as well as shown: progress that arrives before the label exists is picked up when
        // showPdfState() builds the spinner.
        self->m_pdfProgress = fraction;
        if (self->m_pdfProgressLabel) {
            self->m_pdfProgressLabel->setText(desktopPdfPreviewProgressText(fraction));
        }
    };
    m_pdfSession.emplace(m_pdfLoader->load(*m_result.intent, forceRefresh, std::move(progress)));
    // The spinner goes up before the wait begins, and awaitPdf() replaces it when the result is
    // in.
    showPdfState();
    ignoringFailure(awaitPdf(self, serial, m_pdfSession->result()));
}

QCoro::Task<void> DesktopAttachmentPreviewDialog::awaitPdf(QPointer<DesktopAttachmentPreviewDialog> self,
                                                           int serial,
                                                           SharedResult<DesktopPdfPreviewLoadResult> result)
{
    const DesktopPdfPreviewLoadResult loaded = co_await result;
    // Both checks are needed: the dialog may be gone, or it may be alive and already on a newer
    // load whose state an old result must not overwrite.
    if (!self || serial != self->m_pdfSerial) {
        co_return;
    }
    self->m_pdfResult = loaded;
    self->showPdfState();
}

// Rebuilds the host's content from m_pdfResult: none yet means the spinner, ready with a file
// means the document or its outside notice, anything else means the failure view with a reload
// button.
void DesktopAttachmentPreviewDialog::showPdfState()
{
    if (!m_pdfHost) {
        return;
    }
    if (m_pdfContent) {
        m_pdfContent->hide();
        // Deferred because the call may come from the reload button inside this very view, whose
        // press handler is still running. Hiding it first keeps the old view from showing beside
        // the new one.
        m_pdfContent->deleteLater();
        m_pdfContent = nullptr;
    }
    QPointer<DesktopAttachmentPreviewDialog> self(this);
    // Shared by the PDF view and the failure view's button; the guarded pointer makes it do
    // nothing once the dialog is gone.
    const auto reload = [self] {
        if (self) {
            self->reloadPdf();
        }
    };
    if (!m_pdfResult) {
        QLabel *progressLabel = nullptr;
        m_pdfContent = spinnerWithText(desktopPdfPreviewProgressText(m_pdfProgress),
                                       QStringLiteral("desktop-attachment-preview-pdf-loading"),
                                       &progressLabel, m_pdfHost);
        m_pdfProgressLabel = progressLabel;
    } else if (m_pdfResult->ready && m_pdfResult->file) {
#ifdef APP_HAS_QTPDF
        m_pdfContent = new DesktopPdfPreview(m_pdfResult->file->path, reload, m_pdfHost);
#else
        m_pdfContent = pdfOutsideNotice(m_pdfResult->file->path);
        m_pdfContent->setParent(m_pdfHost);
#endif
    } else {
        // Also reached when a result says it is ready but brings no file. A missing or blank
        // message gets the general text.
        const QString message = m_pdfResult->message.value_or(QString()).trimmed();
        auto *box = new QWidget(m_pdfHost);
        box->setObjectName(QStringLiteral("desktop-attachment-preview-pdf-failed"));
        auto *layout = new QVBoxLayout(box);
        layout->addStretch();
        layout->addWidget(
            new DesktopIconView(QStringLiteral("picture_as_pdf"), 48, DesktopPalette::error, box), 0,
            Qt::AlignHCenter);
        layout->addSpacing(12);
        layout->addWidget(textLabel(message.isEmpty() ? QStringLiteral("PDF 加载失败，请稍后重试") : message,
                                    QStringLiteral("desktop-attachment-preview-pdf-failed-text"), box));
        layout->addSpacing(12);
        auto *again = new DesktopButton(QStringLiteral("重新加载"), DesktopButton::Variant::Outlined, box);
        again->setObjectName(QStringLiteral("desktop-attachment-preview-pdf-reload"));
        again->setOnPressed(reload);
        layout->addWidget(again, 0, Qt::AlignHCenter);
        layout->addStretch();
        m_pdfContent = box;
    }
    m_pdfHost->layout()->addWidget(m_pdfContent);
    // A widget added to a parent that is already visible stays hidden until it is shown
    // explicitly, which is the case for each view after the first.
    m_pdfContent->show();
}

// Opens the dialog over `context` and finishes when it is closed; the dialog's bool result is not
// used. The builder holds its own copies of the result and the loader.
QCoro::Task<void> showDesktopAttachmentPreview(QWidget *context, DesktopAttachmentPreviewResult result,
                                               std::shared_ptr<const DesktopPdfPreviewLoader> pdfLoader)
{
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [result, pdfLoader](DesktopModalRoute *route) -> QWidget * {
        QPointer<DesktopModalRoute> guarded(route);
        return new DesktopAttachmentPreviewDialog(result, pdfLoader, [guarded] {
            // The route may be gone or already closed when the dialog asks to close, for instance
            // on a second press, so both are checked.
            if (guarded && guarded->isOpen()) {
                guarded->close();
            }
        });
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, builder);
    co_await shown;
}
