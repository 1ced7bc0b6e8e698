#pragma once

#include "core/base_data/desktop_base_data_labels.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The codes of the invoice base data and what the pages, forms and exports show for them.
namespace invoicebase {

using CodeLabel = DesktopCodeLabel;

// "enabled" 启用 and "disabled" 停用, the statuses of every base-data record.
inline const QList<CodeLabel> &statusLabels()
{
    return DesktopBaseDataLabels::statuses();
}
// "customer" 客户 and "peer" 同行, in the order the forms offer them.
const QList<CodeLabel> &companyTypeLabels();

// The label of a known code; any other code (the empty one included) as it is.
inline QString labelOf(const QList<CodeLabel> &labels, const QString &code)
{
    return DesktopBaseDataLabels::labelOf(labels, code);
}
QString statusLabel(const QString &code);
QString companyTypeLabel(const QString &code);

} // namespace invoicebase
