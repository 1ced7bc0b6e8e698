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
    return !m_records.isEmpty() || m_loading || m_formLoading || m_deletionLoading || m_editor ||
           m_deletionTree;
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
    const quint64 stamp = ++self->m_loadGeneration;
    self->m_loading = true;
    self->m_error.reset();
    self->notify();
    const DesktopSystemMenuRepository repository = self->m_repository;
    std::optional<QList<SystemMenuRecord>> loaded;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<SystemMenuRecord>> listing =
            repository.list(self->m_appliedName, self->m_appliedStatus);
        loaded = co_await std::move(listing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_loadGeneration != stamp) {
        co_return;
    }
    if (loaded) {
        self->m_records = std::move(*loaded);
    } else {
        self->m_error = failureListText(failure);
    }
    self->m_loading = false;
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
    const quint64 stamp = ++self->m_formGeneration;
    self->m_formOpen = true;
    self->m_formLoading = true;
    self->m_editor.reset();
    self->m_formError.reset();
    self->notify();
    const DesktopSystemMenuRepository repository = self->m_repository;
    std::optional<SystemMenuEditor> prepared;
    std::exception_ptr failure;
    try {
        QCoro::Task<SystemMenuEditor> making = repository.editor(std::move(id), std::move(parentId));
        prepared = co_await std::move(making);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_formGeneration != stamp) {
        co_return;
    }
    if (prepared) {
        self->m_editor = std::move(prepared);
    } else {
        self->m_formError = failureListText(failure);
    }
    self->m_formLoading = false;
    self->notify();
}

QCoro::Task<void> DesktopSystemMenuController::save(SystemMenuForm form)
{
    if (m_disposed || m_busy || !m_formOpen || m_formLoading || !m_editor ||
        form.id() != m_editor->form.id()) {
        throw StateError(reloadForm);
    }
    if (!systemMenuTreeHas(m_editor->parents, form.text("parentId"))) {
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
    const quint64 stamp = ++self->m_deletionGeneration;
    self->m_deletionTree.reset();
    self->m_deletionError.reset();
    self->m_deletionLoading = true;
    self->notify();
    const DesktopSystemMenuRepository repository = self->m_repository;
    std::optional<QList<SystemTreeNode>> tree;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<SystemTreeNode>> reading = repository.deletionTree();
        tree = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_deletionGeneration != stamp) {
        co_return;
    }
    if (tree) {
        self->m_deletionTree = std::move(tree);
    } else {
        self->m_deletionError = failureListText(failure);
    }
    self->m_deletionLoading = false;
    self->notify();
}

QCoro::Task<void> DesktopSystemMenuController::remove(QStringList ids, bool cascade)
{
    QSet<QString> known;
    if (cascade && m_deletionTree) {
        for (const SystemTreeNode &root : *m_deletionTree) {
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
    const bool ready =
        !m_disposed && !m_busy && !m_loading && (cascade ? !m_deletionLoading && !m_deletionError : !m_error);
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
    steps.begin = [self] {
        self->m_busy = true;
        ++self->m_loadGeneration;
        self->m_loading = false;
        self->notify();
    };
    steps.current = [self, stamp] { return !self->m_disposed && self->m_mutationGeneration == stamp; };
    steps.reload = [self] {
        self->closeForm();
        self->m_records.clear();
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
    ++m_formGeneration;
    m_formOpen = false;
    m_editor.reset();
    m_formError.reset();
    m_formLoading = false;
    ++m_deletionGeneration;
    m_deletionTree.reset();
    m_deletionError.reset();
    m_deletionLoading = false;
}

void DesktopSystemMenuController::suspend()
{
    if (m_disposed) {
        return;
    }
    ++m_mutationGeneration;
    ++m_loadGeneration;
    closeForm();
    m_records.clear();
    m_loading = false;
    m_error.reset();
    notify();
}

void DesktopSystemMenuController::dispose()
{
    m_disposed = true;
    ++m_mutationGeneration;
    ++m_loadGeneration;
    closeForm();
    ChangeNotifier::dispose();
}
