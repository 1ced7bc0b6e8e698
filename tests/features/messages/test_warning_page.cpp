/*
 * Drives the warning page end to end against a local message service and checks both what the
 * window shows and which requests reach the service. Each page test builds its own world, which
 * seeds the service, signs in to the factory or av domain and opens the page; the test then clicks
 * real widgets, waits for the controller to go idle and reads back table cells, dialogs, toasts
 * and recorded queries. Failures and delays are injected per method and path before the action
 * that should meet them. The clock is pinned for the whole run, because sent times are shown
 * relative to today. One data-driven test needs no world and checks the type labels and tones
 * directly.
 */
#include "core/time/app_clock.h"
#include "features/messages/av_warning_notice_repository.h"
#include "features/messages/desktop_warning_columns.h"
#include "features/messages/desktop_warning_controller.h"
#include "features/messages/pages/desktop_warning_page.h"
#include "features/messages/work_notice_api.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/table/desktop_data_table.h"
#include "kit/time/desktop_date_range_filter.h"

#include "service/fault.h"
#include "service/message_routes.h"
#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>

using ordered_json = nlohmann::ordered_json;

namespace {

// Serves both as the path to fault and as the path to count, so the two cannot drift apart. The
// query is not part of it; it is recorded separately and read through lastPageQuery().
const std::string warningPagePath = "/system/message/page";

// Builds an unread row in the service's own JSON shape. Fields that few rows need, such as the
// form path or the read state, are set on the result by the callers.
ordered_json warning(const std::string &id, const std::string &sourceType, const std::string &title,
                     const std::string &content, const std::string &created, const std::string &route = {})
{
    return systemMessageRow(id, sourceType, title, content, created, route);
}

// The factory inbox as a person meets it: warnings that lead to their lists and some that do not.
std::vector<ordered_json> factoryWarnings()
{
    // Tests refer to these rows by id and depend on their number: five rows must be in the table
    // after a load or a retry. The sent times are chosen against the pinned clock of 2026-12-10,
    // so they cover today, yesterday, an earlier day of the year and another year.
    std::vector<ordered_json> rows{
        warning("9001", "erp_warning", "项目回款逾期预警",
                "项目「城东产业园二期」回款已逾期 15 天，应收 ¥1,280,000.00", "2026-12-10 09:30:00",
                "https://erp.example.com/project?id=88#detail"),
        warning("9002", "erp_warning", "报销单超期未审", "报销单 BX-2026-0192 已提交 7 天仍未审批",
                "2026-12-10 08:05:00"),
        warning("9003", "erp_warning", "", "发票申请 FP-0456 开票金额与合同金额不一致", "2026-12-09 17:20:00",
                "/finance-invoice"),
        warning("9004", "erp_warning", "钢筋库存低于安全线", "HRB400 φ16 库存 2.3 吨，低于安全库存 5 吨",
                "2026-11-28 14:00:00", "/unknown-page"),
        warning("9005", "erp_warning", "<b>付款计划</b>到期提醒", "项目付款 PP-0033 计划于 12 月 12 日到期",
                "2025-12-28 10:00:00", "project-payment"),
    };
    // These edits go by position, so inserting or reordering rows above moves them to another
    // warning. Index 1 is 9002, which gets its target from the form path because it has no route;
    // index 3 is 9004, the one row that starts out read.
    rows[1]["formPath"] = "/reimbursement";
    rows[3]["readFlag"] = 1;
    rows[3]["readTime"] = "2026-11-29 09:12:00";
    return rows;
}

// The av tests count on three rows: two are left after 7002 is deleted, and three after a refused
// and a failed delete.
std::vector<ordered_json> avWarnings()
{
    std::vector<ordered_json> rows{
        warning("7001", "av_warning", "线阵音箱 LA-12 库存不足", "库存 2 只，低于安全库存 4 只",
                "2026-12-10 08:00:00"),
        warning("7002", "av_warning", "租赁设备逾期未归还", "调音台 X32 租期已过 3 天，租户：星河演艺",
                "2026-12-09 16:40:00"),
        warning("7003", "av_warning", "项目结算待确认", "年会项目结算单已生成 5 天未确认",
                "2026-12-01 11:00:00"),
    };
    // The read flag is a string here and a number in the factory rows, so the page is served both
    // encodings.
    rows[2]["readFlag"] = "1";
    rows[2]["readTime"] = "2026-12-02 09:00:00";
    return rows;
}

// The warning page over the local system message routes, signed in to one domain: the factory page
// makes its own controller; the av page gets the shared one the shell would build.
struct WarningPageWorld
{
    // The order matters: the routes are in place before sign-in, and the scope that sign-in
    // provides is dereferenced only afterwards. The lambdas capture this, so a world must stay
    // where it was built for as long as its controller and page live.
    explicit WarningPageWorld(std::vector<ordered_json> rows, bool inAv = false)
        : fixture(LocalService::Protocol::Http)
        , av(inAv)
    {
        MessageSeed seed;
        seed.warnings = std::move(rows);
        routes = installMessageRoutes(fixture.service, std::move(seed));
        // The result is stored instead of checked here, so that a test can verify it with its own
        // macro.
        signedIn = fixture.signIn(QStringLiteral("access-1"),
                                  av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        // The rights are passed as functions that read the flags at call time, so a test can take
        // a right away in the middle of a run without rebuilding anything. The repository and the
        // controller ask the same two flags.
        if (av) {
            repository =
                AvWarningNoticeRepository::scoped([this] { return mayDelete; }, [this] { return mayRead; },
                                                  *fixture.scope(), *fixture.registry, fixture.client.get());
            shared = std::make_unique<DesktopWarningController>(DesktopWarningController::avOptions(
                repository, [this] { return mayRead; }, [this] { return mayDelete; }));
        }
    }

    // Runs before any member is destroyed, so the page goes while the shared controller, the
    // counters and the client it may still reach are alive.
    ~WarningPageWorld() { page.reset(); }

    // Shows the page and waits for its first load to end, well or badly: a faulted load also
    // returns true, which is what failedLoadOffersARetry() builds on.
    bool open()
    {
        DesktopWarningPageInputs inputs;
        inputs.onWarningsRead = [this] { ++warningsRead; };
        inputs.canEnterFeature = [this](const QString &code) { return enterable.contains(code); };
        if (av) {
            // The page gets a bare pointer, and the world keeps ownership. The controller
            // therefore has to outlive the page, which the destructor sees to.
            inputs.warningController = shared.get();
        } else {
            inputs.repository = std::make_shared<const WorkNoticeRepository>(
                WorkNoticeApi::of(*fixture.client, fixture.scope()));
            // Only the factory page is given a way to open features. The codes are recorded in the
            // order of the calls, so a test sees where a click led and how often.
            inputs.onOpenFeature = [this](const QString &code) { opened.append(code); };
        }
        page = std::make_unique<DesktopWarningPage>(std::move(inputs));
        page->resize(1440, 860);
        page->show();
        // Being idle does not prove that a load ran, since a controller that has not started is
        // idle too. The request count closes that gap.
        return waitUntil([this] { return pageReads() > 0 && idle(); });
    }

    // Loading and being busy are separate states of the controller, and both must be over. This
    // reads through the page, so it may be called only between open() and the page's reset.
    bool idle() const { return !page->controller()->isLoading() && !page->controller()->isBusy(); }
    // Waits for work that has already begun. If nothing has started, it succeeds at once, so a
    // test that expects a request waits for its count first or checks it afterwards.
    bool settle()
    {
        return waitUntil([this] { return idle(); });
    }
    std::size_t pageReads() const { return fixture.service.requestCount("GET", warningPagePath); }
    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    // Gives the newest page request as "key=value" texts in recorded order, or an empty list when
    // there was none. Tests compare the whole list, so an extra parameter fails them just as a
    // missing one does.
    QStringList lastPageQuery() const
    {
        const auto requests = fixture.service.requests("GET", warningPagePath);
        QStringList pairs;
        if (!requests.empty()) {
            for (const auto &[key, value] : requests.back().query) {
                pairs.append(QString::fromStdString(key + "=" + value));
            }
        }
        return pairs;
    }

    // Searches from the window, not from the page, because dialogs and toasts may hang outside the
    // page's own subtree. The result is null when no child has that name and type, and several
    // tests use that null as proof that a control is gone.
    template <typename T>
    T *find(const QString &name) const
    {
        return page->window()->findChild<T *>(name);
    }
    // An absent id gives a default row, so tests read "not in the table" from its empty id.
    // Indexing the cells of such a row is out of range, so use cells.at() only for rows that must
    // exist.
    DesktopTableRowData row(const QString &id) const
    {
        for (const DesktopTableRowData &candidate : page->table()->rows()) {
            if (candidate.id == id) {
                return candidate;
            }
        }
        return {};
    }
    QStringList actionLabels(const QString &id) const
    {
        QStringList labels;
        for (const DesktopListRowLink &action : page->rowLinks(id)) {
            labels.append(action.label);
        }
        return labels;
    }
    // A click on a row's operation link, where the user sees it.
    bool clickAction(const QString &id, const QString &key)
    {
        // The rectangle is in table coordinates. It is empty when the row has no such link on
        // show, and then no click is sent, so the caller's check fails here and not at some later
        // wait.
        const QRect rect = page->rowLinkRect(id, key);
        if (rect.isEmpty()) {
            return false;
        }
        // The operation links are in the pinned view, not in the body, so the click point is
        // mapped from the table to that view's viewport. mapFrom() needs the table to be an
        // ancestor of the viewport.
        QTableView *pinned = page->table()->pinnedView();
        QTest::mouseClick(pinned->viewport(), Qt::LeftButton, {},
                          pinned->viewport()->mapFrom(page->table(), rect.center()));
        return true;
    }
    // Clicks 40 pixels in from the row's left edge at half its height, in the body view, so it
    // opens the row and does not hit an operation link. There is no check for a missing row.
    void clickRow(const QString &id)
    {
        QTableView *body = page->table()->bodyView();
        const QRect rect = page->table()->rowRect(id);
        QTest::mouseClick(
            body->viewport(), Qt::LeftButton, {},
            body->viewport()->mapFrom(page->table(), QPoint(rect.left() + 40, rect.center().y())));
    }
    // Reads the open dialog as "label=value" texts, so one comparison covers the fields, their
    // order and their values. Without a dialog or without content the list is empty.
    QStringList detailFields() const
    {
        QStringList shown;
        if (DesktopDetailDialog *dialog = page->detailDialog(); dialog && dialog->content()) {
            for (const DesktopDetailField *field : dialog->content()->findChildren<DesktopDetailField *>()) {
                shown.append(field->label() + QStringLiteral("=") + field->value());
            }
        }
        return shown;
    }
    // Takes the texts from the accessible names, which is why the expected ones carry the spoken
    // prefix "错误：". Earlier toasts may still be among the children, so tests look for a text and
    // do not compare the whole list.
    QStringList toasts() const
    {
        QStringList texts;
        for (const QWidget *toast :
             page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            texts.append(toast->accessibleName());
        }
        return texts;
    }

    // Declared first and so destroyed last: the repository and the controller below were built on
    // its registry, scope and client.
    ApiFixture fixture;
    std::shared_ptr<MessageRoutesState> routes;
    bool av = false;
    bool signedIn = false;
    // Read at every permission question, so a change counts from the next question on.
    bool mayRead = true;
    bool mayDelete = true;
    std::shared_ptr<AvWarningNoticeRepository> repository;
    std::unique_ptr<DesktopWarningController> shared;
    // Decides which operations get a "前往" link. Goto on 9002, for example, needs expense_apply,
    // while the feature behind 9005 is left out on purpose, so that row offers details only.
    QSet<QString> enterable{QStringLiteral("project_establish"), QStringLiteral("expense_apply"),
                            QStringLiteral("invoice_apply")};
    QStringList opened;
    // Counts the page's onWarningsRead calls. Tests use it to show that a success is reported once
    // and a failure not at all.
    int warningsRead = 0;
    std::unique_ptr<DesktopWarningPage> page;
};

// What the window shows, dialogs of its overlay included.
bool saveWarningScreen(QWidget *widget, const QString &name)
{
    // Runs the event loop for 80 ms, so that pending layout and paint events are handled before
    // the picture is taken.
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. The page tests share no state but
// the pinned clock, so each can also run alone.
class TestWarningPage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void factoryRowsAndTheirOperations();
    void goingToAFeatureMarksTheRowReadFirst();
    void openingAnUnreadRowMarksItReadOnce();
    void markReadInTheDialogUsesTheChosenFilter();
    void searchAndResetApplyTheFilters();
    void failedLoadOffersARetry();
    void failedMarkAllReadSaysSo();
    void avPageDeletesOnlyWithTheRight();
    void refusedDeleteSaysItCannot();
    void pageDisposesOnlyItsOwnController();
    void messageTypes_data();
    void messageTypes();
    void screenshots();
};

void TestWarningPage::initTestCase()
{
    // Fixes the time at 2026-12-10 14:00. From there 2026-12-09 17:20 reads "昨天 17:20", 2026-12-10
    // 09:30 reads "09:30", and 2026-11-28 14:00 reads "11-28 14:00". Moving this date breaks those
    // expectations.
    AppClock::setSource([] { return QDateTime(QDate(2026, 12, 10), QTime(14, 0)); });
}

void TestWarningPage::cleanupTestCase()
{
    // The source is set through a static call and would otherwise stay in force after the tests.
    AppClock::resetSource();
}

void TestWarningPage::factoryRowsAndTheirOperations()
{
    WarningPageWorld world(factoryWarnings());
    QVERIFY(world.signedIn);
    QVERIFY(world.open());
    // With untouched filters the query has no title, read flag or date range; only the domain's
    // source type narrows it.
    QCOMPARE(world.lastPageQuery(), QStringList({"pageNum=1", "pageSize=10", "sourceType=erp_warning"}));
    QCOMPARE(world.page->table()->rows().size(), 5);
    QStringList titles;
    for (const DesktopTableColumn &column : world.page->table()->columns()) {
        titles.append(column.title);
    }
    QCOMPARE(titles,
             QStringList({"消息标题", "消息类型", "消息内容", "阅读状态", "发送时间", "已读时间", "操作"}));
    QVERIFY(world.page->table()->hasPinnedColumn());

    // An untitled row falls back to "业务预警", and a row that is still unread shows "-" as its read
    // time. mid(0, 6) leaves out the seventh column, which holds the operations.
    const DesktopTableRowData untitled = world.row(QStringLiteral("9003"));
    QCOMPARE(untitled.cells.mid(0, 6),
             QStringList({"业务预警", "预警", "发票申请 FP-0456 开票金额与合同金额不一致", "未读",
                          "昨天 17:20", "-"}));
    // Markup in a service text is a text like any other.
    QCOMPARE(world.row(QStringLiteral("9005")).cells.at(0), QStringLiteral("<b>付款计划</b>到期提醒"));
    // Cells 3 to 5 are the read state, the sent time and the read time. The sent time is shortened
    // relative to today, while the read time keeps its full form.
    QCOMPARE(world.row(QStringLiteral("9004")).cells.mid(3, 3),
             QStringList({"已读", "11-28 14:00", "2026-11-29 09:12:00"}));

    // A route, a form path, an alias without its slash; an unknown route and a feature the user may
    // not enter lead nowhere; nothing is deleted in the factory domain.
    QCOMPARE(world.actionLabels(QStringLiteral("9001")), QStringList({"详情", "前往"}));
    QCOMPARE(world.actionLabels(QStringLiteral("9002")), QStringList({"详情", "前往"}));
    QCOMPARE(world.actionLabels(QStringLiteral("9003")), QStringList({"详情", "前往"}));
    QCOMPARE(world.actionLabels(QStringLiteral("9004")), QStringList({"详情"}));
    QCOMPARE(world.actionLabels(QStringLiteral("9005")), QStringList({"详情"}));

    auto *sourceType = world.find<DesktopSelectFilter>(QStringLiteral("desktop-warning-source-type"));
    QVERIFY(sourceType);
    QCOMPARE(sourceType->value(), QStringLiteral("erp_warning"));
    // The filter holds the type's key, and its input shows the label for that key.
    QCOMPARE(sourceType->input()->value(), QStringLiteral("预警"));
    QCOMPARE(world.find<DesktopDateRangeFilter>(QStringLiteral("desktop-warning-sent-time"))->label(),
             QStringLiteral("发送时间：全部"));

    // Searches through the controller and leaves the filter widgets alone. The title matches none
    // of the five rows, so the table must switch to its empty state.
    QVERIFY(awaitOutcome(world.page->controller()->applySearch(std::nullopt, WorkNoticeFilter::all,
                                                               QStringLiteral("erp_warning"),
                                                               QStringLiteral("无此标题")))
                .done);
    QVERIFY(world.page->table()->isEmptyStateShown());
}

void TestWarningPage::goingToAFeatureMarksTheRowReadFirst()
{
    WarningPageWorld world(factoryWarnings());
    QVERIFY(world.open());
    QVERIFY(world.clickAction(QStringLiteral("9002"), DesktopWarningPage::gotoAction));
    QVERIFY(waitUntil([&] { return !world.opened.isEmpty(); }));
    QCOMPARE(world.opened, QStringList({"expense_apply"}));
    // The request has been counted by the time the feature opens. The failing case below shows the
    // dependence: without a successful mark, nothing opens.
    QCOMPARE(world.count("PUT", "/system/message/read/9002"), std::size_t(1));
    QCOMPARE(world.warningsRead, 1);
    QVERIFY(!world.page->isDetailOpen());
    QVERIFY(world.settle());

    // A failed mark read goes nowhere.
    world.fixture.service.fault("PUT", "/system/message/read/9001", Fault::envelopeCode(500, "内部错误"));
    QVERIFY(world.clickAction(QStringLiteral("9001"), DesktopWarningPage::gotoAction));
    // Waits for the request itself before settling, because settling could succeed before the
    // click has started anything. Only after both does an unchanged list show that the failure
    // stopped the navigation.
    QVERIFY(waitUntil([&] { return world.count("PUT", "/system/message/read/9001") == 1; }));
    QVERIFY(world.settle());
    QCOMPARE(world.opened, QStringList({"expense_apply"}));
}

void TestWarningPage::openingAnUnreadRowMarksItReadOnce()
{
    WarningPageWorld world(factoryWarnings());
    QVERIFY(world.open());
    // The delay keeps the mark request in flight for 200 ms, long enough for the second click and
    // for the checks of the busy dialog.
    world.fixture.service.fault("PUT", "/system/message/read/9001", Fault::delay(200));
    world.clickRow(QStringLiteral("9001"));
    // The second click falls while the first mark is still running. It must not send another one,
    // which the count of 1 below confirms.
    world.clickRow(QStringLiteral("9001"));
    QVERIFY(world.page->isDetailOpen());
    auto *dialog = world.find<DesktopDetailDialog>(QStringLiteral("desktop-warning-detail-dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("消息详情"));
    QVERIFY(world.find<DesktopButton>(QStringLiteral("desktop-warning-detail-mark-read")));
    QCOMPARE(world.find<DesktopButton>(QStringLiteral("desktop-warning-detail-mark-read"))->text(),
             QStringLiteral("提交中…"));
    // Busy: the dialog does not close.
    dialog->closeAction()->click();
    QVERIFY(world.page->isDetailOpen());
    QVERIFY(world.settle());
    QCOMPARE(world.count("PUT", "/system/message/read/9001"), std::size_t(1));
    // The state and the read time are refreshed in the dialog that is already open. The read time
    // is 10:00:00, not the pinned 14:00, so it does not come from the page's clock.
    QCOMPARE(world.detailFields(),
             QStringList({"消息标题=项目回款逾期预警", "消息类型=预警", "阅读状态=已读", "发送时间=09:30",
                          "已读时间=2026-12-10 10:00:00",
                          "消息内容=项目「城东产业园二期」回款已逾期 15 天，应收 ¥1,280,000.00"}));
    // A read warning has nothing left to mark, so the button is gone altogether, not just
    // disabled.
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("desktop-warning-detail-mark-read")));
    QCOMPARE(world.page->table()->selectedId(), std::optional<QString>(QStringLiteral("9001")));
    QCOMPARE(world.warningsRead, 1);

    dialog->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    // A read row opens without a request.
    world.clickRow(QStringLiteral("9004"));
    QVERIFY(world.page->isDetailOpen());
    QCOMPARE(world.count("PUT", "/system/message/read/9004"), std::size_t(0));
}

void TestWarningPage::markReadInTheDialogUsesTheChosenFilter()
{
    WarningPageWorld world(factoryWarnings());
    QVERIFY(world.open());
    const std::size_t reads = world.pageReads();
    auto *readState = world.find<DesktopSelectFilter>(QStringLiteral("desktop-warning-read-state"));
    QVERIFY(chooseOption(readState, QStringLiteral("unread")));
    QCOMPARE(world.page->controller()->filter(), WorkNoticeFilter::unread);
    // Choosing an option changes the controller's filter but loads nothing. The choice takes
    // effect with the next load, whatever causes it.
    QCOMPARE(world.pageReads(), reads);

    world.fixture.service.fault("PUT", "/system/message/read/9002", Fault::envelopeCode(500, "内部错误"));
    // Opening an unread row marks it by itself. That attempt meets the fault, so the dialog stays
    // open with the error and a button that works again.
    world.page->openDetail(QStringLiteral("9002"));
    QVERIFY(world.settle());
    auto *error = world.find<QLabel>(QStringLiteral("desktop-warning-detail-action-error"));
    QVERIFY(error);
    QCOMPARE(error->text(), QStringLiteral("标记已读失败，请重试"));
    // Plain text keeps any markup in a message from being rendered.
    QCOMPARE(error->textFormat(), Qt::PlainText);
    auto *markRead = world.find<DesktopButton>(QStringLiteral("desktop-warning-detail-mark-read"));
    QVERIFY(markRead && markRead->isVisible() && markRead->isEnabled());
    QCOMPARE(markRead->text(), QStringLiteral("标记已读"));

    // The fault was used up by the first attempt, so this one succeeds. The dialog closes, and the
    // count of 2 is the automatic mark plus this click.
    markRead->click();
    QVERIFY(waitUntil([&] { return !world.page->isDetailOpen(); }));
    QCOMPARE(world.count("PUT", "/system/message/read/9002"), std::size_t(2));
    // The reload after the mark carries the unread filter chosen earlier, though nobody pressed
    // search. Since 9002 is now read, it drops out of the list.
    QCOMPARE(world.lastPageQuery(),
             QStringList({"pageNum=1", "pageSize=10", "sourceType=erp_warning", "readFlag=0"}));
    QVERIFY(world.row(QStringLiteral("9002")).id.isEmpty());
}

void TestWarningPage::searchAndResetApplyTheFilters()
{
    WarningPageWorld world(factoryWarnings());
    QVERIFY(world.open());
    auto *title = world.find<DesktopTextFilter>(QStringLiteral("desktop-warning-title"));
    QCOMPARE(title->hint(), QStringLiteral("请输入消息标题"));
    title->setText(QStringLiteral("逾期"));
    // Clearing the type means all types, so the search below sends no sourceType parameter at all.
    QVERIFY(chooseOption(world.find<DesktopSelectFilter>(QStringLiteral("desktop-warning-source-type")),
                         QString()));
    QVERIFY(chooseOption(world.find<DesktopSelectFilter>(QStringLiteral("desktop-warning-read-state")),
                         QStringLiteral("read")));

    auto *range = world.find<DesktopDateRangeFilter>(QStringLiteral("desktop-warning-sent-time"));
    QTest::mouseClick(range->button(), Qt::LeftButton);
    // Both days come from the pinned clock: 2026-12-01 and 2026-12-10. The calendar cells are
    // found by names built from these dates, so the month the calendar opens on must contain them.
    const QDate month = AppClock::today();
    const QDate first(month.year(), month.month(), 1);
    const QDate tenth(month.year(), month.month(), 10);
    auto *start =
        world.find<QWidget>(QStringLiteral("desktop-date-") + first.toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(start);
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::mouseClick(
        world.find<QWidget>(QStringLiteral("desktop-date-") + tenth.toString(QStringLiteral("yyyy-MM-dd"))),
        Qt::LeftButton);
    // The chosen range is only a draft on the page until a search is run.
    QVERIFY(waitUntil([&] { return world.page->rangeDraft().has_value(); }));
    QCOMPARE(range->label(), first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
                                 tenth.toString(QStringLiteral("yyyy-MM-dd")));
    QVERIFY(!range->clearButton()->isHidden());
    // Taken after all the filter choices, so the exact counts below show that search and reset
    // cause one load each.
    const std::size_t reads = world.pageReads();

    world.find<DesktopButton>(QStringLiteral("desktop-warning-search"))->click();
    QVERIFY(waitUntil([&] { return world.pageReads() == reads + 1; }));
    QVERIFY(world.settle());
    // The two days become whole-day bounds: 2026-12-01 00:00:00 to 2026-12-10 23:59:59, so the
    // last day is included in full.
    QCOMPARE(world.lastPageQuery(),
             QStringList({"pageNum=1", "pageSize=10", "title=逾期", "readFlag=1",
                          "params[beginTime]=" + first.toString(QStringLiteral("yyyy-MM-dd")) + " 00:00:00",
                          "params[endTime]=" + tenth.toString(QStringLiteral("yyyy-MM-dd")) + " 23:59:59"}));

    // Reset loads at once, without a click on search. It goes back to the domain's default and not
    // to nothing: the source type returns to erp_warning while title, read state and range are
    // cleared.
    world.find<DesktopButton>(QStringLiteral("desktop-warning-reset"))->click();
    QVERIFY(waitUntil([&] { return world.pageReads() == reads + 2; }));
    QVERIFY(world.settle());
    QCOMPARE(world.lastPageQuery(), QStringList({"pageNum=1", "pageSize=10", "sourceType=erp_warning"}));
    QCOMPARE(title->text(), QString());
    QCOMPARE(range->label(), QStringLiteral("发送时间：全部"));
    QVERIFY(range->clearButton()->isHidden());
    QCOMPARE(world.find<DesktopSelectFilter>(QStringLiteral("desktop-warning-read-state"))->value(),
             QString());
    QCOMPARE(world.find<DesktopSelectFilter>(QStringLiteral("desktop-warning-source-type"))->value(),
             QStringLiteral("erp_warning"));
}

void TestWarningPage::failedLoadOffersARetry()
{
    WarningPageWorld world(factoryWarnings());
    // Has to be set before open(), because showing the page starts the load that should fail.
    world.fixture.service.fault("GET", warningPagePath, Fault::envelopeCode(500, "数据库连接超时"));
    QVERIFY(world.open());
    DesktopErrorNotice *notice = world.find<DesktopErrorNotice>(QStringLiteral("desktop-error-notice"));
    QVERIFY(notice && notice->isVisible());
    // The notice has the page's own wording; the service's error text is not shown.
    QCOMPARE(notice->message(), QStringLiteral("预警通知加载失败，请重试"));
    world.find<DesktopButton>(QStringLiteral("desktop-error-notice-retry"))->click();
    QVERIFY(waitUntil([&] { return world.page->table()->rows().size() == 5; }));
    // The notice is hidden after the retry and not deleted, so the pointer taken before can still
    // be used.
    QVERIFY(!notice->isVisible());
}

void TestWarningPage::failedMarkAllReadSaysSo()
{
    WarningPageWorld world(factoryWarnings());
    QVERIFY(world.open());
    world.fixture.service.fault("PUT", "/system/message/readAll", Fault::envelopeCode(500, "内部错误"));
    world.find<DesktopButton>(QStringLiteral("desktop-warning-mark-all-read"))->click();
    QVERIFY(waitUntil([&] { return world.toasts().contains(QStringLiteral("错误：全部已读失败，请重试")); }));
    // A failed attempt must not tell the outside that warnings were read. The second click, which
    // meets no fault, raises the count to 1.
    QCOMPARE(world.warningsRead, 0);

    world.find<DesktopButton>(QStringLiteral("desktop-warning-mark-all-read"))->click();
    QVERIFY(waitUntil([&] { return world.warningsRead == 1; }));
    QVERIFY(world.settle());
    // Cell 3 is the read state. The row was unread at the start, so the table has taken over the
    // change.
    QCOMPARE(world.row(QStringLiteral("9001")).cells.at(3), QStringLiteral("已读"));
}

void TestWarningPage::avPageDeletesOnlyWithTheRight()
{
    WarningPageWorld world(avWarnings(), true);
    QVERIFY(world.signedIn);
    QVERIFY(world.open());
    // The av page is bound to av_warning, so it offers no choice of source type.
    QVERIFY(!world.find<DesktopSelectFilter>(QStringLiteral("desktop-warning-source-type")));
    QCOMPARE(world.lastPageQuery(), QStringList({"pageNum=1", "pageSize=10", "sourceType=av_warning"}));
    QCOMPARE(world.actionLabels(QStringLiteral("7001")), QStringList({"详情", "删除"}));

    QVERIFY(world.clickAction(QStringLiteral("7002"), DesktopWarningPage::deleteAction));
    auto *question = world.find<DesktopModalDialog>(QStringLiteral("desktop-warning-delete-dialog"));
    QVERIFY(question);
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("删除"));
    QVERIFY(question->findChild<QLabel *>() != nullptr);
    QStringList texts;
    for (const QLabel *label : question->findChildren<QLabel *>()) {
        texts.append(label->text());
    }
    QVERIFY(texts.contains(QStringLiteral("确定删除这条预警通知？")));
    // The click on the link only opened the question; the delete request goes out with this
    // confirmation.
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.count("DELETE", "/system/message/warning/7002") == 1; }));
    QVERIFY(world.settle());
    QVERIFY(waitUntil([&] { return world.row(QStringLiteral("7002")).id.isEmpty(); }));
    QCOMPARE(world.page->table()->rows().size(), 2);
    // Deleting the unread 7002 is also reported through onWarningsRead, once.
    QCOMPARE(world.warningsRead, 1);

    // Without the right the link is gone.
    world.mayDelete = false;
    // The controller is told to ask for the rights again, and the list is loaded anew before the
    // links are read.
    world.page->controller()->refreshAccess();
    QVERIFY(awaitOutcome(world.page->controller()->load()).done);
    QCOMPARE(world.actionLabels(QStringLiteral("7001")), QStringList({"详情"}));
}

void TestWarningPage::refusedDeleteSaysItCannot()
{
    WarningPageWorld world(avWarnings(), true);
    QVERIFY(world.open());
    // The right lost while the question is open: the controller refuses without a text of its own.
    QVERIFY(world.clickAction(QStringLiteral("7002"), DesktopWarningPage::deleteAction));
    // The dialog may be destroyed while the test still refers to it. A QPointer turns null then,
    // so the wait below can accept a deleted dialog as well as a hidden one.
    QPointer<DesktopModalDialog> first =
        world.find<DesktopModalDialog>(QStringLiteral("desktop-warning-delete-dialog"));
    QVERIFY(first);
    world.mayDelete = false;
    first->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasts().contains(QStringLiteral("错误：无法删除此预警通知")); }));
    // The right is asked for again on confirmation, so the refusal happens before any request
    // leaves.
    QCOMPARE(world.count("DELETE", "/system/message/warning/7002"), std::size_t(0));
    QVERIFY(waitUntil([&] { return !first || !first->isVisible(); }));
    // Carries out pending deleteLater() calls now, so a closed question does not linger among the
    // window's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A failed delete says the controller's text.
    world.mayDelete = true;
    world.fixture.service.fault("DELETE", "/system/message/warning/7001",
                                Fault::envelopeCode(500, "预警已归档"));
    QVERIFY(world.clickAction(QStringLiteral("7001"), DesktopWarningPage::deleteAction));
    DesktopModalDialog *question = nullptr;
    // Both questions have the same object name, so a plain search by name could return the old
    // one. This takes the visible dialog that is not the first.
    QVERIFY(waitUntil([&] {
        for (DesktopModalDialog *dialog : world.page->window()->findChildren<DesktopModalDialog *>(
                 QStringLiteral("desktop-warning-delete-dialog"))) {
            if (dialog != first.data() && dialog->isVisible()) {
                question = dialog;
            }
        }
        return question != nullptr;
    }));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return world.toasts().contains(QStringLiteral("错误：删除失败，请重试")); }));
    QCOMPARE(world.count("DELETE", "/system/message/warning/7001"), std::size_t(1));
    // Neither the refused nor the failed delete removed a row.
    QCOMPARE(world.page->table()->rows().size(), 3);
}

void TestWarningPage::pageDisposesOnlyItsOwnController()
{
    WarningPageWorld av(avWarnings(), true);
    QVERIFY(av.open());
    // A controller handed in from outside must survive the page, since its owner may go on using
    // it.
    av.page.reset();
    QVERIFY(!av.shared->isDisposed());

    WarningPageWorld factory(factoryWarnings());
    QVERIFY(factory.open());
    // The QPointer becomes null when the controller is destroyed, so the last check shows that the
    // page took its own controller down with it.
    QPointer<DesktopWarningController> own = factory.page->controller();
    QVERIFY(own && own != av.shared.get());
    factory.page.reset();
    QVERIFY(!own);
}

void TestWarningPage::messageTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("tone");
    // The tone travels as an int, so the enum does not have to be known to Qt's meta-type system
    // to be a test data column.
    const auto tone = [](DesktopTagTone value) { return int(value); };
    QTest::newRow("approval") << "approval"
                              << "审批" << tone(DesktopTagTone::Info);
    // Shares its label with the row before but has another tone, so the two types must stay
    // separate cases.
    QTest::newRow("workflow") << "workflow"
                              << "审批" << tone(DesktopTagTone::Primary);
    QTest::newRow("erp_warning") << "erp_warning"
                                 << "预警" << tone(DesktopTagTone::Danger);
    QTest::newRow("av_warning") << "av_warning"
                                << "预警" << tone(DesktopTagTone::Danger);
    QTest::newRow("workflow_comment") << "workflow_comment"
                                      << "流程评论" << tone(DesktopTagTone::Success);
    QTest::newRow("notice") << "notice"
                            << "公告" << tone(DesktopTagTone::Warning);
    QTest::newRow("worker_management") << "worker_management"
                                       << "工人管理" << tone(DesktopTagTone::Info);
    QTest::newRow("system") << "system"
                            << "系统" << tone(DesktopTagTone::Info);
    QTest::newRow("empty") << ""
                           << "系统" << tone(DesktopTagTone::Info);
}

// Runs once for each row of messageTypes_data(); Qt Test pairs the two by name.
void TestWarningPage::messageTypes()
{
    QFETCH(QString, type);
    QFETCH(QString, label);
    QFETCH(int, tone);
    QCOMPARE(DesktopWarningColumns::messageTypeLabel(type), label);
    QCOMPARE(int(DesktopWarningColumns::messageTypeTone(type)), tone);
}

void TestWarningPage::screenshots()
{
    WarningPageWorld factory(factoryWarnings());
    QVERIFY(factory.open());
    QVERIFY(saveWarningScreen(factory.page.get(), QStringLiteral("warning-notifications.png")));
    // Its mark read failed, so the dialog still offers it, under the failure's text.
    factory.fixture.service.fault("PUT", "/system/message/read/9001", Fault::envelopeCode(500, "内部错误"));
    factory.page->openDetail(QStringLiteral("9001"));
    QVERIFY(factory.settle());
    QVERIFY(factory.find<DesktopButton>(QStringLiteral("desktop-warning-detail-mark-read")));
    QVERIFY(saveWarningScreen(factory.page.get(), QStringLiteral("warning-detail-dialog.png")));

    WarningPageWorld av(avWarnings(), true);
    QVERIFY(av.open());
    QVERIFY(saveWarningScreen(av.page.get(), QStringLiteral("warning-notifications-av.png")));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included in the
// same file, after the class.
APP_TEST_MAIN(TestWarningPage)
#include "test_warning_page.moc"
