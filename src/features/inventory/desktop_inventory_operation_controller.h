#pragma once

#include "core/change_notifier.h"
#include "core/state/form_submit_state.h"
#include "features/inventory/desktop_inventory_operation.h"
#include "features/inventory/inventory_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

// The stock entry and consumption form's data: the material options, read once and kept for the
// controller's life, and the submit of one movement at a time (the form state's running submit is the
// only guard, so a double press sends one request). Whoever creates it disposes it.
class DesktopInventoryOperationController final : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInventoryOperationController)

public:
    static constexpr int materialPageLimit = 200;

    // A factory-domain repository when none is given; in the av domain the adapter's.
    explicit DesktopInventoryOperationController(std::shared_ptr<InventoryRepository> repository = nullptr,
                                                 QObject *parent = nullptr);
    ~DesktopInventoryOperationController() override;

    const std::shared_ptr<InventoryRepository> &repository() const { return m_repository; }
    // None until a read succeeded.
    const std::optional<QList<InventoryMaterialOptionVo>> &materialOptions() const { return m_options; }
    // While the options are read; told to no listener.
    bool isLoadingOptions() const { return m_loadingOptions; }
    bool isSubmitting() const { return isFormSubmitting(); }

    // The materials whose name, type label or unit contains the trimmed query (any letter case), in
    // the options' order, at most 200; the options are read first while none are held, and a failed
    // read is thrown (the next call reads again).
    QCoro::Task<QList<DesktopInventoryMaterial>> loadMaterialPage(QString query);
    // Sends the movement: the quantity at the material's price, the total their exact product. Never
    // throws: a failure comes back with its text form; a submit while one runs, or after dispose, is
    // refused at once ("请勿重复提交").
    QCoro::Task<DesktopInventoryOperationSubmitResult>
    submit(DesktopInventoryMaterial material, DesktopInventoryOperationKind kind, Decimal quantity);

    // The body a submit sends.
    static InventoryConsumeSubmitBo bodyOf(const DesktopInventoryMaterial &material,
                                           DesktopInventoryOperationKind kind, const Decimal &quantity);
    // The materials of the options that match the query, at most 200.
    static QList<DesktopInventoryMaterial> matching(const QList<InventoryMaterialOptionVo> &options,
                                                    const QString &query);

protected:
    void notifyFormStateListeners() override { notifyListeners(); }

private:
    static QCoro::Task<QList<DesktopInventoryMaterial>>
    loadMaterialPageFor(QPointer<DesktopInventoryOperationController> self,
                        std::shared_ptr<InventoryRepository> repository, QString query);
    static QCoro::Task<DesktopInventoryOperationSubmitResult>
    submitFor(QPointer<DesktopInventoryOperationController> self,
              std::shared_ptr<InventoryRepository> repository, InventoryConsumeSubmitBo body);

    std::shared_ptr<InventoryRepository> m_repository;
    std::optional<QList<InventoryMaterialOptionVo>> m_options;
    bool m_loadingOptions = false;
};
