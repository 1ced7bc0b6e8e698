#pragma once

#include "core/time/desktop_time_scope.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"

#include <QtWidgets/QWidget>

#include <functional>

class DesktopFindShortcut;
class DesktopTextFilter;
class DesktopTimeScopeFilter;
class DesktopListToolButton;
class DesktopPanel;
class DesktopStateView;
class DesktopTablePagination;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The frame the task pages share: the filter panel, the content panel with its two tool buttons
// (show or hide the filters, refresh), the loading, error and empty views or the cards, and the
// pagination; Ctrl+F runs the page's find action. The page decides what each part shows.
class DesktopApprovalTaskListFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalTaskListFrame)

public:
    static constexpr int cardGap = 14;

    // The stem names the parts: "<stem>-filters", "<stem>-refresh", "<stem>-cards", …. A bounded filter
    // panel takes at most 40 % of the frame's height and scrolls within it.
    DesktopApprovalTaskListFrame(const QString &stem, QWidget *filters, bool boundedFilters,
                                 QWidget *parent = nullptr);

    void setFiltersShown(bool shown);
    bool filtersShown() const { return m_filtersShown; }
    void setOnRefresh(std::function<void()> refresh);
    void setOnFind(std::function<void()> find);

    void showLoading();
    void showError(const QString &message, std::function<void()> retry);
    void showEmpty(const QString &message);
    // The frame owns the cards; the previous ones go once the event loop is back, so a card may
    // rebuild the page from inside its own click.
    void showCards(const QList<QWidget *> &cards);
    QList<QWidget *> cards() const { return m_cards; }
    void scrollToTop();

    QWidget *filterPanel() const { return m_filterHolder; }
    DesktopListToolButton *filterToggle() const { return m_toggle; }
    DesktopListToolButton *refreshButton() const { return m_refresh; }
    DesktopStateView *stateView() const { return m_state; }
    QScrollArea *cardScroll() const { return m_scroll; }
    DesktopTablePagination *pagination() const { return m_pagination; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitFilters();
    void clearCards();

    bool m_boundedFilters;
    bool m_filtersShown = true;
    std::function<void()> m_onFind;
    DesktopFindShortcut *m_shortcut;
    QWidget *m_filterHolder;
    QWidget *m_filterContent;
    QScrollArea *m_filterScroll = nullptr;
    DesktopListToolButton *m_toggle;
    DesktopListToolButton *m_refresh;
    QStackedLayout *m_stack;
    DesktopStateView *m_state;
    QScrollArea *m_scroll;
    QWidget *m_cardBox;
    QVBoxLayout *m_cardLayout;
    QList<QWidget *> m_cards;
    DesktopTablePagination *m_pagination;
};

// The time filter of a task page: the five modes, the custom one labelled "自定义范围".
DesktopTimeScopeFilter *
desktopApprovalTimeScopeFilter(const QString &label, const DesktopTimeScope &scope,
                               std::function<void(const DesktopTimeScope &)> onChanged,
                               const QString &objectName);
// A labelled text filter with its placeholder; Enter runs the search.
DesktopTextFilter *desktopApprovalTextFilter(const QString &label, const QString &placeholder,
                                             const QString &objectName, std::function<void()> onSubmit,
                                             int inputWidth = 200);
// A stored filter whose two times both read as dates comes back as that custom range; else "all".
DesktopTimeScope desktopApprovalScopeOfFilter(const DesktopApprovalFilter &filter);
// The filter's times from a scope: the days with " 00:00:00" and " 23:59:59", empty without a range.
void desktopApprovalFillTimes(DesktopApprovalFilter &filter, const DesktopTimeScope &scope);
