#pragma once

namespace lumivelle::reader {

// What holds a page image charged to the page image budget: a page of a tab.
class IPageImageHolder
{
public:
    virtual ~IPageImageHolder() = default;

    // Whether the image is on screen now; the budget never drops such an image.
    [[nodiscard]] virtual bool IsImageOnScreen() const = 0;
    // Drops the image. Its charge is already off the budget.
    virtual void DropImage() = 0;
};

} // namespace lumivelle::reader
