#include "kit/list_page/desktop_list_page_ticks.h"

#include "core/list/desktop_list_controller_base.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_selection.h"

#include <algorithm>

DesktopListPageTicks::DesktopListPageTicks(const DesktopListPageDefinition &definition,
                                           DesktopDataTable *table,
                                           QPointer<DesktopListControllerBase> controller,
                                           std::function<bool()> enabled, std::function<bool()> busy)
    : m_definition(definition)
    , m_table(table)
    , m_controller(std::move(controller))
    , m_enabled(std::move(enabled))
    , m_busy(std::move(busy))
{}

bool DesktopListPageTicks::mayTick(const QString &id) const
{
    return !m_definition.selectable || m_definition.selectable(id);
}

const QSet<QString> &DesktopListPageTicks::ids() const
{
    static const QSet<QString> none;
    return m_controller ? m_controller->selectedIds() : none;
}

bool DesktopListPageTicks::prune()
{
    if (!m_enabled() && !m_controller->selectedIds().isEmpty()) {
        // Clearing notifies, which rebuilds.
        m_controller->clearSelection();
        return false;
    }
    if (m_definition.selectable) {
        // A reload may have turned a ticked row into one that cannot be ticked.
        QSet<QString> kept = m_controller->selectedIds();
        kept.removeIf([this](const QString &id) { return !mayTick(id); });
        if (kept.size() != m_controller->selectedIds().size()) {
            // Setting notifies, which rebuilds.
            m_controller->setSelectedIds(kept);
            return false;
        }
    }
    const QSet<QString> &ticked = m_controller->selectedIds();
    m_order.removeIf([&ticked](const QString &id) { return !ticked.contains(id); });
    return true;
}

DesktopTableSelection DesktopListPageTicks::selection() const
{
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = m_enabled();
    selection.selectedIds = m_controller->selectedIds();
    const bool locked = m_busy();
    const auto selectable = m_definition.selectable;
    selection.isSelectable = [locked, selectable](const DesktopTableRowData &row) {
        return !locked && (!selectable || selectable(row.id));
    };
    auto *self = const_cast<DesktopListPageTicks *>(this);
    selection.onToggle = [self](const DesktopTableRowData &row) {
        if (self->m_busy() || !self->m_enabled() || !self->m_controller || !self->mayTick(row.id)) {
            return;
        }
        self->record(DesktopTableSelection::toggled(self->m_controller->selectedIds(),
                                                    DesktopTableSelectionMode::PageMulti, row.id));
    };
    if (m_definition.pageCheckbox) {
        selection.onTogglePage = [self](bool checked) {
            if (self->m_busy() || !self->m_enabled() || !self->m_controller) {
                return;
            }
            self->record(DesktopTableSelection::pageToggled(
                self->m_controller->selectedIds(), self->m_table->rows(), checked,
                [self](const DesktopTableRowData &row) { return self->mayTick(row.id); }));
        };
    }
    return selection;
}

QStringList DesktopListPageTicks::order() const
{
    QStringList ordered;
    for (const QString &id : m_order) {
        if (ids().contains(id)) {
            ordered.append(id);
        }
    }
    QStringList rest;
    for (const QString &id : ids()) {
        if (!ordered.contains(id)) {
            rest.append(id);
        }
    }
    rest.sort();
    return ordered + rest;
}

void DesktopListPageTicks::record(const QSet<QString> &ticked)
{
    m_order.removeIf([&ticked](const QString &id) { return !ticked.contains(id); });
    // Newly ticked rows of the page follow in page order.
    for (const DesktopTableRowData &row : m_table->rows()) {
        if (ticked.contains(row.id) && !m_order.contains(row.id)) {
            m_order.append(row.id);
        }
    }
    m_controller->setSelectedIds(ticked);
}

void DesktopListPageTicks::togglePage()
{
    if (!m_controller || !m_enabled()) {
        return;
    }
    const auto may = [this](const DesktopTableRowData &row) { return mayTick(row.id); };
    const QList<DesktopTableRowData> rows = m_table->rows();
    const bool all = std::all_of(rows.cbegin(), rows.cend(), [this, &may](const DesktopTableRowData &row) {
        return !may(row) || ids().contains(row.id);
    });
    record(DesktopTableSelection::pageToggled(ids(), rows, !all, may));
}

void DesktopListPageTicks::toggleRow(const QString &id)
{
    if (m_controller && m_enabled() && mayTick(id)) {
        record(DesktopTableSelection::toggled(ids(), DesktopTableSelectionMode::PageMulti, id));
    }
}
