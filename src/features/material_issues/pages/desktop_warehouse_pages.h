#pragma once

#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/pages/desktop_warehouse_form_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

// Without a controller or a factory a page makes one over the factory routes.
struct DesktopWarehouseOutPageOptions final : DesktopFormPageOptions<DesktopWarehouseOutController>
{
};
struct DesktopWarehouseInPageOptions final : DesktopFormPageOptions<DesktopWarehouseInController>
{
};

// What a direction's page adds to the shared form: its own controller (the caller's, or one it made
// and disposes) and that controller's option loads. A direction is a definition of the form: its spec
// and its line source.
template <typename Controller>
class DesktopWarehouseDirectionPage : public DesktopWarehouseFormPage
{
public:
    Controller *controller() const { return m_direction; }
    bool ownsController() const { return m_ownsDirection; }

protected:
    DesktopWarehouseDirectionPage(DesktopWarehouseFormSpec spec,
                                  const DesktopFormPageOptions<Controller> &options, QWidget *parent)
        : DesktopWarehouseFormPage(std::move(spec), commonOf(options), controllerOf(options), parent)
        , m_ownsDirection(ownsFormController())
        , m_direction(qobject_cast<Controller *>(formController()))
    {}

    QCoro::Task<void> initializeController() override
    {
        if (!m_direction) {
            return []() -> QCoro::Task<void> { co_return; }();
        }
        return m_direction->initialize();
    }

    bool m_ownsDirection = false;
    QPointer<Controller> m_direction;
};

// The outbound (issue) application form: a new application, an edit or a resubmission on a workspace
// tab, or the content of the modal dialog. The rows come from the material options with a quantity
// each; every save runs the stock preview first (the controller's).
class DesktopWarehouseOutPage final : public DesktopWarehouseDirectionPage<DesktopWarehouseOutController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseOutPage)

public:
    explicit DesktopWarehouseOutPage(DesktopWarehouseOutPageOptions options, QWidget *parent = nullptr);
    ~DesktopWarehouseOutPage() override;

protected:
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
};

// The inbound (return) application form, in the same places. The rows come from the chosen project's
// returnable materials; a quantity may not exceed what is still returnable.
class DesktopWarehouseInPage final : public DesktopWarehouseDirectionPage<DesktopWarehouseInController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarehouseInPage)

public:
    explicit DesktopWarehouseInPage(DesktopWarehouseInPageOptions options, QWidget *parent = nullptr);
    ~DesktopWarehouseInPage() override;

protected:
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
};
