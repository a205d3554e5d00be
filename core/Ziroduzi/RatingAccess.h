/*
 * Offers one call for the rating pop-up, backed by an IRatingsManager pointer that is borrowed:
 * the constructor stores it unchecked and nothing here deletes it.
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

class Ziroduzi::RatingAccess {
public:
    explicit RatingAccess(Services::IRatingsManager* ratingsManager)
        : m_ratingsManager(ratingsManager) {}

    void TryShowRatingPopUp();

private:
    Services::IRatingsManager* m_ratingsManager;
};

}  // namespace ZBCore
