#include "shell/main/desktop_workspace_host.h"

#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/main/desktop_idle_heap_release.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// A scroll area's place in its page: the chain of object names and child positions from the page,
// stable for pages built the same way.
QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList parts;
    for (const QObject *node = widget; node && node != root; node = node->parent()) {
        const QObject *parent = node->parent();
        const qsizetype index = parent ? parent->children().indexOf(const_cast<QObject *>(node)) : 0;
        parts.prepend(node->objectName() + QLatin1Char('#') + QString::number(index));
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

DesktopWorkspaceHost::DesktopWorkspaceHost(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_heapRelease(new DesktopIdleHeapRelease(this))
{
    setObjectName(QStringLiteral("desktop-workspace-host"));
    m_stack->setContentsMargins(0, 0, 0, 0);
}

DesktopWorkspaceHost::~DesktopWorkspaceHost() = default;

void DesktopWorkspaceHost::update(const Update &update)
{
    for (const QString &id : QStringList(m_order)) {
        if (!update.workspaceIds.contains(id)) {
            remove(id);
        }
    }
    auto found = m_children.find(update.activeId);
    if (found != m_children.end() && (found->identity != update.identity || !found->page)) {
        remove(update.activeId);
        found = m_children.end();
    }
    if (found == m_children.end()) {
        Child child;
        child.identity = update.identity;
        child.container = new QWidget;
        child.container->setObjectName(QStringLiteral("desktop-workspace-page-") + update.activeId);
        auto *layout = new QVBoxLayout(child.container);
        layout->setContentsMargins(0, 0, 0, 0);
        child.page = update.build ? update.build() : new QWidget;
        layout->addWidget(child.page);
        m_stack->addWidget(child.container);
        found = m_children.insert(update.activeId, child);
        m_order.append(update.activeId);
        restoreBucket(update.activeId);
    } else if (update.refresh && found->page) {
        update.refresh(found->page);
    }
    bindScope(*found, update.activeId, update);

    // Workspace order decides which child is shown when the active id has none.
    QString shown;
    for (const QString &id : update.workspaceIds) {
        if (m_children.contains(id)) {
            if (shown.isEmpty() || id == update.activeId) {
                shown = id;
            }
        }
    }
    if (!shown.isEmpty()) {
        m_stack->setCurrentWidget(m_children.value(shown).container);
    }
}

void DesktopWorkspaceHost::bindScope(Child &child, const QString &id, const Update &update)
{
    if (!update.protectedPage) {
        if (child.scope) {
            child.scope->setCallbacks({}, {}, {});
        }
        return;
    }
    // Bound to the tab's own id, so a page keeps reporting for its tab while another is active.
    auto markDirty = update.markDirty;
    auto markSaved = update.markSaved;
    auto setBusy = update.setBusy;
    DesktopWorkspaceEditScope::Action onChanged = [markDirty, id] {
        if (markDirty) {
            markDirty(id);
        }
    };
    DesktopWorkspaceEditScope::Action onSaved = [markSaved, id] {
        if (markSaved) {
            markSaved(id);
        }
    };
    DesktopWorkspaceEditScope::BusyAction onBusy = [setBusy, id](bool busy) {
        if (setBusy) {
            setBusy(id, busy);
        }
    };
    if (child.scope) {
        child.scope->setCallbacks(std::move(onChanged), std::move(onSaved), std::move(onBusy));
    } else {
        child.scope = new DesktopWorkspaceEditScope(child.container, std::move(onChanged), std::move(onSaved),
                                                    std::move(onBusy));
    }
}

void DesktopWorkspaceHost::remove(const QString &id)
{
    const Child child = m_children.take(id);
    m_order.removeAll(id);
    if (!child.container) {
        return;
    }
    saveBucket(id, child.container);
    m_stack->removeWidget(child.container);
    child.container->hide();
    child.container->deleteLater();
    m_heapRelease->schedule();
}

void DesktopWorkspaceHost::saveBucket(const QString &id, QWidget *root)
{
    // Only the positions away from the start: a page built again starts there, and the keys of every
    // unscrolled area of every closed page would stay scattered through the heap the page freed.
    Bucket bucket;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        const int vertical = area->verticalScrollBar()->value();
        const int horizontal = area->horizontalScrollBar()->value();
        if (vertical == 0 && horizontal == 0) {
            continue;
        }
        const QString path = pathOf(area, root);
        if (vertical != 0) {
            bucket.insert(path + QStringLiteral("|v"), vertical);
        }
        if (horizontal != 0) {
            bucket.insert(path + QStringLiteral("|h"), horizontal);
        }
    }
    if (bucket.isEmpty()) {
        m_buckets.remove(id);
    } else {
        m_buckets.insert(id, bucket);
    }
}

void DesktopWorkspaceHost::restoreBucket(const QString &id)
{
    const auto bucket = m_buckets.constFind(id);
    if (bucket == m_buckets.constEnd()) {
        return;
    }
    QPointer<QWidget> container = m_children.value(id).container;
    const Bucket saved = *bucket;
    // After the first layout, when the scroll ranges are known.
    QTimer::singleShot(0, this, [container, saved] {
        if (!container) {
            return;
        }
        for (QAbstractScrollArea *area : container->findChildren<QAbstractScrollArea *>()) {
            const QString path = pathOf(area, container);
            if (saved.contains(path + QStringLiteral("|v"))) {
                area->verticalScrollBar()->setValue(saved.value(path + QStringLiteral("|v")));
            }
            if (saved.contains(path + QStringLiteral("|h"))) {
                area->horizontalScrollBar()->setValue(saved.value(path + QStringLiteral("|h")));
            }
        }
    });
}

QWidget *DesktopWorkspaceHost::pageFor(const QString &id) const
{
    return m_children.value(id).page;
}

QWidget *DesktopWorkspaceHost::containerFor(const QString &id) const
{
    return m_children.value(id).container;
}

QStringList DesktopWorkspaceHost::childIds() const
{
    return m_order;
}

QString DesktopWorkspaceHost::shownId() const
{
    QWidget *current = m_stack->currentWidget();
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        if (it->container == current) {
            return it.key();
        }
    }
    return QString();
}
