#pragma once

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class ChangeNotifier;
class DesktopModalRoute;
class DesktopPayableInvoiceController;
class DesktopProjectPayableController;
class QWidget;
struct DesktopPayableInvoiceRecord;
struct DesktopProjectPayableRow;

// The changes of one payable's invoice status under the row's title ("暂无变更记录" without any), each
// status as its tag: the body of every invoice history dialog (the ledger's, the expenditure board's).
QWidget *desktopPayableInvoiceRecordsBody(const QList<DesktopPayableInvoiceRecord> &records,
                                          const QString &rowTitle);

// "发票状态变更记录" (760 wide) of one payable over its invoice controller: loading, the failure with its
// retry, "暂无权限查看此详情" while `mayEdit` says no (asked again whenever `rightChanged` changes), or the
// row's title and the changes ("暂无变更记录" without any), each status as its tag. The caller loads
// and disposes the controller.
QCoro::Task<void>
showDesktopPayableInvoiceRecordsDialog(QWidget *context, DesktopPayableInvoiceController *controller,
                                       QString rowTitle, std::function<bool()> mayEdit,
                                       ChangeNotifier *rightChanged,
                                       std::function<void(DesktopModalRoute *route)> opened = {});

// "<row title> - 付款记录" over the ledger controller's records of its selected row: loading, the
// failure with its retry, or the records ("申请人未记录" for a blank applicant, "历史兼容" or "审批通过")
// with "累计已付：" and the row's paid amount, and "关闭".
QCoro::Task<void>
showDesktopPayablePaymentRecordsDialog(QWidget *context, DesktopProjectPayableController *controller,
                                       DesktopProjectPayableRow row,
                                       std::function<void(DesktopModalRoute *route)> opened = {});
