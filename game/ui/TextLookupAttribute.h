#pragma once

#include <string>

// Marks a field that holds a localisation key, for the editor's key picker.
// Nothing reads it at run time.
struct TextLookupAttribute {
    std::string filter;
    bool useSubmenus = true;
};
