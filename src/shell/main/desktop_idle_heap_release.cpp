/*
 * Runs a release callback once a single-shot timer has gone a full quiet period without another
 * schedule call.
 */
#include "shell/main/desktop_idle_heap_release.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

DesktopIdleHeapRelease::DesktopIdleHeapRelease(QObject *parent, Release release,
                                               std::chrono::milliseconds quiet)
    : QObject(parent)
    , m_release(std::move(release))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(quiet);
    connect(&m_timer, &QTimer::timeout, this, &DesktopIdleHeapRelease::release);
}

void DesktopIdleHeapRelease::schedule()
{
    // Starting a running timer restarts it: with 100 ms, calls at 0 and 60 ms give one release at
    // 160 ms.
    m_timer.start();
}

void DesktopIdleHeapRelease::release()
{
    ++m_releases;
    if (m_release) {
        m_release();
    }
}

void DesktopIdleHeapRelease::releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
