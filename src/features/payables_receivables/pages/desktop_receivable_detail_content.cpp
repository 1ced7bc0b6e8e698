/*
 * Builds the receivable detail dialog and the rules around its mark-receipt button. The definition
 * hands the list page a set of callbacks that read the controller's current detail when they are
 * called, and the content callback turns that detail into four titled sections, with facts,
 * invoice items, receipts and projects each built by a helper. The button inside the items table
 * only calls back to the page, which runs the receipt flow. Once a receipt is made, the refresh
 * coroutine reloads the board, selects the batch again or drops the selection, and turns a stored
 * failure into an exception.
 */
#include "features/payables_receivables/pages/desktop_receivable_detail_content.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/errors.h"
#include "features/payables_receivables/desktop_receivable_controller.h"
#include "features/payables_receivables/pages/desktop_receivable_page.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_tag.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

namespace ReceivableLabels = DesktopReceivableLabels;

// Makes a label without a parent, so whoever puts it in a layout or table has to take it over.
// Text is centred by default, which suits table cells; callers that want another alignment set it
// afterwards.
QLabel *receivableDetailText(const QString &text, int size = 13, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    // Titles, remarks and names are entered data. Qt's automatic detection would render a value
    // that looks like HTML as rich text, while plain text shows it character by character.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(size, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget *receivableSection(const QString &title, QWidget *body, const QString &name)
{
    auto *section = new QWidget;
    section->setObjectName(name);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    QLabel *heading = receivableDetailText(title, 15, QFont::DemiBold);
    // Undoes the centring from receivableDetailText, since a section heading stands at the left
    // edge above its body.
    heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(heading);
    layout->addWidget(body);
    return section;
}

QString rateLabel(const QString &code)
{
    return desktopTaxRateLabel(code);
}

// Lists the batch's facts in display order. Text fields pass through orDash, codes through the
// dictionary labels and the invoice amount through money, while the project total is an optional
// that falls back to "-" here.
QWidget *basicFacts(const DesktopReceivableDetail &detail, const QString &rowProjects)
{
    // The detail's own project names win; a blank value, even one of spaces only, gives way to the
    // names on the board's row. With detail names "  " and row names "A, B" the field shows "A,
    // B".
    const QString projects = detail.projectNames.trimmed().isEmpty() ? rowProjects : detail.projectNames;
    QList<DesktopDetailField *> fields{
        new DesktopDetailField(QStringLiteral("类型"), desktopInvoiceApplyTypeLabel(detail.applyType)),
        new DesktopDetailField(QStringLiteral("开票抬头"), ReceivableLabels::orDash(detail.invoiceTitle)),
        new DesktopDetailField(QStringLiteral("开票主体"),
                               ReceivableLabels::orDash(detail.invoiceIssuerName)),
        new DesktopDetailField(QStringLiteral("税号"), ReceivableLabels::orDash(detail.taxNo)),
        new DesktopDetailField(QStringLiteral("开户行"), ReceivableLabels::orDash(detail.bankName)),
        new DesktopDetailField(QStringLiteral("银行账号"), ReceivableLabels::orDash(detail.bankAccount)),
        new DesktopDetailField(QStringLiteral("项目汇总"), ReceivableLabels::orDash(projects), true),
        new DesktopDetailField(QStringLiteral("开票金额"), ReceivableLabels::money(detail.invoiceAmount)),
        new DesktopDetailField(QStringLiteral("项目应收总金额"),
                               detail.totalProjectReceivableAmount().value_or(QStringLiteral("-"))),
        new DesktopDetailField(QStringLiteral("标记回款状态"),
                               desktopReceiptStatusLabel(detail.receiptStatus), true),
    };
    auto *grid = new DesktopDetailFields(fields);
    grid->setObjectName(QStringLiteral("receivable-detail-facts"));
    return grid;
}

// Builds the items table from two sources: each invoice item fills the first six of the eight
// columns, and the last two, received amount and receipt action, come from setMergedCells because
// they belong to the batch and not to an item. A new per-item column therefore goes before those
// two, in the headings and in the row cells alike.
QWidget *invoiceItems(const DesktopReceivableDetail &detail, DesktopButton *mark)
{
    auto *table = new DesktopEditableTable;
    table->setObjectName(QStringLiteral("receivable-detail-items"));
    table->setColumns({{QStringLiteral("序号"), 70},
                       {QStringLiteral("开票项目"), 180},
                       {QStringLiteral("开票类别"), 120},
                       {QStringLiteral("税点"), 100},
                       {QStringLiteral("开票金额"), 120},
                       {QStringLiteral("备注"), 180},
                       {QStringLiteral("已回款金额"), 140},
                       {QStringLiteral("回款操作"), 140}});
    QList<DesktopEditableRow> rows;
    int position = 1;
    for (const DesktopReceivableInvoiceItem &item : detail.items) {
        rows.append({item.invoiceItemId,
                     {receivableDetailText(QString::number(position++)),
                      receivableDetailText(ReceivableLabels::orDash(item.invoiceItem)),
                      receivableDetailText(desktopInvoiceTypeLabel(item.invoiceType)),
                      receivableDetailText(rateLabel(item.taxRate)),
                      receivableDetailText(ReceivableLabels::money(item.invoiceAmount)),
                      receivableDetailText(ReceivableLabels::orDash(item.remark))}});
    }
    table->setRows(rows);
    // The button sits in a padded holder so that it is centred in the merged cell at its own size
    // instead of being stretched across it.
    auto *markCell = new QWidget;
    auto *markLayout = new QVBoxLayout(markCell);
    markLayout->setContentsMargins(8, 8, 8, 8);
    markLayout->addWidget(mark, 0, Qt::AlignCenter);
    table->setMergedCells({receivableDetailText(ReceivableLabels::money(detail.receivedAmount)), markCell});
    return table;
}

// Numbers the receipts from 1 in the order the detail lists them. Headings, widths and row values
// are matched by position, five of each, so a column has to be added to or removed from all three
// together.
QWidget *receiptRecords(const DesktopReceivableDetail &detail)
{
    QList<QStringList> rows;
    int position = 1;
    for (const DesktopReceivableReceiptRecord &record : detail.receiptRecords) {
        rows.append({QString::number(position++), ReceivableLabels::money(record.receiptAmount),
                     ReceivableLabels::orDash(record.createByName),
                     ReceivableLabels::orDash(record.receiptDate), ReceivableLabels::orDash(record.remark)});
    }
    DesktopDetailItemsTableOptions options;
    options.columnWidths = QList<qreal>{70, 160, 160, 200, 280};
    auto *table = new DesktopDetailItemsTable({QStringLiteral("序号"), QStringLiteral("回款金额"),
                                               QStringLiteral("操作人"), QStringLiteral("回款时间"),
                                               QStringLiteral("备注")},
                                              rows, options);
    table->setObjectName(QStringLiteral("receivable-detail-receipts"));
    return table;
}

// Shows the client, manager and project names stored as snapshots on each relation item. As with
// the receipts, the eight headings, eight widths and eight values of a row pair up by position.
QWidget *projectItems(const DesktopReceivableDetail &detail)
{
    QList<QStringList> rows;
    int position = 1;
    for (const DesktopReceivableProjectItem &item : detail.relationItems) {
        rows.append({QString::number(position++), ReceivableLabels::orDash(item.projectNameSnapshot),
                     ReceivableLabels::orDash(item.clientNameSnapshot),
                     ReceivableLabels::orDash(item.clientPrincipalSnapshot),
                     ReceivableLabels::orDash(item.projectManagerNameSnapshot),
                     desktopProjectInvoiceStatusLabel(item.invoiceStatus),
                     ReceivableLabels::money(item.finalReceivableAmount),
                     desktopReceiptStatusLabel(item.receiptStatus)});
    }
    DesktopDetailItemsTableOptions options;
    options.columnWidths = QList<qreal>{70, 200, 160, 130, 130, 130, 130, 120};
    auto *table = new DesktopDetailItemsTable({QStringLiteral("序号"), QStringLiteral("项目名称"),
                                               QStringLiteral("客户名称"), QStringLiteral("客户负责人"),
                                               QStringLiteral("项目负责人"), QStringLiteral("发票状态"),
                                               QStringLiteral("项目应收"), QStringLiteral("回款状态")},
                                              rows, options);
    table->setObjectName(QStringLiteral("receivable-detail-projects"));
    return table;
}

} // namespace

// A pending mark outranks the status, so a batch under approval reads "审批中" whatever its
// receiptStatus. An empty status counts as "unreceived", and any other value, "all_received" for
// one, reads "已回款".
QString desktopReceiptButtonLabel(const DesktopReceivableDetail &detail)
{
    if (detail.receiptMarkPending) {
        return QStringLiteral("审批中");
    }
    if (!detail.receiptStatus.isEmpty() && detail.receiptStatus != QLatin1String("unreceived")) {
        return QStringLiteral("已回款");
    }
    return QStringLiteral("标记回款");
}

// True in exactly the cases where desktopReceiptButtonLabel answers "标记回款". The two conditions
// mirror each other and must change together, or a button could offer an action that it refuses.
bool desktopReceiptButtonEnabled(const DesktopReceivableDetail &detail)
{
    return !detail.receiptMarkPending &&
           (detail.receiptStatus.isEmpty() || detail.receiptStatus == QLatin1String("unreceived"));
}

// The callbacks capture a guarded controller pointer and the right checks themselves, not their
// answers, so a controller that has gone or a right that has changed is noticed at the next call.
DesktopListPageDefinition::Detail
desktopReceivableDetailDefinition(QPointer<DesktopReceivableController> controller,
                                  std::function<bool()> canViewDetail, std::function<void()> markReceipt,
                                  std::function<bool()> canMarkReceipt)
{
    DesktopListPageDefinition::Detail detail;
    detail.title = QStringLiteral("应收明细详情");
    detail.objectName = QStringLiteral("receivable-detail");
    detail.width = 1240;
    detail.height = 720;
    detail.deletes = false;
    detail.shownName = [controller] {
        return controller && controller->detail() ? controller->detail()->invoiceTitle : QString();
    };
    // Joins the values that a receipt or a change of right can alter. The content callback copies
    // them into widgets once, so the key has to differ whenever one of them does; a newly shown
    // value that can change for the same batch belongs here too.
    detail.contentKey = [controller, canMarkReceipt] {
        if (!controller || !controller->detail()) {
            return QString();
        }
        const DesktopReceivableDetail &shown = *controller->detail();
        // The unit separator keeps neighbouring values apart, so "1" and "23" cannot read like
        // "12" and "3". The two closing flags need none, being one character each: a batch not
        // pending whose receipt may be marked ends in "01".
        return shown.invoiceApplyId + QLatin1Char('\x1f') + shown.receiptStatus + QLatin1Char('\x1f') +
               shown.receivedAmount + QLatin1Char('\x1f') + QString::number(shown.receiptRecords.size()) +
               QLatin1Char('\x1f') + (shown.receiptMarkPending ? QLatin1Char('1') : QLatin1Char('0')) +
               (canMarkReceipt && canMarkReceipt() ? QLatin1Char('1') : QLatin1Char('0'));
    };
    detail.content = [controller, canViewDetail, markReceipt,
                      canMarkReceipt](DesktopListPage &) -> QWidget * {
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("receivable-detail-body"));
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(20);
        // The right is tested before the detail is looked at, so an account without it sees only
        // the refusal even when a detail is already loaded. An empty callback counts as no right.
        if (!canViewDetail || !canViewDetail()) {
            layout->addWidget(receivableDetailText(QStringLiteral("当前账号无详情权限")));
            return body;
        }
        if (!controller || !controller->detail()) {
            layout->addWidget(receivableDetailText(QStringLiteral("正在准备详情")));
            return body;
        }
        const DesktopReceivableDetail &shown = *controller->detail();
        // The selected row only supplies the fallback project names. It may be absent, in which
        // case basicFacts gets an empty string.
        const std::optional<DesktopReceivableRow> row = controller->selectedRow();
        auto *mark = new DesktopButton(desktopReceiptButtonLabel(shown), DesktopButton::Variant::Filled);
        mark->setObjectName(QStringLiteral("receivable-mark-receipt"));
        // Both the batch's state and the account's right must allow the press. The callback is
        // tested before it is called because invoking an empty std::function throws.
        mark->setEnabled(desktopReceiptButtonEnabled(shown) && canMarkReceipt && canMarkReceipt());
        // With the button as context object the connection ends with it, and the lambda holds its
        // own copy of markReceipt, not a reference to this builder's parameter.
        QObject::connect(mark, &QAbstractButton::clicked, mark, [markReceipt] {
            if (markReceipt) {
                markReceipt();
            }
        });
        layout->addWidget(receivableSection(QStringLiteral("批次基础信息"),
                                            basicFacts(shown, row ? row->projectNames : QString()),
                                            QStringLiteral("receivable-detail-basic")));
        layout->addWidget(receivableSection(QStringLiteral("开票类目"), invoiceItems(shown, mark),
                                            QStringLiteral("receivable-detail-invoices")));
        layout->addWidget(receivableSection(QStringLiteral("回款记录"), receiptRecords(shown),
                                            QStringLiteral("receivable-detail-receipt-records")));
        layout->addWidget(receivableSection(QStringLiteral("项目信息"), projectItems(shown),
                                            QStringLiteral("receivable-detail-project-items")));
        // Takes up the spare height, so that short sections stay together at the top instead of
        // spreading over the dialog.
        layout->addStretch(1);
        return body;
    };
    return detail;
}

// Takes guarded pointers and the id by value because the page or the board can be destroyed at
// each suspension; both are checked again before further use.
QCoro::Task<void> desktopReceivableRefreshAfterReceipt(QPointer<DesktopReceivablePage> page,
                                                       QPointer<DesktopReceivableController> board,
                                                       QString id)
{
    if (!board) {
        co_return;
    }
    co_await board->load();
    // Ends quietly when the page or board has gone or the detail right was withdrawn during the
    // load. In that case the load's own failure is not thrown either.
    if (!page || !board || !page->inputs().canViewDetail) {
        co_return;
    }
    // A row still on the board is selected again, which reads its detail anew. A missing row drops
    // the selection only if the load succeeded; after a failed load its absence proves nothing, so
    // the selection stays and the error is thrown below.
    if (const std::optional<DesktopReceivableRow> row = board->rowWithId(id)) {
        co_await board->selectRow(*row);
    } else if (!board->error()) {
        board->clearSelectedRow();
        page->forgetSelectedRow();
    }
    if (!board) {
        co_return;
    }
    // The first failure found is the one thrown, in the order list, summary, detail. Since load
    // and selectRow leave their failures in the controller, finishing without this check would
    // look like a successful refresh.
    if (const std::optional<QString> &error = board->error()) {
        throw StateError(*error);
    }
    if (const std::optional<QString> &error = board->summaryError()) {
        throw StateError(*error);
    }
    if (const std::optional<QString> &error = board->detailError()) {
        throw StateError(*error);
    }
}
