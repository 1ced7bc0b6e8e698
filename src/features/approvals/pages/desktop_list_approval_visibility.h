#pragma once

#include "core/async/ignoring_failure.h"
#include "kit/list_page/desktop_list_page_definition.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <utility>

// A business list whose approval status the user sees only while approvals are visible to them:
// the status select is offered only then, and while hidden a reopened tab drops a kept status filter
// and its sort and keeps the page state at once after its first load, so they do not come back. The
// list's controller says whether its query lost the filter when the visibility changes.
namespace DesktopListApprovalVisibility {

// The definition's part, for its status select `status` under `statusKey`.
inline void define(DesktopListPageDefinition &definition, DesktopListFilterSpec::Select &status,
                   const QString &statusKey, std::function<bool()> visible)
{
    definition.savesAfterFirstLoad = [visible] { return !visible(); };
    definition.restoring = DesktopListPageDefinition::droppingFilter(statusKey, visible);
    status.shown = std::move(visible);
}

// What follows a change of the visibility: the controller's query drops what it may no longer hold,
// and the reload that needs, none when its query kept everything.
template <typename Controller>
std::function<void()> reloadAfter(QPointer<Controller> controller, bool visible)
{
    if (!controller || !controller->setApprovalVisibility(visible)) {
        return {};
    }
    return [controller] {
        if (controller) {
            ignoringFailure(controller->load());
        }
    };
}

} // namespace DesktopListApprovalVisibility
