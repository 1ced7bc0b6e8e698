#pragma once

#include "kit/list_page/desktop_list_page_definition.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class DesktopButton;
class DesktopDetailDialog;
class QWidget;

// The footer of a list page's detail dialog: the edit and delete buttons of the shown record when it
// may change, and the definition's own actions the record shows (disabled while the list is busy,
// labelled as running while a change of the list runs; one that answers so closes the dialog, a
// failure shows as an error toast). Buttons are made once per dialog and kept while wanted.
class DesktopListDetailFooter final
{
    Q_DISABLE_COPY_MOVE(DesktopListDetailFooter)

public:
    struct Calls
    {
        // The record the dialog shows now, if any.
        std::function<std::optional<QString>()> shown;
        std::function<bool()> busy;
        // A change of the list runs (a delete, an approval).
        std::function<bool()> changing;
        // Closes the dialog and edits the record.
        std::function<void(const QString &id)> edit;
        // Asks the delete of the record.
        std::function<void(const QString &id)> remove;
        std::function<void()> close;
    };

    // The detail's definition outlives the footer.
    DesktopListDetailFooter(QWidget *page, const DesktopListPageDefinition::Detail &spec, Calls calls);

    // The footer of `dialog` for the shown record: edit while `edits`, delete while `deletes` (both
    // only for a record that may change), and the actions it shows.
    void sync(DesktopDetailDialog *dialog, bool edits, bool deletes);

private:
    static QCoro::Task<void> runAction(QPointer<QWidget> page, DesktopListDetailFooter *footer, int index,
                                       QString id);

    QPointer<QWidget> m_page;
    const DesktopListPageDefinition::Detail &m_spec;
    Calls m_calls;
    QPointer<DesktopButton> m_editButton;
    QPointer<DesktopButton> m_deleteButton;
    // One per footer action of the definition, while shown.
    QList<QPointer<DesktopButton>> m_actionButtons;
};
