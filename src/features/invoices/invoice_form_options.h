#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

namespace invoiceform {

// One dictionary entry of the invoice application form.
struct DictOption
{
    // The code.
    QString value;
    QString label;

    // "dictValue" (else "value") and "dictLabel" (else "label"); empty when both are absent.
    static DictOption fromJson(const Json &map);

    friend bool operator==(const DictOption &, const DictOption &) = default;
};

// A customer invoice profile as the form's selector gives it; no address and no status.
struct InvoiceProfileVo
{
    QString profileId;
    QString invoiceTitle;
    std::optional<QString> customerShortName;
    std::optional<QString> taxNo;
    std::optional<QString> bankName;
    std::optional<QString> bankAccount;
    std::optional<QString> phone;

    static InvoiceProfileVo fromJson(const Json &map);

    friend bool operator==(const InvoiceProfileVo &, const InvoiceProfileVo &) = default;
};

// One of the company's own invoice issuers.
struct InvoiceIssuerVo
{
    QString issuerId;
    QString issuerName;

    static InvoiceIssuerVo fromJson(const Json &map);

    friend bool operator==(const InvoiceIssuerVo &, const InvoiceIssuerVo &) = default;
};

// An invoice item of the item selector.
struct InvoiceItemVo
{
    QString itemId;
    QString itemName;

    static InvoiceItemVo fromJson(const Json &map);

    friend bool operator==(const InvoiceItemVo &, const InvoiceItemVo &) = default;
};

// A project that an application of the chosen profile may invoice.
struct InvoiceProjectVo
{
    QString projectId;
    QString projectNo;
    QString projectName;
    std::optional<QString> clientName;
    std::optional<QString> clientPrincipal;
    std::optional<QString> projectManagerName;
    std::optional<QString> finalReceivableAmount;

    static InvoiceProjectVo fromJson(const Json &map);

    friend bool operator==(const InvoiceProjectVo &, const InvoiceProjectVo &) = default;
};

} // namespace invoiceform
