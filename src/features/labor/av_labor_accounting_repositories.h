#pragma once

#include "features/av/av_route_adapter.h"
#include "features/labor/av_labor_filters.h"
#include "features/labor/desktop_labor_accounting_list_export.h"

#include <functional>
#include <memory>

class AvLaborFilters;
class AvLaborAccountingFormRepository;
class DesktopLaborAccountingListRepository;

// The av adapter of the labour reports, one per av workspace: the list's repository (reads and deletes
// mapped to the av routes), the export over the same reads under the export right, the options gateway
// of the shared labour controller and a new form repository per form. Every request is bound to the
// scope it was built in and checked, before and after, against that scope ("登录状态已变化，请重新进入
// 用工核算") and the read right with the call's own ("当前无此操作权限").
class AvLaborAccountingRepositories final : public AvRouteAdapter
{
public:
    using Check = std::function<bool()>;

    // Throws ArgumentError "用工核算 AV 适配需要 AV 管理会话" unless the scope is of the av domain and
    // the client (the management realm's by default) serves that realm.
    AvLaborAccountingRepositories(Check canDelete, Check canExport, Check canRead,
                                  ManagementDomainScope scope, SessionRegistry &registry,
                                  ApiClient *client = nullptr);
    ~AvLaborAccountingRepositories() override;

    // Made on first use, the same afterwards.
    std::shared_ptr<DesktopLaborAccountingListRepository> reports();
    // A new export whose reads need the export right besides the read right.
    DesktopLaborAccountingListExport
    exporter(DesktopLaborAccountingListExport::SceneLabels sceneLabels) const;
    // Made on first use, the same afterwards.
    std::shared_ptr<AvLaborFilters> filters();
    // A new form repository under these create and edit rights.
    std::shared_ptr<AvLaborAccountingFormRepository> form(Check canCreate, Check canEdit) const;

private:
    AvLaborFormSession formSession() const;

    Check m_canRead;
    std::shared_ptr<DesktopLaborAccountingListRepository> m_reports;
    std::shared_ptr<AvLaborFilters> m_filters;
};
