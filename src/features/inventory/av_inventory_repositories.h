#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "core/session/management_domain_scope.h"
#include "features/inventory/desktop_inventory_export.h"
#include "features/inventory/inventory_repository.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ApiClient;
class SessionRegistry;

// The inventory of an av management session: the repository the lists, the stock entry form and the
// ledger detail read through, the ledger export over the same routes, and the stock adjustment and
// clearing. Before every request and again when its reply arrives the registry's scope must still be
// the bound one ("登录状态已变化，请重新进入库存管理") and the view right must hold, with the right of
// the operation besides ("当前无此操作权限"); the replies and the bodies sent are checked more strictly
// than on the factory routes, and a refused body is never sent. Every failure is thrown.
class AvInventoryRepositories final
{
public:
    using Check = std::function<bool()>;
    static constexpr int optionPageSize = 200;

    // Throws ArgumentError "库存 AV 适配需要 AV 管理会话" unless the scope is of the av domain and the
    // client (the management realm's by default) serves that realm. The checks are asked at each call:
    // adjust guards the adjustment, clear the clearing, export the pages the export reads, view every
    // operation, create the material options and the entries and consumptions.
    AvInventoryRepositories(Check canAdjust, Check canClear, Check canExport, Check canView, Check canCreate,
                            ManagementDomainScope scope, SessionRegistry &registry,
                            ApiClient *client = nullptr);
    ~AvInventoryRepositories();
    AvInventoryRepositories(const AvInventoryRepositories &) = delete;
    AvInventoryRepositories &operator=(const AvInventoryRepositories &) = delete;

    // The repository of the lists, the form and the detail; made on first use, the same afterwards.
    const std::shared_ptr<InventoryRepository> &inventory();
    // The ledger export, whose page reads need the export right; made on first use.
    const std::shared_ptr<DesktopInventoryExport> &exporter();

    // POST "/av/purchase/inventory/stock-adjust": the material's stock set to the target. An id that
    // is not decimal digits fails first (FormatError "库存身份无效"); a blank name, a negative target or
    // one of more than 15 significant digits fails with ArgumentError "库存调整数据无效" before anything
    // is sent; a refusal of the service with its "msg" (blank: "库存请求失败").
    QCoro::Task<void> adjustStock(QString materialId, QString materialName, QString unitName,
                                  Decimal targetStock) const;
    // POST "/av/purchase/inventory/stock-clear"; a blank name fails with ArgumentError "物料名称无效".
    QCoro::Task<void> clearStock(QString materialId, QString materialName, QString unitName) const;

    // The checks and readers of the bound session, which the repositories made of it share.
    struct Session;

private:
    std::shared_ptr<const Session> m_session;
    std::shared_ptr<InventoryRepository> m_inventory;
    std::shared_ptr<DesktopInventoryExport> m_exporter;
};

// The checks the adapter runs on what it reads and sends, apart from any request.
namespace AvInventoryChecks {

// The value's text (none: the empty text) when it is one or more ASCII decimal digits; else
// FormatError "库存身份无效".
QString id(const Json &value);
QString id(const QString &value);
// A copy of the row as the record parsers read it: an object (else FormatError "库存响应格式异常")
// whose ids are digits, whose required numbers read through their text as finite decimals (else
// FormatError "库存字段 <key> 无效") and whose "flowInstanceId" is made a text.
Json row(const Json &value, bool summary);
// The raw reply's code (through its text) is 0 or 200; else StateError with its "msg" (blank or
// absent: "库存请求失败").
void success(const Json &body);
// The entry or consumption the save takes: an inbound or outbound operation, a quantity above 0, a
// unit price of at least 0 and the exact product as total, none of more than 15 significant digits;
// else ArgumentError "库存提交数据无效".
void submitBody(const InventoryConsumeSubmitBo &bo);

} // namespace AvInventoryChecks
