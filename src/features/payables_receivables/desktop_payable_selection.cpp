/*
 * Parses yuan text into whole cents and keeps a set of ticked payables that share one payee. The
 * key list holds the order of ticking and the hash holds the row last seen under each key; they
 * must change together, because rows() and the payee rule look list keys up in the hash. Rows
 * enter through toggle() or selectCurrentPage(), both gated by canSelect(), while reconcile()
 * refreshes or drops rows already held.
 */
#include "features/payables_receivables/desktop_payable_selection.h"

#include "core/errors.h"

#include <QtCore/QRegularExpression>

#include <limits>

qint64 payableCents(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)(?:\\.([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(value.trimmed());
    if (!match.hasMatch()) {
        throw FormatError(QStringLiteral("金额必须为非负数且最多两位小数"));
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 whole = 0;
    for (const QChar digit : match.capturedView(1)) {
        const int figure = digit.unicode() - u'0';
        // Tested before multiplying, since signed overflow is undefined: whole * 10 + figure fits
        // exactly when whole is at most (limit - figure) / 10.
        if (whole > (limit - figure) / 10) {
            throw FormatError(QStringLiteral("金额超出可处理范围"));
        }
        whole = whole * 10 + figure;
    }
    // Padding on the right gives the decimals their place value: "12.5" captures "5", becomes "50"
    // and ends as 1250, while "12" captures nothing, becomes "00" and ends as 1200.
    const QString fraction = match.captured(2).leftJustified(2, QLatin1Char('0'));
    const qint64 cents = fraction.toLongLong();
    if (whole > (limit - cents) / 100) {
        throw FormatError(QStringLiteral("金额超出可处理范围"));
    }
    return whole * 100 + cents;
}

qint64 payableCents(const Json &value)
{
    // A null becomes the empty text, which the pattern refuses, so it fails with FormatError and
    // does not count as zero.
    return payableCents(value.is_null() ? QString() : JsonText::textOf(value));
}

QString payableCentsText(qint64 cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

DesktopPayableSelection::DesktopPayableSelection(Eligibility eligible)
    : m_eligible(std::move(eligible))
{}

QSet<QString> DesktopPayableSelection::keys() const
{
    return QSet<QString>(m_keys.cbegin(), m_keys.cend());
}

QList<DesktopProjectPayableRow> DesktopPayableSelection::rows() const
{
    QList<DesktopProjectPayableRow> rows;
    rows.reserve(m_keys.size());
    for (const QString &key : m_keys) {
        rows.append(m_rows.value(key));
    }
    return rows;
}

bool DesktopPayableSelection::isEligible(const DesktopProjectPayableRow &row) const
{
    // The function is tested before it is called, because a default-built selection has none and
    // calling an empty std::function throws.
    if ((m_eligible && !m_eligible(row)) || row.recordKey.trimmed().isEmpty() ||
        !row.paymentApplyId.isEmpty() || row.payee().isEmpty()) {
        return false;
    }
    // An amount that cannot be read, such as "-3" or "1.005", makes the row ineligible here;
    // "0.00" parses to 0 and fails the comparison.
    try {
        return payableCents(row.unpaidAmount) >= 1;
    } catch (const FormatError &) {
        return false;
    }
}

bool DesktopPayableSelection::canSelect(const DesktopProjectPayableRow &row) const
{
    return isEligible(row) && (m_keys.isEmpty() || m_rows.value(m_keys.first()).payee() == row.payee());
}

void DesktopPayableSelection::toggle(const DesktopProjectPayableRow &row)
{
    if (m_rows.contains(row.recordKey)) {
        remove(row.recordKey);
    } else if (canSelect(row)) {
        m_keys.append(row.recordKey);
        m_rows.insert(row.recordKey, row);
    }
}

void DesktopPayableSelection::clear()
{
    m_keys.clear();
    m_rows.clear();
}

std::optional<QString> DesktopPayableSelection::selectCurrentPage(const QList<DesktopProjectPayableRow> &rows)
{
    // The payees are gathered before anything is ticked, so the refusal below leaves the selection
    // as it was.
    QList<DesktopProjectPayableRow> eligible;
    QSet<QString> payees;
    for (const DesktopProjectPayableRow &row : rows) {
        if (isEligible(row)) {
            eligible.append(row);
            payees.insert(row.payee());
        }
    }
    if (m_keys.isEmpty() && payees.size() > 1) {
        return QStringLiteral("本页存在多个收款方，请先勾选一条记录");
    }
    // With nothing ticked, the first row added becomes the payee reference for the rest. A row
    // already held keeps its place in the order and only has its data replaced.
    for (const DesktopProjectPayableRow &row : eligible) {
        if (!canSelect(row)) {
            continue;
        }
        if (!m_rows.contains(row.recordKey)) {
            m_keys.append(row.recordKey);
        }
        m_rows.insert(row.recordKey, row);
    }
    return std::nullopt;
}

void DesktopPayableSelection::reconcile(const QList<DesktopProjectPayableRow> &rows)
{
    for (const DesktopProjectPayableRow &row : rows) {
        const auto found = m_rows.constFind(row.recordKey);
        if (found == m_rows.cend()) {
            continue;
        }
        // The iterator is read before remove() or insert() touches the hash, as either may
        // invalidate it.
        if (!isEligible(row) || found->payee() != row.payee()) {
            remove(row.recordKey);
        } else {
            m_rows.insert(row.recordKey, row);
        }
    }
}

void DesktopPayableSelection::remove(const QString &key)
{
    m_keys.removeOne(key);
    m_rows.remove(key);
}
