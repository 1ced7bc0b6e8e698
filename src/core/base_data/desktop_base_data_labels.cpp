/*
 * Turns business codes into display labels by a linear search, where the first match wins and an
 * unknown code comes back unchanged.
 */
#include "core/base_data/desktop_base_data_labels.h"

namespace DesktopBaseDataLabels {

const QList<DesktopCodeLabel> &statuses()
{
    static const QList<DesktopCodeLabel> labels{{QStringLiteral("enabled"), QStringLiteral("启用")},
                                                {QStringLiteral("disabled"), QStringLiteral("停用")}};
    return labels;
}

QString labelOf(const QList<DesktopCodeLabel> &labels, const QString &code)
{
    for (const DesktopCodeLabel &entry : labels) {
        if (entry.code == code) {
            return entry.label;
        }
    }
    return code;
}

QString labelOrUnset(const QList<DesktopCodeLabel> &labels, const QString &code)
{
    // Tested before the search, because labelOf would return an empty code as empty text.
    return code.isEmpty() ? unset : labelOf(labels, code);
}

} // namespace DesktopBaseDataLabels
