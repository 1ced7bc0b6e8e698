#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class DesktopModalRoute;
class DesktopReceivableReceiptController;
class QWidget;

// "选择回款方式" (520 wide) over the form frame: the batch's amounts, the
// partial or full receipt
// ("部分回款" only while something is unreceived), the amount of a partial one
// ("receipt-amount"), the full receipt's note, the notices (the lost right
// "当前账号已无回款操作访问权限", the controller's error,
// "回款操作已提交，刷新失败：…") and the primary button ("提交审批",
// "确认回款", "重试原请求", "重试刷新"). Closes with whether a receipt was
// taken; the caller owns the controller and disposes it afterwards.
QCoro::Task<bool>
showDesktopReceivableReceiptDialog(QWidget *context, DesktopReceivableReceiptController *controller,
                                   std::function<bool()> mayMark,
                                   std::function<void(DesktopModalRoute *route)> opened = {});
