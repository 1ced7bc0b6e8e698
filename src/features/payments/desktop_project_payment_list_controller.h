#pragma once

#include "features/payments/desktop_payment_list_controller.h"
#include "features/payments/desktop_payment_list_policy.h"
#include "features/payments/desktop_project_payment_list_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

using DesktopProjectPaymentListPolicy = DesktopPaymentListPolicy;

using DesktopProjectPaymentListControllerBase =
    DesktopPaymentListController<DesktopProjectPaymentListRepository, DesktopProjectPaymentListRow,
                                 DesktopProjectPaymentListQuery, DesktopProjectPaymentAttachment>;

// The state behind the project payment list page for the life of the signed-in workspace: the shared
// payment list state over the project payment reads of the domain (the factory repository unless the
// av one is given), newest submit date first, each column sorting ascending, descending, then not at
// all. Deletes go to the repository's API: the factory list API, or the av API's delete of a list.
class DesktopProjectPaymentListController final : public DesktopProjectPaymentListControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectPaymentListController)

public:
    using Clock = std::function<QDateTime()>;

    // The first query is the current year of `now` at construction; nothing loads until asked.
    explicit DesktopProjectPaymentListController(
        std::shared_ptr<DesktopProjectPaymentListRepository> repository = nullptr,
        Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopProjectPaymentListController() override;

    // "projectNameSnapshot", "projectManagerNameSnapshot", "payeeName", "submitDate", "paymentAmount",
    // "approveStatus".
    static const QStringList &sortableColumns();

protected:
    QString idOf(const DesktopProjectPaymentListRow &row) const override;
    DesktopProjectPaymentListQuery initialQuery() const override;

private:
    Clock m_now;
};
