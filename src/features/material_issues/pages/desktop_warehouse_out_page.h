#pragma once

#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/pages/desktop_warehouse_form_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

// Without a controller or a factory the page makes one over the factory routes.
struct DesktopWarehouseOutPageOptions final : DesktopFormPageOptions<DesktopWarehouseOutController>
{
};

// The outbound (issue) application form: a new application, an edit or a resubmission on a workspace
// tab, or the content of the modal dialog. The rows come from the material options with a quantity
// each; every save runs the stock preview first (the controller's).
class DesktopWarehouseOutPage final : public DesktopWarehouseFormPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseOutPage)

public:
    explicit DesktopWarehouseOutPage(DesktopWarehouseOutPageOptions options, QWidget *parent = nullptr);
    ~DesktopWarehouseOutPage() override;

    DesktopWarehouseOutController *controller() const { return m_out; }
    bool ownsController() const { return m_ownsOut; }

protected:
    QCoro::Task<void> initializeController() override;
    bool isLoadingLines() const override;
    std::optional<QString> linesError() const override;
    QCoro::Task<void> pickMaterials() override;
    DesktopWarehouseFormChecks checks() const override;
    DesktopWarehouseDraft draft() const override;
    DesktopWarehouseFormRow lineOf(const MaterialIssueItemBo &item) const override;
    QString loadFailureText(std::exception_ptr failure) const override;

private:
    static QCoro::Task<void> runPicker(QPointer<DesktopWarehouseOutPage> self);
    DesktopOutboundMaterial materialOf(const DesktopWarehouseFormRow &row) const;

    bool m_ownsOut = false;
    QPointer<DesktopWarehouseOutController> m_out;
};
