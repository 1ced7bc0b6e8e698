#pragma once

#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class JsonFields;

// What the wage and performance details read and send alike.

// "pageNum" and "pageSize"; ArgumentError "分页参数无效" for a page or size below 1.
QueryParameters financeDetailPaging(int pageNum, int pageSize);
// "orderByColumn" and "isAsc" as they stand, only for one of the columns with "ascending" or
// "descending": any other column would reach the service's ORDER BY, so it is not sent at all.
void appendFinanceDetailSort(QueryParameters &parameters, const QStringList &columns, const QString &column,
                             const QString &direction);
// The trimmed text of a figure, none when absent or null; FormatError `malformed` unless it reads as
// a finite number.
std::optional<QString> financeDetailAmount(const JsonFields &fields, const char *key,
                                           const QString &malformed);
// A count: 0 when absent or null; FormatError `malformed` unless a whole number of 0 or more.
qint64 financeDetailCount(const JsonFields &fields, const char *key, const QString &malformed);
// An item with an id, not paid and not bound to a payment application.
bool financeDetailPayable(const QString &id, const QString &paymentStatus, const QString &paymentApplyId);
