#pragma once

#include "server/FieldBinding.h"

#include <memory>

namespace ZBServer {

// One declared key of a record class: the field it is bound to and whether it is sent back when
// a record is written with uploadable keys only.
struct MapObject {
    std::unique_ptr<FieldBinding> field;
    bool uploadable = false;
};

}  // namespace ZBServer
