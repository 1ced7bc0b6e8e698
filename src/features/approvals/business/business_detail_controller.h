#pragma once

#include "core/change_notifier.h"
#include "core/state/app_load_state.h"
#include "features/approvals/business/app_business_type.h"
#include "features/approvals/business/business_detail_presentation.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

using BusinessDetailLoader =
    std::function<QCoro::Task<BusinessDetailPresentation>(QString businessId, AppBusinessType businessType)>;

// The state of one business detail load. Only the latest load publishes: an older one, or one
// running when reset() was called, ends without changing the state, while its caller still gets
// its presentation or failure.
class BusinessDetailController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessDetailController)

public:
    explicit BusinessDetailController(BusinessDetailLoader loader, QObject *parent = nullptr);
    ~BusinessDetailController() override;

    const AppLoadState<BusinessDetailPresentation> &state() const { return m_state; }

    // Sets loading (dropping any presentation shown) at once, then content or error when this is
    // still the latest load. Returns the presentation or rethrows the failure in every case.
    QCoro::Task<BusinessDetailPresentation> load(QString businessId, AppBusinessType businessType);
    // Back to initial; a running load publishes nothing.
    void reset();

private:
    static QCoro::Task<BusinessDetailPresentation> run(QPointer<BusinessDetailController> self,
                                                       BusinessDetailLoader loader, QString businessId,
                                                       AppBusinessType businessType, quint64 requestId);
    bool isCurrent(quint64 requestId) const;
    void publish(AppLoadState<BusinessDetailPresentation> state);

    BusinessDetailLoader m_loader;
    AppLoadState<BusinessDetailPresentation> m_state;
    quint64 m_requestId = 0;
};
