#pragma once

#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class JsonFields;

// What the wage and performance details read and send alike.

// ArgumentError "分页参数无效" for a page or size below 1.
void checkFinanceDetailPaging(int pageNum, int pageSize);
// The trimmed text of a figure, none when absent or null; FormatError `malformed` unless it reads as
// a finite number.
std::optional<QString> financeDetailAmount(const JsonFields &fields, const char *key,
                                           const QString &malformed);
// A count: 0 when absent or null; FormatError `malformed` unless a whole number of 0 or more.
qint64 financeDetailCount(const JsonFields &fields, const char *key, const QString &malformed);
// A date-time's day: the text before its first "T" or blank (an empty text stays empty).
QString financeDetailDay(const QString &stamp);
// An item with an id, not paid and not bound to a payment application.
bool financeDetailPayable(const QString &id, const QString &paymentStatus, const QString &paymentApplyId);
