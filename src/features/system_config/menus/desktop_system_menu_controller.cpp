/*
 * Keeps the menu list, the open form and the deletion tree in step with the service, and refuses
 * writes that do not match what is loaded. Reads go through the base controller's read() and
 * prepareWith(), writes through mutate(); the deletion tree has its own load beside them. A form
 * has to be prepared before save(), and a tree before a cascading remove(), because both compare
 * their arguments with that loaded state.
 */
#include "features/system_config/menus/desktop_system_menu_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/list/desktop_admin_list_controller_bodies.h"

#include <QtCore/QSet>

#include <exception>
#include <functional>

using Controller = DesktopSystemMenuController;

// The one instantiation that the header's extern declaration refers to; it needs the template
// bodies included above.
template class DesktopAdminListController<DesktopSystemMenuListTraits>;

DesktopSystemMenuController::DesktopSystemMenuController(DesktopSystemMenuRepository repository,
                                                         QObject *parent)
    : DesktopAdminListController(
          SystemMenuQuery(), {.busyRefusal = reloadForm, .stepsBack = false, .keepsRowsWhileReloading = true},
          parent)
    , m_repository(std::move(repository))
{}

DesktopSystemMenuController::~DesktopSystemMenuController() = default;

bool DesktopSystemMenuController::hasState() const
{
    // Error texts are not consulted, so a failure alone does not count as state.
    return !rows().isEmpty() || isLoading() || isFormLoading() || m_deletionTree.isLoading() || editor() ||
           m_deletionTree.value();
}

QCoro::Task<DesktopSystemMenuController::Loaded>
DesktopSystemMenuController::listed(QCoro::Task<QList<SystemMenuRecord>> reading)
{
    SystemMenuList list;
    list.rows = co_await std::move(reading);
    // The whole list arrives at once, so the total is simply the number of rows.
    list.total = list.rows.size();
    co_return list;
}

QCoro::Task<DesktopSystemMenuController::Loaded> DesktopSystemMenuController::read(Query query, quint64)
{
    return listed(m_repository.list(query.name, query.status));
}

QCoro::Task<void> DesktopSystemMenuController::apply(QString name, QString status)
{
    return apply(SystemMenuQuery{std::move(name), std::move(status)});
}

QCoro::Task<void> DesktopSystemMenuController::prepare(QString id, QString parentId)
{
    const DesktopSystemMenuRepository repository = m_repository;
    return prepareWith(id, [repository, id, parentId] { return repository.editor(id, parentId); });
}

QCoro::Task<void> DesktopSystemMenuController::save(SystemMenuForm form)
{
    // Comparing ids ties the form to the prepared editor; for a new menu both are empty.
    if (isDisposed() || isBusy() || !isFormOpen() || isFormLoading() || !editor() ||
        form.id() != editor()->form.id()) {
        throw StateError(reloadForm);
    }
    // The top level passes because the editor's parents start with a "0" node.
    if (!systemMenuTreeHas(editor()->parents, form.text("parentId"))) {
        throw ArgumentError(QStringLiteral("parentId"), SystemMenuTexts::invalidParent);
    }
    // The result is dropped: the call lets the form's checks throw before mutate() begins.
    form.toJson();
    const DesktopSystemMenuRepository repository = m_repository;
    // Named before the co_await: GCC 12 destroys a temporary of a co_await operand twice.
    std::function<QCoro::Task<void>()> write = [repository, form = std::move(form)] {
        return repository.save(form);
    };
    QCoro::Task<void> writing = mutate(std::move(write));
    co_await std::move(writing);
}

QCoro::Task<void> DesktopSystemMenuController::prepareDeletion()
{
    // Ends quietly without touching the tree, so a caller has to look at deletionTree() afterwards
    // to learn whether there is one.
    if (isDisposed() || isBusy()) {
        return completedTask();
    }
    return runDeletion(this);
}

QCoro::Task<void> DesktopSystemMenuController::runDeletion(QPointer<Controller> self)
{
    const quint64 stamp = self->m_deletionTree.start();
    // Listeners hear of the load before the read is started, and again once it has been accepted.
    self->notifyListeners();
    const DesktopSystemMenuRepository repository = self->m_repository;
    QCoro::Task<bool> read =
        self->m_deletionTree.await(self.data(), stamp, [repository] { return repository.deletionTree(); });
    if (co_await std::move(read)) {
        self->notifyListeners();
    }
}

QCoro::Task<void> DesktopSystemMenuController::remove(QStringList ids, bool cascade)
{
    // The ids that may be deleted come from what the user picks from: tree nodes for a cascade,
    // rows otherwise. A cascade without a loaded tree leaves the set empty and is refused below.
    QSet<QString> known;
    if (cascade && m_deletionTree.value()) {
        for (const SystemTreeNode &root : *m_deletionTree.value()) {
            for (const SystemTreeNode *node : root.all()) {
                known.insert(node->id);
            }
        }
    } else if (!cascade) {
        for (const SystemMenuRecord &record : rows()) {
            known.insert(record.id());
        }
    }
    bool everyKnown = true;
    // Repeated ids pass this loop; the API's remove() refuses them.
    for (const QString &id : ids) {
        everyKnown = everyKnown && known.contains(id);
    }
    // A list load blocks both kinds, but each looks only at the error of its own source.
    const bool ready = !isDisposed() && !isBusy() && !isLoading() &&
                       (cascade ? !m_deletionTree.isLoading() && !m_deletionTree.error() : !error());
    if (!ready || ids.isEmpty() || known.isEmpty() || !everyKnown) {
        throw StateError(reselect);
    }
    const DesktopSystemMenuRepository repository = m_repository;
    // The ids are copied on each call, so the stored function keeps its own list intact.
    std::function<QCoro::Task<void>()> write = [repository, ids = std::move(ids), cascade] {
        return repository.remove(ids, cascade);
    };
    QCoro::Task<void> writing = mutate(std::move(write));
    co_await std::move(writing);
}
