/*
 * Puts the state checks of one directory kind in front of the repository. Reads go straight
 * through, while removals, cache refreshes and saves are first held against the rows, the query
 * and the open editor, then handed as closures to the base controller's mutate. A save depends on
 * an earlier prepare for the same record, because the form is validated against the choices that
 * prepare loaded. Refusals travel in the returned task, so callers learn of them by awaiting it.
 */
#include "features/system_config/directory/desktop_system_directory_controller.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/list/desktop_admin_list_controller_bodies.h"

namespace {

using K = SystemDirectoryKind;

} // namespace

template class DesktopAdminListController<DesktopSystemDirectoryListTraits>;

// The base is initialised before m_repository, so the kind is read for stepsBack while the
// parameter still holds its value; the move comes afterwards.
DesktopSystemDirectoryController::DesktopSystemDirectoryController(
    DesktopSystemDirectoryRepository repository, QObject *parent)
    : DesktopAdminListController(SystemAccessQuery(),
                                 {.busyRefusal = QStringLiteral("当前有操作正在进行"),
                                  .stepsBack = repository.kind() != K::departments},
                                 parent)
    , m_repository(std::move(repository))
{}

DesktopSystemDirectoryController::~DesktopSystemDirectoryController() = default;

QString DesktopSystemDirectoryController::dictionaryType() const
{
    return SystemAccessFilterMap::valueOf(query().filters(), QStringLiteral("dictType"));
}

bool DesktopSystemDirectoryController::isAvailable() const
{
    return kind() != K::dictionaryData || !dictionaryType().isEmpty();
}

QCoro::Task<DesktopSystemDirectoryController::Loaded> DesktopSystemDirectoryController::read(Query query,
                                                                                             quint64)
{
    return m_repository.list(std::move(query));
}

void DesktopSystemDirectoryController::check(const Query &query) const
{
    // Called only for the refusals it raises; the parameters it builds are dropped.
    DesktopSystemDirectoryApi::query(kind(), query);
}

QCoro::Task<void> DesktopSystemDirectoryController::remove(QStringList ids)
{
    const QStringList wanted = ids;
    // An empty selection starts as unknown, so it is refused like a stale one.
    bool known = !wanted.isEmpty();
    for (const QString &id : wanted) {
        // One id without a loaded row refuses the whole removal: with rows 1 and 2 loaded, asking
        // for 1 and 3 removes neither.
        known = known && rowWithId(id);
    }
    if (isLoading() || error() || !known) {
        return refusedTask(QStringLiteral("请重新选择当前记录"));
    }
    // The closure owns copies of the repository and the ids, so the request does not reach back
    // into this controller.
    const DesktopSystemDirectoryRepository repository = m_repository;
    return mutate([repository, wanted] { return repository.remove(wanted); }, wanted);
}

QCoro::Task<void> DesktopSystemDirectoryController::selectDictionary(QString dictType)
{
    // Clearing the type is let through even while busy; only the choice of a type has to wait.
    if (isBusy() && !dictType.isEmpty()) {
        return refusedTask(QStringLiteral("请等待当前操作完成"));
    }
    suspend();
    // The new query keeps the page size but starts at page 1 with dictType as its sole filter, so
    // filters entered for the former type are gone.
    setQuery(SystemAccessQuery(1, query().size(), {{QStringLiteral("dictType"), dictType}}));
    if (dictType.isEmpty()) {
        return completedTask();
    }
    return load();
}

QCoro::Task<void> DesktopSystemDirectoryController::refreshCache()
{
    if (kind() != K::dictionaryTypes) {
        return refusedTask(QStringLiteral("当前页面不支持刷新缓存"));
    }
    const DesktopSystemDirectoryApi api = m_repository.api();
    return mutate([api] { return api.refreshDictionaryCache(); });
}

QCoro::Task<void> DesktopSystemDirectoryController::prepare(QString id, QString parent)
{
    // The caller's parent is overridden here, so a new entry is prepared under the type the list
    // shows.
    if (kind() == K::dictionaryData) {
        parent = dictionaryType();
    }
    const DesktopSystemDirectoryRepository repository = m_repository;
    return prepareWith(id, [repository, id, parent] { return repository.editor(id, parent); });
}

QCoro::Task<void> DesktopSystemDirectoryController::save(SystemDirectoryForm form)
{
    // Every check below throws inside this block, which turns the refusal into a failed task.
    try {
        if (!isFormOpen() || isFormLoading() || !editor() || form.id() != formId() || form.kind() != kind()) {
            throw StateError(QStringLiteral("请重新加载表单"));
        }
        // The body is built and discarded; anything it throws ends the save before the checks
        // against the editor.
        form.toJson();
        // A form opened under type "a" is refused once the list shows type "b", and also when no
        // type is chosen.
        if (kind() == K::dictionaryData &&
            (dictionaryType().isEmpty() || dictionaryType() != form.text(QStringLiteral("dictType")))) {
            throw StateError(QStringLiteral("字典类型已变化"));
        }
        if (kind() == K::notices) {
            const auto has = [this](const QString &type, const QString &value) {
                for (const auto &[key, label] : editor()->dictionaries.value(type)) {
                    if (key == value) {
                        return true;
                    }
                }
                return false;
            };
            if (!has(QStringLiteral("sys_notice_type"), form.text(QStringLiteral("noticeType"))) ||
                !has(QStringLiteral("sys_notice_status"), form.text(QStringLiteral("status")))) {
                throw ArgumentError(QStringLiteral("noticeType"), QStringLiteral("请选择有效公告类型和状态"));
            }
        }
        if (kind() == K::departments) {
            const QString parent = form.text(QStringLiteral("parentId"));
            // An existing department whose parent is "0" skips this check. A new one does not: its
            // parent has to be an enabled node of the loaded tree, even if it is "0".
            if ((form.id().isEmpty() || parent != QStringLiteral("0")) &&
                !SystemDirectoryChoices::enabledNode(editor()->departments, parent)) {
                throw ArgumentError(QStringLiteral("parentId"), QStringLiteral("请选择有效上级部门"));
            }
        }
        if (kind() == K::posts && !SystemDirectoryChoices::enabledNode(editor()->departments,
                                                                       form.text(QStringLiteral("deptId")))) {
            throw ArgumentError(QStringLiteral("deptId"), QStringLiteral("请选择有效归属部门"));
        }
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const DesktopSystemDirectoryRepository repository = m_repository;
    return mutate([repository, form] { return repository.save(form); });
}
