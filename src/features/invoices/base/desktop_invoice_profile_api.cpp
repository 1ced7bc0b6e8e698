/*
 * Sets up the shared record API for customer invoice profiles. It supplies the four paths, the ten
 * messages and the pointer to profileId; the base class builds and sends the requests from them.
 */
#include "features/invoices/base/desktop_invoice_profile_api.h"

// The messages fall into three groups: the "Failed" ones for each operation, the "Malformed" ones
// for responses of the wrong shape, and otherRecord for a detail that belongs to another record.
// The initializers must stay in the order in which the base's structs declare their members, or
// the code does not compile.
DesktopInvoiceProfileApi::DesktopInvoiceProfileApi(ApiOperations operations)
    : DesktopBaseDataRecordApi(std::move(operations),
                               {
                                   .listPath = QStringLiteral("/erp/base/invoice-profile/list"),
                                   .recordPrefix = QStringLiteral("/erp/base/invoice-profile/"),
                                   .createPath = QStringLiteral("/erp/base/invoice-profile"),
                                   .updatePath = QStringLiteral("/erp/base/invoice-profile"),
                               },
                               {
                                   .listFailed = QStringLiteral("获取客户开票信息列表失败"),
                                   .detailFailed = QStringLiteral("获取客户开票信息详情失败"),
                                   .createFailed = QStringLiteral("新增客户开票信息失败"),
                                   .updateFailed = QStringLiteral("修改客户开票信息失败"),
                                   .removeFailed = QStringLiteral("删除客户开票信息失败"),
                                   .removeManyFailed = QStringLiteral("批量删除客户开票信息失败"),
                                   .listMalformed = QStringLiteral("客户开票信息列表响应格式异常"),
                                   .rowMalformed = QStringLiteral("客户开票信息列表行格式异常"),
                                   .detailMalformed = QStringLiteral("客户开票信息详情响应格式异常"),
                                   .otherRecord = QStringLiteral("客户开票信息详情与当前记录不一致"),
                               },
                               &invoicebase::DesktopInvoiceProfile::profileId)
{}
