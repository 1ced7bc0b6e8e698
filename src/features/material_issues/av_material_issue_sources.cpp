/*
 * Supplies the form's project options and applicant details through the form itself, held weakly
 * so that neither source keeps it alive. They treat a missing form differently:
 * listProjectOptions() answers with a refused task, while loadUserProfile() completes without
 * error or change. A profile that was read and parsed is stored and announced to the listeners,
 * and applicantName() and departmentName() answer from it, with empty text until then.
 */
#include "features/material_issues/av_material_issue_sources.h"

#include "core/async/completed_task.h"
#include "features/material_issues/av_material_issue_form.h"

AvMaterialIssueProjects::AvMaterialIssueProjects(std::weak_ptr<AvMaterialIssueForm> form)
    : ProjectOptionSource(ApiOperations{})
    , m_form(std::move(form))
{}

QCoro::Task<QList<ProjectVo>> AvMaterialIssueProjects::listProjectOptions(QString keyword) const
{
    const std::shared_ptr<AvMaterialIssueForm> form = m_form.lock();
    if (!form) {
        return refusedTask<QList<ProjectVo>>(AvMaterialIssueForm::scopeChangedText);
    }
    return form->projects(std::move(keyword));
}

AvMaterialIssueProfileLoader::AvMaterialIssueProfileLoader(std::weak_ptr<AvMaterialIssueForm> form,
                                                           QObject *parent)
    : WarehouseProfileLoader(parent)
    , m_form(std::move(form))
{}

AvMaterialIssueProfileLoader::~AvMaterialIssueProfileLoader() = default;

QCoro::Task<void> AvMaterialIssueProfileLoader::loadUserProfile()
{
    return fetch(this, m_form.lock());
}

// The loader is a QObject that can be destroyed during the read. The QPointer then turns null,
// which is why self is tested again after the await.
QCoro::Task<void> AvMaterialIssueProfileLoader::fetch(QPointer<AvMaterialIssueProfileLoader> self,
                                                      std::shared_ptr<AvMaterialIssueForm> form)
{
    if (!form || !self || self->isDisposed()) {
        co_return;
    }
    Json data;
    bool read = true;
    try {
        data = co_await form->get(QStringLiteral("/system/user/profile"));
    } catch (...) {
        read = false;
    }
    if (!read || !self || self->isDisposed() || !data.is_object()) {
        co_return;
    }
    std::optional<ProfileVo> profile;
    try {
        profile = ProfileVo::fromJson(data);
    } catch (...) {
        profile.reset();
    }
    if (profile) {
        self->m_profile = std::move(profile);
        self->notifyListeners();
    }
}

QString AvMaterialIssueProfileLoader::applicantName() const
{
    return m_profile && m_profile->user ? m_profile->user->displayName() : QString();
}

QString AvMaterialIssueProfileLoader::departmentName() const
{
    return m_profile && m_profile->user ? m_profile->user->deptName.value_or(QString()) : QString();
}
