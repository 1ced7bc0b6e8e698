#pragma once

#include "kit/base_data/desktop_base_data_page_definition.h"
#include "kit/list/desktop_list_filter_bar.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>

class DesktopButton;
class DesktopListSelectFilter;
class DesktopListTextFilter;
class DesktopListTimeScopeFilter;

// The filter bar of a base-data page: its definition's text, select and time-scope filters
// ("筛选条件"), search and reset. Its filters are there for the page to restore, read and save; `sync`
// enables them as the list allows.
class DesktopBaseDataFilters final
{
    Q_DISABLE_COPY_MOVE(DesktopBaseDataFilters)

public:
    struct Calls
    {
        std::function<void()> search;
        std::function<void()> reset;
        // A select's draft changed.
        std::function<void()> changed;
    };

    explicit DesktopBaseDataFilters(const DesktopBaseDataPageDefinition &definition, Calls calls);

    // The list tool bar layout: the drafts shown, search while not `loading`. The header layout: the
    // drafts and every control enabled while not `mutating`.
    void sync(bool listLayout, bool loading, bool mutating);

    // The search and reset buttons by the focus keys the page context keeps ("search", "reset").
    QList<QPair<QString, QWidget *>> focusAreas() const;

    // What a search applies: every draft by its query field, the time scopes' ends included (empty
    // without a range).
    void draftInto(DesktopListFilterBar::Values &values) const;
    // Back to no value, the time scopes to all.
    void clear();

    DesktopListFilterBar bar;
    QList<DesktopListSelectFilter *> selects;
    QList<DesktopListTextFilter *> texts;
    QList<DesktopListTimeScopeFilter *> timeScopes;
    DesktopButton *searchButton = nullptr;
    DesktopButton *resetButton = nullptr;
    QWidget *toolbar = nullptr;
};
