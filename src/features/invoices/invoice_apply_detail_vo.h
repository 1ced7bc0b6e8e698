#pragma once

#include "core/json.h"
#include "features/invoices/invoice_item.h"
#include "features/invoices/invoice_project_relation_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A stored invoice application as its approval detail shows it. Texts are kept untrimmed; absent
// values read as empty text.
struct InvoiceApplyDetailVo
{
    // The applicant.
    QString createByName;
    // Code of "erp_invoice_apply_type".
    QString applyType;
    QString invoiceTitle;
    QString taxNo;
    QString bankName;
    QString bankAccount;
    QString phone;
    QString invoiceAmount;
    // Code of "erp_approve_status".
    QString approveStatus;
    QString remark;
    QList<InvoiceProjectRelationVo> relationItems;
    QList<InvoiceItem> items;

    static InvoiceApplyDetailVo fromJson(const Json &map);

    friend bool operator==(const InvoiceApplyDetailVo &, const InvoiceApplyDetailVo &) = default;
};
