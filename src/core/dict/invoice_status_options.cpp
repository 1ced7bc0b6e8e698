#include "core/dict/invoice_status_options.h"

const QList<DictOptionVo> &invoiceStatusOptions()
{
    static const QList<DictOptionVo> options = {
        {QStringLiteral("unissued"), QStringLiteral("未开"), std::nullopt, std::nullopt},
        {QStringLiteral("issued"), QStringLiteral("已开"), std::nullopt, std::nullopt},
        {QStringLiteral("not_required"), QStringLiteral("无需"), std::nullopt, std::nullopt},
    };
    return options;
}

QString invoiceStatusOptionLabel(const QString &code)
{
    const QString trimmed = code.trimmed();
    for (const DictOptionVo &option : invoiceStatusOptions()) {
        if (option.value == trimmed) {
            return option.label;
        }
    }
    return trimmed;
}
