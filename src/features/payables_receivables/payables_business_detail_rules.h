#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/business/business_detail_presentation.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What the batch payment and receipt mark details share beyond the common business detail rules.
namespace PayablesBusinessDetailRules {

// The trimmed text; "-" when none or blank.
QString orDash(const std::optional<QString> &text);
// The trimmed label of the first item with the trimmed code that has a label (blank labels are
// passed over); else the code through orDash.
QString dictLabel(const QList<DictItem> &items, const QString &code);
// Finished bills read as success, voided and failed ones as danger, open ones as warning.
BusinessDetailTone billStatusTone(const std::optional<QString> &code);
// "审批状态": the approval result of the code and of its label among the "erp_approve_status" items
// (a missing code looked up as "-"), toned as the result.
BusinessDetailFieldPresentation approvalStatusField(const std::optional<QString> &code,
                                                    const QList<DictItem> &approveStatusItems);

} // namespace PayablesBusinessDetailRules
