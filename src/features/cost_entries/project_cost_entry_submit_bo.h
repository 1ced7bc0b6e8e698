#pragma once

#include "core/json.h"
#include "features/cost_entries/cost_entry_type.h"
#include "features/cost_entries/cost_payment_method.h"

#include <QtCore/QString>

#include <optional>

// One cost entry as the form sends it and reads it back for editing. Nothing is trimmed when held;
// toJson trims the optional texts it sends.
struct ProjectCostEntrySubmitBo
{
    // Present when an existing entry is edited.
    std::optional<QString> costEntryId;
    // The peer company of an av entry paid through one; never part of toJson.
    std::optional<QString> peerProfileId;
    std::optional<QString> peerName;
    CostEntryType entryType = CostEntryType::projectPayment;
    // The cost type's id.
    QString costType;
    // Decimal text with exactly two decimals, e.g. "1200.50".
    QString costAmount;
    // "YYYY-MM-DD 00:00:00".
    QString costDate;
    CostPaymentMethod paymentMethod = CostPaymentMethod::bankTransfer;
    // The payee, or for cash the person reimbursed.
    QString payeeName;
    std::optional<QString> projectId;
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;
    // The attachments' object-storage ids joined by ",".
    std::optional<QString> attachmentUrl;
    std::optional<QString> remark;
    // The project as it was when the entry was made.
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerNameSnapshot;
    // The stored record's codes, carried back unchanged on edit.
    std::optional<QString> status;
    std::optional<QString> approveStatus;

    // The factory payload: "entryType", "costType", "costAmount", "costDate", "paymentMethod" and
    // "payeeName" always (the four texts as held), the optional texts trimmed and only when they
    // have text, "projectId" only for a project entry; never the peer fields.
    Json toJson() const;
    // A stored entry for editing: optional texts absent for a missing or null key, the four required
    // texts empty when absent, codes read leniently; nothing trimmed.
    static ProjectCostEntrySubmitBo fromJson(const Json &map);

    friend bool operator==(const ProjectCostEntrySubmitBo &, const ProjectCostEntrySubmitBo &) = default;
};
