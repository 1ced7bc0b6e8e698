#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QAbstractScrollArea;
class QScrollBar;

// Couples the vertical scrolling of the body list and the pinned column's list: a move of either moves
// the other to the same offset, clamped to its own range. A sync is skipped while one of them is not
// laid out, so a pinned column that is not shown yet never moves the body; when either is shown again
// or either range changes, the pinned list takes the body's offset.
class PinnedTableScrollPair final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinnedTableScrollPair)

public:
    PinnedTableScrollPair(QAbstractScrollArea *main, QAbstractScrollArea *tail, QObject *parent = nullptr);

    QAbstractScrollArea *main() const { return m_main; }
    QAbstractScrollArea *tail() const { return m_tail; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync(QAbstractScrollArea *from, QAbstractScrollArea *to);

    QPointer<QAbstractScrollArea> m_main;
    QPointer<QAbstractScrollArea> m_tail;
    bool m_syncing = false;
};
