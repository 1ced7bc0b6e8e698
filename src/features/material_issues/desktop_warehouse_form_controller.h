#pragma once

#include "core/change_notifier.h"
#include "features/material_issues/desktop_warehouse_records.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

class WarehouseInController;
class WarehouseProfileLoader;

// What the inbound and outbound form wrappers share: the delegate form controller, the applicant's
// profile, the projects, the edit load of the wrapper's kind and the saves reported as results. Every
// change of the delegate or the profile is told to the wrapper's listeners.
class DesktopWarehouseFormController : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseFormController)

public:
    ~DesktopWarehouseFormController() override;

    // Defined with the controllers' own headers, so this one stays light for its includers.
    WarehouseInController &delegate() const;
    WarehouseProfileLoader &userController() const;
    bool preserveEmptyApplicant() const { return m_preserveEmptyApplicant; }

    QList<DesktopWarehouseProject> projects() const;
    QCoro::Task<QList<DesktopWarehouseProject>> loadProjectPage(QString keyword);
    // The stored application of the wrapper's kind; refused for the other kind.
    QCoro::Task<MaterialIssueBo> loadForEdit(QString issueId);

    const std::optional<QString> &projectError() const;
    QString applicantName() const;
    QString departmentName() const;
    std::optional<QString> errorMessage() const;
    bool isSubmitting() const;

    // Never throw: success, or the failed submit's message, else the wrapper's own failure text.
    QCoro::Task<DesktopWarehouseSubmitResult> submit(DesktopWarehouseDraft draft);
    QCoro::Task<DesktopWarehouseSubmitResult> update(DesktopWarehouseDraft draft);
    // The save step a resubmission runs: failures are passed on.
    QCoro::Task<void> updateForResubmit(DesktopWarehouseDraft draft);

    // Stops listening, disposes the delegate (also one that was given) and the profile loader only when
    // the wrapper made it.
    void dispose() override;

protected:
    struct Texts
    {
        // "inbound" or "outbound".
        QString operationType;
        QString submitFailure;
        QString updateFailure;
    };

    // Without a delegate: a factory WarehouseInController; without a profile loader: one over a
    // UserController of its own. A delegate or loader given outlives the wrapper.
    DesktopWarehouseFormController(Texts texts, WarehouseInController *delegate,
                                   WarehouseProfileLoader *userController, bool preserveEmptyApplicant,
                                   QObject *parent);

    // The body with the stored application's identity when editing.
    DesktopWarehouseDraft draftOf(MaterialIssueBo body, const std::optional<MaterialIssueBo> &original) const;
    WarehouseApplicant applicant() const;

    // The delegate's save of a new application and of an edit, of the wrapper's kind.
    virtual QCoro::Task<bool> submitNew(MaterialIssueBo body) = 0;
    virtual QCoro::Task<void> submitEdit(MaterialIssueBo body) = 0;

private:
    static QCoro::Task<DesktopWarehouseSubmitResult> resultOf(QPointer<DesktopWarehouseFormController> self,
                                                              QCoro::Task<bool> saving, QString failure);

    Texts m_texts;
    QPointer<WarehouseInController> m_delegate;
    QPointer<WarehouseProfileLoader> m_user;
    bool m_ownsUser = false;
    bool m_preserveEmptyApplicant = false;
};
