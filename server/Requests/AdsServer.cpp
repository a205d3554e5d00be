#include "server/Requests/AdsServer.h"

#include "core/Utils/TimeUtils.h"
#include "core/Utils/VendorID.h"
#include "core/Ziroduzi.h"
#include "platform/device/Device.h"
#include "server/Requests/AdsRequests.h"

namespace ZBServer::Requests {

AdsServer::AdsServer() : BaseServer(CLASS_NAME) {}

void AdsServer::SendMopubILRD(const std::string& jsonRepresentation, const std::string& uniqueID) {
    AdsRequests::MopubILDROptions options;
    ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    options.m_vendorID = ZBCore::Utils::VendorID::Get(core ? core->saveDataManager() : nullptr,
                                                      Platform::Device::DeviceUniqueIdentifier());
    options.m_impressionData = jsonRepresentation;
    options.m_deviceTime = ZBCore::Utils::TimeUtils::GetEpochTimeMills();
    options.m_adUniqueID = uniqueID;
    options.cacheTimeOut = 0;
    AdsRequests::MopubILRD(
        options, [](const JsonTable&) { MopubILRDError(); },
        [](ResponseObjectHandler&) { MopubILRDSuccess(); });
}

}  // namespace ZBServer::Requests
