/*
 * Shows two history dialogs, one for the invoice status changes of a payable and one for its
 * payments. Each show function fills a DesktopRecordsDialogSpec with callbacks that read the
 * controller's loading flag, error and records, and then awaits the shared records dialog. The
 * body callbacks build a fresh widget from the records as they stand at that moment. The invoice
 * dialog also withholds its content when mayEdit does not grant it. The controllers are watched
 * through QPointer, so a deleted one reads as not loading, without error and with no records.
 */
#include "features/payables_receivables/pages/desktop_payable_records_dialogs.h"

#include "core/async/ignoring_failure.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/desktop_project_payable_controller.h"
#include "kit/dialogs/desktop_records_dialog.h"
#include "kit/layout/desktop_tag.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"
#include "kit/table/desktop_invoice_status_tone.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel *recordsText(const QString &text, Qt::Alignment alignment = Qt::AlignCenter, int size = 13,
                    QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    // Names and remarks are shown literally, so markup typed into them has no effect.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(size, weight));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setWordWrap(true);
    // The records may be selected and copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *centredTag(const QString &label, DesktopTagTone tone)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DesktopTag::web(label, tone, true), 0, Qt::AlignCenter);
    return holder;
}

QWidget *invoiceStatusTag(const QString &code)
{
    const QString label = payableInvoiceLabel(code);
    // Only a code found in the vocabulary gets a coloured tag; another is shown as plain text with
    // the label payableInvoiceLabel gives it.
    if (InvoiceStatusVocabulary::find(code)) {
        return centredTag(label, desktopInvoiceStatusTagTone(code));
    }
    return recordsText(label);
}

QWidget *recordsColumn(const QString &name)
{
    auto *body = new QWidget;
    body->setObjectName(name);
    // Both bodies cast this layout back to QVBoxLayout to add to it, so another layout type here
    // would break them.
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return body;
}

} // namespace

QWidget *desktopPayableInvoiceRecordsBody(const QList<DesktopPayableInvoiceRecord> &records,
                                          const QString &rowTitle)
{
    QWidget *body = recordsColumn(QStringLiteral("payable-invoice-records-body"));
    auto *layout = static_cast<QVBoxLayout *>(body->layout());
    QLabel *title = recordsText(rowTitle, Qt::AlignLeft, 12);
    title->setObjectName(QStringLiteral("payable-invoice-records-title"));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(DesktopPalette::secondaryText.name()));
    layout->addWidget(title);
    if (records.isEmpty()) {
        QLabel *empty = recordsText(QStringLiteral("暂无变更记录"));
        empty->setObjectName(QStringLiteral("payable-invoice-records-empty"));
        empty->setMinimumHeight(80);
        layout->addWidget(empty);
        return body;
    }
    auto *table = new DesktopEditableTable;
    table->setObjectName(QStringLiteral("payable-invoice-records-table"));
    table->setColumns({{QStringLiteral("变更前"), 110},
                       {QStringLiteral("变更后"), 110},
                       {QStringLiteral("操作人"), 120},
                       {QStringLiteral("操作时间"), 170},
                       {QStringLiteral("备注"), 180, Qt::AlignLeft}});
    QList<DesktopEditableRow> rows;
    int index = 0;
    for (const DesktopPayableInvoiceRecord &record : records) {
        // The row id is just the position, starting at 0, so it holds for this one build of the
        // table and does not identify the record. A remark made only of blanks shows as a dash.
        rows.append({QString::number(index++),
                     {invoiceStatusTag(record.oldInvoiceStatus), invoiceStatusTag(record.newInvoiceStatus),
                      recordsText(record.createByName), recordsText(record.createTime),
                      recordsText(record.remark.trimmed().isEmpty() ? QStringLiteral("-") : record.remark,
                                  Qt::AlignLeft)}});
    }
    table->setRows(rows);
    layout->addWidget(table);
    return body;
}

namespace {

// An empty list has no case of its own: the table is then given no rows, and the total still
// follows.
QWidget *paymentRecordsBody(const QList<DesktopProjectPayablePaymentRecord> &records,
                            const DesktopProjectPayableRow &row)
{
    QWidget *body = recordsColumn(QStringLiteral("payable-payment-records-body"));
    auto *layout = static_cast<QVBoxLayout *>(body->layout());
    auto *table = new DesktopEditableTable;
    table->setObjectName(QStringLiteral("payable-payment-records-table"));
    table->setColumns({{QStringLiteral("付款金额"), 120},
                       {QStringLiteral("申请人"), 120},
                       {QStringLiteral("申请时间"), 170},
                       {QStringLiteral("审批完成时间"), 170},
                       {QStringLiteral("说明"), 110}});
    QList<DesktopEditableRow> rows;
    int index = 0;
    for (const DesktopProjectPayablePaymentRecord &record : records) {
        // A blank applicant is named as not recorded, while blank times become a dash through
        // orDash; other texts are shown unchanged, spaces included.
        const QString applicant =
            record.createByName.trimmed().isEmpty() ? QStringLiteral("申请人未记录") : record.createByName;
        const auto orDash = [](const QString &text) {
            return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
        };
        // The last cell depends on legacy alone: a warning tag when it is set, a tag for approved
        // otherwise. The cells must keep the column order set above.
        rows.append({QString::number(index++),
                     {recordsText(DesktopProjectPayableLabels::money(record.paymentAmount), Qt::AlignRight,
                                  13, QFont::Bold),
                      recordsText(applicant), recordsText(orDash(record.applyTime)),
                      recordsText(orDash(record.approvedTime)),
                      record.legacy ? centredTag(QStringLiteral("历史兼容"), DesktopTagTone::Warning)
                                    : centredTag(QStringLiteral("审批通过"), DesktopTagTone::Success)}});
    }
    table->setRows(rows);
    layout->addWidget(table);
    // Taken from the row's own paid amount, not added up from the records, so the list and the
    // total come from separate sources.
    QLabel *total =
        recordsText(QStringLiteral("累计已付：") + DesktopProjectPayableLabels::money(row.paidAmount),
                    Qt::AlignRight, 14, QFont::DemiBold);
    total->setObjectName(QStringLiteral("payable-payment-records-total"));
    layout->addWidget(total);
    return body;
}

} // namespace

QCoro::Task<void> showDesktopPayableInvoiceRecordsDialog(QWidget *context,
                                                         DesktopPayableInvoiceController *controller,
                                                         QString rowTitle, std::function<bool()> mayEdit,
                                                         ChangeNotifier *rightChanged,
                                                         std::function<void(DesktopModalRoute *route)> opened)
{
    QPointer<DesktopPayableInvoiceController> owner(controller);
    DesktopRecordsDialogSpec spec;
    spec.objectName = QStringLiteral("payable-invoice-records");
    spec.title = QStringLiteral("发票状态变更记录");
    spec.width = 760;
    // nullopt lets the content show; a text takes its place. An empty mayEdit counts as no right,
    // and the right is asked again at each call, so it can be lost while the dialog is open.
    spec.withheld = [mayEdit]() -> std::optional<QString> {
        if (mayEdit && mayEdit()) {
            return std::nullopt;
        }
        return QStringLiteral("暂无权限查看此详情");
    };
    spec.loading = [owner] { return owner && owner->isLoading(); };
    spec.failure = [owner] { return owner ? owner->error() : std::optional<QString>(); };
    // The reload is not awaited and its failure is dropped here; the dialog learns of one from the
    // controller's error() above.
    spec.retry = [owner] {
        if (owner) {
            ignoringFailure(owner->load());
        }
    };
    spec.body = [owner, rowTitle] {
        return desktopPayableInvoiceRecordsBody(
            owner ? owner->records() : QList<DesktopPayableInvoiceRecord>(), rowTitle);
    };
    // rightChanged is listed too because the answer of withheld can change while the controller
    // stays the same.
    spec.sources = {controller, rightChanged};
    spec.opened = std::move(opened);
    co_await showDesktopRecordsDialog(context, std::move(spec));
}

QCoro::Task<void> showDesktopPayablePaymentRecordsDialog(QWidget *context,
                                                         DesktopProjectPayableController *controller,
                                                         DesktopProjectPayableRow row,
                                                         std::function<void(DesktopModalRoute *route)> opened)
{
    QPointer<DesktopProjectPayableController> owner(controller);
    DesktopRecordsDialogSpec spec;
    spec.objectName = QStringLiteral("payable-payment-records");
    spec.title = row.title() + QStringLiteral(" - 付款记录");
    spec.width = 760;
    // Unlike the invoice dialog, this one sets no withheld callback: a caller that needs a right
    // checked must do so before opening it.
    spec.loading = [owner] { return owner && owner->isRecordsLoading(); };
    spec.failure = [owner] { return owner ? owner->recordsError() : std::optional<QString>(); };
    spec.retry = [owner] {
        if (owner) {
            ignoringFailure(owner->loadPaymentRecords());
        }
    };
    // row is a copy from when the dialog was opened: a retry can bring new records, while the
    // total under them keeps the figure of that copy.
    spec.body = [owner, row] {
        return paymentRecordsBody(
            owner ? owner->paymentRecords() : QList<DesktopProjectPayablePaymentRecord>(), row);
    };
    spec.sources = {controller};
    spec.closeLabel = QStringLiteral("关闭");
    spec.opened = std::move(opened);
    co_await showDesktopRecordsDialog(context, std::move(spec));
}
