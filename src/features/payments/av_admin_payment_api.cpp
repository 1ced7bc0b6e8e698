/*
 * Describes the av general payment list and reads its fee type dictionary. listKind holds the
 * list's names, route and record fields, and toQueryParameters passes it to the paging check
 * before the filters become parameters. feeTypeLabels uses the API's own routes but checks the
 * reply itself, and turns it into labels only when the whole option list is well formed.
 */
#include "features/payments/av_admin_payment_api.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"

#include <algorithm>
#include <utility>

// The header declares this instantiation extern, so other sources do not instantiate the template
// implicitly and link against this one.
template class AvPaymentListApi<AvAdminPaymentQuery>;

// The fields after "paymentId", in the record's order; "supplierId" is read as an id.
const AvPaymentListKind AvAdminPaymentQuery::listKind{QStringLiteral("AV 综合付款"),
                                                      QStringLiteral("AV 综合付款详情与当前付款不一致"),
                                                      QStringLiteral("/av/admin/payment/"),
                                                      {{"supplierId", true},
                                                       {"billNo"},
                                                       {"feeType"},
                                                       {"paymentAmount"},
                                                       {"paymentMethod"},
                                                       {"supplierName"},
                                                       {"payeeName"},
                                                       {"bankName"},
                                                       {"bankAccount"},
                                                       {"invoiceStatus"},
                                                       {"invoiceType"},
                                                       {"taxRate"},
                                                       {"attachmentUrl"},
                                                       {"status"},
                                                       {"approveStatus"},
                                                       {"remark"},
                                                       {"createTime"},
                                                       {"createByName"}},
                                                      true};

namespace {

// The options of a dictionary reply: data that is a list, else the "rows" (or, without them, the
// "data") of data that is a map.
const Json &optionListOf(const Json &data)
{
    if (data.is_object()) {
        // "rows" wins whenever the key is present, even if its value is null; "data" is not tried
        // as a second choice then.
        return data.contains("rows") ? JsonFields::member(data, "rows") : JsonFields::member(data, "data");
    }
    // Anything that is no object passes through unchanged, and the caller's array test refuses
    // what is not a list.
    return data;
}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> feeTypeLabelsWith(AvPaymentListRoutes routes)
{
    const Json body = co_await routes.get(QStringLiteral("/system/dict/data/type/erp_admin_fee_type"), {});
    // Refers into body, so body has to stay in place until the options have been converted.
    const Json &options = optionListOf(JsonFields::member(body, "data"));
    // An empty list counts as well formed and gives labels from no options. A single element that
    // is no object fails the whole reply, so a partly read dictionary is never returned.
    const bool wellFormed =
        options.is_array() &&
        std::all_of(options.begin(), options.end(), [](const Json &option) { return option.is_object(); });
    if (!wellFormed) {
        throw ApiException(QStringLiteral("费用类型响应格式异常"));
    }
    QList<DictOptionVo> read;
    for (const Json &option : options) {
        read.append(DictOptionVo::fromJson(option));
    }
    co_return DesktopGeneralPaymentFeeTypeLabels::fromOptions(read);
}

} // namespace

QueryParameters AvAdminPaymentQuery::toQueryParameters() const
{
    // Runs first, so an invalid page or time range throws before any parameter is built.
    checkAvPaymentListPaging(listKind, pageNum, pageSize, beginTime, endTime);
    using Query = AvAdminPaymentQuery;
    // Built once, on the first call. It holds member pointers, not values, so one table serves
    // every query; a new filter of this query needs an entry here as well as a member.
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("billNo"), &Query::billNo},
        {QStringLiteral("feeType"), &Query::feeType},
        {QStringLiteral("paymentMethod"), &Query::paymentMethod},
        {QStringLiteral("supplierName"), &Query::supplierName},
        {QStringLiteral("payeeName"), &Query::payeeName},
        {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
        {QStringLiteral("status"), &Query::status},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields.parameters(*this);
}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> AvAdminPaymentApi::feeTypeLabels() const
{
    // Not a coroutine itself: it hands the routes by value to the one that is, whose frame keeps
    // them across the await.
    return feeTypeLabelsWith(routes());
}
