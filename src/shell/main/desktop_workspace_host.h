#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopIdleHeapRelease;
class DesktopWorkspaceEditScope;
class QStackedLayout;

// Keeps the page of every open tab alive and shows only the active one. A page is made once per tab
// id and identity; a protected page stands in an edit scope bound to its own tab. The scroll positions
// of a closed tab are kept, so a tab reopened with the same id finds them again. Once closed pages
// are gone and the workspace is quiet, the heap they freed goes back to the system.
class DesktopWorkspaceHost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkspaceHost)

public:
    struct Update
    {
        QString activeId;
        // The workbench id, then the open tab ids in order.
        QStringList workspaceIds;
        // What the active page shows; another identity for the same id makes a fresh page.
        QString identity;
        // Makes the active page when it has none of that identity yet.
        std::function<QWidget *()> build;
        // Pushes the shell's current inputs to a page kept from before.
        std::function<void(QWidget *page)> refresh;
        bool protectedPage = false;
        std::function<void(const QString &id)> markDirty;
        std::function<void(const QString &id)> markSaved;
        std::function<void(const QString &id, bool busy)> setBusy;
    };

    explicit DesktopWorkspaceHost(QWidget *parent = nullptr);
    ~DesktopWorkspaceHost() override;

    void update(const Update &update);

    // The page kept for the tab id, or nullptr.
    QWidget *pageFor(const QString &id) const;
    // The container shown for the id (the page's parent, where its edit scope is attached).
    QWidget *containerFor(const QString &id) const;
    QStringList childIds() const;
    QString shownId() const;
    const DesktopIdleHeapRelease *heapRelease() const { return m_heapRelease; }

private:
    struct Child
    {
        QPointer<QWidget> container;
        QPointer<QWidget> page;
        QString identity;
        QPointer<DesktopWorkspaceEditScope> scope;
    };
    using Bucket = QHash<QString, int>;

    void remove(const QString &id);
    void saveBucket(const QString &id, QWidget *root);
    void restoreBucket(const QString &id);
    void bindScope(Child &child, const QString &id, const Update &update);

    QStackedLayout *m_stack;
    DesktopIdleHeapRelease *m_heapRelease;
    QHash<QString, Child> m_children;
    QHash<QString, Bucket> m_buckets;
    QStringList m_order;
};
