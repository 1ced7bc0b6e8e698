#include "features/access_control/desktop_system_access_list.h"

#include "core/async/completed_task.h"

namespace {

const QString systemRangeBegin = QStringLiteral("params[beginTime]");
const QString systemRangeEnd = QStringLiteral("params[endTime]");

// The query's filters of a kind as the list keeps them, in the order they are sent.
QStringList systemFilterKeys(SystemAccessKind kind)
{
    QStringList keys = DesktopSystemAccessList::textKeys(kind) << DesktopSystemAccessList::statusKey;
    if (kind == SystemAccessKind::users) {
        keys << DesktopSystemAccessList::departmentKey;
    }
    return keys;
}

std::optional<QString> systemRangeValue(const DesktopSystemAccessController *controller, const QString &key)
{
    const QString value =
        controller ? SystemAccessFilterMap::valueOf(controller->query().filters(), key) : QString();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

QStringList DesktopSystemAccessList::textKeys(SystemAccessKind kind)
{
    return kind == SystemAccessKind::users
               ? QStringList{QStringLiteral("userName"), QStringLiteral("nickName"),
                             QStringLiteral("phonenumber")}
               : QStringList{QStringLiteral("roleName"), QStringLiteral("roleKey")};
}

DesktopQueryList::Source DesktopSystemAccessList::sourceOf(DesktopSystemAccessController *controller,
                                                           std::function<bool()> mayRead, Ticks ticks)
{
    QPointer<DesktopSystemAccessController> guarded(controller);
    const SystemAccessKind kind = controller ? controller->kind() : SystemAccessKind::users;
    Source source;
    source.controller = controller;
    source.filterKeys = systemFilterKeys(kind);
    source.rowIds = [guarded] {
        QStringList ids;
        for (const SystemAccessRecordPtr &row : guarded->rows()) {
            ids.append(row->id());
        }
        return ids;
    };
    source.filterValue = [guarded](const QString &key) {
        return SystemAccessFilterMap::valueOf(guarded->query().filters(), key);
    };
    source.pageNum = [guarded] { return guarded->query().pageNum(); };
    source.pageSize = [guarded] { return guarded->query().size(); };
    source.state = [guarded] {
        return State{guarded->total(), guarded->isLoading(), guarded->error(), guarded->isBusy()};
    };
    source.load = [guarded, mayRead] { return mayRead() ? guarded->load() : completedTask(); };
    source.loadQuery = [guarded, mayRead, ticks, kind](StoredFilters filters, int page,
                                                       int pageSize) -> QCoro::Task<void> {
        if (!mayRead()) {
            return completedTask();
        }
        ticks->clear();
        const SystemAccessFilters &current = guarded->query().filters();
        SystemAccessFilters next;
        for (const QString &key : systemFilterKeys(kind)) {
            next.append({key, filters.value(key, SystemAccessFilterMap::valueOf(current, key))});
        }
        next.append({systemRangeBegin, filters.value(rangeBeginKey, SystemAccessFilterMap::valueOf(
                                                                        current, systemRangeBegin))});
        next.append({systemRangeEnd,
                     filters.value(rangeEndKey, SystemAccessFilterMap::valueOf(current, systemRangeEnd))});
        return guarded->apply(guarded->query().copyWith(page, pageSize, std::move(next)));
    };
    source.refusal = DesktopSystemAccessController::reselect;
    source.rangeBegin = [guarded] { return systemRangeValue(guarded, systemRangeBegin); };
    source.rangeEnd = [guarded] { return systemRangeValue(guarded, systemRangeEnd); };
    source.ticked = [guarded, ticks] {
        if (!guarded->isLoading()) {
            QSet<QString> kept;
            for (const SystemAccessRecordPtr &row : guarded->rows()) {
                if (ticks->contains(row->id()) && !row->isProtected()) {
                    kept.insert(row->id());
                }
            }
            *ticks = kept;
        }
        return *ticks;
    };
    return source;
}

DesktopSystemAccessList::DesktopSystemAccessList(DesktopSystemAccessController *controller,
                                                 std::function<bool()> mayRead,
                                                 std::function<void()> refreshing, QObject *parent)
    : DesktopSystemAccessList(controller, std::move(mayRead), std::move(refreshing),
                              std::make_shared<QSet<QString>>(), parent)
{}

DesktopSystemAccessList::DesktopSystemAccessList(DesktopSystemAccessController *controller,
                                                 std::function<bool()> mayRead,
                                                 std::function<void()> refreshing, Ticks ticks,
                                                 QObject *parent)
    : DesktopQueryList(sourceOf(controller, mayRead, ticks), parent)
    , m_accessController(controller)
    , m_kind(controller->kind())
    , m_mayRead(std::move(mayRead))
    , m_refreshing(std::move(refreshing))
    , m_ticks(std::move(ticks))
{}

DesktopSystemAccessList::~DesktopSystemAccessList() = default;

QList<SystemAccessRecordPtr> DesktopSystemAccessList::records() const
{
    return m_accessController ? m_accessController->rows() : QList<SystemAccessRecordPtr>();
}

SystemAccessRecordPtr DesktopSystemAccessList::recordOf(const QString &id) const
{
    for (const SystemAccessRecordPtr &row : records()) {
        if (row->id() == id) {
            return row;
        }
    }
    return nullptr;
}

QList<SystemAccessRecordPtr> DesktopSystemAccessList::selectedRecords() const
{
    QList<SystemAccessRecordPtr> chosen;
    for (const SystemAccessRecordPtr &row : records()) {
        if (selectedIds().contains(row->id()) && !row->isProtected()) {
            chosen.append(row);
        }
    }
    return chosen;
}

const QList<SystemTreeNode> &DesktopSystemAccessList::departments() const
{
    static const QList<SystemTreeNode> none;
    return m_departments.value() ? *m_departments.value() : none;
}

void DesktopSystemAccessList::loadDepartments()
{
    if (m_accessController && m_mayRead()) {
        runDepartments(this);
    }
}

QCoro::Task<void> DesktopSystemAccessList::runDepartments(QPointer<DesktopSystemAccessList> self)
{
    QPointer<DesktopSystemAccessController> controller = self->m_accessController;
    const int generation = controller->generation();
    const DesktopSystemAccessApi api = controller->repository().api();
    const quint64 stamp = self->m_departments.start(true);
    const std::function<bool()> current = [self, controller, generation] {
        return controller && controller->generation() == generation && self->m_mayRead();
    };
    QCoro::Task<bool> loading = self->m_departments.await(
        self.data(), stamp, [api] { return api.departments(); }, current);
    if (co_await std::move(loading)) {
        self->notifyListeners();
    }
}

void DesktopSystemAccessList::setSelectedIds(const QSet<QString> &ids)
{
    *m_ticks = ids;
    DesktopQueryList::setSelectedIds(ids);
}

void DesktopSystemAccessList::clearSelection()
{
    m_ticks->clear();
    DesktopQueryList::clearSelection();
}

QCoro::Task<void> DesktopSystemAccessList::refresh()
{
    if (m_refreshing) {
        m_refreshing();
    }
    return load();
}
