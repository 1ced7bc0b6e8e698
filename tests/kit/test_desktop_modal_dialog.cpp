#include "kit/desktop_button.h"
#include "kit/desktop_modal_dialog.h"
#include "kit/desktop_shortcut_scope.h"
#include "kit/desktop_style.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "support/test_support.h"

namespace {

struct DialogProbe
{
    QPointer<DesktopModalDialog> dialog;
    QPointer<DesktopModalRoute> route;
    int cancels = 0;
};

// A dialog whose cancel closes the route without a result and whose confirm closes it with true.
DesktopModalStack::Builder confirmDialog(std::shared_ptr<DialogProbe> probe,
                                         DesktopModalPresentation presentation, QWidget *content = nullptr)
{
    return [probe, presentation, content](DesktopModalRoute *route) {
        auto *dialog = new DesktopModalDialog(QStringLiteral("删除供应商"), presentation);
        if (content) {
            dialog->setContent(content);
        } else {
            dialog->setMessage(QStringLiteral("确定删除该供应商吗？"));
        }
        dialog->setConfirmLabel(QStringLiteral("删除"));
        QPointer<DesktopModalRoute> guard(route);
        dialog->setOnCancel([probe, guard] {
            ++probe->cancels;
            if (guard) {
                guard->close();
            }
        });
        dialog->setOnConfirm([guard] {
            if (guard) {
                guard->closeWith(true);
            }
        });
        probe->dialog = dialog;
        probe->route = route;
        return dialog;
    };
}

void pressEscape()
{
    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key_Escape);
}

} // namespace

class TestDesktopModalDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void confirmCompletesTheAwaitedResult();
    void cancelCompletesWithNothing();
    void barrierClickDoesNothing();
    void escapeReachesOnlyTheTopDialog();
    void escapeWhileBusyDoesNothing();
    void busyDisablesEveryControl();
    void confirmDisabledKeepsCancelEnabled();
    void sizeIsClampedIntoTheWindow();
    void buttonOrder_data();
    void buttonOrder();
    void focusReturnsOnClose();
    void serviceTextsStayPlain();
    void findShortcutRunsOnCtrlF();

private:
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopModalDialog::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1180, 720);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestDesktopModalDialog::cleanup()
{
    m_window.reset();
}

void TestDesktopModalDialog::confirmCompletesTheAwaitedResult()
{
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task = recordOutcome(
        showDesktopModalDialog<bool>(m_window.get(), confirmDialog(probe, DesktopModalPresentation::Form)),
        outcome);
    QVERIFY(probe->dialog);
    QVERIFY(!outcome->done);
    QTest::mouseClick(probe->dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY(!outcome->error);
    QCOMPARE(*outcome->value, std::optional<bool>(true));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!probe->dialog);
    QVERIFY(DesktopModalStack::existingFor(m_window.get())->routes().isEmpty());
}

void TestDesktopModalDialog::cancelCompletesWithNothing()
{
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task =
        recordOutcome(showDesktopModalDialog<bool>(
                          m_window.get(), confirmDialog(probe, DesktopModalPresentation::Confirmation)),
                      outcome);
    QTest::mouseClick(probe->dialog->closeButton(), Qt::LeftButton);
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(probe->cancels, 1);
    QCOMPARE(*outcome->value, std::optional<bool>());
    QCOMPARE(probe->dialog ? probe->dialog->closeButton()->toolTipText() : QStringLiteral("关闭"),
             QStringLiteral("关闭"));
}

void TestDesktopModalDialog::barrierClickDoesNothing()
{
    auto *below = new QLineEdit(m_window.get());
    below->setGeometry(2, 2, 100, 30);
    below->show();
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task = recordOutcome(
        showDesktopModalDialog<bool>(m_window.get(), confirmDialog(probe, DesktopModalPresentation::Form)),
        outcome);
    // Clicking through the window lands on the barrier, not on the input under it.
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(20);
    QVERIFY(!below->hasFocus());
    QCOMPARE(probe->cancels, 0);
    QVERIFY(probe->route && probe->route->isOpen());
    QCOMPARE(m_window->childAt(QPoint(10, 10))->objectName(), QStringLiteral("desktop-modal-barrier"));
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::escapeReachesOnlyTheTopDialog()
{
    auto lower = std::make_shared<DialogProbe>();
    auto upper = std::make_shared<DialogProbe>();
    auto lowerOutcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto upperOutcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto lowerTask = recordOutcome(
        showDesktopModalDialog<bool>(m_window.get(), confirmDialog(lower, DesktopModalPresentation::Form)),
        lowerOutcome);
    auto upperTask =
        recordOutcome(showDesktopModalDialog<bool>(
                          lower->dialog, confirmDialog(upper, DesktopModalPresentation::Confirmation)),
                      upperOutcome);
    QVERIFY(waitUntil([&] { return upper->dialog->isAncestorOf(QApplication::focusWidget()); }));
    pressEscape();
    QCOMPARE(upper->cancels, 1);
    QCOMPARE(lower->cancels, 0);
    QVERIFY(waitUntil([&] { return upperOutcome->done; }));
    // Even with the focus left in the lower dialog's tree, Escape there now closes the lower one only.
    lower->dialog->setFocus();
    pressEscape();
    QCOMPARE(lower->cancels, 1);
    QVERIFY(waitUntil([&] { return lowerOutcome->done; }));
}

void TestDesktopModalDialog::escapeWhileBusyDoesNothing()
{
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task = recordOutcome(
        showDesktopModalDialog<bool>(m_window.get(), confirmDialog(probe, DesktopModalPresentation::Form)),
        outcome);
    probe->dialog->setBusy(true);
    QVERIFY(waitUntil([&] { return probe->dialog->isAncestorOf(QApplication::focusWidget()); }));
    pressEscape();
    QCOMPARE(probe->cancels, 0);
    probe->dialog->setBusy(false);
    pressEscape();
    QCOMPARE(probe->cancels, 1);
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::busyDisablesEveryControl()
{
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task = recordOutcome(
        showDesktopModalDialog<bool>(m_window.get(), confirmDialog(probe, DesktopModalPresentation::Form)),
        outcome);
    probe->dialog->setBusy(true);
    QVERIFY(!probe->dialog->cancelButton()->isEnabled());
    QVERIFY(!probe->dialog->closeButton()->isEnabled());
    QVERIFY(!probe->dialog->confirmButton()->isEnabled());
    QVERIFY(probe->dialog->confirmButton()->isBusy());
    QTest::mouseClick(probe->dialog->cancelButton(), Qt::LeftButton);
    QCOMPARE(probe->cancels, 0);
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::confirmDisabledKeepsCancelEnabled()
{
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task = recordOutcome(
        showDesktopModalDialog<bool>(m_window.get(), confirmDialog(probe, DesktopModalPresentation::Form)),
        outcome);
    probe->dialog->setConfirmEnabled(false);
    QVERIFY(probe->dialog->cancelButton()->isEnabled());
    QVERIFY(!probe->dialog->confirmButton()->isEnabled());
    probe->dialog->setConfirmEnabled(true);
    QVERIFY(probe->dialog->confirmButton()->isEnabled());
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::sizeIsClampedIntoTheWindow()
{
    m_window->resize(1180, 600);
    auto *longForm = new QWidget;
    longForm->setMinimumHeight(2000);
    longForm->setMinimumWidth(100);
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task =
        recordOutcome(showDesktopModalDialog<bool>(
                          m_window.get(), confirmDialog(probe, DesktopModalPresentation::Form, longForm)),
                      outcome);
    probe->dialog->setDialogWidth(1400);
    QApplication::processEvents();
    QWidget *layer = probe->dialog->parentWidget();
    layer->resize(layer->size() + QSize(0, 1));
    layer->resize(layer->size() - QSize(0, 1));
    const QRect dialog = probe->dialog->geometry();
    QVERIFY2(dialog.height() <= 552, qPrintable(QString::number(dialog.height())));
    QVERIFY(dialog.width() <= 1180 - 48);
    QVERIFY(dialog.top() >= 24);
    QWidget *actions = probe->dialog->findChild<QWidget *>(QStringLiteral("desktop-modal-actions"));
    QVERIFY(actions);
    const QRect actionsInDialog(actions->mapTo(probe->dialog, QPoint(0, 0)), actions->size());
    QVERIFY(probe->dialog->rect().contains(actionsInDialog));
    QVERIFY(actions->isVisible());
    QVERIFY(probe->dialog->body()->verticalScrollBar()->maximum() > 0);
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::buttonOrder_data()
{
    QTest::addColumn<int>("presentation");
    QTest::addColumn<bool>("confirmFirst");
    QTest::addColumn<bool>("confirmLeft");
    QTest::newRow("form, cancel first") << int(DesktopModalPresentation::Form) << false << false;
    QTest::newRow("form, confirm first") << int(DesktopModalPresentation::Form) << true << true;
    QTest::newRow("confirmation ignores it") << int(DesktopModalPresentation::Confirmation) << true << false;
}

void TestDesktopModalDialog::buttonOrder()
{
    QFETCH(int, presentation);
    QFETCH(bool, confirmFirst);
    QFETCH(bool, confirmLeft);
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task =
        recordOutcome(showDesktopModalDialog<bool>(
                          m_window.get(), confirmDialog(probe, DesktopModalPresentation(presentation))),
                      outcome);
    probe->dialog->setConfirmFirst(confirmFirst);
    QApplication::processEvents();
    probe->dialog->findChild<QWidget *>(QStringLiteral("desktop-modal-actions"))->layout()->activate();
    const bool left = probe->dialog->confirmButton()->x() < probe->dialog->cancelButton()->x();
    QCOMPARE(left, confirmLeft);
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::focusReturnsOnClose()
{
    auto *input = new QLineEdit(m_window.get());
    input->setGeometry(10, 10, 200, 30);
    input->show();
    input->setFocus();
    QVERIFY(waitUntil([&] { return input->hasFocus(); }));
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    auto task = recordOutcome(
        showDesktopModalDialog<bool>(m_window.get(), confirmDialog(probe, DesktopModalPresentation::Form)),
        outcome);
    QVERIFY(waitUntil([&] { return probe->dialog->isAncestorOf(QApplication::focusWidget()); }));
    QVERIFY(!input->hasFocus());
    pressEscape();
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY(input->hasFocus());
}

void TestDesktopModalDialog::serviceTextsStayPlain()
{
    auto probe = std::make_shared<DialogProbe>();
    auto outcome = std::make_shared<Outcome<std::optional<bool>>>();
    const QString hostile = QStringLiteral("<img src=x>供应商");
    auto task =
        recordOutcome(showDesktopModalDialog<bool>(m_window.get(),
                                                   [probe, hostile](DesktopModalRoute *route) {
                                                       auto *dialog = new DesktopModalDialog(
                                                           hostile, DesktopModalPresentation::Confirmation);
                                                       dialog->setMessage(hostile);
                                                       dialog->setOnCancel([route] { route->close(); });
                                                       probe->dialog = dialog;
                                                       probe->route = route;
                                                       return dialog;
                                                   }),
                      outcome);
    auto *message = probe->dialog->findChild<QLabel *>(QStringLiteral("desktop-modal-message"));
    QVERIFY(message);
    QCOMPARE(message->textFormat(), Qt::PlainText);
    QCOMPARE(message->text(), hostile);
    probe->route->close();
    QVERIFY(waitUntil([&] { return outcome->done; }));
}

void TestDesktopModalDialog::findShortcutRunsOnCtrlF()
{
    int finds = 0;
    auto *keyword = new QLineEdit;
    auto *scope = new DesktopFindShortcut(
        keyword, [&] { ++finds; }, m_window.get());
    scope->setGeometry(0, 0, 300, 40);
    scope->show();
    keyword->setFocus();
    QVERIFY(waitUntil([&] { return keyword->hasFocus(); }));
    QTest::keyClick(keyword, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(finds, 1);
    QTest::keyClick(keyword, Qt::Key_F);
    QCOMPARE(finds, 1);
    QCOMPARE(keyword->text(), QStringLiteral("f"));
}

QTEST_MAIN(TestDesktopModalDialog)
#include "test_desktop_modal_dialog.moc"
