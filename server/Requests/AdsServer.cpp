/*
 * Uploads ad impression data, holding it in memory while no player id is known. Each impression is
 * either uploaded at once or added to m_waitingForPlayer; the new-player event then sends the
 * waiting ones in the order they came.
 */
#include "server/Requests/AdsServer.h"

#include "core/Debugger.h"
#include "core/Utils/TimeUtils.h"
#include "core/Utils/VendorID.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Device.h"
#include "server/ServerEvents.h"

namespace ZBServer::Requests {

namespace {

// Without server access the id is empty, which callers treat as having no player yet.
std::string PlayerId() {
    ZBCore::Ziroduzi::ServerAccess* server = ZBCore::Ziroduzi::Server();
    return server ? server->GetPlayerID() : std::string();
}

}  // namespace

AdsServer::AdsServer() : BaseServer(CLASS_NAME) {
    ServerEvents::NewPlayer.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                      [this](const std::shared_ptr<Player>&) { SendWaiting(); });
}

AdsServer::~AdsServer() {
    // The subscribed lambda holds this object's address, so it must be removed under the same key
    // before the object goes.
    ServerEvents::NewPlayer.Unsubscribe(ZBCore::Events::SubscriberId::Key(this));
}

void AdsServer::SendMopubILRD(const std::string& jsonRepresentation, const std::string& uniqueID) {
    AdsRequests::MopubILDROptions options;
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    options.m_vendorID = ZBCore::Utils::VendorID::Get(core ? core->saveDataManager() : nullptr,
                                                      Platform::Device::DeviceUniqueIdentifier());
    options.m_impressionData = jsonRepresentation;
    // Taken when the impression is reported, so one that waits keeps its original time.
    options.m_deviceTime = ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    options.m_adUniqueID = uniqueID;
    options.cacheTimeOut = 0;
    if (PlayerId().empty()) {
        // The backend client refuses a signed call without a player: it waits for one.
        if (m_waitingForPlayer.size() >= MAX_WAITING_FOR_PLAYER) {
            ZBCore::Debugger::Warning(
                "AdsServer: too many impressions wait for a player; the "
                "oldest is dropped",
                SharedSystems::SERVER);
            // Dropping the first entry before adding keeps the list within MAX_WAITING_FOR_PLAYER.
            m_waitingForPlayer.erase(m_waitingForPlayer.begin());
        }
        m_waitingForPlayer.push_back(std::move(options));
        return;
    }
    Upload(options);
}

void AdsServer::Upload(const AdsRequests::MopubILDROptions& options) {
    AdsRequests::MopubILRD(
        options, [](const JsonTable&) { MopubILRDError(); },
        [](ResponseObjectHandler&) { MopubILRDSuccess(); });
}

void AdsServer::SendWaiting() {
    // If there is still no id, the list stays intact for a later event.
    if (PlayerId().empty()) return;
    // The list is moved out first, so additions made during the uploads cannot disturb the loop.
    std::vector<AdsRequests::MopubILDROptions> waiting = std::move(m_waitingForPlayer);
    m_waitingForPlayer.clear();
    for (const auto& options : waiting)
        Upload(options);
}

}  // namespace ZBServer::Requests
