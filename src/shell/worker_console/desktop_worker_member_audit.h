#pragma once

#include "core/change_notifier.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>

class DesktopShellState;

// The member audit of one worker, as a work notice opens it: the members filtered by that member's
// id and the audit's options. Worker management installs the factory of its audit; a shell it makes
// none for (or every shell, before it is installed) gets the stand-in made by `create`, which finds no
// member, so a notice leads back to the message centre.
class DesktopWorkerMemberAudit : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerMemberAudit)

public:
    // Null keeps the stand-in.
    using Factory = std::function<DesktopWorkerMemberAudit *(DesktopShellState &state,
                                                             const QString &memberId, QObject *parent)>;

    explicit DesktopWorkerMemberAudit(QObject *parent = nullptr);
    ~DesktopWorkerMemberAudit() override;

    // Loads the first page of members (20, filtered by the member id) and the options together.
    virtual QCoro::Task<void> load() = 0;
    // Whether the loaded members hold this member.
    virtual bool hasMember(const QString &memberId) const = 0;

    // The audit of a member; the stand-in unless worker management installed its factory.
    static DesktopWorkerMemberAudit *create(DesktopShellState &state, const QString &memberId,
                                            QObject *parent);
    // Replaces the factory; an empty one restores the stand-in.
    static void setFactory(Factory factory);
};
