/*
 * Sets up in one constructor what a shell page needs: a seeded HTTP service, a signed-in client,
 * access rights, a domain scope and a notification service with a recording client behind it. The
 * page itself is built later by open(), which has to run before the helpers that ask the feature
 * or the banner, because they go through the page pointer. A test then changes the seed with
 * arrive(), moves the fake clock with advance() so that a poll can find the change, and judges the
 * outcome by the request counts, the banner and the recorded notifications.
 */
#pragma once

// A main screen over the local service's notices, warnings and approvals, its timers on a clock the
// test moves and its desktop notifications recorded.

#include "features/messages/desktop_message_controller.h"
#include "features/messages/desktop_message_unread_controller.h"
#include "features/messages/shell/desktop_messages_shell_feature.h"
#include "platform/desktop_notification_service.h"
#include "shell/main/desktop_shell_banner_card.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/navigation/desktop_router.h"

#include "core/async/ignoring_failure.h"
#include "service/company_routes.h"
#include "service/fault.h"
#include "service/message_routes.h"
#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "service/workflow_routes.h"
#include "shell/navigation/access_world.h"
#include "support/api_fixture.h"
#include "support/fake_timers.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <chrono>
#include <memory>
#include <vector>

namespace messages_shell_world {

using ordered_json = nlohmann::ordered_json;

// What one show() call carried, without its numeric id, in the order of that call's arguments so
// that push_back can fill it from a braced list.
struct Shown
{
    QString title;
    QString body;
    QString payload;
};

// The desktop's notifications, as the service hands them on.
class FakeNotifications final : public NativeNotificationClient
{
public:
    // The vector is borrowed, not copied: it must outlive this client.
    explicit FakeNotifications(std::vector<Shown> *shown, std::optional<QString> launch = std::nullopt)
        : m_shown(shown)
        , m_launch(std::move(launch))
    {}

    // Reports success at once and keeps the callback in a public member, so a test can play a
    // click by calling clicked with a payload. Until this has run, the member is an empty function
    // and must not be called.
    QCoro::Task<std::optional<bool>> initialize(Identity, std::function<void(QString)> onClicked) override
    {
        clicked = std::move(onClicked);
        co_return std::optional<bool>(true);
    }
    // Hands out the same payload however often it is asked; nothing is used up by reading it.
    std::optional<QString> launchPayload() override { return m_launch; }
    void show(qint64, const QString &title, const QString &body, const QString &payload) override
    {
        m_shown->push_back({title, body, payload});
    }

    std::function<void(QString)> clicked;

private:
    std::vector<Shown> *m_shown;
    std::optional<QString> m_launch;
};

// Rows made here share one creation time, so tests tell them apart by id and position. A readFlag
// of 0 means unread and 1 means read.
inline ordered_json notice(const std::string &id, const std::string &title, const std::string &content,
                           int readFlag = 0)
{
    ordered_json row = workNoticeRow(id, "workflow", title, content, "2026-12-10 09:00:00");
    row["readFlag"] = readFlag;
    return row;
}

// Text, time and target route are fixed; two warnings differ only in id and read flag.
inline ordered_json warning(const std::string &id, int readFlag = 0)
{
    ordered_json row = systemMessageRow(id, "erp_warning", "库存预警", "膨胀螺栓 M12 库存低于下限",
                                        "2026-12-10 08:00:00", "/inventory");
    row["readFlag"] = readFlag;
    return row;
}

// A main screen over the local service's notices and warnings, its timers on a clock the test moves
// and its desktop notifications recorded.
struct MessagesShellWorld
{
    // Members are initialised in the order of their declaration, not of this list. The fixture has
    // to stay declared before the message routes, the sign-in, the access world and the scope,
    // since each of them reads it, and the scope is taken after the sign-in.
    explicit MessagesShellWorld(MessageSeed seed = {}, std::optional<QString> launch = std::nullopt)
        : fixture(LocalService::Protocol::Http)
        , messages(installMessageRoutes(fixture.service, std::move(seed)))
        , signedIn(fixture.signIn())
        , access(std::make_unique<AccessWorld>(fixture.registry))
        , scope(*fixture.scope())
    {
        TenantSeed tenant;
        tenant.dictionaries.merge(sampleApprovalDictionaries());
        tenant.dictionaries.merge(projectStatusDictionaries());
        installTenantRoutes(fixture.service, tenant);
        installCompanyRoutes(fixture.service);
        // The approvals the notices lead to, with their records.
        workflow = installWorkflowRoutes(fixture.service, sampleWorkflowSeed());
        access->loadAll(scope, {QStringLiteral("*:*:*")}, {}, {});
        auto client = std::make_unique<FakeNotifications>(&shown, std::move(launch));
        // Taken before the move below gives the client away. The pointer owns nothing and is good
        // for as long as the notification service keeps its client.
        fake = client.get();
        notifications = std::make_unique<DesktopNotificationService>(std::move(client));
        // Awaited here so that the click callback is in place before a test opens the page.
        awaitOutcome(notifications->initialize());
    }

    // The page was given raw pointers to the router, the notification service and the HTTP client,
    // so it goes first and the router after it, while the other members still exist.
    ~MessagesShellWorld()
    {
        page.reset();
        router.reset();
    }

    // The world keeps ownership of the page it returns. Another call builds a new page before the
    // old one is destroyed, which leaves earlier pointers dangling.
    DesktopShellPage *open()
    {
        DesktopShellServices services;
        ApiClient *client = fixture.client.get();
        services.client = client;
        services.companyGet = [client](QString path) { return client->get(std::move(path)); };
        services.catalogReload = [] { return nothingToReload(); };
        page = std::make_unique<DesktopShellPage>(DesktopMainScreenArguments{router.get(),
                                                                             [] { return nothingToReload(); },
                                                                             notifications.get(), scope},
                                                  services);
        page->resize(1600, 900);
        page->show();
        // Runs the event loop briefly so that events queued by show() are handled before the test
        // looks at the page.
        QTest::qWait(1);
        return page.get();
    }

    static QCoro::Task<void> nothingToReload() { co_return; }

    DesktopMessagesShellFeature *feature() const
    {
        return page->state()->feature<DesktopMessagesShellFeature>();
    }
    bool loaded()
    {
        return waitUntil([this] { return feature()->pollRunning(); });
    }
    std::size_t summaryReads() const
    {
        return fixture.service.requestCount("GET", "/mobile/message/work-notice/summary");
    }
    std::size_t warningReads() const { return fixture.service.requestCount("GET", "/system/message/page"); }
    // Moves the clock on and lets the replies it caused come in.
    void advance(std::chrono::milliseconds by, std::size_t summariesAfter = 0)
    {
        timers.advance(by);
        // The argument is a total, not an increase: with 2 summaries read so far, passing 3 waits
        // for one more, and 0 skips the wait.
        if (summariesAfter) {
            waitUntil([&] { return summaryReads() >= summariesAfter; });
        }
        settle();
    }
    void settle()
    {
        // A poll's warning reading may outlast its notice check on a busy machine; the next poll would
        // share its old answer.
        waitUntil([this] {
            return !feature()->messages()->isChecking() && !feature()->messages()->isLoading() &&
                   !feature()->unread()->isReadingWarning();
        });
        // Handling one event may post another, so a few passes follow the wait to let short chains
        // run out.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }
    // A widget counts as visible only while its ancestors are shown too, which is why open() shows
    // the page.
    bool bannerShown() const { return page->banner()->isVisible(); }
    void arrive(const ordered_json &row)
    {
        // Puts the row at the front, ahead of the older ones. The page isn't told; it finds the
        // row when it next reads from the service.
        messages->change([&row](MessageSeed &seed) { seed.notices.insert(seed.notices.begin(), row); });
    }

    // Declared first, so the fake clock is there before the other members are built and goes after
    // them.
    FakeTimers timers;
    ApiFixture fixture;
    std::shared_ptr<MessageRoutesState> messages;
    std::shared_ptr<WorkflowRoutesState> workflow;
    bool signedIn = false;
    std::unique_ptr<AccessWorld> access;
    ManagementDomainScope scope;
    // Has to stay declared ahead of the notification service, whose client writes into it through
    // a pointer.
    std::vector<Shown> shown;
    FakeNotifications *fake = nullptr;
    std::unique_ptr<DesktopNotificationService> notifications;
    std::unique_ptr<DesktopRouter> router = std::make_unique<DesktopRouter>();
    std::unique_ptr<DesktopShellPage> page;
};

} // namespace messages_shell_world
