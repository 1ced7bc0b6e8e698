#pragma once

#include "features/invoices/base/desktop_invoice_item_models.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"

#include <QtCore/QPointer>

#include <optional>

class DesktopFormGrid;
class DesktopInvoiceItemController;
class DesktopOptionRadios;
class DesktopTextInput;

// The invoice item field layout of the form and the detail: "开票项目", "状态" and "备注" (its label at the
// top), each across the full width, so a third status choice keeps its label whole.
DesktopFormGrid *invoiceItemFieldGrid(QWidget *name, QWidget *status, QWidget *remark);

// The name, status and remark of the invoice item dialog, filled once from the controller's opened
// item (a blank one for a new item).
class DesktopInvoiceItemFormFields final : public DesktopBaseDataFormEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceItemFormFields)

public:
    explicit DesktopInvoiceItemFormFields(DesktopInvoiceItemController *controller,
                                          QWidget *parent = nullptr);
    ~DesktopInvoiceItemFormFields() override;

    bool fill() override;
    bool isFilled() const override { return m_baseline.has_value(); }
    bool isDirty() const override;
    void setEditable(bool editable) override;
    // A name and a status other than blanks.
    bool canConfirm() const override;
    QCoro::Task<void> save() override;

    // The item of what is typed, name and remark as typed.
    invoicebase::DesktopInvoiceItem draft() const;

    DesktopTextInput *nameInput() const { return m_name; }
    DesktopOptionRadios *statusRadios() const { return m_status; }
    DesktopTextInput *remarkInput() const { return m_remark; }

private:
    void setStatus(const QString &status);

    QPointer<DesktopInvoiceItemController> m_controller;
    // The values as the dialog opened.
    std::optional<invoicebase::DesktopInvoiceItem> m_baseline;
    QString m_statusCode = QStringLiteral("enabled");
    DesktopTextInput *m_name = nullptr;
    DesktopOptionRadios *m_status = nullptr;
    DesktopTextInput *m_remark = nullptr;
};
