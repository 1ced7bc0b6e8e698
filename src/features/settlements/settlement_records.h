#pragma once

#include "core/decimal.h"
#include "core/files/upload_result.h"
#include "core/json.h"
#include "features/settlements/settlement_submit_bo.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// A project the settlement form offers, and the detail of the chosen one (the same keys): its
// snapshot texts and the five figures the service computes. A text key holding another kind of
// value fails the read with a FormatError; numbers never fail.
struct SettlementProjectVo
{
    QString projectId;
    QString projectNo;
    QString projectName;
    QString clientName;
    QString clientPrincipal;
    QString projectManagerId;
    QString projectManagerName;
    Decimal laborCost;
    Decimal materialCost;
    Decimal paymentAmount;
    Decimal reimbursementAmount;
    Decimal costEntryAmount;

    static SettlementProjectVo fromJson(const Json &map);

    friend bool operator==(const SettlementProjectVo &, const SettlementProjectVo &) = default;
};

// The chosen project's detail: the same record as an option.
using ProjectSettlementDetailVo = SettlementProjectVo;

// One source document behind an automatic cost.
struct CostDetailVo
{
    QString costType;
    QString costTypeName;
    QString sourceId;
    QString sourceBillNo;
    QString sourceTypeName;
    QString sourceTitle;
    QString createBy;
    QString createByName;
    // None when absent or unreadable; a value that is no text fails the read.
    std::optional<QDateTime> sourceDate;
    Decimal amount;
    QString status;
    QString approveStatus;
    std::optional<QString> remark;

    static CostDetailVo fromJson(const Json &map);
};

// A ratio parameter offered as a bonus or allocated-expense ratio; the value a fraction.
struct RatioVo
{
    QString ratioId;
    QString ratioCode;
    QString ratioName;
    Decimal ratioValue;
    QString status;

    static RatioVo fromJson(const Json &map);

    friend bool operator==(const RatioVo &, const RatioVo &) = default;
};

// A stored settlement as loaded for editing: the payload and the files of its three kinds. The
// desktop page refills its form from this record itself; there is no page copy of it.
struct SettlementResubmitData
{
    SettlementSubmitBo bo;
    QList<UploadResult> laborAttachments;
    QList<UploadResult> materialAttachments;
    QList<UploadResult> otherAttachments;
};

// What the settlement form typed and counted, by name, as both settlement controllers take it to
// build the payload: a field the form adds goes here and into the payload, and nowhere between.
// Amounts in yuan, as the form counts them; which of them are sent is the tenant's modes' choice.
// Every member has its empty value, so a caller names only what it sets.
struct SettlementDraftValues
{
    QString projectId = {};
    std::optional<QDate> settlementDate = {};
    Decimal finalReceivableAmount = {};
    // Sent only for the kinds the tenant types.
    Decimal laborCost = {};
    Decimal materialCost = {};
    Decimal otherCost = {};
    // Sent also when the kind is hidden.
    Decimal allocatedCost = {};
    // A fraction: 0.05 for 5 %; none while no ratio is chosen. Sent only with the bonus part.
    std::optional<Decimal> bonusRate = {};
    // The split's total: the lines go only when it is above 0.
    Decimal bonusTotal = {};
    QList<SettlementBonusItemBo> bonusItems = {};
    // None when blank.
    std::optional<QString> remark = {};
};
