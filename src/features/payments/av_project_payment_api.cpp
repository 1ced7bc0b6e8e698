#include "features/payments/av_project_payment_api.h"

#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"

#include <string_view>
#include <utility>

namespace {

using Field = std::optional<QString> AvProjectPaymentRecord::*;
using Record = AvProjectPaymentRecord;

const std::pair<const char *, Field> idFields[] = {
    {"projectId", &Record::projectId},
    {"projectManagerId", &Record::projectManagerId},
    {"supplierId", &Record::supplierId},
};

const std::pair<const char *, Field> textFields[] = {
    {"billNo", &Record::billNo},
    {"projectNo", &Record::projectNo},
    {"projectNameSnapshot", &Record::projectNameSnapshot},
    {"clientNameSnapshot", &Record::clientNameSnapshot},
    {"clientPrincipalSnapshot", &Record::clientPrincipalSnapshot},
    {"projectManagerNameSnapshot", &Record::projectManagerNameSnapshot},
    {"submitDate", &Record::submitDate},
    {"deptName", &Record::deptName},
    {"paymentAmount", &Record::paymentAmount},
    {"paymentMethod", &Record::paymentMethod},
    {"centralSupplierFlag", &Record::centralSupplierFlag},
    {"supplierName", &Record::supplierName},
    {"payeeName", &Record::payeeName},
    {"bankName", &Record::bankName},
    {"bankAccount", &Record::bankAccount},
    {"invoiceStatus", &Record::invoiceStatus},
    {"invoiceType", &Record::invoiceType},
    {"taxRate", &Record::taxRate},
    {"paymentStage", &Record::paymentStage},
    {"attachmentUrl", &Record::attachmentUrl},
    {"status", &Record::status},
    {"approveStatus", &Record::approveStatus},
    {"remark", &Record::remark},
    {"createTime", &Record::createTime},
    {"createByName", &Record::createByName},
};

// The detail's key order, which differs from the record's.
const char *const detailKeys[] = {
    "paymentId",
    "supplierId",
    "billNo",
    "projectId",
    "projectNo",
    "projectNameSnapshot",
    "clientNameSnapshot",
    "clientPrincipalSnapshot",
    "projectManagerId",
    "projectManagerNameSnapshot",
    "submitDate",
    "deptName",
    "centralSupplierFlag",
    "paymentStage",
    "paymentAmount",
    "paymentMethod",
    "supplierName",
    "payeeName",
    "bankName",
    "bankAccount",
    "invoiceStatus",
    "invoiceType",
    "taxRate",
    "attachmentUrl",
    "status",
    "approveStatus",
    "remark",
    "createTime",
    "createByName",
};

const AvPaymentListTexts texts{QStringLiteral("AV 项目付款"),
                               QStringLiteral("AV 项目付款详情与当前项目不一致")};

} // namespace

QueryParameters AvProjectPaymentQuery::toQueryParameters() const
{
    checkAvPaymentListPaging(texts, pageNum, pageSize, beginTime, endTime);
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "projectNameSnapshot", projectNameSnapshot);
    appendTrimmedListParameter(parameters, "payeeName", payeeName);
    appendTrimmedListParameter(parameters, "paymentMethod", paymentMethod);
    appendTrimmedListParameter(parameters, "paymentStage", paymentStage);
    appendTrimmedListParameter(parameters, "invoiceStatus", invoiceStatus);
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendTrimmedListParameter(parameters, "supplierName", supplierName);
    appendTrimmedListParameter(parameters, "centralSupplierFlag", centralSupplierFlag);
    appendTrimmedListParameter(parameters, "invoiceType", invoiceType);
    appendTrimmedListParameter(parameters, "taxRate", taxRate);
    appendTrimmedListParameter(parameters, "status", status);
    appendTrimmedListParameter(parameters, "billNo", billNo);
    appendTrimmedListParameter(parameters, "projectId", projectId);
    appendTrimmedListParameter(parameters, "projectNo", projectNo);
    appendDesktopListDateRange(parameters, beginTime, endTime);
    appendTrimmedListParameter(parameters, "orderByColumn", orderByColumn);
    appendTrimmedListParameter(parameters, "isAsc", isAsc);
    return parameters;
}

AvProjectPaymentRecord AvProjectPaymentRecord::fromJson(const Json &map)
{
    const AvPaymentRecordReader reader(map, texts);
    AvProjectPaymentRecord record;
    record.paymentId = reader.requiredId("paymentId");
    for (const auto &[key, field] : idFields) {
        record.*field = reader.id(key);
    }
    for (const auto &[key, field] : textFields) {
        record.*field = reader.text(key);
    }
    return record;
}

Json AvProjectPaymentRecord::toDetailJson() const
{
    const auto fieldOf = [this](std::string_view key) -> std::optional<QString> {
        for (const auto &[name, field] : idFields) {
            if (key == name) {
                return this->*field;
            }
        }
        for (const auto &[name, field] : textFields) {
            if (key == name) {
                return this->*field;
            }
        }
        return paymentId;
    };
    Json detail = Json::object();
    for (const char *key : detailKeys) {
        if (const std::optional<QString> value = fieldOf(key)) {
            detail[key] = JsonText::toStd(*value);
        }
    }
    return detail;
}

AvProjectPaymentApi::AvProjectPaymentApi(Check canRead, ManagementDomainScope scope,
                                         SessionRegistry &registry, Check canDelete, ApiClient *client)
    : AvPaymentListApi(AvPaymentListRoutes(texts, QStringLiteral("/av/project/payment/"), std::move(canRead),
                                           std::move(scope), registry, std::move(canDelete), client))
{}
