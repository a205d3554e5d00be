/*
 * Groups loading-screen registration with level and stage progress. The load manager is borrowed
 * through a raw pointer, while the progress part is made in the constructor and owned, so each
 * access built this way has its own ProgressManager.
 */
#pragma once

#include "core/Ziroduzi.h"
#include "core/GameCore/ProgressManager.h"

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

class Ziroduzi::GameCoreAccess {
public:
    // The game core's level and stage counter, made with the access.
    class ProgressManagerAccess {
    public:
        ProgressManagerAccess()
            : m_progressManager(std::make_unique<ZBGameCore::ProgressManager>()) {}

        int GetCurrentLevel() const;
        int GetCurrentStage() const;
        void StartStage(int stageNumber = -1);
        bool CompleteStage(int levelSize = 1, int score = -1, int stageNumber = -1);
        void FailStage(int score = -1, int stageNumber = -1);
        void OverrideLevel(int level);
        void OverrideStage(int stage);

    private:
        std::unique_ptr<ZBGameCore::ProgressManager> m_progressManager;
    };

    explicit GameCoreAccess(ZBGameCore::ZBLoadManager* loadManager)
        : m_loadManager(loadManager),
          m_progressManagerAccess(std::make_unique<ProgressManagerAccess>()) {}

    // Objects the loading screen waits for, known by address.
    void RegisterObject(const void* objectReference);
    // Pass the same address that was registered; a pointer to a copy of the object is a different
    // key.
    void UnregisterObject(const void* objectReference);
    // The reference points into this object, so it must not be kept after the access is destroyed.
    ProgressManagerAccess& ProgressManager() { return *m_progressManagerAccess; }

private:
    ZBGameCore::ZBLoadManager* m_loadManager;
    std::unique_ptr<ProgressManagerAccess> m_progressManagerAccess;
};

}  // namespace ZBCore
