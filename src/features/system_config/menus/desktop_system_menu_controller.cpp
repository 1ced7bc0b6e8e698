#include "features/system_config/menus/desktop_system_menu_controller.h"

#include "core/async/completed_task.h"
#include "core/async/desktop_reloading_write.h"
#include "core/errors.h"

#include <QtCore/QSet>

#include <exception>
#include <functional>

using Controller = DesktopSystemMenuController;

DesktopSystemMenuController::DesktopSystemMenuController(DesktopSystemMenuRepository repository,
                                                         QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

DesktopSystemMenuController::~DesktopSystemMenuController() = default;

bool DesktopSystemMenuController::hasState() const
{
    return !m_records.isEmpty() || m_list.isLoading() || m_editor.isLoading() || m_deletionTree.isLoading() ||
           m_editor.value() || m_deletionTree.value();
}

void DesktopSystemMenuController::notify()
{
    if (!m_disposed) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopSystemMenuController::load()
{
    if (m_busy) {
        return completedTask();
    }
    return runLoad(this);
}

QCoro::Task<void> DesktopSystemMenuController::runLoad(QPointer<Controller> self)
{
    if (!self || self->m_disposed) {
        co_return;
    }
    const quint64 stamp = self->m_list.start();
    self->notify();
    const DesktopSystemMenuRepository repository = self->m_repository;
    const QString name = self->m_appliedName;
    const QString status = self->m_appliedStatus;
    QCoro::Task<bool> read = self->m_list.await(
        self.data(), stamp, [repository, name, status] { return repository.list(name, status); });
    if (!co_await std::move(read)) {
        co_return;
    }
    if (std::optional<QList<SystemMenuRecord>> records = self->m_list.take()) {
        self->m_records = std::move(*records);
    }
    self->notify();
}

QCoro::Task<void> DesktopSystemMenuController::apply(QString name, QString status)
{
    if (m_disposed || m_busy) {
        return completedTask();
    }
    m_appliedName = std::move(name);
    m_appliedStatus = std::move(status);
    m_records.clear();
    return load();
}

QCoro::Task<void> DesktopSystemMenuController::prepare(QString id, QString parentId)
{
    if (m_disposed || m_busy) {
        return completedTask();
    }
    return runPrepare(this, std::move(id), std::move(parentId));
}

QCoro::Task<void> DesktopSystemMenuController::runPrepare(QPointer<Controller> self, QString id,
                                                          QString parentId)
{
    const quint64 stamp = self->m_editor.start();
    self->m_formOpen = true;
    self->notify();
    const DesktopSystemMenuRepository repository = self->m_repository;
    QCoro::Task<bool> read = self->m_editor.await(
        self.data(), stamp, [repository, id, parentId] { return repository.editor(id, parentId); });
    if (co_await std::move(read)) {
        self->notify();
    }
}

QCoro::Task<void> DesktopSystemMenuController::save(SystemMenuForm form)
{
    if (m_disposed || m_busy || !m_formOpen || m_editor.isLoading() || !m_editor.value() ||
        form.id() != m_editor.value()->form.id()) {
        throw StateError(reloadForm);
    }
    if (!systemMenuTreeHas(m_editor.value()->parents, form.text("parentId"))) {
        throw ArgumentError(QStringLiteral("parentId"), SystemMenuTexts::invalidParent);
    }
    form.toJson();
    const DesktopSystemMenuRepository repository = m_repository;
    // Named before the co_await: GCC 12 destroys a temporary of a co_await operand twice.
    std::function<QCoro::Task<void>()> write = [repository, form = std::move(form)] {
        return repository.save(form);
    };
    QCoro::Task<void> writing = mutate(this, std::move(write));
    co_await std::move(writing);
}

QCoro::Task<void> DesktopSystemMenuController::prepareDeletion()
{
    if (m_disposed || m_busy) {
        return completedTask();
    }
    return runDeletion(this);
}

QCoro::Task<void> DesktopSystemMenuController::runDeletion(QPointer<Controller> self)
{
    const quint64 stamp = self->m_deletionTree.start();
    self->notify();
    const DesktopSystemMenuRepository repository = self->m_repository;
    QCoro::Task<bool> read =
        self->m_deletionTree.await(self.data(), stamp, [repository] { return repository.deletionTree(); });
    if (co_await std::move(read)) {
        self->notify();
    }
}

QCoro::Task<void> DesktopSystemMenuController::remove(QStringList ids, bool cascade)
{
    QSet<QString> known;
    if (cascade && m_deletionTree.value()) {
        for (const SystemTreeNode &root : *m_deletionTree.value()) {
            for (const SystemTreeNode *node : root.all()) {
                known.insert(node->id);
            }
        }
    } else if (!cascade) {
        for (const SystemMenuRecord &record : m_records) {
            known.insert(record.id());
        }
    }
    bool everyKnown = true;
    for (const QString &id : ids) {
        everyKnown = everyKnown && known.contains(id);
    }
    const bool ready = !m_disposed && !m_busy && !m_list.isLoading() &&
                       (cascade ? !m_deletionTree.isLoading() && !m_deletionTree.error() : !m_list.error());
    if (!ready || ids.isEmpty() || known.isEmpty() || !everyKnown) {
        throw StateError(reselect);
    }
    const DesktopSystemMenuRepository repository = m_repository;
    std::function<QCoro::Task<void>()> write = [repository, ids = std::move(ids), cascade] {
        return repository.remove(ids, cascade);
    };
    QCoro::Task<void> writing = mutate(this, std::move(write));
    co_await std::move(writing);
}

QCoro::Task<void> DesktopSystemMenuController::mutate(QPointer<Controller> self,
                                                      std::function<QCoro::Task<void>()> write)
{
    const quint64 stamp = self->m_mutationGeneration;
    DesktopReloadingWrite steps;
    steps.opensBy(self->m_busy, self->m_list, [self] { self->notify(); });
    steps.current = [self, stamp] { return !self->m_disposed && self->m_mutationGeneration == stamp; };
    steps.reload = [self] {
        self->closeForm();
        // The tree stays shown while it is read again, so it keeps its place.
        return runLoad(self);
    };
    steps.end = [self] {
        self->m_busy = false;
        self->notify();
    };
    return runDesktopReloadingWrite(self.data(), std::move(write), std::move(steps));
}

void DesktopSystemMenuController::closeForm()
{
    m_formOpen = false;
    m_editor.clear();
    m_deletionTree.clear();
}

void DesktopSystemMenuController::suspend()
{
    if (m_disposed) {
        return;
    }
    ++m_mutationGeneration;
    m_list.clear();
    closeForm();
    m_records.clear();
    notify();
}

void DesktopSystemMenuController::dispose()
{
    m_disposed = true;
    ++m_mutationGeneration;
    closeForm();
    ChangeNotifier::dispose();
}
