/*
 * Builds its widget tree once in the constructor and afterwards only switches states on it.
 * Loading, load error and empty columns are independent of one another: the first goes to the
 * mask, the second to the notice above the table, the third to a stack that swaps the mask for a
 * state view. No flag is stored here; the getters ask the mask and the stack, so those widgets are
 * the only record of the state.
 */
#include "kit/list/desktop_list_table_body.h"

#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/layout/desktop_panel.h"

#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

DesktopListTableBody::DesktopListTableBody(const QString &listName, QWidget *toolbar, QWidget *table,
                                           QWidget *footer, QWidget *parent)
    : QWidget(parent)
    , m_panel(new DesktopPanel(nullptr, 4, false))
    , m_error(new DesktopErrorNotice)
    , m_mask(new DesktopLoadingMask(table, QStringLiteral("正在加载") + listName))
    , m_emptyColumns(new DesktopStateView)
{
    setObjectName(QStringLiteral("desktop-list-table-body"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_panel);

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (toolbar) {
        layout->addWidget(toolbar);
        layout->addSpacing(toolbarGap);
    }
    // Hidden until `setError` brings a message; a hidden widget takes no height in the column.
    m_error->hide();
    layout->addWidget(m_error);
    auto *stackHolder = new QWidget;
    m_stack = new QStackedLayout(stackHolder);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The first widget added to a stacked layout becomes its current one, so the table shows until
    // `setColumnsEmpty(true)`.
    m_stack->addWidget(m_mask);
    m_emptyColumns->setObjectName(QStringLiteral("desktop-list-columns-empty"));
    m_stack->addWidget(m_emptyColumns);
    layout->addWidget(stackHolder, 1);
    if (footer) {
        layout->addWidget(footer);
    }
    m_panel->setContent(column);
}

void DesktopListTableBody::setLoading(bool loading)
{
    m_mask->setLoading(loading);
}

bool DesktopListTableBody::isLoading() const
{
    return m_mask->isLoading();
}

void DesktopListTableBody::setError(const QString &message, std::function<void()> retry)
{
    m_error->setMessage(message);
    // A call without a retry hands over an empty function, so a caller repeating a message must
    // give its retry again.
    m_error->setOnRetry(std::move(retry));
    m_error->setVisible(!message.isEmpty());
}

void DesktopListTableBody::setRetryLabel(const QString &label)
{
    m_error->setRetryLabel(label);
}

void DesktopListTableBody::setColumnsEmpty(bool empty, const QString &message)
{
    // The message is ignored when the table comes back; otherwise the default argument would
    // replace a custom text.
    if (empty) {
        m_emptyColumns->setMessage(message);
    }
    // The cast gives both branches one type, as the two widget classes do not convert to each
    // other.
    m_stack->setCurrentWidget(empty ? static_cast<QWidget *>(m_emptyColumns) : m_mask);
}

bool DesktopListTableBody::isColumnsEmpty() const
{
    return m_stack->currentWidget() == m_emptyColumns;
}
