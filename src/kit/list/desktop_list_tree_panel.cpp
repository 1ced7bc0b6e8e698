/*
 * Stacks a search box, an entry for everything, a retry and a scrolled tree in a column of fixed
 * width. The choice itself is not stored here: the tree is given `isChosen` to ask, and a change
 * is only reported through `choose`, so the owner has to keep it. `setState` passes on nodes,
 * failure and enabled state together, while `setLoading` works apart from it and only swaps what
 * is visible.
 */
#include "kit/list/desktop_list_tree_panel.h"

#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/tree/desktop_tree.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

DesktopListTreePanel::DesktopListTreePanel(Spec spec, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(spec.objectName);
    setFixedWidth(spec.width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_search = new DesktopTextInput(1, this);
    m_search->setObjectName(spec.searchName);
    m_search->setHint(spec.searchHint);
    // `m_tree` does not exist yet; the lambda reads it through `this` only once the user types,
    // after construction.
    connect(m_search, &DesktopTextInput::textEdited, this,
            [this](const QString &text) { m_tree->setQuery(text); });
    layout->addWidget(m_search);
    m_all = new DesktopButton(spec.allLabel, DesktopButton::Variant::Text, this);
    m_all->setObjectName(spec.allName);
    m_all->setOnPressed(std::move(spec.chooseAll));
    layout->addWidget(m_all, 0, Qt::AlignLeft);
    // Without a label the button is hidden but still created, so `setState` can use it without a
    // null check.
    m_all->setVisible(!spec.allLabel.isEmpty());
    m_retry = new DesktopButton(spec.retryLabel, DesktopButton::Variant::Text, this);
    m_retry->setObjectName(spec.retryName);
    m_retry->setOnPressed(std::move(spec.retry));
    layout->addWidget(m_retry, 0, Qt::AlignLeft);
    // Without a loading text `m_loading` stays null, which turns `setLoading` into a no-op.
    if (!spec.loadingLabel.isEmpty()) {
        m_loading = new QLabel(spec.loadingLabel, this);
        m_loading->setObjectName(spec.objectName + QStringLiteral("-loading"));
        m_loading->setVisible(false);
        layout->addWidget(m_loading, 0, Qt::AlignLeft);
    }
    auto *scroll = new QScrollArea(this);
    // Lets the scroll area fit the tree to its viewport instead of leaving it at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_tree = new DesktopTree(true);
    m_tree->setObjectName(spec.treeName);
    m_tree->setSelection(std::move(spec.isChosen));
    m_tree->setSelectedBold(spec.chosenBold);
    // Choosing "d1" reports "d1"; unchoosing it reports an empty id, which stands for no filter
    // node.
    m_tree->setOnChanged([choose = std::move(spec.choose)](const QString &id, bool chosen) {
        if (choose) {
            choose(chosen ? id : QString());
        }
    });
    scroll->setWidget(m_tree);
    layout->addWidget(scroll, 1);
    m_scroll = scroll;
}

DesktopListTreePanel::~DesktopListTreePanel() = default;

void DesktopListTreePanel::setState(QList<DesktopTreeItem> items, const std::optional<QString> &failure,
                                    bool enabled)
{
    m_all->setEnabled(enabled);
    // Depends on the failure alone, not on `enabled`, so loading can be retried while choices are
    // blocked.
    m_retry->setVisible(failure.has_value());
    if (failure) {
        // Set only on failure; after a success the button is hidden, so its old text does not
        // show.
        setDesktopPlainToolTip(m_retry, *failure);
    }
    m_tree->setItems(std::move(items));
    m_tree->setTreeEnabled(enabled);
}

void DesktopListTreePanel::setLoading(bool loading)
{
    if (m_loading) {
        m_loading->setVisible(loading);
        // Hides the whole scroll area, not just the tree inside, so the loading line takes its
        // place.
        m_scroll->setVisible(!loading);
    }
}
