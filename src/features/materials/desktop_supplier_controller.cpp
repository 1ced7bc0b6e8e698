#include "features/materials/desktop_supplier_controller.h"

#include "core/errors.h"

namespace {

DesktopBaseDataTexts controllerTexts()
{
    DesktopBaseDataTexts texts;
    texts.sortColumns = DesktopSupplierController::sortColumns();
    texts.unknownSortColumn = QStringLiteral("不支持的排序列");
    texts.otherRecord = QStringLiteral("供应商详情与当前记录不一致");
    texts.saveRefused = QStringLiteral("当前无法保存");
    texts.deleteRefused = QStringLiteral("当前无法删除");
    return texts;
}

} // namespace

DesktopSupplierController::DesktopSupplierController(DesktopSupplierRepository repository, QObject *parent)
    : DesktopSupplierControllerBase(std::move(repository), controllerTexts(), parent)
{}

DesktopSupplierController::~DesktopSupplierController() = default;

QStringList DesktopSupplierController::sortColumns()
{
    return {QStringLiteral("partnerName"), QStringLiteral("principalName"), QStringLiteral("contactPhone"),
            QStringLiteral("bankName"),    QStringLiteral("bankAccount"),   QStringLiteral("taxNo"),
            QStringLiteral("status")};
}

QString DesktopSupplierController::idOf(const DesktopSupplier &supplier) const
{
    return supplier.partnerId;
}

DesktopSupplier DesktopSupplierController::blankForm() const
{
    DesktopSupplier supplier;
    supplier.status = QStringLiteral("enabled");
    return supplier;
}

void DesktopSupplierController::checkForm(const DesktopSupplier &supplier) const
{
    if (supplier.partnerName.trimmed().isEmpty() || supplier.status.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("supplier"), QStringLiteral("供应商名称和状态不能为空"));
    }
}
