#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

#include "features/approvals/todo/business_details/project_business_detail_provider.h"

#include <memory>

AppBusinessDirectory buildTodoBusinessDetailDirectory(TodoApi api,
                                                      BusinessDetailDictionaryReader readDictionary)
{
    // One provider per business family, attached in the directory's detail order: inventory ledger,
    // invoice application, general and project payment, settlement, cost entry, material issue,
    // receipt mark, project, reimbursement, the five batch payment types (one shared provider) and
    // production report. Each family's provider joins here as it is written; until then its types
    // open no business content, as unknown and the av offset record never do.
    AppBusinessDetailProviders providers;
    providers.insert(AppBusinessType::project,
                     std::make_shared<const ProjectBusinessDetailProvider>(api, readDictionary));
    return AppBusinessDirectory::standard().withDetailProviders(providers);
}
