#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

// One line of a batch payment; every value is its text form, none when missing or null.
struct BatchPaymentDetailItemVo
{
    std::optional<QString> userName;
    std::optional<QString> payeeName;
    std::optional<QString> supplierName;
    // "project" or "admin".
    std::optional<QString> payableType;
    // The service's own label of the payable type.
    std::optional<QString> payableTypeText;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> amount;
    std::optional<QString> paymentAmount;
    std::optional<QString> normalShiftCount;
    std::optional<QString> overtimeShiftCount;
    std::optional<QString> businessDate;
    std::optional<QString> businessDateText;
    std::optional<QString> remark;

    static BatchPaymentDetailItemVo fromJson(const Json &map);

    friend bool operator==(const BatchPaymentDetailItemVo &, const BatchPaymentDetailItemVo &) = default;
};

// One batch payment: wages, performance pay, reimbursements or payables paid together.
struct BatchPaymentDetailVo
{
    // "wage", "performance", "reimbursement" or "payable"; the empty text when missing.
    QString businessType;
    std::optional<QString> businessName;
    std::optional<QString> payeeNames;
    std::optional<QString> projectNames;
    std::optional<QString> totalAmount;
    std::optional<qint64> itemCount;
    // Code of "erp_bill_status".
    std::optional<QString> status;
    // Code of "erp_approve_status".
    std::optional<QString> approveStatus;
    std::optional<QString> remark;
    std::optional<QString> createTime;
    // The object elements of "detailList"; a member that is no list gives none.
    QList<BatchPaymentDetailItemVo> detailList;

    static BatchPaymentDetailVo fromJson(const Json &map);

    friend bool operator==(const BatchPaymentDetailVo &, const BatchPaymentDetailVo &) = default;
};
