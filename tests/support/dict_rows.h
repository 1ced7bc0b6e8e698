#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <utility>

// Dictionary rows as the local service stores them, from value/label pairs.
inline nlohmann::ordered_json dictRows(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &[value, label] : rows) {
        list.push_back({{"dictValue", value}, {"dictLabel", label}});
    }
    return list;
}

// Dictionary rows whose values are their labels.
inline nlohmann::ordered_json dictRows(std::initializer_list<const char *> values)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const char *value : values) {
        list.push_back({{"dictValue", value}, {"dictLabel", value}});
    }
    return list;
}
