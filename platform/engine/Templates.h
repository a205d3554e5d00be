#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <string>
#include <string_view>

namespace Engine {

class GameObject;

// Packaged templates: object trees kept as JSON files under resources/,
// instantiated by path ("Prefabs/Popups/PopUpSettings"; the extension may be
// left out and letter case may differ, see Platform::Resources).
//
// A template file is one object; a scene file ("Scenes/<name>") is a list of
// them (or {"objects": [...]}). An object:
//
//   {
//     "name": "Canvas",                 default "GameObject"
//     "tag": "Untagged", "layer": 0,    layer 0..31
//     "active": true,
//     "position": [0, 0, 0],            local; [x, y, z] or {"x", "y", "z"}
//     "rotation": [0, 90, 0],           local Euler angles in degrees
//     "scale": [1, 1, 1],
//     "template": "Prefabs/Button",     optional: build that template here; the
//                                       keys above then override its root, and
//                                       components and children below are added
//                                       (a template that includes itself, directly
//                                       or through others, is refused)
//     "components": [
//       {"type": "ZBCore.Interface.CoreUIInterface",   registered name
//        "enabled": true,
//        "fields": {"m_speed": 2.5,
//                   "m_canvas": {"ref": "Canvas/Root", "component": "UI.Canvas"},
//                   "m_prefabInfoPopUp": "Prefabs/Popups/PopUpInfo"}}
//     ],
//     "children": [ ...objects... ]
//   }
//
// References ({"ref": path}) name objects of the same file by '/'-separated
// names from one of its top-level objects; inside a template built into
// another file, from that template's own root, by the name its file gives
// it. They are set after the whole file is built. Then every object takes
// the active flag its file gives it, and only then do OnCreate/OnEnable run,
// top-level object by top-level object, parents first: a callback finds every
// object of the file, and what it switches off stays off. Unknown types,
// unknown fields and bad values are logged with the file and object path and
// skipped; the rest of the file still loads.
class Templates {
public:
    // Builds the template under `parent` (its position, rotation and scale
    // are then local to the parent) or at the top level of the active scene.
    // Null (logged) when the file is missing or is not a template.
    static GameObject* Instantiate(std::string_view path, GameObject* parent = nullptr);
    // The same, placed at a world position and rotation.
    static GameObject* Instantiate(std::string_view path, const Vector3& position,
                                   const Quaternion& rotation, GameObject* parent = nullptr);
    static bool Exists(std::string_view path);

    // Frees the parsed template files kept for reuse (on a memory warning);
    // they are read again when next instantiated.
    static void UnloadUnusedAssets();

    // Forgets the parsed files it keeps.
    static void Reset();
};

}  // namespace Engine
