/*
 * Shows a loading surface, an icon with a message, or an error notice in one region. Setters store
 * their value and call rebuild(), which deletes the current picture and makes a new one from all
 * stored fields, so the order of the calls does not change the final picture, but pointers into an
 * earlier one do not survive. The loading surface can also be used alone, as a cover that paints a
 * veil and takes the pointer events.
 */
#include "kit/feedback/desktop_state_view.h"

#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int contentWidth = 320;

// The column of the icon, message or notice, which its row centres at its own width of at most
// contentWidth. The row asks the column's height for the row's whole width; a wrapping message measured
// that wide kept one line's height and lost its second line and the retry button below it. The column
// answers for the width it is given in the row.
class StateColumnLayout final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;

    int heightForWidth(int width) const override { return QVBoxLayout::heightForWidth(placedWidth(width)); }
    // Overridden along with heightForWidth(), so the least height is measured at the same placed
    // width as the preferred one.
    int minimumHeightForWidth(int width) const override
    {
        return QVBoxLayout::minimumHeightForWidth(placedWidth(width));
    }

private:
    // For a size hint 400 wide in a row of 600 this gives 320; a hint of 200 gives 200, and a row
    // of 150 gives 150.
    int placedWidth(int width) const { return qMin(width, qMin(contentWidth, sizeHint().width())); }
};
} // namespace

DesktopStateView::DesktopStateView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-state-view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // rebuild() adds its picture through layout(), so the layout has to be in place before this
    // call.
    rebuild();
}

void DesktopStateView::setMessage(const QString &message)
{
    m_message = message;
    rebuild();
}

void DesktopStateView::setTone(DesktopStateTone tone)
{
    m_tone = tone;
    rebuild();
}

void DesktopStateView::setIconName(const QString &name)
{
    m_iconName = name;
    rebuild();
}

void DesktopStateView::setOnRetry(std::function<void()> retry)
{
    m_retry = std::move(retry);
    rebuild();
}

void DesktopStateView::setRetryLabel(const QString &label)
{
    // An unchanged label must not rebuild, since that would replace the retry button with a new
    // one.
    if (m_retryLabel == label) {
        return;
    }
    m_retryLabel = label;
    rebuild();
}

void DesktopStateView::setLoading(bool loading)
{
    m_loading = loading;
    rebuild();
}

void DesktopStateView::rebuild()
{
    // Deleting the old picture at once also takes it out of the layout, so the layout does not
    // hold two. On the first call the pointer is null and nothing happens.
    delete m_current;
    m_current = nullptr;
    // Loading is decided before the tone; tone, icon and retry stay stored and show again once
    // loading ends.
    if (m_loading) {
        m_current =
            new DesktopLoadingSurface(QStringLiteral("desktop-initial-loading-surface"), m_message, this);
        layout()->addWidget(m_current);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-state-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's size, which gives the stretches above and below the content
    // the room to centre it.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addStretch();
    auto *content = new QWidget(page);
    content->setObjectName(QStringLiteral("desktop-state-content"));
    content->setMaximumWidth(contentWidth);
    auto *contentLayout = new StateColumnLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    if (m_tone == DesktopStateTone::Error) {
        auto *notice = new DesktopErrorNotice(m_message, content);
        // The constructor passes the text to the label only; setMessage() also sets the accessible
        // name, which assistive tools read.
        notice->setMessage(m_message);
        // Copied rather than moved, because the next rebuild needs the function again. An empty
        // one keeps the button hidden.
        notice->setOnRetry(m_retry);
        if (!m_retryLabel.isEmpty()) {
            notice->setRetryLabel(m_retryLabel);
        }
        contentLayout->addWidget(notice);
    } else {
        if (!m_iconName.isEmpty()) {
            auto *icon = new DesktopIconView(m_iconName, 32, DesktopPalette::mutedText, content);
            icon->setObjectName(QStringLiteral("desktop-state-icon"));
            contentLayout->addWidget(icon, 0, Qt::AlignHCenter);
        }
        auto *label = new QLabel(m_message, content);
        label->setObjectName(QStringLiteral("desktop-state-message"));
        // Keeps a message that contains angle brackets from being read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(DesktopThemeFonts::font(14));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::mutedText);
        label->setPalette(palette);
        contentLayout->addWidget(label);
    }
    pageLayout->addWidget(content, 0, Qt::AlignHCenter);
    pageLayout->addStretch();
    setDesktopScrollContent(scroll, page);
    // The next rebuild finds the picture to delete through this pointer, so it must name the
    // outermost widget, here the scroll area and not the page.
    m_current = scroll;
    layout()->addWidget(m_current);
}

DesktopLoadingSurface::DesktopLoadingSurface(const QString &objectName, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_spinner(new DesktopLoadingSpinner(label, false, this))
{
    setObjectName(objectName);
    // The spinner is made with its label switched off, so the text is not painted and serves as
    // the accessible name of both widgets.
    setAccessibleName(label);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
}

void DesktopLoadingSurface::setLabel(const QString &label)
{
    m_spinner->setLabel(label);
    setAccessibleName(label);
}

void DesktopLoadingSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesktopPalette::veil);
}

bool DesktopLoadingSurface::event(QEvent *event)
{
    // The surface swallows every pointer event so nothing reaches what it covers.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // Qt passes a mouse or wheel event that stays ignored on to the parent widget, so it has
        // to be accepted here.
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}
