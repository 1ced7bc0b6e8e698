#pragma once

#include "features/user_picker/selectable_user.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopDataTable;
class DesktopLoadingMask;
class DesktopModalDialog;
class DesktopModalRoute;
class DesktopStateView;
class DesktopTablePagination;
class DesktopTextInput;
class DesktopUserSelectionController;
class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The content of the user picker: departments on the left, filters, the users table and its pages on
// the right. In single mode the controller holds the choice; in multiple mode the dialog keeps the
// chosen users across pages, departments and searches.
class DesktopUserSelectionDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopUserSelectionDialog)

public:
    DesktopUserSelectionDialog(bool multiple, const QList<SelectableUser> &initialUsers,
                               DesktopUserSelectionController *controller, DesktopModalRoute *route,
                               QWidget *parent = nullptr);
    ~DesktopUserSelectionDialog() override;

    DesktopModalDialog *modalDialog() const { return m_dialog; }
    QList<SelectableUser> chosenUsers() const;
    bool canConfirm() const;

private:
    void refresh();
    void refreshDepartments();
    void addDepartments(const QList<UserSelectionDepartment> &departments, int depth, const QString &search);
    void toggleUser(const QString &userId);
    void togglePage(bool checked);
    void runSearch();
    void runReset();
    void confirm();

    bool m_multiple;
    QPointer<DesktopUserSelectionController> m_controller;
    QPointer<DesktopModalRoute> m_route;
    QList<QPair<QString, SelectableUser>> m_chosen;
    QSet<QString> m_collapsed;
    DesktopModalDialog *m_dialog;
    DesktopTextInput *m_departmentSearch;
    QWidget *m_departmentBox;
    QVBoxLayout *m_departmentLayout;
    DesktopStateView *m_departmentState;
    DesktopTextInput *m_userNameFilter;
    DesktopTextInput *m_phoneFilter;
    QCheckBox *m_pageCheck = nullptr;
    QLabel *m_chosenCount = nullptr;
    QWidget *m_clearChosen = nullptr;
    DesktopDataTable *m_table;
    DesktopLoadingMask *m_mask;
    DesktopStateView *m_usersError;
    DesktopTablePagination *m_pagination;
};

using DesktopUserSelectionControllerFactory =
    std::function<DesktopUserSelectionController *(std::optional<SelectableUser> initialSelection)>;

// Single mode: the chosen user, or none when cancelled. The controller the factory makes is
// disposed after the dialog closed.
QCoro::Task<std::optional<SelectableUser>>
showDesktopUserSelectionDialog(QWidget *context, DesktopUserSelectionControllerFactory factory,
                               std::optional<SelectableUser> current);

// Multiple mode: the chosen users in the order first chosen, or none when cancelled.
QCoro::Task<std::optional<QList<SelectableUser>>>
showDesktopUsersSelectionDialog(QWidget *context, QList<SelectableUser> chosen);
