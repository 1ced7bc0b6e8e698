/*
 * Shared rules for reading wage and performance replies and for judging their items. Absent
 * figures are told apart from malformed ones: an absent amount gives none and an absent count
 * gives 0, while unreadable text throws with the caller's message.
 */
#include "features/finance_reports/desktop_finance_detail_figures.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_fields.h"

#include <QtCore/QRegularExpression>

void checkFinanceDetailPaging(int pageNum, int pageSize)
{
    if (pageNum < 1 || pageSize < 1) {
        throw ArgumentError(QStringLiteral("pageNum"), QStringLiteral("分页参数无效"));
    }
}

std::optional<QString> financeDetailAmount(const JsonFields &fields, const char *key,
                                           const QString &malformed)
{
    const std::optional<QString> text = fields.optionalText(key);
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = text->trimmed();
    if (!Decimal::parse(trimmed)) {
        throw FormatError(malformed);
    }
    // The text is returned, not the parsed number, so "12.50" keeps its last zero.
    return trimmed;
}

qint64 financeDetailCount(const JsonFields &fields, const char *key, const QString &malformed)
{
    const std::optional<QString> text = fields.optionalText(key);
    if (!text) {
        return 0;
    }
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow. "+7" gives 7;
    // "-1" and "1.5" are refused.
    static const QRegularExpression whole(QStringLiteral("^\\+?[0-9]{1,18}$"));
    const QString trimmed = text->trimmed();
    if (!whole.match(trimmed).hasMatch()) {
        throw FormatError(malformed);
    }
    return trimmed.toLongLong();
}

bool financeDetailPayable(const QString &id, const QString &paymentStatus, const QString &paymentApplyId)
{
    return !id.trimmed().isEmpty() && paymentStatus != QLatin1String("paid") && paymentApplyId.isEmpty();
}

QString financeDetailDay(const QString &stamp)
{
    // Both "2024-05-01 08:30:00" and "2024-05-01T08:30:00" give "2024-05-01".
    return stamp.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('T'), 0, 0);
}
