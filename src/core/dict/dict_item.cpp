/*
 * Reads one dictionary row's label and value from JSON as text.
 */
#include "core/dict/dict_item.h"

#include "core/api_response.h"

DictItem DictItem::fromJson(const Json &map)
{
    return {JsonText::textOrEmpty(Envelope::member(map, "dictLabel")),
            JsonText::textOrEmpty(Envelope::member(map, "dictValue"))};
}
