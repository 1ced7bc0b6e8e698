#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using ServiceFields = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart/form-data request.
struct ServicePart
{
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

// The person a request's session belongs to, as the service writes that person on what the request
// creates or changes (its author, applicant or operator).
struct ServiceUser
{
    std::string userId;
    std::string userName;
    std::string nickName;
    std::string deptName;
};

// A request as the local service received it; kept as a copy in the service's record.
struct ServiceRequest
{
    std::string method;
    // The decoded path, without the query.
    std::string path;
    // The request target exactly as sent (path and raw query).
    std::string target;
    // The decoded query parameters in the order they were sent.
    ServiceFields query;
    ServiceFields headers;
    // The raw body; empty for multipart requests, whose parts are in `parts`.
    std::string body;
    std::vector<ServicePart> parts;
    std::string remoteAddress;
    int remotePort = 0;
    std::chrono::steady_clock::time_point receivedAt;
    // Whose session sent it, when the service was told how to know (LocalService::identifySessions);
    // none for the one user a module is seeded with, whom the module names itself.
    std::optional<ServiceUser> sessionUser;

    // Header names compare case-insensitively; the first value of that name.
    std::optional<std::string> header(std::string_view name) const;
    // The first value of a query parameter.
    std::optional<std::string> queryValue(std::string_view name) const;
    // The body parsed with key order and number forms kept; throws nlohmann's parse_error.
    nlohmann::ordered_json json() const;
    // The session user's name (nickName) and id, or the module's own user's when the session names none.
    std::string sessionNickName(const std::string &moduleUser) const;
    std::string sessionUserId(const std::string &moduleUser) const;
};
