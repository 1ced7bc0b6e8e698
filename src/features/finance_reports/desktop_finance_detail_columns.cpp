/*
 * Builds the wage and performance column tables from a few shared helpers. A column starts as key,
 * title, width and cell function, then gains its blank text, figure style, export text or tag.
 * Tagged columns look their row up again by id through `rowWithId` when a cell is built, and the
 * wage dictionary columns also ask `options` for labels and tones. The lambdas stored in a table
 * own copies of what they use, because the table outlives the call that builds it.
 */
#include "features/finance_reports/desktop_finance_detail_columns.h"

#include "features/expenses/desktop_financial_reimbursement_models.h"
#include "features/finance_reports/desktop_finance_detail_figures.h"

namespace DesktopFinanceDetailColumns {

namespace {

namespace Labels = DesktopFinancialReimbursementLabels;
using WageRow = DesktopFinancialWageRow;
using BonusRow = DesktopFinancialPerformanceRow;

// Just the exact text "paid" counts as settled; an empty or unknown status is toned as unpaid.
DesktopTagTone paymentTone(const QString &status)
{
    return status == QLatin1String("paid") ? DesktopTagTone::Success : DesktopTagTone::Danger;
}

// Turns a dictionary option's list class into a tag tone. The match is case-sensitive, and a class
// outside the four, an empty one included, falls back to Info.
DesktopTagTone listClassTone(const QString &listClass)
{
    if (listClass == QLatin1String("primary")) {
        return DesktopTagTone::Primary;
    }
    if (listClass == QLatin1String("success")) {
        return DesktopTagTone::Success;
    }
    if (listClass == QLatin1String("warning")) {
        return DesktopTagTone::Warning;
    }
    if (listClass == QLatin1String("danger")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

template <typename Row>
DesktopListColumnOf<Row> detailColumn(const char *key, const char *title, qreal width,
                                      std::function<QString(const Row &)> cell, bool sortable = false)
{
    // The key is read as Latin-1 and the title as UTF-8: keys have to stay plain ASCII, while the
    // titles are Chinese and would be garbled the other way.
    DesktopListColumnOf<Row> column =
        DesktopListColumnOf<Row>::text(QLatin1String(key), QString::fromUtf8(title), width, std::move(cell))
            .flexed(1);
    column.core.sorted = sortable;
    return column;
}

// A text as held; "-" on screen when it is blank.
template <typename Row>
DesktopListColumnOf<Row> textColumn(const char *key, const char *title, qreal width, QString Row::*member)
{
    // The member pointer is captured by value, so one helper serves whichever QString field of the
    // row the caller names.
    return detailColumn<Row>(key, title, width, [member](const Row &row) { return row.*member; })
        .blankOrSpacesShownAs(QStringLiteral("-"));
}

// A tag toned by the row; a cell without a value stays a plain "-".
template <typename Row>
DesktopListColumnOf<Row> taggedColumn(DesktopListColumnOf<Row> column, const RowWithId<Row> &rowWithId,
                                      std::function<DesktopTagTone(const Row &)> tone)
{
    column = std::move(column).taggedByRow(rowWithId, std::move(tone));
    // Taken after `taggedByRow`, so that the wrapper below calls the builder as that step left it.
    // It has to be a copy: the next statement replaces `column.spec.cellBuilder`, and a wrapper
    // that read the field itself would end up calling itself.
    const DesktopTableColumn::CellBuilder tagged = column.spec.cellBuilder;
    column.spec.cellBuilder = [tagged](const DesktopTableRowData &row,
                                       int cellIndex) -> std::optional<DesktopTableCell> {
        // The test is on the text already put in the cell, not on the row, so it relies on the
        // column showing its blanks as "-". An index past the end of `cells` gives an empty string
        // and goes on to the tag builder.
        if (row.cells.value(cellIndex) == QLatin1String("-")) {
            return std::nullopt;
        }
        return tagged(row, cellIndex);
    };
    return column;
}

} // namespace

DesktopListColumnTable<WageRow> wageTable(const WageOptions &options, const RowWithId<WageRow> &rowWithId)
{
    // Without an options function each dictionary counts as empty, so the table can still be built
    // and its tags take the Info tone. `options` is captured by value because the cell functions
    // keep calling it after this function has returned.
    const auto optionsOf = [options](const QString &name) {
        return options ? options(name) : QList<DesktopWageDictionaryOption>();
    };
    // One dictionary column, whose key is both the column key and the dictionary name asked of
    // `options`. This lambda captures by reference since it runs only within this call; the two
    // functions it stores in the column copy `optionsOf`, `name` and `member` instead.
    const auto tagged = [&](const char *key, const char *title, QString WageRow::*member) {
        const QString name = QLatin1String(key);
        DesktopListColumnOf<WageRow> column =
            detailColumn<WageRow>(key, title, 120, [optionsOf, name, member](const WageRow &row) {
                // The options are asked for again at each cell rather than once per table, so
                // labels follow whatever `options` returns at that moment.
                return DesktopWageDictionaries::labelOf(optionsOf(name), row.*member);
            }).blankOrSpacesShownAs(QStringLiteral("-"));
        return taggedColumn<WageRow>(std::move(column), rowWithId,
                                     [optionsOf, name, member](const WageRow &row) {
                                         // The first option whose value equals the row's decides
                                         // the tone. With an option of value "2" and list class
                                         // "warning", a row holding "2" is toned Warning, and a
                                         // row holding "3" without a matching option gets Info.
                                         for (const DesktopWageDictionaryOption &option : optionsOf(name)) {
                                             if (option.value == row.*member) {
                                                 return listClassTone(option.listClass);
                                             }
                                         }
                                         return DesktopTagTone::Info;
                                     });
    };
    // Built ahead of the table because its emphasis and figure content are set directly on `spec`,
    // which the chained calls in the list below do not do. The screen text goes through
    // `Labels::money`, while the export takes the received amount, or an empty text when there is
    // none.
    DesktopListColumnOf<WageRow> salary =
        detailColumn<WageRow>(
            "salaryAmount", "报工工资", 120,
            [](const WageRow &row) { return Labels::money(row.salaryAmount); }, true)
            .exportedAs([](const WageRow &row) { return row.salaryAmount.value_or(QString()); });
    salary.spec.emphasized = true;
    salary.spec.content = DesktopTableColumnContent::Figure;
    // The order of this list is the order of the columns. `salary` is copied into it, so changes
    // to it must be finished before this point.
    return DesktopListColumnTable<WageRow>({
        textColumn<WageRow>("userName", "人员名称", 140, &WageRow::userName),
        tagged("workType", "工种", &WageRow::workType),
        tagged("skillLevel", "技能等级", &WageRow::skillLevel),
        tagged("employmentType", "用工类型", &WageRow::employmentType),
        tagged("sceneType", "用工场景", &WageRow::sceneType),
        detailColumn<WageRow>(
            "reportDate", "报工日期", 140,
            [](const WageRow &row) { return financeDetailDay(row.reportDate); }, true)
            .blankShownAs(QStringLiteral("-")),
        textColumn<WageRow>("projectNameSnapshot", "项目名称", 220, &WageRow::projectNameSnapshot),
        textColumn<WageRow>("clientNameSnapshot", "客户名称", 180, &WageRow::clientNameSnapshot),
        textColumn<WageRow>("clientPrincipalSnapshot", "客户负责人", 160, &WageRow::clientPrincipalSnapshot),
        textColumn<WageRow>("projectManagerNameSnapshot", "项目负责人", 160,
                            &WageRow::projectManagerNameSnapshot),
        detailColumn<WageRow>("shiftCount", "班数", 120, [](const WageRow &row) { return row.shiftCount(); })
            .figure(),
        detailColumn<WageRow>("unitPrice", "单价", 120,
                              [](const WageRow &row) { return Labels::money(row.unitPrice()); })
            .figure()
            .exportedAs([](const WageRow &row) { return row.unitPrice().value_or(QString()); }),
        salary,
        taggedColumn<WageRow>(
            detailColumn<WageRow>("paymentStatus", "发放状态", 120,
                                  [](const WageRow &row) { return Labels::payment(row.paymentStatus); }),
            rowWithId, [](const WageRow &row) { return paymentTone(row.paymentStatus); }),
    });
}

// Has no dictionary columns, so only the payment status is tagged. `rowWithId` matters to that tag
// alone: headers and cell texts come from the column definitions and the row, which is why an
// export can build the table without a lookup.
DesktopListColumnTable<BonusRow> performanceTable(const RowWithId<BonusRow> &rowWithId)
{
    return DesktopListColumnTable<BonusRow>({
        textColumn<BonusRow>("userName", "人员名称", 140, &BonusRow::userName),
        detailColumn<BonusRow>("settlementDate", "结算日期", 120,
                               [](const BonusRow &row) { return financeDetailDay(row.settlementDate); })
            .blankShownAs(QStringLiteral("-")),
        textColumn<BonusRow>("projectNameSnapshot", "项目名称", 220, &BonusRow::projectNameSnapshot),
        textColumn<BonusRow>("clientNameSnapshot", "客户名称", 180, &BonusRow::clientNameSnapshot),
        textColumn<BonusRow>("clientPrincipalSnapshot", "客户负责人", 160,
                             &BonusRow::clientPrincipalSnapshot),
        textColumn<BonusRow>("projectManagerNameSnapshot", "项目负责人", 160,
                             &BonusRow::projectManagerNameSnapshot),
        detailColumn<BonusRow>(
            "bonusAmount", "绩效奖金", 120,
            [](const BonusRow &row) { return Labels::money(row.bonusAmount); }, true)
            .figure()
            .exportedAs([](const BonusRow &row) { return row.bonusAmount.value_or(QString()); }),
        taggedColumn<BonusRow>(
            detailColumn<BonusRow>("paymentStatus", "发放状态", 120,
                                   [](const BonusRow &row) { return Labels::payment(row.paymentStatus); }),
            rowWithId, [](const BonusRow &row) { return paymentTone(row.paymentStatus); }),
        // The remark as stored: an empty one stays empty.
        detailColumn<BonusRow>("remark", "备注", 180, [](const BonusRow &row) { return row.remark; })
            .notExported(),
    });
}

} // namespace DesktopFinanceDetailColumns
