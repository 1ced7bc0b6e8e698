#pragma once

#include "core/async/desktop_shared_load.h"
#include "core/list/desktop_totalled_list_controller.h"
#include "features/payments/desktop_general_payment_list_repository.h"
#include "features/payments/desktop_payment_list_policy.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

// Instantiated once, in the controller's source.
extern template class DesktopListController<DesktopGeneralPaymentListRow, DesktopGeneralPaymentListQuery,
                                            Json>;
extern template class DesktopRepositoryListController<
    DesktopGeneralPaymentListRepository, DesktopGeneralPaymentListRow, DesktopGeneralPaymentListQuery, Json>;
extern template class DesktopTotalledListController<DesktopGeneralPaymentListRepository>;

// The state behind the general payment list page for the life of the signed-in workspace: the shared
// payment list state over the general payment reads of the domain (the factory repository unless the
// av one is given), newest first by "createTime", each column sorting ascending, descending, then not
// at all; and the fee type labels, loaded once for every caller until they loaded.
class DesktopGeneralPaymentListController final
    : public DesktopTotalledListController<DesktopGeneralPaymentListRepository>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopGeneralPaymentListController)

public:
    using DesktopTotalledListController::DesktopTotalledListController;

    // Empty until loaded; the old labels stay after a failed reload.
    const DesktopGeneralPaymentFeeTypeLabels &feeTypeLabels() const { return m_feeTypeLabels.value(); }
    bool feeTypeLabelsLoaded() const { return m_feeTypeLabels.isLoaded(); }
    bool isFeeTypeLabelsLoading() const { return m_feeTypeLabels.isLoading(); }
    const std::optional<QString> &feeTypeLabelsError() const { return m_feeTypeLabels.error(); }
    // The load already running when there is one (whatever `force` says); else a new one unless the
    // labels loaded once and `force` is not set. Never throws.
    QCoro::Task<void> loadFeeTypeLabels(bool force = false);

    void dispose() override;

protected:
    // The labels until they loaded once.
    QCoro::Task<void> loadBesidePage() override;

private:
    DesktopSharedLoad<DesktopGeneralPaymentFeeTypeLabels> m_feeTypeLabels;
};
