#pragma once

#include "features/payments/av_payment_edit_snapshot.h"
#include "features/payments/project_payment_gateway.h"

#include <QtCore/QHash>

#include <functional>
#include <memory>
#include <optional>

class AvProjectFormTransport;

// The av gateway of the project payment form. Before anything is written it checks the payment
// against what it loaded itself (projects, suppliers, dictionaries, departments) and, for an edit,
// against the stored record of the last edit load. Every refusal is a StateError with the form's text.
class AvProjectPaymentFormRepository final : public ProjectPaymentGateway
{
public:
    // The settings answer whether attachments and the remark may be left out.
    using Setting = std::function<bool()>;

    AvProjectPaymentFormRepository(std::shared_ptr<AvProjectFormTransport> transport,
                                   Setting attachmentsOptional, Setting remarkOptional);

    // The first 50 selectable projects whose name holds the trimmed keyword; the page arguments
    // are not used.
    QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int pageNum, int pageSize) override;
    // Every enabled supplier; the arguments are not used.
    QCoro::Task<QList<SupplierVo>> loadSuppliers(QString keyword, int pageNum, int pageSize) override;
    // The four payment dictionaries only: StateError "未登记的付款字典" for any other.
    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override;
    QCoro::Task<QList<DictOptionVo>> loadDepartments() override;
    QCoro::Task<void> submit(ErpProjectPaymentBo payment) override;
    QCoro::Task<void> update(ErpProjectPaymentBo payment) override;
    QCoro::Task<ErpProjectPaymentBo> loadForEdit(QString paymentId) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;
    // StateError "请通过共享附件上传入口操作": the desktop controller uploads through the transport.
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;

    // The keys of a project payment snapshot.
    static const QStringList &snapshotKeys();

private:
    // Shared with running calls, which may outlive the repository.
    struct State
    {
        std::shared_ptr<AvProjectFormTransport> transport;
        Setting attachmentsOptional;
        Setting remarkOptional;
        std::optional<AvPaymentEditSnapshot> snapshot;
        QHash<QString, ProjectVo> projects;
        QHash<QString, SupplierVo> suppliers;
        QHash<QString, QList<DictOptionVo>> dictionaries;
        QList<DictOptionVo> departments;
    };

    static QCoro::Task<QList<ProjectVo>> runLoadProjects(std::shared_ptr<State> state, QString keyword);
    static QCoro::Task<QList<SupplierVo>> runLoadSuppliers(std::shared_ptr<State> state);
    static QCoro::Task<QList<DictOptionVo>> runLoadDict(std::shared_ptr<State> state, QString dictType);
    static QCoro::Task<QList<DictOptionVo>> runLoadDepartments(std::shared_ptr<State> state);
    static QCoro::Task<ErpProjectPaymentBo> runLoadForEdit(std::shared_ptr<State> state, QString paymentId);
    static QCoro::Task<void> save(std::shared_ptr<State> state, ErpProjectPaymentBo payment, bool updating);

    std::shared_ptr<State> m_state;
};
