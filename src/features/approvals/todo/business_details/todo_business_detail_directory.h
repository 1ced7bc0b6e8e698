#pragma once

#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

// The standard business directory with the detail provider of each business type attached, all of
// them reading through the given task interface and dictionary read. A type without provider opens
// no business content.
AppBusinessDirectory buildTodoBusinessDetailDirectory(
    TodoApi api, BusinessDetailDictionaryReader readDictionary = BusinessDetailRules::cachedDictionaries());

// A business type family's detail as its feature defines it: `Data`, what is presented;
// `fetch(api, readDictionary, businessId)`, the reads of one record (its id trimmed and checked), the
// record and what its labels and files need; `present(data)`, its sections and fields. This provider
// reads through the given task interface and dictionary read.
template <typename Definition>
class TodoBusinessDetailProvider final : public TypedBusinessDetailProvider<typename Definition::Data>
{
public:
    explicit TodoBusinessDetailProvider(TodoApi api, BusinessDetailDictionaryReader readDictionary =
                                                         BusinessDetailRules::cachedDictionaries())
        : TypedBusinessDetailProvider<typename Definition::Data>(
              [api = std::move(api), readDictionary = std::move(readDictionary)](QString businessId) {
                  return Definition::fetch(api, readDictionary, std::move(businessId));
              },
              &Definition::present)
    {}
};

// Makes a feature's provider for one directory, over the directory's task interface and dictionary read.
using TodoBusinessDetailProviderMaker =
    std::function<std::shared_ptr<const BusinessDetailProvider>(TodoApi, BusinessDetailDictionaryReader)>;

// The provider a feature attaches to its business types, registered beside the provider in the
// feature's own files (a static object, so it is there as soon as the library is loaded); the
// approvals name no feature. One provider is made per directory and serves every type given.
class TodoBusinessDetailRegistration final
{
public:
    TodoBusinessDetailRegistration(QList<AppBusinessType> types, TodoBusinessDetailProviderMaker make);

    // The provider of a feature's definition (see `TodoBusinessDetailProvider`).
    template <typename Definition>
    static TodoBusinessDetailRegistration of(QList<AppBusinessType> types)
    {
        return {std::move(types), [](TodoApi api, BusinessDetailDictionaryReader readDictionary) {
                    return std::make_shared<const TodoBusinessDetailProvider<Definition>>(
                        std::move(api), std::move(readDictionary));
                }};
    }
};
