/*
 * Guards the form and row operations of a users or roles page and passes them to the repository
 * through the list controller's prepareWith and mutate. prepare records whether the form is a data
 * scope one, and a later save sends that same flag. Requests that do not fit the loaded rows or
 * the open form come back as refused tasks, without reaching the repository.
 */
#include "features/access_control/desktop_system_access_controller.h"

#include "core/async/completed_task.h"
#include "core/list/desktop_admin_list_controller_bodies.h"

// The header declares this instantiation extern, so the base's members are compiled here, from the
// bodies header.
template class DesktopAdminListController<DesktopSystemAccessListTraits>;

DesktopSystemAccessController::DesktopSystemAccessController(DesktopSystemAccessRepository repository,
                                                             QObject *parent)
    : DesktopAdminListController(SystemAccessQuery(), {.busyRefusal = cannotSave}, parent)
    , m_repository(std::move(repository))
{}

DesktopSystemAccessController::~DesktopSystemAccessController() = default;

QCoro::Task<DesktopSystemAccessController::Loaded> DesktopSystemAccessController::read(Query query, quint64)
{
    return m_repository.list(std::move(query));
}

void DesktopSystemAccessController::check(const Query &query) const
{
    query.toJson();
}

QCoro::Task<void> DesktopSystemAccessController::prepare(QString id, bool dataScope)
{
    // Leaves before m_dataScope is touched, so a call made while busy cannot change the scope
    // under which the open form will be saved.
    if (isDisposed() || isBusy()) {
        return completedTask();
    }
    m_dataScope = dataScope;
    const DesktopSystemAccessRepository repository = m_repository;
    return prepareWith(id, [repository, id, dataScope] { return repository.editor(id, dataScope); });
}

QCoro::Task<void> DesktopSystemAccessController::save(SystemAccessForm form)
{
    // The form must belong to the open editor: with the editor open for "7", a form for "8" is
    // refused.
    if (!isFormOpen() || isFormLoading() || !editor() || systemFormId(form) != formId()) {
        return refusedTask(reloadForm);
    }
    const DesktopSystemAccessRepository repository = m_repository;
    const bool dataScope = m_dataScope;
    return mutate(
        [repository, form = std::move(form), dataScope] { return repository.save(form, dataScope); });
}

QCoro::Task<void> DesktopSystemAccessController::remove(QStringList ids)
{
    bool valid = !rows().isEmpty() && holdsRows(ids);
    for (const QString &id : ids) {
        const Row *row = rowWithId(id);
        // The row test comes before the dereference, so an id without a row only makes the batch
        // invalid. One protected row refuses the whole batch.
        valid = valid && row && !(*row)->isProtected();
    }
    if (!valid) {
        return refusedTask(reselect);
    }
    const DesktopSystemAccessRepository repository = m_repository;
    return mutate([repository, ids] { return repository.remove(ids); }, ids);
}

QCoro::Task<void> DesktopSystemAccessController::status(SystemAccessRecordPtr record)
{
    const bool loaded = record && rows().contains(record);
    const QString current = record ? record->status() : QString();
    // A null record makes loaded false, which ends the test before record is dereferenced. A
    // status other than "0" or "1" is refused because it has no opposite to switch to.
    if (isLoading() || error() || !loaded || record->isProtected() ||
        (current != QStringLiteral("0") && current != QStringLiteral("1"))) {
        return refusedTask(reselect);
    }
    const DesktopSystemAccessRepository repository = m_repository;
    const QString id = record->id();
    const QString next = current == QStringLiteral("0") ? QStringLiteral("1") : QStringLiteral("0");
    return mutate([repository, id, next] { return repository.status(id, next); });
}
