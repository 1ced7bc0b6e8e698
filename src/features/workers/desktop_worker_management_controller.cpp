/*
 * Puts the worker console's menu behind the access interface used by the shell, turning its
 * visible items into desktop entries and answering which features they grant. The menu and its
 * load state stay in the console controller; the getters convert them on each call, and its change
 * signal is passed on. What this class adds is the in-flight slot, through which overlapping load
 * calls wait on a single read. Features tied to a menu entry are refused until a read has
 * succeeded, so load or ensureLoaded has to run first.
 */
#include "features/workers/desktop_worker_management_controller.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"

namespace {

// The handle is taken by value, so the waiting coroutine keeps its own share of the result after
// m_inFlight has been reset.
QCoro::Task<void> awaitSharedMenuLoad(SharedResult<void> result)
{
    co_await result;
}

} // namespace

DesktopWorkerManagementController::DesktopWorkerManagementController(
    WorkerManagementConsoleController *console, QObject *parent)
    : DesktopWorkerConsoleAccess(parent)
    , m_console(console ? console : new WorkerManagementConsoleController(nullptr, this))
{
    // Reparenting makes a console that was passed in be deleted with this object, just as one
    // created here is.
    m_console->setParent(this);
    connect(m_console, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopWorkerManagementController::~DesktopWorkerManagementController() = default;

QList<DesktopWorkerManagementEntry> DesktopWorkerManagementController::entries() const
{
    QList<DesktopWorkerManagementEntry> entries;
    for (const WorkerManagementMenuItem &item : m_console->visibleItems()) {
        entries.append(DesktopWorkerManagementEntry::fromRoot(item));
    }
    return entries;
}

bool DesktopWorkerManagementController::isLoading() const
{
    return m_console->menuState().status == AppLoadStatus::loading;
}

bool DesktopWorkerManagementController::hasError() const
{
    return m_console->menuState().status == AppLoadStatus::error;
}

std::optional<QString> DesktopWorkerManagementController::errorMessage() const
{
    const auto &error = m_console->menuState().error;
    return error ? std::optional<QString>(error->message) : std::nullopt;
}

// Unlike allowsFeature, this does not look at the load state, only at the entries the console
// lists now.
bool DesktopWorkerManagementController::workerProfilesAvailable() const
{
    for (const DesktopWorkerManagementEntry &entry : entries()) {
        if (entry.kind == DesktopWorkerManagementMenuKind::profile) {
            return true;
        }
    }
    return false;
}

bool DesktopWorkerManagementController::allowsFeature(const QString &featureCode) const
{
    const std::optional<QString> key = consoleKeyOf(featureCode);
    if (!key) {
        return true;
    }
    // This comes before the entry search, so whatever the console still lists during a reload or
    // after a failure grants nothing.
    if (isLoading() || hasError()) {
        return false;
    }
    for (const DesktopWorkerManagementEntry &entry : entries()) {
        if (entry.menuKey == *key) {
            return true;
        }
    }
    return false;
}

QCoro::Task<void> DesktopWorkerManagementController::load()
{
    if (isDisposed()) {
        return completedTask();
    }
    if (!m_inFlight) {
        SharedResult<void> result;
        // The slot is filled before runLoad starts, because a QCoro task runs at once up to its
        // first suspension. A listener calling load in that stretch joins this read, and a read
        // that ends immediately can still clear the slot.
        m_inFlight = result;
        ignoringFailure(runLoad(this, m_console, result));
        // Waits on the local handle, since m_inFlight may already be empty by now.
        return awaitSharedMenuLoad(result);
    }
    return awaitSharedMenuLoad(*m_inFlight);
}

// Static with guarded pointers, because this object or the console may be deleted while the read
// is suspended; each pointer is tested before use.
QCoro::Task<void>
DesktopWorkerManagementController::runLoad(QPointer<DesktopWorkerManagementController> self,
                                           QPointer<WorkerManagementConsoleController> console,
                                           SharedResult<void> result)
{
    if (console) {
        co_await console->load();
    }
    // The next call reads again.
    if (self && self->m_inFlight && *self->m_inFlight == result) {
        self->m_inFlight.reset();
    }
    // Also reached when the console or this object is gone, so the waiting callers are released.
    // The slot is cleared beforehand, so a caller that resumes and calls load again starts a new
    // read.
    result.setDone();
}

QCoro::Task<void> DesktopWorkerManagementController::ensureLoaded()
{
    // Loading and error both go on to load, so a failed menu is read again.
    const AppLoadStatus status = m_console->menuState().status;
    if (status == AppLoadStatus::content || status == AppLoadStatus::empty) {
        return completedTask();
    }
    return load();
}

void DesktopWorkerManagementController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Listening stops first, so nothing the console signals while it is disposed reaches this
    // object's listeners.
    disconnect(m_console, nullptr, this, nullptr);
    m_console->dispose();
    DesktopWorkerConsoleAccess::dispose();
}
