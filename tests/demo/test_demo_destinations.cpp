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
#include "support/demo_shell_world.h"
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
#include <QtGui/QWheelEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace {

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
    void boardsScrollEachRegionApart_data();
    void boardsScrollEachRegionApart();
    void wideListsKeepDataBesideThePinnedColumn_data();
    void wideListsKeepDataBesideThePinnedColumn();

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
    return keptDemoShellWorld(m_world, av);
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

void TestDemoDestinations::boardsScrollEachRegionApart_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("share");
    for (const bool av : {false, true}) {
        const QString prefix = av ? QStringLiteral("av_") : QString();
        for (const QSize size : {QSize(1180, 720), QSize(1600, 1000)}) {
            const QString at = QStringLiteral("/%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(prefix + QStringLiteral("receivable_dashboard") + at))
                << av << prefix + QStringLiteral("receivable_dashboard") << QStringLiteral("receivable")
                << size << 0.5;
            QTest::newRow(qPrintable(prefix + QStringLiteral("expenditure_dashboard") + at))
                << av << prefix + QStringLiteral("expenditure_dashboard") << QStringLiteral("expenditure")
                << size << 0.55;
            // The invoice applications' totals stand above the area: at the least window the page
            // scrolls to their table instead.
            if (size.height() >= 1000) {
                QTest::newRow(qPrintable(prefix + QStringLiteral("invoice_apply") + at))
                    << av << prefix + QStringLiteral("invoice_apply") << QStringLiteral("invoice-apply-list")
                    << size << 0.5;
            }
        }
    }
}

// A board's totals and filters stand in an area of their own, at most their share of the page and
// scrolling by themselves, and the table keeps rows in view below: the page itself does not scroll, so
// a wheel motion over the table moves the table alone.
void TestDemoDestinations::boardsScrollEachRegionApart()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(QString, list);
    QFETCH(QSize, size);
    QFETCH(qreal, share);
    QVERIFY2(openAt(av, code, size), "the tenant did not sign in, or its menu does not offer this page");
    DemoShellWorld &world = *m_world;
    auto *scroll = world.page->findChild<QScrollArea *>(list + QStringLiteral("-page-scroll"));
    auto *upper = world.page->findChild<QScrollArea *>(list + QStringLiteral("-upper-area"));
    QVERIFY(scroll && scroll->isVisible() && upper && upper->isVisible());
    DesktopDataTable *table = scroll->findChild<DesktopDataTable *>();
    QVERIFY(table && table->isVisible() && !table->rows().isEmpty());
    QVERIFY(saveScreenArtifact(
        world.page.get(),
        QStringLiteral("board-%1-%2x%3.png").arg(code).arg(size.width()).arg(size.height())));
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QVERIFY2(upper->height() <= int(scroll->viewport()->height() * share) + 1,
             qPrintable(QStringLiteral("%1 of %2").arg(upper->height()).arg(scroll->viewport()->height())));
    // Rows show whole below the header, inside the window.
    QWidget *rows = table->bodyView()->viewport();
    const int top = rows->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    const int shown = std::min(rows->height(), scroll->viewport()->height() - top);
    QVERIFY2(shown >= 2 * table->rowHeight(), qPrintable(QString::number(shown)));
    // A wheel motion over the rows scrolls them and nothing else.
    QScrollBar *rowsBar = table->bodyView()->verticalScrollBar();
    if (rowsBar->maximum() > 0) {
        const int upperAt = upper->verticalScrollBar()->value();
        const QPoint inside = rows->rect().center();
        QWheelEvent wheel(inside, rows->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows, &wheel);
        QVERIFY(waitUntil([&] { return rowsBar->value() > 0; }));
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QCOMPARE(upper->verticalScrollBar()->value(), upperAt);
    }
    world.page->state()->closeActiveWorkspace();
    world.page->resize(1600, 1000);
}

void TestDemoDestinations::wideListsKeepDataBesideThePinnedColumn_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    for (const bool av : {false, true}) {
        const QString prefix = av ? QStringLiteral("av_") : QString();
        for (const char *code :
             {"receivable_dashboard", "expense_apply", "reimbursement_details", "invoice_apply"}) {
            QTest::newRow(qPrintable(prefix + QString::fromLatin1(code)))
                << av << prefix + QString::fromLatin1(code);
        }
        for (const char *code : {"system_dictionary_management", "system_menu_management",
                                 "system_operation_logs", "system_login_logs"}) {
            QTest::newRow(qPrintable((av ? QStringLiteral("av/") : QStringLiteral("factory/")) +
                                     QString::fromLatin1(code)))
                << av << QString::fromLatin1(code);
        }
    }
}

// At 1600 × 1000 the data columns stand beside a pinned 操作 column, never under it: a table that fits
// there shows every column whole without a sideways scroll, and one that does not scrolls until its
// last data column stands whole beside the pinned column; the sideways bar is drawn as the upright one.
void TestDemoDestinations::wideListsKeepDataBesideThePinnedColumn()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    const std::optional<DesktopNavigationEntry> offered = world(av).entry(code);
    if (!offered) {
        QSKIP("the domain's menu does not offer this page");
    }
    QVERIFY(openAt(av, code, QSize(1600, 1000)));
    DemoShellWorld &world = *m_world;
    QList<DesktopDataTable *> tables;
    bool shown = false;
    for (DesktopDataTable *candidate : world.page->findChildren<DesktopDataTable *>()) {
        shown = shown || (candidate->isVisible() && !candidate->rows().isEmpty());
        if (candidate->isVisible() && candidate->pinnedView()) {
            tables.append(candidate);
        }
    }
    QVERIFY(shown);
    // The demo accounts' reimbursement details offer no row action: their empty 操作 is not shown.
    QCOMPARE(tables.isEmpty(), code.endsWith(QStringLiteral("reimbursement_details")));
    QVERIFY(saveScreenArtifact(world.page.get(), QStringLiteral("wide-list-%1-1600x1000.png").arg(code)));
    for (DesktopDataTable *table : std::as_const(tables)) {
        QTableView *body = table->bodyView();
        const QHeaderView *header = body->horizontalHeader();
        const QRect pinned(table->pinnedView()->mapTo(table, QPoint(0, 0)), table->pinnedView()->size());
        QScrollBar *bar = body->horizontalScrollBar();
        bar->setValue(bar->maximum());
        QTest::qWait(20);
        // The last data column, scrolled to, ends at or before the pinned column's edge.
        int last = -1;
        for (int section = header->count() - 1; section >= 0 && last < 0; --section) {
            if (!header->isSectionHidden(section)) {
                last = section;
            }
        }
        QVERIFY(last >= 0);
        const int right =
            body->viewport()
                ->mapTo(table, QPoint(header->sectionViewportPosition(last) + header->sectionSize(last), 0))
                .x();
        QVERIFY2(right <= pinned.left(), qPrintable(QStringLiteral("%1 > %2").arg(right).arg(pinned.left())));
        if (bar->maximum() > 0) {
            QVERIFY(saveScreenArtifact(world.page.get(),
                                       QStringLiteral("wide-list-%1-1600x1000-scrolled.png").arg(code)));
        }
        bar->setValue(0);
    }
    world.page->state()->closeActiveWorkspace();
}

APP_TEST_MAIN(TestDemoDestinations)
#include "test_demo_destinations.moc"
