#pragma once

#include "core/dict/desktop_dictionary_labels.h"
#include "features/projects/desktop_project_record.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QString>

// What the project list and its detail dialog show of a project, apart from any widget.
namespace DesktopProjectListColumns {

inline const QString actionsKey = QStringLiteral("actions");
inline const QString actionsTitle = QStringLiteral("操作");
inline constexpr qreal actionsWidth = 160;
inline const QString partyTypeKey = QStringLiteral("partyType");

// The data columns in table order ("partyType" only with party kinds), each with its cell; "actions"
// is not one of them. The four statuses show as tags by their labels, the invoice status by the
// dictionary's labels over the built-in ones.
DesktopListColumnTable<DesktopProjectListRow> columnTable(bool partyKinds,
                                                          const DesktopLabelMap &invoiceStatusLabels = {});

// "同行" for a peer company's project, "客户" for a customer's, else "-".
QString partyType(const DesktopProjectListRow &row);
// The counterparty's name: the stored client name without party kinds; otherwise the peer's name
// for a peer's project, the client name when both its id and name are there, else "-".
QString partyName(const DesktopProjectListRow &row, bool partyKinds);
// A date-time written "YYYY-MM-DD" and then a blank, a "T" or nothing shows its date only; anything
// else shows as it is.
QString dateText(const QString &text);
QString orDash(const QString &text);
// The tone of a status tag, by its label.
DesktopTagTone statusTone(const QString &label);

} // namespace DesktopProjectListColumns
