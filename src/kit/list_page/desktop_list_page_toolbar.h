#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <functional>

class DesktopButton;
class DesktopColumnSettings;
class DesktopListExportRun;
class DesktopListPage;
class DesktopListToolButton;
class DesktopListToolbar;
class DesktopWorkspaceHeader;
class QAbstractButton;

// The actions of a list page over its table: create (and the tool-bar actions that follow it), edit,
// the batch delete with its count and the definition's other actions at the left; the export
// progress, the filter toggle, refresh, export and column settings at the right. A definition with a
// header puts them all into a workspace header instead.
class DesktopListPageToolbar final
{
    Q_DISABLE_COPY_MOVE(DesktopListPageToolbar)

public:
    struct Calls
    {
        std::function<void()> create;
        std::function<void()> edit;
        std::function<void()> deleteSelected;
        std::function<void()> toggleFilters;
        std::function<void()> togglePage;
        std::function<void()> startExport;
        std::function<void()> refresh;
    };
    // What the list allows now.
    struct State
    {
        bool locked;
        bool held;
        bool creates;
        bool edits;
        bool deletes;
        bool exports;
        bool selects;
        bool filtersShown;
        bool loading;
        bool exporting;
        qsizetype selected;
        bool editable;
        // A tool-bar action of the definition is shown.
        bool anyAction;
    };

    // The page and the definition outlive the tool bar; `actions` are the definition's tool-bar
    // actions.
    DesktopListPageToolbar(DesktopListPage &page, const DesktopListPageDefinition &definition,
                           DesktopListExportRun *exportRun, const QList<QAbstractButton *> &actions,
                           Calls calls);

    void sync(const State &state);

    // One of the two, by the definition.
    DesktopWorkspaceHeader *header = nullptr;
    DesktopListToolbar *toolbar = nullptr;
    // Shown only when the definition has column settings.
    DesktopColumnSettings *columnSettings = nullptr;

private:
    // The list's name stands at the left of the tool bar.
    bool titled() const;

    const DesktopListPageDefinition &m_definition;
    Calls m_calls;
    DesktopButton *createButton = nullptr;
    DesktopButton *editButton = nullptr;
    DesktopButton *batchDeleteButton = nullptr;
    DesktopButton *pageToggle = nullptr;
    DesktopListToolButton *filterToggle = nullptr;
    DesktopListToolButton *refreshButton = nullptr;
    DesktopListToolButton *exportButton = nullptr;
};
