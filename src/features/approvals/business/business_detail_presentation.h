#pragma once

#include "features/approvals/shared/approval_status_vocabulary.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The read-only view of one business record inside an approval detail, the same for every type.
enum class BusinessDetailValueKind
{
    plain,
    amount,
    status,
    link,
    attachment
};

enum class BusinessDetailTone
{
    normal,
    primary,
    success,
    warning,
    danger,
    muted
};

// "BusinessDetailValueKind.plain" and so on.
QString businessDetailValueKindText(BusinessDetailValueKind kind);
// "BusinessDetailTone.normal" and so on.
QString businessDetailToneText(BusinessDetailTone tone);
// The colour class of a status tone of the approval vocabulary, matched by name.
BusinessDetailTone businessDetailToneOf(ApprovalStatusTone tone);

struct BusinessDetailMetadataPresentation
{
    QString label;
    QString value;
    friend bool operator==(const BusinessDetailMetadataPresentation &,
                           const BusinessDetailMetadataPresentation &) = default;
};

struct BusinessDetailFieldPresentation
{
    QString label;
    QString value;
    BusinessDetailValueKind kind = BusinessDetailValueKind::plain;
    BusinessDetailTone tone = BusinessDetailTone::normal;
    // A whole row with the label above the value (remarks).
    bool fullWidth = false;
    friend bool operator==(const BusinessDetailFieldPresentation &,
                           const BusinessDetailFieldPresentation &) = default;
};

struct BusinessDetailSectionPresentation
{
    QString title;
    QList<BusinessDetailFieldPresentation> fields;
    friend bool operator==(const BusinessDetailSectionPresentation &,
                           const BusinessDetailSectionPresentation &) = default;
};

struct BusinessDetailTableColumnPresentation
{
    QString label;
    // Logical pixels.
    double width = 0;
    friend bool operator==(const BusinessDetailTableColumnPresentation &,
                           const BusinessDetailTableColumnPresentation &) = default;
};

struct BusinessDetailTablePresentation
{
    QString title;
    QList<BusinessDetailTableColumnPresentation> columns;
    // One text per column, in column order.
    QList<QStringList> rows;
    friend bool operator==(const BusinessDetailTablePresentation &,
                           const BusinessDetailTablePresentation &) = default;
};

struct BusinessDetailAttachmentPresentation
{
    QString id;
    QString name;
    QString url;
    QString fileSuffix;
    friend bool operator==(const BusinessDetailAttachmentPresentation &,
                           const BusinessDetailAttachmentPresentation &) = default;
};

struct BusinessDetailPresentation
{
    QString title;
    QString subtitle;
    std::optional<QString> statusLabel;
    std::optional<BusinessDetailTone> statusTone;
    // Where the record's form depends on it (material issues: "inbound" or "outbound").
    std::optional<QString> operationType;
    QList<BusinessDetailMetadataPresentation> metadata;
    QList<BusinessDetailSectionPresentation> sections;
    QList<BusinessDetailTablePresentation> tables;
    QList<BusinessDetailAttachmentPresentation> attachments;
    friend bool operator==(const BusinessDetailPresentation &, const BusinessDetailPresentation &) = default;
};
