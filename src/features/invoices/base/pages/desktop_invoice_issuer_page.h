#pragma once

#include "kit/base_data/desktop_base_data_page.h"

#include <functional>

class DesktopInvoiceIssuerController;
class DesktopWorkspaceContextController;

// What the shell hands the invoice issuer page.
struct DesktopInvoiceIssuerPageInputs
{
    // Shell-owned, outlives the page.
    DesktopInvoiceIssuerController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The create, edit and delete rights of "base_invoice_issuer"; the page has no export.
    DesktopBaseDataAccess access;
    // Told while a save or delete runs.
    std::function<void(bool busy)> busy;
};

// The base-data page "开票主体": the name and status filters, the issuers with their status, default
// flag, order and remark, the form dialog and the delete question. No export, sort, column settings or
// check boxes.
class DesktopInvoiceIssuerPage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceIssuerPage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-invoice-issuer");

    explicit DesktopInvoiceIssuerPage(DesktopInvoiceIssuerPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopInvoiceIssuerPage() override;

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopInvoiceIssuerPageInputs &inputs);
};
