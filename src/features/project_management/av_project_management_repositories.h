#pragma once

#include "features/av/av_route_adapter.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// The live delete rights of the av project-management lists, asked at every delete.
struct AvProjectManagementRights
{
    std::function<bool()> canDeleteProjects;
    std::function<bool()> canDeleteSettlements;
    std::function<bool()> canDeleteInvoices;
    std::function<bool()> canDeleteReimbursements;
    std::function<bool()> canDeleteCostEntries;

    // Rights that allow no delete of the area: for an adapter that only reads.
    static AvProjectManagementRights readOnly();
};

// The av adapter of the project-management area: its lists' paths and delete rights as the area
// registered them, the project delete (its right checked again after the request) and the area's
// saves. The features of the area build their own repositories over it (`shared`).
class AvProjectManagementRepositories final : public AvRouteAdapter
{
public:
    // Throws ArgumentError "项目管理 AV 适配需要 AV 管理会话" unless the scope is of the av domain and
    // the client (the management realm's by default) serves that realm.
    AvProjectManagementRepositories(AvProjectManagementRights rights, ManagementDomainScope scope,
                                    SessionRegistry &registry, ApiClient *client = nullptr);
    ~AvProjectManagementRepositories() override;

    // The av path a list's GET path is sent to; StateError "AV 项目管理未适配此操作：" + path when
    // none is mapped.
    static QString readPath(const QString &path);

    // A save of the area's av forms: POST to create, PUT to replace a stored record, both under the
    // scope checked before and after; the reply is given unchecked. StateError "AV 项目管理未适配此操作："
    // + path unless the area registered the path as a save.
    QCoro::Task<ApiResponse> postSave(QString path, Json body) const;
    QCoro::Task<ApiResponse> putSave(QString path, Json body) const;

    // The raw GET of the lists: mapped paths under the scope checked before and after.
    ApiOperations::RawGet rawGetFunction() const;
    // The delete of the settlement, invoice, cost entry and reimbursement lists.
    ApiOperations::Delete generalDeleteFunction() const;
    ApiOperations::Delete projectDeleteFunction() const;
    // The adapter's operations with the project delete.
    ApiOperations projectOperations() const;

    // The object of type T over this adapter: made by `make` on first use, the same afterwards. A
    // feature of the area keeps its list repository here, so its list, export and tests share one.
    template <typename T, typename Make>
    std::shared_ptr<T> shared(Make make)
    {
        std::shared_ptr<void> &slot = m_shared[std::type_index(typeid(T))];
        if (!slot) {
            slot = std::shared_ptr<T>(make());
        }
        return std::static_pointer_cast<T>(slot);
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_shared;
};
