#pragma once

#include "features/payments/desktop_payment_list_policy.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class DesktopApprovalDetailController;
class DesktopPaymentListState;

// The pieces both payment list pages are defined with.
namespace DesktopPaymentListPageParts {

// What a payment list's definition is named after: the object-name stem ("project-payment"), the
// kind in its texts ("项目付款"), the sort a restore falls back to and the approval's business key.
struct Kind
{
    QString stem;
    QString name;
    QString defaultSortColumn;
    QString businessKey;
};

// What both payment list definitions share: the titles and labels made from the kind, the filters'
// shown state kept, the restore of `restoring`, the amount total card over the list's state, the
// detail's delete and edit buttons (delete first) with the approval read after a detail loaded, and
// the delete question's texts. The state belongs to a list controller that outlives the page.
DesktopListPageDefinition definitionFor(const Kind &kind,
                                        std::shared_ptr<const DesktopPaymentListPolicy> policy,
                                        DesktopPaymentListState *state,
                                        QPointer<DesktopApprovalDetailController> approval);

// Tag tones by the shown label.
DesktopTagTone methodTone(const QString &label);
DesktopTagTone approveStatusTone(const QString &label);
// Every invoice status is primary.
DesktopTagTone invoiceTone(const QString &label);

// One data column of a payment list; a column with a tone shows its label as a tag of that tone. The
// approval status column comes last.
struct Column
{
    const char *key;
    const char *title;
    qreal width;
    bool sortable;
    DesktopTagTone (*tone)(const QString &label);
};

// The columns shown: the last ("approveStatus") only while the approval status is shown.
QList<Column> shownColumns(const QList<Column> &columns, bool showsApprovalStatus);
// The page's column specs of the shown columns; `emphasized` names the one that stands out.
QList<DesktopListColumnSpec> columnSpecsOf(const QList<Column> &columns, bool showsApprovalStatus,
                                           const QString &emphasized = {});
QStringList keysOf(const QList<Column> &columns);

// The table rows of a page of payments: one cell per shown column by `cellOf(row, key)`, an empty cell
// for the actions, and the row's spoken name by `nameOf(row)`.
template <typename Row, typename CellOf, typename NameOf>
QList<DesktopTableRowData> tableRowsOf(const QList<Row> &rows, const QList<Column> &shown, CellOf cellOf,
                                       NameOf nameOf)
{
    QList<DesktopTableRowData> result;
    for (const Row &row : rows) {
        QStringList cells;
        for (const Column &column : shown) {
            cells.append(cellOf(row, QLatin1String(column.key)));
        }
        cells.append(QString());
        result.append({row.paymentId, cells, nameOf(row)});
    }
    return result;
}

// A text filter named after its focus key ("<focusKey>-filter"), `inputWidth` wide.
DesktopListFilterSpec::Text text(const QString &key, const QString &label, const QString &focusKey,
                                 const QString &hint, int inputWidth);

// A select filter of fixed choices ("全部" comes first of itself), 140 wide.
DesktopListFilterSpec::Select select(const QString &key, const QString &label, const QString &objectName,
                                     QList<DesktopListFilterSpec::Option> options);

// The "审批状态" select with "全部" and the policy's codes, shown while the current policy shows the
// approval status.
DesktopListFilterSpec::Select approvalSelect(std::shared_ptr<const DesktopPaymentListPolicy> policy,
                                             const QString &objectName);

// What a reopened tab restores: an empty stored sort becomes the list's default, and what the
// current policy may not ask for (the approval status filter, a sort by it) is dropped.
std::function<void(QMap<QString, QString> &, QString &, QString &)>
restoring(std::shared_ptr<const DesktopPaymentListPolicy> policy, QString defaultSortColumn);

} // namespace DesktopPaymentListPageParts
