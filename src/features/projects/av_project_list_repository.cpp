/*
 * Builds the av project list repository from the area adapter's operations, with the project
 * delete among them. Only the loading of status labels is overridden, to read the dictionaries
 * through the adapter's GET.
 */
#include "features/projects/av_project_list_repository.h"

#include "core/errors.h"
#include "features/project_management/av_project_management_repositories.h"

namespace {

// A failed reply or data that is not an array throws, while an unusable row is only skipped; an
// empty array gives empty labels. `get` is taken by value, so the coroutine keeps its own copy
// while suspended.
QCoro::Task<DesktopStatusLabels> avStatusLabels(ApiOperations::Get get, QString dictType)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/dict/data/type/") + dictType, {});
    if (!response.success || !response.data.is_array()) {
        throw StateError(QStringLiteral("加载项目状态字典失败"));
    }
    DesktopStatusLabels labels;
    for (const Json &entry : response.data) {
        if (!entry.is_object()) {
            continue;
        }
        const auto value = entry.find("dictValue");
        const auto label = entry.find("dictLabel");
        if (value == entry.end() || label == entry.end() || value->is_null() || label->is_null()) {
            continue;
        }
        putStatusLabel(labels, JsonText::textOf(*value), JsonText::textOf(*label));
    }
    co_return labels;
}

class AvProjectListRepository final : public DesktopProjectListRepository
{
public:
    // The base is initialised before m_get, so the API receives its copy of the operations before
    // `get` is moved out.
    explicit AvProjectListRepository(ApiOperations operations)
        : DesktopProjectListRepository(DesktopProjectListApi(operations))
        , m_get(std::move(operations.get))
    {}

protected:
    QCoro::Task<DesktopStatusLabels> loadStatusLabels(QString dictType) const override
    {
        return avStatusLabels(m_get, std::move(dictType));
    }

private:
    ApiOperations::Get m_get;
};

} // namespace

std::shared_ptr<DesktopProjectListRepository>
avProjectListRepository(AvProjectManagementRepositories &adapter)
{
    // The slot is keyed by the base type, so later calls return the stored object without running
    // the lambda.
    return adapter.shared<DesktopProjectListRepository>(
        [&adapter] { return std::make_shared<AvProjectListRepository>(adapter.projectOperations()); });
}
