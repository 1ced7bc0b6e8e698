#pragma once

#include "features/messages/desktop_warning_controller.h"
#include "kit/list_page/desktop_query_list_page_of.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

class DesktopModalRoute;

struct DesktopWarningPageInputs
{
    // The av shell's shared controller; without one the page makes and disposes its own factory one.
    QPointer<DesktopWarningController> warningController = {};
    // Warnings were read or deleted: the shell refreshes the unread counts.
    std::function<void()> onWarningsRead = {};
    // Opens the business list of a feature code; the factory shell only.
    std::function<void(const QString &featureCode)> onOpenFeature = {};
    // The navigation catalog's entry check.
    std::function<bool(const QString &featureCode)> canEnterFeature = {};
    // The repository of the page's own controller; default the management realm's system messages.
    std::shared_ptr<const WorkNoticeRepository> repository = {};
};

// The page's own controller when the shell lent none, the read count it last told and the delete
// question it has open.
struct DesktopWarningPageState
{
    QPointer<DesktopWarningController> warnings;
    bool ownsController = false;
    int readVersion = 0;
    QPointer<DesktopModalRoute> deleteRoute;
};

// The warning notices on the shared list page: the title, source type, read state and sent-time
// filters with "全部已读" beside search and reset, the notices' columns, a detail dialog that marks the
// notice read, deleting (av, with the right) and, in the factory domain, a way to the business list a
// warning concerns. Its page context is its own: nothing of it outlives the page.
class DesktopWarningPage final
    : public DesktopQueryListPageOf<DesktopWarningPageInputs, WorkNoticeItem, DesktopWarningPageState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWarningPage)

public:
    // The keys of a row's links.
    static inline const QString detailAction = DesktopListPage::detailLinkKey;
    static inline const QString deleteAction = QStringLiteral("delete");
    static inline const QString gotoAction = QStringLiteral("goto");

    explicit DesktopWarningPage(DesktopWarningPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopWarningPage() override;

    DesktopWarningController *controller() const { return state().warnings; }

    static Unit unit();
};
