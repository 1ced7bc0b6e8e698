#pragma once

#include "core/profile/profile_vo.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "features/projects/project_selector.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class AvMaterialIssueForm;

// The av form's project source: its checked project options.
class AvMaterialIssueProjects final : public ProjectOptionSource
{
public:
    explicit AvMaterialIssueProjects(std::weak_ptr<AvMaterialIssueForm> form);

    QCoro::Task<QList<ProjectVo>> listProjectOptions(QString keyword = {}) const override;

private:
    std::weak_ptr<AvMaterialIssueForm> m_form;
};

// The av form's applicant: the profile read through the form, so under its right; the nickname, or the
// user name when that is empty, as the name. A failed read changes nothing and is not kept.
class AvMaterialIssueProfileLoader final : public WarehouseProfileLoader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvMaterialIssueProfileLoader)

public:
    explicit AvMaterialIssueProfileLoader(std::weak_ptr<AvMaterialIssueForm> form, QObject *parent = nullptr);
    ~AvMaterialIssueProfileLoader() override;

    QCoro::Task<void> loadUserProfile() override;
    QString applicantName() const override;
    QString departmentName() const override;

    const std::optional<ProfileVo> &profile() const { return m_profile; }

private:
    static QCoro::Task<void> fetch(QPointer<AvMaterialIssueProfileLoader> self,
                                   std::shared_ptr<AvMaterialIssueForm> form);

    std::weak_ptr<AvMaterialIssueForm> m_form;
    std::optional<ProfileVo> m_profile;
};
