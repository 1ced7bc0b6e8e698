#pragma once

#include "features/material_issues/desktop_warehouse_records.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <optional>

class DesktopButton;
class DesktopModalDialog;
class DesktopModalRoute;
class DesktopTextInput;
class QLabel;
class QVBoxLayout;

// A material chosen in the outbound picker with its quantity, trimmed.
struct DesktopOutboundMaterialPick
{
    DesktopOutboundMaterial material;
    QString quantity;
};

// The outbound form's material chooser (900 × 560): a name search, "仅看已选", one row per material
// with its tick and quantity, and "加入明细", which refuses a chosen material without a quantity above 0.
class DesktopOutboundMaterialPicker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOutboundMaterialPicker)

public:
    DesktopOutboundMaterialPicker(QList<DesktopOutboundMaterial> materials,
                                  QHash<QString, QString> quantities, DesktopModalRoute *route,
                                  QWidget *parent = nullptr);

    const QSet<QString> &selected() const { return m_selected; }
    const std::optional<QString> &error() const { return m_error; }
    // The materials the list shows now, in option order.
    QList<DesktopOutboundMaterial> shownMaterials() const;

    // Entry points of the controls (tests drive them as a user would).
    void setKeyword(const QString &keyword);
    void setOnlySelected(bool only);
    void toggle(const QString &materialId);
    void setQuantity(const QString &materialId, const QString &text);
    // The picks of the ticked materials in option order; none (and the error shown) when one of them
    // has no quantity above 0.
    std::optional<QList<DesktopOutboundMaterialPick>> picks();
    void addSelected();

private:
    void rebuildRows();
    void refresh();

    QList<DesktopOutboundMaterial> m_materials;
    QHash<QString, QString> m_quantities;
    QSet<QString> m_selected;
    QString m_keyword;
    bool m_onlySelected = false;
    std::optional<QString> m_error;
    QPointer<DesktopModalRoute> m_route;
    DesktopModalDialog *m_dialog = nullptr;
    DesktopButton *m_onlyChip = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_count = nullptr;
};

// Shows the picker over the context; the picks when "加入明细" closed it, none otherwise.
QCoro::Task<std::optional<QList<DesktopOutboundMaterialPick>>>
showDesktopOutboundMaterialPicker(QWidget *context, QList<DesktopOutboundMaterial> materials,
                                  QHash<QString, QString> quantities);
