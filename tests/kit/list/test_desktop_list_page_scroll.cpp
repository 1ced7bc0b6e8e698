#include "kit/list/desktop_list_page_scroll.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// A page of a head taller than the window and a list of `rows` rows under it, in a page scroll 800 ×
// 600: the page scrolls.
struct ScrolledPage
{
    QWidget window;
    QListWidget *list = nullptr;
    DesktopListPageScroll *scroll = nullptr;

    explicit ScrolledPage(int rows)
    {
        auto *workspace = new QWidget;
        auto *column = new QVBoxLayout(workspace);
        column->setContentsMargins(0, 0, 0, 0);
        auto *head = new QWidget;
        head->setFixedHeight(700);
        column->addWidget(head);
        auto *body = new QWidget;
        auto *bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        list = new QListWidget;
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        for (int i = 0; i < rows; ++i) {
            list->addItem(QStringLiteral("第 %1 行").arg(i + 1));
        }
        bodyLayout->addWidget(list);
        column->addWidget(body, 1);
        scroll = new DesktopListPageScroll(workspace, body, 300);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        window.resize(800, 600);
        window.show();
    }

    // Turns the wheel over the list, down or up, as often as asked.
    void turn(int delta, int times)
    {
        QWidget *viewport = list->viewport();
        const QPointF at(40, 40);
        for (int i = 0; i < times; ++i) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // As from the window system: only such a turn goes on to the parents a list leaves it to.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QApplication::sendEvent(viewport, &wheel);
        }
    }
};

} // namespace

class TestDesktopListPageScroll final : public QObject
{
    Q_OBJECT

private slots:
    void wheelOverAListMovesTheListAlone();
};

// A list longer than its box takes the whole turn, past its end too: the page under it stays.
void TestDesktopListPageScroll::wheelOverAListMovesTheListAlone()
{
    ScrolledPage page(200);
    QVERIFY(QTest::qWaitForWindowExposed(&page.window));
    QTRY_VERIFY(page.scroll->verticalScrollBar()->maximum() > 0);
    QScrollBar *pageBar = page.scroll->verticalScrollBar();
    QScrollBar *listBar = page.list->verticalScrollBar();
    QVERIFY(listBar->maximum() > 0);

    page.turn(-120, 400);
    QCOMPARE(listBar->value(), listBar->maximum());
    QCOMPARE(pageBar->value(), 0);
    QVERIFY(saveScreenArtifact(&page.window, QStringLiteral("list-page-scroll-wheel-at-list-end.png")));
    page.turn(120, 400);
    QCOMPARE(listBar->value(), 0);
    QCOMPARE(pageBar->value(), 0);
}

APP_TEST_MAIN(TestDesktopListPageScroll)
#include "test_desktop_list_page_scroll.moc"
