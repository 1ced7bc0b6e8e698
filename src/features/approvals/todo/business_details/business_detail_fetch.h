#pragma once

#include "features/approvals/todo/business_details/business_detail_rules.h"

#include <type_traits>
#include <utility>
#include <vector>

template <typename Data>
QCoro::Task<Data> BusinessDetailRules::fetchRecordDetail(TodoApi api,
                                                         BusinessDetailDictionaryReader readDictionary,
                                                         QString businessId)
{
    const Json map = co_await (api.*Data::read)(std::move(businessId));
    Data data;
    auto &record = data.*Data::record;
    record = std::remove_reference_t<decltype(record)>::fromJson(map);

    // Every read starts here; the awaits below only collect them.
    std::vector<const char *> types;
    for (const auto &entry : Data::dictionaries) {
        types.push_back(entry.first);
    }
    DictionaryReads dictionaries(readDictionary, types);
    QCoro::Task<QList<OssFileVo>> files = loadAttachments(api, record.attachmentUrl);

    // A failed file read arrives here as an empty list, while a failed dictionary read throws from
    // collect and fails the whole load.
    data.attachments = co_await std::move(files);
    const QList<QList<DictItem>> read = co_await DictionaryReads::collect(std::move(dictionaries));
    // Results keep the request order, so types must be filled from Data::dictionaries unsorted and
    // unfiltered.
    for (std::size_t index = 0; index < Data::dictionaries.size(); ++index) {
        data.*Data::dictionaries[index].second = read[qsizetype(index)];
    }
    co_return data;
}
