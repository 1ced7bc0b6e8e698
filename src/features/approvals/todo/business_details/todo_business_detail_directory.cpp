#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

#include "features/approvals/todo/business_details/batch_payment_business_detail_provider.h"
#include "features/approvals/todo/business_details/general_payment_business_detail_provider.h"
#include "features/approvals/todo/business_details/inventory_ledger_business_detail_provider.h"
#include "features/approvals/todo/business_details/invoice_apply_business_detail_provider.h"
#include "features/approvals/todo/business_details/material_issue_business_detail_provider.h"
#include "features/approvals/todo/business_details/production_report_business_detail_provider.h"
#include "features/approvals/todo/business_details/project_business_detail_provider.h"
#include "features/approvals/todo/business_details/project_cost_entry_business_detail_provider.h"
#include "features/approvals/todo/business_details/project_payment_business_detail_provider.h"
#include "features/approvals/todo/business_details/project_settlement_business_detail_provider.h"
#include "features/approvals/todo/business_details/receivable_receipt_mark_business_detail_provider.h"
#include "features/approvals/todo/business_details/reimbursement_business_detail_provider.h"

#include <memory>

AppBusinessDirectory buildTodoBusinessDetailDirectory(TodoApi api,
                                                      BusinessDetailDictionaryReader readDictionary)
{
    using T = AppBusinessType;
    AppBusinessDetailProviders providers;
    providers.insert(T::inventoryLedger, std::make_shared<const InventoryLedgerBusinessDetailProvider>(api));
    providers.insert(T::invoiceApply,
                     std::make_shared<const InvoiceApplyBusinessDetailProvider>(api, readDictionary));
    providers.insert(T::generalPayment,
                     std::make_shared<const GeneralPaymentBusinessDetailProvider>(api, readDictionary));
    providers.insert(T::projectPayment,
                     std::make_shared<const ProjectPaymentBusinessDetailProvider>(api, readDictionary));
    providers.insert(T::projectSettlement,
                     std::make_shared<const ProjectSettlementBusinessDetailProvider>(api, readDictionary));
    providers.insert(T::projectCostEntry,
                     std::make_shared<const ProjectCostEntryBusinessDetailProvider>(api, readDictionary));
    providers.insert(T::materialIssue,
                     std::make_shared<const MaterialIssueBusinessDetailProvider>(api, readDictionary));
    providers.insert(
        T::receivableReceiptMark,
        std::make_shared<const ReceivableReceiptMarkBusinessDetailProvider>(api, readDictionary));
    providers.insert(T::project, std::make_shared<const ProjectBusinessDetailProvider>(api, readDictionary));
    providers.insert(T::reimbursement,
                     std::make_shared<const ReimbursementBusinessDetailProvider>(api, readDictionary));
    // What a batch shows depends on the kind its record names, not on which of the five types asked.
    const auto batchPayments =
        std::make_shared<const BatchPaymentBusinessDetailProvider>(api, readDictionary);
    for (T type : {T::wagePayment, T::performancePayment, T::batchReimbursementPayment,
                   T::supplierPayablePayment, T::batchPayment}) {
        providers.insert(type, batchPayments);
    }
    providers.insert(T::productionReport,
                     std::make_shared<const ProductionReportBusinessDetailProvider>(api, readDictionary));
    // Unknown types and the av offset record open no business content.
    return AppBusinessDirectory::standard().withDetailProviders(providers);
}
