#include "kit/layout/desktop_scroll_content.h"

#include <QtWidgets/QScrollArea>

void setDesktopScrollContent(QScrollArea *scroll, QWidget *content)
{
    scroll->setWidget(content);
    // setWidget turns the fill on; the widget would paint the window colour over its surface, and so
    // would the viewport.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
}
