#include "features/expenses/desktop_expenditure_invoice.h"

#include "core/errors.h"

#include <QtCore/QPointer>

namespace {

const QString unreadable = QStringLiteral("当前不可读取发票记录");
const QString unchangeable = QStringLiteral("当前不可修改发票状态");

QCoro::Task<QList<DesktopPayableInvoiceRecord>>
readCheckedRecords(std::shared_ptr<const DesktopPayableInvoiceRepository> repository,
                   DesktopExpenditureInvoiceController::Check mayRead, QString recordKey)
{
    if (!mayRead() || recordKey.isEmpty()) {
        throw StateError(unreadable);
    }
    QList<DesktopPayableInvoiceRecord> records = co_await repository->records(std::move(recordKey));
    // A reply that comes after the right went is a refusal, not records.
    if (!mayRead()) {
        throw StateError(unreadable);
    }
    co_return records;
}

} // namespace

DesktopExpenditureInvoiceController::DesktopExpenditureInvoiceController(
    Check mayEdit, Check mayRead, std::shared_ptr<const DesktopPayableInvoiceRepository> repository,
    DesktopExpenditureRow row, QObject *parent)
    : ChangeNotifier(parent)
    , m_mayEdit(std::move(mayEdit))
    , m_mayRead(std::move(mayRead))
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopPayableInvoiceRepository>())
    , m_row(std::move(row))
{}

DesktopExpenditureInvoiceController::~DesktopExpenditureInvoiceController() = default;

QList<DesktopPayableInvoiceRecord> DesktopExpenditureInvoiceController::records() const
{
    return m_records.value().value_or(QList<DesktopPayableInvoiceRecord>());
}

QCoro::Task<void> DesktopExpenditureInvoiceController::load()
{
    if (isDisposed()) {
        co_return;
    }
    QPointer<DesktopExpenditureInvoiceController> self(this);
    const quint64 stamp = m_records.start();
    notifyListeners();
    std::function<QCoro::Task<QList<DesktopPayableInvoiceRecord>>()> fetch =
        [repository = m_repository, mayRead = m_mayRead, key = m_row.recordKey] {
            return readCheckedRecords(repository, mayRead, key);
        };
    const bool counted = co_await m_records.await(QPointer<QObject>(this), stamp, std::move(fetch));
    if (self && counted) {
        notifyListeners();
    }
}

QCoro::Task<bool> DesktopExpenditureInvoiceController::save(QString status)
{
    if (isDisposed() || m_saving || m_saved) {
        co_return false;
    }
    QPointer<DesktopExpenditureInvoiceController> self(this);
    m_saving = true;
    m_saveError.reset();
    notifyListeners();
    std::exception_ptr failure;
    bool sent = false;
    try {
        if (!m_mayRead() || !m_mayEdit() || !m_row.canEditInvoice() ||
            !payableInvoiceCodes().contains(status)) {
            throw StateError(unchangeable);
        }
        if (status != m_row.invoiceStatus) {
            sent = true;
            QCoro::Task<void> saving = m_repository->save(m_row.recordKey, std::move(status));
            co_await std::move(saving);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isDisposed()) {
        co_return false;
    }
    m_saving = false;
    if (failure) {
        m_saveError = failureListText(failure);
    } else if (sent) {
        m_saved = true;
    }
    notifyListeners();
    co_return sent && !failure;
}

void DesktopExpenditureInvoiceController::dispose()
{
    if (isDisposed()) {
        return;
    }
    m_records.drop();
    ChangeNotifier::dispose();
}
