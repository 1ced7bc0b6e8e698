#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

class DesktopInvoiceIssuerController;
class DesktopInvoiceItemController;
class DesktopInvoiceProfileController;
class DesktopShellState;
class DesktopWorkspaceContextController;
struct DesktopBaseDataAccess;
struct DesktopInvoiceIssuerPageInputs;
struct DesktopInvoiceItemPageInputs;
struct DesktopInvoiceProfilePageInputs;

// The invoice base data of one shell: the customer invoice profiles, the issuers and the invoice
// items, each controller with its page context, kept while their tabs close and open again. The pages
// read the factory routes in either domain and never mark their tab.
class DesktopInvoiceBaseShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoiceBaseShellFeature)

public:
    static inline const QString profileCode = QStringLiteral("base_invoice_profile");
    static inline const QString issuerCode = QStringLiteral("base_invoice_issuer");
    static inline const QString itemCode = QStringLiteral("base_invoice_item");

    explicit DesktopInvoiceBaseShellFeature(DesktopShellState &state);

    // Registers the module and the three destination pages.
    static void registerModule();

    DesktopInvoiceProfileController *profiles() const { return m_profiles; }
    DesktopWorkspaceContextController *profileContext() const { return m_profileContext; }
    DesktopInvoiceIssuerController *issuers() const { return m_issuers; }
    DesktopWorkspaceContextController *issuerContext() const { return m_issuerContext; }
    DesktopInvoiceItemController *items() const { return m_items; }
    DesktopWorkspaceContextController *itemContext() const { return m_itemContext; }

    // What each page is given: the rights as they are now, with their live checks.
    DesktopInvoiceProfilePageInputs profilePageInputs() const;
    DesktopInvoiceIssuerPageInputs issuerPageInputs() const;
    DesktopInvoiceItemPageInputs itemPageInputs() const;

private:
    DesktopInvoiceProfileController *m_profiles = nullptr;
    DesktopWorkspaceContextController *m_profileContext = nullptr;
    DesktopInvoiceIssuerController *m_issuers = nullptr;
    DesktopWorkspaceContextController *m_issuerContext = nullptr;
    DesktopInvoiceItemController *m_items = nullptr;
    DesktopWorkspaceContextController *m_itemContext = nullptr;
};
