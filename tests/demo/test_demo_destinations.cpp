#include "core/net/api_client.h"
#include "core/session/portal_controller.h"
#include "core/storage/preference_store.h"
#include "core/tenant/desktop_menu_coordinator.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/tenant/management_permission_coordinator.h"
#include "features/desktop_features.h"
#include "features/messages/pages/desktop_notice_detail_view.h"
#include "features/messages/pages/desktop_work_notice_card.h"
#include "features/messages/pages/desktop_work_notice_page.h"
#include "features/messages/pages/desktop_work_notice_stamp.h"
#include "features/messages/shell/desktop_messages_shell_feature.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_header_view.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_catalog.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_router.h"

#include "shell/navigation/access_world.h"
#include "support/demo_tenant_world.h"
#include "support/failure_text.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace {

QCoro::Task<void> destinationSignOut()
{
    co_return;
}

// The texts a failed read or parse leaves on a page: the list and form failure forms and the
// reader's own parse notice; and the neutral view of a page the user may not read, since the demo
// accounts hold every right their menu offers.
const QStringList &destinationFailureMarks()
{
    static const QStringList marks{
        QStringLiteral("ApiException"),    QStringLiteral("Bad state"),    QStringLiteral("Invalid argument"),
        QStringLiteral("FormatException"), QStringLiteral("数据解析失败"), QStringLiteral("加载失败"),
        QStringLiteral("not found"),       QStringLiteral("请求失败"),     QStringLiteral("当前不可读取")};
    return marks;
}

// A demo tenant signed in with the access its own service grants (menu, permissions and
// capabilities loaded by the client's coordinators), and the real main screen over it.
struct DemoShellWorld : DemoTenantWorld
{
    explicit DemoShellWorld(bool av)
        : DemoTenantWorld(av)
        , access(fixture.registry)
        , preferences(folder.filePath(QStringLiteral("preferences.ini")))
        , portal(PortalStorage(&preferences), QList<AppPortal>{AppPortal::management})
    {
        ApiClient *client = fixture.client.get();
        // Screens that read through the process's client reach the demo as well, as in the demo build.
        ApiClient::setManagementClientForTesting(client);
        const ApiGetOperation get = [client](QString path) { return client->get(std::move(path)); };
        awaitOutcome(portal.restore());
        auto *menu = new DesktopMenuCoordinator(access.menu, &portal, fixture.registry, get);
        auto *capabilities =
            new ManagementCapabilityCoordinator(access.capabilities, &portal, fixture.registry, get);
        auto *permissions =
            new ManagementPermissionCoordinator(access.permissions, &portal, fixture.registry, get);
        DesktopMenuCoordinatorHolder::registerInstance(menu);
        ManagementCapabilityCoordinatorHolder::registerInstance(capabilities);
        ManagementPermissionCoordinatorHolder::registerInstance(permissions);
        menu->start();
        capabilities->start();
        permissions->start();
        accessRead = waitUntil([this] {
            return access.menu->status() == ScopeLoadStatus::ready &&
                   access.capabilities->status() == ScopeLoadStatus::ready &&
                   access.permissions->status() == ScopeLoadStatus::ready;
        });
        if (!accessRead) {
            return;
        }
        DesktopShellServices services;
        services.client = client;
        services.companyGet = get;
        services.startLoads = false;
        page = std::make_unique<DesktopShellPage>(
            DesktopMainScreenArguments{&router, &destinationSignOut, nullptr, *fixture.scope()}, services);
        page->resize(1600, 1000);
        page->show();
        page->state()->startFirstLoads();
    }

    ~DemoShellWorld()
    {
        page.reset();
        ManagementPermissionCoordinatorHolder::release();
        ManagementCapabilityCoordinatorHolder::release();
        DesktopMenuCoordinatorHolder::release();
        ApiClient::setManagementClientForTesting(nullptr);
    }

    std::optional<DesktopNavigationEntry> entry(const QString &code) const
    {
        for (const DesktopNavigationSection &section : page->state()->navigation()->sections()) {
            for (const DesktopNavigationEntry &candidate : section.entries) {
                if (candidate.id() == code) {
                    return candidate;
                }
            }
        }
        return std::nullopt;
    }

    // Waits until the page has sent nothing for a while: its reads answered and shown. It looks every
    // 20 ms and settles once every request has been answered and none has come for 250 ms.
    void settle()
    {
        QDeadlineTimer deadline(std::chrono::seconds(10));
        QElapsedTimer quiet;
        quiet.start();
        std::size_t sent = fixture.service.requestCount();
        while (!deadline.hasExpired()) {
            QTest::qWait(20);
            const std::size_t now = fixture.service.requestCount();
            if (now != sent || fixture.service.requestsInProgress() > 0) {
                sent = now;
                quiet.restart();
            } else if (quiet.elapsed() >= 250) {
                return;
            }
        }
    }

    // The requests since the mark that no demo route answers.
    QStringList unrouted(std::size_t from) const
    {
        QStringList paths;
        const std::vector<ServiceRequest> requests = fixture.service.requests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            if (!fixture.service.routes(requests[i].method, requests[i].path)) {
                paths.append(QString::fromStdString(requests[i].method + " " + requests[i].path));
            }
        }
        return paths;
    }

    // The failure texts the screen shows, in labels or toasts.
    QStringList shownFailures() const
    {
        QStringList texts = shownTexts(page.get());
        for (const QWidget *toast :
             page->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            if (toast->isVisibleTo(page.get())) {
                texts.append(toast->accessibleName());
            }
        }
        QStringList failures;
        for (const QString &text : texts) {
            for (const QString &mark : destinationFailureMarks()) {
                if (text.contains(mark)) {
                    failures.append(text);
                    break;
                }
            }
        }
        return failures;
    }

    AccessWorld access;
    QTemporaryDir folder;
    PreferenceStore preferences;
    PortalController portal;
    DesktopRouter router;
    std::unique_ptr<DesktopShellPage> page;
    bool accessRead = false;
};

bool destinationServesDomain(const DesktopFeatureSpec &spec, bool av)
{
    switch (spec.domainPolicy) {
    case DesktopFeatureDomainPolicy::shared:
        return true;
    case DesktopFeatureDomainPolicy::factoryOnly:
        return !av;
    case DesktopFeatureDomainPolicy::avOnly:
        return av;
    }
    return false;
}

// Why the demo menu of the domain rightly lacks a destination, empty when it must offer it: an av
// menu names a module of both domains by its av component, and a destination without a page of its
// own shows only the placeholder.
QString whyNotOffered(const DesktopFeatureSpec &spec, bool av)
{
    if (av && spec.domainPolicy == DesktopFeatureDomainPolicy::shared) {
        const std::optional<DesktopFeatureSpec> twin =
            DesktopFeatureCatalog::find(QStringLiteral("av_") + spec.code);
        if (twin && twin->domainPolicy == DesktopFeatureDomainPolicy::avOnly) {
            return QStringLiteral("the av menu offers this page as ") + twin->code;
        }
    }
    const DesktopDestinationPageFactory *page = DesktopDestinationPages::find(spec.destination);
    if (!page || !page->create) {
        return QStringLiteral("no page is built for this destination yet");
    }
    return QString();
}

} // namespace

// Every destination the shell's catalog lists, opened in the real main screen of each demo tenant:
// the demo's own access grants it, each request it sends has a demo route, and what it reads parses
// through the client's readers without a failure on screen.
class TestDemoDestinations final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesktopFeatures(); }
    void cleanupTestCase() { m_world.reset(); }
    void everyDestinationOpensWithoutAFailure_data();
    void everyDestinationOpensWithoutAFailure();
    void listsKeepRowsInView_data();
    void listsKeepRowsInView();
    void tablesShowTitlesAndFiguresWhole_data();
    void tablesShowTitlesAndFiguresWhole();
    void messageCentreShowsNoticesWhole_data();
    void messageCentreShowsNoticesWhole();

private:
    // One signed-in main screen per domain, its tabs closed between rows: signing in again for every
    // destination would cost more than all the pages together.
    DemoShellWorld &world(bool av);
    // The domain's main screen at this size with the destination opened and settled; false when the
    // tenant did not sign in or its menu lacks the destination.
    bool openAt(bool av, const QString &code, QSize size);

    std::unique_ptr<DemoShellWorld> m_world;
};

DemoShellWorld &TestDemoDestinations::world(bool av)
{
    if (!m_world || m_world->av != av) {
        // The process's client and the access holders belong to one world at a time.
        m_world.reset();
        m_world = std::make_unique<DemoShellWorld>(av);
        if (m_world->signedIn && m_world->accessRead) {
            m_world->settle();
        }
    }
    return *m_world;
}

bool TestDemoDestinations::openAt(bool av, const QString &code, QSize size)
{
    DemoShellWorld &world = this->world(av);
    if (!world.signedIn || !world.accessRead) {
        return false;
    }
    const std::optional<DesktopNavigationEntry> entry = world.entry(code);
    if (!entry) {
        return false;
    }
    world.page->resize(size);
    world.page->state()->openNavigationEntry(*entry);
    world.settle();
    QTest::qWait(100);
    return true;
}

void TestDemoDestinations::everyDestinationOpensWithoutAFailure_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("whyNot");
    for (const bool av : {false, true}) {
        for (const DesktopFeatureSpec &spec : DesktopFeatureCatalog::all()) {
            if (!spec.navigable || !spec.implemented || !destinationServesDomain(spec, av)) {
                continue;
            }
            const QString row = (av ? QStringLiteral("av/") : QStringLiteral("factory/")) + spec.code;
            QTest::newRow(qPrintable(row)) << av << spec.code << whyNotOffered(spec, av);
        }
    }
}

void TestDemoDestinations::everyDestinationOpensWithoutAFailure()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(QString, whyNot);
    DemoShellWorld &world = this->world(av);
    QVERIFY(world.signedIn);
    QVERIFY(world.accessRead);
    const std::optional<DesktopNavigationEntry> entry = world.entry(code);
    // The real service's menu offers every built page of the domain, and so does the demo's.
    if (!entry && !whyNot.isEmpty()) {
        QSKIP(qPrintable(whyNot));
    }
    QVERIFY2(entry, "the demo account's menu does not offer this page; add it to the demo's menu");
    const std::size_t mark = world.fixture.service.requestCount();
    world.page->state()->openNavigationEntry(*entry);
    world.settle();
    const QStringList unrouted = world.unrouted(mark);
    const QStringList failures = world.shownFailures();
    world.page->state()->closeActiveWorkspace();
    QVERIFY2(unrouted.isEmpty(), qPrintable(unrouted.join(QStringLiteral(", "))));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(" | "))));
}

void TestDemoDestinations::listsKeepRowsInView_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QSize>("size");
    const QStringList lists{QStringLiteral("reimbursement_details"), QStringLiteral("project_establish"),
                            QStringLiteral("personal_performance"), QStringLiteral("project_settlement")};
    for (const bool av : {false, true}) {
        for (const QString &list : lists) {
            for (const QSize size : {QSize(1024, 680), QSize(1440, 900)}) {
                const QString code = av ? QStringLiteral("av_") + list : list;
                const QString row = QStringLiteral("%1/%2x%3").arg(code).arg(size.width()).arg(size.height());
                QTest::newRow(qPrintable(row)) << av << code << size;
            }
        }
    }
}

// A list opened in a low main window shows rows, not a header alone: its table keeps room for a few
// rows, and where the cards and filters above leave less the page scrolls to them; in a tall window
// nothing scrolls but the list.
void TestDemoDestinations::listsKeepRowsInView()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(QSize, size);
    QVERIFY2(openAt(av, code, size), "the tenant did not sign in, or its menu does not offer this page");
    DemoShellWorld &world = *m_world;
    QScrollArea *scroll = nullptr;
    for (QScrollArea *candidate : world.page->findChildren<QScrollArea *>()) {
        if (candidate->isVisible() && candidate->objectName().endsWith(QStringLiteral("-page-scroll"))) {
            scroll = candidate;
        }
    }
    QVERIFY(scroll);
    DesktopDataTable *table = scroll->findChild<DesktopDataTable *>();
    QVERIFY(table && table->isVisible());
    QVERIFY(!table->rows().isEmpty());
    const QWidget *rows = table->bodyView()->viewport();
    const int room = DesktopListPageDefinition::leastRowsShown * table->rowHeight();
    QVERIFY2(rows->height() >= room, qPrintable(QString::number(rows->height())));
    const QString name =
        QStringLiteral("low-window-%1-%2x%3.png").arg(code).arg(size.width()).arg(size.height());
    QVERIFY(saveScreenArtifact(world.page.get(), name));
    QScrollBar *bar = scroll->verticalScrollBar();
    const bool pageScrolls = bar->maximum() > 0;
    if (size.height() >= 900) {
        QVERIFY2(!pageScrolls, qPrintable(QString::number(bar->maximum())));
    }
    // Scrolled to the list, its rows stand whole in the window.
    bar->setValue(bar->maximum());
    QTest::qWait(20);
    const int top = rows->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    QVERIFY2(top >= 0 && top + room <= scroll->viewport()->height(), qPrintable(QString::number(top)));
    if (pageScrolls) {
        QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("low-window-%1-%2x%3-scrolled.png")
                                                         .arg(code)
                                                         .arg(size.width())
                                                         .arg(size.height())));
    }
    world.page->state()->closeActiveWorkspace();
    world.page->resize(1600, 1000);
}

void TestDemoDestinations::tablesShowTitlesAndFiguresWhole_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("fitsWithoutScroll");
    for (const bool av : {false, true}) {
        const QString prefix = av ? QStringLiteral("av_") : QString();
        QTest::newRow(qPrintable(prefix + QStringLiteral("project_settlement")))
            << av << prefix + QStringLiteral("project_settlement") << true;
        QTest::newRow(qPrintable(prefix + QStringLiteral("project_establish")))
            << av << prefix + QStringLiteral("project_establish") << false;
    }
}

// At 1600 × 1000 every header stands on one line and every figure whole in its column; the settlement
// list fits beside its pinned 操作 without a sideways scroll.
void TestDemoDestinations::tablesShowTitlesAndFiguresWhole()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(bool, fitsWithoutScroll);
    QVERIFY2(openAt(av, code, QSize(1600, 1000)),
             "the tenant did not sign in, or its menu does not offer this page");
    DemoShellWorld &world = *m_world;
    DesktopDataTable *table = nullptr;
    for (DesktopDataTable *candidate : world.page->findChildren<DesktopDataTable *>()) {
        if (candidate->isVisible()) {
            table = candidate;
        }
    }
    QVERIFY(table);
    QVERIFY(!table->rows().isEmpty());
    const QFontMetrics figures(DesktopThemeFonts::font(14));
    const QList<qreal> widths = table->resolvedWidths().columns;
    for (qsizetype column = 0; column < widths.size(); ++column) {
        const DesktopTableColumn &spec = table->columns().at(column);
        QVERIFY2(widths.at(column) + 0.5 >= DesktopTableHeaderView::titleWidth(spec), qPrintable(spec.title));
        if (spec.content != DesktopTableColumnContent::Figure) {
            continue;
        }
        for (const DesktopTableRowData &row : table->rows()) {
            const QString cell = row.cells.value(spec.cellIndex.value_or(int(column)));
            QVERIFY2(figures.horizontalAdvance(cell) + 16 <= widths.at(column),
                     qPrintable(spec.title + QStringLiteral(" ") + cell));
        }
    }
    if (fitsWithoutScroll) {
        QCOMPARE(table->bodyView()->horizontalScrollBar()->maximum(), 0);
    }
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("wide-window-%1-1600x1000.png").arg(code)));
    world.page->state()->closeActiveWorkspace();
}

void TestDemoDestinations::messageCentreShowsNoticesWhole_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("approval");
    for (const bool av : {false, true}) {
        for (const QSize size : {QSize(1024, 680), QSize(1600, 1000)}) {
            for (const bool approval : {true, false}) {
                const QString row = QStringLiteral("%1/%2/%3x%4")
                                        .arg(av ? QStringLiteral("av") : QStringLiteral("factory"),
                                             approval ? QStringLiteral("approval") : QStringLiteral("notice"))
                                        .arg(size.width())
                                        .arg(size.height());
                QTest::newRow(qPrintable(row)) << av << size << approval;
            }
        }
    }
}

// 消息 with a waiting approval or an announcement open beside the list: every card shows its type and
// time whole, and the approval's read-only values show whole in their boxes.
void TestDemoDestinations::messageCentreShowsNoticesWhole()
{
    QFETCH(bool, av);
    QFETCH(QSize, size);
    QFETCH(bool, approval);
    DemoShellWorld &world = this->world(av);
    QVERIFY(world.signedIn && world.accessRead);
    world.page->resize(size);
    world.page->state()->openMessages();
    // This world starts no feature's own first loads; the centre's list is read as they would.
    DesktopMessagesShellFeature *feature = world.page->state()->feature<DesktopMessagesShellFeature>();
    QVERIFY(feature);
    ignoringFailure(feature->messages()->load());
    world.settle();
    DesktopWorkNoticePage *notices = nullptr;
    QVERIFY(waitUntil([&] {
        for (DesktopWorkNoticePage *page : world.page->findChildren<DesktopWorkNoticePage *>()) {
            if (page->isVisible() && !page->findChildren<DesktopWorkNoticeCard *>().isEmpty()) {
                notices = page;
            }
        }
        return notices != nullptr;
    }));
    DesktopWorkNoticeCard *chosen = nullptr;
    for (DesktopWorkNoticeCard *card : notices->findChildren<DesktopWorkNoticeCard *>()) {
        const bool waiting = card->stamp() && card->item().canApprove();
        if (!chosen && (approval ? waiting : card->item().isAnnouncement())) {
            chosen = card;
        }
    }
    QVERIFY(chosen);
    chosen->open();
    world.settle();
    auto *detail = notices->findChild<DesktopNoticeDetailView *>();
    QVERIFY(detail && notices->detailPane()->isVisible());
    const QList<DesktopReadonlyInput *> values =
        detail->findChildren<DesktopReadonlyInput *>(QStringLiteral("desktop-approval-business-value"));
    QCOMPARE(detail->mode() == DesktopNoticeDetailView::Mode::Approval, approval);
    QCOMPARE(values.isEmpty(), !approval);
    QTest::qWait(100);
    for (DesktopWorkNoticeCard *card : notices->findChildren<DesktopWorkNoticeCard *>()) {
        if (!card->isVisible()) {
            continue;
        }
        for (DesktopElidedLabel *label : {card->typeLabelView(), card->timeLabelView()}) {
            QVERIFY2(shownWhole(label),
                     qPrintable(QStringLiteral("%1 in %2").arg(label->text()).arg(label->width())));
        }
    }
    for (DesktopReadonlyInput *value : values) {
        auto *text = value->findChild<QLabel *>(QStringLiteral("desktop-readonly-input-text"));
        QVERIFY2(text->text() == value->shownText() && shownWhole(text), qPrintable(value->shownText()));
    }
    const QString name = QStringLiteral("message-centre-%1-%2-%3x%4.png")
                             .arg(av ? QStringLiteral("av") : QStringLiteral("factory"),
                                  approval ? QStringLiteral("approval") : QStringLiteral("notice"))
                             .arg(size.width())
                             .arg(size.height());
    QVERIFY(saveScreenArtifact(world.page.get(), name));
    world.page->state()->closeActiveWorkspace();
    world.page->resize(1600, 1000);
}

APP_TEST_MAIN(TestDemoDestinations)
#include "test_demo_destinations.moc"
