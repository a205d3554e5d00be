#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace HTTP {

class Request;

// Hands each finished HTTP::Request to its completion callback on the main thread: requests are
// queued as they finish (from any thread) and every frame the dispatcher drains the queue,
// oldest first. It lives on a scene object of its own, kept across scene loads, made on first
// use and made again if that object was destroyed.
//
// Life cycle: made by Singleton (Init); OnUpdate every frame drains the queue; a callback that
// throws is logged and the others still run.
class ResponseCallbackDispatcher final : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "HTTPResponseCallbackDispatcher";

    // The dispatcher, made when there is none (null only while the application quits).
    static ResponseCallbackDispatcher* Singleton();
    // Makes the dispatcher's object and component and remembers both.
    static void Init();
    // Queues a finished request for the next dispatch, or for the first one in frame
    // `notBeforeFrame` or later; any thread.
    static void Enqueue(std::shared_ptr<Request> request, std::int64_t notBeforeFrame = 0);
    // Requests waiting for their callback.
    static std::size_t Pending();
    // Forgets the queue and the dispatcher (tests).
    static void Reset();

    void OnUpdate() override;

    static Engine::Ref<ResponseCallbackDispatcher> singleton;
    static Engine::Ref<Engine::GameObject> singletonObject;

private:
    static std::mutex s_mutex;
    struct Waiting {
        std::shared_ptr<Request> request;
        std::int64_t notBeforeFrame = 0;
    };
    static std::deque<Waiting> s_requests;
};

}  // namespace HTTP
