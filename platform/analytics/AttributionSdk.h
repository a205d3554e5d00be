#pragma once

#include "platform/analytics/SdkCallLog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Platform {

// Where the attribution SDK delivers its conversion-data callbacks, each with one text.
class IAttributionCallbacks {
public:
    virtual ~IAttributionCallbacks() = default;
    virtual void onConversionDataSuccess(const std::string& text) = 0;
    virtual void onConversionDataFail(const std::string& text) = 0;
    virtual void onAppOpenAttribution(const std::string& text) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& text) = 0;
};

// The install-attribution SDK. Its started notice comes through the request-response listener.
class IAttributionSdk {
public:
    using Map = std::map<std::string, std::string>;
    using RequestResponse = std::function<void(int statusCode, const std::string& description)>;

    virtual ~IAttributionSdk() = default;
    virtual void Init(const std::string& devKey, const std::string& appId,
                      IAttributionCallbacks* callbacks) = 0;
    virtual void Start() = 0;
    virtual void Stop(bool stop) = 0;
    virtual void SetCustomerUserId(const std::string& id) = 0;
    virtual void SendEvent(const std::string& name, const Map& values) = 0;
    virtual void Log(const std::string& tag, const std::string& text) = 0;
    virtual Map CallbackTextToMap(const std::string& text) = 0;
    virtual std::string GetDeviceId() = 0;
    // One listener (a later one replaces it); an empty one removes it.
    virtual void SetRequestResponseListener(RequestResponse listener) = 0;
};

// The stand-in. The started notice arrives a scripted number of engine-clock milliseconds after
// Start, or (negative delay) only when a test raises it; the conversion callbacks only by hand.
// The device id is drawn from the seed. The developer key is never logged, only whether one came.
class ScriptedAttributionSdk final : public IAttributionSdk {
public:
    explicit ScriptedAttributionSdk(std::int64_t startedAfterMs = 0, std::uint64_t seed = 1);

    void Init(const std::string& devKey, const std::string& appId,
              IAttributionCallbacks* callbacks) override;
    void Start() override;
    void Stop(bool stop) override;
    void SetCustomerUserId(const std::string& id) override;
    void SendEvent(const std::string& name, const Map& values) override;
    void Log(const std::string& tag, const std::string& text) override;
    Map CallbackTextToMap(const std::string& text) override;
    std::string GetDeviceId() override { return m_deviceId; }
    void SetRequestResponseListener(RequestResponse listener) override {
        m_listener = std::move(listener);
    }

    // Frame start, with the engine clock in milliseconds: raises a due started notice.
    void Poll(double nowMs);
    void RaiseStarted();
    IAttributionCallbacks* callbacks() const { return m_callbacks; }
    bool started() const { return m_started; }
    bool stopped() const { return m_stopped; }
    const std::string& customerUserId() const { return m_customerUserId; }
    SdkCallLog& log() { return m_log; }

private:
    std::int64_t m_startedAfterMs;
    std::optional<double> m_startedDueMs;
    std::string m_deviceId;
    std::string m_customerUserId;
    IAttributionCallbacks* m_callbacks = nullptr;
    RequestResponse m_listener;
    bool m_started = false;
    bool m_stopped = false;
    SdkCallLog m_log{"attribution"};
};

}  // namespace Platform
