#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AvProjectManagementRepositories;
class DesktopProjectListController;
struct DesktopProjectListPageInputs;
struct DesktopProjectManagementReadPolicy;
class DesktopShellState;
class DesktopWorkspaceContextController;
class QWidget;

// The project area's objects in one shell: the av adapter of the project-management lists, the
// project list with its page context, and the openers and completion of the establishment form.
class DesktopProjectsShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectsShellFeature)

public:
    explicit DesktopProjectsShellFeature(DesktopShellState &state);

    // Registers the module and the pages of the project list and the establishment form.
    static void registerModule();

    // Null in a factory shell.
    AvProjectManagementRepositories *avProjects() const { return m_avProjects.get(); }
    // The av project-management adapter of the shell that the features over it read through; null
    // in a factory shell and while the shell holds no projects feature.
    static AvProjectManagementRepositories *avProjectsOf(DesktopShellState &state);
    // The same adapter, for calls that may outlive this shell.
    const std::shared_ptr<AvProjectManagementRepositories> &sharedAvProjects() const { return m_avProjects; }
    DesktopProjectListController *projectList() const { return m_projectList; }
    DesktopWorkspaceContextController *projectListContext() const { return m_projectListContext; }
    bool isEstablishDialogOpen() const;
    // The av constant in an av shell, the factory constant otherwise; the same object each time.
    const DesktopProjectManagementReadPolicy &readPolicy() const;
    // What the list page is given now: the rights are read at each call, the openers bound to this
    // shell; `anchor` is the widget the dialogs open over.
    DesktopProjectListPageInputs listPageInputs(QWidget *anchor) const;

    // The list's create action: a dialog in both domains, guarded so a double click opens one.
    void openProjectEstablishForm(QWidget *context);
    // The list's edit action: an edit tab in the factory domain, a dialog in the av domain.
    void openProjectEstablishEdit(QWidget *context, const QString &projectId);
    // Completes the form of the given tab (the tab the form was opened in).
    void completeProjectEstablishSubmission(const QString &formTabId);

    QCoro::Task<bool> runEstablishDialog(QWidget *context, std::optional<QString> projectId);

private:
    bool attachmentOptional() const;

    std::shared_ptr<AvProjectManagementRepositories> m_avProjects;
    DesktopProjectListController *m_projectList = nullptr;
    DesktopWorkspaceContextController *m_projectListContext = nullptr;
};
