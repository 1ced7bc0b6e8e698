#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <functional>

class DesktopReceivableController;
class DesktopReceivablePage;
struct DesktopReceivableDetail;

// The receivable detail dialog of the board ("应收明细详情", 1240 × 720): the
// batch's facts, its invoice items with the received amount and the
// mark-receipt button ("标记回款", "已回款", "审批中"), its receipts and its
// projects; without the detail right "当前账号无详情权限" in its place.
DesktopListPageDefinition::Detail
desktopReceivableDetailDefinition(QPointer<DesktopReceivableController> controller,
                                  std::function<bool()> canViewDetail, std::function<void()> markReceipt,
                                  std::function<bool()> canMarkReceipt);

// The mark-receipt button's label for the batch, and whether it may be pressed
// (besides the right).
QString desktopReceiptButtonLabel(const DesktopReceivableDetail &detail);
bool desktopReceiptButtonEnabled(const DesktopReceivableDetail &detail);

// The board read again after a receipt: its page, then the batch's detail when
// its row is still on it, else no selection; fails with the board's failure
// text when the board did not load again.
QCoro::Task<void> desktopReceivableRefreshAfterReceipt(QPointer<DesktopReceivablePage> page,
                                                       QPointer<DesktopReceivableController> board,
                                                       QString id);
