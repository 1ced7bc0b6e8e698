#pragma once

#include "core/dict/desktop_dictionary_labels.h"
#include "core/json.h"
#include "features/payments/dict_option_vo.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// One general payment as the list and its export show it, in both business domains. Every field is
// the value's text form as sent, empty when absent or null; codes are not translated here.
struct DesktopGeneralPaymentListRow
{
    // Trimmed, never empty.
    QString paymentId;
    QString feeType;
    // Decimal text as sent.
    QString paymentAmount;
    QString paymentMethod;
    QString supplierName;
    QString payeeName;
    QString invoiceStatus;
    QString createTime;
    // The applicant.
    QString createByName;
    QString approveStatus;

    // Throws FormatError "综合付款列表行缺少 paymentId" when the trimmed id is empty.
    static DesktopGeneralPaymentListRow fromJson(const Json &map);

    friend bool operator==(const DesktopGeneralPaymentListRow &,
                           const DesktopGeneralPaymentListRow &) = default;
};

// One page of the general payment list.
struct DesktopGeneralPaymentListResult
{
    // In the service's order.
    QList<DesktopGeneralPaymentListRow> rows;
    // Matching payments over all pages, never negative.
    qint64 total = 0;
};

// The fee type labels of the service's dictionary: code to label in the dictionary's order.
struct DesktopGeneralPaymentFeeTypeLabels
{
    using Entry = QPair<QString, QString>;

    QList<Entry> entries;

    // Value and label trimmed; an option with either blank is skipped; a repeated value keeps its
    // first place and takes the later label.
    static DesktopGeneralPaymentFeeTypeLabels fromOptions(const QList<DictOptionVo> &options);

    bool isEmpty() const { return entries.isEmpty(); }
    // For the label functions.
    DesktopLabelMap labelMap() const;

    friend bool operator==(const DesktopGeneralPaymentFeeTypeLabels &,
                           const DesktopGeneralPaymentFeeTypeLabels &) = default;
};
