#pragma once

#include "features/invoices/base/desktop_invoice_profile_models.h"
#include "kit/base_data/desktop_base_data_form_dialog.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <optional>

class DesktopInvoiceProfileController;
class DesktopOptionRadios;
class DesktopTextInput;

// The fields of the customer invoice profile form dialog in the three sections the detail shares:
// eight text boxes and the company type and status radios, filled once from the controller's
// selected profile (a new profile: "客户" and "启用").
class DesktopInvoiceProfileFormFields final : public DesktopBaseDataFormEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceProfileFormFields)

public:
    static inline const QString objectStem = QStringLiteral("invoice-profile");

    // "customerShortName", "invoiceTitle", "taxNo", "bankName", "bankAccount", "address", "phone",
    // "remark": the text fields in the order their initial values are taken.
    static const QStringList &textKeys();

    explicit DesktopInvoiceProfileFormFields(DesktopInvoiceProfileController *controller,
                                             QWidget *parent = nullptr);
    ~DesktopInvoiceProfileFormFields() override;

    bool fill() override;
    bool isFilled() const override { return m_baseline.has_value(); }
    bool isDirty() const override;
    void setEditable(bool editable) override;
    // The company type, status, short name and invoice title are not blank.
    bool canConfirm() const override;
    QCoro::Task<void> save() override;

    // The profile of what is typed, untrimmed, with the edited profile's id.
    invoicebase::DesktopInvoiceProfile draft() const;

    DesktopTextInput *input(const QString &key) const { return m_inputs.value(key); }
    DesktopOptionRadios *companyTypeRadios() const { return m_companyType; }
    DesktopOptionRadios *statusRadios() const { return m_status; }

private:
    void choose(DesktopOptionRadios *radios, QString *value, const QString &chosen);

    QPointer<DesktopInvoiceProfileController> m_controller;
    std::optional<invoicebase::DesktopInvoiceProfile> m_baseline;
    QMap<QString, DesktopTextInput *> m_inputs;
    QString m_companyTypeCode = QStringLiteral("customer");
    QString m_statusCode = QStringLiteral("enabled");
    DesktopOptionRadios *m_companyType = nullptr;
    DesktopOptionRadios *m_status = nullptr;
};

// The read-only profile of the detail dialog, laid out as the form: values in read-only boxes, the
// radios without a change action.
QWidget *createDesktopInvoiceProfileDetail(const invoicebase::DesktopInvoiceProfile &profile,
                                           QWidget *parent = nullptr);
