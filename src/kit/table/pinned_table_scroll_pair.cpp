#include "kit/table/pinned_table_scroll_pair.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

PinnedTableScrollPair::PinnedTableScrollPair(QAbstractScrollArea *main, QAbstractScrollArea *tail,
                                             QObject *parent)
    : QObject(parent)
    , m_main(main)
    , m_tail(tail)
{
    connect(main->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { sync(m_main, m_tail); });
    connect(tail->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { sync(m_tail, m_main); });
    // A move while one list was hidden, or a range that clamped the pinned list during a layout, would
    // leave the pinned cells off their rows: the body's offset is taken again once both can hold it.
    for (QScrollBar *bar : {main->verticalScrollBar(), tail->verticalScrollBar()}) {
        connect(bar, &QScrollBar::rangeChanged, this, [this] { sync(m_main, m_tail); });
    }
    main->installEventFilter(this);
    tail->installEventFilter(this);
}

bool PinnedTableScrollPair::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && (watched == m_main || watched == m_tail)) {
        sync(m_main, m_tail);
    }
    return QObject::eventFilter(watched, event);
}

void PinnedTableScrollPair::sync(QAbstractScrollArea *from, QAbstractScrollArea *to)
{
    if (m_syncing || !from || !to || !from->isVisible() || !to->isVisible()) {
        return;
    }
    m_syncing = true;
    QScrollBar *target = to->verticalScrollBar();
    target->setValue(qBound(0, from->verticalScrollBar()->value(), target->maximum()));
    m_syncing = false;
}
