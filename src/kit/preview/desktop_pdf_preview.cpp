/*
 * Shows one local PDF by switching a stacked layout between a spinner, an error page and the page
 * view. Each new path makes a fresh document and view pair; the document's status signal later
 * decides whether the pair is adopted, marked as failed or, if a newer path has arrived, closed.
 * Handlers change the state members first, and refresh() then derives the visible page, label and
 * buttons from them.
 */
#include "kit/preview/desktop_pdf_preview.h"

#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QTimer>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfPageNavigator>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// The light grey-blue behind the pages.
constexpr QColor pagesBackground = desktopArgb(0xFFEEF2F7);

QWidget *centredSpinner(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("desktop-pdf-preview-loading"));
    auto *layout = new QVBoxLayout(box);
    auto *spinner = new DesktopLoadingSpinner(QStringLiteral("正在加载 PDF"), false, box);
    spinner->setFixedSize(28, 28);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return box;
}

} // namespace

DesktopPdfPreview::DesktopPdfPreview(const QString &path, std::function<void()> reload, QWidget *parent)
    : QWidget(parent)
    , m_path(path)
    , m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("desktop-pdf-preview"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_loading = centredSpinner(this);
    m_stack->addWidget(m_loading);

    m_error = new QWidget(this);
    m_error->setObjectName(QStringLiteral("desktop-pdf-preview-error"));
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->addStretch();
    auto *icon = new DesktopIconView(QStringLiteral("description"), 48, DesktopPalette::error, m_error);
    errorLayout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *errorText = new QLabel(QStringLiteral("PDF 文件解析失败，请确认文件完整后重试"), m_error);
    errorText->setObjectName(QStringLiteral("desktop-pdf-preview-error-text"));
    errorText->setTextFormat(Qt::PlainText);
    errorText->setAlignment(Qt::AlignCenter);
    errorText->setWordWrap(true);
    QFont font = errorText->font();
    font.setPixelSize(14);
    errorText->setFont(font);
    errorLayout->addSpacing(12);
    errorLayout->addWidget(errorText);
    m_reloadButton = new DesktopButton(QStringLiteral("重新加载"), DesktopButton::Variant::Outlined, m_error);
    m_reloadButton->setObjectName(QStringLiteral("desktop-pdf-preview-reload"));
    errorLayout->addSpacing(12);
    errorLayout->addWidget(m_reloadButton, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    m_stack->addWidget(m_error);

    m_pages = new QWidget(this);
    m_pages->setObjectName(QStringLiteral("desktop-pdf-preview-pages"));
    auto *pagesLayout = new QVBoxLayout(m_pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_pages);

    // The control is a child of the pages but stays out of their layout, so it floats over the
    // view; placePageControl() gives it its geometry.
    m_pageControl = new QWidget(m_pages);
    m_pageControl->setObjectName(QStringLiteral("desktop-pdf-page-control"));
    m_pageControl->setAutoFillBackground(true);
    QPalette controlPalette = m_pageControl->palette();
    controlPalette.setColor(QPalette::Window, DesktopPalette::white);
    m_pageControl->setPalette(controlPalette);
    auto *controlLayout = new QHBoxLayout(m_pageControl);
    controlLayout->setContentsMargins(8, 6, 8, 6);
    controlLayout->setSpacing(8);
    m_previous = new DesktopButton(QStringLiteral("上一页"), DesktopButton::Variant::Text, m_pageControl);
    m_previous->setObjectName(QStringLiteral("desktop-pdf-previous-page"));
    m_previous->setOnPressed([this] { movePage(-1); });
    m_pageLabel = new QLabel(m_pageControl);
    m_pageLabel->setObjectName(QStringLiteral("desktop-pdf-page-label"));
    m_pageLabel->setTextFormat(Qt::PlainText);
    m_next = new DesktopButton(QStringLiteral("下一页"), DesktopButton::Variant::Text, m_pageControl);
    m_next->setObjectName(QStringLiteral("desktop-pdf-next-page"));
    m_next->setOnPressed([this] { movePage(1); });
    controlLayout->addWidget(m_previous);
    controlLayout->addWidget(m_pageLabel);
    controlLayout->addWidget(m_next);

    // Both calls come last: setReload() needs the reload button, and open() ends in refresh(),
    // which touches the stack, the label and the page buttons.
    setReload(m_reload);
    open();
}

DesktopPdfPreview::~DesktopPdfPreview()
{
    // Closing here, while the members still exist, also covers a document that is still opening;
    // QObject would delete the children only after the members are gone.
    release();
}

void DesktopPdfPreview::setPath(const QString &path)
{
    if (path == m_path) {
        return;
    }
    m_path = path;
    open();
}

void DesktopPdfPreview::setReload(std::function<void()> reload)
{
    m_reload = std::move(reload);
    if (m_reload) {
        m_reloadButton->setOnPressed([this] {
            if (m_reload) {
                m_reload();
            }
        });
    } else {
        m_reloadButton->setOnPressed({});
    }
}

// Swaps in a new document and view pair before the old one is retired. Loading is deferred, so the
// caller returns with the spinner showing and onStatus() finishes the work.
void DesktopPdfPreview::open()
{
    QPdfView *oldController = m_controller;
    QPdfDocument *oldDocument = m_document;
    QPdfDocument *oldOpening = m_opening;

    auto *document = new QPdfDocument(this);
    auto *controller = new QPdfView(m_pages);
    controller->setObjectName(QStringLiteral("desktop-pdf-preview-view"));
    controller->setPageMode(QPdfView::PageMode::MultiPage);
    controller->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    controller->setPageSpacing(12);
    controller->setDocumentMargins(QMargins(16, 16, 16, 16));
    controller->setFrameShape(QFrame::NoFrame);
    QPalette palette = controller->viewport()->palette();
    palette.setColor(QPalette::Dark, pagesBackground);
    palette.setColor(QPalette::Window, pagesBackground);
    palette.setColor(QPalette::Base, pagesBackground);
    controller->setPalette(palette);
    controller->viewport()->setPalette(palette);
    static_cast<QVBoxLayout *>(m_pages->layout())->addWidget(controller);
    // Both handlers carry the pair they were made for. The captured view may be gone when a late
    // signal arrives, so it is compared with the current one before any use.
    connect(controller->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            [this, controller](int page) { onPageChanged(controller, page); });
    connect(document, &QPdfDocument::statusChanged, this,
            [this, document, controller] { onStatus(document, controller); });

    // Replaced before retire() runs, so a signal from the old view while it is detached no longer
    // matches the current one and is ignored.
    m_controller = controller;
    m_opening = document;
    m_document = nullptr;
    m_currentPage = 1;
    m_pageCount = 0;
    m_failed = false;

    retire(oldController, oldDocument, oldOpening, false);

    // Opening completes after this call, as the renderer's asynchronous open does.
    const QString path = m_path;
    // The document is the timer's context: if it is deleted first, the load does not run.
    QTimer::singleShot(0, document, [document, path] { document->load(path); });
    refresh();
}

void DesktopPdfPreview::release()
{
    QPdfView *controller = m_controller;
    QPdfDocument *document = m_document;
    QPdfDocument *opening = m_opening;
    m_controller = nullptr;
    m_document = nullptr;
    m_opening = nullptr;
    retire(controller, document, opening, true);
}

void DesktopPdfPreview::retire(QPdfView *controller, QPdfDocument *loaded, QPdfDocument *opening,
                               bool finally)
{
    // The view is detached before its document closes, and deleted later so that events still
    // running in it can finish.
    if (controller) {
        controller->setDocument(nullptr);
        controller->hide();
        controller->deleteLater();
    }
    // After a successful load both pointers name the same document, so only one branch may run.
    if (loaded) {
        closeDocument(loaded);
    } else if (opening) {
        const QPdfDocument::Status status = opening->status();
        // A view going away cannot wait; otherwise the document closes once its opening ends (onStatus).
        if (finally || status == QPdfDocument::Status::Ready || status == QPdfDocument::Status::Error) {
            closeDocument(opening);
        }
    }
}

// Closes a document and schedules its deletion. m_closing stops re-entry during close(), and the
// property stops a second close until the deferred deletion runs.
void DesktopPdfPreview::closeDocument(QPdfDocument *document)
{
    if (!document || m_closing.contains(document) || document->property("closed").toBool()) {
        return;
    }
    m_closing.insert(document);
    // Closing changes the status again; disconnecting first keeps that from reaching onStatus().
    document->disconnect(this);
    document->close();
    document->setProperty("closed", true);
    ++m_closedCount;
    m_closing.remove(document);
    document->deleteLater();
}

void DesktopPdfPreview::onStatus(QPdfDocument *document, QPdfView *controller)
{
    const QPdfDocument::Status status = document->status();
    if (status != QPdfDocument::Status::Ready && status != QPdfDocument::Status::Error) {
        return;
    }
    if (controller != m_controller.data() || document != m_opening.data()) {
        // The view moved on while this document opened.
        closeDocument(document);
        return;
    }
    // The failed document stays in m_opening; the next open() or release() closes it through
    // retire().
    if (status == QPdfDocument::Status::Error) {
        m_failed = true;
        refresh();
        return;
    }
    // Set before the view gets the document, because onPageChanged() ignores page signals while
    // m_document is null.
    m_document = document;
    m_pageCount = document->pageCount();
    // A document without pages counts as failed although it loaded. m_document stays set, so
    // retire() still closes it, and refresh() has to test m_failed first.
    if (m_pageCount < 1) {
        m_failed = true;
        refresh();
        return;
    }
    m_currentPage = std::clamp(m_currentPage, 1, m_pageCount);
    controller->setDocument(document);
    refresh();
}

void DesktopPdfPreview::onPageChanged(QPdfView *controller, int page)
{
    if (controller != m_controller.data() || !m_document) {
        return;
    }
    // The navigator counts from 0 and m_currentPage from 1. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires.
    m_currentPage = std::clamp(page + 1, 1, std::max(1, m_pageCount));
    refresh();
}

// Only asks the navigator to jump; m_currentPage follows through onPageChanged(). On page 3 of 5,
// a delta of 1 gives target 3 counted from 0, which comes back as page 4. On page 5 the target is
// clamped to 4, so the view stays there.
void DesktopPdfPreview::movePage(int delta)
{
    if (!m_controller || !m_document) {
        return;
    }
    const int target = std::clamp(m_currentPage - 1 + delta, 0, m_pageCount - 1);
    m_controller->pageNavigator()->jump(target, QPointF(), m_controller->pageNavigator()->currentZoom());
}

void DesktopPdfPreview::refresh()
{
    if (m_failed) {
        m_stack->setCurrentWidget(m_error);
    } else if (!m_controller || !m_document) {
        m_stack->setCurrentWidget(m_loading);
    } else {
        m_stack->setCurrentWidget(m_pages);
    }
    const bool showControl = m_document && !m_failed && m_pageCount > 1;
    m_pageControl->setVisible(showControl);
    m_pageLabel->setText(QStringLiteral("%1 / %2").arg(m_currentPage).arg(m_pageCount));
    m_previous->setActive(m_currentPage > 1);
    m_next->setActive(m_currentPage < m_pageCount);
    if (showControl) {
        // The label may have grown, for example from 9 / 10 to 10 / 10, so size and position are
        // worked out again. Raising is needed because each view is created after the control and
        // would otherwise cover it.
        m_pageControl->adjustSize();
        placePageControl();
        m_pageControl->raise();
    }
}

void DesktopPdfPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePageControl();
}

// Keeps the control 16 pixels from the bottom right corner. With pages of 800 by 600 and a control
// of 200 by 40, it lands at x 584 and y 544.
void DesktopPdfPreview::placePageControl()
{
    const QSize size = m_pageControl->sizeHint();
    m_pageControl->setGeometry(m_pages->width() - size.width() - 16, m_pages->height() - size.height() - 16,
                               size.width(), size.height());
}
