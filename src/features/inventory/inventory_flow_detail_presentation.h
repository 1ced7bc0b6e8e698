#pragma once

#include "features/inventory/inventory_ledger_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

enum class InventoryDetailTone
{
    normal,
    primary,
    success,
    warning,
    danger,
    muted
};

enum class InventoryDetailInfoValueType
{
    plain,
    amount,
    status
};

struct InventoryDetailStatusPresentation
{
    QString label;
    InventoryDetailTone tone = InventoryDetailTone::normal;
    friend bool operator==(const InventoryDetailStatusPresentation &,
                           const InventoryDetailStatusPresentation &) = default;
};

struct InventoryDetailHeaderMetaPresentation
{
    QString label;
    QString value;
    friend bool operator==(const InventoryDetailHeaderMetaPresentation &,
                           const InventoryDetailHeaderMetaPresentation &) = default;
};

struct InventoryDetailInfoItemPresentation
{
    QString label;
    QString value;
    InventoryDetailInfoValueType valueType = InventoryDetailInfoValueType::plain;
    InventoryDetailTone tone = InventoryDetailTone::normal;
    bool emphasized = false;
    // Only the material and project names take a whole row.
    bool fullWidth = false;
    friend bool operator==(const InventoryDetailInfoItemPresentation &,
                           const InventoryDetailInfoItemPresentation &) = default;
};

struct InventoryDetailSectionPresentation
{
    QString title;
    QList<InventoryDetailInfoItemPresentation> items;
    friend bool operator==(const InventoryDetailSectionPresentation &,
                           const InventoryDetailSectionPresentation &) = default;
};

// The detail view of one ledger row, shared by the inventory's own detail and the approval detail.
struct InventoryFlowDetailPresentation
{
    QString title;
    QString headerTitle;
    // Of the approval status.
    InventoryDetailStatusPresentation status;
    QList<InventoryDetailHeaderMetaPresentation> headerMeta;
    QList<InventoryDetailSectionPresentation> sections;

    // Never fails: empty texts show "-" and unknown codes as they are.
    static InventoryFlowDetailPresentation resolve(const InventoryLedgerVo &row);

    friend bool operator==(const InventoryFlowDetailPresentation &,
                           const InventoryFlowDetailPresentation &) = default;
};
