#pragma once

#include "core/session/management_domain_scope.h"
#include "features/messages/work_notice_repository.h"

#include <QtCore/QSet>

#include <functional>
#include <memory>

class ApiClient;
class SessionRegistry;

// The av domain's warnings ("av_warning" system messages), bound to one av management session: the
// session and the user's rights are checked before and after every request, answers are read
// strictly, and only the messages of the latest page may be read or deleted. Useless once the scope
// changes; never rebound.
class AvWarningNoticeRepository final : public WorkNoticeRepository
{
public:
    using Check = std::function<bool()>;
    struct State;

    // Throws ArgumentError "AV 预警需要 AV 管理会话" unless the scope is of the av domain and the
    // client (the management realm's by default) serves the management realm.
    static std::shared_ptr<AvWarningNoticeRepository> scoped(Check canDelete, Check canRead,
                                                             ManagementDomainScope scope,
                                                             SessionRegistry &registry,
                                                             ApiClient *client = nullptr);
    ~AvWarningNoticeRepository() override;

    // The query's source type is ignored: always "av_warning".
    QCoro::Task<WorkNoticePageResult> systemMessagePage(SystemMessagePageQuery query) const override;
    QCoro::Task<void> readSystemMessage(QString id) const override;
    QCoro::Task<void> readAllSystemMessages() const override;
    QCoro::Task<qint64> warningUnreadCount() const override;
    QCoro::Task<void> deleteWarning(QString id) const;

    // The registry's scope is still the bound one and reading is allowed.
    bool readable() const;
    // Readable, and deleting is allowed.
    bool mayDelete() const;
    // The ids of the latest page read.
    QSet<QString> visibleIds() const;

private:
    explicit AvWarningNoticeRepository(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
