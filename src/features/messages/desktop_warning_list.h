#pragma once

#include "core/list/desktop_query_list_of.h"
#include "features/messages/desktop_warning_controller.h"

#include <QtCore/QPointer>

#include <optional>

// The warning notices as the shared list page reads and drives them: a query list over a warning
// controller, which keeps its own query and paging. The two selects hand their choices to the
// controller at once (`choose`), and a search applies them with the title and the sent-time range; a
// reset goes back to the controller's default source type. A mark read, mark all read or delete in
// flight is the list's change in progress. A row's detail is the controller's chosen row, marked read
// as it opens.
class DesktopWarningList final : public DesktopQueryListOf<WorkNoticeItem>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarningList)

public:
    static inline const QString titleKey = QStringLiteral("title");
    static inline const QString sourceTypeKey = QStringLiteral("sourceType");
    static inline const QString readStateKey = QStringLiteral("readState");
    static inline const QString unreadValue = QStringLiteral("unread");
    static inline const QString readValue = QStringLiteral("read");

    // The controller outlives the list.
    explicit DesktopWarningList(DesktopWarningController *warnings, QObject *parent = nullptr);
    ~DesktopWarningList() override;

    DesktopWarningController *warnings() const { return m_warnings; }
    // A select's choice, for the controller's next load.
    void choose(const QString &key, const QString &value);

private:
    QPointer<DesktopWarningController> m_warnings;
};
