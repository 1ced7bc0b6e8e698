#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace invoiceform {

// One invoice line of an application as the form sends and reads it back.
struct InvoiceItemRequest
{
    // Id of the stored line; none for a new one.
    std::optional<QString> invoiceItemId;
    // Id of the invoice item chosen from the item options.
    QString invoiceItemMasterId;
    QString invoiceItem;
    // Decimal text.
    QString invoiceAmount;
    // Code of "erp_invoice_type".
    QString invoiceType;
    // Code of "erp_invoice_stage".
    QString invoiceStage;
    // Code of "erp_tax_rate"; empty when none was chosen.
    QString taxRate;
    std::optional<QString> remark;

    // "invoiceItemId" and "remark" only when set and not empty; the others always.
    Json toJson() const;
    static InvoiceItemRequest fromJson(const Json &map);

    friend bool operator==(const InvoiceItemRequest &, const InvoiceItemRequest &) = default;
};

// One project the application invoices, with the stage invoiced for it. The display data is read and
// kept for the form, never sent.
struct ProjectRelationRequest
{
    std::optional<QString> relationId;
    QString projectId;
    // Code of "erp_invoice_stage".
    QString invoiceStatus;
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerNameSnapshot;
    std::optional<QString> finalReceivableAmount;
    std::optional<QString> receiptStatus;

    // Exactly "projectId" and "invoiceStatus".
    Json toJson() const;
    static ProjectRelationRequest fromJson(const Json &map);

    friend bool operator==(const ProjectRelationRequest &, const ProjectRelationRequest &) = default;
};

// An invoice application as the form sends it and reads it back for editing. Texts travel untrimmed;
// amounts and tax rates stay text.
struct InvoiceApplyRequest
{
    // None for a new application.
    std::optional<QString> invoiceApplyId;
    std::optional<QString> billNo;
    // Code of "erp_invoice_apply_type": "project" or "no_project".
    QString applyType;
    // The first related project.
    std::optional<QString> projectId;
    QString profileId;
    QString invoiceTitle;
    std::optional<QString> invoiceIssuerId;
    std::optional<QString> invoiceIssuerName;
    std::optional<QString> taxNo;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;
    std::optional<QString> phone;
    QString invoiceItem;
    QString invoiceAmount;
    QString invoiceType;
    QString invoiceStage;
    // Empty when none was chosen; sent as an empty text then.
    QString taxRate;
    std::optional<QString> remark;
    std::optional<QString> status;
    std::optional<QString> approveStatus;
    // The form always builds exactly one line.
    QList<InvoiceItemRequest> items;
    // In the order the user listed them.
    QList<ProjectRelationRequest> projectRelations;

    // Optional keys only when set and not empty; "projectIds" (the relations' non-empty project ids)
    // only when there is a relation; "items" and "projectRelations" always.
    Json toJson() const;
    // Lines from "items", else one from the flat keys; relations from "relationItems", else
    // "projectRelations", else one per non-empty "projectIds" entry at the application's stage.
    static InvoiceApplyRequest fromJson(const Json &map);

    friend bool operator==(const InvoiceApplyRequest &, const InvoiceApplyRequest &) = default;
};

} // namespace invoiceform
