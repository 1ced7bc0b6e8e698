#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One line of the bonus split.
struct SettlementBonusItemBo
{
    // The stored line's id; none for a new line.
    std::optional<QString> bonusItemId;
    std::optional<QString> deptId;
    QString deptName;
    QString userId;
    QString userName;
    // Yuan.
    Decimal bonusAmount;

    // "bonusItemId" and "deptId" only when present, then the names and the user id as held and the
    // amount as a two-decimal text.
    Json toJson() const;
    // Lenient: ids and names by their text form, the amount parsed from its text form (0 otherwise).
    static SettlementBonusItemBo fromJson(const Json &map);

    friend bool operator==(const SettlementBonusItemBo &, const SettlementBonusItemBo &) = default;
};

// The one settlement payload: what the form builds and both domains send, what a resubmission keeps
// and what a stored settlement reads back into. Money in yuan, exact.
struct SettlementSubmitBo
{
    std::optional<QString> settlementId;
    QString projectId;
    Decimal finalReceivableAmount;
    // Only the calendar day is sent. None for a stored settlement whose date could not be read: the
    // form then asks for one instead of putting in today.
    std::optional<QDate> settlementDate;
    std::optional<Decimal> laborCost;
    std::optional<Decimal> materialCost;
    std::optional<Decimal> otherCost;
    // Object-storage ids joined by ",".
    std::optional<QString> laborAttachmentUrl;
    std::optional<QString> materialAttachmentUrl;
    std::optional<QString> otherAttachmentUrl;
    // A fraction: 0.05 for 5 %.
    std::optional<Decimal> bonusRate;
    QList<SettlementBonusItemBo> bonusItems;
    std::optional<QString> remark;
    std::optional<Decimal> allocatedCost;
    std::optional<QString> projectNo;
    std::optional<QString> projectNameSnapshot;
    std::optional<QString> clientNameSnapshot;
    std::optional<QString> clientPrincipalSnapshot;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerNameSnapshot;
    std::optional<QString> status;
    std::optional<QString> approveStatus;

    // The keys in the service's order; amounts as two-decimal texts, the rate as its number text,
    // optional texts only when not blank (trimmed), "bonusItems" always.
    Json toJson() const;
    // A copy with the three attachment texts replaced; an absent one clears that key.
    SettlementSubmitBo copyWith(std::optional<QString> laborAttachmentUrl,
                                std::optional<QString> materialAttachmentUrl,
                                std::optional<QString> otherAttachmentUrl) const;
    // A stored settlement, read leniently: texts by their text form, amounts as numbers or texts
    // (an unreadable optional amount stays absent, an unreadable receivable is 0), the date from
    // its text ("2024-05-06 00:00:00" or ISO; none when missing or unreadable).
    static SettlementSubmitBo fromJson(const Json &map);

    friend bool operator==(const SettlementSubmitBo &, const SettlementSubmitBo &) = default;
};

// Money as sent: the exact value rounded half away from zero to exactly two decimals ("-3.50").
QString settlementMoneyText(const Decimal &amount);
// A ratio as the service's clients print a double: the shortest text that reads back as the same
// double, a whole number with ".0", exponent form below one millionth ("0.05", "1.0", "1e-7").
QString settlementRatioText(const Decimal &ratio);
// The day as the service's date-time text: "2025-06-30 00:00:00".
QString settlementDateText(const QDate &date);
// A stored date text: the first space read as the date-time separator; none when blank or
// unreadable.
std::optional<QDate> readSettlementDate(const QString &text);
