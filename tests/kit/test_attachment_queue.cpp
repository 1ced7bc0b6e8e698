/*
 * Runs the attachment queue widget against a real list model and an uploader that answers without
 * a network. Picked files enter through the model, the uploader returns an id or an exception, and
 * the helpers read the resulting rows back from the widget by object name. Button clicks travel
 * the other way, from the widget to the model. The last test leaves the model out and looks at
 * whether rebuilt rows are visible straight away.
 */
#include "core/errors.h"
#include "core/forms/attachment_list_model.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "platform/file_dialogs.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace {

// Answers every upload at once: the scripted failures first, then ids "id-1", "id-2", ….
struct InstantUploader
{
    // Uploads still to be refused. It drops below zero after further calls, which still means
    // success.
    int failures = 0;
    // Counts refused uploads too, so the number in an id tells which call produced it.
    int calls = 0;

    static QCoro::Task<OssUploadResult> answer(bool fail, QString id)
    {
        if (fail) {
            // Because the body holds a co_return, the function is a coroutine and the exception is
            // kept in the task until it is awaited. The arguments are taken by value, so they live
            // in the coroutine's own frame.
            throw ApiException(QStringLiteral("网络连接失败，请检查网络后重试"));
        }
        co_return OssUploadResult{id, {}, {}};
    }

    AttachmentUploader function()
    {
        // The lambda keeps a pointer to this uploader, so the uploader has to outlive the model.
        // The tests declare it before the model, which destroys it after.
        return [this](UploadResult) {
            ++calls;
            // The old value is compared before the decrement: with failures at 1 the first call
            // sees 1 and fails, the second sees 0 and succeeds.
            const bool fail = failures-- > 0;
            return answer(fail, QStringLiteral("id-%1").arg(calls));
        };
    }
};

DesktopPickedLocalFile picked(const QString &name, bool ready = true)
{
    // A message goes with the over-limit status only; a ready file carries none.
    return {QStringLiteral("/tmp/") + name, name, 1,
            ready ? DesktopPickedFileStatus::ready : DesktopPickedFileStatus::overLimit,
            ready ? std::nullopt : std::optional<QString>(QStringLiteral("文件大小超过 20MB 限制"))};
}

// Name and status text of every row the queue shows, after the replaced widgets are gone.
QStringList shown(DesktopAttachmentQueue &queue)
{
    // No event loop runs between the steps, so pending deletions are carried out here. Otherwise
    // findChild could return an old row that bears the same name as its replacement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList rows;
    // Rows are numbered from 0 without gaps, so the first name not found marks the end.
    for (int i = 0;; ++i) {
        auto *row = queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-row-%1").arg(i));
        if (!row) {
            break;
        }
        rows.append(row->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-attachment-name"))->text() +
                    QLatin1Char(':') +
                    row->findChild<QLabel *>(QStringLiteral("desktop-attachment-status"))->text());
    }
    return rows;
}

QAbstractButton *buttonOfRow(DesktopAttachmentQueue &queue, int row, const QString &name)
{
    auto *widget = queue.findChild<QWidget *>(QStringLiteral("desktop-attachment-row-%1").arg(row));
    // Null stands for a missing row as well as a missing button, which lets a test assert that a
    // button is absent.
    return widget ? widget->findChild<QAbstractButton *>(name) : nullptr;
}

} // namespace

class TestAttachmentQueue final : public QObject
{
    Q_OBJECT

private slots:
    void showsTheModelRows();
    void overLimitRowsReadTheQueueText_data();
    void overLimitRowsReadTheQueueText();
    void retryAndRemoveGoThroughTheModel();
    void outlivesItsModel();
    void rebuiltRowsShowAtOnce_data();
    void rebuiltRowsShowAtOnce();
};

void TestAttachmentQueue::showsTheModelRows()
{
    InstantUploader uploader;
    uploader.failures = 1;
    AttachmentListModel model(uploader.function());
    DesktopAttachmentQueue queue(true);
    queue.setModel(&model);
    QCOMPARE(shown(queue), QStringList());
    // One batch: the first upload fails and ends it, so both ready rows fail.
    model.add({picked(QStringLiteral("a.pdf")), picked(QStringLiteral("b.pdf")),
               picked(QStringLiteral("big.zip"), false)});
    QCOMPARE(shown(queue), (QStringList{QStringLiteral("a.pdf:上传失败"), QStringLiteral("b.pdf:上传失败"),
                                        QStringLiteral("big.zip:文件大小超过 20MB 限制")}));
    QVERIFY(buttonOfRow(queue, 0, QStringLiteral("desktop-attachment-retry")));
    // Trying again cannot help a file that is too large, so its row offers removal but no retry.
    QVERIFY(!buttonOfRow(queue, 2, QStringLiteral("desktop-attachment-retry")));
    QVERIFY(buttonOfRow(queue, 2, QStringLiteral("desktop-attachment-remove")));
}

void TestAttachmentQueue::overLimitRowsReadTheQueueText_data()
{
    QTest::addColumn<QString>("overLimitText");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("the queue's own") << QString() << QStringLiteral("文件超过 20MB 限制");
    QTest::newRow("the form's") << QStringLiteral("文件超过限制") << QStringLiteral("文件超过限制");
}

void TestAttachmentQueue::overLimitRowsReadTheQueueText()
{
    QFETCH(QString, overLimitText);
    QFETCH(QString, shownText);
    InstantUploader uploader;
    AttachmentListModel model(uploader.function());
    DesktopAttachmentQueue queue(true);
    // With nullopt the queue falls back on its own sentence; otherwise the text given by the form
    // takes its place.
    queue.setModel(&model, overLimitText.isEmpty() ? std::nullopt : std::optional(overLimitText));
    // An over-limit file the picker gave no message of its own.
    DesktopPickedLocalFile big = picked(QStringLiteral("big.zip"), false);
    // A message from the picker would be shown first, as showsTheModelRows expects for the same
    // file, so it is cleared to reach the fallback text.
    big.message = std::nullopt;
    model.add({big, picked(QStringLiteral("a.pdf"))});
    QCOMPARE(shown(queue),
             (QStringList{QStringLiteral("big.zip:") + shownText, QStringLiteral("a.pdf:上传成功")}));
}

void TestAttachmentQueue::retryAndRemoveGoThroughTheModel()
{
    QWidget tab;
    int marked = 0;
    // The scope is a child of the tab and is deleted with it. Its first callback counts how often
    // the tab is marked as edited.
    new DesktopWorkspaceEditScope(
        &tab, [&] { ++marked; }, [] {}, [](bool) {});
    InstantUploader uploader;
    uploader.failures = 1;
    AttachmentListModel model(uploader.function());
    auto *queue = new DesktopAttachmentQueue(true, &tab);
    queue->setModel(&model);
    model.add({picked(QStringLiteral("a.pdf"))});
    QCOMPARE(shown(*queue), QStringList{QStringLiteral("a.pdf:上传失败")});
    QTest::mouseClick(buttonOfRow(*queue, 0, QStringLiteral("desktop-attachment-retry")), Qt::LeftButton);
    QCOMPARE(shown(*queue), QStringList{QStringLiteral("a.pdf:上传成功")});
    // The refused upload was call 1, so the retry is call 2 and its id shows that the file was
    // really sent again.
    QCOMPARE(model.rows().first().ossId, std::optional<QString>(QStringLiteral("id-2")));
    QVERIFY(!buttonOfRow(*queue, 0, QStringLiteral("desktop-attachment-retry")));
    // A retry does not count as an edit of the form, while the removal below marks it once.
    QCOMPARE(marked, 0);
    QTest::mouseClick(buttonOfRow(*queue, 0, QStringLiteral("desktop-attachment-remove")), Qt::LeftButton);
    QCOMPARE(marked, 1);
    QVERIFY(model.rows().isEmpty());
    QCOMPARE(shown(*queue), QStringList());
}

void TestAttachmentQueue::outlivesItsModel()
{
    InstantUploader uploader;
    DesktopAttachmentQueue queue(false);
    {
        // The inner block ends the model's life while the queue and the uploader live on.
        AttachmentListModel model(uploader.function());
        queue.setModel(&model);
        model.add({picked(QStringLiteral("a.pdf"))});
        QCOMPARE(shown(queue), QStringList{QStringLiteral("a.pdf:上传成功")});
    }
    // The rows stay as last shown; their buttons no longer reach the model.
    QTest::mouseClick(buttonOfRow(queue, 0, QStringLiteral("desktop-attachment-remove")), Qt::LeftButton);
    QCOMPARE(shown(queue), QStringList{QStringLiteral("a.pdf:上传成功")});
}

void TestAttachmentQueue::rebuiltRowsShowAtOnce_data()
{
    QTest::addColumn<bool>("compact");
    // The two forms offer files through different controls, so the name looked for below depends
    // on this flag.
    QTest::newRow("drop area") << false;
    QTest::newRow("compact") << true;
}

void TestAttachmentQueue::rebuiltRowsShowAtOnce()
{
    QFETCH(bool, compact);
    QWidget window;
    auto *queue = new DesktopAttachmentQueue(compact, &window);
    // The window is shown first because a child counts as visible only when its parents are.
    window.show();
    // A rebuild of a queue on screen (a submit disables and enables it again) draws no empty frame.
    queue->setItems({{QStringLiteral("f1"), QStringLiteral("合同.pdf"), QStringLiteral("上传成功")}});
    queue->setQueueEnabled(false);
    // Replaced widgets may still be around under the same name, so one visible match is enough. No
    // events are processed before the check, which means the new rows must be visible as soon as
    // the rebuild returns.
    const auto visibleChild = [queue](const QString &name) {
        const QList<QWidget *> children = queue->findChildren<QWidget *>(name);
        return std::any_of(children.begin(), children.end(),
                           [](QWidget *child) { return child->isVisible(); });
    };
    QVERIFY(visibleChild(compact ? QStringLiteral("desktop-attachment-pick")
                                 : QStringLiteral("desktop-attachment-drop-area")));
    QVERIFY(visibleChild(QStringLiteral("desktop-attachment-row-0")));
}

APP_TEST_MAIN(TestAttachmentQueue)
#include "test_attachment_queue.moc"
