#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_rows.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopFormFrame;
class DesktopMultiOptionSelectView;
class DesktopWorkerProfileController;
class QLabel;
class QVBoxLayout;

// "维护工人档案": the default work type, employment type, skill level, unit price and the projects
// a worker may clock in to, saved through the profile controller. It reads the controller's options,
// saving flag and action error on every change, turns read-only once the record or the right has
// gone, and pages the project choices itself (50 a page, the controller's first page standing in until
// its own first load). The discard question compares the values it opened with, the projects as sets.
class DesktopWorkerProfileEditDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerProfileEditDialog)

public:
    // The controller and the permission context outlive the dialog; `canEdit` is false once the
    // console is gone.
    DesktopWorkerProfileEditDialog(DesktopWorkerProfileController *controller, DesktopWorkerProfile profile,
                                   ManagementPermissionContext *permissions, std::function<bool()> canEdit,
                                   std::function<void()> onCancel, std::function<void()> onSaved,
                                   QWidget *parent = nullptr);
    ~DesktopWorkerProfileEditDialog() override;

    bool mayEdit() const;
    bool isReady() const;
    bool hasChanges() const;
    DesktopFormFrame *frame() const { return m_frame; }

    // The project choices as the multi-select offers them, and their labels.
    QStringList projectChoices() const;
    QString projectLabel(const QString &id) const;
    bool offersMoreProjects() const;
    const std::optional<QString> &projectError() const { return m_projectPage.error(); }
    bool isLoadingProjects() const { return m_projectPage.isLoading(); }

    // What a user does, for tests and tools.
    void chooseScope(const QString &scope);
    void setProjectIds(const QStringList &ids);
    void setPrice(const QString &text);
    void setWorkType(const QString &code);
    void searchProjects(const QString &keyword);
    void loadMoreProjects();
    void retryProjects();
    const QStringList &projectIds() const { return m_projectIds; }
    void submit();

    // Shows the dialog over `context` in a modal layer a click outside does not close; true once saved.
    static QCoro::Task<bool> openFor(QWidget *context, DesktopWorkerProfileController *controller,
                                     DesktopWorkerProfile profile, ManagementPermissionContext *permissions,
                                     std::function<bool()> canEdit);

private:
    void rebuild();
    // A value the user changed, shown again with the controls made anew.
    void change(QString &value, const QString &text);
    QWidget *buildForm();
    void loadProjects(bool fresh);
    QList<DesktopWorkerAuditProjectOption> shownProjects() const;
    static QCoro::Task<void> runProjects(QPointer<DesktopWorkerProfileEditDialog> self, quint64 stamp,
                                         bool fresh, QString keyword, int page);
    static QCoro::Task<void> runSave(QPointer<DesktopWorkerProfileEditDialog> self,
                                     DesktopWorkerProfileDraft draft);

    QPointer<DesktopWorkerProfileController> m_controller;
    DesktopWorkerProfile m_profile;
    QPointer<ManagementPermissionContext> m_permissions;
    std::function<bool()> m_canEdit;
    std::function<void()> m_onSaved;

    QString m_workType;
    QString m_employmentType;
    QString m_skillLevel;
    QString m_price;
    QString m_scope;
    QStringList m_projectIds;
    QString m_search;
    std::optional<QList<DesktopWorkerAuditProjectOption>> m_ownProjects;
    int m_lastPage = 0;
    QString m_lastKeyword;
    // The page of projects asked for, one at a time; a page read is merged into m_ownProjects.
    DesktopLatestLoad<QList<DesktopWorkerAuditProjectOption>> m_projectPage{
        [](const std::exception_ptr &) { return QStringLiteral("项目加载失败，请重试。"); }};
    bool m_lastFresh = true;
    bool m_hasMore = true;

    DesktopFormFrame *m_frame = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QString m_signature;
};
