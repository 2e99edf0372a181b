#pragma once

#include "platform/core/integration/IFileAssociations.h"

#include <memory>

namespace quorin::core::platform {

// For a process without an installed desktop file: nothing is supported and every answer is no.
class UnsupportedFileAssociations final : public IFileAssociations
{
public:
    [[nodiscard]] static std::shared_ptr<UnsupportedFileAssociations> Instance();

    [[nodiscard]] bool IsSupported() const override { return false; }
    [[nodiscard]] bool IsDefault(const QString &) const override { return false; }
    bool MakeDefault(const QString &) const override { return false; }
    bool OpenDefaultAppSettings() const override { return false; }
};

} // namespace quorin::core::platform
