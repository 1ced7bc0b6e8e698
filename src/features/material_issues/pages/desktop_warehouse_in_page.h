#pragma once

#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/pages/desktop_warehouse_form_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

// Without a controller or a factory the page makes one over the factory routes.
struct DesktopWarehouseInPageOptions final : DesktopFormPageOptions<DesktopWarehouseInController>
{
};

// The inbound (return) application form: a new application, an edit or a resubmission on a workspace
// tab, or the content of the modal dialog. The rows come from the chosen project's returnable
// materials; a quantity may not exceed what is still returnable.
class DesktopWarehouseInPage final : public DesktopWarehouseFormPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseInPage)

public:
    explicit DesktopWarehouseInPage(DesktopWarehouseInPageOptions options, QWidget *parent = nullptr);
    ~DesktopWarehouseInPage() override;

    DesktopWarehouseInController *controller() const { return m_in; }
    bool ownsController() const { return m_ownsIn; }

protected:
    QCoro::Task<void> initializeController() override;
    bool isLoadingLines() const override;
    std::optional<QString> linesError() const override;
    QCoro::Task<void> pickMaterials() override;
    DesktopWarehouseFormChecks checks() const override;
    DesktopWarehouseDraft draft() const override;
    DesktopWarehouseFormRow lineOf(const MaterialIssueItemBo &item) const override;
    QCoro::Task<std::optional<QString>> beforeFill(MaterialIssueBo stored) override;
    QString loadFailureText(std::exception_ptr failure) const override;
    QCoro::Task<void> projectChosen(DesktopWarehouseProject project) override;

private:
    static QCoro::Task<void> runPicker(QPointer<DesktopWarehouseInPage> self);
    static QCoro::Task<void> loadProjectLines(QPointer<DesktopWarehouseInPage> self,
                                              DesktopWarehouseProject project);
    static QCoro::Task<std::optional<QString>> loadStoredLines(QPointer<DesktopWarehouseInPage> self,
                                                               QString projectId);
    DesktopReturnableMaterial materialOf(const DesktopWarehouseFormRow &row) const;

    bool m_ownsIn = false;
    QPointer<DesktopWarehouseInController> m_in;
};
