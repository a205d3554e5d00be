#pragma once

namespace ZBXPromo::UI {

// Puts the page, image and video stages in as the display driver's makers for their kinds, and
// registers the stage buttons' components for their templates. Start-up calls it once;
// tests call it again after resetting the makers.
void InstallPromotionStages();
// Only the component registrations (a static registration of the layer).
void RegisterPromotionStageTypes();

}  // namespace ZBXPromo::UI
