/*
 * Configures the shared paged list API for cost entries and adds a read of the cost type options.
 * The traits supply the route texts and the sort rule the template works with. The options read
 * uses the raw get kept by the constructor: the body's code is checked first, then the shape of
 * its data, and a fault in either is thrown as an ApiException.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"

// The header declares this instantiation extern, so the template's members are emitted here, from
// the bodies in paged_list_bodies.h.
template class PagedListApi<DesktopProjectCostEntryListTraits>;
template class PagedListRepository<DesktopProjectCostEntryListApi>;

namespace {

const QString costTypeOptionsPath = QStringLiteral("/erp/base/cost-entry-type/options");

// The body's code; a failed one throws with "msg", else the operation's own text.
int checkedCode(const Json &body, const QString &fallback)
{
    // Both 0 and 200 pass. The accepted code is returned so that a later format error can still
    // carry it.
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), fallback), std::nullopt, code);
    }
    return code;
}

// The get is taken by value, so the coroutine frame holds its own and the api object's member is
// not read after a suspension.
QCoro::Task<QList<CostEntryTypeOption>> costTypeOptionsWith(ApiOperations::RawGet get)
{
    QueryParameters enabled;
    enabled.append({QStringLiteral("status"), QStringLiteral("enabled")});
    const Json body = co_await get(costTypeOptionsPath, std::move(enabled));
    const int code = checkedCode(body, QStringLiteral("获取成本类型失败"));
    const Json &data = JsonFields::member(body, "data");
    // An empty array is a valid answer and gives an empty list.
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("成本类型响应格式异常"), std::nullopt, code);
    }
    QList<CostEntryTypeOption> options;
    options.reserve(qsizetype(data.size()));
    // One malformed option fails the whole read; no shortened list is returned. The original
    // FormatError travels along as the cause.
    try {
        for (const Json &option : data) {
            if (!option.is_object()) {
                throw FormatError(QStringLiteral("成本类型选项格式异常"));
            }
            options.append(CostEntryTypeOption::fromJson(option));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
    co_return options;
}

} // namespace

PagedListRouteTexts DesktopProjectCostEntryListTraits::routeTexts()
{
    PagedListRouteTexts texts =
        PagedListRouteTexts::of(QStringLiteral("/erp/project/cost-entry/"), QStringLiteral("costEntryId"),
                                QStringLiteral("成本录入"));
    texts.summaryRoute = QStringLiteral("personal-summary");
    texts.summarySendsPaging = true;
    texts.summaryFailed = QStringLiteral("获取个人成本录入汇总失败");
    texts.summaryMalformed = QStringLiteral("个人成本录入汇总响应格式异常");
    texts.removeArgument = QStringLiteral("costEntryIds");
    texts.removeManyArgument = QStringLiteral("costEntryIds");
    return texts;
}

DesktopListSortRule DesktopProjectCostEntryListTraits::sortRule()
{
    // In the order the av layout shows them.
    static const QStringList columns =
        DesktopProjectCostEntryListColumns::columnTable(true).columns().sortNames();
    return {.columns = columns,
            .defaultColumn = QString(),
            .defaultDirection = QString(),
            .unknownColumnText = QStringLiteral("不支持的成本录入排序字段"),
            .cyclesThroughUnsorted = true,
            .clearsDetail = true};
}

// The base is initialised before the member, so it copies the operations while rawGet is still in
// place; only then is rawGet moved out.
DesktopProjectCostEntryListApi::DesktopProjectCostEntryListApi(ApiOperations operations)
    : PagedListApi(operations)
    , m_rawGet(std::move(operations.rawGet))
{}

QCoro::Task<QList<CostEntryTypeOption>> DesktopProjectCostEntryListApi::costTypeOptions() const
{
    return costTypeOptionsWith(m_rawGet);
}
