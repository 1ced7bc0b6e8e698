#pragma once

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <chrono>
#include <functional>

// Gives the heap that closed pages freed back to the system once the workspace has been quiet for a
// moment: the C library keeps freed memory for the next allocation, so after the heaviest tabs
// closed the process would otherwise stay at its peak. Closing several tabs in a row releases once.
class DesktopIdleHeapRelease final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopIdleHeapRelease)

public:
    using Release = std::function<void()>;

    explicit DesktopIdleHeapRelease(QObject *parent = nullptr, Release release = releaseFreedHeap,
                                    std::chrono::milliseconds quiet = std::chrono::milliseconds(100));

    // Something was freed: release once nothing else has been freed for the quiet period.
    void schedule();
    bool pending() const { return m_timer.isActive(); }
    int releases() const { return m_releases; }

    // Returns the freed heap the C library holds (glibc's malloc_trim); elsewhere nothing to do.
    static void releaseFreedHeap();

private:
    void release();

    QTimer m_timer;
    Release m_release;
    int m_releases = 0;
};
