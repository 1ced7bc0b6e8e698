/*
 * Sets up the shared record API for invoice issuers; the requests themselves and the handling of
 * replies are left to the base class.
 */
#include "features/invoices/base/desktop_invoice_issuer_api.h"

// The base receives the routes first, then the message for each way a call can fail, and last the
// member that holds a record's id. The designated names keep the many texts of the same type from
// being swapped unnoticed: in C++20 they must follow the order in which the struct declares its
// fields, or the code does not compile.
DesktopInvoiceIssuerApi::DesktopInvoiceIssuerApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/erp/invoiceIssuer/list"),
                                   .recordPrefix = QStringLiteral("/erp/invoiceIssuer/"),
                                   .createPath = QStringLiteral("/erp/invoiceIssuer/add"),
                                   .updatePath = QStringLiteral("/erp/invoiceIssuer/edit"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取开票主体列表失败"),
                                   .detailFailed = QStringLiteral("获取开票主体详情失败"),
                                   .createFailed = QStringLiteral("新增开票主体失败"),
                                   .updateFailed = QStringLiteral("修改开票主体失败"),
                                   .removeFailed = QStringLiteral("删除开票主体失败"),
                                   .removeManyFailed = QString(),
                                   .listMalformed = QStringLiteral("开票主体列表响应格式异常"),
                                   .rowMalformed = QStringLiteral("开票主体列表行格式异常"),
                                   .detailMalformed = QStringLiteral("开票主体详情响应格式异常"),
                                   .otherRecord = QStringLiteral("开票主体详情与当前记录不一致"),
                                   .updateWithoutId = QStringLiteral("缺少开票主体 ID"),
                               },
                               &invoicebase::DesktopInvoiceIssuer::issuerId)
{}
