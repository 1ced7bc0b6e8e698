#pragma once

#include "core/async/shared_result.h"
#include "core/change_notifier.h"
#include "features/messages/work_notice_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class DesktopMessageController;

// The two unread numbers behind the shell's message badge: the work notices' count from the message
// controller's summary and the warnings' count read from the domain's warning repository; tells the
// shell's poll whether new warnings arrived since the last reading.
class DesktopMessageUnreadController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMessageUnreadController)

public:
    // The av shell passes its warning notice repository; without one the factory warnings are read.
    explicit DesktopMessageUnreadController(DesktopMessageController *messages,
                                            std::shared_ptr<const WorkNoticeRepository> repository = nullptr,
                                            QObject *parent = nullptr);
    ~DesktopMessageUnreadController() override;

    qint64 workUnread() const { return m_workUnread; }
    qint64 warningUnread() const { return m_warningUnread; }
    qint64 totalCount() const { return m_workUnread + m_warningUnread; }
    bool hasWarningAccess() const { return m_warningAccess; }
    // A warning reading runs; a refresh meanwhile shares its answer.
    bool isReadingWarning() const { return m_inFlight.has_value(); }

    // Whether the warning notifications may be entered. A change forgets the warning count at once
    // (and the reading in flight); gaining access reads it again.
    void setWarningAccess(bool allowed);
    // True when a count was read before and the new one is larger. Overlapping calls share one
    // reading; `afterRead` forces a new one, whose answer wins over the older. Never throws.
    QCoro::Task<bool> refreshWarning(bool afterRead = false);

    void dispose() override;

private:
    void workChanged();
    QCoro::Task<void> runReading(quint64 generation, SharedResult<bool> result);
    QCoro::Task<bool> loadWarning(quint64 generation);

    QPointer<DesktopMessageController> m_messages;
    std::shared_ptr<const WorkNoticeRepository> m_repository;
    qint64 m_workUnread = 0;
    qint64 m_warningUnread = 0;
    bool m_warningAccess = false;
    quint64 m_generation = 0;
    std::optional<SharedResult<bool>> m_inFlight;
    // A count was read since access was last granted.
    bool m_warningLoaded = false;
};
