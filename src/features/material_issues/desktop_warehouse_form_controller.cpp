/*
 * Wraps a warehouse form controller and a profile loader into the one object a desktop form
 * listens to. Reads go straight to these two, and a change in either is announced again by the
 * wrapper. Submit and update run the subclass's save and turn its outcome into a result with a
 * message, while updateForResubmit returns the bare save so that its failure reaches the caller.
 */
#include "features/material_issues/desktop_warehouse_form_controller.h"

#include "core/forms/shown_records.h"

#include "features/material_issues/warehouse_in_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"

namespace {

QList<DesktopWarehouseProject> desktopProjectsOf(const QList<ProjectVo> &projects)
{
    return mirrorsOf<DesktopWarehouseProject>(projects);
}

// A free coroutine that gets the delegate as a guarded pointer by value: its frame holds no
// reference to the wrapper, which may be destroyed while the page loads.
QCoro::Task<QList<DesktopWarehouseProject>> searchDesktopProjects(QPointer<WarehouseInController> delegate,
                                                                  QString keyword)
{
    if (!delegate) {
        co_return QList<DesktopWarehouseProject>();
    }
    const QList<ProjectVo> projects = co_await delegate->loadProjectPage(std::move(keyword));
    co_return desktopProjectsOf(projects);
}

} // namespace

// Whatever is not given is created with the wrapper as its QObject parent and is deleted with it.
// m_ownsUser records where the loader came from, because dispose treats a given one differently.
DesktopWarehouseFormController::DesktopWarehouseFormController(Texts texts, WarehouseInController *delegate,
                                                               WarehouseProfileLoader *userController,
                                                               bool preserveEmptyApplicant, QObject *parent)
    : ChangeNotifier(parent)
    , m_texts(std::move(texts))
    , m_delegate(delegate ? delegate : new WarehouseInController({}, {}, {}, this))
    , m_user(userController ? userController : new UserWarehouseProfileLoader(nullptr, nullptr, this))
    , m_ownsUser(userController == nullptr)
    , m_preserveEmptyApplicant(preserveEmptyApplicant)
{
    // With `this` as the context object, Qt drops both connections when the wrapper is destroyed.
    connect(m_delegate, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
    connect(m_user, &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

DesktopWarehouseFormController::~DesktopWarehouseFormController() = default;

WarehouseInController &DesktopWarehouseFormController::delegate() const
{
    return *m_delegate;
}

WarehouseProfileLoader &DesktopWarehouseFormController::userController() const
{
    return *m_user;
}

QList<DesktopWarehouseProject> DesktopWarehouseFormController::projects() const
{
    return desktopProjectsOf(m_delegate->projectOptions());
}

QCoro::Task<QList<DesktopWarehouseProject>> DesktopWarehouseFormController::loadProjectPage(QString keyword)
{
    return searchDesktopProjects(m_delegate, std::move(keyword));
}

QCoro::Task<MaterialIssueBo> DesktopWarehouseFormController::loadForEdit(QString issueId)
{
    return m_delegate->loadForEdit(std::move(issueId), m_texts.operationType);
}

const std::optional<QString> &DesktopWarehouseFormController::projectError() const
{
    return m_delegate->projectError();
}

QString DesktopWarehouseFormController::applicantName() const
{
    // The guarded pointer turns null once the loader is destroyed; the name is then empty.
    return m_user ? m_user->applicantName() : QString();
}

QString DesktopWarehouseFormController::departmentName() const
{
    return m_user ? m_user->departmentName() : QString();
}

std::optional<QString> DesktopWarehouseFormController::errorMessage() const
{
    return m_delegate->errorMessage();
}

bool DesktopWarehouseFormController::isSubmitting() const
{
    return m_delegate->isSubmitting();
}

WarehouseApplicant DesktopWarehouseFormController::applicant() const
{
    return WarehouseApplicant{applicantName(), departmentName()};
}

DesktopWarehouseDraft
DesktopWarehouseFormController::draftOf(MaterialIssueBo body,
                                        const std::optional<MaterialIssueBo> &original) const
{
    // Only an edit has an original; the body of a new application is passed on as it came.
    if (original) {
        body = body.preserveEditIdentity(*original, m_preserveEmptyApplicant);
    }
    return DesktopWarehouseDraft{std::move(body)};
}

QCoro::Task<DesktopWarehouseSubmitResult> DesktopWarehouseFormController::submit(DesktopWarehouseDraft draft)
{
    // The failure text is copied into resultOf's frame, so it can still be read if the wrapper is
    // gone when the save ends.
    return resultOf(this, submitNew(std::move(draft.body)), m_texts.submitFailure);
}

QCoro::Task<DesktopWarehouseSubmitResult> DesktopWarehouseFormController::update(DesktopWarehouseDraft draft)
{
    // submitEdit's task yields no value, so it is adapted to the bool that resultOf awaits.
    return resultOf(this, BusinessFormStateMixin::answered(submitEdit(std::move(draft.body))),
                    m_texts.updateFailure);
}

QCoro::Task<void> DesktopWarehouseFormController::updateForResubmit(DesktopWarehouseDraft draft)
{
    return submitEdit(std::move(draft.body));
}

// Static, with the wrapper as a guarded pointer, because the form may be closed during the save.
// After the await it relies on its own parameters alone.
QCoro::Task<DesktopWarehouseSubmitResult>
DesktopWarehouseFormController::resultOf(QPointer<DesktopWarehouseFormController> self,
                                         QCoro::Task<bool> saving, QString failure)
{
    const bool saved = co_await std::move(saving);
    if (saved) {
        co_return DesktopWarehouseSubmitResult{true, QString()};
    }
    // Read only after the save has ended, and only if wrapper and delegate both still exist.
    // Otherwise, or when the delegate has no message, the wrapper's failure text is used.
    const std::optional<QString> message =
        self && self->m_delegate ? self->m_delegate->errorMessage() : std::nullopt;
    co_return DesktopWarehouseSubmitResult{false, message.value_or(failure)};
}

void DesktopWarehouseFormController::dispose()
{
    releaseChangeNotifier(this, m_delegate);
    if (m_user) {
        // Disconnected before it is disposed, so nothing it announces on the way out reaches the
        // wrapper's listeners. A given loader is merely disconnected and stays usable for its
        // owner.
        disconnect(m_user, nullptr, this, nullptr);
        if (m_ownsUser) {
            m_user->dispose();
        }
    }
    // The base comes last, once the loader can no longer trigger notifyListeners on a disposed
    // notifier.
    ChangeNotifier::dispose();
}
