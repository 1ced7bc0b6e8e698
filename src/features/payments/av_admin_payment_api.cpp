#include "features/payments/av_admin_payment_api.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"

#include <algorithm>
#include <utility>

template class AvPaymentListApi<AvAdminPaymentQuery, AvAdminPaymentRecord, AvAdminPaymentResult>;

namespace {

using Field = std::optional<QString> AvAdminPaymentRecord::*;
using Record = AvAdminPaymentRecord;

const AvPaymentListTexts texts{QStringLiteral("AV 综合付款"),
                               QStringLiteral("AV 综合付款详情与当前付款不一致")};

// The fields after "paymentId", in the record's order; "supplierId" is read as an id.
const std::pair<const char *, Field> fields[] = {
    {"supplierId", &Record::supplierId},
    {"billNo", &Record::billNo},
    {"feeType", &Record::feeType},
    {"paymentAmount", &Record::paymentAmount},
    {"paymentMethod", &Record::paymentMethod},
    {"supplierName", &Record::supplierName},
    {"payeeName", &Record::payeeName},
    {"bankName", &Record::bankName},
    {"bankAccount", &Record::bankAccount},
    {"invoiceStatus", &Record::invoiceStatus},
    {"invoiceType", &Record::invoiceType},
    {"taxRate", &Record::taxRate},
    {"attachmentUrl", &Record::attachmentUrl},
    {"status", &Record::status},
    {"approveStatus", &Record::approveStatus},
    {"remark", &Record::remark},
    {"createTime", &Record::createTime},
    {"createByName", &Record::createByName},
};

// The options of a dictionary reply: data that is a list, else the "rows" (or, without them, the
// "data") of data that is a map.
const Json &optionListOf(const Json &data)
{
    if (data.is_object()) {
        return data.contains("rows") ? JsonFields::member(data, "rows") : JsonFields::member(data, "data");
    }
    return data;
}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> feeTypeLabelsWith(AvPaymentListRoutes routes)
{
    const Json body = co_await routes.get(QStringLiteral("/system/dict/data/type/erp_admin_fee_type"), {});
    const Json &options = optionListOf(JsonFields::member(body, "data"));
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
    checkAvPaymentListPaging(texts, pageNum, pageSize, beginTime, endTime);
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "billNo", billNo);
    appendTrimmedListParameter(parameters, "feeType", feeType);
    appendTrimmedListParameter(parameters, "paymentMethod", paymentMethod);
    appendTrimmedListParameter(parameters, "supplierName", supplierName);
    appendTrimmedListParameter(parameters, "payeeName", payeeName);
    appendTrimmedListParameter(parameters, "invoiceStatus", invoiceStatus);
    appendTrimmedListParameter(parameters, "status", status);
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendDesktopListDateRange(parameters, beginTime, endTime);
    appendTrimmedListParameter(parameters, "orderByColumn", orderByColumn);
    appendTrimmedListParameter(parameters, "isAsc", isAsc);
    return parameters;
}

AvAdminPaymentRecord AvAdminPaymentRecord::fromJson(const Json &map)
{
    const AvPaymentRecordReader reader(map, texts);
    AvAdminPaymentRecord record;
    record.paymentId = reader.requiredId("paymentId");
    for (const auto &[key, field] : fields) {
        record.*field = field == &Record::supplierId ? reader.id(key) : reader.text(key);
    }
    return record;
}

Json AvAdminPaymentRecord::toDetailJson() const
{
    Json detail = Json::object();
    detail["paymentId"] = JsonText::toStd(paymentId);
    for (const auto &[key, field] : fields) {
        const std::optional<QString> &value = this->*field;
        detail[key] = value ? Json(JsonText::toStd(*value)) : Json();
    }
    return detail;
}

AvAdminPaymentApi::AvAdminPaymentApi(Check canRead, ManagementDomainScope scope, SessionRegistry &registry,
                                     Check canDelete, ApiClient *client)
    : AvPaymentListApi(AvPaymentListRoutes(texts, QStringLiteral("/av/admin/payment/"), std::move(canRead),
                                           std::move(scope), registry, std::move(canDelete), client))
{}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> AvAdminPaymentApi::feeTypeLabels() const
{
    return feeTypeLabelsWith(routes());
}
