#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// A business code of the base data and the label the pages, forms and exports show for it.
struct DesktopCodeLabel
{
    QString code;
    QString label;
};

namespace DesktopBaseDataLabels {

// What a table shows for a code that was never set.
inline const QString unset = QStringLiteral("未设置");

// "enabled" 启用 and "disabled" 停用, in the order the forms offer them.
const QList<DesktopCodeLabel> &statuses();

// The label of a known code; any other code (the empty one included) as it is.
QString labelOf(const QList<DesktopCodeLabel> &labels, const QString &code);
// As labelOf, but "未设置" for the empty code.
QString labelOrUnset(const QList<DesktopCodeLabel> &labels, const QString &code);

} // namespace DesktopBaseDataLabels
