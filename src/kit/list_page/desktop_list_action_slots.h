#pragma once

#include "kit/list/desktop_list_row_links.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/table/desktop_table_column.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <optional>

class DesktopDataTable;
class DesktopModalRoute;
class QAbstractButton;
class QWidget;

// The definition's own actions of a list page. The tool-bar actions: shown while the user has their
// right, pressable while the list is idle and the action does not run, one run at a time each, a
// failure told as an error toast. The row actions: shown and enabled per row, asked first when they
// have a question (a refusal shows in place of the question, confirming again retries), else run at
// once with a failure told as a toast.
class DesktopListActionSlots final
{
    Q_DISABLE_COPY_MOVE(DesktopListActionSlots)

public:
    // The definition outlives the slots; `busy` tells whether the list holds its controls, `changed`
    // shows the tool bar again.
    DesktopListActionSlots(QWidget *page, const DesktopListPageDefinition &definition,
                           std::function<bool()> busy, std::function<void()> changed);
    // Before the page goes: the open question with it (it lives in the window's overlay).
    void closeQuestion();

    // One per tool-bar action of the definition, in its order.
    const QList<QAbstractButton *> &buttons() const { return m_buttons; }
    // The buttons as the rights and `locked` allow: true when any is shown.
    bool sync(bool locked);
    // `actions` followed by the row actions the row of `id` shows, as icon actions.
    QList<DesktopTableCellAction> withRowActions(const QString &id,
                                                 QList<DesktopTableCellAction> actions) const;
    // `first` followed by the row actions the row of `id` shows, as text links.
    QList<DesktopListRowLink> links(const QString &id, DesktopListRowLink first) const;
    // The text links of a row's actions cell, for a list whose actions are text links: the detail link
    // (keyed `detailKey`), then the row actions the row shows; none otherwise.
    QList<DesktopListRowLink> rowLinks(const QString &id, const QString &detailKey) const;
    // Where the link of `key` stands on the row of `id` in `table`, in its coordinates; empty when not
    // shown.
    QRect rowLinkRect(const DesktopDataTable &table, const QString &id, const QString &key,
                      const QString &detailKey) const;
    // Runs the row action of `key` on `id`, when the row may run it.
    void runLink(const QString &id, const QString &key);

private:
    QString keyOf(qsizetype index) const;
    static QCoro::Task<void> runToolbarAction(QPointer<QWidget> page, DesktopListActionSlots *owner,
                                              int index);
    static QCoro::Task<void> runRowAction(QPointer<QWidget> page, DesktopListActionSlots *owner, int index,
                                          QString id);
    // A row action its question confirmed: its failure's text, or none once done and the question
    // closed.
    static QCoro::Task<std::optional<QString>>
    runAskedRowAction(QPointer<QWidget> page, DesktopListActionSlots *owner, int index, QString id);

    QPointer<QWidget> m_page;
    const DesktopListPageDefinition &m_definition;
    std::function<bool()> m_busy;
    std::function<void()> m_changed;
    QList<QAbstractButton *> m_buttons;
    QSet<int> m_running;
    QPointer<DesktopModalRoute> m_questionRoute;
};
