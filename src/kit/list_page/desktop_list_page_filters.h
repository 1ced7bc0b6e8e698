#pragma once

#include "core/time/desktop_time_scope.h"
#include "kit/list/desktop_list_filter_bar.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <functional>

class DesktopDateRangeFilter;
class DesktopListControllerBase;
class DesktopFilterActions;
class DesktopNumberRangeFilter;
class DesktopTimeScopeFilter;
class DesktopListDateRangeFilter;
class DesktopListMultiSelectFilter;
class DesktopListNumberRangeFilter;
class DesktopListPage;
class DesktopListPagedSelectFilter;
class DesktopListPickerFilter;
class DesktopListRangeFilter;
class DesktopListSelectFilter;
class DesktopListSideChoice;
class DesktopListTextFilter;
class DesktopListTimeScopeFilter;
class QAbstractButton;
class QLabel;
class QWidget;

// The filter panel of a list page from its definition: the filter bar of the definition's filter
// objects in their order (the time scope first unless placed, the range box last), search and reset
// (and the tool-bar actions that stand beside search), and the notes under the bar. Its filters are
// there for the page to read and set; `sync` shows them as the list's state allows.
class DesktopListPageFilters final
{
    Q_DISABLE_COPY_MOVE(DesktopListPageFilters)

public:
    struct Calls
    {
        std::function<void()> search;
        std::function<void()> reset;
        // A chosen range (time scope or range box).
        std::function<void()> applyRange;
        // A select's choice, with the definition's hook of that select (none without one).
        std::function<void(const std::function<void(DesktopListPage &, const QString &)> &changed,
                           const QString &value)>
            selectChanged;
        // A text filter's draft was typed: the page keeps it at once, before any search.
        std::function<void()> typed;
    };

    // The page and the definition outlive the filters.
    DesktopListPageFilters(DesktopListPage &page, const DesktopListPageDefinition &definition,
                           const QList<QAbstractButton *> &besideSearch, Calls calls);

    // Enabled while the list neither loads nor is `held` (the time scope while not `busy`, the range
    // box while not loading); options, shown state and applied-at-once drafts from the definition.
    void sync(bool loading, bool held, bool busy,
              const std::function<QString(const QString &query)> &currentValue);
    DesktopListSelectFilter *selectOf(const QString &key) const;
    DesktopListPickerFilter *pickerOf(const QString &key) const;
    // The input of the text filter of `key`; none without one.
    QWidget *textInput(const QString &key) const;
    // Takes the keyboard focus from the panel when one of its fields holds it.
    void clearFocus() const;
    // Whether a number range's check refuses its bounds as typed; the refusal is then shown (under the
    // bar or as a toast) and the search must apply nothing.
    bool refusesSearch() const;
    // Applies the drafts to `controller`, with the range's ends for a list whose search includes them.
    void search(DesktopListControllerBase &controller) const;
    // The number range check's refusal shown under the bar; empty while there is none.
    QString rangeRefusal() const;
    // Clears the drafts and applies the reset query to `controller` (in place before its load is
    // awaited): over the current year for a list that starts there, over the range the page opened with
    // (`openingBegin`, `openingEnd`) for one that goes back to it; the range then shows what applies.
    void reset(DesktopListControllerBase &controller, const std::optional<QString> &openingBegin,
               const std::optional<QString> &openingEnd);

    // The time scope shown (all without one) and the range box's days (none while it reads empty).
    const DesktopTimeScope &scope() const;
    const std::optional<DesktopDateRange> &rangeDraft() const;
    DesktopTimeScopeFilter *timeScopeFilter() const;
    DesktopDateRangeFilter *dateRangeFilter() const;
    DesktopNumberRangeFilter *numberRangeFilter() const;
    QString selectDraft(const QString &key) const;
    QString selectDraftLabel(const QString &key) const;
    void setSelectDraft(const QString &key, const QString &value);
    // What a search would apply: the drafts by their keys and the range's ends.
    QMap<QString, QString> drafts() const;

    DesktopListFilterBar bar;
    // The definition's texts and selects by index, and the others when the definition has them.
    QList<DesktopListTextFilter *> texts;
    QList<DesktopListSelectFilter *> selects;
    QList<DesktopListPagedSelectFilter *> pagedSelects;
    QList<DesktopListPickerFilter *> pickers;
    QList<DesktopListMultiSelectFilter *> multiSelects;
    DesktopListNumberRangeFilter *numberRange = nullptr;
    DesktopListTimeScopeFilter *timeScope = nullptr;
    DesktopListDateRangeFilter *dateRange = nullptr;
    // Whichever of the two the list has.
    DesktopListRangeFilter *range = nullptr;
    DesktopListSideChoice *sideChoice = nullptr;
    QWidget *panel = nullptr;

private:
    DesktopListPage &m_page;
    const DesktopListPageDefinition &m_definition;
    Calls m_calls;
    DesktopFilterActions *m_filterActions = nullptr;
    // One per note of the filters, in their order.
    QList<QWidget *> m_noteWidgets;
    // The number range's refusal under the bar, hidden while there is none.
    QLabel *m_rangeRefusal = nullptr;
};
