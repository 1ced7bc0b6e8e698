#pragma once

#include "kit/tree/desktop_tree_item.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopTextInput;
class DesktopTree;
class QLabel;

// The tree beside a list whose choice filters it (departments, dictionary types, menus): a search box
// that narrows the tree, an entry for all of it (none without its label), a retry shown while the tree failed
// to load (its failure as the tool tip), and the tree with one chosen node.
class DesktopListTreePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListTreePanel)

public:
    struct Spec
    {
        QString objectName;
        QString searchName;
        QString searchHint;
        QString allName;
        QString allLabel;
        QString retryName;
        QString retryLabel;
        QString treeName;
        int width = 210;
        // Whether the node is the chosen one.
        std::function<bool(const QString &id)> isChosen;
        // A node of the tree chosen (its id) or unchosen (empty).
        std::function<void(const QString &id)> choose;
        // The entry for all of it chosen.
        std::function<void()> chooseAll;
        std::function<void()> retry;
        // The line shown in place of the tree while it loads (`setLoading`).
        QString loadingLabel = {};
        // The chosen node's name in weight 600 beside its highlight.
        bool chosenBold = false;
    };

    explicit DesktopListTreePanel(Spec spec, QWidget *parent = nullptr);
    ~DesktopListTreePanel() override;

    DesktopTree *tree() const { return m_tree; }
    // The tree's nodes, the failure of their load (none once loaded) and whether a choice may be made.
    void setState(QList<DesktopTreeItem> items, const std::optional<QString> &failure, bool enabled);
    // While loading, the spec's loading line stands in place of the tree (a spec without one shows the tree).
    void setLoading(bool loading);

private:
    DesktopTextInput *m_search = nullptr;
    DesktopButton *m_all = nullptr;
    DesktopButton *m_retry = nullptr;
    DesktopTree *m_tree = nullptr;
    QLabel *m_loading = nullptr;
    QWidget *m_scroll = nullptr;
};
