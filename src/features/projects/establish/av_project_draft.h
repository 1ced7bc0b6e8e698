#pragma once

#include "core/forms/field_errors.h"
#include "core/json.h"
#include "features/projects/desktop_project_record.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <exception>
#include <optional>

enum class AvProjectCompanyKind
{
    customer,
    peer
};

// "customer" or "peer", as company options carry it in their "companyType".
QString avProjectCompanyKindName(AvProjectCompanyKind kind);

enum class AvProjectCompanyEditIntent
{
    keep,
    replace,
    clear
};

// The company a stored project names in one branch.
struct AvProjectCompanyReference
{
    std::optional<QString> id;
    std::optional<QString> name;

    static AvProjectCompanyReference fromProject(const AvProjectRecord &record, AvProjectCompanyKind kind);

    friend bool operator==(const AvProjectCompanyReference &, const AvProjectCompanyReference &) = default;
};

// One selectable company of a branch.
struct AvProjectCompanyOption
{
    AvProjectCompanyKind kind = AvProjectCompanyKind::customer;
    QString profileId;
    std::optional<QString> customerShortName;
    std::optional<QString> companyType;
    std::optional<QString> status;

    // FormatError "AV 公司选项主键格式异常", "AV 公司选项主键缺失" or "AV 公司选项文本格式异常".
    static AvProjectCompanyOption fromJson(AvProjectCompanyKind kind, const Json &map);
    // The option names another kind than the list it came from, or is not enabled.
    bool contradictsSource() const;

    friend bool operator==(const AvProjectCompanyOption &, const AvProjectCompanyOption &) = default;
};

// The state of one branch of the draft.
struct AvProjectCompanyEdit
{
    AvProjectCompanyKind kind = AvProjectCompanyKind::customer;
    AvProjectCompanyEditIntent intent = AvProjectCompanyEditIntent::keep;
    std::optional<AvProjectCompanyReference> reference;
    // Present exactly when the intent is replace.
    std::optional<AvProjectCompanyOption> option;

    std::optional<QString> selectedId() const;
    std::optional<QString> selectedName() const;
    bool hasUnresolvedIdentity() const;
    AvProjectCompanyEdit cleared() const;

    friend bool operator==(const AvProjectCompanyEdit &, const AvProjectCompanyEdit &) = default;
};

struct AvProjectDraftFields
{
    std::optional<QString> projectName;
    std::optional<QString> projectManagerId;
    std::optional<QString> projectManagerName;
    std::optional<QString> clientPrincipal;
    std::optional<QString> establishDate;
    std::optional<QString> entryDate;
    std::optional<QString> exitDate;
    std::optional<QString> contractFinalPaymentTime;
    std::optional<QString> initialProjectAmount;
    std::optional<QString> attachmentUrl;
    std::optional<QString> remark;

    static AvProjectDraftFields fromProject(const AvProjectRecord &record);

    friend bool operator==(const AvProjectDraftFields &, const AvProjectDraftFields &) = default;
};

// The av form's values on their way to a save: the counterparty is a customer or a peer company,
// kept in two branches so that leaving one clears it explicitly.
class AvProjectDraft final
{
public:
    // The empty draft: no project, no fields, no kind, both branches kept without reference.
    AvProjectDraft();

    static AvProjectDraft fromProject(const AvProjectRecord &record);

    const std::optional<AvProjectRecord> &project() const { return m_project; }
    const AvProjectDraftFields &fields() const { return m_fields; }
    const std::optional<AvProjectCompanyKind> &kind() const { return m_kind; }
    const AvProjectCompanyEdit &customer() const { return m_customer; }
    const AvProjectCompanyEdit &peer() const { return m_peer; }

    bool hasUnresolvedIdentity() const;
    bool hasConflictingReferences() const;

    AvProjectDraft withFields(AvProjectDraftFields fields) const;
    AvProjectDraft changeParty(std::optional<AvProjectCompanyKind> kind) const;
    // ArgumentError "请先选择对应的 AV 立项对象分支" or "AV 立项公司选项与当前分支或来源不一致".
    AvProjectDraft selectCompany(const AvProjectCompanyOption &option) const;

private:
    std::optional<AvProjectRecord> m_project;
    AvProjectDraftFields m_fields;
    std::optional<AvProjectCompanyKind> m_kind;
    AvProjectCompanyEdit m_customer;
    AvProjectCompanyEdit m_peer;
};

enum class AvProjectField
{
    projectName,
    company,
    clientPrincipal,
    projectManager,
    establishDate,
    entryDate,
    exitDate,
    contractFinalPaymentTime,
    initialProjectAmount,
    attachment
};

using AvProjectDraftValidation = FieldErrors<AvProjectField>;

// A command built from an invalid draft.
class AvProjectCommandValidationException final : public std::exception
{
public:
    explicit AvProjectCommandValidationException(AvProjectDraftValidation validation);

    const AvProjectDraftValidation &validation() const { return m_validation; }
    // The first message, or "AV 立项字段校验失败".
    QString message() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    AvProjectDraftValidation m_validation;
    QByteArray m_what;
};

namespace AvProjectDraftValidator {
AvProjectDraftValidation validate(const AvProjectDraft &draft, bool attachmentOptional);
// Present, untrimmed-equal to its trimmed form, and free of blanks, ",", ":", "/" and "\".
bool isIdentity(const std::optional<QString> &text);
// YYYY-MM-DD HH:MM:SS naming a real local date-time.
bool isStrictDateTime(const std::optional<QString> &text);
} // namespace AvProjectDraftValidator

class AvProjectCreateCommand final
{
public:
    // ArgumentError "已有项目草稿不能作为新建命令提交" for a draft of a stored project;
    // AvProjectCommandValidationException for an invalid one.
    AvProjectCreateCommand(const AvProjectDraft &draft, bool attachmentOptional);

    const Json &payload() const { return m_payload; }
    Json toWebPayload() const { return m_payload; }

private:
    Json m_payload;
};

class AvProjectUpdateCommand final
{
public:
    // ArgumentError "修改项目必须与请求读取的原项目一致" before any validation.
    static AvProjectUpdateCommand fromDraft(const AvProjectDraft &draft, bool attachmentOptional,
                                            const QString &projectId);

    const QString &projectId() const { return m_projectId; }
    const Json &payload() const { return m_payload; }
    // "projectId" first, then the payload.
    Json toWebPayload() const;

private:
    AvProjectUpdateCommand(QString projectId, Json payload);

    QString m_projectId;
    Json m_payload;
};
