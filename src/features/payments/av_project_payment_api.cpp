#include "features/payments/av_project_payment_api.h"

#include "core/json_fields.h"
#include "core/list/desktop_list_query_fields.h"

#include <string_view>
#include <utility>

template class AvPaymentListApi<AvProjectPaymentQuery, AvProjectPaymentRecord, AvProjectPaymentResult>;

namespace {

using ProjectField = std::optional<QString> AvProjectPaymentRecord::*;
using ProjectRecord = AvProjectPaymentRecord;

const std::pair<const char *, ProjectField> idFields[] = {
    {"projectId", &ProjectRecord::projectId},
    {"projectManagerId", &ProjectRecord::projectManagerId},
    {"supplierId", &ProjectRecord::supplierId},
};

const std::pair<const char *, ProjectField> textFields[] = {
    {"billNo", &ProjectRecord::billNo},
    {"projectNo", &ProjectRecord::projectNo},
    {"projectNameSnapshot", &ProjectRecord::projectNameSnapshot},
    {"clientNameSnapshot", &ProjectRecord::clientNameSnapshot},
    {"clientPrincipalSnapshot", &ProjectRecord::clientPrincipalSnapshot},
    {"projectManagerNameSnapshot", &ProjectRecord::projectManagerNameSnapshot},
    {"submitDate", &ProjectRecord::submitDate},
    {"deptName", &ProjectRecord::deptName},
    {"paymentAmount", &ProjectRecord::paymentAmount},
    {"paymentMethod", &ProjectRecord::paymentMethod},
    {"centralSupplierFlag", &ProjectRecord::centralSupplierFlag},
    {"supplierName", &ProjectRecord::supplierName},
    {"payeeName", &ProjectRecord::payeeName},
    {"bankName", &ProjectRecord::bankName},
    {"bankAccount", &ProjectRecord::bankAccount},
    {"invoiceStatus", &ProjectRecord::invoiceStatus},
    {"invoiceType", &ProjectRecord::invoiceType},
    {"taxRate", &ProjectRecord::taxRate},
    {"paymentStage", &ProjectRecord::paymentStage},
    {"attachmentUrl", &ProjectRecord::attachmentUrl},
    {"status", &ProjectRecord::status},
    {"approveStatus", &ProjectRecord::approveStatus},
    {"remark", &ProjectRecord::remark},
    {"createTime", &ProjectRecord::createTime},
    {"createByName", &ProjectRecord::createByName},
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

const AvPaymentListTexts projectTexts{QStringLiteral("AV 项目付款"),
                                      QStringLiteral("AV 项目付款详情与当前项目不一致")};

} // namespace

QueryParameters AvProjectPaymentQuery::toQueryParameters() const
{
    checkAvPaymentListPaging(projectTexts, pageNum, pageSize, beginTime, endTime);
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
    const AvPaymentRecordReader reader(map, projectTexts);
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
    : AvPaymentListApi(AvPaymentListRoutes(projectTexts, QStringLiteral("/av/project/payment/"),
                                           std::move(canRead), std::move(scope), registry,
                                           std::move(canDelete), client))
{}
