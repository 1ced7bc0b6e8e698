#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

#include <vector>

namespace {

struct RegisteredProvider
{
    QList<AppBusinessType> types;
    TodoBusinessDetailProviderMaker make;
};

std::vector<RegisteredProvider> &registeredProviders()
{
    static std::vector<RegisteredProvider> providers;
    return providers;
}

} // namespace

TodoBusinessDetailRegistration::TodoBusinessDetailRegistration(QList<AppBusinessType> types,
                                                               TodoBusinessDetailProviderMaker make)
{
    registeredProviders().push_back({std::move(types), std::move(make)});
}

AppBusinessDirectory buildTodoBusinessDetailDirectory(TodoApi api,
                                                      BusinessDetailDictionaryReader readDictionary)
{
    AppBusinessDetailProviders providers;
    for (const RegisteredProvider &registered : registeredProviders()) {
        const std::shared_ptr<const BusinessDetailProvider> provider = registered.make(api, readDictionary);
        for (AppBusinessType type : registered.types) {
            // Two features claiming one type is a mistake in the registrations, not a choice.
            Q_ASSERT(!providers.contains(type));
            providers.insert(type, provider);
        }
    }
    // Unknown types and the av offset record open no business content.
    return AppBusinessDirectory::standard().withDetailProviders(providers);
}
