#pragma once

#include "core/time/desktop_time_scope.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopFilterActions;
class DesktopFindShortcut;
class DesktopTextFilter;
class DesktopTimeScopeFilter;
class DesktopListToolButton;
class DesktopPanel;
class DesktopStateStack;
class DesktopStateView;
class DesktopTablePagination;
class QScrollArea;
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
    // A change of page or page size starts at the top of the cards.
    void setOnPageChanged(std::function<void(int page, int pageSize)> change);

    void showLoading();
    void showError(const QString &message, std::function<void()> retry);
    void showEmpty(const QString &message);
    // The frame owns the cards; the previous ones go once the event loop is back, so a card may
    // rebuild the page from inside its own click. New cards keep the reader's offset, also over a
    // reload's loading view; scrollToTop() starts the next ones at the top.
    void showCards(const QList<QWidget *> &cards);
    QList<QWidget *> cards() const { return m_cards; }
    // The shown cards of one kind.
    template <typename Card>
    QList<Card *> cardsOf() const;
    void scrollToTop();

    // The task the shell has selected; true when it changed, so the page builds its cards again.
    bool setSelectedTaskId(const std::optional<QString> &id);
    bool isSelectedTask(const QString &taskId) const { return m_selectedTaskId == taskId; }

    using CardOf = std::function<QWidget *(const DesktopApprovalTask &task, bool selected)>;
    // Shows the inbox's list as the page is: loading, its error with a retry, a card of each task or
    // the empty text, then the pagination at the given page. While busy the refresh does nothing
    // and the pagination waits.
    void showList(DesktopApprovalInboxController *inbox, const QString &key, bool busy, int page,
                  int pageSize, const QString &emptyText, const CardOf &cardOf);

    QWidget *filterPanel() const { return m_filterHolder; }
    DesktopListToolButton *filterToggle() const { return m_toggle; }
    DesktopListToolButton *refreshButton() const { return m_refresh; }
    DesktopStateView *stateView() const;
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
    QScrollArea *m_scroll;
    // The cards, or the loading, failure or empty view in their place.
    DesktopStateStack *m_states;
    QWidget *m_cardBox;
    QVBoxLayout *m_cardLayout;
    QList<QWidget *> m_cards;
    // Where the reader was in the cards, kept while a loading, failure or empty view stands in.
    int m_keptOffset = 0;
    std::optional<QString> m_selectedTaskId;
    DesktopTablePagination *m_pagination;
};

template <typename Card>
QList<Card *> DesktopApprovalTaskListFrame::cardsOf() const
{
    QList<Card *> typed;
    for (QWidget *card : m_cards) {
        if (auto *one = qobject_cast<Card *>(card)) {
            typed.append(one);
        }
    }
    return typed;
}

// The filters of a task page: the time filter above one row of the other filters and the actions.
QWidget *desktopApprovalFilterColumn(QWidget *timeFilter, const QList<QWidget *> &row);
// Turns a page's filters on or off with its list: off, they take no input and neither search nor
// reset.
void desktopApprovalSetFiltersEnabled(bool enabled, DesktopTimeScopeFilter *timeFilter,
                                      const QList<DesktopTextFilter *> &texts, DesktopFilterActions *actions,
                                      std::function<void()> search, std::function<void()> reset);
// Empties the text filters and sets the time scope and its filter back to "all".
void desktopApprovalClearFilters(DesktopTimeScope &scope, DesktopTimeScopeFilter *timeFilter,
                                 const QList<DesktopTextFilter *> &texts);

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
