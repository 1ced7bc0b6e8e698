#pragma once

#include "core/decimal.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "core/dict/dict_option_vo.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/paged_list_routes.h"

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

// One page of the general payment list: the rows in the service's order and the matching payments
// over all pages.
using DesktopGeneralPaymentListResult = DesktopListPaging::Page<DesktopGeneralPaymentListRow>;

struct DesktopListSortRule;
struct DesktopGeneralPaymentListQuery;

// The general payment list as one paged list: the payments of "/erp/admin/payment/" by "paymentId",
// the detail as the service's map, sorted by seven columns, newest first by "createTime", with its
// amount total.
struct DesktopGeneralPaymentListTraits
{
    using Row = DesktopGeneralPaymentListRow;
    using Query = DesktopGeneralPaymentListQuery;
    using Detail = Json;
    using Page = DesktopGeneralPaymentListResult;

    static constexpr QString Row::*rowId = &Row::paymentId;
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &detail);
    // "不支持的综合付款排序字段" for any other column; a sort cycled off drops the loaded detail.
    static DesktopListSortRule sortRule();
    // The shortest text of the number, a whole one with one decimal place (1200 as "1200.0").
    static QString summaryTextOf(const Decimal &total);
    // Why the fee types or the attachments cannot be read: the client they are read on went.
    static inline const QString clientGone = QStringLiteral("综合付款读取客户端已释放");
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
