/*
 * Creates one shared object on the first call and gives that same object to later callers.
 */
#include "platform/core/integration/UnsupportedFileAssociations.h"

namespace quorin::core::platform {

std::shared_ptr<UnsupportedFileAssociations> UnsupportedFileAssociations::Instance()
{
    static const auto instance = std::make_shared<UnsupportedFileAssociations>();
    return instance;
}

} // namespace quorin::core::platform
