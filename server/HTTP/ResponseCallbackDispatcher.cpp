/*
 * Carries finished requests from whichever thread ends them to their completion callbacks. Enqueue
 * puts a request and its earliest frame in a static queue guarded by a mutex; OnUpdate takes out
 * those that are due and runs their callbacks outside the lock. The queue does not belong to a
 * component, so requests wait in it until a dispatcher updates.
 */
#include "server/HTTP/ResponseCallbackDispatcher.h"

#include "core/Debugger.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "server/HTTP/Request.h"

#include <algorithm>
#include <exception>

namespace HTTP {

Engine::Ref<ResponseCallbackDispatcher> ResponseCallbackDispatcher::singleton;
Engine::Ref<Engine::GameObject> ResponseCallbackDispatcher::singletonObject;
std::mutex ResponseCallbackDispatcher::s_mutex;
std::deque<ResponseCallbackDispatcher::Waiting> ResponseCallbackDispatcher::s_requests;

ResponseCallbackDispatcher* ResponseCallbackDispatcher::Singleton() {
    // Quitting only stops a new one from being made; one that exists is still returned.
    if (!singleton && !Engine::Application::IsQuitting()) Init();
    return singleton.Get();
}

void ResponseCallbackDispatcher::Init() {
    Engine::GameObject* object = Engine::GameObject::Create(OBJECT_NAME);
    Engine::GameObject::DontDestroyOnLoad(object);
    singletonObject = object;
    singleton = object->AddComponent<ResponseCallbackDispatcher>();
}

void ResponseCallbackDispatcher::Enqueue(std::shared_ptr<Request> request,
                                         std::int64_t notBeforeFrame) {
    if (!request) return;
    std::lock_guard lock(s_mutex);
    s_requests.push_back(Waiting{std::move(request), notBeforeFrame});
}

std::size_t ResponseCallbackDispatcher::Pending() {
    std::lock_guard lock(s_mutex);
    return s_requests.size();
}

void ResponseCallbackDispatcher::Reset() {
    // Swapped out so the requests are released after the lock is: s_mutex is not recursive, and
    // whatever a callback holds could call into this class as it is destroyed.
    std::deque<Waiting> dropped;
    {
        std::lock_guard lock(s_mutex);
        dropped.swap(s_requests);
    }
    singleton = nullptr;
    singletonObject = nullptr;
}

void ResponseCallbackDispatcher::OnUpdate() {
    // Read once for the whole pass. In frame 100, a queue of A (101) and B (0) runs B and leaves A
    // in front for frame 101.
    const std::int64_t frame = Engine::Time::frameCount();
    for (;;) {
        std::shared_ptr<Request> request;
        {
            // The oldest that is due; one held for a later frame keeps its place.
            std::lock_guard lock(s_mutex);
            auto due =
                std::find_if(s_requests.begin(), s_requests.end(),
                             [frame](const Waiting& w) { return w.notBeforeFrame <= frame; });
            if (due == s_requests.end()) return;
            request = std::move(due->request);
            s_requests.erase(due);
        }
        // Taken out first, so what the callback holds is let go once it returns.
        Request::CompletedCallback callback = std::move(request->completedCallback);
        // A moved-from std::function has an unspecified value, hence the explicit null. Resetting
        // both members before the call keeps whatever the callback itself stores in the request.
        request->completedCallback = nullptr;
        request->m_sending = false;
        if (!callback) continue;
        try {
            callback(request);
        } catch (const std::exception& e) {
            ZBCore::Debugger::Error(std::string("HTTP: a completion callback failed: ") + e.what(),
                                    SharedSystems::HTTP_RESPONSE);
        } catch (...) {
            ZBCore::Debugger::Error("HTTP: a completion callback failed",
                                    SharedSystems::HTTP_RESPONSE);
        }
    }
}

}  // namespace HTTP
