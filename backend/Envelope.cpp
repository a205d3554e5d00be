/*
 * Turns a Reply into the text of an HTTP body. Reply::Success and Reply::Error fill the fields,
 * and Serialize picks one of three shapes from them: a bare error, the bare resources, or the
 * envelope, whose inner object is dumped to text first and then placed as a string in the outer
 * one.
 */
#include "backend/Envelope.h"

#include "backend/JsonText.h"

namespace Backend {

Reply Reply::Success(nlohmann::json resources, int code, std::string message) {
    Reply reply;
    reply.code = code;
    reply.message = std::move(message);
    reply.resources = std::move(resources);
    return reply;
}

Reply Reply::Error(int httpStatus, std::string message) {
    Reply reply;
    reply.httpStatus = httpStatus;
    reply.outerError = true;
    // Serialize hands `code`, not `httpStatus`, to OuterError, so both must hold the same status.
    reply.code = httpStatus;
    reply.message = std::move(message);
    return reply;
}

nlohmann::json Envelope::Resources() {
    return {{"hits", nlohmann::json::object()},
            {"order", nlohmann::json::array()},
            {"helper_objects", nlohmann::json::object()}};
}

std::string Envelope::Serialize(Reply reply, std::int64_t serverTimeMs) {
    // Checked first, so an error wins even when `plain` is set too.
    if (reply.outerError) return OuterError(reply.code, reply.message);
    if (reply.plain) return reply.resources.is_object() ? DumpJson(reply.resources) : "{}";
    // Built by moves: a brace list would copy the whole resources tree.
    nlohmann::json inner = nlohmann::json::object();
    inner["status"] = {{"code", reply.code}, {"message", std::move(reply.message)}};
    // Null resources, the default of a Reply, or an array are replaced by the three empty standard
    // keys.
    inner["resources"] = reply.resources.is_object() ? std::move(reply.resources) : Resources();
    inner["time"] = serverTimeMs;
    nlohmann::json outer = nlohmann::json::object();
    outer["response"] = DumpJson(inner);
    return DumpJson(outer);
}

std::string Envelope::OuterError(int status, std::string_view message) {
    return DumpJson({{"message", message}, {"status", status}});
}

nlohmann::json Envelope::Document(const std::string& objectId, const std::string& objectType,
                                  std::int64_t createdOn, std::int64_t updatedOn) {
    return {{"object_id", objectId},
            {"object_type", objectType},
            {"created_on", createdOn},
            {"updated_on", updatedOn},
            {"deleted_on", 0}};
}

}  // namespace Backend
