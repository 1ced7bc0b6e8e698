#pragma once

#include "core/base_data/desktop_base_data_record_controller.h"
#include "features/settlements/ratios/desktop_ratio_repository.h"

using DesktopRatioControllerBase =
    DesktopBaseDataRecordController<DesktopRatio, DesktopRatioQuery, DesktopRatioRepository>;

// The state behind the ratio parameter page and its export for the life of the signed-in workspace:
// the applied query and its page of ratios, the selected ratio, and one save or delete at a time. Sorts
// by any of its five columns.
class DesktopRatioController final : public DesktopRatioControllerBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopRatioController)

public:
    static inline const QString blankFieldsText = QStringLiteral("比例编码、名称和状态不能为空");
    static inline const QString valueRuleText = QStringLiteral("比例值须为非负数，最多四位小数");

    // Without a repository, the default operations of the management realm's client.
    explicit DesktopRatioController(DesktopRatioRepository repository = DesktopRatioRepository(),
                                    QObject *parent = nullptr);
    ~DesktopRatioController() override;

    // The sorted columns of its table (`ratioColumns()`): "ratioCode", "ratioName", "ratioValue",
    // "status", "remark".
    static QStringList sortColumns();
    // The value a save takes: not negative, at most four places and 15 significant digits, exactly.
    static bool isSavableValue(const Decimal &value);

protected:
    QString idOf(const DesktopRatio &ratio) const override;
    // Value 0.0500, status "enabled".
    DesktopRatio blankForm() const override;
    // The blank-fields text, then the value rule's, before anything is sent.
    void checkForm(const DesktopRatio &ratio) const override;
};
