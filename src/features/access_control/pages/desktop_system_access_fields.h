#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/system_records/system_access_forms.h"
#include "features/system_records/system_tree_selection.h"
#include "kit/tree/desktop_tree_item.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class DesktopFormField;
class DesktopNumberStepper;
class DesktopTextInput;
class DesktopTree;
class QCheckBox;
class QLabel;
class QVBoxLayout;
template <typename T>
class DesktopOptionSelect;
template <typename T>
requires std::equality_comparable<T>
class DesktopMultiOptionSelect;

// The form fields the users and roles dialogs share: the status select and a multi-choice select over
// options, of which the disabled ones cannot be toggled.
DesktopFormField *createSystemStatusField(const QString &status,
                                          std::function<void(const QString &)> onChanged,
                                          QWidget *parent = nullptr);
DesktopFormField *createSystemChoiceField(const QString &label, const QList<SystemChoice> &options,
                                          const QStringList &selected,
                                          std::function<void(const QStringList &)> onChanged,
                                          QWidget *parent = nullptr);
// A department or menu tree as the kit tree's items, disabled nodes kept disabled.
QList<DesktopTreeItem> systemTreeItems(const QList<SystemTreeNode> &nodes);
// Sets the options and the chosen ids of a field made by createSystemChoiceField.
void setSystemChoiceFieldState(DesktopFormField *field, const QList<SystemChoice> &options,
                               const QStringList &selected);

// The body of the user editor: writes every edit straight into the editor's form. A department change
// empties the posts and reloads the department's posts; an older answer is ignored.
class DesktopSystemUserFields final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemUserFields)

public:
    using PostLoader = std::function<QCoro::Task<QList<SystemChoice>>(QString departmentId)>;

    DesktopSystemUserFields(std::shared_ptr<SystemUserEditor> editor, bool ownAccount,
                            std::function<void()> changed, PostLoader posts, QWidget *parent = nullptr);
    ~DesktopSystemUserFields() override;

    void changeDepartment(const QString &id);
    bool arePostsLoading() const { return m_postsLoad.isLoading(); }

private:
    static QCoro::Task<void> loadPosts(QPointer<DesktopSystemUserFields> self, QString id, quint64 stamp);
    void sync();

    std::shared_ptr<SystemUserEditor> m_editor;
    bool m_own;
    std::function<void()> m_changed;
    PostLoader m_loadPosts;
    QList<SystemChoice> m_posts;
    // The posts of the chosen department; its reply goes on to the posts.
    DesktopLatestLoad<QList<SystemChoice>> m_postsLoad;
    DesktopOptionSelect<QString> *m_department = nullptr;
    DesktopFormField *m_postsField = nullptr;
    DesktopFormField *m_rolesField = nullptr;
    QWidget *m_postsFailure = nullptr;
    QLabel *m_postsNote = nullptr;
};

// The body of the role editor: the role's fields with its menu tree, or in data-scope mode the
// scope with the department tree. The tree's submitted ids are written into the form after every change.
class DesktopSystemRoleFields final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemRoleFields)

public:
    DesktopSystemRoleFields(std::shared_ptr<SystemRoleEditor> editor, bool dataScope,
                            std::function<void()> changed, QWidget *parent = nullptr);
    ~DesktopSystemRoleFields() override;

    const SystemTreeSelection &selection() const { return m_tree; }
    void toggleAll();
    void setCascade(bool cascade);
    void toggleNode(const QString &id);

private:
    QWidget *buildTreeBlock(const QString &label);
    void publish();
    void changedByUser();

    std::shared_ptr<SystemRoleEditor> m_editor;
    bool m_dataScope;
    std::function<void()> m_changed;
    SystemTreeSelection m_tree;
    bool m_expanded = true;
    int m_revision = 0;
    QWidget *m_treeBlock = nullptr;
    DesktopTree *m_treeView = nullptr;
    QCheckBox *m_cascade = nullptr;
};
