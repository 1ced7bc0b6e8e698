/*
 * Puts permission checks and stricter delete rules in front of the shared list controller, and
 * loads the category options beside it. The base class runs the page, detail and removal flows and
 * comes back here through the fetch overrides, which call the repository. A delete passes
 * removeChecked, then the base class, then fetchRemoval, where the rights are asked a second time.
 * Category state is kept apart from the page, with its own stamp to tell a current load from an
 * outdated one.
 */
#include "features/workflow_admin/desktop_workflow_definition_controller.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"

#include <QtCore/QPointer>

#include <algorithm>

DesktopWorkflowDefinitionController::DesktopWorkflowDefinitionController(
    Check canDelete, Check canRead, std::shared_ptr<const DesktopWorkflowDefinitionRepository> repository,
    QObject *parent)
    : DesktopWorkflowDefinitionListController(DesktopWorkflowDefinitionQuery{}, DesktopListSortRule{}, parent)
    , m_canDelete(std::move(canDelete))
    , m_canRead(std::move(canRead))
    , m_repository(std::move(repository))
{}

DesktopWorkflowDefinitionController::~DesktopWorkflowDefinitionController() = default;

bool DesktopWorkflowDefinitionController::canRead() const
{
    // An unset check counts as a refusal; calling an empty std::function would throw instead.
    return !isDisposed() && m_canRead && m_canRead();
}

bool DesktopWorkflowDefinitionController::canDelete() const
{
    // Deleting requires the read right as well, so losing that one withdraws both.
    return canRead() && m_canDelete && m_canDelete();
}

const QList<DesktopWorkflowCategoryOption> &DesktopWorkflowDefinitionController::categories() const
{
    // The static list gives the returned reference something that outlives the call when no
    // options have been read.
    static const QList<DesktopWorkflowCategoryOption> none;
    return m_categories.value() ? *m_categories.value() : none;
}

QCoro::Task<void> DesktopWorkflowDefinitionController::load()
{
    if (!canRead()) {
        co_return;
    }
    co_await DesktopWorkflowDefinitionListController::load();
}

QCoro::Task<void> DesktopWorkflowDefinitionController::loadCategories()
{
    if (!canRead()) {
        co_return;
    }
    // The controller may be destroyed while the request is under way. The QPointer then turns
    // null, which is why the code after the wait goes through it and not through this.
    QPointer<DesktopWorkflowDefinitionController> self(this);
    // The options read before stay while the next are read, and after a failure.
    const quint64 stamp = m_categories.start(true);
    // Sent before the request, so that listeners can show the loading state.
    notifyListeners();
    const std::shared_ptr<const DesktopWorkflowDefinitionRepository> repository = m_repository;
    QCoro::Task<bool> read = m_categories.await(
        this, stamp, [repository] { return repository->categories(); }, [self] { return self->canRead(); });
    const bool kept = co_await std::move(read);
    // If a second call starts while the first waits, the first finds its stamp outdated and leaves
    // both the state and the notification to the second.
    if (!self || self->isDisposed() || !self->m_categories.isCurrent(stamp)) {
        co_return;
    }
    if (!kept) {
        // The read right went meanwhile: the reply is dropped, the load ends.
        self->m_categories.drop();
    }
    self->notifyListeners();
}

void DesktopWorkflowDefinitionController::select(const QString &id)
{
    // The row is looked up here because fetchDetail throws for an id that is not on the page.
    if (isDisposed() || isLoading() || isDeleting() || !rowWithId(id)) {
        return;
    }
    // The row is the detail: the read ends at once.
    ignoringFailure(loadDetail(id));
}

QCoro::Task<void> DesktopWorkflowDefinitionController::remove(QString id)
{
    return removeChecked({std::move(id)}, true);
}

QCoro::Task<void> DesktopWorkflowDefinitionController::removeMany(QStringList ids)
{
    // Ids are compared exactly as given: "7" and " 7" both stay, and the second is refused later
    // because the ids of parsed rows are trimmed.
    QStringList distinct;
    for (const QString &id : ids) {
        if (!distinct.contains(id)) {
            distinct.append(id);
        }
    }
    return removeChecked(std::move(distinct), false);
}

QCoro::Task<void> DesktopWorkflowDefinitionController::removeChecked(QStringList ids, bool single)
{
    if (isDisposed() || isDeleting() || isLoading()) {
        throw StateError(QStringLiteral("当前无法删除，请刷新后重试"));
    }
    // Rights come before the id rules, so a user without them gets that refusal even for a
    // malformed list.
    authorizeDelete();
    // A comma is refused because the delete route takes ids joined by ",": an id "7,8" would read
    // as two.
    const bool malformed = ids.isEmpty() || std::any_of(ids.cbegin(), ids.cend(), [](const QString &id) {
                               return id.trimmed().isEmpty() || id.contains(QLatin1Char(','));
                           });
    if (malformed) {
        throw ArgumentError(QStringLiteral("ids"), QStringLiteral("流程定义身份无效"),
                            ids.join(QLatin1Char(',')));
    }
    // All or nothing: with rows 7 and 8 on the page, a request for 7 and 9 is refused and 7 is not
    // deleted either.
    const QStringList onPage = rowIds();
    if (std::any_of(ids.cbegin(), ids.cend(),
                    [&onPage](const QString &id) { return !onPage.contains(id); })) {
        throw StateError(QStringLiteral("所选流程已不在当前页，请刷新后重试"));
    }
    // The calls name the base class on purpose. An unqualified call would reach the overrides
    // above and come back here without end.
    QCoro::Task<void> removal = single ? DesktopWorkflowDefinitionListController::remove(ids.front())
                                       : DesktopWorkflowDefinitionListController::removeMany(ids);
    co_await std::move(removal);
}

void DesktopWorkflowDefinitionController::authorizeDelete() const
{
    // canDelete includes the read right, but asking for it first gives its loss a message of its
    // own.
    if (!canRead()) {
        throw StateError(QStringLiteral("会话或读取权限已变化"));
    }
    if (!canDelete()) {
        throw StateError(QStringLiteral("当前无删除权限"));
    }
}

QCoro::Task<DesktopWorkflowDefinitionController::Result>
DesktopWorkflowDefinitionController::fetchPage(DesktopWorkflowDefinitionQuery query)
{
    // The read keeps its repository alive should the controller go first.
    const std::shared_ptr<const DesktopWorkflowDefinitionRepository> repository = m_repository;
    DesktopWorkflowDefinitionListResult page = co_await repository->list(std::move(query));
    co_return Result{std::move(page.rows), page.total};
}

QCoro::Task<DesktopWorkflowDefinition> DesktopWorkflowDefinitionController::fetchDetail(QString id)
{
    // The detail is a copy of the row already loaded, so opening a definition sends no request.
    const std::optional<DesktopWorkflowDefinition> row = rowWithId(id);
    if (!row) {
        throw StateError(QStringLiteral("所选流程已不在当前页，请刷新后重试"));
    }
    co_return *row;
}

QCoro::Task<void> DesktopWorkflowDefinitionController::fetchRemoval(QStringList ids, bool single)
{
    authorizeDelete();
    const std::shared_ptr<const DesktopWorkflowDefinitionRepository> repository = m_repository;
    // Taking the front needs a list that is not empty, which removeChecked has made sure of before
    // the base class is called.
    QCoro::Task<void> removal =
        single ? repository->remove(ids.front()) : repository->removeMany(std::move(ids));
    co_await std::move(removal);
}

DesktopWorkflowDefinitionQuery DesktopWorkflowDefinitionController::initialQuery() const
{
    // Only the page size carries over: page 3 at 50 rows with a category chosen becomes page 1 at
    // 50 rows with no filter and no order.
    DesktopWorkflowDefinitionQuery reset;
    reset.pageSize = query().pageSize;
    return reset;
}
