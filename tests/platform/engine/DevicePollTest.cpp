/*
 * Checks that answers from the device layer and the HTTP client reach their callbacks inside
 * engine frames. Each test starts a request, steps the host and lets the callback note
 * Runtime::inFrame(). The fixture resets both services before and after a test, after the engine
 * is set up and before it is torn down.
 */
#include "EngineTestSupport.h"

#include "platform/device/Device.h"
#include "platform/device/HttpClient.h"
#include "platform/engine/Runtime.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Notes what the device had delivered by the time components update.
class DeliveryProbe : public Engine::Component {
public:
    // Points at the test's flag. Null counts as not delivered, so the probe can update before it
    // is set.
    bool* delivered = nullptr;
    bool sawDelivered = false;
    void OnUpdate() override { sawDelivered = delivered && *delivered; }
};

class DevicePollTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Platform::Device::Reset();
        Platform::HttpClient::Reset();
    }
    void TearDown() override {
        Platform::HttpClient::Reset();
        Platform::Device::Reset();
        EngineFixture::TearDown();
    }
};

TEST_F(DevicePollTest, DeviceAnswersArriveAtTheStartOfTheNextFrameBeforeComponentsRun) {
    auto* probe = Engine::GameObject::Create("Probe")->AddComponent<DeliveryProbe>();
    bool delivered = false;
    bool inFrame = false;
    probe->delivered = &delivered;
    Platform::Device::RequestAdvertisingIdentifierAsync(
        [&](const std::string&, bool, const std::string&) {
            delivered = true;
            inFrame = Engine::Runtime::inFrame();
        });
    // The request must not answer from within its own call; the answer waits for a frame.
    EXPECT_FALSE(delivered);
    host.Step();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(inFrame);
    // Just one step has run, so this holds only if the answer came before OnUpdate in that same
    // frame.
    EXPECT_TRUE(probe->sawDelivered);
}

TEST_F(DevicePollTest, HttpCompletionsRunInsideFramesAsTheyEnd) {
    // A loopback port nothing listens on: the exchange ends with an error.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system choose a free one; getsockname reads the choice back
    // into address before the socket is closed.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    int completions = 0;
    bool inFrame = false;
    Platform::HttpClient::Send("GET", url, [&](Platform::HttpRequest& request) {
        ++completions;
        inFrame = Engine::Runtime::inFrame();
        EXPECT_FALSE(request.error().empty());
    });
    // The exchange ends in its own time, so frames are stepped until it does. The 20 second limit
    // keeps a lost completion from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (completions == 0 && std::chrono::steady_clock::now() < deadline) {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(inFrame);
}

}  // namespace
