/*
 * Builds the labour reports' gateways over one base adapter. The constructor hands the base the
 * registered labour area, its texts and a table of right checks. reports() and exporter() then
 * wrap the base's operations(), while filters() and form() wrap a form session made of the client,
 * the scope, the registry and the read check. The list repository and the filters are kept after
 * first use; exports and form repositories are made anew for every call.
 */
#include "features/labor/av_labor_accounting_repositories.h"

#include "features/labor/av_labor_accounting_form_repository.h"
#include "features/labor/av_labor_filters.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"
#include "features/labor/labor_av_routes.h"

namespace {

AvAdapterTexts laborAdapterTexts()
{
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("用工核算"));
    texts.unmapped = QStringLiteral("未适配的 AV 用工读取操作");
    texts.unmappedReadIsArgument = true;
    texts.deleteUnmapped = QStringLiteral("用工核算身份无效");
    return texts;
}

// An empty Check counts as a right not held; calling an empty std::function would throw
// std::bad_function_call instead.
bool answers(const AvLaborAccountingRepositories::Check &check)
{
    return check && check();
}

// The lambdas hold copies of the checks and call them when the right is asked about, so a right
// that changes later is seen without building the table again. Deleting asks canRead first and
// skips canDelete when that fails.
AvRouteAdapter::Rights laborRights(AvLaborAccountingRepositories::Check canDelete,
                                   AvLaborAccountingRepositories::Check canExport,
                                   AvLaborAccountingRepositories::Check canRead)
{
    AvRouteAdapter::Rights rights;
    rights.insert(LaborAvRights::read, [canRead] { return answers(canRead); });
    rights.insert(LaborAvRights::exportList, [canExport] { return answers(canExport); });
    // Every call of the area needs the read right besides its own.
    rights.insert(LaborAvRights::remove,
                  [canRead, canDelete] { return answers(canRead) && answers(canDelete); });
    return rights;
}

} // namespace

// canRead is copied into laborRights while the other two checks are moved: the base is initialised
// before m_canRead, which still needs the value afterwards.
AvLaborAccountingRepositories::AvLaborAccountingRepositories(Check canDelete, Check canExport, Check canRead,
                                                             ManagementDomainScope scope,
                                                             SessionRegistry &registry, ApiClient *client)
    : AvRouteAdapter(registeredLaborAvArea(), laborAdapterTexts(),
                     laborRights(std::move(canDelete), std::move(canExport), canRead), std::move(scope),
                     registry, client)
    , m_canRead(std::move(canRead))
{}

AvLaborAccountingRepositories::~AvLaborAccountingRepositories() = default;

std::shared_ptr<DesktopLaborAccountingListRepository> AvLaborAccountingRepositories::reports()
{
    if (!m_reports) {
        m_reports = std::make_shared<DesktopLaborAccountingListRepository>(
            DesktopLaborAccountingListApi(operations()));
    }
    return m_reports;
}

DesktopLaborAccountingListExport
AvLaborAccountingRepositories::exporter(DesktopLaborAccountingListExport::SceneLabels sceneLabels) const
{
    // The cached m_reports was made with the default operations(), so the export gets a repository
    // of its own whose operations name the export right.
    return DesktopLaborAccountingListExport(
        std::move(sceneLabels), std::make_shared<DesktopLaborAccountingListRepository>(
                                    DesktopLaborAccountingListApi(operations(LaborAvRights::exportList))));
}

std::shared_ptr<AvLaborFilters> AvLaborAccountingRepositories::filters()
{
    if (!m_filters) {
        m_filters = std::make_shared<AvLaborFilters>(formSession());
    }
    return m_filters;
}

std::shared_ptr<AvLaborAccountingFormRepository> AvLaborAccountingRepositories::form(Check canCreate,
                                                                                     Check canEdit) const
{
    return std::make_shared<AvLaborAccountingFormRepository>(formSession(), std::move(canCreate),
                                                             std::move(canEdit));
}

AvLaborFormSession AvLaborAccountingRepositories::formSession() const
{
    return AvLaborFormSession{AvFormTransportSession::over(
                                  std::make_shared<ApiClientAvFormRequester>(client()), scope(), registry()),
                              m_canRead};
}
