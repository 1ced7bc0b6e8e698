#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// The codes of the invoice base data and what the pages, forms and exports show for them.
namespace invoicebase {

struct CodeLabel
{
    QString code;
    QString label;
};

// "enabled" 启用 and "disabled" 停用, in the order the forms offer them.
const QList<CodeLabel> &statusLabels();
// "customer" 客户 and "peer" 同行, in the order the forms offer them.
const QList<CodeLabel> &companyTypeLabels();

// The label of a known code; any other code (the empty one included) as it is.
QString labelOf(const QList<CodeLabel> &labels, const QString &code);
QString statusLabel(const QString &code);
QString companyTypeLabel(const QString &code);

} // namespace invoicebase
