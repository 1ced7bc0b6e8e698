/*
 * Builds the one column table for customer invoice profiles, used for the list, its sort names and
 * the workbook. Two small helpers make the nine list columns, either at a fixed or at a minimum
 * width. exportedAs then sets the workbook's own order and adds the address, which has no list
 * column.
 */
#include "features/invoices/base/desktop_invoice_profile_columns.h"

#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace invoicebase {

namespace {

using ProfileColumn = DesktopBaseDataColumnOf<DesktopInvoiceProfile>;

// A sortable column under its key, kept at its width unless the user resizes it.
ProfileColumn fixed(const QString &key, const QString &title, int width,
                    QString DesktopInvoiceProfile::*member)
{
    // The true marks the column sortable, here and in stretched(), so a column that must not sort
    // cannot be made with either helper.
    return ProfileColumn::of(desktopBaseDataColumn(key, title, true, width), member);
}

// A sortable column under its key, at least its width and sharing the spare width.
ProfileColumn stretched(const QString &key, const QString &title, int width, ProfileColumn::Cell cell)
{
    // The empty optional stands where fixed() passes its width; the width goes in as the minimum
    // instead. The cell is a general Cell, so it takes a lambda such as the status label as well
    // as a plain member such as &Row::phone.
    return ProfileColumn::of(desktopBaseDataColumn(key, title, true, std::nullopt, width), std::move(cell));
}

} // namespace

const DesktopBaseDataColumnTable<DesktopInvoiceProfile> &invoiceProfileColumns()
{
    using Row = DesktopInvoiceProfile;
    // The workbook lists its ten keys separately from the nine list columns, so both places need
    // attention when a column is added or renamed. The address is described in the second argument
    // because no list column has that key; its sorted = false keeps it out of the sort names.
    static const DesktopBaseDataColumnTable<Row> table =
        DesktopBaseDataColumnTable<Row>(
            {stretched(QStringLiteral("companyType"), QStringLiteral("公司类型"), 110,
                       [](const Row &row) { return companyTypeLabel(row.companyType); })
                 .tagged([](const QString &label) {
                     // The tone function is given the label shown in the cell, not the code, so it
                     // compares with the label of "peer". "peer" gets Warning; "customer" and an
                     // unknown code get Primary.
                     return label == companyTypeLabel(QStringLiteral("peer")) ? DesktopTagTone::Warning
                                                                              : DesktopTagTone::Primary;
                 }),
             fixed(QStringLiteral("customerShortName"), QStringLiteral("客户简称"), 160,
                   &Row::customerShortName)
                 .emphasized(),
             fixed(QStringLiteral("invoiceTitle"), QStringLiteral("开票抬头"), 180, &Row::invoiceTitle),
             fixed(QStringLiteral("taxNo"), QStringLiteral("税号"), 180, &Row::taxNo),
             fixed(QStringLiteral("bankName"), QStringLiteral("开户行"), 160, &Row::bankName),
             fixed(QStringLiteral("bankAccount"), QStringLiteral("银行账号"), 180, &Row::bankAccount),
             stretched(QStringLiteral("phone"), QStringLiteral("联系电话"), 140, &Row::phone),
             stretched(QStringLiteral("status"), QStringLiteral("状态"), 90,
                       [](const Row &row) { return statusLabel(row.status); })
                 .tagged(&desktopBaseDataStatusTone),
             fixed(QStringLiteral("remark"), QStringLiteral("备注"), 160, &Row::remark)})
            .exportedAs({QStringLiteral("companyType"), QStringLiteral("customerShortName"),
                         QStringLiteral("invoiceTitle"), QStringLiteral("taxNo"), QStringLiteral("bankName"),
                         QStringLiteral("bankAccount"), QStringLiteral("address"), QStringLiteral("phone"),
                         QStringLiteral("status"), QStringLiteral("remark")},
                        {{.key = QStringLiteral("address"),
                          .title = QStringLiteral("地址"),
                          .cell = [](const Row &row) { return row.address; },
                          .sorted = false}});
    return table;
}

} // namespace invoicebase
