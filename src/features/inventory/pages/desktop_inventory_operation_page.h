#pragma once

#include "features/inventory/desktop_inventory_operation.h"
#include "features/inventory/desktop_inventory_operation_draft.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopFormField;
class DesktopFormFrame;
class DesktopInventoryOperationController;
class DesktopReadonlyInput;
class DesktopSelectInput;
class DesktopTextInput;

// What the stock entry or consumption form is given.
struct DesktopInventoryOperationPageOptions
{
    // The caller's; outlives the page.
    DesktopInventoryOperationController *controller = nullptr;
    DesktopInventoryOperationKind kind = DesktopInventoryOperationKind::entry;
    // Fixed when given (the stock row the user chose); else the user picks one.
    std::optional<DesktopInventoryMaterial> material;
    std::function<void()> onClose;
    std::function<void()> onSubmitted;
    bool asDialog = false;
};

// The stock entry or consumption form over the form frame: "物料快照" (the material, picked or fixed,
// and its unit) and "录入信息"/"消耗信息" (the operation, the quantity, the price and the total), the
// three checks in order as the error notice, one submit at a time, and the success notice.
class DesktopInventoryOperationPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventoryOperationPage)

public:
    explicit DesktopInventoryOperationPage(DesktopInventoryOperationPageOptions options,
                                           QWidget *parent = nullptr);
    ~DesktopInventoryOperationPage() override;

    const DesktopInventoryOperationDraft &draft() const { return m_draft; }
    DesktopFormFrame *frame() const { return m_frame; }
    bool isSubmitting() const;

    // What the primary button does.
    void submit();
    // Opens the material picker (only without a fixed material).
    void pickMaterial();

private:
    void build();
    void refresh();
    static QCoro::Task<void> runSubmit(QPointer<DesktopInventoryOperationPage> self,
                                       DesktopInventoryMaterial material, Decimal quantity);
    static QCoro::Task<void> runPick(QPointer<DesktopInventoryOperationPage> self);

    DesktopInventoryOperationPageOptions m_options;
    QPointer<DesktopInventoryOperationController> m_controller;
    DesktopInventoryOperationDraft m_draft;
    DesktopFormFrame *m_frame = nullptr;
    DesktopSelectInput *m_materialPicker = nullptr;
    DesktopReadonlyInput *m_materialName = nullptr;
    DesktopReadonlyInput *m_unit = nullptr;
    DesktopReadonlyInput *m_price = nullptr;
    DesktopReadonlyInput *m_total = nullptr;
    DesktopTextInput *m_quantity = nullptr;
    DesktopFormField *m_quantityField = nullptr;
    bool m_picking = false;
};

// The form in a modal form dialog (720 wide, "确定"): completes with true once a movement was
// submitted. Without a controller it makes a factory one and disposes it when the dialog has closed.
// A close request is ignored while a submit runs and asks "放弃库存录入？" or "放弃库存消耗？" first
// after a change.
QCoro::Task<bool> showDesktopInventoryOperationDialog(QWidget *context,
                                                      DesktopInventoryOperationController *controller,
                                                      bool isEntry,
                                                      std::optional<DesktopInventoryMaterial> material);

// The picker of the form's materials over the controller's search: at most 200, "暂无可用物料" without
// any, only "重新加载" after a failed read; none when cancelled.
QCoro::Task<std::optional<DesktopInventoryMaterial>>
showDesktopInventoryMaterialPicker(QWidget *context,
                                   QPointer<DesktopInventoryOperationController> controller);
