#pragma once

#include "core/json.h"
#include "features/material_issues/material_issue_repository.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class AvMaterialIssueForm;

// The av form's repository: every operation goes through the form, none reaches the factory routes.
// It keeps the stored application as loaded for edit (a deep copy, never refreshed) and the pending
// preview: the body that last passed the stock preview, the only one an outbound save sends, consumed
// by every save attempt.
class AvMaterialIssueRepository final : public MaterialIssueRepository,
                                        public std::enable_shared_from_this<AvMaterialIssueRepository>
{
public:
    explicit AvMaterialIssueRepository(std::weak_ptr<AvMaterialIssueForm> form);
    ~AvMaterialIssueRepository() override;

    QCoro::Task<MaterialIssueBo> loadForEdit(QString issueId) override;
    QCoro::Task<QList<MaterialOptionVo>> listMaterialOptions() override;
    QCoro::Task<QList<MaterialReturnableItemVo>> listReturnableItems(QString projectId) override;
    // Outbound only: the body checked, the materials read again and compared with the lines, the
    // service's verdict checked row by row; rows without enough stock are answered as failures, rows
    // below the safety stock asked about once, and only then the body kept as the pending preview.
    QCoro::Task<StockPreviewResult> previewStock(MaterialIssueBo bo) override;
    // Inbound: the returnable balance and prices checked again; outbound: the pending preview sent.
    QCoro::Task<void> submit(MaterialIssueBo bo) override;
    // As submit, after the stored application was read again and found unchanged.
    QCoro::Task<void> update(MaterialIssueBo bo) override;

    const std::optional<Json> &storedApplication() const { return m_stored; }
    bool hasPendingPreview() const { return m_pending.has_value(); }

private:
    struct PendingPreview
    {
        QString text;
        Json body;
    };

    std::shared_ptr<AvMaterialIssueForm> form() const;
    std::optional<PendingPreview> takePending();

    static QCoro::Task<MaterialIssueBo> readForEdit(std::shared_ptr<AvMaterialIssueRepository> self,
                                                    std::shared_ptr<AvMaterialIssueForm> form,
                                                    QString issueId);
    static QCoro::Task<StockPreviewResult> preview(std::shared_ptr<AvMaterialIssueRepository> self,
                                                   std::shared_ptr<AvMaterialIssueForm> form,
                                                   MaterialIssueBo bo);
    static QCoro::Task<void> saveNew(std::shared_ptr<AvMaterialIssueForm> form, MaterialIssueBo bo,
                                     std::optional<PendingPreview> pending);
    static QCoro::Task<void> saveEdit(std::shared_ptr<AvMaterialIssueForm> form, MaterialIssueBo bo,
                                      std::optional<Json> stored, std::optional<PendingPreview> pending);
    static QCoro::Task<void> verifyInbound(std::shared_ptr<AvMaterialIssueForm> form, MaterialIssueBo bo,
                                           std::optional<Json> original);

    std::weak_ptr<AvMaterialIssueForm> m_form;
    std::optional<PendingPreview> m_pending;
    std::optional<Json> m_stored;
};
