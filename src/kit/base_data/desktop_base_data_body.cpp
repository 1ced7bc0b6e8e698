/*
 * Builds a stack of two pages, a state view and the table's panel, and switches between them. The
 * constructor makes the widgets once; after that `show` picks the page from the loading flag and
 * the error, and `isTableShown` reads the choice back from the stack. A key kept between calls
 * tells `show` whether the state view has to be written again, so repeated calls with an unchanged
 * state leave it alone. The select-all button is synced separately from that switch.
 */
#include "kit/base_data/desktop_base_data_body.h"

#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_panel.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

DesktopBaseDataBody::DesktopBaseDataBody(const QString &name, bool header, DesktopDataTable *table,
                                         DesktopTablePagination *pagination, std::function<void()> toggleAll)
    : m_header(header)
{
    m_stack = new QStackedWidget;
    m_state = new DesktopStateView;
    m_state->setObjectName(name + QStringLiteral("-body-state"));
    m_selectAll = new DesktopButton(QStringLiteral("本页全选"), DesktopButton::Variant::Outlined);
    m_selectAll->setObjectName(name + QStringLiteral("-select-all"));
    m_selectAll->setOnPressed(std::move(toggleAll));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_selectAll, 0, Qt::AlignLeft);
    column->addWidget(table, 1);
    column->addWidget(pagination);
    m_panel = header ? new DesktopPanel(content) : content;
    m_panel->setObjectName(name + QStringLiteral("-panel"));
    // Added first, the state view is the stack's current page until `show` is called, so
    // `isTableShown` is false up to then.
    m_stack->addWidget(m_state);
    m_stack->addWidget(m_panel);
}

bool DesktopBaseDataBody::show(bool loading, const std::optional<QString> &error, const QString &loadingText,
                               const std::function<void()> &retry)
{
    QString key;
    if (loading) {
        key = QStringLiteral("loading");
    } else if (error) {
        key = QStringLiteral("error:") + *error;
    }
    // A new error text gives a new key and is written, and an error with an empty text still gives
    // "error:", so it does not pass for the table. `loadingText` and `retry` are taken over only
    // when the key changes. Returning to the table empties the key, so the next loading or error
    // writes the view afresh.
    if (key != m_stateKey) {
        m_stateKey = key;
        if (loading) {
            if (!m_header) {
                m_state->setOnRetry({});
            }
            m_state->setTone(DesktopStateTone::Neutral);
            m_state->setMessage(loadingText);
            m_state->setLoading(true);
        } else if (error) {
            m_state->setLoading(false);
            m_state->setTone(DesktopStateTone::Error);
            m_state->setMessage(*error);
            m_state->setOnRetry(retry);
        }
    }
    m_stack->setCurrentWidget(key.isEmpty() ? m_panel : static_cast<QWidget *>(m_state));
    return key.isEmpty();
}

bool DesktopBaseDataBody::isTableShown() const
{
    return m_stack->currentWidget() == m_panel;
}

void DesktopBaseDataBody::syncSelectAll(bool shown, bool all, bool active)
{
    m_selectAll->setVisible(shown);
    // The list tool bar layout names a hidden button again once it shows.
    if (!shown && !m_header) {
        return;
    }
    m_selectAll->setText(all ? QStringLiteral("取消本页全选") : QStringLiteral("本页全选"));
    m_selectAll->setActive(active);
}
