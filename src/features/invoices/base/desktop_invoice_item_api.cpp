/*
 * Configures the shared record API for invoice items with their routes, their failure messages and
 * the member that holds the id. The requests themselves are the base class's work, and this
 * constructor only hands it the constants.
 */
#include "features/invoices/base/desktop_invoice_item_api.h"

// Designated initializers must keep the declaration order of the base's structs, so a new path or
// message goes in at its member's place. recordPrefix ends in "/" because a record's id follows
// it, while create and update share one path without an id.
DesktopInvoiceItemApi::DesktopInvoiceItemApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/erp/base/invoice-item/list"),
                                   .recordPrefix = QStringLiteral("/erp/base/invoice-item/"),
                                   .createPath = QStringLiteral("/erp/base/invoice-item"),
                                   .updatePath = QStringLiteral("/erp/base/invoice-item"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取开票项目列表失败"),
                                   .detailFailed = QStringLiteral("获取开票项目详情失败"),
                                   .createFailed = QStringLiteral("新增开票项目失败"),
                                   .updateFailed = QStringLiteral("修改开票项目失败"),
                                   .removeFailed = QStringLiteral("删除开票项目失败"),
                                   .removeManyFailed = QStringLiteral("批量删除开票项目失败"),
                                   .listMalformed = QStringLiteral("开票项目列表响应格式异常"),
                                   .rowMalformed = QStringLiteral("开票项目列表行格式异常"),
                                   .detailMalformed = QStringLiteral("开票项目详情响应格式异常"),
                                   .otherRecord = QStringLiteral("开票项目详情与当前记录不一致"),
                               },
                               &invoicebase::DesktopInvoiceItem::itemId)
{}
