#include "core/dict/dict_item.h"

#include "core/api_response.h"

namespace {

QString textOrEmpty(const Json &value)
{
    return value.is_null() ? QString() : JsonText::textOf(value);
}

} // namespace

DictItem DictItem::fromJson(const Json &map)
{
    return {textOrEmpty(Envelope::member(map, "dictLabel")), textOrEmpty(Envelope::member(map, "dictValue"))};
}
