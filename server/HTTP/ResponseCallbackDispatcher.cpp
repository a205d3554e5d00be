#include "server/HTTP/ResponseCallbackDispatcher.h"

#include "core/Debugger.h"
#include "platform/engine/Application.h"
#include "server/HTTP/Request.h"

#include <exception>

namespace HTTP {

Engine::Ref<ResponseCallbackDispatcher> ResponseCallbackDispatcher::singleton;
Engine::Ref<Engine::GameObject> ResponseCallbackDispatcher::singletonObject;
std::mutex ResponseCallbackDispatcher::s_mutex;
std::deque<std::shared_ptr<Request>> ResponseCallbackDispatcher::s_requests;

ResponseCallbackDispatcher* ResponseCallbackDispatcher::Singleton() {
    if (!singleton && !Engine::Application::IsQuitting()) Init();
    return singleton.Get();
}

void ResponseCallbackDispatcher::Init() {
    Engine::GameObject* object = Engine::GameObject::Create(OBJECT_NAME);
    Engine::GameObject::DontDestroyOnLoad(object);
    singletonObject = object;
    singleton = object->AddComponent<ResponseCallbackDispatcher>();
}

void ResponseCallbackDispatcher::Enqueue(std::shared_ptr<Request> request) {
    if (!request) return;
    std::lock_guard lock(s_mutex);
    s_requests.push_back(std::move(request));
}

std::size_t ResponseCallbackDispatcher::Pending() {
    std::lock_guard lock(s_mutex);
    return s_requests.size();
}

void ResponseCallbackDispatcher::Reset() {
    std::deque<std::shared_ptr<Request>> dropped;
    {
        std::lock_guard lock(s_mutex);
        dropped.swap(s_requests);
    }
    singleton = nullptr;
    singletonObject = nullptr;
}

void ResponseCallbackDispatcher::OnUpdate() {
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard lock(s_mutex);
            if (s_requests.empty()) return;
            request = std::move(s_requests.front());
            s_requests.pop_front();
        }
        // Taken out first, so what the callback holds is let go once it returns.
        Request::CompletedCallback callback = std::move(request->completedCallback);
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
