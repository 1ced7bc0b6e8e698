#pragma once

#include "core/decimal.h"
#include "core/dict/system_user_vo.h"
#include "core/forms/attachment_row.h"
#include "core/forms/form_submit_result.h"
#include "features/settlements/settlement_records.h"
#include "features/settlements/settlement_submit_bo.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// The page's evidence file and its status: the one attachment row and upload status of every form.
using DesktopSettlementAttachment = AttachmentRow;
using DesktopSettlementAttachmentStatus = UploadStatus;

// The page's entries of the form's upload results, and back (progress 0, as a page entry keeps none).
QList<DesktopSettlementAttachment> desktopSettlementAttachmentsOf(const QList<UploadResult> &entries);
QList<UploadResult> settlementUploadsOf(const QList<DesktopSettlementAttachment> &attachments);

// A project option of the page: the twelve values of SettlementProjectVo.
struct DesktopSettlementProject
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

    static DesktopSettlementProject fromRoot(const SettlementProjectVo &project);
    // The project of a stored settlement as its snapshot names it, with its labour and material
    // costs as stored (0 when absent) and no other figures.
    static DesktopSettlementProject fromStored(const SettlementSubmitBo &bo);
    SettlementProjectVo toRoot() const;

    friend bool operator==(const DesktopSettlementProject &, const DesktopSettlementProject &) = default;
};

// The chosen project's client, client principal and manager, as the project section shows them.
struct DesktopSettlementProjectDetail
{
    QString clientName;
    QString clientPrincipal;
    QString projectManagerName;

    static DesktopSettlementProjectDetail fromRoot(const ProjectSettlementDetailVo &detail);
};

// A user the bonus may go to.
struct DesktopSettlementUser
{
    QString userId;
    // The nick name, else the user name.
    QString displayName;
    std::optional<QString> deptId;
    std::optional<QString> deptName;

    static DesktopSettlementUser fromRoot(const SystemUserVo &user);
};

// One line of an automatic cost's detail dialog.
struct DesktopSettlementCostDetail
{
    QString sourceTypeName;
    QString sourceTitle;
    QString createByName;
    Decimal amount;
    QString approveStatus;

    static DesktopSettlementCostDetail fromRoot(const CostDetailVo &detail);
};

// A ratio the page offers.
struct DesktopSettlementRatio
{
    QString id;
    QString name;
    Decimal value;

    static DesktopSettlementRatio fromRoot(const RatioVo &ratio);

    friend bool operator==(const DesktopSettlementRatio &, const DesktopSettlementRatio &) = default;
};

// The payload the page built, as it goes to the save.
struct DesktopSettlementSubmitDraft
{
    SettlementSubmitBo bo;

    static DesktopSettlementSubmitDraft fromRoot(SettlementSubmitBo bo);
};

using DesktopSettlementSubmitResult = FormSubmitResult;
