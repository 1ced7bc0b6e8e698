#pragma once

#include "core/files/desktop_file_choosers.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class DesktopFinancialBatchPaymentController;
class DesktopFinancialBatchPaymentRepository;
enum class DesktopFinancialBatchPaymentType;
class DesktopModalRoute;
class QWidget;

// The batch payment of the selected detail rows (reimbursements, performance or wages), a definition
// over the payment steps: the preview ("<heading>：共 n 条，本次付款合计 …") with its rows, "合计金额",
// "导出 Excel" saved as "<label>明细付款导出", and the confirm step "确认<label>付款" with its question.
// Closes with true once the service took the payment. The caller owns the controller and disposes it
// afterwards; the dialog loads the preview after its first frame.
QCoro::Task<bool>
showDesktopFinancialBatchPaymentDialog(QWidget *context, DesktopFinancialBatchPaymentController *controller,
                                       std::function<void(DesktopModalRoute *route)> opened = {},
                                       DesktopSaveLocationChooser chooser = systemSaveLocationChooser());

// The payment of a detail page's selected ids: a batch payment controller of the type over the
// repository (the factory routes without one), checking `mayPay` at each step, in the dialog over
// `context`; the controller is disposed once the dialog closed, also when showing it failed. True
// once the service took the payment.
QCoro::Task<bool> payDesktopFinancialDetails(
    QPointer<QWidget> context, std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository,
    QStringList ids, std::function<bool()> mayPay, DesktopFinancialBatchPaymentType type);
