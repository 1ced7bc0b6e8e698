#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "features/av/av_form_transport.h"
#include "features/material_issues/material_issue_bo.h"
#include "features/material_issues/material_option_vo.h"
#include "features/material_issues/material_returnable_item_vo.h"
#include "features/material_issues/material_stock_preview_item_vo.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class AvMaterialIssueProfileLoader;
class AvMaterialIssueProjects;
class AvMaterialIssueRepository;
class WarehouseInController;

// Asked with the preview rows an outbound application leaves below their safety stock; true goes on.
using AvSafetyStockConfirmation = std::function<QCoro::Task<bool>(QList<MaterialStockPreviewItemVo> rows)>;

// The av gateway of one opened material issue form, creating one application or editing one stored
// application: bound to the scope it was opened in, the scope and the create or edit right checked
// before and after every request (after a save only the scope), every reply checked strictly and the
// av save body built here. Its refusals are StateErrors with the form's texts, malformed payloads
// FormatErrors. Made with `create`; the repository, the form controller over it and the applicant's
// profile loader are made on first use and live as long as the form.
class AvMaterialIssueForm final : public AvFormTransport,
                                  public std::enable_shared_from_this<AvMaterialIssueForm>
{
    struct Passkey
    {
    };

public:
    static inline const QString savePath = QStringLiteral("/av/production/material-issue/save");
    static inline const QString previewPath = QStringLiteral("/av/production/material-issue/stock-preview");
    static inline const QString scopeChangedText = QStringLiteral("登录状态已变化，请重新进入出入库申请");

    // Throws ArgumentError "需要 AV 管理会话" unless the scope is of the av domain and the requester
    // serves the management realm. Without an edit id the form creates an application (the create
    // check guards it), with one it edits that application (the edit check guards it).
    static std::shared_ptr<AvMaterialIssueForm>
    create(RightCheck canCreate, RightCheck canEdit, std::shared_ptr<AvFormRequester> requester,
           AvSafetyStockConfirmation confirmSafetyStock, std::optional<QString> editId,
           ManagementDomainScope scope, SessionRegistry &registry);
    AvMaterialIssueForm(Passkey, AvFormTransportSession session, std::shared_ptr<bool> disposed,
                        RightCheck canCreate, RightCheck canEdit,
                        AvSafetyStockConfirmation confirmSafetyStock, std::optional<QString> editId);
    ~AvMaterialIssueForm() override;
    AvMaterialIssueForm(const AvMaterialIssueForm &) = delete;
    AvMaterialIssueForm &operator=(const AvMaterialIssueForm &) = delete;

    const std::optional<QString> &editId() const { return m_editId; }
    bool isDisposed() const { return *m_disposed; }
    const AvSafetyStockConfirmation &safetyStockConfirmation() const { return m_confirmSafetyStock; }

    std::shared_ptr<AvMaterialIssueRepository> repository();
    std::shared_ptr<AvMaterialIssueProjects> projectSource();
    // Over the repository and the project source; belongs to the form.
    WarehouseInController &controller();
    // Belongs to the form.
    AvMaterialIssueProfileLoader &user();

    // The first 50 selectable projects (a non-blank keyword sent trimmed); ids checked, a repeated one
    // refused ("项目选项重复").
    QCoro::Task<QList<ProjectVo>> projects(QString keyword = {}) const;
    // Every enabled material, read 200 to a page until a page holds fewer: ids checked and never
    // repeated ("物料分页重复，请重新加载"), prices and safety stock numbers of 0 or more, each still
    // enabled ("物料启用状态已变化，请重新加载").
    QCoro::Task<QList<MaterialOptionVo>> materials() const;
    // The project's returnable materials (its id checked before anything is sent): ids checked and
    // unrepeated ("可退物料重复"), quantities and prices numbers of 0 or more.
    QCoro::Task<QList<MaterialReturnableItemVo>> returnable(QString projectId) const;
    // The save body of the form's body: the body checked against the form's mode and, when given, the
    // stored application (a detail object), then its JSON with the states the av service takes and each
    // line's quantity and unit price as JSON numbers and its total as their product rounded half away
    // from zero to two places.
    Json command(const MaterialIssueBo &bo, const std::optional<Json> &original = std::nullopt) const;
    // The stored application of the edit id, checked to be still editable ("单据身份或状态已变化，无法编辑").
    QCoro::Task<Json> loadEditable(QString issueId) const;

    // Every later guarded operation fails with scopeChangedText; the form controller and the profile
    // loader are disposed too.
    void dispose();

    // A value whose text is one or more ASCII digits, else FormatError "表单数据缺少有效身份".
    static QString id(const Json &value);
    static QString id(const QString &text);
    // A value whose text is a decimal number of 0 or more (above 0 when `positive`), else FormatError
    // "物料数量或金额无效，请重新加载"; a missing value fails.
    static Decimal number(const Json &value, bool positive = false);
    // A list of objects, else FormatError "表单数据格式异常，请重新加载".
    static QList<Json> rows(const Json &value);

private:
    static QCoro::Task<QList<ProjectVo>> readProjects(std::shared_ptr<const AvMaterialIssueForm> form,
                                                      QString keyword);
    static QCoro::Task<QList<MaterialOptionVo>>
    readMaterials(std::shared_ptr<const AvMaterialIssueForm> form);
    static QCoro::Task<QList<MaterialReturnableItemVo>>
    readReturnable(std::shared_ptr<const AvMaterialIssueForm> form, QString projectId);
    static QCoro::Task<Json> readEditable(std::shared_ptr<const AvMaterialIssueForm> form, QString issueId);

    std::shared_ptr<bool> m_disposed;
    AvSafetyStockConfirmation m_confirmSafetyStock;
    std::optional<QString> m_editId;
    std::shared_ptr<AvMaterialIssueRepository> m_repository;
    std::shared_ptr<AvMaterialIssueProjects> m_projects;
    std::unique_ptr<WarehouseInController> m_controller;
    std::unique_ptr<AvMaterialIssueProfileLoader> m_user;
};
