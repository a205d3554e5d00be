#pragma once

#include <string>

// A component that shows a text: what UITextLookup sets on the text kinds
// other than the plain UI text.
class ITextHolder {
public:
    virtual ~ITextHolder() = default;
    virtual const std::string& text() const = 0;
    virtual void SetText(std::string text) = 0;
};
