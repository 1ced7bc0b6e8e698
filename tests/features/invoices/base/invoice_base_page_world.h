/*
 * Bundles, for the issuer, item and profile pages, the types and constants that the shared
 * BaseDataServicePageWorld template takes as its argument. Each kind is a struct without state:
 * member types name the page and the classes around it, a static function gives the seed and a
 * constant gives the list path. The aliases at the end join kind and world, and the template picks
 * up its differences by these member names.
 */
#pragma once

#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"
#include "features/invoices/base/pages/desktop_invoice_item_page.h"
#include "features/invoices/base/pages/desktop_invoice_profile_page.h"

#include "support/base_data_service_page_world.h"

// What differs between the invoice base-data pages of the world below.
struct InvoiceIssuerPageKind
{
    using Page = DesktopInvoiceIssuerPage;
    using Controller = DesktopInvoiceIssuerController;
    using Repository = DesktopInvoiceIssuerRepository;
    using Inputs = DesktopInvoiceIssuerPageInputs;
    // The three kinds call the same seed function, so a change to that data reaches the worlds of
    // all three pages.
    static BaseDataRoutesSeed seed() { return sampleInvoiceBaseSeed(); }
    static constexpr const char *listPath = "/erp/invoiceIssuer/list";
};

// Unlike the issuer kind, this one and the profile kind also name an Export type.
struct InvoiceItemPageKind
{
    using Page = DesktopInvoiceItemPage;
    using Controller = DesktopInvoiceItemController;
    using Repository = DesktopInvoiceItemRepository;
    using Inputs = DesktopInvoiceItemPageInputs;
    using Export = DesktopInvoiceItemExport;
    static BaseDataRoutesSeed seed() { return sampleInvoiceBaseSeed(); }
    static constexpr const char *listPath = "/erp/base/invoice-item/list";
};

struct InvoiceProfilePageKind
{
    using Page = DesktopInvoiceProfilePage;
    using Controller = DesktopInvoiceProfileController;
    using Repository = DesktopInvoiceProfileRepository;
    using Inputs = DesktopInvoiceProfilePageInputs;
    using Export = DesktopInvoiceProfileExport;
    static BaseDataRoutesSeed seed() { return sampleInvoiceBaseSeed(); }
    static constexpr const char *listPath = "/erp/base/invoice-profile/list";
};

using InvoiceIssuerPageWorld = BaseDataServicePageWorld<InvoiceIssuerPageKind>;
using InvoiceItemPageWorld = BaseDataServicePageWorld<InvoiceItemPageKind>;
using InvoiceProfilePageWorld = BaseDataServicePageWorld<InvoiceProfilePageKind>;
