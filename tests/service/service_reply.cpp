/*
 * Turns JSON values into replies and builds the wrapped bodies that the routes answer with. The
 * longer bodies start from the two-member envelope and append to it, so "code" and "msg" come
 * first in the text. Handlers can chain withHeader and inChunks, which change the reply in place
 * and return it.
 */
#include "service_reply.h"

// Serialises at once, so later changes to the value don't reach the reply; dump throws when a
// string is not valid UTF-8.
ServiceReply::ServiceReply(const nlohmann::ordered_json &json, int status)
    : status(status)
    , body(json.dump())
{}

ServiceReply ServiceReply::raw(std::string body, int status, std::string contentType)
{
    ServiceReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

ServiceReply &ServiceReply::inChunks()
{
    chunked = true;
    return *this;
}

ServiceReply &ServiceReply::withHeader(std::string name, std::string value)
{
    // Appends without looking for the name, so a repeated name yields two headers.
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

namespace ServiceBody {

nlohmann::ordered_json envelope(int code, std::string_view msg)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["code"] = code;
    body["msg"] = msg;
    return body;
}

nlohmann::ordered_json envelope(int code, std::string_view msg, nlohmann::ordered_json data)
{
    nlohmann::ordered_json body = envelope(code, msg);
    body["data"] = std::move(data);
    return body;
}

nlohmann::ordered_json ok(nlohmann::ordered_json data, std::string_view msg)
{
    return envelope(200, msg, std::move(data));
}

nlohmann::ordered_json page(nlohmann::ordered_json rows, long long total, int code, std::string_view msg)
{
    nlohmann::ordered_json body = envelope(code, msg);
    body["rows"] = std::move(rows);
    body["total"] = total;
    return body;
}

nlohmann::ordered_json parse(std::string_view text)
{
    return nlohmann::ordered_json::parse(text);
}

} // namespace ServiceBody
