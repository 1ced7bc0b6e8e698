#pragma once

#include "core/list/paged_list_controller.h"
#include "features/settlements/desktop_project_settlement_list_repository.h"

#include <QtCore/QDateTime>

#include <functional>
#include <memory>

// The state behind the settlement list page for the life of the signed-in workspace: the shared list
// state over the settlement routes of the domain, sorted ascending, descending, then unsorted on one
// column (the loaded detail dropped). A delete that failed once its request may have been sent still
// reads the page again, since its rows may be gone.
class DesktopProjectSettlementListController final
    : public PagedListController<DesktopProjectSettlementListRepository>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectSettlementListController)

public:
    using Clock = std::function<QDateTime()>;

    // Without a repository, the factory routes on the management client. The first query is the
    // current year of `now` at construction, unsorted; nothing loads until asked.
    explicit DesktopProjectSettlementListController(
        std::shared_ptr<DesktopProjectSettlementListRepository> repository = nullptr,
        Clock now = &QDateTime::currentDateTime, QObject *parent = nullptr);
    ~DesktopProjectSettlementListController() override;

protected:
    bool reloadsAfterFailedRemoval(const std::exception_ptr &failure) const override;
};
