#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

// Code-to-label maps of the enum-like business codes. Codes compare exactly (case-sensitive) after
// the input is trimmed; a blank code shows "-", an unknown one shows itself, trimmed.
using DesktopLabelMap = QHash<QString, QString>;

QString desktopDictionaryLabel(const QString &code, const DesktopLabelMap &labels);

QString desktopProjectStatusLabel(const QString &code);
QString desktopPaymentStatusLabel(const QString &code);
QString desktopInvoiceStatusLabel(const QString &code);
QString desktopPayableTypeLabel(const QString &code);
QString desktopMaterialOperationTypeLabel(const QString &code);
QString desktopInvoiceTypeLabel(const QString &code);
QString desktopPaymentMethodLabel(const QString &code);
QString desktopEntryTypeLabel(const QString &code);
QString desktopPaymentStageLabel(const QString &code);
QString desktopInvoiceStageLabel(const QString &code);
QString desktopInvoiceApplyTypeLabel(const QString &code);
QString desktopReceiptStatusLabel(const QString &code);
// The many spellings of an approval status that the service's modules use, on thirteen labels.
QString desktopApproveStatusLabel(const QString &code);
// The fixed labels with every dynamic label put over them.
QString desktopProjectInvoiceStatusLabel(const QString &code, const DesktopLabelMap &dynamicLabels = {});
// The caller's labels (as a rule the service's fee-type dictionary) first, then the fixed ones.
QString desktopAdminFeeTypeLabel(const QString &code, const DesktopLabelMap &labels = {});
// "none" is "无"; any other code gets "%" unless it has one.
QString desktopTaxRateLabel(const QString &code);
