#include "kit/table/pinned_table_scroll_pair.h"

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
