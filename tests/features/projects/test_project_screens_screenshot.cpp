/*
 * Drives the project list page against a test service and saves a PNG of several of its states,
 * from the loaded list to a running export. Each test builds its own ProjectListPageWorld, opens
 * the page, waits for the state it wants, checks it and hands the page to saveProjectScreen.
 * Faults set on the world's service make a request fail or run slowly, so their place before or
 * after open() decides which load they hit. No pixels are compared: a test passes on its own
 * checks and on the picture being saved.
 */
#include "features/approvals/pages/desktop_approval_comment_timeline_item.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "project_list_page_world.h"
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// What the window shows, dialogs of its overlay included.
bool saveProjectScreen(QWidget *widget, const QString &name)
{
    // Runs the event loop for 50 ms so that pending layout and paint events are handled before the
    // window is captured.
    QTest::qWait(50);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

// Answers a request for a save location with no value, so the export test needs no system dialog.
QCoro::Task<std::optional<QString>> noPlace()
{
    co_return std::nullopt;
}

} // namespace

// The project list as users meet it, one picture per state, for a look before a change lands.
class TestProjectScreensScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these private slots in declaration order, and a slot ending in _data supplies
    // the rows for the slot of the same name.
    void listStates_data();
    void listStates();
    void figuresShowWhole_data();
    void figuresShowWhole();
    void detailAndDeleteQuestion();
    void exportInProgress();
};

void TestProjectScreensScreenshot::listStates_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<int>("projects");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("name");
    // Values are streamed in the order of the addColumn calls. The string literal is stored as a
    // QString, which is the type QFETCH asks for.
    QTest::newRow("factory loaded") << false << 23 << false << "project-list-factory";
    QTest::newRow("av loaded") << true << 23 << false << "project-list-av";
    QTest::newRow("empty") << false << 0 << false << "project-list-empty";
    QTest::newRow("failed") << false << 23 << true << "project-list-failed";
}

void TestProjectScreensScreenshot::listStates()
{
    QFETCH(bool, av);
    QFETCH(int, projects);
    QFETCH(bool, failing);
    QFETCH(QString, name);
    ProjectListPageWorld world(av, generateProjects(projects, av, 1));
    // The fault has to be in place before open(), because the first list request is the one meant
    // to fail. Its path follows the av flag so that it matches the list being opened.
    if (failing) {
        world.fixture.service.fault("GET", av ? "/av/project/list" : "/erp/project/list",
                                    Fault::envelopeCode(500, "服务暂不可用"));
    }
    QVERIFY(world.open());
    // A page shows at most ten rows: 23 projects give 10 and 0 give 0. A failed load leaves none,
    // although the service holds 23.
    QCOMPARE(world.page->table()->rows().size(), failing ? 0 : std::min(projects, 10));
    QVERIFY(saveProjectScreen(world.page.get(), name));
}

void TestProjectScreensScreenshot::figuresShowWhole_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("name");
    QTest::newRow("factory") << false << "project-list-factory-figures";
    QTest::newRow("av") << true << "project-list-av-figures";
}

// Seven-digit amounts, a loss among them, stand whole in their columns, scrolled into view.
void TestProjectScreensScreenshot::figuresShowWhole()
{
    QFETCH(bool, av);
    QFETCH(QString, name);
    std::vector<nlohmann::ordered_json> projects = generateProjects(23, av, 1);
    // Every project gets the same wide amounts, so it does not matter which of them land on the
    // first page.
    for (nlohmann::ordered_json &project : projects) {
        project["initialProjectAmount"] = "8765432.10";
        project["finalReceivableAmount"] = "9999999.99";
        project["totalCostAmount"] = "1234567.89";
        project["profitAmount"] = "-1234567.89";
    }
    ProjectListPageWorld world(av, std::move(projects));
    QVERIFY(world.open());
    DesktopDataTable *table = world.page->table();
    QVERIFY(!table->rows().isEmpty());
    const QFontMetrics metrics(DesktopThemeFonts::font(14));
    const QList<qreal> widths = table->resolvedWidths().columns;
    // Counts the columns checked, so the test cannot pass by finding no figure column at all.
    int figures = 0;
    for (qsizetype column = 0; column < widths.size(); ++column) {
        if (table->columns().at(column).content != DesktopTableColumnContent::Figure) {
            continue;
        }
        ++figures;
        for (const DesktopTableRowData &row : table->rows()) {
            const QString cell = row.cells.value(column);
            // Measures the text in the theme font of size 14 and asks for 16 pixels on top: text
            // 70 pixels wide needs a column of at least 86.
            QVERIFY2(metrics.horizontalAdvance(cell) + 16 <= widths.at(column),
                     qPrintable(table->columns().at(column).title + QStringLiteral(" ") + cell));
        }
    }
    QCOMPARE(figures, 4);
    QScrollBar *across = table->bodyView()->horizontalScrollBar();
    across->setValue(across->maximum());
    QVERIFY(saveProjectScreen(world.page.get(), name));
}

void TestProjectScreensScreenshot::detailAndDeleteQuestion()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(world.page->table()->rows().front().id);
    QVERIFY(world.idle());
    DesktopButton *remove = nullptr;
    // Looks the button up anew on each poll; the pointer it ends with is clicked further down.
    QVERIFY(waitUntil([&] {
        remove = world.find<DesktopButton>(QStringLiteral("desktop-project-detail-delete"));
        return remove && remove->isVisible();
    }));
    // The detail as it settles once its approval's history and comments are in.
    QVERIFY(waitUntil([&] {
        const auto *section = world.find<DesktopApprovalSection>(QStringLiteral("desktop-approval-section"));
        return section && section->state() == DesktopApprovalSection::State::Timeline &&
               section->findChild<DesktopApprovalCommentTimelineItem *>();
    }));
    QTest::qWait(200);
    QVERIFY(saveProjectScreen(world.page.get(), QStringLiteral("project-detail-dialog")));
    QScrollBar *scroll = world.page->detailDialog()->contentScrollArea()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QVERIFY(saveProjectScreen(world.page.get(), QStringLiteral("project-detail-approval")));
    // Clicked only after both detail pictures, as the question would show up in them. The dialog
    // is looked up without waiting, so it must exist by the time click() returns.
    remove->click();
    QVERIFY(world.find<DesktopModalDialog>(QStringLiteral("desktop-project-delete-dialog")));
    QVERIFY(saveProjectScreen(world.page.get(), QStringLiteral("project-delete-question")));
}

void TestProjectScreensScreenshot::exportInProgress()
{
    ProjectListPageWorld world;
    QVERIFY(world.open());
    world.page->setSaveLocationChooser([](DesktopSaveDialogRequest) { return noPlace(); });
    // Set after open(), so the first load is not slowed. The 1500 ms delay keeps the export
    // running through the 200 ms wait here and the 50 ms wait in saveProjectScreen.
    world.fixture.service.fault("GET", "/erp/project/list", Fault::delay(1500));
    world.find<DesktopListToolButton>(QStringLiteral("desktop-project-list-export"))->click();
    QVERIFY(waitUntil([&] { return world.page->isExporting(); }));
    QTest::qWait(200);
    QVERIFY(saveProjectScreen(world.page.get(), QStringLiteral("project-list-exporting")));
    // Lets the export finish before the world is destroyed. The limit is generous because each
    // delayed list request takes at least 1.5 seconds.
    QVERIFY(waitUntil([&] { return !world.page->isExporting(); }, std::chrono::seconds(20)));
}

// The class uses Q_OBJECT inside a .cpp file, so its moc output is included after it.
APP_TEST_MAIN(TestProjectScreensScreenshot)
#include "test_project_screens_screenshot.moc"
