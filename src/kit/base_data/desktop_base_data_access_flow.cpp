/*
 * Swaps a page's rights in two steps. set stores the new rights and rebuilds the view at once;
 * changedAfterFrame follows from the event loop, given the old rights, and does the work that
 * notifies, closes, suspends or loads. That second step judges by the rights held when it runs, so
 * of two quick changes both runs see the latest set.
 */
#include "kit/base_data/desktop_base_data_access_flow.h"

#include "core/async/ignoring_failure.h"
#include "core/base_data/desktop_base_data_controller_base.h"
#include "core/base_data/desktop_base_data_export.h"
#include "core/change_notifier.h"
#include "kit/dialogs/desktop_modal_stack.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

DesktopBaseDataAccessFlow::DesktopBaseDataAccessFlow(QWidget *page,
                                                     const DesktopBaseDataPageDefinition &definition,
                                                     QPointer<DesktopBaseDataControllerBase> controller,
                                                     DesktopBaseDataExport *exportRun,
                                                     OwnedNotifier *permissions, DesktopBaseDataAccess access,
                                                     Calls calls)
    : m_page(page)
    , m_definition(definition)
    , m_controller(std::move(controller))
    , m_export(exportRun)
    , m_permissions(permissions)
    , m_access(std::move(access))
    , m_calls(std::move(calls))
{}

void DesktopBaseDataAccessFlow::set(DesktopBaseDataAccess access)
{
    // Copied before the move below overwrites the member; the comparison and the delayed step both
    // need the old flags.
    const DesktopBaseDataAccess before = m_access;
    m_access = std::move(access);
    // A set with equal flags but other checks still replaces the stored one and rebuilds, without
    // the delayed step.
    if (!before.sameFlags(m_access) && m_page) {
        // The flow lives as long as its page: while `page` is there, so is `this`.
        QPointer<QWidget> page = m_page;
        QTimer::singleShot(0, page, [this, page, before] {
            if (page) {
                changedAfterFrame(before);
            }
        });
    }
    m_calls.rebuild();
}

void DesktopBaseDataAccessFlow::changedAfterFrame(const DesktopBaseDataAccess &before)
{
    if (m_permissions) {
        m_permissions->notify();
    }
    if (!m_access.canExport() && m_export) {
        m_export->drop();
    }
    // A right withdrawn takes the open dialog with it (this runs after the frame already).
    if (m_definition.layout == DesktopBaseDataLayout::listToolbar && m_access.lostChangeSince(before)) {
        if (DesktopModalRoute *route = m_calls.dialog()) {
            route->close();
        }
    }
    // Loading needs a change from no read to read. If read stays and only delete goes, neither
    // branch runs and the loaded list remains.
    if (!m_access.canRead()) {
        if (m_controller) {
            m_controller->suspend();
        }
        if (DesktopModalRoute *route = m_calls.dialog()) {
            route->close();
        }
    } else if (!before.read && m_controller) {
        ignoringFailure(m_controller->load());
    }
    m_calls.rebuild();
}
