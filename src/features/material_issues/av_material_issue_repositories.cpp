/*
 * Builds the repository and the exporter of the 出入库申请 list on top of the AV route adapter, and
 * puts a check in front of the delete. The constructor turns three permission callbacks into named
 * rights and hands them to the base class with the area's texts. issues() and exporter() both wrap
 * the operations made by listOperations(), the exporter naming the export right. listOperations()
 * replaces the delete operation with a coroutine that reads the applications in the path before it
 * calls the original one.
 */
#include "features/material_issues/av_material_issue_repositories.h"

#include "core/errors.h"
#include "features/av/av_route_registry.h"
#include "features/material_issues/material_issues_av_routes.h"

namespace {

const QString materialIssueDeletePrefix = QStringLiteral("/erp/production/material-issue/");
const QString materialIssueIdsInvalid = QStringLiteral("出入库申请身份无效");

AvAdapterTexts materialIssueAdapterTexts()
{
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("出入库申请"));
    texts.unmapped = QStringLiteral("未适配的 AV 出入库读取操作");
    texts.unmappedReadIsArgument = true;
    texts.deleteUnmapped = materialIssueIdsInvalid;
    return texts;
}

// An empty callback counts as a refusal. The test comes first because calling an empty
// std::function throws std::bad_function_call.
bool materialIssueCheckAnswers(const AvMaterialIssueRepositories::Check &check)
{
    return check && check();
}

// The callbacks are stored, not their answers, so a permission withdrawn later shows at the next
// evaluation. Export and delete also need the enter right: with canEnter false both answer false,
// whatever their own callback says.
AvRouteAdapter::Rights materialIssueRights(AvMaterialIssueRepositories::Check canDelete,
                                           AvMaterialIssueRepositories::Check canExport,
                                           AvMaterialIssueRepositories::Check canEnter)
{
    AvRouteAdapter::Rights rights;
    rights.insert(MaterialIssueAvRights::enter, [canEnter] { return materialIssueCheckAnswers(canEnter); });
    rights.insert(MaterialIssueAvRights::exportList, [canEnter, canExport] {
        return materialIssueCheckAnswers(canEnter) && materialIssueCheckAnswers(canExport);
    });
    rights.insert(MaterialIssueAvRights::remove, [canEnter, canDelete] {
        return materialIssueCheckAnswers(canEnter) && materialIssueCheckAnswers(canDelete);
    });
    return rights;
}

// The delete of the ids in the path: each application read again in order under the delete right, then
// one DELETE of them all through the area's route, which asks the right again before and after.
QCoro::Task<ApiResponse> deleteCheckedMaterialIssues(std::shared_ptr<const AvRouteAdapterState> state,
                                                     ApiOperations reads, ApiOperations::Delete send,
                                                     QString path)
{
    // Checked again around each await below, because the session or the rights can change while
    // the coroutine is suspended.
    const QStringList right{MaterialIssueAvRights::remove};
    state->ensureAllowed(right);
    const std::optional<QString> ids = AvRouteRegistry::idsAfter(path, materialIssueDeletePrefix);
    if (!ids) {
        throw ArgumentError(QStringLiteral("path"), materialIssueIdsInvalid, path);
    }
    const DesktopMaterialIssueListApi api(std::move(reads));
    for (const QString &id : ids->split(QLatin1Char(','))) {
        state->ensureAllowed(right);
        QCoro::Task<MaterialIssueDetailVo> read = api.detail(id);
        const MaterialIssueDetailVo detail = co_await std::move(read);
        state->ensureAllowed(right);
        // One application that can no longer be changed ends the whole delete before anything is
        // sent: for "7,9" with 9 already submitted, 7 stays as well.
        if (!materialIssueIsMutable(detail.status, detail.approveStatus)) {
            throw StateError(QStringLiteral("单据状态已变化，请刷新后重试"));
        }
    }
    state->ensureAllowed(right);
    QCoro::Task<ApiResponse> removal = send(std::move(path));
    ApiResponse response = co_await std::move(removal);
    state->ensureAllowed(right);
    co_return response;
}

} // namespace

// The three checks share one type, so the compiler does not notice swapped arguments: the order is
// delete, export, enter.
AvMaterialIssueRepositories::AvMaterialIssueRepositories(Check canDelete, Check canExport, Check canEnter,
                                                         ManagementDomainScope scope,
                                                         SessionRegistry &registry, ApiClient *client)
    : AvRouteAdapter(registeredMaterialIssuesAvArea(), materialIssueAdapterTexts(),
                     materialIssueRights(std::move(canDelete), std::move(canExport), std::move(canEnter)),
                     std::move(scope), registry, client)
{}

AvMaterialIssueRepositories::~AvMaterialIssueRepositories() = default;

ApiOperations AvMaterialIssueRepositories::listOperations(QString right) const
{
    ApiOperations list = operations(std::move(right));
    // The applications are read again through the plain reads, as the list's detail reads them.
    list.del = [adapterState = state(), reads = operations(), send = list.del](QString path) {
        return deleteCheckedMaterialIssues(adapterState, reads, send, std::move(path));
    };
    return list;
}

std::shared_ptr<DesktopMaterialIssueListRepository> AvMaterialIssueRepositories::issues()
{
    if (!m_issues) {
        m_issues = std::make_shared<DesktopMaterialIssueListRepository>(
            DesktopMaterialIssueListApi(listOperations()));
    }
    return m_issues;
}

const DesktopMaterialIssueListExport &AvMaterialIssueRepositories::exporter()
{
    // The exporter gets a repository of its own, not the one from issues(), because the right is
    // bound into the operations: a shared one would demand the export right for the plain list or
    // leave it out for the export.
    if (!m_exporter) {
        m_exporter.emplace(std::make_shared<DesktopMaterialIssueListRepository>(
            DesktopMaterialIssueListApi(listOperations(MaterialIssueAvRights::exportList))));
    }
    return *m_exporter;
}
