#include "kit/layout/desktop_scroll_content.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QScrollArea>

void setDesktopScrollContent(QScrollArea *scroll, QWidget *content)
{
    scroll->setWidget(content);
    // setWidget turns the fill on; the widget would paint the window colour over its surface, and so
    // would the viewport.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
}

namespace {

// The space kept above and below the widget, so that a label or the border above it shows too.
constexpr int revealMargin = 24;

void revealNow(QWidget *widget)
{
    for (QWidget *place = widget->parentWidget(); place; place = place->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(place);
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget)) {
            scroll->ensureWidgetVisible(widget, 0, revealMargin);
        }
    }
}

} // namespace

void revealDesktopWidget(QWidget *widget)
{
    if (!widget) {
        return;
    }
    revealNow(widget);
    // Pending layouts may still move the widget; reveal it again where it ends up.
    QPointer<QWidget> guarded(widget);
    QTimer::singleShot(0, widget, [guarded] {
        if (guarded) {
            revealNow(guarded);
        }
    });
}
