/*
 * Looks up headers and query parameters of a received request and parses its body. Both lookups
 * scan in the order sent and copy out the first match; an absent name gives no value, while a
 * present but empty one gives an empty text.
 */
#include "service_request.h"

#include <algorithm>
#include <cctype>

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts keep std::tolower defined for negative chars.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<std::string> ServiceRequest::header(std::string_view name) const
{
    for (const auto &[key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ServiceRequest::queryValue(std::string_view name) const
{
    for (const auto &[key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

nlohmann::ordered_json ServiceRequest::json() const
{
    return nlohmann::ordered_json::parse(body);
}

std::string ServiceRequest::sessionNickName(const std::string &moduleUser) const
{
    return sessionUser ? sessionUser->nickName : moduleUser;
}

std::string ServiceRequest::sessionUserId(const std::string &moduleUser) const
{
    return sessionUser ? sessionUser->userId : moduleUser;
}
