#pragma once

#include "features/invoices/base/desktop_invoice_issuer_models.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"

#include <QtCore/QPointer>

#include <optional>

class DesktopInvoiceIssuerController;
class DesktopNumberStepper;
class DesktopOptionRadios;
class DesktopSwitch;
class DesktopTextInput;

// The five values of the invoice issuer dialog: name, status, default flag, order and remark, filled
// once from the controller's opened issuer (a blank one for a new issuer).
class DesktopInvoiceIssuerFormFields final : public DesktopBaseDataFormEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceIssuerFormFields)

public:
    static inline const QString orderRule = QStringLiteral("排序必须为非负整数");

    explicit DesktopInvoiceIssuerFormFields(DesktopInvoiceIssuerController *controller,
                                            QWidget *parent = nullptr);
    ~DesktopInvoiceIssuerFormFields() override;

    bool fill() override;
    bool isFilled() const override { return m_baseline.has_value(); }
    bool isDirty() const override;
    void setEditable(bool editable) override;
    // A name other than blanks.
    bool canConfirm() const override;
    QCoro::Task<void> save() override;

    // The issuer of what is typed; throws "排序必须为非负整数" for an order box that is not a whole
    // number of at least 0 within 64 bits.
    invoicebase::DesktopInvoiceIssuer draft() const;

    DesktopTextInput *nameInput() const { return m_name; }
    DesktopOptionRadios *statusRadios() const { return m_status; }
    DesktopSwitch *defaultSwitch() const { return m_default; }
    DesktopNumberStepper *orderStepper() const { return m_order; }
    DesktopTextInput *remarkInput() const { return m_remark; }

private:
    void setStatus(const QString &status);
    void setDefault(bool value);

    QPointer<DesktopInvoiceIssuerController> m_controller;
    // The values as the dialog opened: the three boxes as typed, the status and the flag.
    struct Baseline
    {
        invoicebase::DesktopInvoiceIssuer issuer;
        QString order;
    };
    std::optional<Baseline> m_baseline;
    QString m_statusCode = QStringLiteral("enabled");
    bool m_defaultFlag = false;
    DesktopTextInput *m_name = nullptr;
    DesktopOptionRadios *m_status = nullptr;
    DesktopSwitch *m_default = nullptr;
    DesktopNumberStepper *m_order = nullptr;
    DesktopTextInput *m_remark = nullptr;
};
