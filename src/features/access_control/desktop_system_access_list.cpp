/*
 * Adapts the access controller to the shared list page by supplying filter keys, a delete handler
 * and a tick rule, and by wrapping the list's source. The ticked ids live in one shared set, which
 * the wrapped source and the selection methods both read and write. The department tree loads
 * apart from the rows, and its replies are checked against the controller's generation and the
 * read right before listeners are told.
 */
#include "features/access_control/desktop_system_access_list.h"

#include "core/async/completed_task.h"

namespace {

const QString systemRangeBegin = QStringLiteral("params[beginTime]");
const QString systemRangeEnd = QStringLiteral("params[endTime]");

// The query's filters of a kind as the list keeps them, in the order they are sent.
QStringList systemFilterKeys(SystemAccessKind kind)
{
    // Users give userName, nickName, phonenumber, status, deptId; roles give roleName, roleKey,
    // status.
    QStringList keys = DesktopSystemAccessList::textKeys(kind) << DesktopSystemAccessList::statusKey;
    if (kind == SystemAccessKind::users) {
        keys << DesktopSystemAccessList::departmentKey;
    }
    return keys;
}

} // namespace

QStringList DesktopSystemAccessList::textKeys(SystemAccessKind kind)
{
    return kind == SystemAccessKind::users
               ? QStringList{QStringLiteral("userName"), QStringLiteral("nickName"),
                             QStringLiteral("phonenumber")}
               : QStringList{QStringLiteral("roleName"), QStringLiteral("roleKey")};
}

SystemAdminList<DesktopSystemAccessController>::Keys
DesktopSystemAccessList::keysOf(DesktopSystemAccessController *controller)
{
    QPointer<DesktopSystemAccessController> guarded(controller);
    Keys keys;
    keys.filters = systemFilterKeys(controller->kind());
    keys.range = std::pair(systemRangeBegin, systemRangeEnd);
    keys.refusal = DesktopSystemAccessController::reselect;
    keys.removes = [guarded](QStringList ids) { return guarded->remove(std::move(ids)); };
    // The same protection rule as the controller's remove, so a row that can be ticked is not
    // refused there for being protected.
    keys.tickable = [](const SystemAccessRecordPtr &row) { return !row->isProtected(); };
    return keys;
}

// Extends the source in place: the old loadQuery moves into the capture of the new one, which
// still calls it after clearing the ticks.
void DesktopSystemAccessList::amend(Source &source, QPointer<DesktopSystemAccessController> controller,
                                    Ticks ticks)
{
    // A new query forgets the ticks.
    source.loadQuery = [ticks, query = std::move(source.loadQuery)](StoredFilters filters, int page,
                                                                    int pageSize) {
        ticks->clear();
        return query(std::move(filters), page, pageSize);
    };
    source.ticked = [controller, ticks] {
        // Pruning waits until no load is running; until then the set is returned as it stands.
        // With ticks 3, 5 and 9 and loaded rows 3 and 5, of which 5 is protected, the set becomes
        // just 3, and the shared set is updated too.
        if (!controller->isLoading()) {
            QSet<QString> kept;
            for (const SystemAccessRecordPtr &row : controller->rows()) {
                if (ticks->contains(row->id()) && !row->isProtected()) {
                    kept.insert(row->id());
                }
            }
            *ticks = kept;
        }
        return *ticks;
    };
}

DesktopSystemAccessList::DesktopSystemAccessList(DesktopSystemAccessController *controller,
                                                 std::function<bool()> mayRead,
                                                 std::function<void()> refreshing, QObject *parent)
    : DesktopSystemAccessList(controller, std::move(mayRead), std::move(refreshing),
                              std::make_shared<QSet<QString>>(), parent)
{}

// The base is built before the members, so m_ticks does not exist yet when the source callback is
// made. The public constructor therefore creates the set first and passes it in, and the callback
// and m_ticks share it. mayRead is copied to the base for the same reason: m_mayRead takes the
// original afterwards.
DesktopSystemAccessList::DesktopSystemAccessList(DesktopSystemAccessController *controller,
                                                 std::function<bool()> mayRead,
                                                 std::function<void()> refreshing, Ticks ticks,
                                                 QObject *parent)
    : SystemAdminList(
          controller, mayRead, keysOf(controller),
          [controller, ticks](Source &source) { amend(source, controller, ticks); }, parent)
    , m_kind(controller->kind())
    , m_mayRead(std::move(mayRead))
    , m_refreshing(std::move(refreshing))
    , m_ticks(std::move(ticks))
{}

DesktopSystemAccessList::~DesktopSystemAccessList() = default;

SystemAccessRecordPtr DesktopSystemAccessList::recordOf(const QString &id) const
{
    const SystemAccessRecordPtr *row = rowOf(id);
    return row ? *row : nullptr;
}

const QList<SystemTreeNode> &DesktopSystemAccessList::departments() const
{
    // Static, so the returned reference stays valid when no tree is loaded.
    static const QList<SystemTreeNode> none;
    return m_departments.value() ? *m_departments.value() : none;
}

void DesktopSystemAccessList::loadDepartments()
{
    // runDepartments uses the controller without testing it first, so this check must stay ahead
    // of it. The returned task is dropped; a QCoro task starts at once and runs on without its
    // handle.
    if (controller() && m_mayRead()) {
        runDepartments(this);
    }
}

QCoro::Task<void> DesktopSystemAccessList::runDepartments(QPointer<DesktopSystemAccessList> self)
{
    QPointer<DesktopSystemAccessController> controller = self->controller();
    // Read before the request goes out, so the reply is judged against the state that asked for
    // it.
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

// Writes the shared set before the base call, so whatever reads the ticks from there on finds the
// new ids.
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
    // The callback may be empty; otherwise it runs before the reload starts.
    if (m_refreshing) {
        m_refreshing();
    }
    return load();
}
