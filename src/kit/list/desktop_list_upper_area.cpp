#include "kit/list/desktop_list_upper_area.h"

#include "kit/layout/desktop_scroll_content.h"

#include <QtCore/QEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

DesktopListUpperArea::DesktopListUpperArea(QWidget *content, qreal share, QWidget *parent)
    : QScrollArea(parent)
    , m_share(std::clamp(share, 0.0, 1.0))
{
    setObjectName(QStringLiteral("desktop-list-upper-area"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Never higher than its content or its share, but lower when the page is lower still: a least
    // height that followed the page's would keep the window from being made smaller.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setDesktopScrollContent(this, content);
    content->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &DesktopListUpperArea::showKept);
    // Once the user scrolls the area, it stays where they put it.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_userScrolled = true; });
}

void DesktopListUpperArea::keepInView(QWidget *kept)
{
    m_kept = kept;
    showKept();
}

void DesktopListUpperArea::showKept()
{
    QWidget *content = widget();
    if (m_userScrolled || !content) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int end =
        m_kept && m_kept->isVisibleTo(content) ? m_kept->mapTo(content, QPoint(0, m_kept->height())).y() : 0;
    bar->setValue(std::max(0, end - viewport()->height()));
}

void DesktopListUpperArea::fitWithin(int pageHeight, int room)
{
    m_pageHeight = pageHeight;
    m_room = room;
    fit();
}

QSize DesktopListUpperArea::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), maximumHeight());
}

QSize DesktopListUpperArea::minimumSizeHint() const
{
    return QSize(QScrollArea::minimumSizeHint().width(), std::min(maximumHeight(), leastHeight));
}

int DesktopListUpperArea::contentHeight() const
{
    QWidget *content = widget();
    if (!content) {
        return 0;
    }
    // The width the content gets: the view's, less the scroll bar while it shows.
    int width = this->width();
    if (verticalScrollBar()->isVisible()) {
        width -= verticalScrollBar()->sizeHint().width();
    }
    if (content->hasHeightForWidth()) {
        const int height = content->heightForWidth(std::max(width, 1));
        if (height >= 0) {
            return height;
        }
    }
    return content->sizeHint().height();
}

void DesktopListUpperArea::fit()
{
    if (m_fitting) {
        return;
    }
    m_fitting = true;
    QWidget *content = widget();
    if (content && content->layout() && content->layout()->hasHeightForWidth() &&
        content->sizePolicy().verticalPolicy() != QSizePolicy::Ignored) {
        // Content that wraps is as high as its lines need at the width it has: its least height
        // (every filter wrapped at its narrowest) would leave a blank under the filters.
        QSizePolicy policy = content->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Ignored);
        content->setSizePolicy(policy);
    }
    int cap = int(std::floor(m_pageHeight * m_share));
    if (m_room >= leastHeight) {
        cap = std::min(cap, m_room);
    }
    const int height = std::max(0, std::min(contentHeight(), cap));
    if (maximumHeight() != height) {
        setMaximumHeight(height);
        updateGeometry();
    }
    m_fitting = false;
}

bool DesktopListUpperArea::eventFilter(QObject *watched, QEvent *event)
{
    // A card row more or less, filters shown or hidden: the content's height changed.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fit();
    }
    return QScrollArea::eventFilter(watched, event);
}

void DesktopListUpperArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A new width wraps the cards and filters anew.
    fit();
}
