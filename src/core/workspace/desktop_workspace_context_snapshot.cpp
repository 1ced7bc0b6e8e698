/*
 * Makes snapshots as handles on constant data. The default constructor hands out one static block,
 * and copyWith clones a block and edits the clone before it becomes const, so snapshots already
 * handed out keep their values.
 */
#include "core/workspace/desktop_workspace_context_snapshot.h"

DesktopWorkspaceContextSnapshot::DesktopWorkspaceContextSnapshot()
{
    static const std::shared_ptr<const Data> defaults = std::make_shared<const Data>();
    m_data = defaults;
}

DesktopWorkspaceContextSnapshot::DesktopWorkspaceContextSnapshot(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{}

DesktopWorkspaceContextSnapshot DesktopWorkspaceContextSnapshot::copyWith(const Changes &changes) const
{
    // A new block even when no change is set, so the result is not the same as its source under
    // isSameAs.
    auto data = std::make_shared<Data>(*m_data);
    if (changes.filters) {
        data->filters = *changes.filters;
    }
    if (changes.page) {
        data->page = *changes.page;
    }
    if (changes.sortColumn) {
        data->sortColumn = *changes.sortColumn;
    }
    if (changes.sortDirection) {
        data->sortDirection = *changes.sortDirection;
    }
    if (changes.tableScrollOffset) {
        data->tableScrollOffset = *changes.tableScrollOffset;
    }
    if (changes.detailScrollOffset) {
        data->detailScrollOffset = *changes.detailScrollOffset;
    }
    // Tests the outer optional alone; an empty inner one is copied too.
    if (changes.selectedRowId) {
        data->selectedRowId = *changes.selectedRowId;
    }
    if (changes.focusedElementKey) {
        data->focusedElementKey = *changes.focusedElementKey;
    }
    return DesktopWorkspaceContextSnapshot(std::move(data));
}
