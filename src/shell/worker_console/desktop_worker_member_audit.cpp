#include "shell/worker_console/desktop_worker_member_audit.h"

namespace {

// Finds no member: there is no worker management to ask yet.
class DesktopWorkerMemberAuditStandIn final : public DesktopWorkerMemberAudit
{
public:
    using DesktopWorkerMemberAudit::DesktopWorkerMemberAudit;

    QCoro::Task<void> load() override { co_return; }
    bool hasMember(const QString &) const override { return false; }
};

DesktopWorkerMemberAudit::Factory &factory()
{
    static DesktopWorkerMemberAudit::Factory current;
    return current;
}

} // namespace

DesktopWorkerMemberAudit::DesktopWorkerMemberAudit(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopWorkerMemberAudit::~DesktopWorkerMemberAudit() = default;

DesktopWorkerMemberAudit *DesktopWorkerMemberAudit::create(DesktopShellState &state, const QString &memberId,
                                                           QObject *parent)
{
    // An empty factory tests false here; calling it would throw `std::bad_function_call`. A null
    // result falls through as well, so the caller gets an object either way.
    if (const Factory &custom = factory()) {
        if (DesktopWorkerMemberAudit *audit = custom(state, memberId, parent)) {
            return audit;
        }
    }
    return new DesktopWorkerMemberAuditStandIn(parent);
}

void DesktopWorkerMemberAudit::setFactory(Factory replacement)
{
    factory() = std::move(replacement);
}
