/*
 * Sets up the shared record API for ratios with its routes, the message for each kind of failure
 * and the member that holds a record's id. No request logic lives here: list, detail, create,
 * update and the deletes come from the base class, which is inherited privately and reopened by
 * the using declarations in the header.
 */
#include "features/settlements/ratios/desktop_ratio_api.h"

// Create and update share one path, so the HTTP method tells them apart. The record prefix ends
// with a slash because an id segment follows it. Designated initialisers must stay in the order in
// which the fields are declared.
DesktopRatioApi::DesktopRatioApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/erp/base/ratio/list"),
                                   .recordPrefix = QStringLiteral("/erp/base/ratio/"),
                                   .createPath = QStringLiteral("/erp/base/ratio"),
                                   .updatePath = QStringLiteral("/erp/base/ratio"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取比例参数列表失败"),
                                   .detailFailed = QStringLiteral("获取比例参数详情失败"),
                                   .createFailed = QStringLiteral("新增比例参数失败"),
                                   .updateFailed = QStringLiteral("修改比例参数失败"),
                                   .removeFailed = QStringLiteral("删除比例参数失败"),
                                   .removeManyFailed = QStringLiteral("批量删除比例参数失败"),
                                   .listMalformed = QStringLiteral("比例参数列表响应格式异常"),
                                   .rowMalformed = QStringLiteral("比例参数列表行格式异常"),
                                   .detailMalformed = QStringLiteral("比例参数详情响应格式异常"),
                                   .otherRecord = QStringLiteral("比例参数详情与当前记录不一致"),
                               },
                               &DesktopRatio::ratioId)
{}
