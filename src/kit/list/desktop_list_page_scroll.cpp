#include "kit/list/desktop_list_page_scroll.h"

#include "kit/layout/desktop_scroll_content.h"
#include "kit/list/desktop_list_upper_area.h"
#include "kit/list/desktop_list_workspace.h"

#include <QtCore/QEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <limits>

DesktopListPageScroll::DesktopListPageScroll(QWidget *workspace, QWidget *body, int leastBodyHeight,
                                             bool upperYields)
    : m_body(body)
    , m_leastBodyHeight(leastBodyHeight)
    , m_upperYields(upperYields)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDesktopScrollContent(this, workspace);
    workspace->installEventFilter(this);
}

bool DesktopListPageScroll::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Wheel &&
        innerListScrolls(static_cast<QWheelEvent *>(event)->position().toPoint())) {
        event->accept();
        return true;
    }
    // Also when the scroll bar comes or goes and takes its share of the width.
    if (event->type() == QEvent::Resize) {
        fit();
    }
    return QScrollArea::viewportEvent(event);
}

bool DesktopListPageScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        QMetaObject::invokeMethod(
            this, [this] { fit(); }, Qt::QueuedConnection);
    }
    return QScrollArea::eventFilter(watched, event);
}

bool DesktopListPageScroll::innerListScrolls(const QPoint &at) const
{
    for (QWidget *under = viewport()->childAt(at); under && under != viewport();
         under = under->parentWidget()) {
        const auto *area = qobject_cast<QAbstractScrollArea *>(under);
        if (area && area != this) {
            const QScrollBar *bar = area->verticalScrollBar();
            return bar && bar->maximum() > bar->minimum();
        }
    }
    return false;
}

int DesktopListPageScroll::leastHeight(int width, int bodyHeight) const
{
    QWidget *workspace = widget();
    const int preferred = workspace->heightForWidth(width);
    if (preferred < 0) {
        return workspace->minimumSizeHint().height();
    }
    const int body = m_body->isHidden()            ? 0
                     : m_body->hasHeightForWidth() ? m_body->heightForWidth(m_body->width())
                                                   : m_body->sizeHint().height();
    return preferred - body + (m_body->isHidden() ? 0 : bodyHeight);
}

void DesktopListPageScroll::fit()
{
    QWidget *workspace = widget();
    if (!workspace) {
        return;
    }
    const QSize view = viewport()->size();
    auto *list = qobject_cast<DesktopListWorkspace *>(workspace);
    if (DesktopListUpperArea *upper = list ? list->upperArea() : nullptr; upper && !upper->isHidden()) {
        // The cards and filters take their share of what shows (never of the whole page, which would
        // let them grow with it), and give the table its least height first while what is left for
        // them is still worth a view.
        const int others = leastHeight(view.width(), m_leastBodyHeight) - upper->sizeHint().height();
        list->fitUpperArea(view.height(),
                           m_upperYields ? view.height() - others : std::numeric_limits<int>::max());
    }
    int height = leastHeight(view.width(), m_leastBodyHeight);
    if (height > view.height()) {
        // Once the page scrolls, the table panel is as high as the view within the page's margins, so
        // that scrolled down to it the list fills the window instead of its least few rows.
        const QMargins margins = workspace->layout() ? workspace->layout()->contentsMargins() : QMargins();
        const int filling = view.height() - margins.top() - margins.bottom();
        height = leastHeight(view.width(), std::max(m_leastBodyHeight, filling));
    }
    const QSize wanted(view.width(), std::max(view.height(), height));
    if (workspace->size() != wanted) {
        workspace->resize(wanted);
    }
}

int desktopListBodyHeightShowing(int rows, int rowHeight)
{
    constexpr int panelAroundRows = 220;
    return panelAroundRows + std::max(0, rows) * rowHeight;
}
