/*
 * Opens the approval task detail dialog on one sample record of each kind and saves pictures of
 * what it shows. A data row gives the tab and business id that find the task in an
 * ApprovalDialogWorld, the title the facade must present and the name of the picture. The order
 * matters: the dialog has to be open and settled in its content state before the presentation is
 * read, and a visible record widget has to exist before anything is scrolled. A record with tables
 * gets a second picture, scrolled down to its first table. The code checks the title and that each
 * save succeeds; it does not judge how the picture looks.
 */
#include "features/approvals/pages/desktop_approval_task_detail_dialog.h"
#include "kit/detail/desktop_detail_dialog.h"

#include "approval_dialog_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// Saves the whole top-level window that holds the widget, not just the widget itself. The wait
// runs the event loop for 80 ms, so a scroll made just before the call has time to be laid out and
// painted.
bool saveBusinessDetailScreen(QWidget *widget, const QString &name)
{
    QTest::qWait(80);
    return saveScreenArtifact(widget->window(), name + QStringLiteral(".png"));
}

} // namespace

// The business record of each kind of approval as the task detail dialog shows it, read through the
// real providers from the sample records: one picture per kind, scrolled to its record.
class TestBusinessDetailScreensScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void businessRecordInTaskDetail_data();
    void businessRecordInTaskDetail();
};

void TestBusinessDetailScreensScreenshot::businessRecordInTaskDetail_data()
{
    // The tab and the id must match a task in the sample records, or the row stops at the check on
    // the task. The picture column is only the middle of the file name: "receipt-mark" becomes
    // "approval-business-receipt-mark.png". Two rows with the same picture text would write to the
    // same name.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("businessId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("picture");
    QTest::newRow("project payment") << "wait"
                                     << "5101"
                                     << "项目付款详情"
                                     << "project-payment";
    QTest::newRow("warehouse-out") << "wait"
                                   << "6201"
                                   << "出入库申请详情"
                                   << "material-issue";
    QTest::newRow("receipt mark") << "wait"
                                  << "6401"
                                  << "标记回款详情"
                                  << "receipt-mark";
    QTest::newRow("project reimbursement") << "wait"
                                           << "6602"
                                           << "报销详情"
                                           << "reimbursement";
    QTest::newRow("general payment") << "mine"
                                     << "6701"
                                     << "综合付款详情"
                                     << "general-payment";
    QTest::newRow("cost entry") << "mine"
                                << "7101"
                                << "成本录入详情"
                                << "cost-entry";
    QTest::newRow("settlement") << "mine"
                                << "7201"
                                << "项目结算详情"
                                << "settlement";
    QTest::newRow("labour report") << "done"
                                   << "6801"
                                   << "用工核算详情"
                                   << "production-report";
    QTest::newRow("stock entry") << "done"
                                 << "7301"
                                 << "库存详情"
                                 << "inventory-ledger";
    QTest::newRow("invoice") << "copy"
                             << "6901"
                             << "发票申请详情"
                             << "invoice-apply";
    QTest::newRow("wage batch") << "copy"
                                << "7001"
                                << "工资批量付款详情"
                                << "batch-payment";
}

void TestBusinessDetailScreensScreenshot::businessRecordInTaskDetail()
{
    QFETCH(QString, tab);
    QFETCH(QString, businessId);
    QFETCH(QString, title);
    QFETCH(QString, picture);
    ApprovalDialogWorld world;
    QVERIFY(world.signedIn);
    const std::optional<DesktopApprovalTask> task = world.task(tab, businessId);
    QVERIFY(task);
    // As the reviewer sees it: the dialog's arrangement that shows the record itself.
    OpenedTaskDialog opened = world.openTask(world.dialogInputs(*task, true));
    QVERIFY(opened.dialog);
    QVERIFY(world.dialogSettled(opened));
    QCOMPARE(opened.dialog->frame()->state(), DesktopDetailDialogState::Content);
    const std::optional<BusinessDetailPresentation> presentation = world.facade->businessPresentation();
    QVERIFY(presentation);
    QCOMPARE(presentation->title, title);

    QWidget *content = nullptr;
    // More than one widget may carry this object name, so only a visible one counts, and the last
    // visible one found wins. The search repeats until there is one.
    QVERIFY(waitUntil([&] {
        for (QWidget *candidate :
             opened.dialog->findChildren<QWidget *>(QStringLiteral("desktop-approval-business-content"))) {
            if (candidate->isVisible()) {
                content = candidate;
            }
        }
        return content != nullptr;
    }));
    QScrollArea *scroll = opened.dialog->scrollArea();
    scroll->ensureWidgetVisible(content, 0, 0);
    // Mapped to the scrolled widget and not to the view, so the result does not depend on how far
    // the area is scrolled already. The scroll bar limits the value to its range, so a record near
    // the end may not reach the very top.
    const QPoint top = content->mapTo(scroll->widget(), QPoint(0, 0));
    scroll->verticalScrollBar()->setValue(top.y());
    QVERIFY(saveBusinessDetailScreen(opened.dialog, QStringLiteral("approval-business-") + picture));
    if (!presentation->tables.isEmpty()) {
        // The record's lines, which lie below its fields.
        auto *table = content->findChild<QWidget *>(QStringLiteral("desktop-approval-business-table-0"));
        QVERIFY(table);
        // Stops 40 pixels short, so that a strip above the table stays in the picture: a table at
        // 600 scrolls to 560.
        scroll->verticalScrollBar()->setValue(table->mapTo(scroll->widget(), QPoint(0, 0)).y() - 40);
        QVERIFY(saveBusinessDetailScreen(opened.dialog, QStringLiteral("approval-business-") + picture +
                                                            QStringLiteral("-lines")));
    }
}

APP_TEST_MAIN(TestBusinessDetailScreensScreenshot)

#include "test_business_detail_screens_screenshot.moc"
