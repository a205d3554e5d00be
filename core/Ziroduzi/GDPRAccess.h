/*
 * Puts consent queries and the storing of a consent record behind one object. The IGDPRManager
 * pointer it works on is borrowed, accepted without a null check and not deleted here.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/Services/IGDPR.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ZBCore {

class Ziroduzi::GDPRAccess {
public:
    explicit GDPRAccess(Services::IGDPRManager* gdprManager) : m_gdprManager(gdprManager) {}

    bool HasGivenConsent() const;
    bool HasAnsweredGDPR() const;
    bool DoesGDPRApply() const;
    void SetConsentRecord(std::shared_ptr<ZBServer::Requests::GDPRConsentRecord> record);

private:
    Services::IGDPRManager* m_gdprManager;
};

}  // namespace ZBCore
