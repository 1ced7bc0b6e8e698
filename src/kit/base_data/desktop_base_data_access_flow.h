#pragma once

#include "kit/base_data/desktop_base_data_page_definition.h"

#include <QtCore/QPointer>

#include <functional>

class DesktopBaseDataControllerBase;
class DesktopBaseDataExport;
class DesktopModalRoute;
class OwnedNotifier;
class QWidget;

// The rights of a base-data page and what a change of them does. A new set shows at once; when its
// flags differ, after the frame the open dialogs hear of it (`permissions`), an export no longer
// allowed is dropped, the page's dialog closes when read goes (in the list tool bar layout also when a
// right to change records goes), the controller is suspended while read is lost and loads again when
// read comes back, and the view shows again.
class DesktopBaseDataAccessFlow final
{
    Q_DISABLE_COPY_MOVE(DesktopBaseDataAccessFlow)

public:
    struct Calls
    {
        // The page's one open dialog (none when closed).
        std::function<DesktopModalRoute *()> dialog;
        // Shows the view again.
        std::function<void()> rebuild;
    };

    // The definition outlives the flow; the page, the controller, the export and the notifier are
    // guarded.
    DesktopBaseDataAccessFlow(QWidget *page, const DesktopBaseDataPageDefinition &definition,
                              QPointer<DesktopBaseDataControllerBase> controller,
                              DesktopBaseDataExport *exportRun, OwnedNotifier *permissions,
                              DesktopBaseDataAccess access, Calls calls);

    const DesktopBaseDataAccess &access() const { return m_access; }
    // A new set of access flags and checks from the shell.
    void set(DesktopBaseDataAccess access);

private:
    void changedAfterFrame(const DesktopBaseDataAccess &before);

    QPointer<QWidget> m_page;
    const DesktopBaseDataPageDefinition &m_definition;
    QPointer<DesktopBaseDataControllerBase> m_controller;
    QPointer<DesktopBaseDataExport> m_export;
    QPointer<OwnedNotifier> m_permissions;
    DesktopBaseDataAccess m_access;
    Calls m_calls;
};
