#include "features/access_control/desktop_system_access_controller.h"

#include "core/async/completed_task.h"
#include "core/async/desktop_reloading_write.h"
#include "core/errors.h"

#include <QtCore/QSet>

namespace {} // namespace

DesktopSystemAccessController::DesktopSystemAccessController(DesktopSystemAccessRepository repository,
                                                             QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

DesktopSystemAccessController::~DesktopSystemAccessController() = default;

bool DesktopSystemAccessController::isIdleAndEmpty() const
{
    return m_rows.isEmpty() && !m_list.isLoading() && !m_formOpen && !m_list.error();
}

QCoro::Task<void> DesktopSystemAccessController::load()
{
    if (m_busy) {
        return completedTask();
    }
    return runLoad(this);
}

QCoro::Task<void> DesktopSystemAccessController::apply(SystemAccessQuery query)
{
    if (m_disposed || m_busy) {
        return completedTask();
    }
    try {
        query.toJson();
    } catch (...) {
        return failedTask(std::current_exception());
    }
    m_query = std::move(query);
    m_rows.clear();
    m_total = 0;
    return load();
}

QCoro::Task<void> DesktopSystemAccessController::runLoad(QPointer<DesktopSystemAccessController> self)
{
    if (!self || self->m_disposed) {
        co_return;
    }
    const quint64 stamp = self->m_list.start();
    self->notifyListeners();
    const DesktopSystemAccessRepository repository = self->m_repository;
    const SystemAccessQuery query = self->m_query;
    QCoro::Task<bool> read = self->m_list.await(
        self.data(), stamp, [repository, query] { return repository.list(query); },
        [self] { return !self->m_disposed; });
    if (!co_await std::move(read)) {
        co_return;
    }
    if (std::optional<SystemAccessPage<SystemAccessRecordPtr>> page = self->m_list.take()) {
        self->m_rows = std::move(page->rows);
        self->m_total = page->total;
    }
    self->notifyListeners();
}

QCoro::Task<void> DesktopSystemAccessController::prepare(QString id, bool dataScope)
{
    if (m_disposed || m_busy) {
        return completedTask();
    }
    return runPrepare(this, std::move(id), dataScope);
}

QCoro::Task<void> DesktopSystemAccessController::runPrepare(QPointer<DesktopSystemAccessController> self,
                                                            QString id, bool dataScope)
{
    const quint64 stamp = self->m_editor.start();
    self->m_formOpen = true;
    self->m_formId = id;
    self->m_dataScope = dataScope;
    self->notifyListeners();
    const DesktopSystemAccessRepository repository = self->m_repository;
    QCoro::Task<bool> read = self->m_editor.await(
        self.data(), stamp, [repository, id, dataScope] { return repository.editor(id, dataScope); });
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

QCoro::Task<void> DesktopSystemAccessController::save(SystemAccessForm form)
{
    if (!m_formOpen || m_editor.isLoading() || !m_editor.value() || systemFormId(form) != m_formId) {
        return refusedTask(reloadForm);
    }
    const DesktopSystemAccessRepository repository = m_repository;
    const bool dataScope = m_dataScope;
    Change change = [repository, form = std::move(form), dataScope] {
        return repository.save(form, dataScope);
    };
    return mutate(std::move(change));
}

QCoro::Task<void> DesktopSystemAccessController::mutate(Change change, QStringList deleted)
{
    if (m_disposed || m_busy) {
        return refusedTask(cannotSave);
    }
    return runMutate(this, std::move(change), std::move(deleted));
}

QCoro::Task<void> DesktopSystemAccessController::runMutate(QPointer<DesktopSystemAccessController> self,
                                                           Change change, QStringList deleted)
{
    const int generation = self->m_generation;
    DesktopReloadingWrite steps;
    steps.opensBy(self->m_busy, self->m_list, [self] { self->notifyListeners(); });
    steps.current = [self, generation] { return !self->m_disposed && generation == self->m_generation; };
    steps.reload = [self, deleted] {
        self->closeForm();
        if (self->m_query.pageNum() > 1 &&
            desktopPageEmptiedBy(self->m_rows, deleted,
                                 [](const SystemAccessRecordPtr &row) { return row->id(); })) {
            self->m_query = self->m_query.copyWith(self->m_query.pageNum() - 1);
        }
        self->m_rows.clear();
        self->m_total = 0;
        return runLoad(self);
    };
    steps.end = [self] {
        self->m_busy = false;
        if (!self->m_disposed) {
            self->notifyListeners();
        }
    };
    return runDesktopReloadingWrite(self.data(), std::move(change), std::move(steps));
}

bool DesktopSystemAccessController::canPick() const
{
    return !m_list.isLoading() && !m_list.error();
}

QCoro::Task<void> DesktopSystemAccessController::remove(QStringList ids)
{
    QSet<QString> allowed;
    for (const SystemAccessRecordPtr &row : m_rows) {
        if (!row->isProtected()) {
            allowed.insert(row->id());
        }
    }
    const QSet<QString> unique(ids.begin(), ids.end());
    bool valid = canPick() && !m_rows.isEmpty() && !ids.isEmpty() && unique.size() == ids.size();
    for (const QString &id : ids) {
        valid = valid && allowed.contains(id);
    }
    if (!valid) {
        return refusedTask(reselect);
    }
    const DesktopSystemAccessRepository repository = m_repository;
    Change change = [repository, ids] { return repository.remove(ids); };
    return mutate(std::move(change), ids);
}

QCoro::Task<void> DesktopSystemAccessController::status(SystemAccessRecordPtr record)
{
    const bool loaded = record && m_rows.contains(record);
    const QString current = record ? record->status() : QString();
    if (!canPick() || !loaded || record->isProtected() ||
        (current != QStringLiteral("0") && current != QStringLiteral("1"))) {
        return refusedTask(reselect);
    }
    const DesktopSystemAccessRepository repository = m_repository;
    const QString id = record->id();
    const QString next = current == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0");
    Change change = [repository, id, next] { return repository.status(id, next); };
    return mutate(std::move(change));
}

void DesktopSystemAccessController::closeForm()
{
    m_editor.clear();
    m_formOpen = false;
}

void DesktopSystemAccessController::suspend()
{
    if (m_disposed) {
        return;
    }
    ++m_generation;
    m_list.clear();
    closeForm();
    m_rows.clear();
    m_total = 0;
    notifyListeners();
}

void DesktopSystemAccessController::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    ++m_generation;
    ChangeNotifier::dispose();
}
