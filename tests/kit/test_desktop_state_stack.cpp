/*
 * Checks a stack that shows one thing at a time: its body, its own state view with a message, a
 * failure or a loading sign, or a view added by the page. Each test puts a stack into a window,
 * switches it with the show calls, and checks what is visible and which named parts the state view
 * holds. The notice is apart from these: a stack built with margins has one, and it appears and
 * goes together with the body. The windows are shown before visibility is checked, because
 * isVisible() is false under a hidden ancestor.
 */
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Searches all descendants, so it serves a state view and a bare notice alike. Null means that no
// retry is offered.
DesktopButton *retryOf(QWidget *widget)
{
    return widget->findChild<DesktopButton *>(QStringLiteral("desktop-error-notice-retry"));
}

// Reads the label itself, where message() gives what the view reports. Without a label the result
// is empty, so a comparison fails instead of crashing.
QString messageOf(const DesktopStateView *view)
{
    const auto *label = view->findChild<QLabel *>(QStringLiteral("desktop-state-message"));
    return label ? label->text() : QString();
}

} // namespace

class TestDesktopStateStack final : public QObject
{
    Q_OBJECT

private slots:
    void messageStandsInTheBodysPlace_data();
    void messageStandsInTheBodysPlace();
    void repeatedStateKeepsItsView();
    void pagesOwnViews_data();
    void pagesOwnViews();
    void noticeAboveTheBody();
    void wrappedFailureShowsWhole();
};

void TestDesktopStateStack::messageStandsInTheBodysPlace_data()
{
    // Both ways of sizing have to behave alike in what they show and hide, so each test using
    // these rows runs once for either.
    QTest::addColumn<int>("sizing");
    QTest::newRow("largest") << int(DesktopStateSizing::largest);
    QTest::newRow("shown") << int(DesktopStateSizing::shown);
}

void TestDesktopStateStack::messageStandsInTheBodysPlace()
{
    QFETCH(int, sizing);
    QWidget window;
    auto *body = new QLabel(QStringLiteral("正文"));
    // The window's layout makes the stack a child of the window, so the stack is deleted with it.
    auto *stack = new DesktopStateStack(body, DesktopStateSizing(sizing));
    (new QVBoxLayout(&window))->addWidget(stack);
    window.resize(480, 320);
    window.show();
    QVERIFY(body->isVisible());

    // The second argument names the icon; further down, leaving it out removes the icon.
    stack->showMessage(QStringLiteral("暂无数据"), QStringLiteral("inbox"));
    QVERIFY(!stack->isShowingBody());
    QVERIFY(!body->isVisible());
    QVERIFY(stack->stateView()->isVisible());
    QCOMPARE(stack->stateView()->message(), QStringLiteral("暂无数据"));
    QCOMPARE(messageOf(stack->stateView()), QStringLiteral("暂无数据"));
    QVERIFY(stack->stateView()->findChild<QWidget *>(QStringLiteral("desktop-state-icon")));
    QVERIFY(!retryOf(stack->stateView()));

    // Without an icon, and after a failure, the message shows alone.
    stack->showFailure(QStringLiteral("加载失败"), [] {});
    QVERIFY(retryOf(stack->stateView()));
    stack->showMessage(QStringLiteral("暂无权限"));
    QVERIFY(!stack->stateView()->findChild<QWidget *>(QStringLiteral("desktop-state-icon")));
    QVERIFY(!retryOf(stack->stateView()));
    QCOMPARE(messageOf(stack->stateView()), QStringLiteral("暂无权限"));

    stack->showBody();
    QVERIFY(stack->isShowingBody());
    QVERIFY(body->isVisible());
    // The state view can still be asked for once the body is back; it is hidden, not null.
    QVERIFY(!stack->stateView()->isVisible());
}

void TestDesktopStateStack::repeatedStateKeepsItsView()
{
    QWidget window;
    auto *stack = new DesktopStateStack(new QLabel(QStringLiteral("正文")));
    (new QVBoxLayout(&window))->addWidget(stack);
    window.show();
    stack->showMessage(QStringLiteral("暂无数据"), QStringLiteral("inbox"));
    // A QPointer turns null when its object is deleted, so it tells whether the view was kept or
    // built anew.
    QPointer<QLabel> label = stack->stateView()->findChild<QLabel *>(QStringLiteral("desktop-state-message"));
    QVERIFY(label);
    stack->showMessage(QStringLiteral("暂无数据"), QStringLiteral("inbox"));
    QVERIFY(label);
    // Another icon is another state.
    stack->showMessage(QStringLiteral("暂无数据"));
    // No events are processed in between, so the old label has to be deleted within the call
    // itself.
    QVERIFY(!label);
}

void TestDesktopStateStack::pagesOwnViews_data()
{
    // Runs with the same two sizings as the message test.
    messageStandsInTheBodysPlace_data();
}

void TestDesktopStateStack::pagesOwnViews()
{
    QFETCH(int, sizing);
    QWidget window;
    auto *body = new QLabel(QStringLiteral("正文"));
    auto *stack = new DesktopStateStack(body, DesktopStateSizing(sizing));
    // Made without a parent: addView() takes them into the stack, where they stay hidden until
    // showView() names one.
    auto *loading = new QLabel(QStringLiteral("正在加载图片"));
    auto *failure = new QLabel(QStringLiteral("图片加载失败"));
    stack->addView(loading);
    stack->addView(failure);
    (new QVBoxLayout(&window))->addWidget(stack);
    window.resize(480, 320);
    window.show();
    QVERIFY(body->isVisible());
    QVERIFY(!loading->isVisible() && !failure->isVisible());

    stack->showView(loading);
    QVERIFY(loading->isVisible());
    // One out of four is visible: the body, either of the page's views, or the stack's own state
    // view.
    QVERIFY(!body->isVisible() && !failure->isVisible() && !stack->stateView()->isVisible());
    QVERIFY(!stack->isShowingBody());
    stack->showView(failure);
    QVERIFY(failure->isVisible() && !loading->isVisible());
    stack->showLoading();
    QVERIFY(stack->stateView()->isVisible() && stack->stateView()->isLoading());
    QVERIFY(!failure->isVisible());
    stack->showBody();
    QVERIFY(body->isVisible() && !loading->isVisible() && !failure->isVisible());
    // Being replaced does not cost a view its place: it still belongs to the stack and can be
    // shown again.
    QCOMPARE(loading->parentWidget(), stack);
}

void TestDesktopStateStack::noticeAboveTheBody()
{
    QWidget window;
    auto *body = new QLabel(QStringLiteral("正文"));
    // Giving margins, not a sizing, is what makes a stack with a notice. They inset the content by
    // 16 at the sides and 12 at the top.
    auto *stack = new DesktopStateStack(body, QMargins(16, 12, 16, 0));
    (new QVBoxLayout(&window))->addWidget(stack);
    window.resize(480, 320);
    window.show();
    DesktopErrorNotice *notice = stack->notice();
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());
    const int top = body->mapTo(stack, QPoint()).y();
    // The inset stays while no notice shows.
    QCOMPARE(top, 12);

    int retried = 0;
    // The arguments are the message, what a retry runs, and a detail that ends up as the tool tip.
    stack->setNotice(
        QStringLiteral("刷新失败"), [&retried] { ++retried; }, QStringLiteral("服务繁忙"));
    QVERIFY(notice->isVisible());
    QVERIFY(body->isVisible());
    QCOMPARE(notice->message(), QStringLiteral("刷新失败"));
    QCOMPARE(notice->toolTip(), QStringLiteral("服务繁忙"));
    // The notice starts at the left and top margins, at the height where the body stood before.
    QCOMPARE(notice->mapTo(stack, QPoint()), QPoint(16, 12));
    retryOf(notice)->click();
    QCOMPARE(retried, 1);

    // The notice belongs to the body: a state in the body's place hides both.
    stack->showLoading();
    QVERIFY(!notice->isVisible());
    stack->showBody();
    // The notice comes back with its body without being set again, so loading hides it but does
    // not clear it.
    QVERIFY(notice->isVisible());
    stack->setNotice(std::nullopt, {});
    QVERIFY(!notice->isVisible());

    // A stack made without a notice has none and ignores one.
    DesktopStateStack plain(new QLabel);
    // notice() is null for such a stack, so callers have to check it.
    QVERIFY(!plain.notice());
    plain.setNotice(QStringLiteral("刷新失败"), {});
}

void TestDesktopStateStack::wrappedFailureShowsWhole()
{
    QWidget window;
    auto *stack = new DesktopStateStack(new QLabel(QStringLiteral("正文")));
    (new QVBoxLayout(&window))->addWidget(stack);
    window.resize(640, 360);
    window.show();
    const QString message = QStringLiteral("ApiException: 统计服务维护中，客户排行暂时无法读取，请稍后再试 "
                                           "(statusCode: 500, code: 500)");
    stack->showFailure(message, [] {});
    // The picture is taken once the layouts have settled.
    QVERIFY(saveScreenArtifact(&window, QStringLiteral("state-view-wrapped-failure.png")));

    DesktopStateView *view = stack->stateView();
    // A failure puts its message into the error notice inside the state view, under another object
    // name than a plain message; messageOf() would not find it.
    const auto *label = view->findChild<QLabel *>(QStringLiteral("desktop-error-notice-message"));
    QVERIFY(label);
    QCOMPARE(label->text(), message);
    // The message wraps within the column and its label is as high as its wrapped lines.
    QVERIFY(label->width() <= 320);
    // Taller than one and a half lines means at least two: at a line height of 20 the limit is 30,
    // which one line misses and two lines, 40, pass.
    QVERIFY(label->heightForWidth(label->width()) > label->fontMetrics().height() * 3 / 2);
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(
                 QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
    const QWidget *notice = view->findChild<QWidget *>(QStringLiteral("desktop-error-notice"));
    QVERIFY(notice);
    // The label is mapped into the notice first, because its own geometry is relative to its
    // direct parent.
    QVERIFY(QRect(QPoint(), notice->size()).contains(QRect(label->mapTo(notice, QPoint()), label->size())));
    DesktopButton *retry = retryOf(view);
    QVERIFY(retry && retry->isVisible());
    // The button comes under a message of varying height, so it is checked against both the view
    // and the notice: neither may cut it off.
    const QRect retryRect(retry->mapTo(view, QPoint()), retry->size());
    QVERIFY(QRect(QPoint(), view->size()).contains(retryRect));
    QVERIFY(QRect(QPoint(), notice->size()).contains(QRect(retry->mapTo(notice, QPoint()), retry->size())));
}

APP_TEST_MAIN(TestDesktopStateStack)
#include "test_desktop_state_stack.moc"
