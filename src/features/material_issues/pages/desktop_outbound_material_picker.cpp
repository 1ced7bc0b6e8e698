#include "features/material_issues/pages/desktop_outbound_material_picker.h"

#include "features/material_issues/desktop_warehouse_form_rows.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_check_box.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int outboundCheckColumnWidth = 44;
constexpr int outboundQuantityColumnWidth = 144;
constexpr int outboundMaterialRowHeight = 52;
// The dialog's title, search bar, header row, footer and chrome around the list.
constexpr int outboundPickerBodyHeight = 560 - 150;

QLabel *outboundPickerText(const QString &text, QWidget *parent, bool secondary = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
        label->setPalette(palette);
    }
    return label;
}

// A row: a tap outside the quantity input ticks or unticks the material.
class OutboundMaterialRow final : public QWidget
{
public:
    OutboundMaterialRow(std::function<void()> toggle, QWidget *parent)
        : QWidget(parent)
        , m_toggle(std::move(toggle))
    {
        setFixedHeight(outboundMaterialRowHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_toggle();
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(DesktopPalette::divider);
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
    }

private:
    std::function<void()> m_toggle;
};

} // namespace

DesktopOutboundMaterialPicker::DesktopOutboundMaterialPicker(QList<DesktopOutboundMaterial> materials,
                                                             QHash<QString, QString> quantities,
                                                             DesktopModalRoute *route, QWidget *parent)
    : QWidget(parent)
    , m_materials(std::move(materials))
    , m_quantities(std::move(quantities))
    , m_route(route)
{
    setObjectName(QStringLiteral("outbound-material-picker"));
    for (auto it = m_quantities.cbegin(); it != m_quantities.cend(); ++it) {
        m_selected.insert(it.key());
    }
    m_dialog = new DesktopModalDialog(QStringLiteral("新增明细"), DesktopModalPresentation::Form, this);
    m_dialog->setObjectName(QStringLiteral("outbound-material-picker-frame"));
    m_dialog->setDialogWidth(900);
    m_dialog->setConfirmLabel(QStringLiteral("加入明细"));
    m_dialog->confirmButton()->setObjectName(QStringLiteral("outbound-material-picker-add"));
    m_dialog->cancelButton()->setObjectName(QStringLiteral("outbound-material-picker-cancel"));
    m_dialog->setOnConfirm([this] { addSelected(); });
    m_dialog->setOnCancel([this] {
        if (m_route) {
            m_route->close();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_dialog);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("outbound-material-picker-body"));
    body->setFixedHeight(outboundPickerBodyHeight);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *searchBar = new QHBoxLayout;
    searchBar->setSpacing(12);
    auto *search = new DesktopTextInput;
    search->setObjectName(QStringLiteral("outbound-material-picker-search"));
    search->setHint(QStringLiteral("请输入物料名称"));
    search->setPrefixIcon(QStringLiteral("search"));
    search->setMarksChanged(false);
    search->setFixedSize(280, 36);
    connect(search, &DesktopTextInput::textEdited, this, [this](const QString &text) { setKeyword(text); });
    m_onlyChip = new DesktopButton(QStringLiteral("仅看已选"), DesktopButton::Variant::Outlined);
    m_onlyChip->setObjectName(QStringLiteral("outbound-material-picker-only-selected"));
    m_onlyChip->setOnPressed([this] { setOnlySelected(!m_onlySelected); });
    searchBar->addWidget(search);
    searchBar->addWidget(m_onlyChip);
    searchBar->addStretch(1);
    layout->addLayout(searchBar);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("outbound-material-picker-header"));
    header->setFixedHeight(40);
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, DesktopPalette::disabledFill);
    header->setPalette(headerPalette);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 12, 0);
    headerLayout->setSpacing(8);
    headerLayout->addSpacing(outboundCheckColumnWidth);
    const QList<QPair<QString, int>> titles = {{QStringLiteral("物料名称"), 4},
                                               {QStringLiteral("物料类型"), 2},
                                               {QStringLiteral("单位"), 1},
                                               {QStringLiteral("单价"), 2}};
    for (const auto &[title, share] : titles) {
        headerLayout->addWidget(outboundPickerText(title, header, true), share);
    }
    QLabel *quantityTitle = outboundPickerText(QStringLiteral("数量"), header, true);
    quantityTitle->setFixedWidth(outboundQuantityColumnWidth);
    headerLayout->addWidget(quantityTitle);
    layout->addWidget(header);

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("outbound-material-picker-list"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    m_empty = outboundPickerText(QStringLiteral("暂无物料"), body, true);
    m_empty->setObjectName(QStringLiteral("outbound-material-picker-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);

    m_errorLabel = outboundPickerText(QString(), body);
    m_errorLabel->setObjectName(QStringLiteral("outbound-material-picker-error"));
    QPalette errorPalette = m_errorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, DesktopPalette::error);
    m_errorLabel->setPalette(errorPalette);
    layout->addWidget(m_errorLabel);
    m_count = outboundPickerText(QString(), body, true);
    m_count->setObjectName(QStringLiteral("outbound-material-picker-count"));
    layout->addWidget(m_count);
    m_dialog->setContent(body);
    rebuildRows();
    refresh();
}

QList<DesktopOutboundMaterial> DesktopOutboundMaterialPicker::shownMaterials() const
{
    QList<DesktopOutboundMaterial> shown;
    const QString keyword = m_keyword.trimmed();
    for (const DesktopOutboundMaterial &material : m_materials) {
        if (!keyword.isEmpty() && !material.materialName.contains(keyword, Qt::CaseInsensitive)) {
            continue;
        }
        if (m_onlySelected && !m_selected.contains(material.materialId)) {
            continue;
        }
        shown.append(material);
    }
    return shown;
}

void DesktopOutboundMaterialPicker::setKeyword(const QString &keyword)
{
    m_keyword = keyword;
    rebuildRows();
    refresh();
}

void DesktopOutboundMaterialPicker::setOnlySelected(bool only)
{
    m_onlySelected = only;
    rebuildRows();
    refresh();
}

void DesktopOutboundMaterialPicker::toggle(const QString &materialId)
{
    if (!m_selected.remove(materialId)) {
        m_selected.insert(materialId);
    }
    if (m_onlySelected) {
        rebuildRows();
    } else {
        const QString stem = QStringLiteral("outbound-material-select-") + materialId;
        if (auto *box = m_list->findChild<DesktopTableCheckBox *>(stem + QStringLiteral("-check"))) {
            box->setCheckState(m_selected.contains(materialId) ? Qt::Checked : Qt::Unchecked);
        }
        if (auto *input = m_list->findChild<DesktopTextInput *>(stem + QStringLiteral("-quantity"))) {
            input->setEnabled(m_selected.contains(materialId));
        }
    }
    refresh();
}

void DesktopOutboundMaterialPicker::setQuantity(const QString &materialId, const QString &text)
{
    m_quantities.insert(materialId, text);
    const QString name =
        QStringLiteral("outbound-material-select-") + materialId + QStringLiteral("-quantity");
    if (auto *input = m_list->findChild<DesktopTextInput *>(name); input && input->text() != text) {
        input->setText(text);
    }
}

std::optional<QList<DesktopOutboundMaterialPick>> DesktopOutboundMaterialPicker::picks()
{
    QList<DesktopOutboundMaterialPick> chosen;
    for (const DesktopOutboundMaterial &material : std::as_const(m_materials)) {
        if (!m_selected.contains(material.materialId)) {
            continue;
        }
        const QString quantity = m_quantities.value(material.materialId).trimmed();
        const std::optional<Decimal> value = DesktopWarehouseFormRules::quantityOf(quantity);
        if (!value || *value <= Decimal()) {
            m_error = QStringLiteral("请填写第 %1 项物料的有效数量").arg(chosen.size() + 1);
            refresh();
            return std::nullopt;
        }
        chosen.append({material, quantity});
    }
    m_error.reset();
    refresh();
    return chosen;
}

void DesktopOutboundMaterialPicker::addSelected()
{
    if (m_selected.isEmpty()) {
        return;
    }
    if (const std::optional<QList<DesktopOutboundMaterialPick>> chosen = picks(); chosen && m_route) {
        m_route->closeWith(*chosen);
    }
}

void DesktopOutboundMaterialPicker::rebuildRows()
{
    // Called from a row's own tap too: the old rows go on a later turn.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<DesktopOutboundMaterial> shown = shownMaterials();
    for (const DesktopOutboundMaterial &material : shown) {
        const QString id = material.materialId;
        const QString stem = QStringLiteral("outbound-material-select-") + id;
        auto *row = new OutboundMaterialRow([this, id] { toggle(id); }, m_list);
        row->setObjectName(stem);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 12, 0);
        rowLayout->setSpacing(8);
        auto *box = new DesktopTableCheckBox(row);
        box->setObjectName(stem + QStringLiteral("-check"));
        box->setCheckState(m_selected.contains(id) ? Qt::Checked : Qt::Unchecked);
        // The tick shows the choice; the row's tap makes it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        auto *boxCell = new QWidget(row);
        boxCell->setFixedWidth(outboundCheckColumnWidth);
        boxCell->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *boxLayout = new QHBoxLayout(boxCell);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(box, 0, Qt::AlignCenter);
        rowLayout->addWidget(boxCell);
        auto *name = new DesktopElidedLabel(material.materialName, row);
        auto *type = new DesktopElidedLabel(material.materialTypeLabel, row);
        for (QWidget *label : {static_cast<QWidget *>(name), static_cast<QWidget *>(type)}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        QLabel *unit = outboundPickerText(material.unitName, row);
        QLabel *price = outboundPickerText(DesktopWarehouseFormRules::moneyText(material.standardPrice), row);
        unit->setAttribute(Qt::WA_TransparentForMouseEvents);
        price->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLayout->addWidget(name, 4);
        rowLayout->addWidget(type, 2);
        rowLayout->addWidget(unit, 1);
        rowLayout->addWidget(price, 2);
        auto *quantity = new DesktopTextInput(1, row);
        quantity->setObjectName(stem + QStringLiteral("-quantity"));
        quantity->setHint(QStringLiteral("请输入数量"));
        quantity->setMarksChanged(false);
        quantity->setInputFilter(&DesktopWarehouseFormRules::acceptsQuantityText);
        quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        quantity->setText(m_quantities.value(id));
        quantity->setEnabled(m_selected.contains(id));
        quantity->setFixedWidth(outboundQuantityColumnWidth);
        connect(quantity, &DesktopTextInput::textEdited, this,
                [this, id](const QString &text) { m_quantities.insert(id, text); });
        rowLayout->addWidget(quantity);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
    m_empty->setVisible(shown.isEmpty());
}

void DesktopOutboundMaterialPicker::refresh()
{
    m_onlyChip->setToneColor(m_onlySelected ? DesktopPalette::accent : DesktopPalette::regularText);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_count->setText(QStringLiteral("已选择 %1 项").arg(m_selected.size()));
    m_dialog->setConfirmEnabled(!m_selected.isEmpty());
}

QCoro::Task<std::optional<QList<DesktopOutboundMaterialPick>>>
showDesktopOutboundMaterialPicker(QWidget *context, QList<DesktopOutboundMaterial> materials,
                                  QHash<QString, QString> quantities)
{
    // GCC 12 destroys a capturing lambda written inside a co_await expression twice: name it first.
    const DesktopModalStack::Builder builder =
        [materials = std::move(materials), quantities = std::move(quantities)](DesktopModalRoute *route) {
            return new DesktopOutboundMaterialPicker(materials, quantities, route);
        };
    QCoro::Task<std::optional<QList<DesktopOutboundMaterialPick>>> dialog =
        showDesktopModalDialog<QList<DesktopOutboundMaterialPick>>(context, builder);
    co_return co_await dialog;
}
