#pragma once

#include "core/change_notifier.h"
#include "core/dict/dict_option_vo.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "core/forms/field_errors.h"
#include "core/profile/profile_vo.h"
#include "features/payments/desktop_payment_form.h"
#include "features/payments/erp_project_payment_bo.h"
#include "features/payments/project_payment_controller.h"
#include "features/payments/supplier_vo.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

struct DesktopProjectPaymentProject
{
    QString projectId;
    QString projectNo;
    QString projectName;
    QString clientName;
    QString clientPrincipal;
    QString projectManagerId;
    QString projectManagerName;

    static DesktopProjectPaymentProject fromRoot(const ProjectVo &project);
    friend bool operator==(const DesktopProjectPaymentProject &,
                           const DesktopProjectPaymentProject &) = default;
};

struct DesktopProjectPaymentDraft
{
    ErpProjectPaymentBo body;
};

using DesktopProjectPaymentEditData = DesktopPaymentEditData<DesktopProjectPaymentDraft>;
// What the chosen method asks of the form: the shared rules of its kind.
using DesktopProjectPaymentMethodPolicy = PaymentMethodFormPolicy;

// The form's current values a draft is built from.
struct DesktopProjectPaymentFormValues : DesktopPaymentFormValues
{
    std::optional<DesktopProjectPaymentProject> project;
    std::optional<DesktopPaymentOption> paymentStage;
    std::optional<DesktopPaymentOption> department;
    // None when no date was chosen; the save then asks for one.
    std::optional<QDateTime> submitDate;
    // The draft being edited; none for a new payment.
    std::optional<DesktopProjectPaymentDraft> editing;
};

// The fields the save checks speak of.
enum class DesktopProjectPaymentField
{
    project,
    amount,
    paymentMethod,
    paymentStage,
    supplier,
    payee,
    invoiceStatus,
    invoice,
    remark,
    attachments
};

using DesktopProjectPaymentProfileLoader = std::function<QCoro::Task<ProfileVo>()>;

struct DesktopProjectPaymentControllerOptions : DesktopPaymentControllerOptions
{
    DesktopPaymentSetting remarkOptional;
    // Without one: the profile route on the management client.
    DesktopProjectPaymentProfileLoader loadProfile;
};

extern template class DesktopPaymentFormControllerOf<ProjectPaymentController, DesktopProjectPaymentDraft,
                                                     DesktopProjectPaymentControllerOptions>;

// The project payment form page's controller: desktop values over the shared controller, the
// domain's attachment and remark settings, the draft rules and the submit outcomes as texts.
class DesktopProjectPaymentController final
    : public DesktopPaymentFormControllerOf<ProjectPaymentController, DesktopProjectPaymentDraft,
                                            DesktopProjectPaymentControllerOptions>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPaymentController)

public:
    using Values = DesktopProjectPaymentFormValues;

    static inline const QString submitDateRequiredMessage = QStringLiteral("请选择提交日期");
    static inline const QString submitFailedMessage = QStringLiteral("提交项目付款失败");

    // Takes the delegate over (a new factory one when none is given) and disposes it with itself.
    explicit DesktopProjectPaymentController(ProjectPaymentController *delegate = nullptr,
                                             DesktopProjectPaymentControllerOptions options = {},
                                             QObject *parent = nullptr);
    ~DesktopProjectPaymentController() override;

    // Attachments and a remark are required unless their setting answers true.
    bool requiresAttachments() const { return !settingHolds(m_options.attachmentOptional); }
    bool requiresRemark() const { return !settingHolds(m_options.remarkOptional); }

    QList<DesktopPaymentOption> paymentTypes() const
    {
        return mirrorsOf<DesktopPaymentOption>(m_delegate->paymentTypeOptions());
    }
    QList<DesktopPaymentOption> departments() const
    {
        return mirrorsOf<DesktopPaymentOption>(m_delegate->deptOptions());
    }

    QCoro::Task<void> loadPaymentMethods() { return m_delegate->loadPaymentMethodOptions(); }
    QCoro::Task<void> loadPaymentTypes() { return m_delegate->loadPaymentTypeOptions(); }
    QCoro::Task<void> loadInvoiceTypes() { return m_delegate->loadInvoiceTypeOptions(); }
    QCoro::Task<void> loadTaxRates() { return m_delegate->loadTaxRateOptions(); }
    QCoro::Task<void> loadDepartments() { return m_delegate->loadDeptOptions(); }
    QCoro::Task<void> loadSuppliers() { return m_delegate->loadSupplierOptions(); }
    // The form's lists at once: departments, methods, stages, invoice types and tax rates. A list that
    // fails stays empty, and the form offers what loaded.
    QCoro::Task<void> loadFormOptions();
    QCoro::Task<QList<DesktopProjectPaymentProject>> searchProjects(QString keyword);

    // The user's department among the loaded departments (loading them first): by id, else by a name
    // that exactly one option carries as label or path label; none on any failure.
    QCoro::Task<std::optional<DesktopPaymentOption>> loadDefaultDepartment();
    DesktopProjectPaymentDraft buildDraft(const DesktopProjectPaymentFormValues &values) const;
    // The first failing save check under the field it concerns, in the form's order; empty when the
    // values and the attachments may be saved.
    FieldErrors<DesktopProjectPaymentField>
    validation(const DesktopProjectPaymentFormValues &values,
               const QList<DesktopPaymentAttachment> &attachments) const;
    // What a new payment starts from where it has nothing yet: bank transfer, an advance, invoice not
    // issued, a normal invoice (none when not needed) without tax rate, each where listed.
    void presetValues(DesktopProjectPaymentFormValues &values) const;
    // A stored payment's values: each code as its listed option, the department by its name, the
    // supplier only when the record names one, and no date when the stored one could not be read (the
    // form asks for one instead of offering "now").
    DesktopProjectPaymentFormValues editValues(const DesktopProjectPaymentEditData &data) const;
    // The listed department of the name (by path label or label), else one of its own by the name;
    // none for a blank name.
    std::optional<DesktopPaymentOption> departmentOption(const std::optional<QString> &name) const;
    // The method taken with what follows from it: without a supplier unless it needs one, a full
    // payment when it needs a supplier or shows the derived full payment, else an advance when no
    // stage was chosen.
    void takeMethod(DesktopProjectPaymentFormValues &values, const DesktopPaymentOption &method) const;

protected:
    // The date, then the attachments.
    std::optional<QString> refusalOf(const DesktopProjectPaymentDraft &draft,
                                     const QList<DesktopPaymentAttachment> &attachments) const override;
};
