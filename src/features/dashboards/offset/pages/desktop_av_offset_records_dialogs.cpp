/*
 * Shows the offset records and one offset's detail as two modal dialogs over one shared
 * controller. Each entry function starts its loads without waiting for them, then opens a dialog
 * whose sync closure redraws state and content when the controller signals a change. A row of the
 * list opens the detail, and the detail can send its record again through a remark prompt and the
 * controller's update. Widgets and controllers are held in QPointers across awaits and callbacks,
 * because the dialogs do not own them and they may be gone by then.
 */
#include "features/dashboards/offset/pages/desktop_av_offset_records_dialogs.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/desktop_dictionary_labels.h"
#include "core/errors.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/dashboards/offset/av_offset_dashboard_controller.h"
#include "features/dashboards/offset/av_offset_dashboard_view.h"
#include "features/dashboards/offset/pages/desktop_av_offset_dashboard_page.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_columns_of.h"
#include "kit/table/desktop_table_pagination.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// The first approval load and the section's reload must pass the same key, or they would ask for
// different approvals of one offset id.
const QString businessKey = QStringLiteral("av_offset_record_offset");

// Loading wins over an error and an error over emptiness, so a retry shows as loading even if the
// last error is still set. The records list passes false for empty, so a page without rows still
// reaches Content and keeps its table and pagination.
DesktopDetailDialogState stateOf(bool loading, const std::optional<QString> &error, bool empty)
{
    if (loading) {
        return DesktopDetailDialogState::Loading;
    }
    if (error) {
        return DesktopDetailDialogState::Error;
    }
    return empty ? DesktopDetailDialogState::Empty : DesktopDetailDialogState::Content;
}

// Builds a new widget from the controller's current page on each call. The controller is
// dereferenced here without a check, so the caller must have made one, as sync does.
QWidget *recordsContent(QPointer<AvOffsetDashboardController> controller,
                        std::function<void(const QString &)> open)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The cells follow the order of the seven headers below; a column added or moved in one list
    // has to move in the other.
    const auto cells = [](const AvOffsetRecord &record) {
        return QStringList{
            AvOffsetView::orDash(record.peerName),          AvOffsetView::money(record.projectTotalAmount),
            AvOffsetView::money(record.payableTotalAmount), AvOffsetView::money(record.offsetAmount),
            AvOffsetView::money(record.diffAmount),         desktopApproveStatusLabel(record.approveStatus),
            AvOffsetView::orDash(record.offsetDate)};
    };
    // The offset id serves as the row id, because open hands the id it receives to the detail
    // dialog as the offset to load.
    const QList<DesktopTableRowData> rows = desktopTableRowsOf(
        controller->records(), &AvOffsetRecord::offsetId, cells, &AvOffsetRecord::peerName);
    layout->addWidget(
        createAvOffsetTable(QStringLiteral("av-offset-records-table"),
                            {QStringLiteral("客户名称"), QStringLiteral("立项总金额"),
                             QStringLiteral("挂账总金额"), QStringLiteral("冲账金额"), QStringLiteral("差异"),
                             QStringLiteral("审批状态"), QStringLiteral("冲账日期")},
                            rows, std::move(open)));
    auto *pagination = new DesktopTablePagination;
    pagination->setObjectName(QStringLiteral("av-offset-records-pagination"));
    // The page size is fixed at 10 here and in setState, which is why the change handler ignores
    // its second argument. With 23 records the third page holds 3.
    pagination->setPageSizes({10});
    pagination->setState(controller->recordsPage(), 10, controller->recordsTotal());
    pagination->setLoading(controller->isRecordsLoading());
    // Choosing a page just starts a load; the controller's change signal then runs sync, which
    // sets a newly built content, this pagination included.
    pagination->setOnChanged([controller](int page, int) {
        if (controller) {
            ignoringFailure(controller->loadRecords(page));
        }
    });
    layout->addWidget(pagination);
    return content;
}

// The record is read while the widgets are built and is not kept, so the reference need not
// outlive the call. The reload callback keeps its own copies of the approval pointer and the
// offset id.
QWidget *detailContent(const AvOffsetRecord &record, QPointer<DesktopApprovalDetailController> approval,
                       QString offsetId)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto *fields = new QWidget;
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("客户名称"), AvOffsetView::orDash(record.peerName)},
        {QStringLiteral("冲账日期"), AvOffsetView::orDash(record.offsetDate)},
        {QStringLiteral("立项总金额"), AvOffsetView::money(record.projectTotalAmount)},
        {QStringLiteral("挂账总金额"), AvOffsetView::money(record.payableTotalAmount)},
        {QStringLiteral("差异金额"), AvOffsetView::money(record.diffAmount)}};
    // Two label and value pairs share a grid row. For i = 3 the row is 1, the label goes to column
    // 2 and the value to column 3; the fifth pair, i = 4, starts row 2 at column 0.
    for (qsizetype i = 0; i < values.size(); ++i) {
        auto *label = new QLabel(values[i].first);
        label->setTextFormat(Qt::PlainText);
        auto *value = new DesktopReadonlyInput(values[i].second, QStringLiteral("—"));
        value->setObjectName(QStringLiteral("av-offset-detail-field-") + QString::number(i));
        grid->addWidget(label, int(i / 2), int(i % 2) * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, int(i / 2), int(i % 2) * 2 + 1);
    }
    // The value columns share the spare width, while label columns 0 and 2 get no stretch.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(fields);
    // These rows are keyed by position under the "detail-" prefix, and the empty callback leaves
    // them without an action column.
    layout->addWidget(createAvOffsetTable(
        QStringLiteral("av-offset-detail-table"),
        {QStringLiteral("立项项目"), QStringLiteral("客户名称"), QStringLiteral("立项金额"),
         QStringLiteral("挂账项目"), QStringLiteral("客户名称"), QStringLiteral("挂账金额")},
        desktopTableRowsAt(QStringLiteral("detail-"), AvOffsetView::detailRows(record)), {}));
    // The approval loads apart from the offset. Until its detail is there the section is left out;
    // the sync run by the approval's change signal then adds it.
    if (approval && approval->detail()) {
        layout->addWidget(new DesktopApprovalSection(
            approval,
            [approval, offsetId] {
                if (approval) {
                    ignoringFailure(approval->loadBusinessEntry(
                        ApprovalDetailEntry::business(offsetId, businessKey, true)));
                }
            },
            QStringLiteral("审批历史与评论")));
    }
    return content;
}

// Sends the record again under its own id, with the sources it already has and the remark the user
// confirms. The parameters are values because the coroutine outlives the press that starts it, and
// the controller may replace its record during the awaits.
QCoro::Task<void> resubmit(QPointer<QWidget> context, QPointer<AvOffsetDashboardController> controller,
                           AvOffsetRecord record)
{
    AvOffsetUpdateCommand command;
    // Projects are identified by source id and payables by record key; an item without its key, or
    // of another side type, is skipped. A project "P1", a payable "K1" and a project with an empty
    // id give the lists [P1] and [K1].
    for (const AvOffsetRecordItem &item : record.items) {
        if (item.sideType == QLatin1String("project") && !item.sourceId.isEmpty()) {
            command.projectIds.append(item.sourceId);
        } else if (item.sideType == QLatin1String("payable") && !item.recordKey.isEmpty()) {
            command.payableRecordKeys.append(item.recordKey);
        }
    }
    // Both sides must have a source. Checking here spares the user a remark dialog whose answer
    // could not be sent.
    if (command.projectIds.isEmpty() || command.payableRecordKeys.isEmpty()) {
        DesktopToast::showError(context, QStringLiteral("冲账详情缺少可编辑来源"));
        co_return;
    }
    QCoro::Task<std::optional<QString>> asking = showAvOffsetRemarkDialog(context, record.remark);
    const std::optional<QString> remark = co_await std::move(asking);
    // No remark means the dialog was cancelled; the context or the controller may also have gone
    // while it stood open.
    if (!context || !controller || !remark) {
        co_return;
    }
    // Peer, attachment and offset id are carried over unchanged, so the remark is the one field
    // the user can alter on this path.
    command.peerProfileId = record.peerProfileId;
    command.remark = *remark;
    command.attachmentUrl = record.attachmentUrl;
    command.offsetId = record.offsetId;
    QCoro::Task<std::optional<QString>> saving = controller->update(std::move(command));
    const std::optional<QString> id = co_await std::move(saving);
    if (!context) {
        co_return;
    }
    // A returned id means success. Without one the controller's save error is shown, and if there
    // is none, or the controller is gone, the coroutine ends without a toast.
    if (id) {
        DesktopToast::showSuccess(context, QStringLiteral("同行冲账已更新"));
    } else if (controller && controller->saveError()) {
        DesktopToast::showError(context, *controller->saveError());
    }
}

} // namespace

// Opens nothing without a controller. Otherwise the load is started and the task then waits for
// the modal to end; a failed load reaches the user through recordsError, not through this task.
QCoro::Task<void> showAvOffsetRecordsDialog(QWidget *context,
                                            QPointer<AvOffsetDashboardController> controller,
                                            QPointer<DesktopApprovalDetailController> approval)
{
    if (!controller) {
        co_return;
    }
    ignoringFailure(controller->loadRecords());
    QPointer<QWidget> place(context);
    DesktopModalStack::Builder builder = [controller, approval,
                                          place](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(QStringLiteral("冲账记录"));
        dialog->setObjectName(QStringLiteral("av-offset-records-dialog"));
        dialog->setDialogWidth(980);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        QPointer<DesktopModalRoute> guarded(route);
        dialog->setOnClose([guarded] {
            if (guarded) {
                guarded->close();
            }
        });
        // A retry asks for the page number the controller holds, so the user is not sent back to
        // the first page.
        dialog->setOnRetry([controller] {
            if (controller) {
                ignoringFailure(controller->loadRecords(controller->recordsPage()));
            }
        });
        QPointer<DesktopDetailDialog> shown(dialog);
        // The detail gets the caller's widget as its context, not this dialog, and the list is not
        // closed for it.
        const auto open = [place, controller, approval](const QString &id) {
            if (place) {
                ignoringFailure(showAvOffsetDetailDialog(place, controller, approval, id));
            }
        };
        // Outside the Content state just the state and message are set; no content is built from
        // data that is still loading or has failed.
        const auto sync = [shown, controller, open] {
            if (!shown || !controller) {
                return;
            }
            const DesktopDetailDialogState state =
                stateOf(controller->isRecordsLoading(), controller->recordsError(), false);
            shown->setState(state);
            shown->setMessage(controller->recordsError());
            if (state == DesktopDetailDialogState::Content) {
                shown->setContent(recordsContent(controller, open));
            }
        };
        // With the dialog as receiver, the connection ends when the dialog is destroyed. The
        // direct call that follows is needed because the load began earlier and may have signalled
        // before this connection existed.
        QObject::connect(controller, &ChangeNotifier::changed, dialog, sync);
        sync();
        return dialog;
    };
    co_await showDesktopModalDialog<bool>(context, std::move(builder));
}

// The offset and its approval are loaded independently. Without an approval controller the dialog
// still opens and lacks just the history section; without an offset controller nothing opens.
QCoro::Task<void> showAvOffsetDetailDialog(QWidget *context, QPointer<AvOffsetDashboardController> controller,
                                           QPointer<DesktopApprovalDetailController> approval,
                                           QString offsetId)
{
    if (!controller) {
        co_return;
    }
    ignoringFailure(controller->loadDetail(offsetId));
    if (approval) {
        ignoringFailure(
            approval->loadBusinessEntry(ApprovalDetailEntry::business(offsetId, businessKey, true)));
    }
    QPointer<QWidget> place(context);
    DesktopModalStack::Builder builder = [controller, approval, place,
                                          offsetId](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(QStringLiteral("冲账详情"));
        dialog->setObjectName(QStringLiteral("av-offset-detail-dialog"));
        dialog->setDialogWidth(900);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        QPointer<DesktopModalRoute> guarded(route);
        dialog->setOnClose([guarded] {
            if (guarded) {
                guarded->close();
            }
        });
        dialog->setOnRetry([controller, offsetId] {
            if (controller) {
                ignoringFailure(controller->loadDetail(offsetId));
            }
        });
        QPointer<DesktopDetailDialog> shown(dialog);
        const auto sync = [shown, controller, approval, place, offsetId] {
            if (!shown || !controller) {
                return;
            }
            const std::optional<AvOffsetRecord> &record = controller->detail();
            const DesktopDetailDialogState state =
                stateOf(controller->isDetailLoading(), controller->detailError(), !record);
            shown->setState(state);
            shown->setMessage(controller->detailError());
            QList<QWidget *> actions;
            // The actions are rebuilt on each sync, whatever the dialog state, so a record that
            // can no longer be resubmitted loses its button through the empty list.
            if (record && AvOffsetView::canResubmit(*record)) {
                auto *again =
                    new DesktopButton(QStringLiteral("编辑后重新提交"), DesktopButton::Variant::Filled);
                again->setObjectName(QStringLiteral("av-offset-resubmit"));
                again->setActive(!controller->isSaving());
                // Copied for the press handler, because the controller may hold another record by
                // the time the button is pressed.
                const AvOffsetRecord shownRecord = *record;
                again->setOnPressed([place, controller, shownRecord] {
                    // The button's active state dates from the last sync, so saving is checked
                    // again at the press to keep a second update from starting.
                    if (place && controller && !controller->isSaving()) {
                        ignoringFailure(resubmit(place, controller, shownRecord));
                    }
                });
                actions.append(again);
            }
            shown->setActions(actions);
            // Content implies a record here, since a missing one was passed to stateOf as empty;
            // the dereference relies on that.
            if (state == DesktopDetailDialogState::Content) {
                shown->setContent(detailContent(*record, approval, offsetId));
            }
        };
        QObject::connect(controller, &ChangeNotifier::changed, dialog, sync);
        if (approval) {
            QObject::connect(approval, &ChangeNotifier::changed, dialog, sync);
        }
        sync();
        return dialog;
    };
    co_await showDesktopModalDialog<bool>(context, std::move(builder));
}
