#pragma once

#include "kit/base_data/desktop_base_data_page_definition.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>

class DesktopBaseDataControllerBase;
class DesktopBaseDataExport;
class DesktopButton;
class DesktopColumnSettings;
class DesktopListFilterVisibility;
class DesktopListToolButton;
class DesktopListToolbar;
class DesktopListWorkspace;
class DesktopWorkspaceContextController;
class DesktopWorkspaceHeader;
class QLabel;
class QObject;
class QWidget;

// The actions of a base-data page, in one of its two layouts. The header layout: text buttons for
// refresh, export (with its progress and cancel, or its failure and retry), create, edit and delete.
// The list tool bar layout: create, edit, delete and the export progress at the left; the filter
// toggle, refresh, export and column settings at the right. Its widgets are there for the page to lay
// out and focus; `syncHeader` and `syncToolbar` show them as the list and the rights allow.
class DesktopBaseDataActionBar final
{
    Q_DISABLE_COPY_MOVE(DesktopBaseDataActionBar)

public:
    struct Calls
    {
        std::function<void()> refresh;
        std::function<void()> startExport;
        std::function<void()> cancelExport;
        std::function<void()> retryExport;
        std::function<void()> create;
        // Edit and delete act on the ticked rows.
        std::function<void()> edit;
        std::function<void()> remove;
        // A button of the feature's own, by its place in the definition's list.
        std::function<void(int index)> own;
    };

    // The definition outlives the bar.
    DesktopBaseDataActionBar(const DesktopBaseDataPageDefinition &definition, Calls calls);

    DesktopWorkspaceHeader *buildHeader();
    // The filter toggle shows and hides the filters of `workspace`, its state kept in `context`.
    DesktopListToolbar *buildToolbar(DesktopListWorkspace *workspace,
                                     DesktopWorkspaceContextController *context, QObject *owner);
    void syncHeader(const DesktopBaseDataControllerBase &controller, const DesktopBaseDataAccess &access,
                    const DesktopBaseDataExport &run, qsizetype selected, bool canExport);
    void syncToolbar(const DesktopBaseDataControllerBase &controller, const DesktopBaseDataAccess &access,
                     const DesktopBaseDataExport &run, qsizetype selected);

    // The header's buttons by the focus keys the page context keeps ("refresh", "export", "create",
    // "edit", "delete" and the own buttons' keys).
    QList<QPair<QString, QWidget *>> focusAreas() const;

    DesktopButton *createButton = nullptr;
    DesktopButton *editButton = nullptr;
    DesktopButton *deleteButton = nullptr;
    QWidget *progressGroup = nullptr;
    QLabel *progressText = nullptr;
    // The header layout.
    DesktopButton *refreshButton = nullptr;
    DesktopButton *exportButton = nullptr;
    DesktopButton *cancelExportButton = nullptr;
    QWidget *failureGroup = nullptr;
    QLabel *failureText = nullptr;
    DesktopButton *retryExportButton = nullptr;
    // The feature's own buttons, in the definition's order.
    QList<DesktopButton *> ownButtons;
    // The list tool bar layout.
    DesktopListToolbar *toolbar = nullptr;
    DesktopListFilterVisibility *filterVisibility = nullptr;
    DesktopListToolButton *refreshTool = nullptr;
    DesktopListToolButton *exportTool = nullptr;
    DesktopListToolButton *cancelExportTool = nullptr;
    DesktopColumnSettings *columnSettings = nullptr;

private:
    const DesktopBaseDataPageDefinition &m_definition;
    Calls m_calls;
};
