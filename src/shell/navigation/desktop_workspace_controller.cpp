/*
 * Keeps the open workspace tabs in order, which one is active, and which are dirty or busy. Tabs
 * are found by id through indexOf; the workbench has an id but no entry, so it can be active yet
 * never dirty or busy. A closing command runs in steps: closeTargets lists the ids, dirtyEntries
 * picks those with unsaved changes, and close removes them with their marks. Changes notify
 * listeners, and after disposal the changing methods return without effect.
 */
#include "shell/navigation/desktop_workspace_controller.h"

DesktopWorkspaceController::DesktopWorkspaceController(QObject *parent)
    : ChangeNotifier(parent)
    , m_activeId(DesktopTabIds::workbenchId())
{}

DesktopWorkspaceController::~DesktopWorkspaceController() = default;

qsizetype DesktopWorkspaceController::indexOf(const QString &id) const
{
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (m_entries.at(index).id() == id) {
            return index;
        }
    }
    return -1;
}

// Empty while the workbench is active, since no entry stands for it.
std::optional<DesktopNavigationEntry> DesktopWorkspaceController::activeEntry() const
{
    return entryFor(m_activeId);
}

std::optional<DesktopNavigationEntry> DesktopWorkspaceController::entryFor(const QString &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0) {
        return std::nullopt;
    }
    return m_entries.at(index);
}

QStringList DesktopWorkspaceController::workspaceIds() const
{
    QStringList ids{DesktopTabIds::workbenchId()};
    for (const DesktopNavigationEntry &entry : m_entries) {
        ids.append(entry.id());
    }
    return ids;
}

// The result follows the order of the given ids, not the tab order; ids that are not open are
// skipped.
QList<DesktopNavigationEntry> DesktopWorkspaceController::dirtyEntries(const QStringList &ids) const
{
    QList<DesktopNavigationEntry> result;
    for (const QString &id : ids) {
        const qsizetype index = indexOf(id);
        if (index >= 0 && m_dirtyIds.contains(id)) {
            result.append(m_entries.at(index));
        }
    }
    return result;
}

QStringList DesktopWorkspaceController::closeTargets(const QString &id,
                                                     DesktopWorkspaceCloseCommand command) const
{
    // With tabs a, b, c, d and id b, others gives a, c, d, left gives a and right gives c, d. The
    // workbench id has no position, so it gives an empty list, which close ignores.
    const qsizetype position = indexOf(id);
    if (position < 0) {
        return {};
    }
    QStringList targets;
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        const bool take = [&] {
            switch (command) {
            case DesktopWorkspaceCloseCommand::current:
                return index == position;
            case DesktopWorkspaceCloseCommand::others:
                return index != position;
            case DesktopWorkspaceCloseCommand::left:
                return index < position;
            case DesktopWorkspaceCloseCommand::right:
                return index > position;
            }
            return false;
        }();
        if (take) {
            targets.append(m_entries.at(index).id());
        }
    }
    return targets;
}

void DesktopWorkspaceController::open(const DesktopNavigationEntry &entry)
{
    if (isDisposed()) {
        return;
    }
    const qsizetype index = indexOf(entry.id());
    if (index >= 0) {
        // Replaced in place, so the tab keeps its position and its dirty and busy marks while
        // title and destination may change.
        m_entries[index] = entry;
    } else {
        m_entries.append(entry);
    }
    m_activeId = entry.id();
    notifyListeners();
}

void DesktopWorkspaceController::activate(const QString &id)
{
    if (isDisposed()) {
        return;
    }
    if (id != DesktopTabIds::workbenchId() && !isOpen(id)) {
        return;
    }
    if (id == m_activeId) {
        return;
    }
    m_activeId = id;
    notifyListeners();
}

void DesktopWorkspaceController::close(const QStringList &ids)
{
    if (isDisposed() || ids.isEmpty()) {
        return;
    }
    // Must be read before m_entries is replaced, because the closed tab has no index afterwards.
    const qsizetype activePosition = indexOf(m_activeId);
    const bool activeClosed = ids.contains(m_activeId);
    QList<DesktopNavigationEntry> remaining;
    for (const DesktopNavigationEntry &entry : std::as_const(m_entries)) {
        if (!ids.contains(entry.id())) {
            remaining.append(entry);
        }
    }
    m_entries = remaining;
    for (const QString &id : ids) {
        m_dirtyIds.removeAll(id);
        m_busyIds.removeAll(id);
    }
    if (activeClosed) {
        if (m_entries.isEmpty()) {
            m_activeId = DesktopTabIds::workbenchId();
        } else {
            // The old index is applied to the shortened list. From a, b, c with b active, closing
            // b leaves a, c and index 1 activates c; with c active, closing c clamps 2 to 1 and
            // activates b. The inner qMax covers the workbench being active and named in ids,
            // where the position is -1.
            const qsizetype position =
                qBound(qsizetype(0), qMax(activePosition, qsizetype(0)), m_entries.size() - 1);
            m_activeId = m_entries.at(position).id();
        }
    }
    notifyListeners();
}

void DesktopWorkspaceController::retainWhere(const std::function<bool(const DesktopNavigationEntry &)> &test)
{
    if (isDisposed()) {
        return;
    }
    // Rejected ids are collected first and closed together, so listeners hear one change, or none
    // when all tabs pass. The test must not open or close tabs, since the loop walks m_entries
    // itself.
    QStringList rejected;
    for (const DesktopNavigationEntry &entry : std::as_const(m_entries)) {
        if (!test(entry)) {
            rejected.append(entry.id());
        }
    }
    close(rejected);
}

void DesktopWorkspaceController::markDirty(const QString &id)
{
    if (isDisposed() || id == DesktopTabIds::workbenchId() || !isOpen(id) || m_dirtyIds.contains(id)) {
        return;
    }
    m_dirtyIds.append(id);
    notifyListeners();
}

void DesktopWorkspaceController::markSaved(const QString &id)
{
    // The removal count doubles as the test whether the tab was dirty, so saving a clean tab does
    // not notify.
    if (isDisposed() || m_dirtyIds.removeAll(id) == 0) {
        return;
    }
    notifyListeners();
}

void DesktopWorkspaceController::setBusy(const QString &id, bool busy)
{
    if (isDisposed() || id == DesktopTabIds::workbenchId() || !isOpen(id)) {
        return;
    }
    // Busy is a flag, not a count: after two calls with true, a single false clears it. Calls that
    // change nothing return before the notification.
    if (busy) {
        if (m_busyIds.contains(id)) {
            return;
        }
        m_busyIds.append(id);
    } else if (m_busyIds.removeAll(id) == 0) {
        return;
    }
    notifyListeners();
}

void DesktopWorkspaceController::dispose()
{
    // Disposed first, then emptied without a notification; listeners are disconnected last.
    ChangeNotifier::dispose();
    m_entries.clear();
    m_dirtyIds.clear();
    m_busyIds.clear();
    m_activeId = DesktopTabIds::workbenchId();
    disconnect(this, &ChangeNotifier::changed, nullptr, nullptr);
}
