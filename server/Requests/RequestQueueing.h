#pragma once

#include "core/Services/IServer.h"
#include "server/BaseOptions.h"
#include "server/Request.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ZBServer::Requests {

using ErrorCallback = ZBCore::Services::IServer::ErrorCallback;
using FinishedCallback = ZBCore::Services::IServer::FinishedCallback;
using CacheCallback = ZBCore::Services::IServer::CacheCallback;

// A new request of the method and endpoint whose arguments are what `options` writes.
std::shared_ptr<Request> MakeRequest(std::string_view method, std::string_view endpoint,
                                     const BaseOptions& options);

// Queues through the facade's server access with the options' request group and cache
// time-out and no time limit; the queue key, or "" (logged) when there is no server access.
std::string AddRequest(std::shared_ptr<Request> request, const BaseOptions& options,
                       ErrorCallback errorCallback, FinishedCallback successCallback,
                       CacheCallback cacheCallback);

// Wraps a service's callbacks so they run only while the service lives: the queue may answer
// after the service that asked is gone, and that answer then goes nowhere.
class CallbackGuard {
public:
    CallbackGuard() = default;
    CallbackGuard(const CallbackGuard&) = delete;
    CallbackGuard& operator=(const CallbackGuard&) = delete;

    template <class F>
    auto Guard(F call) const {
        return [alive = std::weak_ptr<const int>(m_token), call = std::move(call)](auto&... args) {
            if (!alive.expired()) call(args...);
        };
    }

private:
    std::shared_ptr<const int> m_token = std::make_shared<const int>(0);
};

}  // namespace ZBServer::Requests
