#include "features/invoices/base/desktop_invoice_item_controller.h"

#include "core/errors.h"

using invoicebase::DesktopInvoiceItem;

namespace {

DesktopBaseDataTexts controllerTexts()
{
    DesktopBaseDataTexts texts;
    texts.sortColumns = DesktopInvoiceItemController::sortColumns();
    texts.unknownSortColumn = QStringLiteral("不支持的排序列");
    texts.otherRecord = QStringLiteral("开票项目详情与当前记录不一致");
    texts.saveRefused = QStringLiteral("当前无法保存");
    texts.deleteRefused = QStringLiteral("当前无法删除");
    return texts;
}

} // namespace

DesktopInvoiceItemController::DesktopInvoiceItemController(DesktopInvoiceItemRepository repository,
                                                           QObject *parent)
    : DesktopInvoiceItemControllerBase(std::move(repository), controllerTexts(), parent)
{}

DesktopInvoiceItemController::~DesktopInvoiceItemController() = default;

QStringList DesktopInvoiceItemController::sortColumns()
{
    return {QStringLiteral("itemName"), QStringLiteral("status")};
}

QString DesktopInvoiceItemController::idOf(const DesktopInvoiceItem &item) const
{
    return item.itemId;
}

DesktopInvoiceItem DesktopInvoiceItemController::blankForm() const
{
    DesktopInvoiceItem item;
    item.status = QStringLiteral("enabled");
    return item;
}

void DesktopInvoiceItemController::checkForm(const DesktopInvoiceItem &item) const
{
    if (item.itemName.trimmed().isEmpty() || item.status.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("item"), QStringLiteral("开票项目名称和状态不能为空"));
    }
}
