#pragma once

namespace Engine::UI {

// The UI layer's registration function (see EngineTypes.h): the rect
// transform, the components files may name ("UI.Canvas", "UI.Image", ...)
// and the properties animator curves may drive on them: "UI.CanvasGroup"
// "alpha"; "UI.Image", "UI.RawImage" and "UI.Text" "color.r" (.g, .b, .a);
// "UI.Image" "fillAmount" and "sprite" (one of the curve's "sprites", by the
// value's whole part); "UI.RectTransform" "anchoredPosition.x" (.y) and
// "sizeDelta.x" (.y).
void RegisterUITypes();

}  // namespace Engine::UI
