/*
 * Reads, checks and shows money amounts by handing each text or decimal to NumberRule with the
 * money settings; no parsing happens here.
 */
#include "core/money_amount.h"

#include "core/number_rule.h"

#include <QtCore/QString>

namespace MoneyAmount {

std::optional<Decimal> parse(QStringView text)
{
    return NumberRule::read(text, NumberRule::money(QString(), NumberRule::Sign::NonNegative)).value;
}

std::optional<Decimal> parsePositive(QStringView text)
{
    // The sign is left to the rule's default, which has to refuse zero for this to differ from
    // parse.
    return NumberRule::read(text, NumberRule::money(QString())).value;
}

QString plainText(QStringView text)
{
    const std::optional<Decimal> amount = parse(text);
    return amount ? amount->toString() : text.trimmed().toString();
}

QString displayText(QStringView text)
{
    return NumberRule::displayFixed(text, maxFractionDigits);
}

bool fits(const Decimal &amount)
{
    return NumberRule::fits(amount, maxFractionDigits);
}

} // namespace MoneyAmount
