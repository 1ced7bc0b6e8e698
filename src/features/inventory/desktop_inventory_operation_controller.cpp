/*
 * Feeds the stock movement form: it filters the material options for the picker and sends the
 * chosen movement to the repository. The public calls hand a guarded pointer to the controller and
 * a shared repository to static coroutines, so work already started can finish after the
 * controller is destroyed. Both coroutines test the pointer again after their wait, before they
 * touch a member. The options are kept after a successful read, while the form state lets one
 * submit run at a time.
 */
#include "features/inventory/desktop_inventory_operation_controller.h"

#include "core/errors.h"

#include <exception>

DesktopInventoryOperationController::DesktopInventoryOperationController(
    std::shared_ptr<InventoryRepository> repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository) : std::make_shared<InventoryRepository>())
{}

DesktopInventoryOperationController::~DesktopInventoryOperationController() = default;

QCoro::Task<QList<DesktopInventoryMaterial>>
DesktopInventoryOperationController::loadMaterialPage(QString query)
{
    return loadMaterialPageFor(this, m_repository, std::move(query));
}

QCoro::Task<QList<DesktopInventoryMaterial>>
DesktopInventoryOperationController::loadMaterialPageFor(QPointer<DesktopInventoryOperationController> self,
                                                         std::shared_ptr<InventoryRepository> repository,
                                                         QString query)
{
    // Copied out of the controller, so the filtering below works on this frame's own list even if
    // the controller goes away. A null pointer counts as nothing held and leads to a read.
    std::optional<QList<InventoryMaterialOptionVo>> options = self ? self->m_options : std::nullopt;
    if (!options) {
        if (self) {
            self->m_loadingOptions = true;
        }
        // The failure is parked here so that the loading flag is cleared on both paths before the
        // exception goes on to the caller.
        std::exception_ptr failure;
        try {
            options = co_await repository->loadMaterialOptions();
        } catch (...) {
            failure = std::current_exception();
        }
        if (self) {
            self->m_loadingOptions = false;
            // A disposed controller keeps no options, but the caller still gets its matches from
            // this read.
            if (!failure && !self->isDisposed()) {
                self->m_options = options;
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    co_return matching(*options, query);
}

QList<DesktopInventoryMaterial>
DesktopInventoryOperationController::matching(const QList<InventoryMaterialOptionVo> &options,
                                              const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    QList<DesktopInventoryMaterial> materials;
    for (const InventoryMaterialOptionVo &option : options) {
        // Tested before the next option is converted: with 250 matching options the loop ends once
        // 200 are collected.
        if (materials.size() >= materialPageLimit) {
            break;
        }
        const DesktopInventoryMaterial material = DesktopInventoryMaterial::fromOption(option);
        // An empty query matches everything; " KG " becomes "kg" and finds a material whose unit
        // is "Kg".
        const bool matches = wanted.isEmpty() || material.materialName.toLower().contains(wanted) ||
                             material.materialTypeLabel.toLower().contains(wanted) ||
                             material.unitName.toLower().contains(wanted);
        if (matches) {
            materials.append(material);
        }
    }
    return materials;
}

// For 1.25 units at a price of 3.33 the total is 4.1625, not 4.16.
InventoryConsumeSubmitBo DesktopInventoryOperationController::bodyOf(const DesktopInventoryMaterial &material,
                                                                     DesktopInventoryOperationKind kind,
                                                                     const Decimal &quantity)
{
    InventoryConsumeSubmitBo body;
    body.materialId = material.materialId;
    body.materialName = material.materialName;
    body.unitName = material.unitName;
    body.operationType = DesktopInventoryOperationKinds::operationType(kind);
    body.quantity = quantity;
    body.unitPrice = material.standardPrice;
    // Exact, unrounded: the av save accepts only this product.
    body.totalAmount = quantity * material.standardPrice;
    return body;
}

QCoro::Task<DesktopInventoryOperationSubmitResult>
DesktopInventoryOperationController::submit(DesktopInventoryMaterial material,
                                            DesktopInventoryOperationKind kind, Decimal quantity)
{
    return submitFor(this, m_repository, bodyOf(material, kind, quantity));
}

QCoro::Task<DesktopInventoryOperationSubmitResult>
DesktopInventoryOperationController::submitFor(QPointer<DesktopInventoryOperationController> self,
                                               std::shared_ptr<InventoryRepository> repository,
                                               InventoryConsumeSubmitBo body)
{
    // Claimed before the first suspension, so a second press finds it running.
    if (!self || self->isDisposed() || !self->tryBeginFormSubmit()) {
        co_return DesktopInventoryOperationSubmitResult::refusedAsRepeated();
    }
    std::exception_ptr failure;
    try {
        co_await repository->submit(std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // The movement has been sent by now, so the answer is a success even when the controller
        // is gone; the pointer matters just for the form state.
        if (self) {
            self->completeFormSubmit();
        }
        co_return DesktopInventoryOperationSubmitResult::succeeded();
    }
    const QString text = failureListText(failure);
    if (self) {
        self->failFormSubmit(failure, text);
    }
    co_return DesktopInventoryOperationSubmitResult::failed(text);
}
