#pragma once

#include "service_request.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// What a route answers. Converts from a JSON value, so a handler can return a body directly.
struct ServiceReply
{
    static constexpr std::string_view jsonContentType = "application/json; charset=utf-8";

    int status = 200;
    std::string body;
    std::string contentType{jsonContentType};
    ServiceFields headers;
    // Sent in chunks of 64 KiB, announcing no length.
    bool chunked = false;

    ServiceReply() = default;
    // The value's text keeps its key order and number forms (1200.0 stays 1200.0).
    ServiceReply(const nlohmann::ordered_json &json, int status = 200); // converting on purpose

    // A body sent as it is, for malformed JSON, HTML error pages and other non-JSON answers.
    static ServiceReply raw(std::string body, int status = 200,
                            std::string contentType = std::string(jsonContentType));

    ServiceReply &withHeader(std::string name, std::string value);
    ServiceReply &inChunks();
};

// Bodies in the forms the service wraps its answers in.
namespace ServiceBody {

// {"code":code,"msg":msg}
nlohmann::ordered_json envelope(int code, std::string_view msg);
// {"code":code,"msg":msg,"data":data}
nlohmann::ordered_json envelope(int code, std::string_view msg, nlohmann::ordered_json data);
// {"code":200,"msg":msg,"data":data}
nlohmann::ordered_json ok(nlohmann::ordered_json data, std::string_view msg = "操作成功");
// {"code":code,"msg":msg,"rows":rows,"total":total}
nlohmann::ordered_json page(nlohmann::ordered_json rows, long long total, int code = 200,
                            std::string_view msg = "查询成功");
// JSON text parsed with key order and number forms kept, for bodies written as literals.
nlohmann::ordered_json parse(std::string_view text);

} // namespace ServiceBody
