/*
 * Configures the shared record API for suppliers with its routes, its error texts and the member
 * that holds the id. No request logic is added here: the operations the class makes public run in
 * the base class with these values.
 */
#include "features/materials/desktop_supplier_api.h"

// Create and update share one path, since an update is told apart by the id that toJson puts in
// the body. The record prefix ends in a slash so that an id can follow it directly. The member
// pointer lets the base read a supplier's id.
DesktopSupplierApi::DesktopSupplierApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/erp/base/supplier/list"),
                                   .recordPrefix = QStringLiteral("/erp/base/supplier/"),
                                   .createPath = QStringLiteral("/erp/base/supplier"),
                                   .updatePath = QStringLiteral("/erp/base/supplier"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取供应商列表失败"),
                                   .detailFailed = QStringLiteral("获取供应商详情失败"),
                                   .createFailed = QStringLiteral("新增供应商失败"),
                                   .updateFailed = QStringLiteral("修改供应商失败"),
                                   .removeFailed = QStringLiteral("删除供应商失败"),
                                   .removeManyFailed = QStringLiteral("批量删除供应商失败"),
                                   .listMalformed = QStringLiteral("供应商列表响应格式异常"),
                                   .rowMalformed = QStringLiteral("供应商列表行格式异常"),
                                   .detailMalformed = QStringLiteral("供应商详情响应格式异常"),
                                   .otherRecord = QStringLiteral("供应商详情与当前记录不一致"),
                               },
                               &DesktopSupplier::partnerId)
{}
