#pragma once

#include "core/time/desktop_time_scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopBusinessDashboardReader;
class DesktopButton;
class DesktopStateStack;
class DesktopTimeScopeFilter;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The business dashboard: one period's figures as sections of metric cards under the time filter
// with the period in words, in either domain. The period lives in the reader, which the shell owns and
// which outlives the page; the page writes no page state. It loads after its first frame, and only
// while it may be entered; losing access suspends the av reader.
class DesktopBusinessDashboardPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopBusinessDashboardPage)

public:
    // The caption stands beside the filter from this panel width up (and a text scale of at most 1.2).
    static constexpr int captionBesideWidth = 1060;

    DesktopBusinessDashboardPage(DesktopBusinessDashboardReader *reader, bool canAccess,
                                 QWidget *parent = nullptr);
    ~DesktopBusinessDashboardPage() override;

    void setCanAccess(bool canAccess);
    bool canAccess() const { return m_canAccess; }

    const DesktopTimeScope &timeScope() const { return m_timeScope; }
    // What the filter reports: the new scope's range is applied; without one the av reader reads the
    // whole period and the factory one keeps its period.
    void changeTimeScope(const DesktopTimeScope &scope);
    // "重置视图": the current year again.
    void resetView();

    // "当前筛选区间：…"
    QString captionText() const;
    bool captionBesideFilter() const;
    DesktopTimeScopeFilter *timeFilter() const { return m_filter; }

private:
    void build();
    void refresh();
    void rebuildContent();
    void placeCaption();

    QPointer<DesktopBusinessDashboardReader> m_reader;
    bool m_canAccess;
    DesktopTimeScope m_timeScope;
    // The workspace, or the line that it cannot be read.
    DesktopStateStack *m_stack = nullptr;
    QLabel *m_denied = nullptr;
    QScrollArea *m_scroll = nullptr;
    DesktopButton *m_reset = nullptr;
    QWidget *m_filterPanel = nullptr;
    DesktopTimeScopeFilter *m_filter = nullptr;
    QLabel *m_caption = nullptr;
    QVBoxLayout *m_filterColumn = nullptr;
    QWidget *m_filterRow = nullptr;
    QWidget *m_content = nullptr;
    DesktopStateStack *m_contentState = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    bool m_captionBeside = true;

protected:
    void resizeEvent(QResizeEvent *event) override;
};
