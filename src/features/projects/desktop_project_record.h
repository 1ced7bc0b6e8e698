#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <string_view>
#include <vector>

class JsonRowTexts;

// One project as the project list, its detail dialog and its export show it, in both business
// domains. Read leniently: any value is accepted and kept in its text form.
struct DesktopProjectListRow
{
    QString projectId;
    QString projectName;
    QString clientName;
    QString clientProfileId;
    QString peerProfileId;
    QString peerName;
    QString clientPrincipal;
    QString projectManagerName;
    QString laborCost;
    QString materialCost;
    QString paymentAmount;
    QString reimbursementAmount;
    QString establishDate;
    QString initialProjectAmount;
    QString entryDate;
    std::optional<QString> exitDate;
    std::optional<QString> contractFinalPaymentTime;
    QString projectStatus;
    QString approveStatus;
    QString attachmentUrl;
    QString finalReceivableAmount;
    QString totalCostAmount;
    QString profitAmount;
    QString invoiceStatus;
    QString receiptStatus;
    std::optional<QString> remark;

    // Throws FormatError "项目列表行缺少 projectId" when the trimmed id is empty.
    static DesktopProjectListRow fromJson(const Json &map);
    // The same from the texts of a row streamed from a list answer, under the keys of textKeys().
    static DesktopProjectListRow fromTexts(const JsonRowTexts &texts);
    static std::vector<std::string_view> textKeys();

    friend bool operator==(const DesktopProjectListRow &, const DesktopProjectListRow &) = default;
};

// The project shown in the list's detail dialog.
struct DesktopProjectDetail
{
    DesktopProjectListRow row;

    static DesktopProjectDetail fromJson(const Json &map);

    friend bool operator==(const DesktopProjectDetail &, const DesktopProjectDetail &) = default;
};

// One page of the project list.
struct DesktopProjectListResult
{
    QList<DesktopProjectListRow> rows;
    // Matching projects over all pages, never negative.
    qint64 total = 0;
};

// Which kind of company an av project names; a project names a customer or a peer, never both.
enum class AvProjectCompanyReferenceState
{
    customer,
    peer,
    conflicting,
    missing
};

// An av project as its edit form reads it: every key is type-checked, only the edited ones are kept.
struct AvProjectRecord
{
    QString projectId;
    std::optional<QString> clientProfileId;
    std::optional<QString> peerProfileId;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectName;
    std::optional<QString> clientName;
    std::optional<QString> clientPrincipal;
    std::optional<QString> peerName;
    std::optional<QString> projectManagerName;
    std::optional<QString> establishDate;
    std::optional<QString> entryDate;
    std::optional<QString> exitDate;
    std::optional<QString> contractFinalPaymentTime;
    std::optional<QString> initialProjectAmount;
    std::optional<QString> attachmentUrl;
    std::optional<QString> remark;

    // Throws FormatError "AV 项目 <key> 格式异常" for the first key of a wrong type, and
    // "AV 项目缺少 projectId" when the identity is absent or blank.
    static AvProjectRecord fromJson(const Json &map);

    AvProjectCompanyReferenceState companyReferenceState() const;

    friend bool operator==(const AvProjectRecord &, const AvProjectRecord &) = default;
};
